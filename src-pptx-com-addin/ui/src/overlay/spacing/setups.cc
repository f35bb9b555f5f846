// The adjustable gaps of a laid-out chart: one setup per shown docked
// element, read from the layout's side stacks, with the gaps of elements
// stacked against each other merged into one.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "plv_pptx_ui/overlay/spacing.h"

namespace plv_pptx_ui::overlay_spacing {
namespace {

using plv_json::Value;

// The edge request names the gap on the element's outward side, the inner request the one on the
// opposite side: for a title at the top these are its top and bottom padding. Both names, like the
// guide, are keys into the spans of the side's stack.
struct Element {
  std::string_view id, side, guide, edge_request, inner_request;
};

// The legend's blank entries are filled by setup_for, because its side and gap names depend on the
// position in the document.
constexpr Element kElements[] = {
    {"title", "top", "title", "titleTopPadding", "titleBottomPadding"},
    {"subtitle", "top", "subtitle", "subtitleTopPadding", "subtitleBottomPadding"},
    {"footnote", "bottom", "footnote", "footnoteBottomPadding", "footnoteTopPadding"},
    {"legend", "", "legend", "", ""},
    {"axisTitle:top", "top", "topTitle", "topTitleTopOffset", "topTitleBottomOffset"},
    {"axisTitle:bottom", "bottom", "bottomTitle", "bottomTitleBottomOffset", "bottomTitleTopOffset"},
    {"axisTitle:left", "left", "leftTitle", "leftTitleLeftOffset", "leftTitleRightOffset"},
    {"axisTitle:right", "right", "rightTitle", "rightTitleRightOffset", "rightTitleLeftOffset"},
};

// Follows object members like walk in the reset code, but read-only; a missing step or a
// non-object on the way gives null.
const Value* at_path(const Value& root, std::string_view path) {
  const Value* at = &root;
  std::size_t start = 0;
  while (true) {
    const auto dot = path.find('.', start);
    const auto key = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!at->is_object()) return nullptr;
    at = plv_json::find(*at, key);
    if (!at || dot == std::string_view::npos) return at;
    start = dot + 1;
  }
}

std::optional<double> number_at(const Value& root, std::string_view path) {
  const Value* v = at_path(root, path);
  if (!v || !v->is_number()) return std::nullopt;
  return plv_json::as_double(*v);
}

// c pixels at r points, scaled to the font size and rounded to half pixels.
double scaled(double c, double r, std::optional<double> size) {
  // The negated test also sends NaN to the unscaled value. For c = 8, r = 11 and size 14 the
  // product is 20.36, which rounds to 20 half pixels, so the result is 10; results below 1 are
  // raised to 1.
  if (!size || !(*size > 0)) return c;
  return std::max(std::floor(2 * *size * c / r + 0.5) / 2, 1.0);
}

// Converts points to pixels at 4/3, so 12 points make 16, which is also the value used when no
// finite size is given.
double em(std::optional<double> size) { return size && std::isfinite(*size) ? *size * 4 / 3 : 16; }

// Names other than the first three select the right stack, so callers must pass one of the four
// sides.
const plv_pptx_engine::bar::Stack& stack_of(const plv_pptx_engine::seed::Laid& laid, std::string_view side) {
  if (side == "top") return laid.solved.top;
  if (side == "bottom") return laid.solved.bottom;
  if (side == "left") return laid.solved.left;
  return laid.solved.right;
}

// Joins the inner gap of one element with the edge gap of the next one in the stack, so that both
// setups describe the same gap. With defaults of 2 and 3 both end up with 5.
void merge(SpacingSetup& outer, SpacingSetup& inner) {
  // The link has to be built first: it keeps the outer element's own default, which the lines
  // below overwrite with the sum.
  const GapLink link{outer.font_size, inner.font_size, outer.id, inner.id, outer.inner_default};
  const double offset = std::min(outer.inner_offset, inner.edge_offset);
  const double thickness = outer.inner_thickness + inner.edge_thickness;
  const double fallback = outer.inner_default + inner.edge_default;
  outer.inner_offset = inner.edge_offset = offset;
  outer.inner_thickness = inner.edge_thickness = thickness;
  outer.inner_default = inner.edge_default = fallback;
  outer.inner_link = link;
  inner.edge_link = link;
}

}  // namespace

// Gives nothing when the document hides the element or the layout has no span for its guide or its
// inner gap. Comparing owners lets the id be an element id or an owner path; an unknown id
// resolves to the legend, as owner does.
std::optional<SpacingSetup> setup_for(const Value& document, const plv_pptx_engine::seed::Laid& laid,
                                      std::string_view id) {
  const std::string owner_path = owner(id);
  const auto* element = std::find_if(std::begin(kElements), std::end(kElements),
                                     [&](const Element& e) { return owner(e.id) == owner_path; });
  if (element == std::end(kElements)) return std::nullopt;
  // The static empty object gives the reference something that outlives the call when the owner is
  // missing; the visibility tests below then return nothing.
  static const Value kEmpty = Value::object();
  const Value* found = at_path(document, owner_path);
  const Value& own = found ? *found : kEmpty;
  SpacingSetup s;
  s.id = std::string(element->id);
  s.guide = std::string(element->guide);
  if (s.id == "legend") {
    const Value* visible = plv_json::find(own, "visible");
    const Value* position = plv_json::find(own, "position");
    // A legend counts as shown unless "visible" is false, so a missing flag is fine. The titles in
    // the other branch need an explicit true and a text that isn't empty.
    if ((visible && visible->is_boolean() && !visible->get<bool>()) || !position || !position->is_string()) {
      return std::nullopt;
    }
    const auto side = legend_dock(position->get_ref<const std::string&>());
    if (!side) return std::nullopt;
    s.side = *side;
    s.font_size = number_at(own, "text.fontSize");
    std::tie(s.edge_request, s.inner_request) = gap_ids(s.side);
    s.edge_default = s.side == "top" ? scaled(2, 11, s.font_size) : 0;
    s.inner_default = scaled(8, 11, s.font_size);
  } else {
    const Value* visible = plv_json::find(own, "visible");
    const Value* text = plv_json::find(own, "text");
    if (!visible || !visible->is_boolean() || !visible->get<bool>() || !text || !text->is_string() ||
        text->get_ref<const std::string&>().empty()) {
      return std::nullopt;
    }
    s.side = std::string(element->side);
    s.font_size = number_at(own, "fontSize");
    s.edge_request = std::string(element->edge_request);
    s.inner_request = std::string(element->inner_request);
    if (s.id == "title") {
      s.edge_default = scaled(3, 11, s.font_size), s.inner_default = scaled(2, 11, s.font_size);
    } else if (s.id == "subtitle") {
      s.edge_default = scaled(3, 11, s.font_size), s.inner_default = scaled(6, 11, s.font_size);
    } else if (s.id == "footnote") {
      // The footnote's edge default stays at 5 whatever the font size, unlike the other titles'
      // scaled ones.
      s.edge_default = 5, s.inner_default = scaled(2, 6, s.font_size);
    } else {
      // The inner default is a share of the em and isn't rounded: 10 points give 13.33 pixels, and
      // 0.3 of that is 4.
      s.edge_default = scaled(5, 11, s.font_size), s.inner_default = 0.3 * em(s.font_size);
    }
  }
  const auto& stack = stack_of(laid, s.side);
  const auto guide = stack.spans.find(s.guide);
  if (guide == stack.spans.end()) return std::nullopt;
  if (const auto edge = stack.spans.find(s.edge_request); edge != stack.spans.end()) {
    s.edge_offset = edge->second.start, s.edge_thickness = edge->second.size;
  } else {
    // Without a span of its own the edge gap is taken as closed: zero thick, at the start of the
    // element itself. A missing inner span, in contrast, ends the setup below.
    s.edge_offset = guide->second.start, s.edge_thickness = 0;
  }
  const auto inner = stack.spans.find(s.inner_request);
  if (inner == stack.spans.end()) return std::nullopt;
  s.inner_offset = inner->second.start, s.inner_thickness = inner->second.size;
  const auto& plot = laid.solved.plot;
  // The room is the plot's extent in the direction in which the gap grows: height for top and
  // bottom, width for left and right.
  s.room = s.side == "top" || s.side == "bottom" ? plot.h : plot.w;
  s.width = laid.chart.canvas_width, s.height = laid.chart.canvas_height;
  s.plot_left = plot.x, s.plot_top = plot.y, s.plot_right = plot.x + plot.w,
  s.plot_bottom = plot.y + plot.h;
  return s;
}

std::vector<SpacingSetup> spacing_setups(const Value& document, const plv_pptx_engine::seed::Laid& laid) {
  std::vector<SpacingSetup> out;
  for (std::string_view id : {"title", "subtitle", "footnote", "legend", "axisTitle:left", "axisTitle:right",
                              "axisTitle:bottom", "axisTitle:top"}) {
    if (auto s = setup_for(document, laid, id)) out.push_back(std::move(*s));
  }
  for (std::string_view side : {"top", "bottom", "left", "right"}) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i].side == side) candidates.push_back(i);
    }
    if (candidates.size() < 2) continue;
    // The gaps of the candidates are stack items too. Recognising their names keeps them from
    // counting as something that stands between two elements.
    auto is_request = [&](const std::string& name) {
      return std::any_of(candidates.begin(), candidates.end(), [&](std::size_t i) {
        return out[i].edge_request == name || out[i].inner_request == name;
      });
    };
    std::optional<std::size_t> previous;  // the setup found last
    bool blocked = false;
    // Walks the stack in layout order and merges each pair of neighbours with nothing but their
    // own gaps between them. With title, subtitle and legend at the top, the title's inner gap
    // joins the subtitle's edge gap, then the subtitle's inner gap joins the legend's edge gap;
    // the two merges touch different fields of the subtitle.
    for (const auto& item : stack_of(laid, side).items) {
      const auto match = std::find_if(candidates.begin(), candidates.end(),
                                      [&](std::size_t i) { return out[i].guide == item.name; });
      if (match != candidates.end() && item.present) {
        if (previous && !blocked) merge(out[*previous], out[*match]);
        // Moves on even when the pair was blocked, so the next element is compared with its
        // nearest neighbour.
        previous = *match;
        blocked = false;
        continue;
      }
      // An item that is absent, has no size or belongs to a candidate doesn't block; any other
      // present item separates the two elements around it.
      if (match == candidates.end() && item.size > 0 && item.present && !is_request(item.name)) blocked = true;
    }
  }
  return out;
}

// Any value of `which` other than "edge" selects the inner gap.
Writes reset_side(const SpacingSetup& setup, std::string_view which, const Value& document) {
  const bool edge = which == "edge";
  const auto& link = edge ? setup.edge_link : setup.inner_link;
  std::vector<std::pair<std::string, std::string>> fields;
  if (link) {
    // A merged gap is stored in two places, so both are cleared: the edge field of the inner
    // element and the inner field of the outer one. Clearing one alone would leave part of the gap
    // set.
    fields = {{link->inner_id, "edge"}, {link->outer_id, "inner"}};
  } else {
    fields = {{setup.id, edge ? "edge" : "inner"}};
  }
  Writes out;
  for (const auto& [id, field] : fields) {
    const std::string path = owner(id) + ".spacing." + field;
    const Value* v = at_path(document, path);
    // Fields that hold no number need no reset, so an untouched gap gives an empty list.
    if (v && v->is_number()) out.emplace_back(path, Value());
  }
  return out;
}

}  // namespace plv_pptx_ui::overlay_spacing
