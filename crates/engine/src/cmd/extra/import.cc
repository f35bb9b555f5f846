// Get & Transform: delimited text or a JSON array of objects lands on a new sheet as a table.
// The import is built from other commands run through the dispatcher, inside this one: one
// journal line and one undo step for the whole, and a failing step puts everything back.
// Its input is budgeted before anything is parsed: at most 512 MiB of text, at most 1,048,576
// records and 16,777,216 cells.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "cellwright_engine/display.h"
#include "cellwright_engine/io/files.h"
#include "cellwright_engine/selection.h"
#include "cellwright_xlsx/csv.h"
#include "cmd/composite.h"
#include "cmd/edit/edit.h"
#include "cmd/extra/extra.h"
#include "cmd/frame.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::extra {

namespace {

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::style::StyleId;

constexpr std::string_view kTooLarge = "The data is too large to import (more than 512 MB).";
constexpr std::uint64_t kMaxImportCells = 16777216;
constexpr std::size_t kSheetNameChars = 31;

// Records of delimited text: line ends outside double quotes, and a last line without one.
// Blank lines count, as the reader keeps them as empty rows.
std::uint64_t count_records(std::string_view text) {
  std::uint64_t n = 0;
  bool quoted = false, open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) {
      open = true;
      continue;
    }
    if (c == '\n' || c == '\r') {
      ++n;
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      open = true;
    }
  }
  return n + (open ? 1 : 0);
}

Or<Json> rows_from_json(std::string_view text) {
  Json data = Json::parse(text, nullptr, false);
  if (data.is_discarded() || !data.is_array()) {
    std::string message = "the text is not a JSON array";
    try {
      // Parsed again only for the library's own account of where the text goes wrong.
      [[maybe_unused]] const Json again = Json::parse(text);
    } catch (const std::exception& e) {
      message = e.what();
    }
    return bad("data.getData", message);
  }
  std::vector<std::string> headers;
  for (const auto& item : data) {
    if (!item.is_object()) continue;
    for (auto it = item.begin(); it != item.end(); ++it)
      if (std::find(headers.begin(), headers.end(), it.key()) == headers.end())
        headers.push_back(it.key());
  }
  if ((data.size() + 1) * std::max<std::size_t>(headers.size(), 1) > kMaxImportCells)
    return EngineError::failed(std::string(kTooLarge));
  Json rows = Json::array();
  rows.push_back(headers);
  for (const auto& item : data) {
    Json row = Json::array();
    for (const auto& h : headers) {
      const auto it = item.is_object() ? item.find(h) : item.end();
      row.push_back(item.is_object() && it != item.end() ? *it : Json());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Delimited text read by the reader with the delimiter the first line decides, and the used
// range of the sheet it made.
struct TextCells {
  Workbook workbook;
  RangeRef used;
};

Or<TextCells> read_text(std::span<const std::uint8_t> bytes, std::string_view text,
                        const Json& params) {
  char delimiter = ',';
  if (auto d = str_param(params, "delimiter"); d && !d->empty()) {
    delimiter = (*d)[0];
  } else {
    const auto line_end = text.find('\n');
    std::string_view first = text.substr(0, line_end);
    if (first.ends_with('\r')) first.remove_suffix(1);
    delimiter = first.find('\t') != std::string_view::npos ? '\t' : ',';
  }
  if (count_records(text) > cellwright_core::addr::kRowCount)
    return EngineError::failed("Nothing to import.");
  cellwright_xlsx::csv::CsvOptions options;
  options.convert = 1;
  options.delimiter = static_cast<std::uint8_t>(delimiter);
  options.quote = '"';
  auto read = cellwright_xlsx::csv::read_csv(bytes, options);
  if (const auto* e = std::get_if<cellwright_xlsx::IoError>(&read))
    return EngineError::failed(e->message());
  TextCells out{std::get<Workbook>(std::move(read)), RangeRef()};
  const auto used = out.workbook.sheet(0)->used_range();
  if (!used) return EngineError::failed("The file is empty.");
  const std::uint64_t rows_n = std::uint64_t{used->end.row} + 1;
  const std::uint64_t cols_n = std::uint64_t{used->end.col} + 1;
  if (rows_n * cols_n > kMaxImportCells) return EngineError::failed(std::string(kTooLarge));
  out.used = *used;
  return out;
}

// The cells of the read text written from A1 of the active sheet, each as the values command
// writes the row value the text's cell gives (a number as itself, a text or an error as its
// displayed text typed in), in whole rows, with one notice for the block, and each distinct
// text typed once. A number the reader recognised with a format of its own (a date, a
// percentage, a currency) keeps that format, so that it is not left a bare serial number.
// The read rows are taken over: each cell is changed where it lies and the row moves across
// whole, unless a cell drops out or the columns shift.
Result write_text_cells(Session& session, TextCells& in) {
  const Workbook& from = in.workbook;
  Sheet& source = *in.workbook.sheet_mut(0);
  const std::int32_t year = edit::typed_year(session);
  return transact(session, [&](Ctx& ctx) -> Result {
    const std::size_t si = ctx.workbook.active_sheet;
    auto sm = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&sm)) return *e;
    Sheet& sh = *std::get<Sheet*>(sm);
    // Formats the reader recognised, as styles of this workbook.
    std::unordered_map<StyleId, StyleId> formats;
    const auto format_of = [&](StyleId id) {
      auto [it, fresh] = formats.try_emplace(id, 0);
      if (fresh)
        it->second = ctx.workbook.styles.derive(
            0, cellwright_model::style::change::num_fmt_text(from.styles.get(id).num_fmt.text()));
      return it->second;
    };
    // A text typed in gives the same cell wherever it goes unless it is a formula.
    struct TextHash {
      using is_transparent = void;
      std::size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
    };
    std::unordered_map<std::string, std::optional<Cell>, TextHash, std::equal_to<>> typed;
    // The cell the read cell gives at (r, c), none when it gives nothing.
    const auto convert = [&](const Cell& read, std::uint32_t r,
                             std::uint32_t c) -> Or<std::optional<Cell>> {
      const Value& v = read.value;
      std::optional<Cell> cell;
      if (v.is_empty()) return cell;
      if (v.is_number()) {
        const double x = v.as_number();
        if (!std::isfinite(x)) return cell;
        const StyleId style = read.style;
        cell = Cell(Value::number(x == 0 ? 0.0 : x), {},
                    style == 0 || from.styles.get(style).num_fmt.is_general() ? 0 : format_of(style));
      } else if (v.is_bool()) {
        cell = Cell(Value::boolean(v.as_bool()));
      } else {
        std::string shown;
        if (!v.is_text()) shown = v.display();
        const std::string_view text = v.is_text() ? v.as_text() : std::string_view(shown);
        auto found = typed.find(text);
        if (found != typed.end()) {
          cell = found->second;
        } else {
          auto content = edit::input_to_cell(text, si, r, c, ctx.workbook, year);
          if (auto* e = std::get_if<EngineError>(&content)) return *e;
          cell = std::get<std::optional<Cell>>(std::move(content));
          if (!cell || !cell->formula) typed.emplace(std::string(text), cell);
        }
      }
      if (cell && cell->value.is_empty() && !cell->formula) cell.reset();
      return cell;
    };
    std::optional<EngineError> failed;
    bool any = false;
    cellwright_model::store::Row built(0);
    // Read texts that type in as themselves, by where their characters lie: the reader shares
    // one text between the cells that repeat it, so each is looked at once. An entry holds its
    // text, so that no other text can come to lie at that place while it is kept.
    std::vector<Value> as_typed(4096);
    const auto slot = [&](std::string_view t) -> Value& {
      return as_typed[(reinterpret_cast<std::uintptr_t>(t.data()) >> 4) % as_typed.size()];
    };
    source.cells.drain_rows([&](cellwright_model::store::Row& row) {
      if (failed) return;
      const std::uint32_t r = row.row() - in.used.start.row;
      const std::uint32_t shift = in.used.start.col;
      // The row written: the read row itself while every cell stays in its column.
      cellwright_model::store::Row* out = &row;
      for (std::uint32_t i = 0; i < row.size(); ++i) {
        const std::uint32_t c = row.col_at(i) - shift;
        // A plain number the reader stored stays as it is (most cells of most files).
        if (const Cell& read = row.cell_at(i);
            out == &row && shift == 0 && read.style == 0 && !read.formula &&
            read.value.is_number() && std::isfinite(read.value.as_number()) &&
            !(read.value.as_number() == 0 && std::signbit(read.value.as_number())))
          continue;
        const Cell& read = row.cell_at(i);
        const bool plain_text =
            out == &row && shift == 0 && read.style == 0 && !read.formula && read.value.is_text();
        if (plain_text) {
          const Value& known = slot(read.value.as_text());
          if (known.is_text() && known.as_text().data() == read.value.as_text().data()) continue;
        }
        auto cell_r = convert(read, r, c);
        if (auto* e = std::get_if<EngineError>(&cell_r)) {
          failed = *e;
          return;
        }
        auto& cell = std::get<std::optional<Cell>>(cell_r);
        if (out == &row && (!cell || shift != 0)) {
          built = cellwright_model::store::Row(0);
          built.reserve(row.size());
          for (std::uint32_t k = 0; k < i; ++k)
            built.push_back(row.col_at(k) - shift, std::move(row.cell_at(k)));
          out = &built;
        }
        if (!cell) continue;
        if (plain_text && cell->style == 0 && !cell->formula && cell->value.is_text() &&
            cell->value.as_text() == read.value.as_text()) {
          slot(read.value.as_text()) = read.value;
          continue;
        }
        if (out == &row) {
          row.cell_at(i) = std::move(*cell);
        } else {
          out->push_back(c, std::move(*cell));
        }
      }
      if (out->empty()) return;
      any = true;
      out->set_row(r);
      if (!sh.cells.append_row(*out)) {
        for (std::uint32_t i = 0; i < out->size(); ++i)
          sh.set_cell(r, out->col_at(i), std::move(out->cell_at(i)));
      }
    });
    if (failed) return *failed;
    if (any) {
      const RangeRef block(cellwright_core::addr::CellRef(0, 0),
                           cellwright_core::addr::CellRef(in.used.end.row - in.used.start.row,
                                                          in.used.end.col - in.used.start.col));
      ctx.blocks.push_back(ChangedBlock{si, block});
    }
    return Json();
  });
}

// The import of `bytes`, which came from "text" or from the file at `path`.
Result import_bytes(Session& session, std::span<const std::uint8_t> bytes, const Json& params,
                    std::optional<std::string> name) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Valid text is read where it lies: only a text to repair is copied.
  std::string repaired;
  const std::string_view decoded =
      plv_base::utf8::valid(raw) ? raw : std::string_view(repaired = plv_base::utf8::lossy(raw));
  const std::string_view text = plv_base::utf8::trim_white_space_start(decoded);
  const bool json = text.starts_with('[');
  Json rows;
  std::optional<TextCells> cells;
  std::size_t n = 0, c = 1;
  if (json) {
    auto rows_r = rows_from_json(text);
    if (auto* e = error_of(rows_r)) return *e;
    rows = std::get<Json>(std::move(rows_r));
    n = rows.size();
    for (const auto& row : rows) c = std::max(c, row.size());
  } else {
    auto read = read_text(bytes, decoded, params);
    if (auto* e = error_of(read)) return *e;
    cells.emplace(std::get<TextCells>(std::move(read)));
    n = std::size_t{cells->used.end.row} - cells->used.start.row + 1;
    c = std::size_t{cells->used.end.col} - cells->used.start.col + 1;
  }
  if (n < 1 || n > cellwright_core::addr::kRowCount)
    return EngineError::failed("Nothing to import.");

  Composite whole(session);
  const auto fail = [&](const EngineError& e) -> Result {
    whole.restore();
    return e;
  };
  auto sheet_r = execute(session, "home.insertSheet", Json{{"name", name ? Json(*name) : Json()}});
  if (error_of(sheet_r)) sheet_r = execute(session, "home.insertSheet", Json::object());
  if (auto* e = error_of(sheet_r)) return fail(*e);
  const Json& made = std::get<Json>(sheet_r);
  const Json sheet_name = made.is_object() && made.contains("name") ? made["name"] : Json();
  // Delimited text goes in as the values command would write its rows, without the rows
  // spelled out as values and read back.
  auto set = cells ? write_text_cells(session, *cells)
                   : execute(session, "range.setValues",
                             Json{{"range", "A1"}, {"values", std::move(rows)}});
  if (auto* e = error_of(set)) return fail(*e);
  const RangeRef block(cellwright_core::addr::CellRef(0, 0),
                       cellwright_core::addr::CellRef(static_cast<std::uint32_t>(n - 1),
                                                      static_cast<std::uint32_t>(c - 1)));
  (void)execute(session, "insert.table", Json{{"range", block.a1()}, {"header", true}});
  const RangeRef columns(cellwright_core::addr::CellRef(0, 0),
                         cellwright_core::addr::CellRef(cellwright_core::addr::kMaxRow,
                                                        static_cast<std::uint32_t>(c - 1)));
  (void)execute(session, "home.autofitColumnWidth", Json{{"cols", columns.a1()}});
  whole.finish();
  return Json{{"sheet", sheet_name}, {"rows", n}, {"cols", c}};
}

}  // namespace

Result from_csv(Session& session, const Json& params) {
  if (session.active_doc() == nullptr) return EngineError::no_workbook();
  if (auto text = str_param(params, "text")) {
    if (text->size() > kMaxImportBytes) return EngineError::failed(std::string(kTooLarge));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()),
                                              text->size());
    std::optional<std::string> name;
    if (auto s = str_param(params, "sheet")) name = std::string(*s);
    return import_bytes(session, bytes, params, name);
  }
  if (auto path = str_param(params, "path")) {
    auto read = io::read_file_within(std::string(*path), kMaxImportBytes, std::string(kTooLarge));
    if (auto* e = error_of(read)) return *e;
    std::optional<std::string> name;
    if (auto s = str_param(params, "sheet")) {
      name = std::string(*s);
    } else if (auto stem = io::file_stem(*path)) {
      name = std::string(plv_base::utf8::prefix(*stem, kSheetNameChars));
    }
    return import_bytes(session, std::get<io::Bytes>(read), params, name);
  }
  session.ui_requests.push_back(UiRequest{UiRequest::Kind::Dialog, "open", "{}"});
  return Json();
}

Result from_table_range(Session& session, const Json& params) {
  auto range_r = target_range(session, params);
  if (auto* e = error_of(range_r)) return *e;
  RangeRef range = std::get<RangeRef>(range_r);
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const auto* sheet = wb.sheet(wb.active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();
  if (range.start == range.end)
    range = selection::current_region(*sheet, range.start.row, range.start.col);
  const std::string text = display::range_text(wb, wb.active_sheet, range);
  const std::string name(plv_base::utf8::prefix(sheet->name + " (2)", kSheetNameChars));
  return from_csv(session, Json{{"text", text}, {"delimiter", "\t"}, {"sheet", name}});
}

Result queries(Session& session, const Json&) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const Workbook& wb = *std::get<const DocState*>(doc_r)->workbook;
  Json out = Json::array();
  for (const auto& sheet : wb.sheets)
    for (const auto& t : sheet->tables)
      out.push_back({{"name", t.name},
                     {"sheet", sheet->name},
                     {"range", t.range.a1()},
                     {"rows", t.range.end.row - t.range.start.row}});
  return out;
}

}  // namespace cellwright_engine::cmd::extra
