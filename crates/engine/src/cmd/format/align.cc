// The Alignment group: horizontal and vertical alignment, indent steps and orientation.
#include <algorithm>
#include <cmath>

#include "cmd/format/format.h"

namespace cellwright_engine::cmd::format {

using cellwright_model::style::HAlign;
using cellwright_model::style::VAlign;

// Only the active cell decides whether this switches off, but the outcome goes to all target
// cells, so a mixed selection ends up with one alignment.
Result halign(Session& session, const Json& params, HAlign a) {
  auto st = active_style(session);
  if (auto* e = std::get_if<EngineError>(&st)) return *e;
  // Pressing the alignment the active cell already has switches it off, unless the caller
  // says `on` (whatever its value).
  if (std::get<Style>(st).align.h == a && !(params.is_object() && params.contains("on")))
    a = HAlign::General;
  return restyle(session, params, [a](Style& s) { s.align.h = a; });
}

Result valign(Session& session, const Json& params, VAlign v) {
  return restyle(session, params, [v](Style& s) { s.align.v = v; });
}

// The step may be negative. The sum is made in int, so taking 1 from an indent of 0 gives -1 and
// clamps to 0 instead of wrapping to 255.
Result indent(Session& session, const Json& params, int step) {
  return restyle(session, params, [step](Style& s) {
    const int n = s.align.indent + step;
    s.align.indent = static_cast<std::uint8_t>(std::clamp(n, 0, 250));
    // A cell left with an indent moves to left alignment, unless its alignment isn't listed here,
    // such as right, which it keeps.
    if (n >= 1) {
      switch (s.align.h) {
        case HAlign::General:
        case HAlign::Center:
        case HAlign::Fill:
        case HAlign::Justify:
        case HAlign::CenterAcross:
          s.align.h = HAlign::Left;
          break;
        default:
          break;
      }
    }
  });
}

// A missing angle or an unknown word leaves 0, which resets the text to horizontal.
Result orientation(Session& session, const Json& params) {
  std::int16_t r = 0;
  if (params.is_object()) {
    auto it = params.find("angle");
    if (it != params.end() && it->is_string()) {
      const auto& t = it->get_ref<const std::string&>();
      // 255 marks stacked vertical text and isn't an angle; the numeric branch can't produce it,
      // as it stops at 90.
      if (t == "up") r = 90;
      else if (t == "down") r = -90;
      else if (t == "counterclockwise") r = 45;
      else if (t == "clockwise") r = -45;
      else if (t == "vertical") r = 255;
    } else if (it != params.end() && it->is_number()) {
      // NaN would pass through the clamp, and casting it to an integer is undefined. Otherwise 120
      // gives 90 and 45.9 gives 45.
      double a = it->get<double>();
      if (std::isnan(a)) a = 0;
      r = static_cast<std::int16_t>(std::trunc(std::clamp(a, -90.0, 90.0)));
    }
  }
  return restyle(session, params, [r](Style& s) { s.align.rotation = r; });
}

}  // namespace cellwright_engine::cmd::format
