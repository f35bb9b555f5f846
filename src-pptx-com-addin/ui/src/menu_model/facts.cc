/*
 * Works out the chart-wide facts that the menus ask about, from the document and the scene laid
 * out for it. facts_for first collects the array rows of seriesData and derives the column and
 * series counts, on which the later steps rely. Helpers then tally gridlines and labels, read text
 * styles and map axis labels back to header cells. Some chart types replace general values set
 * earlier in the same function, so the order of the blocks matters. The rows are pointers into the
 * document, which must stay unchanged while the facts are gathered.
 */
#include "plv_pptx_ui/menu_model/facts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/details/value_sides.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_ui/menu_model/labels.h"
#include "plv_pptx_ui/menu_model/laid.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui::menu_model {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_ui_model::menus::MultilineFacts;
using plv_pptx_ui_model::menus::Tally;
namespace state = plv_pptx_ui_model::menus::state;
using plv_pptx_ui_model::menus::truthy;

namespace {

constexpr const char* kSides[] = {"left", "right", "bottom", "top"};

// Hidden items must strictly outnumber visible ones. With 5 items and 2 visible, 3 > 2 gives
// mostly hidden; with 4 and 2 it is a tie and does not. A count of 0 is never mostly hidden.
Tally tally(double count, double visible) { return Tally{count, count > 0 && (count - visible) > visible}; }

// Accepts null and non-objects and answers null for them, so lookups can be chained, as in
// member(member(axis, "labels"), "visible"), without a test at each level.
const Value* member(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

// The view points into the JSON value and is valid only as long as that value lives unchanged. A
// missing value and a non-string both read as empty.
std::string_view text_or_empty(const Value* v) {
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
}

// Null and the empty string are blank. A 0 is a value, and so is a text made only of spaces.
bool blank_cell(const Value& cell) {
  return cell.is_null() || (cell.is_string() && cell.get_ref<const std::string&>().empty());
}

bool on_side(const Element& e, const char* side) {
  return e.kind == ElementKind::TickLabel && e.side && plv_pptx_scene::side_name(*e.side) == side;
}

// A pie row's second cell as a number: numbers as they are, texts trimmed
// and read as a decimal number.
std::optional<double> slice_value(const Value& row) {
  // The first cell is not looked at; a row too short to have a second one has no value, which
  // callers keep apart from 0.
  if (!row.is_array() || row.size() < 2) return std::nullopt;
  const Value& cell = row[1];
  if (cell.is_number()) return cell.get<double>();
  if (cell.is_string()) return decimal_reading(cell.get_ref<const std::string&>());
  return std::nullopt;
}

// The ticks a side's gridlines are keyed by.
std::vector<std::string> gridline_ticks(const Value& document, const Value* axis, const char* side,
                                        const std::vector<const Element*>& labels, std::string_view type,
                                        std::uint64_t n) {
  std::vector<std::string> ticks;
  const std::string_view id = text_or_empty(member(axis, "id"));
  const auto count_up = [&](std::uint64_t upto) {
    for (std::uint64_t i = 0; i < upto; ++i) ticks.push_back(std::to_string(i));
  };
  // The axis id decides before the chart type does, so a range axis is handled the same way in
  // every chart type, on whichever side it sits.
  if (axis && (id == "primaryRange" || id == "secondaryRange")) {
    if (!labels.empty()) {
      // Keyed by the number each label stands for, as the gridline menus
      // and actions write their overrides ("1000", not "1,000").
      for (const Element* e : labels) {
        const auto attrs = label_attrs(document, *e);
        ticks.push_back(state::Tick::parse(attrs.at("data-value-original")).key());
      }
    } else if (const auto l = laid(document)) {
      // With no labels drawn, the ticks come from the layout, so gridlines can still be counted.
      // If there is no layout either, the list stays empty.
      for (const auto& t : plv_pptx_engine::details::value_ticks(*l)) ticks.push_back(number_text(t.first));
    }
    return ticks;
  }
  // Here the label's text itself is the key. A domain axis without drawn labels falls through and
  // ends with no ticks.
  if ((type == "scatter" || type == "bubble") && axis && id == "domain" && !labels.empty()) {
    for (const Element* e : labels) ticks.push_back(text_of(*e));
    return ticks;
  }
  if (type == "mekko" || type == "barMekko") {
    if (!axis || id != "domain") return ticks;
    // On a horizontal side the keys are column numbers counted from 0, so three columns give "0",
    // "1" and "2".
    if (std::string_view(side) == "top" || std::string_view(side) == "bottom") {
      count_up(n);
      return ticks;
    }
    const Value* labels_obj = member(axis, "labels");
    const Value* interval = member(labels_obj, "customTickInterval");
    // A custom interval goes first; a missing or null one gives way to the preferred interval.
    if (!interval || interval->is_null()) interval = member(labels_obj, "preferredTickInterval");
    if (interval && interval->is_number() && interval->get<double>() > 0) {
      const double step = interval->get<double>();
      // Each tick is a product and not a running sum, so rounding errors do not pile up, and the
      // small excess over 100 lets the last tick in. A step of 25 gives 0, 25, 50, 75 and 100. The
      // cap of 10000 ticks bounds the loop for a tiny step.
      for (double k = 0; k * step <= 100.00000001 && ticks.size() < 10000; ++k) ticks.push_back(number_text(k * step));
    }
    return ticks;
  }
  // Other types and sides leave the list empty, which later tallies as 0 gridlines and not as
  // hidden ones.
  if ((type == "combo" || type == "line" || type == "stackedArea" || type == "stackedArea100") &&
      (std::string_view(side) == "top" || std::string_view(side) == "bottom") && axis && id == "domain")
    count_up(n);
  return ticks;
}

void axis_tallies(const Value& document, const plv_pptx_scene::Scene& scene, std::string_view type,
                  std::uint64_t n, SceneFacts& facts) {
  // Each of the four sides gets an entry, even one with no axis in the document; its ticks are
  // then empty and its gridline count is 0.
  for (const char* side : kSides) {
    std::vector<const Element*> labels;
    for (const auto& e : scene.elements)
      if (on_side(e, side)) labels.push_back(&e);
    const Value* axis = plv_json::find_path(document, {"axes", side});
    const std::vector<std::string> ticks = gridline_ticks(document, axis, side, labels, type, n);
    double visible_lines = 0;
    const Value* gridlines = member(axis, "gridlines");
    if (axis && gridlines) {
      const Value* all = member(gridlines, "visible");
      // Only a boolean true turns the axis-wide setting on; a missing or non-boolean one counts as
      // off.
      const bool fallback = all && all->is_boolean() && all->get<bool>();
      const Value* overrides = member(gridlines, "overrides");
      for (const std::string& t : ticks) {
        // A tick's own boolean beats the axis-wide setting either way. With the axis off and 1 of
        // 5 ticks switched on, visible_lines is 1. The override is found by the tick's text, so
        // the keys from gridline_ticks must be spelled as in the document.
        const Value* v = member(member(overrides, t), "visible");
        visible_lines += (v && v->is_boolean() ? v->get<bool>() : fallback) ? 1 : 0;
      }
    }
    double visible_labels = 0;
    for (const Element* e : labels) visible_labels += e->visible ? 1 : 0;
    double label_count = static_cast<double>(labels.size());
    // An axis whose labels are all switched off draws none of them; they
    // count as hidden so that the axis menu offers to show them again.
    const Value* labels_visible = member(member(axis, "labels"), "visible");
    // The count of 1 with 0 visible makes tally report mostly hidden, as 1 > 0; a count of 0 could
    // not.
    if (labels.empty() && labels_visible && labels_visible->is_boolean() && !labels_visible->get<bool>())
      label_count = 1;
    facts.axis_tallies[side] = {tally(static_cast<double>(ticks.size()), visible_lines),
                                tally(label_count, visible_labels)};
  }
}

// The default of the data-label switch for one position.
const Value* data_label_default(const Value& document, std::size_t i) {
  const Value* d = plv_json::find_path(document, {"annotations", "dataLabels", "visible"});
  // A list holds one switch per position, and a position past its end has no default. Anything
  // other than a list applies to all positions alike.
  if (d && d->is_array()) return i < d->size() ? &(*d)[i] : nullptr;
  return d;
}

Tally data_label_tally(const Value& document, const std::vector<const Value*>& rows, std::string_view type,
                       std::uint64_t n, std::uint64_t s, const SceneFacts& facts) {
  double count = 0, visible = 0;
  if (type == "pie") {
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const auto v = slice_value(*rows[r]);
      if (v && *v > 0) ++count;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      const Value* o = state::index(plv_json::find_path(document, {"pie", "dataLabels", "overrides"}), std::to_string(i));
      const Value* v = member(o, "visible");
      // An explicit null in an override means the same as no override, so the default decides.
      if (!v || v->is_null()) v = data_label_default(document, i);
      visible += truthy(v) ? 1 : 0;
    }
    return tally(count, visible);
  }
  if (type == "line") {
    const Value* overrides = plv_json::find_path(document, {"line", "dataLabels", "overrides"});
    // Row 0 is the header, so series j is found in row j + 1. In this branch the default is picked
    // by series and not by point.
    for (std::size_t j = 0; j < s; ++j) {
      const Value& row = *rows[j + 1];
      if (row.size() < 2) continue;
      const Value* series_o = state::index(overrides, std::to_string(j));
      for (std::size_t i = 0; i + 1 < row.size(); ++i) {
        // A blank cell has no label to show or hide and leaves both counts alone. A 0 is counted.
        if (blank_cell(row[i + 1])) continue;
        ++count;
        const Value* v = member(state::index(series_o, std::to_string(i)), "visible");
        if (!v || v->is_null()) v = data_label_default(document, j);
        visible += truthy(v) ? 1 : 0;
      }
    }
    return tally(count, visible);
  }
  if (n > 0 && rows.size() >= 2) {
    for (std::uint64_t c = 0; c < n; ++c) {
      const std::string ck = std::to_string(c);
      for (std::uint64_t j = 0; j < s; ++j) {
        const Value& row = *rows[j + 1];
        // Rows may be shorter than the header. Cells past a row's end are passed over like blank
        // ones.
        if (c + 1 >= row.size() || blank_cell(row[c + 1])) continue;
        ++count;
        // The facts handed on are those filled so far, so facts_for must have set the counts, axis
        // tallies and combo types before it calls this.
        visible += state::should_show_data_label(document, facts, ck, std::to_string(j)) ? 1 : 0;
      }
    }
  }
  return tally(count, visible);
}

Tally pie_series_label_tally(const Value& document, const std::vector<const Value*>& rows) {
  const Value* threshold_v = plv_json::find_path(document, {"pie", "labelVisibilityThreshold"});
  // Without a numeric threshold the limit is 0.
  const double threshold = threshold_v && threshold_v->is_number() ? threshold_v->get<double>() : 0;
  std::vector<std::optional<double>> values;
  double total = 0, positive = 0;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // Unreadable cells are kept as empty entries, so that a position in the list still matches the
    // slice number used to look up overrides.
    values.push_back(slice_value(*rows[r]));
    if (values.back()) {
      total += *values.back();
      if (*values.back() > 0) positive += *values.back();
    }
  }
  const Value* root_overrides = plv_json::find_path(document, {"seriesLabels", "overrides"});
  const Value* pie_overrides = plv_json::find_path(document, {"pie", "seriesLabels", "overrides"});
  // Has three outcomes: on, off, or no flag. A value that is not a boolean counts as no flag, so
  // the caller can turn to its next source.
  const auto flag_at = [](const Value* overrides, std::size_t k) -> std::optional<bool> {
    const Value* v = member(state::index(overrides, std::to_string(k)), "visible");
    if (v && v->is_boolean()) return v->get<bool>();
    return std::nullopt;
  };
  double count = static_cast<double>(values.size()), visible = 0;
  const Value* root_visible = plv_json::find_path(document, {"seriesLabels", "visible"});
  // A label without its own flag follows the chart-wide one: with all labels
  // switched off the tally says so and the menu offers to show them again.
  const bool all_hidden = root_visible && root_visible->is_boolean() && !root_visible->get<bool>();
  for (std::size_t j = 0; j < values.size(); ++j) {
    const double share = values[j] && *values[j] > 0 ? 100 * *values[j] / positive : 0;
    const std::optional<bool> own = flag_at(root_overrides, j);
    if (share >= threshold && own != false && (own || !all_hidden)) ++visible;
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!values[k] || *values[k] <= 0 || !(100 * *values[k] / total >= threshold)) continue;
    ++count;
    std::optional<bool> shown = flag_at(root_overrides, k);
    if (!shown) shown = flag_at(pie_overrides, k);
    if (!shown && root_visible && root_visible->is_boolean()) shown = root_visible->get<bool>();
    visible += shown.value_or(true) ? 1 : 0;
  }
  return tally(count, visible);
}

std::string utc_date(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  auto days = floor<std::chrono::days>(now);
  // Times before the epoch are raised to 1970-01-01, which keeps the year non-negative and the
  // text in its usual form.
  if (days.time_since_epoch().count() < 0) days = sys_days{};
  const year_month_day ymd{days};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

bool hex_digits(std::string_view s) {
  // An empty text passes too, so callers check the length first.
  return s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// A CSS colour as written, "#abc" and "#aabbcc" as rgb(R, G, B).
std::string css_colour(std::string_view v) {
  std::string c(v);
  // The short form is first widened by doubling each digit and then takes the same path as the
  // long one: "#abc" becomes "#aabbcc" and then "rgb(170, 187, 204)". A name such as "red" is
  // returned as it is.
  if (c.size() == 4 && c[0] == '#' && hex_digits(c.substr(1))) c = {'#', c[1], c[1], c[2], c[2], c[3], c[3]};
  if (c.size() == 7 && c[0] == '#' && hex_digits(c.substr(1))) {
    // The digits were checked just before, so std::stoi finds a number in each pair and does not
    // throw.
    const auto byte = [&](std::size_t i) { return std::stoi(c.substr(i, 2), nullptr, 16); };
    return "rgb(" + std::to_string(byte(1)) + ", " + std::to_string(byte(3)) + ", " + std::to_string(byte(5)) + ")";
  }
  return c;
}

// The effective style of one text object: its text's own markup first, then
// its members, then the defaults.
MultilineFacts text_style(const Value* obj) {
  const std::string_view text = text_or_empty(member(obj, "text"));
  std::optional<std::string_view> tag;
  if (const auto at = text.find("<font"); at != std::string_view::npos) {
    const auto close = text.find('>', at);
    // Only the first font tag counts. If it is never closed, the rest of the text is taken as the
    // tag.
    tag = text.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
  }
  MultilineFacts f;
  std::optional<std::string> family;
  if (tag) {
    if (auto face = attr_in(*tag, "face")) family = std::string(*face);
  }
  if (!family) {
    if (auto css = style_in(text, "font-family")) {
      std::string v(*css);
      // Quotes around a CSS family name are dropped, so 'Times New Roman' becomes the bare name.
      std::erase(v, '"');
      std::erase(v, '\'');
      family = v;
    }
  }
  if (!family && !text_or_empty(member(obj, "fontFamily")).empty())
    family = std::string(text_or_empty(member(obj, "fontFamily")));
  f.font_family = Value(family.value_or("Arial"));
  std::optional<std::string> colour;
  if (tag) {
    if (auto c = attr_in(*tag, "color")) colour = std::string(*c);
  }
  if (!colour) {
    // Only a colour from inline CSS is converted to the rgb form. One from the font tag or from
    // the fontColor member is kept as written.
    if (auto css = style_in(text, "color")) colour = css_colour(*css);
  }
  if (!colour && !text_or_empty(member(obj, "fontColor")).empty())
    colour = std::string(text_or_empty(member(obj, "fontColor")));
  f.font_color = Value(colour.value_or("#000000"));
  // Size and line limit have no default here. If the member is missing they stay unset, which
  // tells the reader that the document does not give one.
  if (const Value* size = member(obj, "fontSize")) f.font_size = *size;
  if (const Value* lines = member(obj, "maxLines")) f.max_lines = *lines;
  return f;
}

void text_styles(const Value& document, SceneFacts& facts) {
  for (const char* path : {"title", "subtitle", "footnote", "axes.left.axisTitle", "axes.right.axisTitle",
                           "axes.bottom.axisTitle", "axes.top.axisTitle"}) {
    const Value* obj = &document;
    std::string_view p = path;
    // Walks the dotted path one name at a time: "axes.left.axisTitle" steps through axes, left and
    // axisTitle. A missing step makes obj null and ends the walk.
    while (obj) {
      const auto dot = p.find('.');
      obj = member(obj, p.substr(0, dot));
      if (dot == std::string_view::npos) break;
      p.remove_prefix(dot + 1);
    }
    if (!obj || !obj->is_object()) continue;
    const Value* id = member(obj, "id");
    if (!id || !id->is_string()) continue;
    // Assignment lets a later path replace an earlier one with the same id, whereas the text boxes
    // below use emplace and never replace an entry.
    facts.text_styles[id->get<std::string>()] = text_style(obj);
  }
  // The free text boxes have the same text toolbar; a title or axis title
  // of the same id keeps its own, as the toolbar finds that one first.
  const Value* boxes = member(&document, "multilines");
  if (!boxes || !boxes->is_array()) return;
  for (const Value& box : *boxes) {
    const Value* id = box.is_object() ? member(&box, "id") : nullptr;
    if (id && id->is_string()) facts.text_styles.emplace(id->get<std::string>(), text_style(&box));
  }
}

void label_values(const Value& document, const plv_pptx_scene::Scene& scene, const std::vector<const Value*>& rows,
                  SceneFacts& facts) {
  if (rows.empty()) return;
  const Value& header = *rows[0];
  bool first = true;
  for (const auto& e : scene.elements) {
    if (e.kind != ElementKind::TickLabel || !e.category || !e.side) continue;
    const Value* id = plv_json::find_path(document, {"axes", plv_pptx_scene::side_name(*e.side), "id"});
    if (text_or_empty(id) != "domain") continue;
    // Header cell 0 stands above the row names, so category 0 belongs to cell 1. A category beyond
    // the header is skipped.
    const std::size_t at = static_cast<std::size_t>(*e.category) + 1;
    if (at >= header.size()) continue;
    const std::string value = plv_pptx_ui_model::settings::js_string(header[at]);
    // The first usable label in scene order is kept separately. A flag tracks this because the
    // value itself may be an empty text.
    if (first) facts.first_label_value = value;
    first = false;
    // If two labels show the same text, the first one keeps its entry, and the later header value
    // cannot be reached by text.
    facts.label_values.emplace(text_of(e), value);
  }
}

}  // namespace

SceneFacts facts_for(const Value& document, const plv_pptx_scene::Scene& scene) {
  return facts_for(document, scene, std::chrono::system_clock::now());
}

SceneFacts facts_for(const Value& document, const plv_pptx_scene::Scene& scene,
                     std::chrono::system_clock::time_point now) {
  SceneFacts facts;
  std::vector<const Value*> rows;
  if (const Value* data = member(&document, "seriesData"); data && data->is_array()) {
    for (const Value& row : *data)
      if (row.is_array()) rows.push_back(&row);
  }
  // The empty cases are tested before subtracting because the sizes are unsigned and 0 - 1 would
  // wrap to a huge count. A header of 4 cells gives n = 3, and 3 rows give s = 2.
  const std::uint64_t n = rows.empty() || rows[0]->empty() ? 0 : rows[0]->size() - 1;
  const std::uint64_t s = rows.empty() ? 0 : rows.size() - 1;
  const std::string_view type = text_or_empty(member(&document, "chartType"));
  facts.column_count = n;
  facts.series_count = s;
  facts.category_count = n;

  axis_tallies(document, scene, type, n, facts);

  if (type == "combo") {
    facts.combo_series_types.emplace();
    for (std::uint64_t i = 0; i < s; ++i)
      (*facts.combo_series_types)[std::to_string(i)] = combo_line(document, i) ? "line" : "bar";
  }

  facts.data_label_tally = data_label_tally(document, rows, type, n, s, facts);

  if (type == "scatter" || type == "bubble") {
    const auto scatter = plv_pptx_engine::model::Scatter::load(document);
    // These types have no header row or column in the counts, so the general values set above are
    // replaced by the full row count and width.
    facts.column_count = rows.empty() ? 0 : rows[0]->size();
    facts.series_count = rows.size();
    facts.category_count = 0;
    double labels = 0;
    for (const auto& e : scene.elements) labels += e.kind == ElementKind::DataLabel ? 1 : 0;
    // Replaces the cell-based tally: points are counted from the loaded model, and the visible
    // ones are the data labels found in the scene.
    facts.data_label_tally = tally(static_cast<double>(scatter.points.size()), labels);
    facts.sized_points = scatter.sized;
    const Value* key_visible = plv_json::find_path(document, {"sizeKey", "visible"});
    facts.size_key_visible = facts.sized_points && key_visible && key_visible->is_boolean() && key_visible->get<bool>();
    const plv_pptx_ui_model::menus::numfmt::Resolver resolver(document);
    const Value spec = resolver.spec("sizeKey");
    const auto resolved = resolver.resolve(&spec, "sizeKey");
    for (const auto& e : scene.elements) {
      if (!e.id.starts_with("sizeKeyLabel-")) continue;
      // The key's numbers are read back from its drawn labels using the same number format. A
      // label that cannot be read back is left out.
      if (auto v = unformatted(text_of(e), &resolved.format)) facts.size_key_values.push_back(*v);
    }
    // std::strong_order gives a total order even for NaN, which a plain less-than does not, and
    // std::sort needs a consistent comparison.
    std::sort(facts.size_key_values.begin(), facts.size_key_values.end(),
              [](double a, double b) { return std::strong_order(a, b) < 0; });
  }

  // For types other than combo this holds every series; in a combo chart the line series are left
  // out.
  std::vector<std::uint64_t> bar_series;
  for (std::uint64_t i = 0; i < s; ++i)
    if (!(type == "combo" && combo_line(document, i))) bar_series.push_back(i);

  {
    const bool clustered =
        type == "clusteredBar" ||
        (type == "combo" && text_or_empty(plv_json::find_path(document, {"combo", "barLayout"})) == "clustered");
    double count = 0, visible = 0;
    for (std::uint64_t c = 0; c < n; ++c) {
      const std::string ck = std::to_string(c);
      if (clustered) {
        // Clustered bars have a total for each bar, other layouts one for each category. With 3
        // categories and 2 bar series that makes 6 against 3.
        for (std::uint64_t b : bar_series) {
          ++count;
          visible += state::should_show_total_label(document, ck, std::to_string(b)) ? 1 : 0;
        }
      } else {
        ++count;
        visible += state::should_show_total_label(document, ck, std::nullopt) ? 1 : 0;
      }
    }
    facts.total_label_tally = tally(count, visible);
  }

  if (type == "pie") facts.series_label_tally = pie_series_label_tally(document, rows);

  // The list is set even when there are no series, so readers get an empty list and not an unset
  // one.
  facts.series_indexes.emplace();
  if (rows.size() >= 2)
    for (std::uint64_t i = 0; i < s; ++i) facts.series_indexes->push_back(Value(i));
  if (type == "combo") {
    facts.bar_series_indexes.emplace();
    for (std::uint64_t b : bar_series) facts.bar_series_indexes->push_back(Value(b));
    // The first side with the secondary range axis ends the search, even if it has no list of
    // bound series.
    for (const char* side : {"right", "left", "top", "bottom"}) {
      const Value* axis = plv_json::find_path(document, {"axes", side});
      if (text_or_empty(member(axis, "id")) != "secondaryRange") continue;
      const Value* bound = member(axis, "boundSeries");
      if (bound && bound->is_array()) facts.secondary_bound_series.assign(bound->begin(), bound->end());
      break;
    }
  }

  if (type == "barMekko") {
    if (const auto l = laid(document)) {
      if (const auto columns = l->chart.mekko_columns()) {
        std::vector<std::uint32_t> order(columns->size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
        // Sorts column numbers by the first member of each column's pair. First members of 40, 0
        // and 25 give the order 1, 2, 0, and the stable sort keeps equal ones in document order.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
          return std::strong_order((*columns)[a].first, (*columns)[b].first) < 0;
        });
        facts.mekko_column_order = std::move(order);
      }
    }
    // The first row after the header is not counted as a series for this type. With 4 rows s is 3,
    // the series count is 2 and the indexes are 1 and 2, replacing those set above.
    facts.series_count = rows.size() >= 2 ? rows.size() - 2 : 0;
    facts.series_indexes.emplace();
    for (std::uint64_t i = 1; i < s; ++i) facts.series_indexes->push_back(Value(i));
  }

  if (type == "mekko" || type == "barMekko" || type == "scatter" || type == "bubble")
    facts.category_scale = "linear";
  else if (type == "line" || type == "stackedArea" || type == "stackedArea100")
    facts.category_scale = "point";
  else
    facts.category_scale = "band";

  {
    std::optional<double> first_value, last_value;
    for (const auto& e : scene.elements) {
      if (e.kind != ElementKind::TickLabel || e.category) continue;
      // Labels tied to a category are left out. Commas are removed before reading, so "1,000"
      // gives 1000, and labels that still do not read as a number are passed over.
      std::string t = text_of(e);
      std::erase(t, ',');
      if (const auto v = decimal_reading(t)) {
        if (!first_value) first_value = v;
        last_value = v;
      }
    }
    const auto l = laid(document);
    if (first_value) {
      // The ends are the first and last readable labels in scene order, not the smallest and
      // largest, so the range can run downwards. A single label gives both ends.
      facts.value_range = std::vector<Value>{Value(*first_value), Value(*last_value)};
    } else if (l) {
      facts.value_range = std::vector<Value>{Value(l->values.min), Value(l->values.max)};
    }
    if (l) {
      // The domain comes from the layout alone. It can therefore differ from the range above when
      // the outer labels do not sit at the ends of the axis.
      facts.value_domain = std::make_pair(l->values.min, l->values.max);
      facts.break_transitions = plv_pptx_engine::bar::break_transitions(l->chart);
    }
  }

  if (const Value* items = plv_json::find_path(document, {"legend", "itemVisibility"}); items && items->is_object()) {
    for (const auto& [key, v] : items->items()) {
      (void)key;
      // One entry that is explicitly false is enough; missing or non-boolean entries do not count
      // as hidden.
      if (v.is_boolean() && !v.get<bool>()) facts.legend_item_hidden = true;
    }
  }
  facts.has_data_rows = rows.size() >= 2;
  facts.font_families = {"Arial",  "Calibri",         "Courier New",  "Helvetica",
                         "Tahoma", "Times New Roman", "Trebuchet MS", "Verdana"};

  facts.series_values.emplace();
  // Each row is copied without its first cell. An empty row has to be caught because begin() + 1
  // would pass its end; it yields an empty list, so rows keep their positions. For barMekko the
  // copy starts one row later, in line with its series indexes.
  for (std::size_t r = type == "barMekko" ? 2 : 1; r < rows.size(); ++r)
    facts.series_values->emplace_back(rows[r]->empty() ? rows[r]->end() : rows[r]->begin() + 1, rows[r]->end());

  facts.today = utc_date(now);
  text_styles(document, facts);
  label_values(document, scene, rows, facts);
  return facts;
}

}  // namespace plv_pptx_ui::menu_model
