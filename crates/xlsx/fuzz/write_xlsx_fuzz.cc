// The package writer over what the reader makes of arbitrary bytes, or, when the bytes are
// no package, over a workbook whose texts are the bytes: every part must be well-formed XML
// to a strict parser (Expat), and the package must read back without warnings.

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "fuzz_common.h"

namespace {

using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;

// Aborts unless Expat accepts the text as one complete document.
void check_xml(const std::string& name, const std::string& text) {
  // rfind from position 0 can only match at the start, so this is a prefix test; media parts are
  // not held to being XML.
  if (name.rfind("xl/media/", 0) == 0) return;
  XML_Parser p = XML_ParserCreate("UTF-8");
  // The final 1 marks this as the last piece of input, so an element left open or an empty part is
  // an error instead of a wait for more.
  bool ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_ERROR;
  XML_ParserFree(p);
  if (!ok) std::abort();
}

// Cuts the bytes at each zero and spreads the pieces over cells, formulas, comments, links, a
// table, rules and names. The at() helper wraps around, so few pieces still fill every field:
// "a\0b" gives two texts, and at(2) is "a" again.
workbook::Workbook from_texts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> t;
  std::string cur;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      t.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  // Pushed even when empty, so t has at least one text and the modulo in at() never divides by
  // zero.
  t.push_back(cur);
  auto at = [&](std::size_t i) -> const std::string& { return t[i % t.size()]; };
  workbook::Workbook wb;
  auto& s = *wb.sheets[0];
  // Excel allows 31 characters in a sheet name and none of those tested below. The cut counts
  // bytes, so it may split a multi-byte character.
  s.name = at(0).substr(0, 31);
  if (s.name.empty() || s.name.find_first_of(":\\/?*[]") != std::string::npos) s.name = "S";
  for (std::size_t i = 0; i < t.size() && i < 64; ++i) {
    auto r = static_cast<std::uint32_t>(i);
    s.set_cell(r, 0, cell::Cell(Value::text(at(i))));
    s.set_cell(r, 1, cell::Cell(Value::text(at(i)), cell::FormulaRef::make(cell::Formula::create(at(i)))));
  }
  features::Comment c;
  c.author = at(1);
  c.text = at(2);
  // The parity of the input size picks the kind of comment, so both kinds are reached.
  c.threaded = size % 2 == 0;
  c.replies = {{at(3), at(4)}};
  c.dates = {at(5)};
  s.comments[CellRef(0, 0)] = c;
  features::Hyperlink h;
  h.target = at(6);
  h.tooltip = at(7);
  s.hyperlinks[CellRef(0, 1)] = h;
  features::Table tab;
  tab.name = at(8);
  // Rows 100 to 102 lie below the at most 64 rows filled above, so the table never overlaps those
  // cells. Its two columns match the two entries in tab.columns.
  tab.range = RangeRef(CellRef(100, 0), CellRef(102, 1));
  tab.header_row = true;
  tab.columns = {features::TableColumn(at(9)), features::TableColumn(at(10))};
  tab.columns[0].formula = at(11);
  tab.style = at(12);
  s.tables.push_back(tab);
  features::Validation v;
  v.ranges = {RangeRef(CellRef(0, 5), CellRef(9, 5))};
  v.kind = features::ValidationKind::List;
  v.f1 = at(13);
  v.input_message = at(14);
  s.validations.push_back(v);
  features::CondFormat cf;
  cf.ranges = {RangeRef(CellRef(0, 6), CellRef(9, 6))};
  features::CfRule::ContainsText ct;
  ct.text = at(15);
  cf.rule.kind = ct;
  s.cond_formats.push_back(cf);
  s.print.header = at(16);
  workbook::DefinedName d;
  d.name = at(17);
  d.formula = at(18);
  d.comment = at(19);
  wb.names.push_back(d);
  wb.props.title = at(20);
  wb.props.company = at(21);
  return wb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Comes first because both the read and from_texts may create formulas.
  cellwright_formula::install_model_syntax();
  auto r = cellwright_xlsx::read::read_xlsx(std::span<const std::uint8_t>(data, size));
  workbook::Workbook wb = r ? std::move(r->workbook) : from_texts(data, size);
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  if (!bytes) {
    // Invalid is the one refusal accepted, since the texts are arbitrary; any other kind of error
    // aborts.
    if (bytes.error().kind() != cellwright_xlsx::IoError::Kind::Invalid) std::abort();
    return 0;
  }
  auto pkg = cellwright_xlsx::package::Package::open(*bytes);
  if (!pkg) std::abort();
  for (const auto& n : pkg->names()) {
    auto part = pkg->read_limited(n, cellwright_xlsx::package::kMaxPartBytes);
    // Two separate failures: the read gave an error, or it gave nothing for a name the package
    // itself listed.
    if (!part || !*part) std::abort();
    check_xml(n, std::string((*part)->begin(), (*part)->end()));
  }
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  // Warnings from the first read are not looked at; only the written package must be free of them.
  if (!back || !back->warnings.empty()) std::abort();
  fuzz_common::check(*back);
  return 0;
}
