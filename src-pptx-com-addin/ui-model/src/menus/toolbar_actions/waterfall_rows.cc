// The rows of waterfall columns (type and total display), the bar mekko sort
// order and the stack order, and the edits of waterfall column metadata.
#include <algorithm>
#include <array>

#include "menus/toolbar_actions/module_reading.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using commands::Edit;
using plv_json::Value;
namespace mr = module_reading;

namespace waterfall_impl {

// The columns of a press, as the metadata stores them: a negative column
// index names no column.
std::vector<std::uint64_t> stored_columns(const std::vector<std::int64_t>& columns) {
  // Column 0 is kept, because the display row may act on it.
  std::vector<std::uint64_t> out;
  for (std::int64_t c : columns)
    if (c >= 0) out.push_back(static_cast<std::uint64_t>(c));
  return out;
}

// What is known of one column. With all three false the column needs no entry in the document, and
// metadata_edits relies on that to decide between storing and removing.
struct Flags {
  bool is_total = false;
  bool start_bar = false;
  bool show_segments = false;
};

// Applies next to the flags of each column and returns the edits that were made. The document is
// changed along the way, so a later column sees the effect of the earlier ones, and the returned
// edits stand in the same order as those changes.
template <class NewFlags>
std::vector<Edit> metadata_edits(Value& document, const std::vector<std::uint64_t>& columns,
                                 NewFlags next) {
  std::vector<Edit> out;
  for (std::uint64_t i : columns) {
    // Skips an index too large for the signed type that the metadata lookup takes.
    if (i > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) continue;
    const auto old = bar_toolbars::waterfall_metadata(document, static_cast<std::int64_t>(i));
    const Flags f = next(Flags{old.is_total, old.start_bar, old.show_segments});
    const std::string at = "waterfall.columns." + std::to_string(i);
    if (f.is_total || f.start_bar || f.show_segments) {
      // The object is built anew and holds only the flags that are true: a total with segments
      // stores isTotal and showSegments and has no startBar key.
      Value object = Value::object();
      if (f.is_total) object["isTotal"] = Value(true);
      if (f.show_segments) object["showSegments"] = Value(true);
      if (f.start_bar) object["startBar"] = Value(true);
      // The document is written before the edit is recorded, because the next line moves the
      // object away.
      path::set(document, at, object);
      out.push_back(Edit::set(at, std::move(object)));
    } else {
      // A column that has no entry and needs none produces no edit.
      if (!path::get(document, at)) continue;
      path::remove(document, at);
      out.push_back(Edit::remove(at));
    }
    // An emptied columns object is removed as well. If column 3 is the only entry and becomes a
    // contribution, with no segments shown, the edits remove waterfall.columns.3 and then
    // waterfall.columns. The lookup is repeated for every column because the document has just
    // changed.
    const Value* after = path::get(document, "waterfall.columns");
    if (after && after->is_object() && after->empty()) {
      path::remove(document, "waterfall.columns");
      out.push_back(Edit::remove("waterfall.columns"));
    }
  }
  return out;
}

}  // namespace waterfall_impl

// Reads the column from the text after the last dash of each id, or from the whole id if it has no
// dash. The ids "c-2", "c-0" and "c-2" give 2 with skip_first and 0, 2 without it. Ids that do not
// end in an integer are ignored.
std::vector<std::int64_t> waterfall_columns(std::span<const std::string> ids, std::int64_t column,
                                            bool skip_first) {
  std::vector<std::int64_t> out;
  for (const std::string& id : ids) {
    const std::size_t dash = id.rfind('-');
    const std::string_view last =
        dash == std::string::npos ? std::string_view(id) : std::string_view(id).substr(dash + 1);
    const auto n = mr::decimal_integer(last);
    if (!n || (skip_first && *n <= 0)) continue;
    out.push_back(*n);
  }
  // Sorting comes first because unique drops only neighbouring duplicates.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  // The given column is used only when no id supplied one, and under skip_first only if it is
  // above 0, so the result can be empty.
  if (out.empty() && (column > 0 || !skip_first)) out.push_back(column);
  return out;
}

// Sets the column type and leaves show_segments alone. "start" sets both is_total and start_bar,
// "total" sets is_total and clears start_bar, and any other text clears both.
std::vector<Edit> waterfall_metadata_edits(Value& document,
                                           const std::vector<std::uint64_t>& columns,
                                           std::string_view type) {
  return waterfall_impl::metadata_edits(document, columns, [&](waterfall_impl::Flags f) {
    f.is_total = type == "total" || type == "start";
    f.start_bar = type == "start";
    return f;
  });
}

// Changes only the segment flag. A bare string literal as the third argument would pick this
// overload, since a pointer converts to bool ahead of a conversion to string_view, so the type
// must be passed as a string or string_view.
std::vector<Edit> waterfall_metadata_edits(Value& document,
                                           const std::vector<std::uint64_t>& columns,
                                           bool show_segments) {
  return waterfall_impl::metadata_edits(document, columns, [&](waterfall_impl::Flags f) {
    f.show_segments = show_segments;
    return f;
  });
}

// Returns two rows, the type first and the total display second. The acts carry only the chosen
// type or flag; the columns it applies to travel in the button's how.
std::vector<Row> waterfall_column_row(const Value& module, const ToolbarInputsView& inputs) {
  const Value* config = mr::config_of(module);
  const std::int64_t index = mr::signed_integer(mr::member(config, "columnIndex")).value_or(0);
  const std::string type = mr::text_or(mr::member(config, "currentType"), "contribution");
  const Value* type_control = mr::control(module, "columnType");
  const Value* display_control = mr::control(module, "showSegments");

  Row types;
  types.label = mr::text_or(mr::member(type_control, "label"), mr::caption(module, "Column Type"));
  // The type row leaves out column 0, while the display row below passes false and keeps it.
  const auto type_columns =
      waterfall_impl::stored_columns(waterfall_columns(inputs.keys, index, true));
  const bool types_off = mr::is_true(mr::member(type_control, "disabled"));
  for (const auto& [value, label] :
       {std::pair{"start", "Start"}, std::pair{"contribution", "Contribution"},
        std::pair{"total", "Total"}}) {
    const bool checked = type == value;
    // The current choice is checked and disabled, so pressing it again does nothing. A disabled
    // control switches off the whole group but keeps the check mark.
    Button b = button(std::string("waterfallColumn.type.") + value, label,
                      checked || types_off ? Act(Act::Disabled{})
                                           : Act(Act::Set{"waterfall.columns", Value(value)}));
    b.group = "waterfallColumn.type";
    b.checked = checked;
    b.how = How::WaterfallText{type_columns};
    types.buttons.push_back(std::move(b));
  }

  Row display;
  display.label = mr::text_or(mr::member(display_control, "label"), "Total Display");
  const auto display_columns =
      waterfall_impl::stored_columns(waterfall_columns(inputs.keys, index, false));
  const bool display_off = mr::is_true(mr::member(display_control, "disabled"));
  const bool segments_now = mr::is_true(mr::member(config, "showSegments"));
  for (const auto& [value, label, flag] :
       {std::tuple{"solid", "Solid total bar", false},
        std::tuple{"segmented", "Segmented (stacked series)", true}}) {
    // One of the two is checked in every case, since a missing showSegments counts as solid.
    const bool checked = flag == segments_now;
    Button b = button(std::string("waterfallColumn.display.") + value, label,
                      checked || display_off ? Act(Act::Disabled{})
                                             : Act(Act::Set{"waterfall.columns", Value(flag)}));
    b.group = "waterfallColumn.display";
    b.checked = checked;
    b.how = How::WaterfallFlag{display_columns};
    display.buttons.push_back(std::move(b));
  }
  std::vector<Row> out;
  out.push_back(std::move(types));
  out.push_back(std::move(display));
  return out;
}

// Offers the sort orders as one list. An unset value counts as heightDesc; a value that is not in
// the list is shown as it stands, with no option marked.
Row bar_mekko_order_row(const Value& module) {
  const std::string current =
      mr::text_or(mr::member(mr::config_of(module), "currentValue"), "heightDesc");
  const std::vector<std::pair<std::string, std::string>> orders = {
      {"Value descending", "heightDesc"},
      {"Value ascending", "heightAsc"},
      {"Band width descending", "widthDesc"},
      {"Band width ascending", "widthAsc"},
      {"Spreadsheet order", "dataOrder"}};
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < orders.size() && !at; ++i)
    if (orders[i].second == current) at = i;
  const std::string shown = at ? orders[*at].first : current;
  Row row;
  row.label = mr::caption(module, "Bar Order");
  row.buttons.push_back(button("barMekkoOrder.sort", shown + std::string(mr::kDrop),
                               Act::Choose{at, "barMekko.sort", options_from_pairs(orders)}));
  return row;
}

// Offers the two stack orders. The index follows the order of options, with false at 0 and true at
// 1, so the two must change together.
Row stack_order_row(const Value& module) {
  const bool reversed = mr::is_true(mr::member(mr::config_of(module), "reverseStackOrder"));
  Options options = {Option{"Sheet order", Value(false)},
                     Option{"Reversed sheet order", Value(true)}};
  const std::size_t at = reversed ? 1 : 0;
  // The caption is built before options is moved into the act.
  const std::string shown = options[at].label + std::string(mr::kDrop);
  Button b = button("stackOrder.order", shown,
                    Act::Choose{at, "bar.reverseStackOrder", std::move(options)});
  b.how = How::StackOrder{};
  Row row;
  row.label = mr::caption(module, "Segment Order");
  row.buttons.push_back(std::move(b));
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
