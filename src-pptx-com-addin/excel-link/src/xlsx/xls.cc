// Excel 97-2003 workbooks: the BIFF8 "Workbook" stream of a compound file. The values
// come from the sheets' cell records and the shared strings; the links from the globals'
// NAME records, their parsed formulas turned back into the A1 text a link's name holds.
// (FreeXL, the packaged reader, overruns its buffers on damaged files, so the few records
// a linked range needs are read here, every length checked against the record.)
#include <bit>
#include <cstring>

#include "cellwright_xlsx/cfb.h"
#include "impl.h"
#include "plv_base/utf8.h"

namespace plv_pptx_excel_link::xlsx {

namespace {

constexpr std::size_t kMaxSheets = 1024;
// A BIFF8 sheet's extent.
constexpr std::uint32_t kXlsRows = 65536, kXlsCols = 256;

struct Record {
  std::uint16_t type = 0;
  std::span<const std::uint8_t> body;
};

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) |
         (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

// The records from `at` to the first EOF, or to the stream's end.
std::vector<Record> records(std::span<const std::uint8_t> stream, std::size_t at) {
  std::vector<Record> out;
  while (at + 4 <= stream.size()) {
    const std::uint16_t type = u16(stream, at), len = u16(stream, at + 2);
    if (at + 4 + len > stream.size()) break;
    out.push_back({type, stream.subspan(at + 4, len)});
    at += 4u + len;
    if (type == 0x000A) break;
  }
  return out;
}

// `count` characters after a flags byte at `at`: one byte each (Latin-1) or, with the
// flag's low bit, UTF-16 units. None when the record ends first.
std::optional<std::string> chars(std::span<const std::uint8_t> b, std::size_t at,
                                 std::size_t count) {
  if (at >= b.size()) return std::nullopt;
  const bool wide = b[at] & 1;
  ++at;
  if (at + count * (wide ? 2 : 1) > b.size()) return std::nullopt;
  std::string out;
  // A name's units are not paired: a surrogate is written as U+FFFD.
  for (std::size_t i = 0; i < count; ++i)
    plv_base::utf8::append(out, wide ? u16(b, at + 2 * i) : b[at + i]);
  return out;
}

std::string cell_text(std::uint16_t row, std::uint16_t col) {
  return "$" + a1::col_name(col & 0x3FFF) + "$" + std::to_string(row + 1u);
}

// A name's parsed formula as text: one 3-D reference or area, a deleted one, or a string
// constant; anything else reads as no range.
std::string formula_text(std::span<const std::uint8_t> rgce,
                         const std::vector<std::uint16_t>& externsheet,
                         const std::vector<std::string>& sheets) {
  if (rgce.empty()) return "=";
  const std::uint8_t ptg = rgce[0];
  const auto sheet_of = [&](std::uint16_t ixti) -> std::optional<std::string> {
    if (ixti >= externsheet.size() || externsheet[ixti] >= sheets.size()) return std::nullopt;
    return a1::quote_sheet(sheets[externsheet[ixti]]);
  };
  switch (ptg) {
    case 0x3A:
    case 0x5A:
    case 0x7A:
      if (rgce.size() == 7) {
        const auto sheet = sheet_of(u16(rgce, 1));
        return sheet ? "=" + *sheet + "!" + cell_text(u16(rgce, 3), u16(rgce, 5)) : "=#REF!";
      }
      break;
    case 0x3B:
    case 0x5B:
    case 0x7B:
      if (rgce.size() == 11) {
        const auto sheet = sheet_of(u16(rgce, 1));
        return sheet ? "=" + *sheet + "!" + cell_text(u16(rgce, 3), u16(rgce, 7)) + ":" +
                           cell_text(u16(rgce, 5), u16(rgce, 9))
                     : "=#REF!";
      }
      break;
    case 0x3C:
    case 0x5C:
    case 0x7C:
    case 0x3D:
    case 0x5D:
    case 0x7D:
      return "=#REF!";
    case 0x17:
      if (rgce.size() >= 2)
        if (auto s = chars(rgce, 2, rgce[1]);
            s && 3 + rgce[1] * ((rgce[2] & 1) ? 2u : 1u) == rgce.size())
          return "=\"" + *s + "\"";
      break;
    default:
      break;
  }
  return "=?";
}

struct Globals {
  std::vector<std::pair<std::string, std::uint32_t>> sheets;  // name, substream offset
  std::vector<std::pair<std::string, std::string>> names;
};

plv_base::Result<Globals, std::string> read_globals(std::span<const std::uint8_t> stream) {
  const auto recs = records(stream, 0);
  if (recs.empty() || recs[0].type != 0x0809 || recs[0].body.size() < 4 ||
      u16(recs[0].body, 0) != 0x0600)
    return std::string("only Excel 97-2003 (BIFF8) workbooks are read");
  Globals g;
  std::vector<std::uint16_t> externsheet;
  struct RawName {
    std::string name;
    std::span<const std::uint8_t> rgce;
  };
  std::vector<RawName> raw;
  for (const Record& r : recs) {
    const auto b = r.body;
    if (r.type == 0x0085 && b.size() >= 8) {
      if (g.sheets.size() >= kMaxSheets) return std::string("the workbook has too many sheets");
      auto name = chars(b, 7, b[6]);
      if (!name) return std::string("a sheet's name is damaged");
      // Only worksheets hold cells; chart and macro sheets keep their place in the order.
      g.sheets.emplace_back(std::move(*name), (b[5] & 0x0F) == 0 ? u32(b, 0) : 0xFFFFFFFFu);
    } else if (r.type == 0x0017 && b.size() >= 2) {
      const std::size_t n = u16(b, 0);
      for (std::size_t i = 0; i < n && 2 + 6 * i + 6 <= b.size(); ++i)
        externsheet.push_back(u16(b, 2 + 6 * i + 2));
    } else if (r.type == 0x0018 && b.size() >= 14) {
      const std::uint16_t flags = u16(b, 0);
      const std::size_t cch = b[3], cce = u16(b, 4);
      if (flags & 0x0020) continue;  // a built-in name such as Print_Area
      auto name = chars(b, 14, cch);
      if (!name) continue;
      const std::size_t at = 15 + cch * ((b[14] & 1) ? 2 : 1);
      if (at + cce > b.size()) continue;
      raw.push_back({std::move(*name), b.subspan(at, cce)});
    }
  }
  std::vector<std::string> sheet_names;
  for (const auto& s : g.sheets) sheet_names.push_back(s.first);
  for (const RawName& n : raw)
    g.names.emplace_back(n.name, formula_text(n.rgce, externsheet, sheet_names));
  return g;
}

// The shared strings: the SST record and its CONTINUE records, where a string's
// characters may break into the next record, which then starts with a new flags byte.
class Pieces {
 public:
  void add(std::span<const std::uint8_t> part) { parts_.push_back(part); }
  bool next_part() {
    if (part_ + 1 >= parts_.size()) return false;
    ++part_;
    pos_ = 0;
    return true;
  }
  bool at_end_of_part() const { return part_ >= parts_.size() || pos_ >= parts_[part_].size(); }
  std::optional<std::uint8_t> byte() {
    if (at_end_of_part() && !next_part()) return std::nullopt;
    return parts_[part_][pos_++];
  }
  std::optional<std::uint32_t> le(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      auto b = byte();
      if (!b) return std::nullopt;
      v |= static_cast<std::uint32_t>(*b) << (8 * i);
    }
    return v;
  }
  bool skip(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i)
      if (!byte()) return false;
    return true;
  }
  // One XLUnicodeRichExtendedString.
  std::optional<std::string> string() {
    auto cch = le(2);
    auto flags = byte();
    if (!cch || !flags) return std::nullopt;
    std::uint32_t runs = 0, ext = 0;
    if (*flags & 0x08) {
      auto r = le(2);
      if (!r) return std::nullopt;
      runs = *r;
    }
    if (*flags & 0x04) {
      auto e = le(4);
      if (!e) return std::nullopt;
      ext = *e;
    }
    bool wide = *flags & 1;
    std::string out;
    for (std::uint32_t i = 0; i < *cch; ++i) {
      if (at_end_of_part()) {
        if (!next_part()) return std::nullopt;
        auto f = byte();
        if (!f) return std::nullopt;
        wide = *f & 1;
      }
      auto c = le(wide ? 2 : 1);
      if (!c) return std::nullopt;
      plv_base::utf8::append(out, *c);
    }
    if (!skip(4ull * runs) || !skip(ext)) return std::nullopt;
    return out;
  }

 private:
  std::vector<std::span<const std::uint8_t>> parts_;
  std::size_t part_ = 0, pos_ = 0;
};

std::vector<std::string> shared_strings(const std::vector<Record>& globals) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    if (globals[i].type != 0x00FC || globals[i].body.size() < 8) continue;
    Pieces pieces;
    pieces.add(globals[i].body.subspan(8));
    for (std::size_t j = i + 1; j < globals.size() && globals[j].type == 0x003C; ++j)
      pieces.add(globals[j].body);
    // The count may lie; the strings end where the bytes do.
    const std::uint32_t unique = u32(globals[i].body, 4);
    for (std::uint32_t n = 0; n < unique; ++n) {
      auto s = pieces.string();
      if (!s) break;
      out.push_back(std::move(*s));
    }
    break;
  }
  return out;
}

double rk_number(std::uint32_t rk) {
  double v = 0;
  if (rk & 2) {
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    v = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
  }
  return rk & 1 ? v / 100 : v;
}

// A sheet's cells from its records: numbers, shared and inline texts, logicals, errors
// and the values formulas last computed.
void read_cells(std::span<const std::uint8_t> stream, std::uint32_t offset,
                const std::vector<std::string>& strings, cellwright_model::sheet::Sheet& sheet) {
  using cellwright_core::value::Value;
  const auto put = [&sheet](std::uint32_t row, std::uint32_t col, Value v) {
    if (row < kXlsRows && col < kXlsCols) sheet.cells.set(row, col, {std::move(v)});
  };
  // A formula whose value is text gives it in the STRING record that follows.
  bool text_due = false;
  std::uint32_t due_row = 0, due_col = 0;
  for (const Record& r : records(stream, offset)) {
    const auto b = r.body;
    if (r.type == 0x0207 && text_due && b.size() >= 3) {
      if (auto t = chars(b, 2, u16(b, 0))) put(due_row, due_col, Value::text(std::move(*t)));
      text_due = false;
      continue;
    }
    text_due = false;
    if (b.size() < 6) continue;
    const std::uint32_t row = u16(b, 0), col = u16(b, 2);
    switch (r.type) {
      case 0x0203:  // NUMBER
        if (b.size() >= 14) {
          std::uint64_t bits = 0;
          for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[6 + static_cast<std::size_t>(i)];
          put(row, col, Value::number(std::bit_cast<double>(bits)));
        }
        break;
      case 0x027E:  // RK
        if (b.size() >= 10) put(row, col, Value::number(rk_number(u32(b, 6))));
        break;
      case 0x00BD:  // MULRK: one row, a run of columns
        for (std::size_t at = 4, c = col; at + 6 <= b.size() - 2; at += 6, ++c)
          put(row, static_cast<std::uint32_t>(c), Value::number(rk_number(u32(b, at + 2))));
        break;
      case 0x00FD:  // LABELSST
        if (b.size() >= 10 && u32(b, 6) < strings.size() && !strings[u32(b, 6)].empty())
          put(row, col, Value::text(strings[u32(b, 6)]));
        break;
      case 0x0204:  // LABEL
        if (b.size() >= 9)
          if (auto t = chars(b, 8, u16(b, 6)); t && !t->empty()) put(row, col, Value::text(*t));
        break;
      case 0x0205:  // BOOLERR
        if (b.size() >= 8)
          put(row, col,
              b[7] ? Value::error(cellwright_core::value::CellError::NA)
                   : Value::boolean(b[6] != 0));
        break;
      case 0x0006:  // FORMULA and the value it last gave
        if (b.size() >= 14) {
          if (u16(b, 12) != 0xFFFF) {
            std::uint64_t bits = 0;
            for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[6 + static_cast<std::size_t>(i)];
            put(row, col, Value::number(std::bit_cast<double>(bits)));
          } else if (b[6] == 0) {
            text_due = true;
            due_row = row;
            due_col = col;
          } else if (b[6] == 1) {
            put(row, col, Value::boolean(b[8] != 0));
          } else if (b[6] == 2) {
            put(row, col, Value::error(cellwright_core::value::CellError::NA));
          }
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

plv_base::Result<XlsxFile::Impl, std::string> open_xls(std::span<const std::uint8_t> bytes) {
  auto compound = cellwright_xlsx::cfb::Compound::open(bytes);
  if (!compound.ok()) return compound.error();
  auto stream = compound->root_stream("Workbook");
  if (!stream.ok()) return stream.error();
  if (!*stream) return std::string("only Excel 97-2003 (BIFF8) workbooks are read");
  PLV_TRY(globals, read_globals(**stream));

  const auto globals_records = records(**stream, 0);
  const std::vector<std::string> strings = shared_strings(globals_records);
  XlsxFile::Impl impl;
  impl.workbook.sheets.clear();
  impl.names = std::move(globals.names);
  for (const auto& [name, offset] : globals.sheets) {
    auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(name);
    if (offset != 0xFFFFFFFFu && offset < (*stream)->size())
      read_cells(**stream, offset, strings, *sheet);
    impl.workbook.sheets.push_back(std::move(sheet));
  }
  return impl;
}

}  // namespace plv_pptx_excel_link::xlsx
