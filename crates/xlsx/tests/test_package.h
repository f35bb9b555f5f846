/*
 * Builds xlsx packages from strings, so a test can state just the XML it cares about. Book gathers
 * the sheets, extra relationships and parts; its bytes() adds the workbook part and the
 * relationship parts and packs them through zip, and read() hands the result to the reader. Text
 * goes into the XML unescaped, so callers must pass names and targets that are already valid
 * there. No content types part is written unless a test adds one.
 */
#pragma once
// Small packages built in memory for the reader tests.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"

namespace test_package {

using Parts = std::vector<std::pair<std::string, std::string>>;

// The bytes of a text, for readers that take a byte buffer.
inline cellwright_xlsx::package::Bytes bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Parts are added in the order given. The outcome of add is discarded, so a part that could not be
// added shows up only in what the reader then finds.
inline cellwright_xlsx::package::Bytes zip(const Parts& parts) {
  cellwright_xlsx::package::ZipOut z;
  for (const auto& [name, text] : parts) (void)z.add(name, text);
  return std::move(z).finish().value();
}

// Ids are numbered rId1, rId2 and so on in list order, and the XML that refers to them relies on
// that. external_mode is raw attribute text put into each relationship, so it must begin with a
// space.
inline std::string rels(const std::vector<std::pair<std::string, std::string>>& type_target,
                        const std::string& external_mode = "") {
  std::string s =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int n = 1;
  for (const auto& [type, target] : type_target) {
    s += "<Relationship Id=\"rId" + std::to_string(n++) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
         "\" Target=\"" + target + "\"" + external_mode + "/>";
  }
  return s + "</Relationships>";
}

// Both namespaces are declared here so that inner may use r:id, as a drawing element does.
inline std::string sheet_xml(const std::string& inner) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
         inner + "</worksheet>";
}

// A workbook of the given worksheets (name, worksheet part text), with optional extra
// workbook relationships (type, target) and parts.
struct Book {
  std::vector<std::pair<std::string, std::string>> sheets;
  std::vector<std::pair<std::string, std::string>> wb_rels;  // after the sheets
  Parts extra;
  std::string workbook_inner;  // placed after <sheets>
  std::string workbook_head;   // placed before <sheets>

  // Sheet i is given rId(i+1) in the workbook part, which matches the numbering in rels only
  // because the sheets are listed first.
  cellwright_xlsx::package::Bytes bytes() const {
    Parts p;
    p.emplace_back("_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}}));
    std::string wb =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        workbook_head + "<sheets>";
    std::vector<std::pair<std::string, std::string>> r;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      wb += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + std::to_string(i + 1) +
            "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
      r.emplace_back("worksheet", "worksheets/sheet" + std::to_string(i + 1) + ".xml");
      p.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheets[i].second);
    }
    wb += "</sheets>" + workbook_inner + "</workbook>";
    // These must follow the sheets or the sheet ids would point at the wrong parts. With two
    // sheets the first entry here becomes rId3.
    for (const auto& x : wb_rels) r.push_back(x);
    p.emplace_back("xl/workbook.xml", wb);
    p.emplace_back("xl/_rels/workbook.xml.rels", rels(r));
    for (const auto& x : extra) p.push_back(x);
    return zip(p);
  }

  cellwright_xlsx::read::ReadResult read(const cellwright_xlsx::read::Options& o = {}) const {
    auto b = bytes();
    auto r = cellwright_xlsx::read::read_xlsx(b, o);
    // A failed read throws with the reader's message, so tests that expect an error call read_xlsx
    // themselves.
    if (!r) throw std::runtime_error(r.error().display());
    return std::move(*r);
  }
};

// One sheet whose sheetData holds `rows` and whose other elements follow it.
inline Book one_sheet(const std::string& rows, const std::string& after = "",
                      const std::string& before = "") {
  Book b;
  // The before text lands ahead of sheetData, inside the worksheet element.
  b.sheets.emplace_back("Sheet1",
                        sheet_xml(before + "<sheetData>" + rows + "</sheetData>" + after));
  return b;
}

// The whole warning must match; part of its text is not enough.
inline bool has_warning(const std::vector<std::string>& w, const std::string& text) {
  for (const auto& x : w)
    if (x == text) return true;
  return false;
}

}  // namespace test_package
