/*
 * Turns a whole workbook into JSON text and back. Both directions share the fields list of
 * Workbook, which hands the sheets to sheet::write and sheet::read and the styles to their own
 * record. Reading then needs two more steps that the text cannot supply: rebuilding the style
 * index and bringing the active sheet into range.
 */
#include <algorithm>

#include "cellwright_model/features_json.h"
#include "cellwright_model/sheet_json.h"
#include "cellwright_model/style_json.h"
#include "cellwright_model/workbook.h"
#include "common.h"

namespace cellwright_model::workbook {

using namespace json_common;
namespace cj = cellwright_core::json;

namespace {

// The largest workbook text read; beyond it the file is refused before parsing.
constexpr std::size_t kMaxText = std::size_t{1} << 31;

// The names carry no enum values, so their order is what ties them to the calculation modes.
constexpr std::array<std::string_view, 3> kCalcModes = {"Automatic", "AutomaticExceptTables",
                                                        "Manual"};

// The sheets in order; a slot without a sheet is left out.
struct SheetList {
  // Each sheet is filled in full before its pointer is stored, so a failed read leaves no
  // half-read sheet in the slot.
  static bool read(Reader& r, std::vector<std::shared_ptr<sheet::Sheet>>& out) {
    return cj::read_list(r, out, [](Reader& rr, std::shared_ptr<sheet::Sheet>& s) {
      auto sh = std::make_shared<sheet::Sheet>("");
      if (!sheet::read(rr, *sh)) return false;
      s = std::move(sh);
      return true;
    });
  }
  // Skipping empty slots closes the gaps: slots A, empty, B are written as two sheets, and B is
  // read back at index 1.
  static void write(Writer& w, const std::vector<std::shared_ptr<sheet::Sheet>>& sheets) {
    w.begin_array();
    for (const auto& s : sheets) {
      if (s) sheet::write(w, *s);
    }
    w.end_array();
  }
};
constexpr SheetList sheet_list{};

}  // namespace

template <class V>
void fields(V& v, DefinedName& n) {
  v("name", n.name);
  v("scope", n.scope, nullable);
  v("formula", n.formula);
  v("comment", n.comment);
  v("hidden", n.hidden);
}

template <class V>
void fields(V& v, CalcSettings& c) {
  v("mode", c.mode, kCalcModes);
  v("iterative", c.iterative);
  v("max_iterations", c.max_iterations);
  v("max_change", c.max_change);
  v("precision_as_displayed", c.precision_as_displayed);
}

template <class V>
void fields(V& v, DocProps& p) {
  v("title", p.title);
  v("subject", p.subject);
  v("author", p.author);
  v("company", p.company);
  v("keywords", p.keywords);
  v("description", p.description);
}

template <class V>
void fields(V& v, TableStyleElement& e) {
  v("type", e.type);
  v("style", e.style, nullable);
  v("size", e.size);
  v("inner_vertical", e.inner_vertical, defaulted);
  v("inner_horizontal", e.inner_horizontal, defaulted);
}

template <class V>
void fields(V& v, CustomTableStyle& s) {
  v("name", s.name);
  v("for_tables", s.for_tables);
  v("for_pivots", s.for_pivots);
  v("elements", s.elements);
}

// Workbook has no CW_JSON_RECORD line below: serialize and deserialize use this list directly,
// which keeps the steps after reading in one place.
template <class V>
void fields(V& v, Workbook& wb) {
  v("sheets", wb.sheets, sheet_list);
  v("names", wb.names);
  v("styles", wb.styles);
  v("theme", wb.theme);
  v("date_system", wb.date_system);
  v("calc", wb.calc);
  v("active_sheet", wb.active_sheet);
  v("props", wb.props);
  v("protected_structure", wb.protected_structure);
  v("structure_password", wb.structure_password, omitted_when_empty);
  v("custom_lists", wb.custom_lists);
  v("cell_styles", wb.cell_styles);
  // Raw bytes cannot stand in a JSON string as they are, hence base64.
  v("vba_project", wb.vba_project, defaulted, base64);
  v("csv_delimiter", wb.csv_delimiter, omitted_when_empty, as_byte);
  v("table_styles", wb.table_styles, omitted_when_empty);
  v("default_table_style", wb.default_table_style, omitted_when_empty);
  v("default_pivot_style", wb.default_pivot_style, omitted_when_empty);
}

// Only this file reads and writes these records.
CW_JSON_RECORD(DefinedName)
CW_JSON_RECORD(CalcSettings)
CW_JSON_RECORD(DocProps)
CW_JSON_RECORD(TableStyleElement)
CW_JSON_RECORD(CustomTableStyle)

std::string Workbook::serialize() const {
  std::string out;
  // A pretty-printed cell takes about 120 bytes; growing the text by doubling would copy it
  // over and over.
  std::uint64_t cells = 0;
  for (const auto& s : sheets) cells += s ? s->cells.len() : 0;
  // For 1000 cells this reserves 128000 + 65536 = 193536 bytes. The cap of 4 GiB limits the
  // reservation, not the text, which can still grow past it.
  out.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(cells * 128 + 65536, std::uint64_t{1} << 32)));
  Writer w(out);
  cj::write_record(w, *this);
  out.push_back('\n');
  return out;
}

// Returns the error in place of the workbook on failure, so the caller must check which one it
// holds.
std::variant<Workbook, cellwright_core::json::Error> Workbook::deserialize(std::string_view text) {
  if (text.size() > kMaxText) {
    cellwright_core::json::Error e;
    e.message = "the workbook text is larger than 2 GiB";
    e.has_position = false;
    return e;
  }
  Reader r(text);
  Workbook wb;
  // Sheets that a new Workbook may start with must not mix with those from the text.
  wb.sheets.clear();
  if (!cj::read_fields(r, "Workbook", wb) || !r.finish()) return r.error();
  // Reading the style list leaves the lookup index unbuilt, so this must come after the fields are
  // read and before the workbook is handed out.
  wb.styles.rebuild_index();
  // With 3 sheets, a stored index of 7 becomes 2. The empty case is tested first because size() -
  // 1 would wrap around at zero.
  if (wb.active_sheet >= wb.sheets.size())
    wb.active_sheet = wb.sheets.empty() ? 0 : wb.sheets.size() - 1;
  return wb;
}

}  // namespace cellwright_model::workbook
