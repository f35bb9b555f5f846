#pragma once
// Part keys are matched by prefix all over the overlay ("axisLabel-", "segment-", …), and the
// callers hold the key as a string or as a view alike.

#include <string_view>

namespace plv_pptx_ui {

inline bool starts_with(std::string_view s, std::string_view prefix) {
  return s.starts_with(prefix);
}

}  // namespace plv_pptx_ui
