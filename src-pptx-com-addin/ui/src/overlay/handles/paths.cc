/*
 * Decides which dotted paths a handle drag may write in the chart document and stores values
 * there. Each put function first runs the matching path test, then walks to the parent of the last
 * path part and sets that member. The dock, bound and annotation writers also check the value and
 * step only through nodes that already exist, while the label placement writer may add nodes on
 * the way. A refusal comes back as a message and leaves the document unchanged; an empty result
 * means success.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "plv_pptx_ui/overlay/handles/paths.h"
#include "plv_pptx_ui/series_labels.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui::overlay_handles {

using plv_json::Value;
namespace path = plv_pptx_ui_model::path;

namespace {

// Fills each "{}" with the next argument. Inserted text is not scanned again, so a path that
// itself contains "{}" takes no argument, and a "{}" left after the last argument is copied as it
// stands.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto it = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && it != args.end()) {
      out += *it++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Refuses empty text and any sign. There is no limit on length, so the range of an index is left
// to the walk that uses it.
bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <std::size_t N>
bool one_of(std::string_view s, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), s) != names.end();
}

bool finite_number(const Value& v) { return v.is_number() && std::isfinite(plv_json::as_double(v)); }

// Looks a key up without adding it, unlike operator[]. The pointer leads into the object, so a
// write through it changes the document.
Value* member_of(Value& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

bool is_dock_path(std::string_view p) {
  // Splitting at the first dot means "legend.x.y" leaves "x.y", which matches no field and is
  // refused.
  const auto dot = p.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view head = p.substr(0, dot), rest = p.substr(dot + 1);
  static constexpr std::array<std::string_view, 7> kFields{"x",        "y",         "position",    "slideTop",
                                                           "slideLeft", "orientation", "outsideChart"};
  return (head == "legend" || head == "sizeKey") && one_of(rest, kFields);
}

// The field alone picks the accepted type. The legend or sizeKey object must already be there, but
// the field inside it may be new.
Written put_dock(Value& document, std::string_view p, Value value) {
  if (!is_dock_path(p)) return fill("{} is not a dock field", {p});
  const auto dot = p.find('.');
  const std::string_view head = p.substr(0, dot), field = p.substr(dot + 1);
  std::string_view want;
  bool ok = false;
  if (field == "position" || field == "orientation") {
    want = "string";
    ok = value.is_string();
  } else if (field == "outsideChart") {
    want = "boolean";
    ok = value.is_boolean();
  } else {
    want = "number";
    ok = value.is_number();
  }
  if (!ok) return fill("{} takes a {}", {p, want});
  Value* owner = document.is_object() ? member_of(document, head) : nullptr;
  if (!owner || !owner->is_object()) return fill("the chart document has no {}", {head});
  (*owner)[field] = std::move(value);
  return {};
}

bool is_bound_path(std::string_view p) {
  const auto parts = path::split(p);
  static constexpr std::array<std::string_view, 4> kSides{"top", "left", "right", "bottom"};
  static constexpr std::array<std::string_view, 4> kFields{"customMin", "customMax", "customTickInterval",
                                                           "preferredTickInterval"};
  // The size test comes first so that the four indexed reads stay in range.
  // "axes.left.labels.customMin" passes.
  return parts.size() == 4 && parts[0] == "axes" && one_of(parts[1], kSides) && parts[2] == "labels" &&
         one_of(parts[3], kFields);
}

Written put_bound(Value& document, std::string_view p, Value value) {
  if (!is_bound_path(p)) return fill("not a custom bound: '{}'", {p});
  // Null is a valid value here and is stored as null; the member is not removed.
  if (!value.is_null() && !finite_number(value)) return fill("{} takes a number or null", {p});
  const auto parts = path::split(p);
  // For "axes.left.labels.customMin" this is "axes.left.labels". Messages name this whole parent
  // whichever step of the walk failed.
  const std::string_view parent = p.substr(0, p.rfind('.'));
  Value* node = &document;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    node = node->is_object() ? member_of(*node, parts[i]) : nullptr;
    if (!node) return fill("no object '{}'", {parent});
  }
  // The loop tests a node only before stepping into it, so the last node reached still needs its
  // own test.
  if (!node->is_object()) return fill("no object '{}'", {parent});
  (*node)[parts.back()] = std::move(value);
  return {};
}

// After the prefix come family, key and field, or for a level arrow's end five parts, as in
// "annotations.levelArrows.k.anchorPoints.0.lineId". The key may be any non-empty text.
bool is_annotation_path(std::string_view p) {
  constexpr std::string_view kHead = "annotations.";
  if (p.substr(0, kHead.size()) != kHead) return false;
  const auto parts = path::split(p.substr(kHead.size()));
  if (parts.size() < 3 || parts[1].empty()) return false;
  static constexpr std::array<std::string_view, 6> kCagr{"start",       "end",         "startSeries",
                                                         "endSeries",   "startYOffset", "endYOffset"};
  static constexpr std::array<std::string_view, 6> kDiff{"start",     "end",               "startSeries",
                                                         "endSeries", "horizontalYOffset", "labelPositionIndex"};
  if (parts.size() == 3) {
    if (parts[0] == "cagrs") return one_of(parts[2], kCagr);
    if (parts[0] == "differenceArrows") return one_of(parts[2], kDiff);
    return parts[0] == "levelArrows" && parts[2] == "verticalLinePositionIndex";
  }
  // A level arrow's end sits on a data point or on a level line's position;
  // moving it between the two clears the other kind's fields.
  static constexpr std::array<std::string_view, 6> kAnchor{
      "columnIndex", "seriesIndex", "kind", "type", "lineId", "positionIndex"};
  return parts.size() == 5 && parts[0] == "levelArrows" && parts[2] == "anchorPoints" &&
         (parts[3] == "0" || parts[3] == "1") && one_of(parts[4], kAnchor);
}

Written put_annotation(Value& document, std::string_view p, Value value) {
  if (!is_annotation_path(p)) return fill("not an annotation drag field: '{}'", {p});
  const auto parts = path::split(p);
  const std::string_view field = parts.back();
  // The length test guards the subtraction, which is unsigned and would wrap for a field shorter
  // than the tail.
  auto ends = [&](std::string_view tail) {
    return field.size() >= tail.size() && field.substr(field.size() - tail.size()) == tail;
  };
  // Accepts 3 and 3.0 alike and refuses -1 and 2.5.
  auto whole = [&](const Value& v) {
    if (!finite_number(v)) return false;
    const double d = plv_json::as_double(v);
    return d >= 0 && d == std::trunc(d);
  };
  const bool anchor = parts.size() == 6;  // "annotations", family, key, "anchorPoints", end, field
  bool ok = false;
  std::string_view wanted = "a whole number";
  if (anchor && (field == "kind" || field == "type")) {
    ok = value.is_null() ||
         (value.is_string() && value.get_ref<const std::string&>() == "levelLine");
    wanted = "\"levelLine\" or null";
  } else if (anchor && field == "lineId") {
    ok = value.is_null() || value.is_string();
    wanted = "a text or null";
  } else if (anchor) {
    ok = value.is_null() || whole(value);
    wanted = "a whole number or null";
  } else if (ends("Series")) {
    // startSeries and endSeries land here. An anchor's seriesIndex does not end in "Series" and
    // was handled by the branch above.
    ok = value.is_null() || whole(value);
  } else if (ends("Offset")) {
    ok = finite_number(value);
    wanted = "a number";
  } else {
    ok = whole(value);
  }
  if (!ok) return fill("{} takes {}", {p, wanted});
  Value* node = &document;
  // The walk stops one part early because the last part is the member to set. Array steps need an
  // index below the current size, so the walk never grows an array.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    Value* next = nullptr;
    if (node->is_object()) {
      next = member_of(*node, parts[i]);
    } else if (node->is_array()) {
      const auto index = path::parse_index(parts[i]);
      if (index && *index < node->size()) next = &node->operator[](static_cast<std::size_t>(*index));
    }
    if (!next) return fill("no property '{}' in path '{}'", {parts[i], p});
    node = next;
  }
  if (!node->is_object()) return fill("no object for '{}' in path '{}'", {field, p});
  (*node)[field] = std::move(value);
  return {};
}

// Scatter overrides carry one index, line and area overrides two, as in
// "line.dataLabels.overrides.0.4.manualPlacement". put_label_placement also uses the answer to
// decide how freely it may create parents.
bool point_placement(const std::vector<std::string_view>& parts) {
  if (parts.size() == 5)
    return parts[0] == "scatter" && parts[1] == "dataLabels" && parts[2] == "overrides" && digits(parts[3]) &&
           parts[4] == "manualPlacement";
  if (parts.size() == 6)
    return (parts[0] == "line" || parts[0] == "area") && parts[1] == "dataLabels" && parts[2] == "overrides" &&
           digits(parts[3]) && digits(parts[4]) && parts[5] == "manualPlacement";
  return false;
}

bool is_label_placement(std::string_view p) {
  const auto q = path::split(p);
  const auto n = q.size();
  if (n == 7 && q[0] == "bar" && q[1] == "series" && digits(q[2]) && q[3] == "overrides" && digits(q[4]) &&
      q[5] == "dataLabel" && q[6] == "manualPlacement")
    return true;
  // Totals take one or two indexes, so the last part is found through n.
  if ((n == 5 || n == 6) && q[0] == "annotations" && q[1] == "totals" && q[2] == "overrides" && digits(q[3]) &&
      (n == 5 || digits(q[4])) && q[n - 1] == "manualPlacement")
    return true;
  if (n == 6 && (q[0] == "mekko" || q[0] == "barMekko") && q[1] == "overrides" && digits(q[2]) && digits(q[3]) &&
      q[4] == "dataLabel" && q[5] == "manualPlacement")
    return true;
  // A waterfall label may have "total" in place of its second index.
  if (n == 6 && q[0] == "waterfall" && q[1] == "overrides" && digits(q[2]) && (digits(q[3]) || q[3] == "total") &&
      q[4] == "dataLabel" && q[5] == "manualPlacement")
    return true;
  return point_placement(q) || series_labels::is_placement(p);
}

Written put_label_placement(Value& document, std::string_view p, Value value) {
  if (!is_label_placement(p)) return fill("not a label placement: '{}'", {p});
  const auto parts = path::split(p);
  const bool point = point_placement(parts);
  // The walk may add members and items; it works on a copy so that a refused
  // path leaves the document as it was.
  Value copy = document;
  const std::uint64_t bound = path::index_bound(document);
  Value* node = &copy;
  bool overrides = false;
  // For "bar.series.0.overrides.2.dataLabel.manualPlacement", "bar" and "series" must exist, while
  // "overrides", "2" and "dataLabel" are created as objects when absent. The flag is set before
  // the lookup so that "overrides" itself can be added.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part == "overrides") overrides = true;
    if (point && node->is_null()) *node = Value::object();
    Value* next = nullptr;
    if (node->is_object()) {
      next = member_of(*node, part);
      if (!next && (point || overrides)) next = &((*node)[part] = Value::object());
    } else if (node->is_array()) {
      const auto index = path::parse_index(part);
      if (index) {
        const bool series_list = i == 2 && parts[1] == "series";
        // Only a series list grows this way, and only for an index below both 1000 and the
        // document's bound. With one series and index 3, three empty objects are added.
        if (series_list && *index < std::min<std::uint64_t>(1000, bound)) {
          while (node->size() <= *index) node->push_back(Value::object());
        }
        // Point overrides held in an array are padded with null, and only the target becomes an
        // object. Index 4 in an array of two gives nulls at 2 and 3 and an object at 4.
        if (point && *index < std::min<std::uint64_t>(100000, bound)) {
          while (node->size() <= *index) node->push_back(nullptr);
          if (node->operator[](static_cast<std::size_t>(*index)).is_null())
            node->operator[](static_cast<std::size_t>(*index)) = Value::object();
        }
        if (*index < node->size()) next = &node->operator[](static_cast<std::size_t>(*index));
      }
    }
    if (!next) return fill("no property '{}' in path '{}'", {part, p});
    node = next;
  }
  // The loop replaces a null node at the start of a step, so the last one needs the same here, for
  // instance when "overrides" holds "4" with a null value.
  if (point && node->is_null()) *node = Value::object();
  if (!node->is_object()) return fill("no object for '{}' in path '{}'", {parts.back(), p});
  (*node)[parts.back()] = std::move(value);
  // node points into the copy, so the value has to be set before the copy is moved out.
  document = std::move(copy);
  return {};
}

}  // namespace plv_pptx_ui::overlay_handles
