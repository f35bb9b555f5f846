// Excel 97-2003 workbooks: the BIFF8 "Workbook" stream of a compound file. FreeXL reads
// the cell values; it lists no defined names, so the globals' NAME records are read here,
// their parsed formulas turned back into the A1 text a link's name holds.
#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "cellwright_xlsx/cfb.h"
#include "impl.h"

namespace plv_pptx_excel_link::xlsx {

namespace {

// What FreeXL would allocate for the sheets' cell grids, as their DIMENSIONS records
// declare them, is bounded before it runs.
constexpr std::uint64_t kMaxXlsCells = 4000000;
constexpr std::size_t kMaxSheets = 1024;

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

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // no pairing across a name's units
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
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
  for (std::size_t i = 0; i < count; ++i) append_utf8(out, wide ? u16(b, at + 2 * i) : b[at + i]);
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
  // FreeXL sizes its tables by what the records declare (a sheet's cell grid by its
  // DIMENSIONS, the shared strings by their count) and reads the stream from start to
  // end: every such record is held to what the bytes can really hold first.
  std::uint64_t cells = 0;
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::uint16_t type = u16(stream, at), len = u16(stream, at + 2);
    if (at + 4 + len > stream.size()) break;
    const auto b = stream.subspan(at + 4, len);
    if (type == 0x0200 && b.size() >= 12) {
      cells += u32(b, 4) * static_cast<std::uint64_t>(u16(b, 10));
      if (cells > kMaxXlsCells) return std::string("the workbook's sheets are too large to read");
    } else if (type == 0x00FC && b.size() >= 8) {
      // A string takes at least three bytes.
      if (u32(b, 4) > stream.size() / 3 || u32(b, 0) > stream.size())
        return std::string("the workbook's shared strings are damaged");
    }
    at += 4u + len;
  }
  return g;
}

std::string freexl_error(int code) {
  return "the .xls file cannot be read (FreeXL error " + std::to_string(code) + ")";
}

}  // namespace

plv_base::Result<XlsxFile::Impl, std::string> open_xls(std::span<const std::uint8_t> bytes) {
  auto compound = cellwright_xlsx::cfb::Compound::open(bytes);
  if (!compound.ok()) return compound.error();
  // FreeXL reads the container again by itself and sizes its buffers by the header's
  // sector counts and the directory's stream sizes: none may claim more than the file.
  const std::uint64_t sectors = bytes.size() / 64;
  for (std::size_t at : {std::size_t{44}, std::size_t{64}, std::size_t{72}})
    if (bytes.size() < 76 || u32(bytes, at) > sectors)
      return std::string("the .xls file's container is damaged");
  for (const auto& entry : compound->directory())
    if (entry.size > bytes.size()) return std::string("the .xls file's container is damaged");
  auto stream = compound->root_stream("Workbook");
  if (!stream.ok()) return stream.error();
  if (!*stream) return std::string("only Excel 97-2003 (BIFF8) workbooks are read");
  PLV_TRY(globals, read_globals(**stream));

  // FreeXL opens files by path: the bytes go into an anonymous memory file.
  const int fd = ::memfd_create("plv-linked-xls", MFD_CLOEXEC);
  if (fd < 0) return std::string("no memory file for the .xls reader");
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (w <= 0) {
      ::close(fd);
      return std::string("no memory file for the .xls reader");
    }
    put += static_cast<std::size_t>(w);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const void* handle = nullptr;
  const int opened = freexl_open(path.c_str(), &handle);
  ::close(fd);
  if (opened != FREEXL_OK) {
    if (handle) freexl_close(handle);
    return freexl_error(opened);
  }
  XlsxFile::Impl impl;
  impl.workbook.sheets.clear();
  impl.names = std::move(globals.names);
  unsigned count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
  for (unsigned i = 0; i < count && i < kMaxSheets; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK ||
        !name)
      continue;
    auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(name);
    unsigned rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) == FREEXL_OK &&
        freexl_worksheet_dimensions(handle, &rows, &cols) == FREEXL_OK) {
      for (unsigned r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
          FreeXL_CellValue v{};
          if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
          using cellwright_core::value::Value;
          switch (v.type) {
            case FREEXL_CELL_INT:
              sheet->cells.set(r, c, {Value::number(v.value.int_value)});
              break;
            case FREEXL_CELL_DOUBLE:
              sheet->cells.set(r, c, {Value::number(v.value.double_value)});
              break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
              if (v.value.text_value && *v.value.text_value)
                sheet->cells.set(r, c, {Value::text(v.value.text_value)});
              break;
            default:
              break;
          }
        }
    }
    impl.workbook.sheets.push_back(std::move(sheet));
  }
  freexl_close(handle);
  return impl;
}

}  // namespace plv_pptx_excel_link::xlsx
