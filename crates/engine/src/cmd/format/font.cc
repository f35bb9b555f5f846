// The Font group: toggles decided once from the active cell, underline kinds, font name, size
// and the size ladder.
#include <array>
#include <cmath>

#include "cmd/format/format.h"

namespace cellwright_engine::cmd::format {

using cellwright_model::style::Underline;

namespace {

// Changes font properties of the target cells. Toggles, underlines and size steps read the active
// cell once, settle on one value and hand it to restyle, so a mixed selection ends up uniform. The
// commands that make such a choice return it in place of restyle's null. This ladder must stay in
// ascending order, because step_font takes the first entry past the current size from either end.
constexpr std::array<float, 16> kLadder = {8,  9,  10, 11, 12, 14, 16,  18,
                                           20, 24, 28, 36, 48, 72, 96, 409};

// A missing or unknown style word counts as a single underline.
Underline underline_kind(const Json& params) {
  const auto s = str_param(params, "style");
  if (!s || *s == "single") return Underline::Single;
  if (*s == "none") return Underline::None;
  if (*s == "double") return Underline::Double;
  if (*s == "singleAccounting") return Underline::SingleAccounting;
  if (*s == "doubleAccounting") return Underline::DoubleAccounting;
  return Underline::Single;
}

Result with_on(Result r, bool on) {
  if (std::holds_alternative<EngineError>(r)) return r;
  return Json{{"on", on}};
}

}  // namespace

// An explicit `on` is used as given and the active cell is not read. Otherwise the active cell's
// state is inverted: if it is bold, the bold toggle turns every target cell off, even those that
// differ.
Result toggle(Session& session, const Json& params, StyleRead read, StyleWrite write) {
  std::optional<bool> on = bool_param(params, "on");
  if (!on) {
    auto st = active_style(session);
    if (auto* e = std::get_if<EngineError>(&st)) return *e;
    on = !read(std::get<Style>(st));
  }
  const bool state = *on;
  return with_on(restyle(session, params, [write, state](Style& s) { write(s, state); }), state);
}

Result underline(Session& session, const Json& params) {
  const Underline kind = underline_kind(params);
  auto st = active_style(session);
  if (auto* e = std::get_if<EngineError>(&st)) return *e;
  // Asking for a kind the active cell lacks turns it on; asking again removes it. With a single
  // underline there, "double" first gives Double, then None. The style "none" ends as None either
  // way.
  const bool on = bool_param(params, "on").value_or(kind != std::get<Style>(st).font.underline);
  const Underline value = on ? kind : Underline::None;
  return with_on(restyle(session, params, [value](Style& s) { s.font.underline = value; }), on);
}

Result double_underline(Session& session, const Json& params) {
  // Works on a copy, as `params` is const, and starts from an empty object when there is none to
  // hold the member.
  Json p = params.is_object() ? params : Json::object();
  p["style"] = "double";
  return underline(session, p);
}

Result font_name(Session& session, const Json& params) {
  const auto name = str_param(params, "name");
  if (!name) return bad("home.fontName", std::string_view("missing `name`"));
  std::string n(*name);
  return restyle(session, params, [n](Style& s) { s.font.name = n; });
}

Result font_size(Session& session, const Json& params) {
  const auto size = f64_param(params, "size");
  if (!size) return bad("home.fontSize", std::string_view("missing `size`"));
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(*size >= 1 && *size <= 409)) return EngineError::failed("The number must be between 1 and 409.");
  // Sizes are kept in half points: 10.3 doubles to 20.6, rounds to 21 and gives 10.5.
  const float stored = static_cast<float>(std::round(*size * 2) / 2);
  return restyle(session, params, [stored](Style& s) { s.font.size = stored; });
}

Result step_font(Session& session, const Json& params, bool up) {
  auto st = active_style(session);
  if (auto* e = std::get_if<EngineError>(&st)) return *e;
  const float s = std::get<Style>(st).font.size;
  // Used when the ladder has no further step: 409 stays 409 going up, and 8 drops to 1 going down.
  float next = up ? 409.0f : 1.0f;
  if (up) {
    for (float v : kLadder) {
      // The comparison is strict, so a size on the ladder moves on: 11 goes to 12, and so does
      // 11.5.
      if (v > s) {
        next = v;
        break;
      }
    }
  } else {
    for (auto it = kLadder.rbegin(); it != kLadder.rend(); ++it) {
      if (*it < s) {
        next = *it;
        break;
      }
    }
  }
  Result r = restyle(session, params, [next](Style& st2) { st2.font.size = next; });
  if (std::holds_alternative<EngineError>(r)) return r;
  return Json{{"size", next}};
}

}  // namespace cellwright_engine::cmd::format
