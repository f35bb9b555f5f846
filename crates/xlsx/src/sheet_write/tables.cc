// Table parts: which tables are written, the names of their columns (also written into the
// header cells), their names as the format allows them and the part texts.

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <string>
#include <unordered_set>

#include "cellwright_core/cell_ref.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/xml.h"
#include "internal.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::sheet_write {

using namespace cellwright_model;
using features::Table;
using features::TotalsFn;

namespace {

// Full Unicode lower-casing (root locale); invalid UTF-8 reads as U+FFFD.
std::string unicode_lower(std::string_view text) {
  // ICU's case functions work on UTF-16, so the text is recoded first. A code point above U+FFFF
  // becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
  std::u16string in;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = plv_base::utf8::decode(text, pos);
    if (c >= 0x10000) {
      c -= 0x10000;
      in.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      in.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      in.push_back(static_cast<char16_t>(c));
    }
  }
  std::u16string out(in.size() * 2 + 4, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                           reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()),
                           "", &err);
  // Lower-casing can lengthen text. On overflow ICU returns the length it needs, so a second call
  // with that size plus a terminator fits.
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n) + 1, u'\0');
    err = U_ZERO_ERROR;
    n = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                     reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), "",
                     &err);
  }
  // If ICU fails, the text comes back as it was, and comparisons on it are then case-sensitive.
  if (U_FAILURE(err)) return std::string(text);
  out.resize(static_cast<std::size_t>(n));
  std::string s;
  for (std::size_t i = 0; i < out.size(); ++i) {
    char32_t c = out[i];
    // Joins a surrogate pair back into one code point, so that it is appended as a single UTF-8
    // sequence.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < out.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (out[i + 1] - 0xDC00);
      ++i;
    }
    plv_base::utf8::append(s, c);
  }
  return s;
}

bool letter_or_number(char32_t c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}
bool letter(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0; }

// False for a table whose totals row is its only row. plan_tables drops such a table, so it gets
// no part, no id and no header texts.
bool written(const Table& t) {
  return !(t.totals_row && t.range.start.row == t.range.end.row);
}

std::string_view totals_name(TotalsFn f) {
  switch (f) {
    case TotalsFn::Average: return "average";
    case TotalsFn::Count: return "count";
    case TotalsFn::CountNums: return "countNums";
    case TotalsFn::Max: return "max";
    case TotalsFn::Min: return "min";
    case TotalsFn::Sum: return "sum";
    case TotalsFn::StdDev: return "stdDev";
    case TotalsFn::Var: return "var";
    case TotalsFn::Custom: return "custom";
    case TotalsFn::None: break;
  }
  // None gives an empty text; table_parts handles None before it calls this.
  return {};
}

}  // namespace

// Gives one name per column of the range, whose ends are inclusive: B to D gives 3. The range
// decides the number, so stored columns beyond it are ignored, and missing or blank names become
// "Column" with the 1-based position.
std::vector<std::string> table_columns(const Table& t) {
  std::uint32_t width = t.range.end.col - t.range.start.col + 1;
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  names.reserve(width);
  for (std::uint32_t i = 0; i < width; ++i) {
    std::string name;
    if (i < t.columns.size() && !plv_base::utf8::trim_white_space(t.columns[i].name).empty())
      name = t.columns[i].name;
    else
      name = "Column" + std::to_string(i + 1);
    std::string low = unicode_lower(name);
    // Names must be unique regardless of case. The first holder keeps its name and later ones get
    // the lowest free number from 2: "Sales", "sales", "SALES" become "Sales", "sales2", "SALES3".
    // Generated names count as taken too, so "A", "A", "A2" become "A", "A2", "A22".
    if (taken.count(low)) {
      for (std::uint64_t k = 2;; ++k) {
        std::string cand = name + std::to_string(k);
        std::string cl = unicode_lower(cand);
        if (!taken.count(cl)) {
          name = cand;
          low = cl;
          break;
        }
      }
    }
    taken.insert(low);
    names.push_back(std::move(name));
  }
  return names;
}

std::string table_name(std::string_view name, std::uint32_t id) {
  std::string s;
  std::size_t pos = 0;
  bool first = true;
  char32_t first_char = 0;
  while (pos < name.size()) {
    char32_t c = plv_base::utf8::decode(name, pos);
    // A backslash is kept only in first place. An underscore fails this test but is replaced by
    // itself.
    bool keep = letter_or_number(c) || c == '.' || (first && c == '\\');
    if (!keep) c = '_';
    if (first) first_char = c;
    plv_base::utf8::append(s, c);
    first = false;
  }
  // The first character is judged after replacement: " Sales" passes as "_Sales", while "2024"
  // falls back to the name made from the id.
  bool bad = s.empty() || !(letter(first_char) || first_char == '_' || first_char == '\\');
  if (!bad) {
    auto a1 = cellwright_core::addr::parse_a1_prefix(s);
    // A name that reads as a cell address to its end, such as "AB12", would be ambiguous in
    // formulas; one with text left over, such as "AB12_x", is kept.
    if (a1 && a1->rest.empty()) bad = true;
  }
  if (bad) return "Table" + std::to_string(id);
  return s;
}

namespace detail {

std::vector<TablePlan> plan_tables(const sheet::Sheet& sh, write::Out& out) {
  std::vector<TablePlan> plans;
  // The ids are only foreseen here; table_parts advances the shared counter later. A fallback name
  // such as "Table7" matches the id in its part as long as the plans are written in this order and
  // nothing else takes table ids in between.
  std::uint32_t next_id = out.counters.table_ids;
  for (const Table& t : sh.tables) {
    if (!written(t)) continue;
    TablePlan p;
    // The plan points into the sheet, so the sheet's table list must stay alive and unchanged
    // until table_parts is done.
    p.table = &t;
    p.columns = table_columns(t);
    std::string base = table_name(t.name, ++next_id);
    std::string name = base;
    // Each try adds the number to the base name, not to the previous try: "Sales", "Sales2",
    // "Sales3". The chosen name is recorded in `out`, so later calls sharing it avoid it too.
    for (std::uint64_t k = 2; out.table_names.count(plv_base::ascii::lower(name)); ++k)
      name = base + std::to_string(k);
    out.table_names.insert(plv_base::ascii::lower(name));
    p.name = std::move(name);
    plans.push_back(std::move(p));
  }
  return plans;
}

// Uses the planned names rather than the stored ones, because Excel expects a header cell's text
// to equal its column's name. Where two tables claim one cell, the later plan wins.
std::map<CellRef, std::string> header_texts(const std::vector<TablePlan>& plans) {
  std::map<CellRef, std::string> h;
  for (const TablePlan& p : plans) {
    if (!p.table->header_row) continue;
    const RangeRef& r = p.table->range;
    for (std::size_t i = 0; i < p.columns.size(); ++i)
      h.insert_or_assign(CellRef(r.start.row, r.start.col + static_cast<std::uint32_t>(i)), p.columns[i]);
  }
  return h;
}

std::string table_parts(const std::vector<TablePlan>& plans, write::Rels& rels, write::Out& out) {
  if (plans.empty()) return {};
  std::string parts;
  for (const TablePlan& p : plans) {
    const Table& t = *p.table;
    // Part numbers and table ids are separate counters: the first names the file, the second fills
    // the id attribute.
    std::uint32_t n = ++out.counters.table_parts;
    std::uint32_t id = ++out.counters.table_ids;
    std::string name = xml::esc_attr(p.name);
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"" +
        std::to_string(id) + "\" name=\"" + name + "\" displayName=\"" + name + "\" ref=\"" +
        t.range.a1() + "\"";
    if (!t.header_row) s += " headerRowCount=\"0\"";
    s += t.totals_row ? " totalsRowCount=\"1\"" : " totalsRowShown=\"0\"";
    if (t.table_type) s += " tableType=\"" + xml::esc_attr(*t.table_type) + "\"";
    if (t.connection_id) s += " connectionId=\"" + std::to_string(*t.connection_id) + "\"";
    s += ">";
    if (t.header_row && t.filter_button) {
      RangeRef fr = t.range;
      // The filter covers the header and data but not the totals row: A1:C10 becomes A1:C9. Only
      // the copy is changed; the table's ref keeps the whole range.
      if (t.totals_row && fr.end.row > fr.start.row) --fr.end.row;
      s += autofilter_xml(fr, t.filter, out);
    }
    s += "<tableColumns count=\"" + std::to_string(p.columns.size()) + "\">";
    for (std::size_t i = 0; i < p.columns.size(); ++i) {
      // Null for a column the range has but the table does not describe; it is still written, with
      // its id and name alone.
      const features::TableColumn* col = i < t.columns.size() ? &t.columns[i] : nullptr;
      s += "<tableColumn id=\"" + std::to_string(i + 1) + "\"";
      if (col && col->unique_name) s += " uniqueName=\"" + xml::esc_attr(*col->unique_name) + "\"";
      s += " name=\"" + xml::esc_attr(xml::encode_xstring(p.columns[i])) + "\"";
      // Child elements are gathered apart because attributes are still being added to the open
      // tag; whether any exist decides how the tag is closed.
      std::string children;
      if (col) {
        if (t.totals_row) {
          // The totals label has two uses: plain text when there is no function, and the formula
          // itself when the function is Custom. With a built-in function such as Sum it is not
          // written.
          if (col->totals == TotalsFn::None) {
            if (col->totals_label) s += " totalsRowLabel=\"" + xml::esc_attr(*col->totals_label) + "\"";
          } else {
            s += " totalsRowFunction=\"" + std::string(totals_name(col->totals)) + "\"";
          }
        }
        // The schema fixes the order of these children: column formula, totals formula, XML
        // mapping.
        if (col->formula && !col->formula->empty())
          children += "<calculatedColumnFormula>" + xml::esc(fmla::text_to_file(*col->formula)) +
                      "</calculatedColumnFormula>";
        if (col->totals == TotalsFn::Custom && t.totals_row && col->totals_label)
          children += "<totalsRowFormula>" + xml::esc(fmla::text_to_file(*col->totals_label)) +
                      "</totalsRowFormula>";
        if (col->xml) {
          children += "<xmlColumnPr mapId=\"" + std::to_string(col->xml->map_id) + "\" xpath=\"" +
                      xml::esc_attr(col->xml->xpath) + "\"";
          if (col->xml->denormalized) children += " denormalized=\"1\"";
          children += " xmlDataType=\"" + xml::esc_attr(col->xml->data_type) + "\"/>";
        }
      }
      s += children.empty() ? "/>" : ">" + children + "</tableColumn>";
    }
    s += "</tableColumns>";
    // A table without a style name (as other programs write their filtered ranges) stays
    // plain: it gets no name here, and no element at all when no option is set either, so
    // the saved file shows it as it was read instead of gaining a style nobody chose.
    const bool any_option = t.first_col || t.last_col || t.banded_rows || t.banded_cols;
    if (!t.style.empty() || any_option) {
      s += "<tableStyleInfo";
      if (!t.style.empty()) s += " name=\"" + xml::esc_attr(t.style) + "\"";
      s += std::string(" showFirstColumn=\"") + (t.first_col ? "1" : "0") + "\" showLastColumn=\"" +
           (t.last_col ? "1" : "0") + "\" showRowStripes=\"" + (t.banded_rows ? "1" : "0") +
           "\" showColumnStripes=\"" + (t.banded_cols ? "1" : "0") + "\"/>";
    }
    s += "</table>";
    std::string part = "xl/tables/table" + std::to_string(n) + ".xml";
    out.part(part, "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml", std::move(s));
    // The relationship target is relative to the sheet's folder, while the part name above starts
    // at the package root; both must carry the same number.
    parts += "<tablePart r:id=\"" + rels.add("table", "../tables/table" + std::to_string(n) + ".xml") + "\"/>";
  }
  return "<tableParts count=\"" + std::to_string(plans.size()) + "\">" + parts + "</tableParts>";
}

}  // namespace detail

}  // namespace cellwright_xlsx::sheet_write
