// Small pieces the bar and label toolbar modules share.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::bar_toolbars::detail {

// A module object: "type", "label" and "config".
inline plv_json::Value module(const char* type, const char* label, plv_json::Value config) {
  return plv_json::Value::object({{"type", type}, {"label", label}, {"config", std::move(config)}});
}

// A preview number as a module carries it: an integer while it is whole and
// small enough to stay exact, null for what JSON cannot hold.
inline plv_json::Value preview_number(double v) {
  if (!std::isfinite(v)) return nullptr;
  if (v == std::floor(v) && std::fabs(v) < 9e15) return static_cast<std::int64_t>(v);
  return v;
}

// The scale-down steps a number format offers: -3 to 6.
inline plv_json::Value scale_down_options() {
  plv_json::Value list = plv_json::Value::array();
  for (int i = -3; i <= 6; ++i) list.push_back(i);
  return list;
}

// A text cut at every "-" ("dataLabel-3-1" gives three pieces; "a--b"
// keeps the empty piece between the dashes).
inline std::vector<std::string_view> dash_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t at; (at = text.find('-')) != std::string_view::npos; text.remove_prefix(at + 1))
    pieces.push_back(text.substr(0, at));
  pieces.push_back(text);
  return pieces;
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars::detail
