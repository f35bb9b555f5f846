/*
 * Reads the stored flags of one waterfall column and turns them into the state of its toolbar
 * controls. The metadata function is the one reader of a column's entry; the type and the toolbar
 * configuration are both derived from it, so the special rule for the first column holds in each.
 * Nothing here changes the document.
 */
#include <string>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

namespace {

// Columns may be stored as an array, addressed by position, or as an object keyed by the decimal
// index, so column 2 is found under "2". A null entry counts as missing, as does an index outside
// the array.
const Value* column_entry(const Value& doc, std::int64_t i) {
  const Value* columns = plv_json::find_path(doc, {"waterfall", "columns"});
  if (!columns) return nullptr;
  const Value* entry = nullptr;
  if (columns->is_array()) {
    if (i >= 0 && static_cast<std::uint64_t>(i) < columns->size())
      entry = &(*columns)[static_cast<std::size_t>(i)];
  } else if (columns->is_object()) {
    entry = plv_json::find(*columns, std::to_string(i));
  }
  return entry && !entry->is_null() ? entry : nullptr;
}

// Only a boolean true counts; 1 or the text "true" reads as off, and so does a missing entry.
bool flag(const Value* entry, const char* name) {
  const Value* v = entry ? plv_json::find(*entry, name) : nullptr;
  return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

WaterfallMetadata waterfall_metadata(const Value& doc, std::int64_t column) {
  const Value* entry = column_entry(doc, column);
  WaterfallMetadata m;
  m.show_segments = flag(entry, "showSegments");
  // The first column is always a total and a start bar, whatever is stored for it. Its
  // showSegments flag is still read from the document.
  if (column == 0) {
    m.is_total = true;
    m.start_bar = true;
  } else {
    m.is_total = flag(entry, "isTotal");
    m.start_bar = flag(entry, "startBar");
  }
  return m;
}

// The total flag is tested first, so a column with startBar but no isTotal is still a
// "contribution". Column 0 always gives "start".
std::string waterfall_column_type(const Value& doc, std::int64_t column) {
  const WaterfallMetadata m = waterfall_metadata(doc, column);
  if (!m.is_total) return "contribution";
  return m.start_bar ? "start" : "total";
}

// Gives no configuration when the named attribute is missing or does not parse as an integer. A
// column that parses but has no stored entry still gets one, as an ordinary contribution.
std::optional<Value> waterfall_column_config(const Value& doc, const AttrMap& attrs, std::string_view attribute) {
  const auto at = attrs.find(attribute);
  if (at == attrs.end()) return std::nullopt;
  const auto i = state::parse_int(std::string_view(at->second));
  if (!i) return std::nullopt;
  const WaterfallMetadata m = waterfall_metadata(doc, *i);
  const std::string type = waterfall_column_type(doc, *i);
  auto option = [](const char* value, const char* tooltip) {
    return Value::object({{"value", value}, {"icon", "svg"}, {"tooltip", tooltip}});
  };
  // The type of column 0 is fixed by waterfall_metadata, so its toggle is shown but disabled.
  Value column_type = Value::object({{"type", "segmentedToggle"},
                                     {"label", "Column Type"},
                                     {"options", Value::array({option("start", "Start"),
                                                               option("contribution", "Contribution"),
                                                               option("total", "Total")})},
                                     {"currentValue", type},
                                     {"disabled", *i == 0}});
  // Segments can be switched only on totals. The stored flag is shown even while the toggle is
  // disabled: an entry with isTotal and showSegments both true gives an enabled toggle that is on.
  Value total_display = Value::object({{"type", "segmentedToggle"},
                                       {"label", "Total Display"},
                                       {"currentValue", m.show_segments},
                                       {"visible", true},
                                       {"disabled", !m.is_total}});
  return Value::object({{"columnIndex", *i},
                        {"currentType", type},
                        {"isFirstColumn", *i == 0},
                        {"showSegments", m.show_segments},
                        {"controls", toolbar::controls({{"columnType", std::move(column_type)},
                                                        {"showSegments", std::move(total_display)}})}});
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
