// Which element the floating toolbar card edits, and the family name it is
// kept under while the user moves between elements of one kind.
#include <algorithm>
#include <array>

#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "text_prefix.h"

namespace plv_pptx_ui::overlay_model {
namespace {

using overlay_geom::Selection;

// The element families that have a card of their own. The chart's title,
// subtitle, footnote and text boxes have the text card (font, size, style,
// colour, line limit) as the axis titles do.
constexpr std::array<std::string_view, 23> kCardFamilies = {
    "axisLabel-",      "totalLabel-", "dataLabel-",
    "axisTitle-",      "segment-",    "waterfallConnector-",
    "line-",           "area-",       "point-",
    "areaLine-",       "slice-",      "seriesLabel-",
    "legend",          "axisLine-",   "gridline-",
    "annotation-hll-", "axisBreak-",  "shaded-region-",
    "directLabel-",    "title",       "subtitle",
    "footnote",        "textBox-"};

}  // namespace

// An arrow is known by the ids in the document, not by the shape of the key. With an id "a1" under
// "cagrs", the key "annotation-a1-line" matches, while "annotation-a1" does not, as a dash must
// follow the id.
bool is_arrow_part(const plv_json::Value& document, std::string_view key) {
  constexpr std::string_view kPrefix = "annotation-";
  if (!starts_with(key, kPrefix)) return false;
  const std::string_view rest = key.substr(kPrefix.size());
  const plv_json::Value* annotations = plv_json::find(document, "annotations");
  if (!annotations || !annotations->is_object()) return false;
  for (const char* family : {"cagrs", "differenceArrows", "levelArrows"}) {
    const plv_json::Value* members = plv_json::find(*annotations, family);
    if (!members || !members->is_object()) continue;
    for (const auto& [id, value] : members->items()) {
      (void)value;
      // The length test comes first so that the index stays in range. The dash keeps the id "a1"
      // from claiming the parts of "a12".
      if (rest.size() > id.size() && starts_with(rest, id) && rest[id.size()] == '-') return true;
    }
  }
  return false;
}

// The result is either a reason why there is no card or a pair of target and keys. In an opened
// chart with nothing selected the pair has an empty target and no keys.
CardTarget OverlayState::card_target() const {
  if (!view) return std::string_view(kNoChart);
  if (!view->opened) return std::string_view(kNotSelected);
  const Selection* sel = own_selection();
  const std::string clicked = clicked_key.value_or("");
  std::optional<std::string> target;
  if (sel) {
    if (const auto* e = std::get_if<Selection::Element>(&sel->value)) {
      // A selected plot area leaves the target empty, which gives the same result as no selection.
      if (e->key != "plotArea") target = e->key;
    } else if (std::holds_alternative<Selection::Series>(sel->value) ||
               std::holds_alternative<Selection::Totals>(sel->value)) {
      // A series or the totals span several bars, so the last clicked key has to say which one is
      // meant.
      if (!starts_with(clicked, "segment-")) return std::string_view(kNoClickedBar);
      target = clicked;
    } else if (const auto* a = std::get_if<Selection::Axis>(&sel->value)) {
      const std::string line = "axisLine-" + a->side;
      const std::string labels = "axisLabel-" + a->side + "-";
      // A tick mark has no card of its own; a click on one edits the line of its axis.
      if (clicked == line || starts_with(clicked, "tickMark-" + a->side + "-")) {
        target = line;
      } else if (starts_with(clicked, labels)) {
        target = clicked;
      } else {
        // The click says nothing about this axis, so the first label in placed order stands for
        // it.
        for (const auto& p : view->chart.placed) {
          if (starts_with(p.id, labels)) {
            target = p.id;
            break;
          }
        }
        if (!target) return std::string_view(kAxisWithoutLabels);
      }
    } else {
      const auto keys = Selection::keys(*sel, view->chart.placed);
      if (keys.empty()) return std::string_view(kNoClickedBar);
      // The clicked key counts only if it belongs to the selection; a click left over from
      // elsewhere falls back to the first key.
      target = std::find(keys.begin(), keys.end(), clicked) != keys.end() ? clicked : keys.front();
    }
  }
  if (target) {
    // Families match as prefixes, so "legend" also accepts longer keys that begin with it. Arrow
    // parts need the document and are asked for separately.
    const bool has_card =
        std::any_of(kCardFamilies.begin(), kCardFamilies.end(),
                    [&](std::string_view f) { return starts_with(*target, f); }) ||
        is_arrow_part(view->chart.document, *target);
    if (!has_card) return std::string_view(kNoModule);
  }
  std::vector<std::string> keys;
  if (sel && target) {
    keys = Selection::keys(*sel, view->chart.placed);
    // An axis selection also covers parts the card does not edit. A label target keeps the label
    // keys alone, and a line target stands by itself with no keys.
    if (std::holds_alternative<Selection::Axis>(sel->value)) {
      if (starts_with(*target, "axisLabel-")) {
        std::erase_if(keys, [](const std::string& k) { return !starts_with(k, "axisLabel-"); });
      } else {
        keys.clear();
      }
    }
  }
  return std::pair{target, std::move(keys)};
}

std::string card_family(std::string_view key) {
  // The middle part of an indexed key becomes "*", so keys that differ only there share one name.
  // Other keys are their own family.
  if (auto f = overlay_geom::indexed_family(key)) return std::get<0>(*f) + "*" + std::get<2>(*f);
  return std::string(key);
}

}  // namespace plv_pptx_ui::overlay_model
