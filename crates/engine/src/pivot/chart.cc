// PivotCharts: the binding text that names a chart's PivotTable, and the series built from a
// report's data rows and value columns, rebuilt after every refresh.
#include <algorithm>

#include "cellwright_engine/pivot.h"
#include "cellwright_formula/parser.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::pivot {

using cellwright_model::features::Series;

// The pivot name is appended exactly as given and only the sheet goes through quote_sheet.
// parse_chart_link reads this form back.
std::string chart_link(std::string_view sheet, std::string_view pivot) {
  return quote_sheet(sheet) + "!" + std::string(pivot);
}

// Peels the text from the outside in: a leading bracketed part goes first, then the last '!'
// splits sheet from name, then sheet quotes come off. `[Book1]'It''s'!Pivot` gives It's and Pivot.
std::optional<std::pair<std::string, std::string>> parse_chart_link(std::string_view text) {
  text = plv_base::utf8::trim_white_space(text);
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    text.remove_prefix(close == std::string_view::npos ? 1 : close + 1);
  }
  // The last '!' is the separator, so one inside a quoted sheet name, as in 'A!B'!P, stays with
  // the sheet.
  const auto bang = text.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  std::string_view sheet_part = plv_base::utf8::trim_white_space(text.substr(0, bang));
  std::string sheet;
  // The size test keeps a lone quote, whose front and back are the same character, from being
  // taken for a quoted name.
  if (sheet_part.size() >= 2 && sheet_part.front() == '\'' && sheet_part.back() == '\'') {
    sheet_part = sheet_part.substr(1, sheet_part.size() - 2);
    for (std::size_t i = 0; i < sheet_part.size(); ++i) {
      sheet.push_back(sheet_part[i]);
      // A doubled quote stands for one: the first was pushed above and the second is skipped.
      if (sheet_part[i] == '\'' && i + 1 < sheet_part.size() && sheet_part[i + 1] == '\'') ++i;
    }
  } else {
    sheet = std::string(sheet_part);
  }
  std::string name(plv_base::utf8::trim_white_space(text.substr(bang + 1)));
  if (sheet.empty() || name.empty()) return std::nullopt;
  return std::make_pair(std::move(sheet), std::move(name));
}

// Case is ignored for ASCII letters only, and a binding that does not parse matches no PivotTable.
bool links_to(std::string_view binding, std::string_view sheet, std::string_view pivot) {
  auto link = parse_chart_link(binding);
  return link && plv_base::ascii::iequal(link->first, sheet) &&
         plv_base::ascii::iequal(link->second, pivot);
}

namespace {

// Quotes inside the name are doubled, so 5" pipe becomes "5"" pipe".
std::string literal(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  return out + "\"";
}

}  // namespace

std::vector<Series> chart_series(std::string_view sheet, std::uint32_t top, std::uint32_t left,
                                 const Output& out) {
  std::vector<std::uint32_t> rows;
  for (std::size_t i = 0; i < out.data_rows.size() && rows.size() < kMaxChartRows; ++i)
    rows.push_back(static_cast<std::uint32_t>(out.data_rows[i]));

  // A reference longer than a formula may be would never read back, so the rows stop at the
  // last run of consecutive lines whose reference fits, in the widest column the chart uses;
  // categories and every series then cover the same lines.
  std::uint32_t widest = out.row_labels ? static_cast<std::uint32_t>(out.label_col) : 0;
  for (const auto& s : out.series) widest = std::max(widest, static_cast<std::uint32_t>(s.col));
  // Rows 3,4,5,8,9 give run ends 3 and 5: two runs, the first covering three rows.
  std::vector<std::size_t> run_ends;  // one past the last row of each run
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (i + 1 == rows.size() || rows[i + 1] != rows[i] + 1) run_ends.push_back(i + 1);
  // Takes a number of runs, at least 1, and tests the reference to all rows up to the end of that
  // run. No reference at all counts as not fitting.
  auto fits = [&](std::size_t runs) {
    std::vector<std::uint32_t> part(rows.begin(),
                                    rows.begin() + static_cast<std::ptrdiff_t>(run_ends[runs - 1]));
    auto ref = rows_ref(sheet, top, left, widest, part);
    return ref && ref->size() <= cellwright_formula::parser::kMaxFormulaChars;
  };
  if (!run_ends.empty() && !fits(run_ends.size())) {
    std::size_t lo = 0, hi = run_ends.size();  // fits(lo) holds (or lo is 0), fits(hi) fails
    // mid lies strictly between lo and hi, so fits is never asked about 0 runs. The halving relies
    // on more runs never making the reference shorter.
    while (hi - lo > 1) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (fits(mid)) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    rows.resize(lo == 0 ? 0 : run_ends[lo - 1]);
  }

  std::optional<std::string> categories;
  if (out.row_labels)
    categories = rows_ref(sheet, top, left, static_cast<std::uint32_t>(out.label_col), rows);
  std::vector<Series> series;
  for (const auto& s : out.series) {
    auto values = rows_ref(sheet, top, left, static_cast<std::uint32_t>(s.col), rows);
    // A value column that yields no reference is left out; the others are still charted.
    if (!values) continue;
    Series one;
    one.name = literal(s.name);
    one.categories = categories;
    one.values = *values;
    series.push_back(std::move(one));
  }
  return series;
}

// The series are built at the first matching chart and shared by the rest, and a sheet is opened
// for change only when one of its charts matches.
void rebind_charts(Workbook& wb, std::string_view sheet, std::string_view pivot, std::uint32_t top,
                   std::uint32_t left, const Output& out) {
  std::optional<std::vector<Series>> series;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const auto* sh = wb.sheet(i);
    bool any = false;
    for (const auto& c : sh->charts) any = any || (c.pivot && links_to(*c.pivot, sheet, pivot));
    if (!any) continue;
    if (!series) series = chart_series(sheet, top, left, out);
    for (auto& c : wb.sheet_mut(i)->charts)
      if (c.pivot && links_to(*c.pivot, sheet, pivot)) c.series = *series;
  }
}

// Replaces the binding of matching charts and leaves their series as they are. An empty link
// detaches the charts from the PivotTable.
void relink_charts(Workbook& wb, std::string_view sheet, std::string_view pivot,
                   const std::optional<std::string>& link) {
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    bool any = false;
    for (const auto& c : wb.sheet(i)->charts)
      any = any || (c.pivot && links_to(*c.pivot, sheet, pivot));
    if (!any) continue;
    for (auto& c : wb.sheet_mut(i)->charts)
      if (c.pivot && links_to(*c.pivot, sheet, pivot)) c.pivot = link;
  }
}

}  // namespace cellwright_engine::pivot
