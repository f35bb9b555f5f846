// Consolidation: up to 255 source ranges on any sheets summarised into one block of static
// results, matched by position or by their row and column labels.
#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

#include "cellwright_core/compare.h"
#include "cellwright_engine/display.h"
#include "cmd/frame.h"
#include "cmd/whatif/whatif.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::whatif {

namespace {

using cellwright_core::value::CellError;

constexpr std::string_view kConsolidate = "data.consolidate";
constexpr std::size_t kMaxSources = 255;
// Counts source cells over all sources together, label cells included.
constexpr std::uint64_t kMaxCells = 5000000;

enum class Fn : std::uint8_t { Sum, Count, CountNums, Average, Max, Min, Product };

// A position never equals a label.
using Key = std::variant<std::uint32_t, std::u32string>;

// Numbers the output rows or columns in the order their keys first turn up. `shown.size()` is the
// next free place, so `shown` must grow exactly when `place` does.
struct Keys {
  std::map<Key, std::uint32_t> place;
  std::vector<std::string> shown;  // a label's first written form, by place
  // Returns the place of `k`, adding it if new. For "North", "South" and then "North" again the
  // places are 0, 1 and 0, and `shown` holds two entries. Positional callers pass an empty text,
  // which still counts towards the size.
  std::uint32_t at(const Key& k, const std::string& written) {
    const auto [it, fresh] = place.emplace(k, static_cast<std::uint32_t>(shown.size()));
    if (fresh) shown.push_back(written);
    return it->second;
  }
};

// Running tally of one output cell. `values` counts non-empty cells of any type, `numbers` the
// numeric ones. `min` and `max` mean nothing until `numbers` is above 0; `product` starts at 1 so
// that the first factor passes unchanged.
struct Acc {
  std::size_t values = 0, numbers = 0;
  double sum = 0, product = 1;
  double min = 0, max = 0;
};

// Turns a tally into the cell value. For 4, "x" and 6, Count gives 3, CountNums 2 and Average 5.
// If no source cell held a value, the result is an empty cell and not 0.
Value result_of(const Acc& a, Fn fn) {
  if (a.values == 0) return Value();
  double x = 0;
  switch (fn) {
    case Fn::Sum:
      x = a.sum;
      break;
    case Fn::Count:
      x = static_cast<double>(a.values);
      break;
    case Fn::CountNums:
      x = static_cast<double>(a.numbers);
      break;
    case Fn::Average:
      // Text alone leaves nothing to divide by, so the average is an error where the sum, maximum,
      // minimum and product give 0.
      if (a.numbers == 0) return Value::error(CellError::Div0);
      x = a.sum / static_cast<double>(a.numbers);
      break;
    case Fn::Max:
      x = a.numbers == 0 ? 0 : a.max;
      break;
    case Fn::Min:
      x = a.numbers == 0 ? 0 : a.min;
      break;
    case Fn::Product:
      x = a.numbers == 0 ? 0 : a.product;
      break;
  }
  // Sums and products can overflow a double; that becomes an error value instead of an infinity in
  // the sheet.
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  // Turns a negative zero into a plain one.
  return Value::number(x == 0 ? 0.0 : x);
}

}  // namespace

// Reads the parameters, tallies each source into `acc` under its output row and column, then
// builds the complete output before the transaction writes it. Because reading ends before writing
// starts, a destination that overlaps a source does not disturb the figures.
Result consolidate(Session& session, const Json& params) {
  std::string fn_text = "sum";
  if (const Json* f = member(params, "function"); f != nullptr && f->is_string())
    fn_text = f->get<std::string>();
  // Keyword parameters are compared lower-cased, so "Sum" as the function list names it works.
  const std::string lowered = plv_base::ascii::lower(fn_text);
  static const std::pair<const char*, Fn> kFns[] = {
      {"sum", Fn::Sum},         {"count", Fn::Count}, {"countnums", Fn::CountNums},
      {"average", Fn::Average}, {"max", Fn::Max},     {"min", Fn::Min},
      {"product", Fn::Product}};
  std::optional<Fn> fn;
  for (const auto& [name, f] : kFns) {
    if (lowered == name) fn = f;
  }
  if (!fn) return bad(kConsolidate, "unknown function `" + fn_text + "`");
  const auto flag = [&](std::string_view key) {
    const Json* v = member(params, key);
    return v != nullptr && v->is_boolean() && v->get<bool>();
  };
  const bool top_row = flag("topRow"), left_column = flag("leftColumn");
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;

  std::vector<std::string> texts;
  if (const Json* src = member(params, "sources")) {
    if (src->is_string()) {
      // One string may carry several sources separated by semicolons. The views point into the
      // JSON string, and `texts` takes its own copies.
      for (const std::string_view piece : [&] {
             std::vector<std::string_view> out;
             std::string_view t = src->get_ref<const std::string&>();
             for (std::size_t at = 0;;) {
               const std::size_t semi = t.find(';', at);
               out.push_back(t.substr(at, semi == std::string_view::npos ? semi : semi - at));
               if (semi == std::string_view::npos) break;
               at = semi + 1;
             }
             return out;
           }())
        texts.emplace_back(piece);
    } else if (src->is_array()) {
      for (const Json& e : *src) {
        // Entries of other types are skipped without an error; they matter only if no string is
        // left.
        if (e.is_string()) texts.push_back(e.get<std::string>());
      }
    }
  }
  if (texts.empty())
    return bad(kConsolidate, std::string("give at least one source range in `sources`"));
  if (texts.size() > kMaxSources)
    return bad(kConsolidate, std::string("too many sources (255 max)"));

  std::size_t dest_sheet = wb.active_sheet;
  // The output starts at the active cell by default. Of a given destination range just the top
  // left cell counts, since the size follows from the sources.
  CellRef dest = doc->selection.active;
  if (const Json* d = member(params, "destination"); d != nullptr && d->is_string()) {
    auto r = parse_range(wb, d->get_ref<const std::string&>(), kConsolidate);
    if (failed(r)) return err(r);
    dest_sheet = std::get<std::pair<std::size_t, RangeRef>>(r).first;
    dest = std::get<std::pair<std::size_t, RangeRef>>(r).second.start;
  }

  Keys rows, cols;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Acc> acc;
  std::uint64_t total = 0;
  for (const std::string& text : texts) {
    auto r = parse_range(wb, text, kConsolidate);
    if (failed(r)) return err(r);
    const auto [sheet, range] = std::get<std::pair<std::size_t, RangeRef>>(r);
    total +=
        std::uint64_t{range.end.row - range.start.row + 1} * (range.end.col - range.start.col + 1);
    // Checked as the total grows, before the cells of the source that exceeds it are read.
    if (total > kMaxCells) return bad(kConsolidate, std::string("the sources are too large"));
    const auto* s = wb.sheet(sheet);
    const std::uint64_t r0 = range.start.row + (top_row ? 1 : 0);
    const std::uint64_t c0 = range.start.col + (left_column ? 1 : 0);
    // A source with nothing but its label row or label column adds no data and no labels.
    if (r0 > range.end.row || c0 > range.end.col) continue;
    const auto label = [&](std::uint32_t row, std::uint32_t col) {
      return std::string(plv_base::ascii::trim_c_space(display::cell_text(wb, *s, row, col)));
    };
    // Output columns are settled once per source, so the row loop below does not look up labels
    // again. A column with a blank label is left out.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> kept_cols;  // source column, output
    for (auto c = static_cast<std::uint32_t>(c0); c <= range.end.col; ++c) {
      if (top_row) {
        const std::string l = label(range.start.row, c);
        if (l.empty()) continue;
        // Equal labels share a place, across sources and within one, so two columns headed "Sales"
        // are tallied together.
        kept_cols.emplace_back(c, cols.at(cellwright_core::value::text_key(l), l));
      } else {
        // Positions count from the first data column: with data starting in column C, column D has
        // position 1 in the output.
        kept_cols.emplace_back(c, cols.at(static_cast<std::uint32_t>(c - c0), ""));
      }
    }
    for (auto row = static_cast<std::uint32_t>(r0); row <= range.end.row; ++row) {
      std::uint32_t out_row = 0;
      if (left_column) {
        const std::string l = label(row, range.start.col);
        if (l.empty()) continue;
        // The row gets its place even if its cells turn out to be empty, so its label still
        // appears in the output.
        out_row = rows.at(cellwright_core::value::text_key(l), l);
      } else {
        out_row = rows.at(static_cast<std::uint32_t>(row - r0), "");
      }
      for (const auto& [c, out_col] : kept_cols) {
        const Value v = s->value(row, c);
        if (v.is_empty()) {
          // Makes sure a tally exists without touching one that earlier sources have filled.
          acc.try_emplace({out_row, out_col});
          continue;
        }
        Acc& a = acc[{out_row, out_col}];
        ++a.values;
        // Text, booleans and errors are counted in `values` but do not enter the arithmetic.
        if (!v.is_number()) continue;
        const double x = v.as_number();
        // `numbers` must still be the old count here: 0 marks the first number, which replaces the
        // initial 0. Otherwise the minimum of 5 and 7 would come out as 0.
        a.min = a.numbers == 0 ? x : std::min(a.min, x);
        a.max = a.numbers == 0 ? x : std::max(a.max, x);
        ++a.numbers;
        a.sum += x;
        a.product *= x;
      }
    }
  }
  const std::uint64_t data_row = dest.row + (top_row ? 1 : 0);
  const std::uint64_t data_col = dest.col + (left_column ? 1 : 0);
  const std::uint64_t nrows = rows.shown.size(), ncols = cols.shown.size();
  // Zero rows or columns are handled apart because subtracting 1 would wrap around. With a label
  // row at row index 1048570, five data rows end at 1048575 and fit, while six are refused before
  // anything is written.
  if (data_row + (nrows == 0 ? 0 : nrows - 1) > 1048575 ||
      data_col + (ncols == 0 ? 0 : ncols - 1) > 16383) {
    return EngineError::failed(
        "The consolidated data doesn't fit below and right of the destination.");
  }
  struct Out {
    std::uint32_t row, col;
    Value value;
  };
  std::vector<Out> out;
  // Labels go above and to the left of the data in their first written form. With both flags set,
  // the corner cell `dest` gets no entry and keeps its content.
  if (top_row) {
    for (std::uint64_t c = 0; c < ncols; ++c)
      out.push_back(
          {dest.row, static_cast<std::uint32_t>(data_col + c), Value::text(cols.shown[c])});
  }
  if (left_column) {
    for (std::uint64_t r = 0; r < nrows; ++r)
      out.push_back(
          {static_cast<std::uint32_t>(data_row + r), dest.col, Value::text(rows.shown[r])});
  }
  for (std::uint64_t r = 0; r < nrows; ++r) {
    for (std::uint64_t c = 0; c < ncols; ++c) {
      const auto it = acc.find({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
      // No tally means that this row label and column label did not occur together in a source;
      // the cell is then emptied, replacing what stood there.
      out.push_back({static_cast<std::uint32_t>(data_row + r),
                     static_cast<std::uint32_t>(data_col + c),
                     it == acc.end() ? Value() : result_of(it->second, *fn)});
    }
  }
  auto written = transact(session, [&](Ctx& ctx) -> Result {
    auto target = ctx.sheet_mut(dest_sheet);
    if (failed(target)) return err(target);
    Sheet* s = std::get<Sheet*>(target);
    for (const Out& o : out) {
      // The destination keeps its formatting. An empty result in an unstyled cell removes the
      // cell; a styled one stays as an empty cell with its style.
      const auto style = s->style_id(o.row, o.col);
      if (o.value.is_empty() && style == 0) {
        s->remove_cell(o.row, o.col);
      } else {
        s->set_cell(o.row, o.col, cellwright_model::cell::Cell(o.value, {}, style));
      }
      ctx.changed.push_back(Changed{dest_sheet, o.row, o.col});
    }
    return Json::object();
  });
  if (failed(written)) return written;
  // Without rows or columns the range falls back to the destination cell and avoids the same
  // wrap-around.
  const auto last_row = static_cast<std::uint32_t>(nrows == 0 ? dest.row : data_row + nrows - 1);
  const auto last_col = static_cast<std::uint32_t>(ncols == 0 ? dest.col : data_col + ncols - 1);
  return Json{
      {"range", RangeRef{dest, {last_row, last_col}}.a1()}, {"rows", nrows}, {"columns", ncols}};
}

}  // namespace cellwright_engine::cmd::whatif
