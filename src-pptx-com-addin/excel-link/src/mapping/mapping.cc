/*
 * Turns a block of cells into chart data and writes it into the chart document. The block is first
 * turned so that series run down the columns; from it come the series data, a colour grid, legend
 * colours and a number format. apply computes all of these and the fingerprint before it changes
 * the document, then stores the new fingerprint in the link and the link in "origin".
 * fingerprint_of runs the same path on a copy, so the two cannot drift apart. check_shape is
 * separate: apply does not call it.
 */
#include "plv_pptx_excel_link/mapping.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "plv_base/ascii.h"
#include "plv_base/hash.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_excel_link/numfmt.h"
#include "plv_pptx_sheet_link/sheet.h"

namespace plv_pptx_excel_link::mapping {

namespace {

using plv_json::Value;
using plv_pptx_datasheet::grid::Cell;
using range::RangeData;
using range::XValue;

// Past this point row 0 holds the series names and column 0 the categories, whichever way the
// sheet was laid out.
RangeData oriented(const RangeData& data, link::Orientation o) {
  return o == link::Orientation::Columns ? data : data.transposed();
}

// Writing a path creates the objects on the way; a null or missing member becomes one.
Value& object_at(Value& parent, std::string_view key) {
  Value& v = parent[std::string(key)];
  if (!v.is_object()) v = Value::object();
  return v;
}

}  // namespace

plv_base::Status check_shape(const std::vector<std::vector<XValue>>& values) {
  const std::size_t rows = values.size();
  // The width is taken from the first row; the test on rows keeps front() from being called on an
  // empty block.
  const std::size_t cols = rows ? values.front().size() : 0;
  if (rows <= 1 || cols <= 1)
    return std::string(
        "Select at least two rows and two columns: names along one edge and numbers next to them.");
  if (rows > kMaxSide || cols > kMaxSide)
    return "The range is " + std::to_string(rows) + " \u00d7 " + std::to_string(cols) +
           " cells; a chart takes at most 200 \u00d7 200.";
  return {};
}

Cell cell(const XValue& v) {
  switch (v.kind) {
    case XValue::Kind::Number:
      // NaN and infinity become empty cells, as error values do below.
      return std::isfinite(v.number) ? Cell::of_number(v.number) : Cell::empty();
    case XValue::Kind::Text:
      // Trimming decides only whether the text is blank; other text keeps its spaces.
      return plv_base::utf8::trim_white_space(v.text).empty() ? Cell::empty()
                                                              : Cell::of_text(v.text);
    case XValue::Kind::Bool:
      return Cell::of_text(v.flag ? "TRUE" : "FALSE");
    case XValue::Kind::Empty:
    case XValue::Kind::Error:
      break;
  }
  return Cell::empty();
}

std::optional<std::string> colour(const std::optional<std::string>& fill) {
  if (!fill || plv_base::ascii::iequal(*fill, "#ffffff")) return std::nullopt;
  return fill;
}

// The format grid must have the shape of the values, since it is indexed by the position of a
// numeric cell. Colour rows may be shorter, because the legend step checks their bounds.
Applied apply(Value& document, const RangeData& data, link::Link& link,
              const std::optional<std::string>& last_updated) {
  const RangeData d = oriented(data, link.orientation);

  plv_pptx_datasheet::grid::Rows cells;
  cells.reserve(d.values.size());
  for (const auto& row : d.values) {
    std::vector<Cell> line;
    line.reserve(row.size());
    for (const XValue& v : row) line.push_back(cell(v));
    cells.push_back(std::move(line));
  }
  // Built from the document as it stands, before its "seriesData" is replaced below.
  Value series = plv_pptx_sheet_link::sheet::series_data_of(document, std::move(cells));

  // One colour row per column of the block, the category column first.
  const RangeData t = d.transposed();
  Value grid = Value::array();
  bool any_colour = false;
  for (const auto& row : t.colours) {
    Value line = Value::array();
    for (const auto& c : row) {
      const auto taken = colour(c);
      any_colour = any_colour || taken.has_value();
      line.push_back(taken ? Value(*taken) : Value(nullptr));
    }
    grid.push_back(std::move(line));
  }

  // Starting from the existing colours lets a series without a fill keep the one it has.
  Value legend = Value::array();
  if (const Value* l = plv_json::find(document, "legend")) {
    if (const Value* colors = plv_json::find(*l, "colors"); colors && colors->is_array())
      legend = *colors;
  }
  std::size_t found = 0;
  const std::size_t n = d.values.empty() ? 0 : d.values.front().size();
  if (n > 1 && !d.colours.empty()) {
    for (std::size_t c = 1; c < n; ++c) {
      // The fill of the series name cell wins, and the first data row is the fallback.
      auto fill = c < d.colours[0].size() ? colour(d.colours[0][c]) : std::nullopt;
      if (!fill && d.colours.size() >= 2 && c < d.colours[1].size()) fill = colour(d.colours[1][c]);
      if (!fill) continue;
      while (legend.size() < c) legend.push_back(Value(nullptr));
      // Column 0 holds categories, so column c is series c - 1. With an empty legend and a first
      // fill at c = 3, the padding adds three nulls and entry 2 takes the colour.
      legend[c - 1] = *fill;
      ++found;
    }
  }

  // Searches row by row, leaving out the names and categories, and stops at the first number.
  std::optional<std::string> code;
  for (std::size_t r = 1; r < d.values.size() && !code; ++r)
    for (std::size_t c = 1; c < d.values[r].size() && !code; ++c)
      if (d.values[r][c].kind == XValue::Kind::Number) code = d.formats[r][c];
  // A code that does not convert leaves the chart's format alone, yet it still counts in the
  // fingerprint below.
  const std::optional<Value> format = code ? numfmt::number_format(*code) : std::nullopt;

  // The members in this order by hand: the fingerprint rests on this exact text.
  const std::string text =
      "{\"colours\":" + plv_json::dump(grid) + ",\"data\":" + plv_json::dump(series) +
      ",\"format\":" + (code ? plv_json::dump(Value(*code)) : std::string("null")) + "}";
  // Sixteen hex digits and the closing zero; the format pads short hashes with leading zeros.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, plv_base::hash::fnv1a64(text));
  const std::string fingerprint = "fnv64:" + std::string(hex);

  const Value* old = plv_json::find(document, "seriesData");
  // The second test catches a document whose data no longer matches the source although the source
  // is the same. It has to run before series is moved into the document, which also replaces what
  // old points to.
  const bool changed =
      fingerprint != link.fingerprint || !plv_json::equal(old ? *old : Value(nullptr), series);

  if (!document.is_object()) document = Value::object();
  document["seriesData"] = std::move(series);
  if (any_colour) {
    document["seriesDataColors"] = std::move(grid);
  } else {
    document.erase("seriesDataColors");
  }
  if (found > 0) object_at(document, "legend")["colors"] = std::move(legend);
  if (format) {
    Value& annotations = object_at(document, "annotations");
    object_at(annotations, "dataLabels")["numberFormat"] = *format;
    object_at(annotations, "totals")["numberFormat"] = *format;
    if (plv_json::Object* top = document.if_object();
        top && top->count("axes") && (*top)["axes"].is_object()) {
      for (auto& [key, axis] : *(*top)["axes"].if_object()) {
        const Value* id = plv_json::find(axis, "id");
        if (id && id->is_string() && id->get_ref<const std::string&>() == "primaryRange")
          object_at(axis, "labels")["numberFormat"] = *format;
      }
    }
  }
  // The link is updated before origin() is called, so the document stores the new fingerprint and
  // time. Without a given time the link keeps its earlier one.
  link.fingerprint = fingerprint;
  if (last_updated) link.last_updated = last_updated;
  document["origin"] = link.origin();
  return Applied{fingerprint, format ? code : std::nullopt, changed, found};
}

std::string fingerprint_of(const Value& document, const RangeData& data,
                           link::Orientation orientation) {
  Value copy = document;
  // Of the link's fields only the orientation affects the hashed text, so placeholders do for the
  // rest.
  link::Link probe = link::Link::make("probe", "", "", "", "", orientation);
  return apply(copy, data, probe, std::nullopt).fingerprint;
}

std::string preview(const RangeData& data, link::Orientation orientation) {
  const RangeData d = oriented(data, orientation);
  std::vector<std::string> names;
  if (!d.values.empty()) {
    for (std::size_t c = 1; c < d.values.front().size(); ++c) {
      const Cell x = cell(d.values.front()[c]);
      // Blank names are still listed, so the count matches the number of series columns.
      names.push_back(x.is_empty() ? std::string("(empty)") : Cell::display(x));
    }
  }
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < 3; ++i) list += (i ? ", " : "") + names[i];
  const std::size_t k = names.size();
  if (k == 1) return "1 series: " + list;
  if (k > 3)
    return std::to_string(k) + " series: " + list + " and " + std::to_string(k - 3) + " more";
  return std::to_string(k) + " series: " + list;
}

}  // namespace plv_pptx_excel_link::mapping
