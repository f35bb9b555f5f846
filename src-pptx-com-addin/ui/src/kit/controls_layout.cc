// Control widths, the spacing between neighbours, and the card and list
// layouts of the floating toolbar.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "plv_pptx_ui/kit/controls.h"

namespace plv_pptx_ui::kit::controls {

// Rounds each length to a whole unit, so a sum of rounded parts can differ from the rounded sum:
// at scale 1.5, 9 and 15 give 14 + 23 = 37, while 24 gives 36. Layout and drawing must therefore
// add up the same parts.
double R(double n, double s) { return std::round(n * s); }

// The root locale keeps the result independent of the user's language. Upper-casing can lengthen
// text ("ß" becomes "SS"), so measure the result, not the input.
std::string upper(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// Each swatch is 12 wide with 2 between neighbours, plus 6: three swatches take 46 at scale 1.
// Zero is handled first, since the formula would give 4 for it.
double strip_width(std::size_t n, double s) {
  if (n == 0) return 0;
  const double k = static_cast<double>(n);
  return s * (12 * k + 2 * (k - 1) + 6);
}

// Text widths are rounded up so that the measured text still fits. The static_assert in the last
// branch makes a new control kind fail to compile until it has a width here.
double width(const Spec& spec, const Measure& measure, double s) {
  const auto tw = [&](std::string_view t, double n) { return measure(t, 400, n * s); };
  const auto C = [](double v) { return std::ceil(v); };
  return std::visit(
      [&](const auto& k) -> double {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, Button>) {
          return C(18 * s + tw(k.caption, 11));
        } else if constexpr (std::is_same_v<T, Dropdown>) {
          // At scale 1 a text 40 wide needs 76 and is raised to the minimum of 90, while one 70
          // wide gives 106.
          return std::max(C(36 * s + tw(k.value, 12)), R(90, s));
        } else if constexpr (std::is_same_v<T, FontDropdown>) {
          return std::max(C(36 * s + tw(k.family, 12)), R(90, s));
        } else if constexpr (std::is_same_v<T, ColourDropdown>) {
          return std::max(C(36 * s + strip_width(k.swatches.size(), s) + tw(k.value, 12)),
                          R(90, s));
        } else if constexpr (std::is_same_v<T, TextField>) {
          return std::max(C(18 * s + tw(k.text, 12)), R(90, s));
        } else if constexpr (std::is_same_v<T, ColourButton>) {
          return R(25, s);
        } else if constexpr (std::is_same_v<T, StepDown> || std::is_same_v<T, StepUp> ||
                             std::is_same_v<T, ResetButton> || std::is_same_v<T, Swatch>) {
          return R(26, s);
        } else if constexpr (std::is_same_v<T, StepValue>) {
          return R(40, s);
        } else if constexpr (std::is_same_v<T, IconToggle>) {
          return R(28, s);
        } else if constexpr (std::is_same_v<T, Segment>) {
          return R(35, s);
        } else if constexpr (std::is_same_v<T, ChartTypeDropdown>) {
          return C(50 * s);
        } else if constexpr (std::is_same_v<T, LineStyleDropdown>) {
          // Wide enough for its preview, its label ("Solid") and the chevron
          // that would otherwise cover the label's end.
          const double preview = std::max(std::round(k.icon.aspect() * R(16, s)), 1.0);
          return std::max(R(100, s), C(9 * s + preview + R(6, s) + tw(k.label, 10) + 14 * s));
        } else if constexpr (std::is_same_v<T, Exponent>) {
          return C(R(52, s) + C(tw("× 10", 11)));
        } else if constexpr (std::is_same_v<T, Checkbox>) {
          return R(16, s);
        } else if constexpr (std::is_same_v<T, IconsDropdown>) {
          double icons = 0;
          // Icons are 16 high, so the aspect ratio gives their width: three square ones with gaps
          // of 2 take 52, and 70 with the padding.
          for (const auto& icon : k.icons) icons += 16 * icon.aspect();
          const double n = static_cast<double>(k.icons.size());
          const double between = n > 0 ? 2 * (n - 1) : 0;
          return C(s * (18 + icons + between) + (k.label.empty() ? 0 : 6 * s + tw(k.label, 12)) +
                   (k.chevron ? 14 * s : 0));
        } else if constexpr (std::is_same_v<T, SwatchSlot>) {
          return R(30, s);
        } else if constexpr (std::is_same_v<T, SizeStep>) {
          // Takes no width, but a box is still recorded for it and the gap to its neighbours still
          // applies.
          return 0;
        } else {
          static_assert(std::is_same_v<T, Slider>);
          return R(133, s);
        }
      },
      spec.kind);
}

// The order of the tests matters: the joined cases must return before the default gap. A StepDown,
// StepValue and StepUp in a row touch each other and take 26 + 40 + 26 = 92 at scale 1.
double gap(const Spec& a, const Spec& b, double s) {
  if (std::holds_alternative<StepDown>(a.kind) || std::holds_alternative<StepValue>(a.kind))
    return 0;
  if (std::holds_alternative<ResetButton>(b.kind)) return 0;
  if (std::holds_alternative<Segment>(a.kind) && std::holds_alternative<Segment>(b.kind) &&
      a.group) {
    // Segments of one group touch; a different group is set off by the normal gap.
    return b.group == a.group ? 0 : R(4, s);
  }
  return std::holds_alternative<Exponent>(b.kind) ? R(8, s) : R(4, s);
}

namespace {

// Places a module's controls from x between top and bottom; returns the
// right edge of the last one (x for none).
double place_row(const std::vector<Spec>& specs, const Measure& measure, double s, double x,
                 double top, double bottom, std::vector<Rect>& boxes) {
  double c = x, end = x;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (i > 0) c += gap(specs[i - 1], specs[i], s);
    const double w = width(specs[i], measure, s);
    // Boxes are appended in the order the controls are visited, with no other key, so a reader
    // must walk groups, modules and specs in the same order to match them up.
    boxes.push_back({c, top, c + w, bottom});
    c += w;
    end = c;
  }
  return end;
}

}  // namespace

// Lays the groups side by side, with each module's label above its controls. At scale 1 the labels
// start at 9, the controls run from 24 to 50 and the card is 59 high.
Layout card(const std::vector<Group>& groups, const Measure& measure, double s) {
  Layout out;
  const double P = R(13, s), L0 = R(9, s), T = L0 + R(15, s), B = T + R(26, s), H = B + R(9, s);
  const double W = std::max(R(1, s), 1.0);
  double x = P;
  bool first_group = true;
  for (const Group& g : groups) {
    // A group without controls is skipped before its divider is added, so no stray line appears;
    // empty modules are skipped the same way.
    const bool counted = std::any_of(g.modules.begin(), g.modules.end(),
                                     [](const Module& m) { return !m.specs.empty(); });
    if (!counted) continue;
    if (!first_group) {
      // A line R(24) tall, centred on the card's height.
      const double half = R(24, s) / 2;
      out.rules.push_back(
          {{x + R(12, s), std::round(H / 2 - half), x + R(12, s) + W, std::round(H / 2 + half)},
           1});
      // Moves past the divider and its margins, 25 units at scale 1; between modules it is 17.
      x += R(12, s) + W + R(12, s);
    }
    first_group = false;
    bool first_module = true;
    for (const Module& m : g.modules) {
      if (m.specs.empty()) continue;
      if (!first_module) {
        out.rules.push_back({{x + R(8, s), T, x + R(8, s) + W, B}, 0});
        x += R(8, s) + W + R(8, s);
      }
      first_module = false;
      const double end = place_row(m.specs, measure, s, x, T, B, out.boxes);
      const double label_w = std::ceil(measure(m.label, 500, 10 * s));
      // A module is as wide as its controls or its label, whichever is wider, so a long label does
      // not run into the next module.
      const double right = std::max(end, x + label_w);
      out.labels.push_back({m.label, {x, L0, right, L0 + R(12, s)}});
      x = right;
    }
  }
  out.width = std::max(x + P, R(200, s));
  out.height = H;
  return out;
}

// Gives each group its own row, with the group's name in a fixed column and the module labels left
// out. Unlike the card, a group without controls keeps its row.
Layout list(const std::vector<Group>& groups, const Measure& measure, double s) {
  Layout out;
  const double P = R(13, s), column = R(104, s);
  double longest = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // The row offset is multiplied before rounding, so errors do not add up: at scale 1.25 the
    // third row is offset by 75, where two rounded steps would give 76.
    const double top = R(9, s) + R(30 * static_cast<double>(i), s), bottom = top + R(26, s);
    out.labels.push_back({groups[i].label, {P, top, P + column, bottom}});
    double x = P + column;
    for (std::size_t m = 0; m < groups[i].modules.size(); ++m) {
      if (m > 0) x += R(8, s);
      x = place_row(groups[i].modules[m].specs, measure, s, x, top, bottom, out.boxes);
    }
    longest = std::max(longest, x);
  }
  out.width = std::max(R(200, s), P + longest);
  const double n = static_cast<double>(groups.size());
  // One row needs 9 + 26 + 9 = 44 and each further row adds 30, so three rows give 104. An empty
  // list keeps the height of one row, which also avoids a negative count.
  out.height = groups.empty() ? R(44, s) : R(44, s) + R(30 * (n - 1), s);
  return out;
}

}  // namespace plv_pptx_ui::kit::controls
