// The numbers an annotation arrow's label shows, read from the chart's
// values, and the preview cards of its "displayType" choices.
#include <algorithm>
#include <cmath>
#include <limits>

#include "menus/toolbar/common.h"
#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;
using Rows = std::vector<std::vector<Value>>;

namespace detail::arrow_previews {

// A static empty table lets table() return a reference even when the facts carry no values.
const Rows& no_rows() {
  static const Rows empty;
  return empty;
}

// The result refers into the facts, so it must not be kept longer than they live.
const Rows& table(const SceneFacts& facts) {
  return facts.series_values ? *facts.series_values : no_rows();
}

std::string chart_type(const Value& doc) { return text_of(member(doc, "chartType")); }

// A JSON number that is a whole number a signed 64-bit integer holds.
std::optional<std::int64_t> integer_of(const Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  // The range is tested before the cast because converting a double outside the 64-bit range is
  // undefined. The bound 9.2e18 lies just under 2^63, about 9.223e18.
  if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

std::optional<std::uint64_t> index_of(const Value* v) {
  const auto i = integer_of(v);
  // Negative numbers are refused here, since the conversion to unsigned would turn -1 into a huge
  // index.
  if (!i || *i < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*i);
}

std::vector<std::int64_t> integer_list(const std::optional<std::vector<Value>>& list) {
  std::vector<std::int64_t> out;
  if (!list) return out;
  // Entries that are not whole numbers are dropped, so later ones move up: [0, "x", 2] becomes 0,
  // 2.
  for (const Value& v : *list)
    if (const auto i = integer_of(&v)) out.push_back(*i);
  return out;
}

double parsed_text(const std::string& s) {
  const double v = parse_float(settings::js_trim(s));
  // Only NaN is replaced, so a text that does not parse adds 0 and does not turn the whole sum
  // into NaN.
  return std::isnan(v) ? 0 : v;
}

// What a cell contributes to a sum: numbers as they are, numeric texts
// parsed, anything else (and a missing cell) 0.
double cell_number(const Rows& rows, std::uint64_t row, std::uint64_t cell) {
  // Both bounds are checked here, so callers may pass indexes straight from the document and rows
  // may differ in length.
  if (row >= rows.size() || cell >= rows[row].size()) return 0;
  const Value& v = rows[row][cell];
  if (v.is_number()) {
    const double d = v.get<double>();
    return std::isnan(d) ? 0 : d;
  }
  return v.is_string() ? parsed_text(v.get_ref<const std::string&>()) : 0;
}

double category_total(const Rows& rows, std::uint64_t category) {
  // Negative zero is the neutral start for a floating-point sum: added to any number it leaves it
  // unchanged, including -0.0, which a start of +0.0 would turn into +0.0.
  double sum = -0.0;
  for (std::uint64_t r = 0; r < rows.size(); ++r) sum += cell_number(rows, r, category);
  return sum;
}

// The running totals a waterfall's columns reach, restarted by a start
// bar and held by a total column.
std::vector<double> column_tops(const Value& doc, const Rows& rows, std::uint64_t n) {
  const Value* columns = value_at(doc, "waterfall.columns");
  std::vector<double> tops;
  tops.reserve(static_cast<std::size_t>(n));
  double running = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    // The columns are looked up by the index written as text, "0", "1" and so on; a column without
    // an entry is an ordinary step.
    const Value* entry = member(columns, std::to_string(i));
    // Totals of 100, 20, 50 and -30, with the third column marked isTotal, give tops of 100, 120,
    // 120 and 90. The start bar is tested first, so a column marked as both restarts the running
    // total. The first column always starts it.
    if (i == 0 || truthy(member(entry, "startBar"))) {
      running = category_total(rows, i);
    } else if (!truthy(member(entry, "isTotal"))) {
      running += category_total(rows, i);
    }
    // One top is added per column, whichever case applied, so a category index can be used
    // directly on the result.
    tops.push_back(running);
  }
  return tops;
}

// The value an arrow's end is anchored at: a level line's value, the top
// of a series' segment, or the stack's top. Every loop runs over the table,
// never to an index the document names.
double level_anchor(const Value& doc, const Rows& rows, const std::string& type,
                    const Value* anchor) {
  // A level line is looked up by id and its value taken as it is; the table plays no part. A
  // missing line or an unusable value gives 0.
  if (is_text(member(anchor, "kind"), "levelLine")) {
    const std::string id = text_of(member(anchor, "lineId"));
    const Value* value = member(member(value_at(doc, "annotations.levelLines"), id), "value");
    if (value && value->is_number()) return value->get<double>();
    return value && value->is_string() ? parsed_text(value->get_ref<const std::string&>()) : 0;
  }
  const auto column = index_of(member(anchor, "columnIndex"));
  if (!column) return 0;
  if (const auto series = index_of(member(anchor, "seriesIndex"))) {
    const double v = cell_number(rows, *series, *column);
    // Clustered bars each stand on the axis, so the bar's own value is its top and nothing is
    // stacked beneath it.
    if (type == "clusteredBar") return v;
    double top = v;
    const std::uint64_t below = std::min<std::uint64_t>(*series, rows.size());
    for (std::uint64_t r = 0; r < below; ++r) {
      const double c = cell_number(rows, r, *column);
      // Positive and negative segments stack away from the axis separately, so only earlier series
      // of the same sign lie underneath. In a column of 10, -4 and 5, series 2 has its top at 15
      // and series 1 at -4.
      if ((v >= 0 && c >= 0) || (v < 0 && c < 0)) top += c;
    }
    return top;
  }
  double positive = 0;
  double negative = 0;
  for (std::uint64_t r = 0; r < rows.size(); ++r) {
    const double c = cell_number(rows, r, *column);
    (c >= 0 ? positive : negative) += c;
  }
  // Without a series the anchor is the end of the positive stack, 15 for the values 10, -4 and 5.
  // The negative stack is used only when the positive one is zero.
  return positive != 0 ? positive : negative;
}

}  // namespace detail::arrow_previews

// Turns a series' index in the table into its position among the bars. For a combo whose bars are
// series 1 and 3, series 3 gives 1. Chart types other than combo and clusteredBar return the index
// unchanged.
std::int64_t bar_filtered_index(const Value& document, const SceneFacts& facts,
                                std::int64_t series) {
  using namespace detail;
  using namespace detail::arrow_previews;
  const std::string type = chart_type(document);
  std::vector<std::int64_t> list;
  if (type == "combo") {
    list = integer_list(facts.bar_series_indexes);
  } else if (type == "clusteredBar") {
    // The drawn bar order is not among the facts; without it the bars keep
    // the table's order.
    for (std::size_t i = 0; i < table(facts).size(); ++i)
      list.push_back(static_cast<std::int64_t>(i));
  } else {
    return series;
  }
  const auto it = std::find(list.begin(), list.end(), series);
  if (it != list.end()) return it - list.begin();
  // A series that is not in the list is taken as already being a position if it fits within the
  // list; otherwise -1 reports that there is no such bar, which bar_value reads as 0.
  return series >= 0 && static_cast<std::uint64_t>(series) < list.size() ? series : -1;
}

// The rows must be the bars' rows, in the order bar_filtered_index counts, because its result is
// used to index them. For a combo that is the reduced table arrow_raw_values builds, not the full
// one. A missing bar or cell, a text that does not parse, and a non-finite number all give 0.
double bar_value(const Value& document, const SceneFacts& facts, const Rows& rows,
                 std::int64_t series, std::uint64_t category) {
  const std::int64_t i = bar_filtered_index(document, facts, series);
  if (i < 0 || static_cast<std::uint64_t>(i) >= rows.size()) return 0;
  const auto& row = rows[static_cast<std::size_t>(i)];
  if (category >= row.size()) return 0;
  const Value& cell = row[static_cast<std::size_t>(category)];
  double v = 0;
  if (cell.is_number())
    v = cell.get<double>();
  else if (cell.is_string())
    v = parse_float(settings::js_trim(cell.get_ref<const std::string&>()));
  return std::isfinite(v) ? v : 0;
}

// Works in two stages. Difference and CAGR arrows use the start and end values s and e read from
// the bars, by waterfall top, single bar or category total; any other kind ignores those and
// compares its two anchor points. Members of the result left unset mean that the value does not
// exist for this arrow.
ArrowRawValues arrow_raw_values(const Context& context, const Value& arrow, std::string_view kind) {
  using namespace detail;
  using namespace detail::arrow_previews;
  const Value& doc = context.document;
  const SceneFacts& f = context.facts;
  const Rows& all = table(f);
  const std::string type = chart_type(doc);
  // Declared outside the branch because bars may point at it until the function returns.
  Rows combo_rows;
  const Rows* bars = &all;
  if (type == "combo") {
    // Line series are left out, so a combo's category totals cover the bars alone. The list's
    // order is kept, which is the order bar_filtered_index counts in.
    for (const auto i : integer_list(f.bar_series_indexes))
      if (i >= 0 && static_cast<std::uint64_t>(i) < all.size())
        combo_rows.push_back(all[static_cast<std::size_t>(i)]);
    bars = &combo_rows;
  }
  const Rows& rows = *bars;
  const bool by_series =
      type == "clusteredBar" ||
      (type == "combo" && is_text(value_at(doc, "combo.barLayout"), "clustered"));
  // A missing or invalid start or end is read as category 0.
  const std::uint64_t start = index_of(member(arrow, "start")).value_or(0);
  const std::uint64_t end = index_of(member(arrow, "end")).value_or(0);
  const auto start_series = integer_of(member(arrow, "startSeries"));
  const auto end_series = integer_of(member(arrow, "endSeries"));
  double s = 0;
  double e = 0;
  if (type == "waterfall") {
    std::uint64_t n = f.category_count;
    // The count is raised to the widest row, so tops covers every category that has a cell even if
    // the facts report fewer.
    for (const auto& row : rows) n = std::max<std::uint64_t>(n, row.size());
    const std::vector<double> tops = column_tops(doc, rows, n);
    s = start < tops.size() ? tops[static_cast<std::size_t>(start)] : 0;
    e = end < tops.size() ? tops[static_cast<std::size_t>(end)] : 0;
  } else if (by_series && start_series && end_series) {
    s = bar_value(doc, f, rows, *start_series, start);
    e = bar_value(doc, f, rows, *end_series, end);
  } else {
    s = category_total(rows, start);
    e = category_total(rows, end);
  }
  ArrowRawValues raw;
  if (kind == "difference") {
    raw.absolute = e - s;
    // Dividing by the size of the start value makes the sign follow the direction of change: from
    // -50 to -25 is +50, not -50. A start of zero gives 0 in place of a division by zero.
    raw.percentage = s == 0 ? 0 : (e - s) / std::fabs(s) * 100;
  } else if (kind == "cagr") {
    double periods = 0;
    // An arrow within one category spans series, so the periods are counted between bar positions;
    // otherwise they are the distance between the categories.
    if (start_series && end_series && start == end) {
      periods = std::fabs(static_cast<double>(bar_filtered_index(doc, f, *end_series)) -
                          static_cast<double>(bar_filtered_index(doc, f, *start_series)));
    } else {
      periods = std::fabs(static_cast<double>(end) - static_cast<double>(start));
    }
    // From 100 to 121 over 2 periods the rate is sqrt(1.21) - 1 = 0.1, stored as 10. An end of
    // zero is allowed and gives -100. With a start at or below zero, a negative end or no periods,
    // the percentage stays unset and preview_texts shows "N/M". A CAGR never sets the absolute
    // value.
    if (periods > 0 && std::isfinite(s) && std::isfinite(e) && s > 0 && e >= 0) {
      const double rate = std::pow(e / s, 1 / periods) - 1;
      if (std::isfinite(rate)) raw.percentage = rate * 100;
    }
  } else {
    const Value* anchors = member(arrow, "anchorPoints");
    // The full table is passed, not the bars' rows, since an anchor's seriesIndex is applied to
    // the table directly.
    const double x = detail::arrow_previews::level_anchor(doc, all, type, element(anchors, 0));
    const double y = detail::arrow_previews::level_anchor(doc, all, type, element(anchors, 1));
    raw.absolute = y - x;
    // In a 100% stacked chart the difference itself serves as the percentage: anchors at 40 and 50
    // give 10, where another chart type gives 10 / 40 = 25.
    raw.percentage = type == "stackedBar100" ? y - x : x == 0 ? 0 : (y - x) / std::fabs(x) * 100;
  }
  return raw;
}

// Shortens a text to at most max UTF-16 units by cutting out its middle, for max of 3 or more.
// With max 7, the nine units of "+1234.56%" leave two at each end: "+1...6%". A smaller max leaves
// only the dots for a text that is too long.
std::string preview_line(std::string_view text, std::size_t max) {
  std::u16string units;
  for (char32_t c : plv_base::utf8::decode_all(text)) {
    // Characters above U+FFFF count as two units: U+1F600 becomes D83D and DE00.
    if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  if (units.size() <= max) return std::string(text);
  const std::size_t tail_units = max >= 3 ? (max - 3) / 2 : 0;
  // The head gets the odd unit when the room left is uneven: max 8 keeps three units in front and
  // two at the end.
  const std::size_t head_units = max >= 3 ? max - tail_units - 3 : 0;
  // A cut may split a surrogate pair; the lone half shows as U+FFFD.
  auto decoded = [](std::u16string_view u) {
    std::string out;
    for (std::size_t i = 0; i < u.size(); ++i) {
      const char16_t c = u[i];
      // Joins a complete pair back into one character and skips its second half; encoding the
      // halves one by one would not give valid UTF-8.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
          u[i + 1] < 0xE000) {
        plv_base::utf8::append(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                        (static_cast<char32_t>(u[i + 1]) - 0xDC00));
        ++i;
      } else if (c >= 0xD800 && c < 0xE000) {
        plv_base::utf8::append(out, 0xFFFD);
      } else {
        plv_base::utf8::append(out, c);
      }
    }
    return out;
  };
  const std::u16string_view all(units);
  return decoded(all.substr(0, head_units)) + "..." + decoded(all.substr(all.size() - tail_units));
}

// Accepts "#" with three or six hex digits, or the rgb and rgba forms. Named colours such as "red"
// are refused, and card_colour then uses its fallback. Blanks around the text are ignored for the
// test.
bool is_style_colour(std::string_view colour) {
  const std::string_view c = settings::js_trim(colour);
  if (!c.empty() && c[0] == '#') {
    if (c.size() != 4 && c.size() != 7) return false;
    return std::all_of(c.begin() + 1, c.end(), [](char h) {
      return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
    });
  }
  // rgb(...) or rgba(...) holding only numbers and their separators, so the
  // text cannot leave the declaration or the attribute it is written into.
  std::string_view body;
  if (c.substr(0, 4) == "rgb(")
    body = c.substr(4);
  else if (c.substr(0, 5) == "rgba(")
    body = c.substr(5);
  else
    return false;
  // The emptiness test has to come first, because back() on an empty view is undefined.
  if (body.empty() || body.back() != ')') return false;
  body.remove_suffix(1);
  return std::all_of(body.begin(), body.end(), [](char h) {
    return (h >= '0' && h <= '9') || h == ',' || h == '.' || h == ' ' || h == '%';
  });
}

namespace detail::arrow_previews {

// An unset number makes card() leave its line out, whereas an empty label is still drawn, with a
// placeholder.
struct PreviewTexts {
  std::optional<std::string> absolute;
  std::optional<std::string> percentage;
  std::string label;
};

std::string signed_text(const Value& doc, const Value& setting, std::string_view kind, double v) {
  const Value format = numfmt::Resolver(doc).resolve(&setting, kind).format;
  // The sign is written separately and the format is given only the magnitude, so a gain carries
  // an explicit "+". Zero counts as a gain.
  return (v < 0 ? "-" : "+") + numfmt::format_data_label(format, std::fabs(v));
}

PreviewTexts preview_texts(const Context& context, const Value& arrow, std::string_view kind) {
  const ArrowRawValues raw = arrow_raw_values(context, arrow, kind);
  PreviewTexts t;
  t.label = arrow_label_text(arrow);
  // Without a rate there is nothing to format, so the marker text stands in for the percentage and
  // the number formats are not resolved.
  if (kind == "cagr" && !raw.percentage) {
    t.percentage = "N/M";
    return t;
  }
  const Value& doc = context.document;
  if (raw.absolute) {
    // The same fallback settings as in arrow_number_format_module, so that a card shows a number
    // the way its format module does.
    const Value setting = or_default(member(arrow, "numberFormatAbsolute"),
                                     Value::object({{"mode", "linked"}, {"source", "dataLabels"}}));
    t.absolute = signed_text(doc, setting, "arrowAbsolute", *raw.absolute);
  }
  if (raw.percentage) {
    const Value setting = or_default(
        member(arrow, "numberFormatPercentage"),
        Value::object({{"mode", "custom"}, {"customFormat", numfmt::default_percentage_format()}}));
    t.percentage = signed_text(doc, setting, "arrowPercentage", *raw.percentage);
  }
  return t;
}

// The arrow's own colour for a part when it is a plain colour, else the
// part's default shade.
std::string card_colour(const Value& arrow, std::string_view key, std::string_view fallback) {
  const Value* v = member(arrow, key);
  // card_line writes the colour into a style attribute without escaping it, so only a text that
  // passes this test may be returned.
  if (is_nonempty_text(v) && is_style_colour(v->get_ref<const std::string&>()))
    return v->get<std::string>();
  return std::string(fallback);
}

std::string card_line(std::string_view text, std::string_view colour, std::string_view weight) {
  return "<div style=\"font-size:11px; line-height:1.1; color:" + std::string(colour) +
         "; font-weight:" + std::string(weight) + ";\">" +
         bar_toolbars::escape_html(preview_line(text, 7)) + "</div>";
}

std::string card(const Value& arrow, const PreviewTexts& texts,
                 const std::vector<std::string>& parts) {
  static constexpr std::string_view kShades[] = {"#444", "#666", "#888"};
  std::string lines;
  std::size_t shown = 0;
  for (const std::string& part : parts) {
    if (part == "label") {
      // An arrow without a text shows "<text>", the same placeholder the text input uses. At six
      // units it fits the line limit uncut.
      lines += card_line(texts.label.empty() ? "<text>" : texts.label,
                         card_colour(arrow, "fontColor", "#444"), "500");
      continue;
    }
    const bool absolute = part == "absolute";
    const std::optional<std::string>& text = absolute ? texts.absolute : texts.percentage;
    if (!text || text->empty()) continue;
    // Counts only the number lines actually drawn, so a label or a skipped number does not affect
    // the styling. The first number is plain with fallback shade #444, the next is in brackets
    // with #666. Using the position in parts instead would put brackets around a lone number that
    // follows the label.
    const std::size_t k = shown++;
    const std::string shade =
        card_colour(arrow, absolute ? "fontColorAbsolute" : "fontColorPercentage",
                    kShades[std::min<std::size_t>(k, 2)]);
    lines += card_line(k == 0 ? *text : "(" + *text + ")", shade, "400");
  }
  return "\n          <div "
         "style=\"display:flex;align-items:center;justify-content:center;padding:1px;\">"
         "\n            <div style=\"display:flex;flex-direction:column;align-items:center;"
         "justify-content:center;gap:1px;min-width:54px;min-height:38px;padding:2px 3px;"
         "border:1px solid #e5e7eb;border-radius:8px;background:#fff;\">"
         "\n              " +
         lines + "\n            </div>\n          </div>\n        ";
}

std::string part_name(const std::string& part) {
  return part == "label" ? "Label" : part == "absolute" ? "Absolute" : "Percentage";
}

}  // namespace detail::arrow_previews

// Makes one option for every ordering of every non-empty set of parts: 4 for a CAGR, which has no
// absolute value, and 15 for other kinds. The texts are computed once and shared by all the cards,
// since only their choice and order differ.
Value arrow_preview_options(const Context& context, const Value& arrow, std::string_view kind) {
  using namespace detail;
  using namespace detail::arrow_previews;
  const PreviewTexts texts = preview_texts(context, arrow, kind);
  const std::vector<std::string> parts =
      kind == "cagr" ? std::vector<std::string>{"label", "percentage"}
                     : std::vector<std::string>{"label", "absolute", "percentage"};
  std::vector<std::vector<std::string>> choices;
  arrow_label_part_options::build({}, parts, choices);
  struct Choice {
    std::vector<std::string> parts;
    std::string trigger;
    std::size_t labels = 0;
  };
  std::vector<Choice> sorted;
  for (auto& c : choices) {
    // Moves the parts out, so choices must not be read after this loop.
    Choice choice{std::move(c), {}, 0};
    for (const std::string& p : choice.parts) {
      choice.trigger += (choice.trigger.empty() ? "" : " / ") + part_name(p);
      choice.labels += p == "label" ? 1 : 0;
    }
    sorted.push_back(std::move(choice));
  }
  // Shorter choices come first, then those that do not begin with the label, then those without a
  // label, then by name. The single parts come out as Absolute, Percentage, Label, and the pairs
  // start with "Absolute / Percentage" and end with "Label / Percentage".
  std::stable_sort(sorted.begin(), sorted.end(), [](const Choice& a, const Choice& b) {
    if (a.parts.size() != b.parts.size()) return a.parts.size() < b.parts.size();
    // front() needs a non-empty list, which holds because build never adds the empty prefix.
    const bool a_label = a.parts.front() == "label";
    const bool b_label = b.parts.front() == "label";
    if (a_label != b_label) return b_label;
    if (a.labels != b.labels) return a.labels < b.labels;
    return a.trigger < b.trigger;
  });
  Value options = Value::array();
  for (const Choice& c : sorted) {
    std::string value;
    // The separator and part names must stay as arrow_config and arrow_label_part_modules write
    // them, since their current value is compared with this text.
    for (const std::string& p : c.parts) value += (value.empty() ? "" : "|") + p;
    options.push_back(Value::object({{"gridColumns", 3},
                                     {"label", card(arrow, texts, c.parts)},
                                     {"triggerLabel", c.trigger},
                                     {"value", value}}));
  }
  return options;
}

}  // namespace plv_pptx_ui_model::menus::toolbar

namespace plv_pptx_ui_model::menus::toolbar {

// Reads back the dash patterns arrow_config writes. The way back is not exact: "dotted" is written
// as "2,2" and returns as "densely-dashed". An empty or unknown pattern is solid.
std::string arrow_dash_style(std::string_view dash) {
  if (dash == "10,5,2,5") return "dash-dot";
  if (dash == "10,5" || dash == "5,5") return "dashed";
  if (dash == "2,2") return "densely-dashed";
  return "solid";
}

// Gathers the state of the whole arrow's toolbar, as opposed to one part of its label. Gives
// nothing when the target has no annotation id, the document has no annotations, or no collection
// holds the id.
std::optional<Value> arrow_config(const Context& context, const Target& target) {
  using namespace detail;
  const auto id = annotation_id(target);
  if (!id) return std::nullopt;
  const Value* annotations = member(context.document, "annotations");
  if (!annotations) return std::nullopt;
  static constexpr std::pair<std::string_view, std::string_view> kCollections[] = {
      {"cagrs", "cagr"}, {"differenceArrows", "difference"}, {"levelArrows", "level"}};
  const Value* arrow = nullptr;
  std::string_view kind;
  for (const auto& [collection, name] : kCollections) {
    const Value* found = member(member(annotations, collection), *id);
    if (present(found)) {
      arrow = found;
      kind = name;
      break;
    }
  }
  if (!arrow) return std::nullopt;
  const Value* width = member(arrow, "lineWidth");
  // A width that is missing, zero or not a number becomes 1.5.
  const double w =
      width && width->is_number() && width->get<double>() != 0 ? width->get<double>() : 1.5;
  const std::string style = text_of(member(arrow, "lineStyle"));
  const std::string dash = style == "dashed"                                ? "5,5"
                           : style == "dotted" || style == "densely-dashed" ? "2,2"
                           : style == "dash-dot"                            ? "10,5,2,5"
                                                                            : "";
  // Width and dash travel as one text: a dashed arrow without a width is "1.5|5,5", and a solid
  // one ends in the bare "|". The options of the stroke control use the same form.
  const std::string stroke = settings::js_string(Value(w)) + "|" + dash;
  Value strokes = Value::array();
  for (const Value& option : stroke_style_options()) {
    const Value* header = member(option, "isHeader");
    const bool none_heading = header && header->is_boolean() && header->get<bool>() &&
                              is_text(member(option, "value"), "None");
    // Drops the "None" heading together with the "0|" choice under it, so the list offers no
    // zero-width line. That agrees with the width above, where a stored 0 is read as 1.5.
    if (none_heading || is_text(member(option, "value"), "0|")) continue;
    strokes.push_back(option);
  }
  const Value* colour = member(arrow, "lineColor");
  const Value* shape = member(arrow, "labelShape");
  const std::string line_colour = is_nonempty_text(colour) ? colour->get<std::string>() : "#000000";
  const std::string label_shape = is_nonempty_text(shape) ? shape->get<std::string>() : "pill";
  std::string mode;
  // Built from the parts actually shown, not from the stored "displayMode", so an arrow that only
  // has the stored mode still gets a value in the form of the options.
  for (const std::string& p : arrow_label_parts(*arrow, kind))
    mode += (mode.empty() ? "" : "|") + p;
  auto shape_option = [](const char* value, const char* icon, const char* tooltip) {
    return Value::object({{"value", value}, {"icon", icon}, {"tooltip", tooltip}});
  };
  Value shapes = Value::array({shape_option("none", "shapeNone", "No shape (text only)"),
                               shape_option("rounded", "shapeRounded", "Rounded rectangle"),
                               shape_option("pill", "shapePill", "Pill shape"),
                               shape_option("circle", "shapeCircle", "Circle")});
  // The list is moved into the control, so strokes is not to be used after this. The current
  // stroke is given here and again as "strokeStyleValue" below.
  Value stroke_control = Value::object(
      {{"options", std::move(strokes)}, {"isObjectOptions", true}, {"currentValue", stroke}});
  return Value::object(
      {{"arrowID", *id},
       {"identity", "arrow-" + *id},
       {"isCAGR", kind == "cagr"},
       {"isDifference", kind == "difference"},
       {"isLevel", kind == "level"},
       {"lineColor", line_colour},
       {"strokeStyleValue", stroke},
       {"label", arrow_label_text(*arrow)},
       {"labelShape", label_shape},
       {"displayMode", mode},
       {"controls",
        controls({{"labelShape", Value::object({{"options", std::move(shapes)}})},
                  {"displayType",
                   Value::object({{"options", arrow_preview_options(context, *arrow, kind)}})},
                  {"lineColor", Value::object()},
                  {"strokeStyle", std::move(stroke_control)},
                  {"reverseDirection",
                   Value::object({{"label", "Reverse"},
                                  {"tooltip", "Swap the arrow start and end points"}})}})}});
}

}  // namespace plv_pptx_ui_model::menus::toolbar
