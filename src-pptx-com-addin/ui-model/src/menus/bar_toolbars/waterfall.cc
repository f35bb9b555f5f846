#include <string>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

namespace {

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

bool flag(const Value* entry, const char* name) {
  const Value* v = entry ? plv_json::find(*entry, name) : nullptr;
  return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

WaterfallMetadata waterfall_metadata(const Value& doc, std::int64_t column) {
  const Value* entry = column_entry(doc, column);
  WaterfallMetadata m;
  m.show_segments = flag(entry, "showSegments");
  if (column == 0) {
    m.is_total = true;
    m.start_bar = true;
  } else {
    m.is_total = flag(entry, "isTotal");
    m.start_bar = flag(entry, "startBar");
  }
  return m;
}

std::string waterfall_column_type(const Value& doc, std::int64_t column) {
  const WaterfallMetadata m = waterfall_metadata(doc, column);
  if (!m.is_total) return "contribution";
  return m.start_bar ? "start" : "total";
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
