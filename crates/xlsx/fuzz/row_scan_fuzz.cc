// The row scanner against the element parser: a row the scanner takes reads exactly as the
// element parser reads the same text (the same view, the same count against the parse's
// bound), and it is only ever taken whole: cut short, it waits or is declined. A row built
// ahead for the store reads into the same cells, formulas, lines, warnings and budget counts as
// read cell by cell.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/xml.h"

namespace {

std::size_t nodes_of(const cellwright_xlsx::xml::El& e) {
  std::size_t n = 1 + e.attrs.size();
  for (const auto& c : e.children) n += nodes_of(c);
  return n;
}

bool name_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

// A read's state with a few shared strings and styles, over an empty package.
std::unique_ptr<cellwright_xlsx::read::Ctx> new_ctx() {
  // Formulas parse as a read parses them.
  cellwright_formula::install_model_syntax();
  static const cellwright_xlsx::package::Bytes empty = [] {
    cellwright_xlsx::package::ZipOut z;
    (void)z.add("a.xml", std::string_view("<a/>"));
    return std::move(z).finish().value();
  }();
  auto ctx = std::make_unique<cellwright_xlsx::read::Ctx>(
      std::move(cellwright_xlsx::package::Package::open(empty).value()));
  for (const char* t : {"zero", "one", "two"})
    ctx->shared_strings.push_back(std::make_shared<const std::string>(t));
  ctx->style_ids = {0, 5, 7};
  return ctx;
}

using Entry = std::tuple<std::uint32_t, std::uint32_t, cellwright_core::value::Value, std::uint32_t,
                         std::string>;
std::vector<Entry> cells_of(const cellwright_model::sheet::Sheet& sheet) {
  std::vector<Entry> out;
  sheet.cells.for_each(
      [&out](cellwright_core::addr::CellRef at, const cellwright_model::cell::Cell& c) {
        out.emplace_back(at.row, at.col, c.value, c.style, c.formula ? c.formula->text() : "-");
      });
  return out;
}

// The taken row read cell by cell and built ahead, each after one earlier row; `links` says
// whether the workbook links others (whose formulas keep their values).
void compare_built(cellwright_xlsx::sheet_read::RowScanner& scanner, bool links) {
  using namespace cellwright_xlsx::sheet_read;
  std::span<RowView> rows = scanner.rows();
  // The rows built ahead parse their formulas too, before either read's state is made.
  cellwright_formula::install_model_syntax();
  FormulaParser parser;
  read_ahead(rows, &parser);
  auto by_cell = new_ctx();
  auto built_ctx = new_ctx();
  by_cell->external_books = built_ctx->external_books = links;
  cellwright_model::sheet::Sheet a{"a"}, b{"b"};
  RowState sa, sb;
  RowView before;
  before.r = "3";
  before.cells.emplace_back().v = "1";
  if (!read_row(*by_cell, a, sa, before) || !read_row(*built_ctx, b, sb, before)) std::abort();
  std::vector<BuiltRow> built;
  Interner texts(4);
  build_ahead(*built_ctx, rows, texts, built);
  if (built.size() != rows.size()) std::abort();
  const bool ok_a = static_cast<bool>(read_row(*by_cell, a, sa, rows[0]));
  const bool ok_b = static_cast<bool>(read_row(*built_ctx, b, sb, rows[0], built[0]));
  if (ok_a != ok_b) std::abort();
  if (!ok_a) return;
  if (!settle_formulas(*by_cell, a, sa) || !settle_formulas(*built_ctx, b, sb)) std::abort();
  if (cells_of(a) != cells_of(b) || a.rows != b.rows) std::abort();
  if (by_cell->report.warnings() != built_ctx->report.warnings()) std::abort();
  if (by_cell->budget.cells != built_ctx->budget.cells || sa.dropped != sb.dropped) std::abort();
  if (by_cell->budget.formula_nodes != built_ctx->budget.formula_nodes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_xlsx::xml::RawOffer;
  using Kind = cellwright_xlsx::xml::RawStep::Kind;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The parser offers start tags only: "<" and a name's first character.
  if (size < 2 || text[0] != '<' || !name_start(data[1])) return 0;
  const RawOffer whole{text, true, cellwright_xlsx::xml::kMaxDepth - 1,
                       cellwright_xlsx::xml::kMaxLiveNodes};
  cellwright_xlsx::sheet_read::RowScanner scanner;
  const auto step = scanner.scan(whole);
  if (step.kind == Kind::More) std::abort();
  if (step.kind != Kind::Taken) return 0;
  if (step.used < 2 || step.used > size) std::abort();
  const std::string_view row = text.substr(0, step.used);
  auto tree = cellwright_xlsx::xml::parse("<w>" + std::string(row) + "</w>");
  if (!tree || tree->children.size() != 1) std::abort();
  cellwright_xlsx::sheet_read::RowView want;
  std::vector<std::string> texts;
  cellwright_xlsx::sheet_read::view_row(tree->children[0], want, texts);
  if (!(scanner.row() == want) || scanner.nodes() != nodes_of(tree->children[0])) std::abort();
  compare_built(scanner, (row.back() & 1) != 0);
  // Cut at a point the row's last byte picks, the row is not taken.
  const std::size_t cut = 1 + static_cast<unsigned char>(row.back()) % (step.used - 1);
  RawOffer part = whole;
  part.from = row.substr(0, cut);
  part.final = false;
  if (scanner.scan(part).kind == Kind::Taken) std::abort();
  part.final = true;
  if (scanner.scan(part).kind != Kind::Declined) std::abort();
  return 0;
}
