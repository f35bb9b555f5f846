// A small stand-in of the panels kit's readings for the toolbar card and
// list tests, and the choice and button makers they share.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>

#include "plv_pptx_ui/toolbar_model/card.h"
#include "plv_pptx_ui/toolbar_model/kit_readings.h"
#include "plv_pptx_ui/toolbar_model/lists.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace fake_kit {

namespace tm = plv_pptx_ui::toolbar_model;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
using plv_json::Value;
using plv_pptx_ui::paint::Rgba;

// A small stand-in of the panels kit's readings: "#RRGGBB" in either case,
// three chart types with icons, strokes "{digits}|{dashes}" and the breaks.
inline std::optional<std::string> fake_normalize(std::string_view c) {
  if (c.size() != 7 || c[0] != '#') return std::nullopt;
  std::string out = "#";
  for (char ch : c.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return out;
}
inline std::optional<Rgba> fake_rgba(std::string_view c) {
  auto n = fake_normalize(c);
  if (!n) return std::nullopt;
  unsigned v = 0;
  std::from_chars(n->data() + 1, n->data() + 7, v, 16);
  return Rgba{((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1};
}
inline bool fake_icon(std::string_view t) { return t == "bar" || t == "line" || t == "pie"; }
inline std::optional<tm::LinePreview> fake_stroke(std::string_view v) {
  const auto bar = v.find('|');
  if (bar == std::string_view::npos || bar == 0) return std::nullopt;
  for (char c : v.substr(0, bar))
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return tm::LinePreview{tm::LinePreview::Form::Stroke, std::string(v)};
}
inline std::optional<tm::LinePreview> fake_break(std::string_view v) {
  auto wave = tm::wave_break(v);
  if (!wave) return std::nullopt;
  return tm::LinePreview{*wave ? tm::LinePreview::Form::Wave : tm::LinePreview::Form::SlashPair,
                         std::string(v)};
}
inline const tm::KitReadings kFakeKit{fake_normalize, fake_rgba, fake_icon, fake_stroke,
                                      fake_break};

class WithKit : public ::testing::Test {
 protected:
  void SetUp() override { tm::use_kit_readings(&kFakeKit); }
  void TearDown() override { tm::use_kit_readings(nullptr); }
};

inline ta::Act choose(std::vector<std::pair<std::string, Value>> options,
                      std::optional<std::size_t> current, std::string path = "p") {
  ta::Act::Choose c;
  c.current = current;
  c.path = std::move(path);
  for (auto& [label, value] : options) c.options.push_back(ta::Option{label, std::move(value)});
  return c;
}
inline ta::Button btn(std::string id, std::string label,
                      ta::Act act = ta::Act::Set{"p", Value(1)}) {
  return ta::button(std::move(id), label, std::move(act));
}

// The control kind a spec holds, with a failure when it holds another.
template <class K>
const K& kind_of(const tm::Spec& s) {
  const K* k = std::get_if<K>(&s.kind);
  EXPECT_NE(k, nullptr) << "kind index " << s.kind.index();
  static const K empty{};
  return k ? *k : empty;
}

}  // namespace fake_kit
