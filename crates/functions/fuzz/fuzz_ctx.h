// The evaluation context the function fuzzers call with: a fixed date system,
// clock and random draw, so a failing input replays exactly.
#pragma once

#include "cellwright_functions/function.h"

namespace cellwright_functions_fuzz {

class FuzzCtx : public cellwright_functions::Ctx {
 public:
  cellwright_core::date::DateSystem date_system() const override {
    return cellwright_core::date::DateSystem::D1900;
  }
  double now_serial() const override { return 45000; }
  double random() override { return 0.5; }
};

}  // namespace cellwright_functions_fuzz
