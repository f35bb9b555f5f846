/*
 * Builds binary workbooks in memory for the import tests, from single little-endian numbers up to
 * a zipped package. The number and string helpers append to a byte string, rec() puts a type and
 * size in front of such a payload, and the cell, row and sheet helpers return finished records to
 * be joined with +. package() wraps the sheet parts with a workbook part, content types and
 * relationships, and can swap any part for other bytes. Order, ranges and indexes are not checked
 * here, so a test can lay out a damaged file with the same calls as a good one.
 */
#pragma once
// A small binary workbook writer for the tests: records laid out byte by byte, and the package
// around them. Nothing in the library writes binary workbooks, so the import is checked
// against files whose every byte the test controls, and LibreOffice reads what this writes.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "test_package.h"

namespace xlsb_writer {

using Bytes = std::string;

inline void u8(Bytes& b, std::uint8_t v) { b.push_back(static_cast<char>(v)); }
inline void u16(Bytes& b, std::uint16_t v) {
  // The low byte goes first: 300 is 0x012C and is written 2C 01. Shifting the value, instead of
  // copying its memory, gives the same bytes on any host.
  for (int k = 0; k < 2; ++k) b.push_back(static_cast<char>(v >> (8 * k)));
}
inline void u32(Bytes& b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>(v >> (8 * k)));
}
inline void f64(Bytes& b, double d) {
  std::uint64_t bits;
  // Copying the bytes is the defined way to get at the bit pattern of a double; reading it through
  // a pointer of another type is not.
  std::memcpy(&bits, &d, sizeof d);
  for (int k = 0; k < 8; ++k) b.push_back(static_cast<char>(bits >> (8 * k)));
}
// An XLWideString of ASCII or Latin-1 text (one UTF-16 unit per byte).
inline void wstr(Bytes& b, const std::string& s) {
  u32(b, static_cast<std::uint32_t>(s.size()));
  // Without the cast, a byte such as 0xE9 would be negative where char is signed and would widen
  // to 0xFFE9 instead of 0x00E9.
  for (const char c : s) u16(b, static_cast<unsigned char>(c));
}
// Takes raw UTF-16 units, so it can write surrogate pairs and also a lone half, which wstr()
// cannot produce. The count is in units, not bytes.
inline void units(Bytes& b, const std::vector<std::uint16_t>& us) {
  u32(b, static_cast<std::uint32_t>(us.size()));
  for (auto u : us) u16(b, u);
}

// One record: its type in one or two bytes, its size in up to four, then the payload.
inline Bytes rec(std::uint16_t type, const Bytes& payload = {}) {
  Bytes out;
  if (type < 0x80) {
    u8(out, static_cast<std::uint8_t>(type));
  } else {
    // The low seven bits go first, with the top bit set to say that a second byte follows. Type
    // 159 is 0x9F: the first byte is 0x1F | 0x80 = 0x9F and the second is 159 >> 7 = 1.
    u8(out, static_cast<std::uint8_t>((type & 0x7F) | 0x80));
    u8(out, static_cast<std::uint8_t>(type >> 7));
  }
  std::uint32_t n = static_cast<std::uint32_t>(payload.size());
  // The size is written seven bits at a time, lowest first, with the top bit set on every byte but
  // the last. A payload of 300 bytes gives AC 02: 300 & 0x7F is 0x2C, marked as 0xAC, and 2
  // remains. Four groups hold 28 bits, so a payload has to stay below 2^28 bytes.
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t low = n & 0x7F;
    n >>= 7;
    if (n == 0 || i == 3) {
      u8(out, low);
      break;
    }
    u8(out, static_cast<std::uint8_t>(low | 0x80));
  }
  return out + payload;
}

inline Bytes row(std::uint32_t r) {
  Bytes p;
  u32(p, r);
  u32(p, 0);    // style
  u16(p, 300);  // height in twips
  u8(p, 0);     // flags
  u16(p, 0);
  u32(p, 0);  // no spans
  return rec(0, p);
}
// The start shared by the cell records: a zero-based column, then a zero word. The row is not part
// of it; a cell belongs to the last row record before it.
inline Bytes cell_head(std::uint32_t col) {
  Bytes p;
  u32(p, col);
  u32(p, 0);
  return p;
}
inline Bytes real(std::uint32_t col, double d) {
  Bytes p = cell_head(col);
  f64(p, d);
  return rec(5, p);
}
// The value is written as given, so the caller sets the two flag bits at its low end.
inline Bytes rk(std::uint32_t col, std::uint32_t v) {
  Bytes p = cell_head(col);
  u32(p, v);
  return rec(2, p);
}
inline Bytes str(std::uint32_t col, const std::string& s) {
  Bytes p = cell_head(col);
  wstr(p, s);
  return rec(6, p);
}
// The index counts from zero into the shared-string list and may point past its end, which one
// test relies on.
inline Bytes isst(std::uint32_t col, std::uint32_t i) {
  Bytes p = cell_head(col);
  u32(p, i);
  return rec(7, p);
}
inline Bytes boolean(std::uint32_t col, bool v) {
  Bytes p = cell_head(col);
  u8(p, v ? 1 : 0);
  return rec(4, p);
}
inline Bytes error(std::uint32_t col, std::uint8_t code) {
  Bytes p = cell_head(col);
  u8(p, code);
  return rec(3, p);
}
// A formula cell with a saved number: a token stream of one PtgInt-free constant, skipped.
inline Bytes fmla_num(std::uint32_t col, double d) {
  Bytes p = cell_head(col);
  f64(p, d);
  u16(p, 0);
  // This is the length in bytes of the token stream that follows and has to change with it. The
  // zero after the tokens is the length of their extra data, of which there is none.
  u32(p, 3);
  p += std::string("\x1E\x01\x00", 3);  // PtgInt 1
  u32(p, 0);
  return rec(9, p);
}
// Both rows come before both columns, unlike the order in a cell reference. The ends are
// inclusive, and reversed ones are written as they stand.
inline Bytes merge(std::uint32_t r1, std::uint32_t r2, std::uint32_t c1, std::uint32_t c2) {
  Bytes p;
  u32(p, r1);
  u32(p, r2);
  u32(p, c1);
  u32(p, c2);
  return rec(176, p);
}

// A worksheet part around the given records of its sheet data, with records after it.
inline Bytes sheet(const Bytes& data, const Bytes& after = {}) {
  // Records such as merges belong in `after`, since the import refuses them between the start
  // (145) and end (146) of the sheet data.
  return rec(129) + rec(145) + data + rec(146) + after + rec(130);
}

inline Bytes bundle_sheet(std::uint32_t visibility, std::uint32_t id, const std::string* rel,
                          const std::string& name) {
  Bytes p;
  u32(p, visibility);
  u32(p, id);
  if (rel != nullptr) {
    wstr(p, *rel);
  } else {
    // A length of all ones marks a null string, which differs from an empty string with length
    // zero.
    u32(p, 0xFFFFFFFFu);
  }
  wstr(p, name);
  return rec(156, p);
}

inline Bytes shared_strings(const std::vector<std::string>& items) {
  Bytes head;
  u32(head, static_cast<std::uint32_t>(items.size()));
  u32(head, static_cast<std::uint32_t>(items.size()));
  Bytes out = rec(159, head);
  for (const auto& s : items) {
    Bytes p;
    // The zero flag byte says that neither formatting runs nor phonetic text follow the string.
    u8(p, 0);
    wstr(p, s);
    out += rec(19, p);
  }
  return out + rec(160);
}

// The part holds a complete worksheet as sheet() returns it, not just the cell records.
struct Sheet {
  std::string name;
  Bytes part;
  std::uint32_t visibility = 0;
};

// A whole package; `workbook_extra` goes after the sheet list.
inline cellwright_xlsx::package::Bytes package(const std::vector<Sheet>& sheets,
                                               const std::vector<std::string>& strings = {},
                                               const Bytes& workbook_extra = {},
                                               test_package::Parts replace = {}) {
  std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Override PartName=\"/xl/workbook.bin\" ContentType=\"application/vnd.ms-excel.main\"/>";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  Bytes book = rec(131) + rec(143);
  test_package::Parts parts;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Ids and part names count from one in list order, and the workbook entry, relationship and
    // content type must agree on them.
    const std::string id = "rId" + std::to_string(i + 1);
    const std::string part = "worksheets/sheet" + std::to_string(i + 1) + ".bin";
    types += "<Override PartName=\"/xl/" + part +
             "\" ContentType=\"application/vnd.ms-excel.worksheet\"/>";
    rels += "<Relationship Id=\"" + id +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "worksheet\" Target=\"" +
            part + "\"/>";
    book +=
        bundle_sheet(sheets[i].visibility, static_cast<std::uint32_t>(i + 1), &id, sheets[i].name);
    parts.emplace_back("xl/" + part, sheets[i].part);
  }
  book += rec(144) + workbook_extra + rec(132);
  if (!strings.empty()) {
    types +=
        "<Override PartName=\"/xl/sharedStrings.bin\" "
        "ContentType=\"application/vnd.ms-excel.sharedStrings\"/>";
    rels +=
        "<Relationship Id=\"rIdS\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "sharedStrings\" Target=\"sharedStrings.bin\"/>";
    parts.emplace_back("xl/sharedStrings.bin", shared_strings(strings));
  }
  types += "</Types>";
  rels += "</Relationships>";
  test_package::Parts all = {
      {"[Content_Types].xml", types},
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"},
      {"xl/workbook.bin", book},
      {"xl/_rels/workbook.bin.rels", rels}};
  all.insert(all.end(), parts.begin(), parts.end());
  // Replacements go by exact part name and come last, so they win over generated parts. A name
  // that matches nothing is added as a new part, without a content type or relationship of its
  // own.
  for (auto& [name, text] : replace) {
    bool found = false;
    for (auto& p : all) {
      if (p.first == name) {
        p.second = text;
        found = true;
      }
    }
    if (!found) all.emplace_back(name, text);
  }
  return test_package::zip(all);
}

}  // namespace xlsb_writer
