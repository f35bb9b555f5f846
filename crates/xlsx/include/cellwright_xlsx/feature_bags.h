#pragma once
// Checkbox cells: a cell format is a checkbox when its extension points, through the chain of
// feature property bags, at a bag of type "Checkbox".

#include <vector>

#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::feature_bags {

inline constexpr std::size_t kMaxComplements = 100000;

// One flag per complement index, from the root of the feature-property-bag part.
std::vector<bool> checkbox_complements(const xml::El& root);
// The cell format ("xf") refers to a complement whose flag is set.
bool xf_is_checkbox(const xml::El& xf, const std::vector<bool>& flags);

}  // namespace cellwright_xlsx::feature_bags
