#pragma once
// Ranges of sheet features (array areas, rule ranges) carried through a reference change.

#include <optional>

#include "cellwright_core/range_ref.h"
#include "cellwright_formula/adjust.h"

namespace cellwright_engine::cmd::sheet {

// The range after the change, shifted or shrunk; nothing when its cells are gone.
std::optional<cellwright_core::addr::RangeRef> map_range(
    const cellwright_core::addr::RangeRef& range, const cellwright_formula::adjust::Change& change);

}  // namespace cellwright_engine::cmd::sheet
