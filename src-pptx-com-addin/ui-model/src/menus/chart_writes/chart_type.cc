// Chart type and orientation changes.
#include <array>

#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::chart_writes {

using commands::Command;
using plv_json::Value;
using reading::is_text;
using reading::truthy;

namespace {

// The sides whose gridlines are reset and whose boundSeries lists are shifted; each name is joined
// to "axes." to form a path.
constexpr std::array<const char*, 4> kGridSides = {"bottom", "top", "left", "right"};

// Gridlines come back hidden and without overrides. The right side is lighter and fainter (#cccccc
// at 0.5) than the other three (#aaaaaa at 0.8).
Value gridline_defaults(std::string_view side) {
  const bool right = side == "right";
  return Value::object({{"visible", false},
                        {"color", right ? "#cccccc" : "#aaaaaa"},
                        {"width", 0.5},
                        {"dashArray", "5,5"},
                        {"opacity", right ? 0.5 : 0.8},
                        {"overrides", Value::object()}});
}

// Keys that read as series indices move by one; when leaving bar mekko the
// widths series (index 0) goes.
Value rekey(const Value& object, bool entering) {
  // Building a second object keeps a moved key from landing on one not yet moved. Entering turns
  // {"0": a, "1": b} into {"1": a, "2": b}; leaving turns {"0": w, "1": a} into {"0": a}. Keys
  // that are no index stay as they are.
  Value out = Value::object();
  for (const auto& item : object.items()) {
    auto index = path::parse_index(item.key());
    if (!index) {
      out[item.key()] = item.value();
    } else if (entering) {
      if (*index == UINT64_MAX) continue;  // no index past it can be written
      out[std::to_string(*index + 1)] = item.value();
    } else if (*index > 0) {
      out[std::to_string(*index - 1)] = item.value();
    }
  }
  return out;
}

// Inserts or removes the widths series as series 0 and shifts everything that refers to a series
// by number. The caller must run it only when exactly one of the old and new types is barMekko, or
// the numbering drifts.
void bar_mekko_transition(Value& copy, bool entering) {
  Value* rows = path::get_mut(copy, "seriesData");
  // Row 0 is the header. Entering needs one series row, leaving needs the widths row plus one
  // more, so a series remains afterwards. Returning before any change keeps colours and overrides
  // in step with the rows.
  if (!rows || !rows->is_array() || rows->size() < (entering ? 2u : 3u)) return;
  if (entering) {
    // The new row has one width of 1 per category in the header: ["", "A", "B"] gives ["Width", 1,
    // 1].
    Value widths = Value::array({"Width"});
    const Value& header = (*rows)[0];
    if (header.is_array())
      for (std::size_t i = 1; i < header.size(); ++i) widths.push_back(1);
    rows->insert(rows->begin() + 1, std::move(widths));
  } else {
    rows->erase(std::size_t{1});
  }

  // Where series 0 sits in each array. seriesDataColors has a slot for the header row, so its
  // first series is at 1; the other two start at 0.
  struct Dependent {
    const char* path;
    std::size_t index;
  };
  for (const Dependent& d : {Dependent{"seriesDataColors", 1}, Dependent{"legend.colors", 0},
                             Dependent{"bar.series", 0}}) {
    Value* a = path::get_mut(copy, d.path);
    if (!a || !a->is_array()) continue;
    if (entering) {
      // A colour list repeats the colour of the series that was first, or gets null when it is too
      // short; bar.series gets an empty object, so the widths carry no styling.
      Value element;
      if (std::string_view(d.path) == "bar.series") {
        element = Value::object();
      } else if (a->size() > d.index) {
        element = (*a)[d.index];
      }
      // Clamped to the size, since inserting beyond the end of the array is undefined.
      std::size_t at = std::min(d.index, a->size());
      a->insert(a->begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
    } else if (a->size() > d.index) {
      a->erase(d.index);
    }
  }

  // The same data may be stored as an object keyed by series index. bar.series is named in both
  // loops because either form can occur, and only the matching one acts.
  for (const char* p : {"legend.itemVisibility", "seriesVisibility.overrides", "bar.series"}) {
    Value* o = path::get_mut(copy, p);
    if (o && o->is_object()) *o = rekey(*o, entering);
  }
  // Here the series index is the inner key, so the outer keys stay: entering turns {"2": {"0": x}}
  // into {"2": {"1": x}}.
  for (const char* p : {"mekko.overrides", "barMekko.overrides"}) {
    Value* o = path::get_mut(copy, p);
    if (!o || !o->is_object()) continue;
    for (auto item : o->items())
      if (item.value().is_object()) item.value() = rekey(item.value(), entering);
  }

  // boundSeries lists series numbers as values. Entering maps [0, 1] to [1, 2]; leaving maps [0,
  // 1, 2] to [0, 1], as the widths series goes. Elements that are not whole numbers are dropped.
  for (const char* side : kGridSides) {
    Value* bound = path::get_mut(copy, std::string("axes.") + side + ".boundSeries");
    if (!bound || !bound->is_array()) continue;
    Value kept = Value::array();
    for (const Value& e : *bound) {
      if (!e.is_number_integer()) continue;
      // The sign is tested before the unsigned read, which would turn -1 into a huge index.
      if (!e.is_number_unsigned() && e.get<std::int64_t>() < 0) continue;
      std::uint64_t n = e.get<std::uint64_t>();
      if (entering) {
        if (n != UINT64_MAX) kept.push_back(n + 1);
      } else if (n > 0) {
        kept.push_back(n - 1);
      }
    }
    *bound = std::move(kept);
  }
}

// Two missing values are equal, but a missing value differs from a present null.
bool differs(const Value* a, const Value* b) {
  if (!a || !b) return a != b;
  return !plv_json::equal(*a, *b);
}

}  // namespace

// Applies the whole change to a copy, then compares the copy with the document and emits commands
// for the parts that differ. Asking for the current type, or for "combo", yields no command.
std::optional<Command> chart_type(const Value& doc, std::string_view new_type) {
  const Value* old_type = doc.is_object() ? plv_json::find(doc, "chartType") : nullptr;
  if (is_text(old_type, new_type) || new_type == "combo") return std::nullopt;
  Value copy = doc.is_object() ? doc : Value::object();

  copy["combo"] = Value::object(
      {{"seriesTypes", Value::object()}, {"baseChartType", nullptr}, {"barLayout", "stacked"}});

  // Outside the line and area types the secondary range axis is switched off and loses its series.
  // It is found by its id, since it can sit on any side, and only the first match is changed.
  if (new_type != "line" && new_type != "stackedArea" && new_type != "stackedArea100") {
    for (const char* side : {"left", "right", "bottom", "top"}) {
      Value* axis = path::get_mut(copy, std::string("axes.") + side);
      if (!axis || !axis->is_object() || !is_text(plv_json::find(*axis, "id"), "secondaryRange")) continue;
      (*axis)["boundSeries"] = Value::array();
      (*axis)["enabled"] = false;
      (*axis)["visible"] = false;
      break;
    }
  }

  copy["chartType"] = new_type;

  // The lookup creates a null member when there is none, which is then made an object. cagrs and
  // differenceArrows are always reset, while levelArrows is emptied only if it held something, so
  // the key is not added needlessly.
  Value& annotations = copy["annotations"];
  if (!annotations.is_object()) annotations = Value::object();
  annotations["cagrs"] = Value::object();
  annotations["differenceArrows"] = Value::object();
  if (truthy(plv_json::find(annotations, "levelArrows"))) annotations["levelArrows"] = Value::object();

  for (const char* side : kGridSides) {
    Value* axis = path::get_mut(copy, std::string("axes.") + side);
    // An axis entry that is no object has no gridlines to reset.
    if (truthy(axis) && axis->is_object()) (*axis)["gridlines"] = gridline_defaults(side);
  }

  const bool was_mekko = is_text(old_type, "barMekko");
  const bool is_mekko = new_type == "barMekko";
  // Changes between two other types leave the series numbering alone, so no rows or indices move.
  if (was_mekko != is_mekko) bar_mekko_transition(copy, is_mekko);

  std::vector<Command> list;
  for (const char* key : {"combo", "axes", "annotations"}) {
    const Value* before = doc.is_object() ? plv_json::find(doc, key) : nullptr;
    const Value* after = plv_json::find(copy, key);
    if (!differs(before, after)) continue;
    list.push_back(Command::set_property(key, after ? *after : Value(nullptr)));
  }
  // These paths are touched only by the bar mekko transition, so without one they compare equal
  // and add nothing.
  for (const char* p : {"seriesData", "seriesDataColors", "legend.colors", "legend.itemVisibility",
                        "seriesVisibility.overrides", "bar.series", "mekko.overrides", "barMekko.overrides"}) {
    const Value* after = path::get(copy, p);
    if (after && differs(path::get(doc, p), after)) list.push_back(Command::set_property(p, *after));
  }
  // Added without a comparison, so the composite has at least this command, and it comes after the
  // data it depends on.
  list.push_back(Command::change_property("chartType", Value(new_type)));
  return Command::composite(std::move(list));
}

namespace {

// Puts an axis on a side and rewrites the members that name the side. The axis is taken by value
// because remap_axes may place the same spare on several sides.
void place(Value axis, const char* side, Value& out) {
  if (!axis.is_object()) axis = Value::object();
  axis["position"] = side;
  Value* title = axis.find("axisTitle") == axis.end() ? nullptr : &axis["axisTitle"];
  if (title && !title->is_null() && !is_text(title, "") && !(title->is_boolean() && !title->get<bool>()) &&
      title->is_object()) {
    const Value* id = plv_json::find(*title, "id");
    if (id && !id->is_null() && !is_text(id, "")) {
      // The part before the last names the side: "multiline-left-title" placed at the bottom
      // becomes "multiline-bottom-title". An id without a dash is kept. The parts are views into
      // text, which must outlive them.
      std::string text = settings::js_string(*id);
      std::vector<std::string_view> parts = reading::split_all(text, "-");
      if (parts.size() >= 2) {
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i) {
          if (i) joined += '-';
          joined += i + 2 == parts.size() ? std::string_view(side) : parts[i];
        }
        (*title)["id"] = joined;
      }
    }
    std::string_view s = side;
    (*title)["rotation"] = s == "left" ? -90 : s == "right" ? 90 : 0;
  }
  if (is_text(plv_json::find(axis, "id"), "domain")) {
    auto labels = axis.find("labels");
    if (labels != axis.end() && labels->is_object()) (*labels)["position"] = side;
  }
  out[side] = std::move(axis);
}

// Fills a side that has no axis. The id "unused" matches none of the ids remap_axes looks for, so
// a later remap treats it as a spare.
Value placeholder(const char* side) {
  return Value::object({{"id", "unused"},
                        {"enabled", false},
                        {"visible", false},
                        {"scaleType", "band"},
                        {"labels", Value::object({{"visible", false}})},
                        {"axisTitle", Value::object({{"id", std::string("multiline-") + side + "-title"},
                                                     {"text", ""},
                                                     {"visible", false}})}});
}

}  // namespace

// Sorts the axes by id rather than by side, then places each where the new orientation wants it.
// The result has an entry for all four sides.
Value remap_axes(const Value& axes, std::string_view new_orientation) {
  const char* const kIds[] = {"domain", "primaryRange", "secondaryRange"};
  std::optional<Value> known[3];
  std::optional<Value> spare;
  for (const char* side : {"left", "right", "top", "bottom"}) {
    const Value* axis = axes.is_object() ? plv_json::find(axes, side) : nullptr;
    // Missing, null and false entries hold no axis; other non-objects are
    // malformed and skipped as well.
    if (!axis || !axis->is_object()) continue;
    const Value* id = plv_json::find(*axis, "id");
    bool matched = false;
    for (int i = 0; i < 3; ++i) {
      if (is_text(id, kIds[i])) {
        // If two sides share an id, the later one in the order left, right, top, bottom wins; the
        // same holds for the spare.
        known[i] = *axis;
        matched = true;
      }
    }
    if (!matched) spare = *axis;
  }
  const bool horizontal = new_orientation == "horizontal";
  // Both tables run parallel to kIds: the domain goes left when horizontal and to the bottom when
  // vertical, and the primary range takes the other of the two.
  const char* const kHorizontal[] = {"left", "bottom", "top"};
  const char* const kVertical[] = {"bottom", "left", "right"};
  Value out = Value::object();
  for (int i = 0; i < 3; ++i)
    if (known[i]) place(*known[i], horizontal ? kHorizontal[i] : kVertical[i], out);
  for (const char* side : {"left", "right", "top", "bottom"})
    if (!out.contains(side)) place(spare ? *spare : placeholder(side), side, out);
  return out;
}

std::optional<Command> orientation(const Value& doc, std::string_view new_orientation) {
  const Value* axes = doc.is_object() ? plv_json::find(doc, "axes") : nullptr;
  if (!axes || !axes->is_object()) return std::nullopt;
  auto current = reading::text_at(doc, "orientation");
  // A missing or empty orientation counts as vertical, so asking for vertical then changes
  // nothing.
  std::string now = current && !current->empty() ? *current : std::string("vertical");
  if (now == new_orientation) return std::nullopt;
  std::vector<Command> list;
  list.push_back(Command::change_property("axes", remap_axes(*axes, new_orientation)));
  list.push_back(Command::change_property("orientation", Value(new_orientation)));
  return Command::composite(std::move(list));
}

}  // namespace plv_pptx_ui_model::menus::chart_writes
