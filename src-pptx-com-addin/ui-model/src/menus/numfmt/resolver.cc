/*
 * Finds the number format that applies to a named label or axis, which may hold its own format or
 * follow that of another source. Stored records are read from the document, brought into one of
 * two shapes, "custom" or "linked", and links are then followed recursively until a custom format
 * is reached. A link is followed only if it is listed for the name and does not lead back to it;
 * otherwise the record's own format is used. The resolver's methods only read the document, and
 * adjustments are made to copies.
 */
#include <algorithm>
#include <array>

#include "menus/numfmt/reading.h"
#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::numfmt {

using plv_json::Value;

namespace {

namespace nr = number_reading;

bool is_main_source(std::string_view name) {
  return name == "dataLabels" || name == "totalLabels" || name == "primaryRangeAxis";
}

bool percentage_source(std::string_view name) {
  return name == "dataLabelPercentage" || name == "arrowPercentage";
}

Value default_of(std::string_view name) {
  return percentage_source(name) ? default_percentage_format() : default_format();
}

bool is_text(const Value* v, std::string_view s) {
  return v && v->is_string() && v->get_ref<const std::string&>() == s;
}

// The custom format of a record: an object copied, another truthy value an
// empty object, anything else the source's default.
Value own_format(const Value& record, std::string_view name) {
  const Value* f = nr::member(record, "customFormat");
  if (f && f->is_object()) return *f;
  if (reading::truthy(f)) return Value::object();
  // Choosing by name keeps the "%" postfix for percentage sources, which clone_format would lose.
  return default_of(name);
}

// The followed source of a linked record: a non-empty text naming a main
// source.
std::optional<std::string> link_of(const Value& record) {
  // Checks only the mode and that the source is a non-empty text. Whether the name can be followed
  // is left to the callers, which compare it with sources_for or is_main_source.
  if (!is_text(nr::member(record, "mode"), "linked")) return std::nullopt;
  const Value* s = nr::member(record, "source");
  if (!s || !s->is_string() || s->get_ref<const std::string&>().empty()) return std::nullopt;
  return s->get<std::string>();
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// The sources a name may follow. No list contains its own name, and an unknown name gets an empty
// list, so resolve_in treats its links as custom. The lists are static, so the returned reference
// stays valid.
const std::vector<std::string_view>& sources_for(std::string_view name) {
  static const std::vector<std::string_view> kData = {"primaryRangeAxis", "totalLabels"};
  static const std::vector<std::string_view> kTotal = {"primaryRangeAxis", "dataLabels"};
  static const std::vector<std::string_view> kAxis = {"dataLabels", "totalLabels"};
  static const std::vector<std::string_view> kSizeKey = {"dataLabels"};
  static const std::vector<std::string_view> kDataLabelPart = {"dataLabels", "primaryRangeAxis",
                                                               "totalLabels"};
  static const std::vector<std::string_view> kArrow = {"primaryRangeAxis", "dataLabels",
                                                       "totalLabels"};
  static const std::vector<std::string_view> kNone;
  if (name == "dataLabels") return kData;
  if (name == "totalLabels") return kTotal;
  if (name == "primaryRangeAxis") return kAxis;
  if (name == "sizeKey") return kSizeKey;
  if (name == "dataLabelAbsolute" || name == "dataLabelPercentage") return kDataLabelPart;
  if (name == "arrowAbsolute" || name == "arrowPercentage" || name == "levelLineLabel")
    return kArrow;
  return kNone;
}

std::string label_of(std::string_view name) {
  if (name == "dataLabels") return "Data labels";
  if (name == "totalLabels") return "Total labels";
  if (name == "primaryRangeAxis") return "Y-axis";
  return std::string(name);
}

// Tries the sides in this fixed order and takes the first axis with the id "primaryRange". The
// result points into the document, so it must not be used after the document changes.
std::optional<Axis> Resolver::primary_range_axis() const {
  for (const char* side : {"left", "right", "bottom", "top"}) {
    const Value* axes = nr::member(doc_, "axes");
    const Value* axis = axes ? nr::member(*axes, side) : nullptr;
    if (axis && is_text(nr::member(*axis, "id"), "primaryRange")) return Axis{side, axis};
  }
  return std::nullopt;
}

std::optional<Value> Resolver::stored_spec(std::string_view name) const {
  const Value* v = nullptr;
  if (name == "sizeKey") {
    v = path::get(doc_, "sizeKey.numberFormat");
    // A size key with nothing stored follows the data labels, whereas the other names fall back to
    // a custom default.
    if (!reading::truthy(v)) return Value::object({{"mode", "linked"}, {"source", "dataLabels"}});
    return *v;
  }
  if (name == "dataLabels") {
    v = path::get(doc_, "annotations.dataLabels.numberFormat");
  } else if (name == "totalLabels") {
    v = path::get(doc_, "annotations.totals.numberFormat");
  } else if (name == "primaryRangeAxis") {
    if (auto axis = primary_range_axis()) {
      const Value* labels = nr::member(*axis->axis, "labels");
      v = labels ? nr::member(*labels, "numberFormat") : nullptr;
    }
  }
  // Names without a place in the document, such as "arrowAbsolute", also end here with v still
  // null.
  if (!reading::truthy(v)) return std::nullopt;
  return *v;
}

// Brings the stored record into a shape that has both a mode and a customFormat. A record with
// another mode, or a custom one without a truthy format, is replaced by the default for the name.
Value Resolver::spec(std::string_view name) const {
  const std::optional<Value> stored = stored_spec(name);
  if (stored) {
    const Value* source = nr::member(*stored, "source");
    // A linked record keeps its own format beside the source, because resolve_custom needs it when
    // the link cannot be followed. The source is copied whatever its type; link_of later refuses
    // one that is not text.
    if (is_text(nr::member(*stored, "mode"), "linked") && reading::truthy(source)) {
      return Value::object(
          {{"customFormat", own_format(*stored, name)}, {"mode", "linked"}, {"source", *source}});
    }
    const Value* custom = nr::member(*stored, "customFormat");
    if (is_text(nr::member(*stored, "mode"), "custom") && reading::truthy(custom))
      return Value::object({{"customFormat", clone_format(custom)}, {"mode", "custom"}});
  }
  return Value::object({{"customFormat", default_of(name)}, {"mode", "custom"}});
}

Resolved Resolver::resolve(const Value* given, std::string_view name) const {
  std::vector<std::string> visited;
  return resolve_in(given, name, visited);
}

// Each level reports the source it follows directly, not the end of the chain. If
// "dataLabelAbsolute" follows "dataLabels" and that follows the axis, the result is named "Data
// labels" but carries the axis format.
Resolved Resolver::resolve_in(const Value* given, std::string_view name,
                              std::vector<std::string>& visited) const {
  const Value record = reading::truthy(given) ? *given : spec(name);
  // A name already on the path ends the recursion with its own format.
  if (contains(visited, name)) return resolve_custom(record, name);
  const std::optional<std::string> source = link_of(record);
  if (source) {
    const auto& allowed = sources_for(name);
    const bool listed = std::find(allowed.begin(), allowed.end(), *source) != allowed.end();
    // This check breaks loops stored in the document. If data labels and total labels follow each
    // other, a size key linked to data labels gets the data labels' own format, since their link
    // to total labels is refused.
    if (listed && link_status(name, *source).available) {
      visited.emplace_back(name);
      const Value target = spec(*source);
      const Resolved inner = resolve_in(&target, *source, visited);
      // Takes the name off again, so that visited lists only the names on the current path.
      visited.erase(std::remove(visited.begin(), visited.end(), name), visited.end());
      Value format = clone_format(&inner.format);
      // Whoever follows the axis directly also gets enough decimals for its tick interval, and
      // names further up the chain inherit them through the inner format. Resolving the axis
      // itself with a custom format does not add them.
      if (*source == "primaryRangeAxis") {
        if (auto axis = primary_range_axis()) {
          const Value* labels = nr::member(*axis->axis, "labels");
          with_interval_decimals(format, labels ? *labels : Value());
        }
      }
      return Resolved{*source, label_of(*source), std::move(format), true};
    }
  }
  return resolve_custom(record, name);
}

// Also used for linked records whose link was refused, which are then reported as "Custom".
Resolved Resolver::resolve_custom(const Value& record, std::string_view name) const {
  return Resolved{"custom", "Custom", own_format(record, name), false};
}

LinkStatus Resolver::link_status(std::string_view name, std::string_view target) const {
  if (!is_main_source(target)) return {};
  // Tested before the walk, which would also report equal names but with the "already points to"
  // message.
  if (target == name)
    return {false, "Unavailable: " + label_of(target) + " already is " + label_of(name)};
  std::vector<std::string> visited;
  // Walks from the target back towards the name. If total labels follow data labels, asking
  // whether data labels may follow total labels gives "Unavailable: Total labels already points to
  // Data labels".
  if (eventually_resolves_to(target, name, visited))
    return {false, "Unavailable: " + label_of(target) + " already points to " + label_of(name)};
  return {};
}

bool Resolver::eventually_resolves_to(std::string_view from, std::string_view to,
                                      std::vector<std::string>& visited) const {
  // Only main sources are followed and each at most once, so the walk takes
  // at most three steps whatever the document holds.
  if (from == to) return true;
  // Stops at a loop that does not include the wanted name, such as data labels and total labels
  // following each other when the axis is asked for. The walk is a single chain, so names are not
  // taken off again as in resolve_in.
  if (contains(visited, from)) return false;
  visited.emplace_back(from);
  const std::optional<std::string> source = link_of(spec(from));
  if (!source || !is_main_source(*source)) return false;
  return eventually_resolves_to(*source, to, visited);
}

}  // namespace plv_pptx_ui_model::menus::numfmt
