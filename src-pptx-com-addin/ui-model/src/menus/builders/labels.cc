/*
 * Builds the menus for a clicked data label and a clicked total label. Attributes on the target or
 * on its surrounding group give a column and a series, which become text keys for looking up
 * visibility in the document. With fewer than two matching selected entries the menu speaks of the
 * clicked label; with more, the shown ones are counted and majority_shown picks hide or show. For
 * line, area and combo charts the same points then go to marker_items.
 */
#include <cmath>

#include "menus/builders/terms.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/parse_float.h"

namespace plv_pptx_ui_model::menus::builders {

using plv_json::Value;
using namespace terms;

namespace {

// Where a data label menu reads its attributes: the label group's for a
// label's background, the target's own otherwise.
const AttrMap* data_label_attrs(const Target& t) {
  // The pointer leads into the target itself, so it is valid only while the target lives. Null
  // means a label background without group attributes, which read reports as a missing attribute.
  if (t.classed("selectable-text-background")) return t.ancestors.attrs ? &*t.ancestors.attrs : nullptr;
  return &t.attrs;
}

std::optional<std::string_view> read(const AttrMap* m, std::string_view name) {
  if (!m) return std::nullopt;
  const auto it = m->find(name);
  if (it == m->end()) return std::nullopt;
  return std::string_view(it->second);
}

MenuItem label_item(bool single, bool shown) {
  if (single) return shown ? item("Hide label", "hideDataLabel") : item("Show label", "showDataLabel");
  return shown ? item("Hide data labels", "hideDataLabel") : item("Show data labels", "showDataLabel");
}

// Whether a line or area point label is shown: hidden only by an override
// that is exactly false.
bool point_label_shown(const Value* family, std::string_view series, std::string_view column) {
  // The path goes to the series first and then to the column, while should_show_data_label takes
  // the column first. Swapping the two keys here would read the setting of another point.
  const Value* v = state::index(
      state::index(state::index(state::index(state::index(family, "dataLabels"), "overrides"), series), column),
      "visible");
  return !exactly_false(v);
}

}  // namespace

Items data_label(const Context& c) {
  const AttrMap* attrs = data_label_attrs(c.target);
  const auto column_attr = read(attrs, "data-column-index");
  const auto series_attr = read(attrs, "data-series-index");
  const std::string_view type = c.chart_type();
  if (type == "pie") {
    // A pie label is identified by its series alone, so the column attribute is not needed and a
    // series that does not parse means no menu.
    const auto s = state::parse_int(series_attr);
    if (!s) return {};
    const bool hidden =
        exactly_false(state::index(c.at("annotations.dataLabels.visible"), std::to_string(*s)));
    return {hidden ? item("Show label", "showDataLabel") : item("Hide label", "hideDataLabel")};
  }
  if (type == "scatter") return {};
  const auto value = read(attrs, "data-value-original");
  // A label whose original value is missing, empty or not a number gets no menu. Pie labels have
  // already returned and are not held to this.
  if (!value || value->empty() || std::isnan(parse_float(*value))) return {};
  const auto column = state::parse_int(column_attr);
  const auto series = state::parse_int(series_attr);
  // The "NaN" text is only a filler: each branch below that uses ck returns first when the column
  // did not parse, so it is never looked up.
  const std::string ck = column ? std::to_string(*column) : "NaN";
  Items out;
  if (type == "combo") {
    if (!column || !series) return {};
    const std::string sk = std::to_string(*series);
    const auto entries = selected(c, {"dataLabel"}, {"columnIndex", "seriesIndex"});
    std::vector<std::pair<std::string, std::string>> points;
    if (entries.size() < 2) {
      out.push_back(label_item(true, state::should_show_data_label(c.document, c.facts, ck, sk)));
      points.emplace_back(sk, ck);
    } else {
      // From two entries on, the selection replaces the clicked label, both for the count and for
      // the points given to marker_items.
      std::size_t shown = 0;
      for (const Value* e : entries) {
        shown += state::should_show_data_label(c.document, c.facts, entry_text(*e, "columnIndex"),
                                               entry_text(*e, "seriesIndex"))
                     ? 1
                     : 0;
        points.push_back(series_column(*e));
      }
      out.push_back(label_item(false, majority_shown(shown, entries.size())));
    }
    marker_items(c, points, out);
    return out;
  }
  if (one_of(type, {"mekko", "barMekko", "waterfall", "stackedBar", "clusteredBar", "stackedBar100"})) {
    std::optional<std::string> sk;
    // The word "total" has to be caught before the parsed index, because it is not a number and
    // would otherwise leave the label without a series key and so without a menu.
    if (series_attr && *series_attr == "total") sk = "total";
    else if (series) sk = std::to_string(*series);
    if (!column || !sk) return {};
    const auto entries = selected(c, {"dataLabel"}, {"columnIndex"});
    if (entries.size() < 2) {
      out.push_back(label_item(true, state::should_show_data_label(c.document, c.facts, ck, *sk)));
    } else {
      std::size_t shown = 0;
      for (const Value* e : entries)
        shown += state::should_show_data_label(c.document, c.facts, entry_text(*e, "columnIndex"),
                                               entry_text(*e, "seriesIndex"))
                     ? 1
                     : 0;
      out.push_back(label_item(false, majority_shown(shown, entries.size())));
    }
    return out;
  }
  if (one_of(type, {"line", "stackedArea", "stackedArea100"})) {
    if (!column || !series) return {};
    const std::string sk = std::to_string(*series);
    // Both area types share one settings object, so "stackedArea100" reads the same overrides as
    // "stackedArea".
    const Value* family = c.at(type == "line" ? "line" : "area");
    const auto entries = selected(c, {"dataLabel"}, {"columnIndex", "seriesIndex"});
    std::vector<std::pair<std::string, std::string>> points;
    if (entries.size() < 2) {
      out.push_back(label_item(true, point_label_shown(family, sk, ck)));
      points.emplace_back(sk, ck);
    } else {
      std::size_t shown = 0;
      for (const Value* e : entries) {
        shown += point_label_shown(family, entry_text(*e, "seriesIndex"), entry_text(*e, "columnIndex")) ? 1 : 0;
        points.push_back(series_column(*e));
      }
      out.push_back(label_item(false, majority_shown(shown, entries.size())));
    }
    marker_items(c, points, out);
    return out;
  }
  return {};
}

Items total_label(const Context& c) {
  // Only text and tspan elements inside a group with attributes qualify. Column and series are
  // read from that group, not from the clicked text.
  if ((c.target.tag != "text" && c.target.tag != "tspan") || !c.target.ancestors.attrs) return {};
  const AttrMap* attrs = &*c.target.ancestors.attrs;
  const auto column_raw = read(attrs, "data-column-index");
  const std::string column = state::parse_int_key(column_raw);
  const std::string series = state::parse_int_key(read(attrs, "data-series-index"));
  const bool is_clustered = clustered(c);
  const auto entries = selected(c, {"totalLabel"}, {"columnIndex"});
  Items out;
  out.push_back(MenuItem::heading("Labels"));
  if (entries.size() < 2) {
    // The series is passed on only for a clustered chart, where bars of one column have totals of
    // their own; otherwise nullopt asks about the column as a whole.
    const bool shown = state::should_show_total_label(
        c.document, column, is_clustered ? std::optional<std::string_view>(series) : std::nullopt);
    out.push_back(shown ? item("Hide label", "hideTotalLabel") : item("Show label", "showTotalLabel"));
  } else {
    out.push_back(total_labels_row(c, entries, is_clustered));
  }
  // This row follows the tally alone and ignores the selection. A missing tally gives the hide
  // wording.
  out.push_back(c.facts.total_label_tally && c.facts.total_label_tally->mostly_hidden
                    ? item("Show all totals", "showTotalLabel")
                    : item("Hide all totals", "hideTotalLabel"));
  const std::string_view type = c.chart_type();
  if (!one_of(type, {"combo", "barMekko", "waterfall", "stackedBar", "clusteredBar", "stackedBar100"})) return out;
  const auto col = state::parse_int(column_raw);
  // The column is raised to at least 1 before the comparison, so a chart needs two categories or
  // more to get annotations. With 3 categories, column 2 passes (2 < 3) and column 3 fails; with 1
  // category, column 0 fails because 1 < 1 is false.
  if (!col || !(static_cast<double>(std::max<std::int64_t>(*col, 1)) < static_cast<double>(c.facts.category_count)))
    return out;
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Annotations"));
  // A barMekko chart gets the difference arrow but no CAGR, and stackedBar100 gets neither; the
  // level arrow after this goes to both.
  if (type == "barMekko") {
    out.push_back(item("Add difference arrow", "showDifferenceArrow"));
  } else if (type != "stackedBar100") {
    out.push_back(item("Add CAGR", "showCAGRArrow"));
    out.push_back(item("Add difference arrow", "showDifferenceArrow"));
  }
  out.push_back(item("Add level arrow", "showLevelArrow"));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::builders
