/*
 * Builds the menus for bars, lines, areas, pies, scatter series and line points, together with
 * item groups that the legend, label and chart menus reuse. A menu takes its series and column
 * from the target's attributes. Where it honours a selection, fewer than two matching entries
 * leave the decision to the clicked element, while more are counted and majority_shown picks the
 * wording. The two padded functions answer whether a series shows data labels, treating the stored
 * array as if it had been filled up with false values.
 */
#include "menus/builders/terms.h"
#include "plv_pptx_ui_model/menus/builders.h"

namespace plv_pptx_ui_model::menus::builders {

using plv_json::Value;
using namespace terms;

namespace {

// The series key of line, area, pie and scatter menus: "0" without one.
std::string series_key_of(const Context& c) {
  // An empty attribute is treated like a missing one. Text that is present goes through
  // parse_int_key, so the key has the same form as the ones built from parsed indexes.
  const auto a = c.target.attr("data-series-index");
  if (!a || a->empty()) return "0";
  return state::parse_int_key(*a);
}

const Value* data_labels_switch(const Value& document) {
  return plv_json::find_path(document, {"annotations", "dataLabels", "visible"});
}

void append_all(Items& out, Items more) {
  for (auto& i : more) out.push_back(std::move(i));
}

// The draw-points value of a series in the line or area settings object.
const Value* draw_points(const Value* settings_obj, std::string_view series) {
  if (!settings_obj) return nullptr;
  // An override for the series wins whenever it is found, even if it holds false; only a missing
  // one falls through to the setting of the whole family.
  if (const Value* v = state::index(state::index(state::index(settings_obj, "overrides"), series), "drawPoints"))
    return v;
  return state::index(settings_obj, "drawPoints");
}

MenuItem points_item(const Context& c, const char* family, bool capitalised) {
  // The family name serves both as the settings key in the document and as the kind of selected
  // entry to count, so it has to be valid for both. The capitalised flag affects only the wording
  // for a single series.
  const Value* settings_obj = c.at(family);
  const auto entries = selected(c, {family}, {"seriesIndex"});
  if (entries.size() < 2) {
    const bool hiding = settings_obj && truthy(draw_points(settings_obj, series_key_of(c)));
    if (capitalised)
      return hiding ? item("Hide Points for this Series", "hideLinePoints")
                    : item("Show Points for this Series", "showLinePoints");
    return hiding ? item("Hide points for this series", "hideLinePoints")
                  : item("Show points for this series", "showLinePoints");
  }
  std::size_t shown = 0;
  for (const Value* e : entries)
    shown += settings_obj && truthy(draw_points(settings_obj, entry_text(*e, "seriesIndex"))) ? 1 : 0;
  return majority_shown(shown, entries.size()) ? item("Hide points", "hideLinePoints")
                                               : item("Show points", "showLinePoints");
}

// The series data-label item of a line, area or pie series.
MenuItem series_labels_item(const Context& c, const char* family, bool inherit, bool for_series_words) {
  // The inherit flag lets one value that is not an array stand for each series. Line and area pass
  // true, pie passes false.
  const std::string key = series_key_of(c);
  const auto entries = selected(c, {family}, {"seriesIndex"});
  const auto single_words = [&](bool hiding) {
    if (!for_series_words)
      return hiding ? item("Hide data labels", "hideDataLabel") : item("Show data labels", "showDataLabel");
    return hiding ? item("Hide data labels for this series", "hideDataLabel")
                  : item("Show data labels for this series", "showDataLabel");
  };
  if (entries.size() < 2) {
    const auto v = padded_series_visible(c.document, key, inherit);
    return single_words(v && truthy(*v));
  }
  std::size_t shown = 0;
  const bool line_rule = std::string_view(family) == "line";
  for (const Value* e : entries) {
    const std::string o = entry_text(*e, "seriesIndex");
    std::optional<Value> v;
    // For the line family only exactly true counts as shown, while the other families accept any
    // truthy value. The clicked series is read directly and the others through padded_other, which
    // needs the clicked key to know how far the array is filled up.
    if (line_rule) {
      v = o == key ? padded_series_visible(c.document, key, true) : padded_other(c.document, key, o, true);
      shown += v && exactly_true(&*v) ? 1 : 0;
    } else {
      v = padded_other(c.document, key, o, inherit);
      shown += v && truthy(*v) ? 1 : 0;
    }
  }
  return majority_shown(shown, entries.size()) ? item("Hide data labels", "hideDataLabel")
                                               : item("Show data labels", "showDataLabel");
}

// Absent, "total" or the parseInt key of "data-series-index".
std::optional<std::string> bar_series_key(const Target& t) {
  const auto a = t.attr("data-series-index");
  // The texts "null" and "undefined" count as no series. They must be caught before parse_int_key,
  // so that bar can tell an absent series from a real one and leave out its Legend group.
  if (!a || a->empty() || *a == "null" || *a == "undefined") return std::nullopt;
  if (*a == "total") return std::string("total");
  return state::parse_int_key(*a);
}

void bar_label_items(const Context& c, Items& out) {
  const auto series = bar_series_key(c.target);
  const auto column_attr = c.target.attr("data-column-index");
  // A missing or empty column falls back to "0", whereas a missing series is looked up below under
  // the text "null".
  const std::string column = column_attr && !column_attr->empty() ? state::parse_int_key(*column_attr) : "0";
  const auto entries = selected(c, {"bar"}, {"columnIndex"});
  const std::string_view type = c.chart_type();
  if (entries.size() < 2) {
    out.push_back(state::should_show_data_label(c.document, c.facts, column, series.value_or("null"))
                      ? item("Hide data label for this bar", "hideDataLabel")
                      : item("Show data label for this bar", "showDataLabel"));
  } else {
    std::size_t shown = 0;
    // Each entry is asked with its own column and series, so the clicked bar has a say only if it
    // is itself among the entries.
    for (const Value* e : entries)
      shown += state::should_show_data_label(c.document, c.facts, entry_text(*e, "columnIndex"),
                                             entry_text(*e, "seriesIndex"))
                   ? 1
                   : 0;
    out.push_back(majority_shown(shown, entries.size()) ? item("Hide data labels", "hideDataLabel")
                                                        : item("Show data labels", "showDataLabel"));
  }
  if (!one_of(type, {"mekko", "combo", "barMekko", "waterfall", "stackedBar", "clusteredBar", "stackedBar100"})) return;
  const bool is_clustered = clustered(c);
  if (entries.size() < 2) {
    // Only a clustered chart with a known series asks for the total of one bar; otherwise nullopt
    // asks about the whole column. The wording below follows the layout, "this bar" or "this
    // column".
    const std::optional<std::string_view> s =
        is_clustered && series ? std::optional<std::string_view>(*series) : std::nullopt;
    const bool shown = state::should_show_total_label(c.document, column, s);
    if (is_clustered)
      out.push_back(shown ? item("Hide total label for this bar", "hideTotalLabel")
                          : item("Show total label for this bar", "showTotalLabel"));
    else
      out.push_back(shown ? item("Hide total label for this column", "hideTotalLabel")
                          : item("Show total label for this column", "showTotalLabel"));
    return;
  }
  out.push_back(total_labels_row(c, entries, is_clustered));
}

void bar_annotation_items(const Context& c, Items& out) {
  const std::string_view type = c.chart_type();
  // Mekko is missing from this list although bar_label_items serves it, so its bar menu ends
  // without an Annotations group.
  if (!one_of(type, {"combo", "barMekko", "waterfall", "stackedBar", "clusteredBar", "stackedBar100"})) return;
  const bool several = c.facts.column_count > 1;
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Annotations"));
  const auto cagr = [] { return item("Add CAGR", "showCAGRArrow"); };
  const auto difference = [] { return item("Add difference arrow", "showDifferenceArrow"); };
  const auto level = [] { return item("Add level arrow", "showLevelArrow"); };
  // A waterfall needs more than one column for both arrows, and a barMekko for its difference
  // arrow. The other three types named here get both whatever the column count, and stackedBar100
  // is left with the level arrow.
  if (one_of(type, {"stackedBar", "clusteredBar", "combo"}) || (type == "waterfall" && several)) {
    out.push_back(cagr());
    out.push_back(difference());
  } else if (type == "barMekko" && several) {
    out.push_back(difference());
  }
  out.push_back(level());
}

}  // namespace

Items bar(const Context& c, bool series_level) {
  Items out;
  out.push_back(MenuItem::heading("Labels"));
  // A clicked bar gets its own label, direct label and annotation items and returns here. What
  // follows is the series-wide menu, which has no annotations.
  if (!series_level) {
    bar_label_items(c, out);
    append_all(out, direct_label_items(c));
    bar_annotation_items(c, out);
    return out;
  }
  const auto series = bar_series_key(c.target);
  const Value* v = data_labels_switch(c.document);
  const std::string key = series.value_or("null");
  const auto at = plain_index(key);
  // The series counts as shown only if the setting is an array with a truthy value at its
  // position. The bounds check has to come before the element access; a setting that is not an
  // array, or a key that is no index, leads to the show wording.
  const bool shown = v && v->is_array() && at && *at < v->size() && truthy((*v)[static_cast<std::size_t>(*at)]);
  out.push_back(shown ? item("Hide data labels for this series", "hideDataLabel")
                      : item("Show data labels for this series", "showDataLabel"));
  // legend_visibility needs a series key to look up, so the whole group, heading included, is left
  // out without one.
  if (series) {
    out.push_back(MenuItem::separator());
    out.push_back(MenuItem::heading("Legend"));
    legend_visibility(c, {"bar"}, *series, out);
  }
  append_all(out, direct_label_items(c));
  return out;
}

Items line(const Context& c) {
  Items out;
  out.push_back(MenuItem::heading("Points"));
  out.push_back(points_item(c, "line", false));
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Labels"));
  out.push_back(series_labels_item(c, "line", true, true));
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Annotations"));
  legend_visibility(c, {"line"}, series_key_of(c), out);
  out.push_back(item("Add level arrow", "showLevelArrow"));
  append_all(out, direct_label_items(c));
  return out;
}

// Keeps the order of the line menu but asks for the capitalised points wording and has no level
// arrow.
Items area(const Context& c) {
  Items out;
  out.push_back(MenuItem::heading("Points"));
  out.push_back(points_item(c, "area", true));
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Labels"));
  out.push_back(series_labels_item(c, "area", true, true));
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Annotations"));
  legend_visibility(c, {"area"}, series_key_of(c), out);
  append_all(out, direct_label_items(c));
  return out;
}

Items pie(const Context& c) {
  Items out;
  out.push_back(MenuItem::heading("Labels"));
  // With inherit false, a single chart-wide value is not taken over for the slice: the hide
  // wording needs an array with a truthy entry for it.
  out.push_back(series_labels_item(c, "pie", false, false));
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Annotations"));
  legend_visibility(c, {"pie"}, series_key_of(c), out);
  append_all(out, pie_center_label_items(c));
  return out;
}

Items scatter(const Context& c) {
  Items out;
  const Value* v = data_labels_switch(c.document);
  bool hiding = false;
  // The setting can be an array with a value for each series or a single value. An array is read
  // at the position of this series, a single value decides for any series, and a missing one gives
  // the show wording.
  if (v && v->is_array()) {
    const auto p = padded_series_visible(c.document, series_key_of(c), false);
    hiding = p && truthy(*p);
  } else if (v) {
    hiding = truthy(v);
  }
  out.push_back(hiding ? item("Hide data labels for this series", "hideDataLabel")
                       : item("Show data labels for this series", "showDataLabel"));
  out.push_back(MenuItem::separator());
  legend_visibility(c, {"scatter", "bubble"}, series_key_of(c), out);
  if (c.facts.sized_points)
    out.push_back(truthy(c.at("sizeKey.visible")) ? item("Hide size key", "hideSizeKey")
                                                  : item("Show size key", "showSizeKey"));
  return out;
}

Items line_point(const Context& c) {
  // A point needs both indexes, so there is no fallback to "0" as in series_key_of; if either does
  // not parse, there is no menu.
  const auto column = state::parse_int(c.target.attr("data-column-index"));
  const auto series = state::parse_int(c.target.attr("data-series-index"));
  if (!column || !series) return {};
  const std::string ck = std::to_string(*column), sk = std::to_string(*series);
  const auto entries = selected(c, {"linePoint"}, {"columnIndex", "seriesIndex"});
  Items out;
  out.push_back(MenuItem::heading("Labels"));
  std::vector<std::pair<std::string, std::string>> points;
  if (entries.size() < 2) {
    // This check takes the series before the column, the reverse of should_show_data_label.
    out.push_back(state::should_show_line_point_data_label(c.document, sk, ck) ? item("Hide data label", "hideDataLabel")
                                                                                : item("Add data label", "showDataLabel"));
    points.emplace_back(sk, ck);
  } else {
    std::size_t shown = 0;
    for (const Value* e : entries) {
      shown += state::should_show_line_point_data_label(c.document, entry_text(*e, "seriesIndex"),
                                                        entry_text(*e, "columnIndex"))
                   ? 1
                   : 0;
      points.push_back(series_column(*e));
    }
    out.push_back(majority_shown(shown, entries.size()) ? item("Hide data labels", "hideDataLabel")
                                                        : item("Add data labels", "showDataLabel"));
  }
  marker_items(c, points, out);
  return out;
}

// The types name the kinds of selected entries to count. The series key matters only while fewer
// than two of them are selected; after that the entries alone decide.
void legend_visibility(const Context& c, std::initializer_list<std::string_view> types, std::string_view series_key,
                       Items& out) {
  const Value* items = c.at("legend.itemVisibility");
  const auto entries = selected(c, types, {"seriesIndex"});
  if (entries.size() < 2) {
    out.push_back(exactly_false(state::index(items, series_key)) ? item("Show in legend", "showLegend")
                                                                 : item("Hide from legend", "hideLegend"));
    return;
  }
  std::size_t shown = 0;
  // Only exactly false hides a series, so one without a visibility entry counts as shown.
  for (const Value* e : entries) shown += exactly_false(state::index(items, entry_text(*e, "seriesIndex"))) ? 0 : 1;
  out.push_back(majority_shown(shown, entries.size()) ? item("Hide from legend", "hideLegend")
                                                      : item("Show in legend", "showLegend"));
}

Items direct_label_items(const Context& c) {
  if (!supports_direct_labels(c.document)) return {};
  // Direct labels and the legend are offered as alternatives. Unless the setting is exactly true,
  // which includes a missing one, the only item is the one for series labels; otherwise the list
  // starts with the legend.
  if (!exactly_true(c.at("directLabels.visible"))) return {item("Show series labels", "showLegend")};
  Items out{item("Show legend", "showLegend")};
  const Value* overrides = c.at("directLabels.overrides");
  if (overrides && overrides->is_object()) {
    for (const auto& [key, v] : overrides->items()) {
      (void)key;
      const Value* placement = v.is_object() ? plv_json::find(v, "manualPlacement") : nullptr;
      // One override with a placement that is not null is enough for the reset row, and the break
      // keeps the row from being added again for the next one.
      if (placement && !placement->is_null()) {
        out.push_back(item("Reset series label positions", "showLegend"));
        break;
      }
    }
  }
  return out;
}

void marker_items(const Context& c, const std::vector<std::pair<std::string, std::string>>& points, Items& out) {
  // Without a marker settings key for this document nothing is added, so callers can call this for
  // any chart they handle.
  if (!state::point_marker_config_key(c.document)) return;
  const std::string_view type = c.chart_type();
  std::vector<const std::pair<std::string, std::string>*> kept;
  for (const auto& p : points) {
    // In a combo chart a point is kept only if its series has the type "line", so bar points
    // selected along with line points do not count. Without the type map no combo point is kept
    // and the section is left out.
    bool ok = type == "line" || type == "stackedArea" || type == "stackedArea100";
    if (type == "combo" && c.facts.combo_series_types) {
      const auto it = c.facts.combo_series_types->find(p.first);
      ok = it != c.facts.combo_series_types->end() && it->second == "line";
    }
    if (ok) kept.push_back(&p);
  }
  if (kept.empty()) return;
  std::size_t shown = 0;
  for (const auto* p : kept) shown += state::should_show_line_point_marker(c.document, p->first, p->second) ? 1 : 0;
  // The wording follows the points kept, not the points selected: one line point and one bar point
  // in a combo chart give the singular form.
  const bool one = kept.size() == 1;
  out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Marker"));
  out.push_back(majority_shown(shown, kept.size()) ? item(one ? "Remove marker" : "Remove markers", "hideLinePoints")
                                                   : item(one ? "Add marker" : "Add markers", "showLinePoints"));
}

std::optional<Value> padded_series_visible(const Value& document, std::string_view key, bool inherit) {
  const Value* v = data_labels_switch(document);
  if (v && v->is_array()) {
    // In the array case nullopt is kept for a key that is not an index, and a position without a
    // stored value gives false. Callers here treat both as not shown.
    if (!plain_index(key)) return std::nullopt;
    // A key may carry a leading plus sign, which is cut off before the lookup, so "+2" reads
    // position 2.
    if (const Value* at = state::index(v, key.starts_with('+') ? key.substr(1) : key)) return *at;
    return Value(false);
  }
  const Value* rows = plv_json::find(document, "seriesData");
  // Without an array of series data ten series are assumed: key "9" gets a value, key "10" gets
  // nullopt.
  const std::uint64_t n = rows && rows->is_array() ? rows->size() : 10;
  const auto index = plain_index(key);
  if (!index || *index >= n) return std::nullopt;
  // A truthy value that is not an array is returned as it is, but only when the caller asked to
  // inherit; otherwise a valid series gives false.
  if (inherit && v && truthy(v)) return *v;
  return Value(false);
}

std::optional<Value> padded_other(const Value& document, std::string_view key, std::string_view other, bool inherit) {
  const Value* v = data_labels_switch(document);
  // Without an array there is nothing to fill up, so the other series is judged by its own key
  // alone.
  if (!v || !v->is_array()) return padded_series_visible(document, other, inherit);
  const std::uint64_t length = v->size();
  std::uint64_t padded = length;
  // The array is treated as filled with false up to and including the clicked key. With two stored
  // values and key "4" the padded length is 5: other "1" reads its stored value, "3" gives false
  // and "5" gives nullopt.
  if (const auto k = plain_index(key)) padded = std::max<std::uint64_t>(length, *k + 1);
  const auto o = plain_index(other);
  if (!o) return std::nullopt;
  if (*o < length) return (*v)[static_cast<std::size_t>(*o)];
  if (*o < padded) return Value(false);
  return std::nullopt;
}

// The series comes first in the pair. marker_items looks up the series type by the first part, so
// swapping them would search the types by column.
std::pair<std::string, std::string> series_column(const Value& entry) {
  return {entry_text(entry, "seriesIndex"), entry_text(entry, "columnIndex")};
}

Items pie_center_label_items(const Context& c) {
  if (c.chart_type() != "pie") return {};
  const Value* ratio = c.at("pie.innerRadiusRatio");
  // The centre text counts as shown only with a numeric inner radius ratio above 0 and a truthy
  // visible setting. A ratio of 0 leaves no hole for the text, so the one item offered is to add
  // it.
  const bool shown = ratio && ratio->is_number() && ratio->get<double>() > 0 && truthy(c.at("pie.centerLabel.visible"));
  if (!shown) return {item("Add centre text", "showDataLabel")};
  Items out;
  // Going back to the total is offered only while the content is "custom"; the caption and removal
  // rows follow in either case.
  if (is_text(c.at("pie.centerLabel.content"), "custom")) out.push_back(item("Show total in centre", "showDataLabel"));
  out.push_back(truthy(c.at("pie.centerLabel.caption")) ? item("Remove centre caption", "hideDataLabel")
                                                        : item("Add centre caption", "showDataLabel"));
  out.push_back(item("Remove centre text", "hideDataLabel"));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::builders
