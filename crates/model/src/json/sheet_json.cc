#include "cellwright_model/sheet_json.h"

#include "cellwright_core/json/forms.h"
#include "cellwright_model/b64.h"
#include "cellwright_model/features_json.h"
#include "cellwright_model/style_json.h"
#include "common.h"

namespace cellwright_model {

using namespace json_common;
namespace cj = cellwright_core::json;

namespace {

// A JSON object whose keys are decimal numbers in quotes: fn(number, reader) reads each value.
template <class Fn>
bool read_number_map(Reader& r, Fn&& fn) {
  if (r.peek() != Tok::Object) return r.invalid_type("a map");
  if (!r.enter_object()) return false;
  for (;;) {
    std::string_view key;
    const int more = r.next_key(key);
    if (more < 0) return false;
    if (more == 0) break;
    std::uint64_t n = 0;
    if (!cj::parse_number_key(r, key, 0xFFFFFFFFu, "u32", n)) return false;
    if (!fn(static_cast<std::uint32_t>(n))) return false;
  }
  return r.leave_object();
}

void write_number_key(Writer& w, std::uint32_t n) { w.key(std::to_string(n)); }

}  // namespace

// --- cells --------------------------------------------------------------------------------

namespace cell {

void write(Writer& w, const Cell& c) {
  w.begin_object();
  w.key("value");
  cj::write(w, c.value);
  w.key("formula");
  if (c.formula) {
    w.begin_object();
    key_string(w, "text", c.formula->text());
    w.key("array");
    if (c.formula->array()) {
      cj::write(w, *c.formula->array());
    } else {
      w.null();
    }
    w.end_object();
  } else {
    w.null();
  }
  key_uint(w, "style", c.style);
  w.end_object();
}

namespace {
bool read_formula(Reader& r, FormulaRef& out) {
  static constexpr FieldSpec kFields[] = {{"text"}, {"array", Need::Nullable}};
  std::string text;
  std::optional<RangeRef> array;
  if (!cj::read_struct(r, "Formula", kFields, [&](std::size_t i) {
        if (i == 0) return r.read_string(text);
        return read_opt(r, array, [](Reader& rr, RangeRef& x) { return cj::read(rr, x); });
      })) {
    return false;
  }
  out = FormulaRef::make(Formula::stored(std::move(text), array));
  return true;
}
}  // namespace

bool read(Reader& r, Cell& out) {
  static constexpr FieldSpec kFields[] = {{"value"}, {"formula", Need::Nullable}, {"style"}};
  Cell c;
  if (!cj::read_struct(r, "Cell", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return cj::read(r, c.value);
          case 1:
            if (r.peek() == Tok::Null) return r.take_null();
            return read_formula(r, c.formula);
          default:
            return r.read_u(c.style, "u32");
        }
      })) {
    return false;
  }
  out = std::move(c);
  return true;
}

void write(Writer& w, const CellPicture& p) {
  w.begin_object();
  key_string(w, "data", b64::encode(p.data));
  key_string(w, "mime", p.mime);
  key_string(w, "alt", p.alt);
  w.end_object();
}

bool read(Reader& r, CellPicture& out) {
  static constexpr FieldSpec kFields[] = {{"data"}, {"mime"}, {"alt"}};
  CellPicture p;
  if (!cj::read_struct(r, "CellPicture", kFields, [&](std::size_t i) {
        if (i == 0) {
          std::string_view text;
          if (!r.read_string_view(text)) return false;
          auto bytes = b64::decode(text);
          if (!bytes) return r.fail("invalid base64");
          p.data = std::move(*bytes);
          return true;
        }
        return r.read_string(i == 1 ? p.mime : p.alt);
      })) {
    return false;
  }
  out = std::move(p);
  return true;
}

}  // namespace cell

// --- the cell store -----------------------------------------------------------------------

namespace store {

void write(Writer& w, const CellStore& s) {
  w.begin_object();
  w.key("bands");
  w.begin_object();
  for (const auto& [key, band] : s.bands()) {
    if (!band || band->rows.empty()) continue;
    write_number_key(w, key);
    w.begin_object();
    w.key("rows");
    w.begin_object();
    for (const Row& row : band->rows) {
      if (row.empty()) continue;
      write_number_key(w, row.row());
      w.begin_object();
      for (std::uint32_t i = 0; i < row.size(); ++i) {
        write_number_key(w, row.col_at(i));
        cell::write(w, row.cell_at(i));
      }
      w.end_object();
    }
    w.end_object();
    w.end_object();
  }
  w.end_object();
  key_uint(w, "len", s.len());
  w.end_object();
}

namespace {
bool read_band(Reader& r, CellStore& s) {
  static constexpr FieldSpec kFields[] = {{"rows"}};
  return cj::read_struct(r, "Band", kFields, [&](std::size_t) {
    return read_number_map(r, [&](std::uint32_t row) {
      return read_number_map(r, [&](std::uint32_t col) {
        Cell c;
        if (!cell::read(r, c)) return false;
        // Each row goes to its own band, whatever band the text filed it under.
        s.set(row, col, std::move(c));
        return true;
      });
    });
  });
}
}  // namespace

bool read(Reader& r, CellStore& out) {
  static constexpr FieldSpec kFields[] = {{"bands"}, {"len"}};
  CellStore s;
  std::uint64_t len = 0;
  if (!cj::read_struct(r, "CellStore", kFields, [&](std::size_t i) {
        if (i == 0) return read_number_map(r, [&](std::uint32_t) { return read_band(r, s); });
        return r.read_u(len, "u64");  // recounted from the cells read
      })) {
    return false;
  }
  out = std::move(s);
  return true;
}

}  // namespace store

// --- the sheet ----------------------------------------------------------------------------

namespace sheet {

namespace {

constexpr std::array<std::string_view, 3> kVisibility = {"Visible", "Hidden", "VeryHidden"};
constexpr std::array<std::string_view, 3> kViews = {"normal", "pageLayout", "pageBreakPreview"};

void write_lines(Writer& w, const LineMap& lines) {
  w.begin_object();
  for (const auto& [n, info] : lines) {
    write_number_key(w, n);
    features::write(w, info);
  }
  w.end_object();
}

bool read_lines(Reader& r, LineMap& out) {
  LineMap lines;
  if (!read_number_map(r, [&](std::uint32_t n) {
        features::LineInfo info;
        if (!features::read(r, info)) return false;
        lines.insert_or_assign(n, info);
        return true;
      })) {
    return false;
  }
  out = std::move(lines);
  return true;
}

template <class T>
void write_records(Writer& w, const std::vector<T>& v) {
  w.begin_array();
  for (const T& x : v) features::write(w, x);
  w.end_array();
}

template <class T>
bool read_records(Reader& r, std::vector<T>& out) {
  return cj::read_list(r, out, [](Reader& rr, T& x) { return features::read(rr, x); });
}

// The origin stands for "not set": a sheet that never stored its view cells writes it, and
// reads it back as not set.
std::optional<CellRef> origin_as_none(CellRef c) {
  if (c == CellRef(0, 0)) return std::nullopt;
  return c;
}

}  // namespace

namespace picture_map {

void write(Writer& w, const Map& m) {
  w.begin_array();
  for (const auto& [cell, pic] : m) {
    if (!pic) continue;
    w.begin_array();
    cj::write(w, cell);
    cell::write(w, *pic);
    w.end_array();
  }
  w.end_array();
}

bool read(Reader& r, Map& out) {
  std::vector<std::pair<CellRef, CellPicture>> pairs;
  if (!cj::read_list(r, pairs, [](Reader& rr, std::pair<CellRef, CellPicture>& p) {
        return cj::read_pair(
            rr, [&](Reader& x) { return cj::read(x, p.first); },
            [&](Reader& x) { return cell::read(x, p.second); });
      })) {
    return false;
  }
  Map m;
  for (auto& [c, pic] : pairs)
    m.insert_or_assign(c, std::make_shared<const CellPicture>(std::move(pic)));
  out = std::move(m);
  return true;
}

}  // namespace picture_map

void write(Writer& w, const Sheet& s) {
  w.begin_object();
  key_string(w, "name", s.name);
  w.key("cells");
  store::write(w, s.cells);
  if (!s.cell_pictures.empty()) {
    w.key("cell_pictures");
    picture_map::write(w, s.cell_pictures);
  }
  w.key("cols");
  write_lines(w, s.cols);
  w.key("rows");
  write_lines(w, s.rows);
  key_f32(w, "default_col_width", s.default_col_width);
  key_f32(w, "default_row_height", s.default_row_height);
  w.key("merges");
  w.begin_array();
  for (const RangeRef& m : s.merges) cj::write(w, m);
  w.end_array();
  w.key("freeze");
  if (s.freeze) {
    w.begin_array();
    w.uint(s.freeze->row);
    w.uint(s.freeze->col);
    w.end_array();
  } else {
    w.null();
  }
  w.key("tab_color");
  if (s.tab_color) {
    style::write(w, *s.tab_color);
  } else {
    w.null();
  }
  w.key("visibility");
  write_enum(w, s.visibility, kVisibility);
  key_bool(w, "show_gridlines", s.show_gridlines);
  key_bool(w, "show_headings", s.show_headings);
  key_bool(w, "show_formulas", s.show_formulas);
  key_bool(w, "show_zeros", s.show_zeros);
  key_bool(w, "right_to_left", s.right_to_left);
  key_uint(w, "zoom", s.zoom);
  w.key("cond_formats");
  write_records(w, s.cond_formats);
  w.key("validations");
  write_records(w, s.validations);
  w.key("tables");
  write_records(w, s.tables);
  w.key("autofilter");
  if (s.autofilter) {
    features::write(w, *s.autofilter);
  } else {
    w.null();
  }
  w.key("comments");
  cellmap::write(w, s.comments);
  w.key("hyperlinks");
  cellmap::write(w, s.hyperlinks);
  w.key("charts");
  write_records(w, s.charts);
  w.key("images");
  write_records(w, s.images);
  w.key("shapes");
  write_records(w, s.shapes);
  w.key("sparklines");
  write_records(w, s.sparklines);
  w.key("slicers");
  write_records(w, s.slicers);
  w.key("pivots");
  write_records(w, s.pivots);
  w.key("protection");
  if (s.protection) {
    features::write(w, *s.protection);
  } else {
    w.null();
  }
  if (!s.edit_ranges.empty()) {
    w.key("edit_ranges");
    write_records(w, s.edit_ranges);
  }
  w.key("print");
  features::write(w, s.print);
  w.key("view_active");
  cj::write(w, s.view_active.value_or(CellRef(0, 0)));
  w.key("view_top_left");
  cj::write(w, s.view_top_left.value_or(CellRef(0, 0)));
  w.key("view");
  write_enum(w, s.view, kViews);
  w.end_object();
}

bool read(Reader& r, Sheet& out) {
  static constexpr FieldSpec kFields[] = {{"name"},
                                          {"cells"},
                                          {"cell_pictures", Need::Default},
                                          {"cols"},
                                          {"rows"},
                                          {"default_col_width"},
                                          {"default_row_height"},
                                          {"merges"},
                                          {"freeze", Need::Nullable},
                                          {"tab_color", Need::Nullable},
                                          {"visibility"},
                                          {"show_gridlines"},
                                          {"show_headings"},
                                          {"show_formulas"},
                                          {"show_zeros"},
                                          {"right_to_left"},
                                          {"zoom"},
                                          {"cond_formats"},
                                          {"validations"},
                                          {"tables"},
                                          {"autofilter", Need::Nullable},
                                          {"comments"},
                                          {"hyperlinks"},
                                          {"charts"},
                                          {"images"},
                                          {"shapes"},
                                          {"sparklines"},
                                          {"slicers", Need::Default},
                                          {"pivots", Need::Default},
                                          {"protection", Need::Nullable},
                                          {"edit_ranges", Need::Default},
                                          {"print"},
                                          {"view_active"},
                                          {"view_top_left"},
                                          {"view", Need::Default}};
  Sheet s("");
  if (!cj::read_struct(r, "Sheet", kFields, [&](std::size_t i) -> bool {
        switch (i) {
          case 0:
            return r.read_string(s.name);
          case 1:
            return store::read(r, s.cells);
          case 2:
            return picture_map::read(r, s.cell_pictures);
          case 3:
            return read_lines(r, s.cols);
          case 4:
            return read_lines(r, s.rows);
          case 5:
            return r.read_f32(s.default_col_width);
          case 6:
            return r.read_f32(s.default_row_height);
          case 7:
            return cj::read_list(r, s.merges,
                                 [](Reader& rr, RangeRef& x) { return cj::read(rr, x); });
          case 8:
            return read_opt(r, s.freeze, [](Reader& rr, CellRef& c) {
              return cj::read_pair(
                  rr, [&](Reader& x) { return x.read_u(c.row, "u32"); },
                  [&](Reader& x) { return x.read_u(c.col, "u32"); });
            });
          case 9:
            return read_opt(r, s.tab_color,
                            [](Reader& rr, style::Color& c) { return style::read(rr, c); });
          case 10:
            return read_enum(r, s.visibility, kVisibility);
          case 11:
            return r.read_bool(s.show_gridlines);
          case 12:
            return r.read_bool(s.show_headings);
          case 13:
            return r.read_bool(s.show_formulas);
          case 14:
            return r.read_bool(s.show_zeros);
          case 15:
            return r.read_bool(s.right_to_left);
          case 16:
            return r.read_u(s.zoom, "u16");
          case 17:
            return read_records(r, s.cond_formats);
          case 18:
            return read_records(r, s.validations);
          case 19:
            return read_records(r, s.tables);
          case 20:
            return read_opt(r, s.autofilter, [](Reader& rr, features::AutoFilter& f) {
              return features::read(rr, f);
            });
          case 21:
            return cellmap::read(r, s.comments);
          case 22:
            return cellmap::read(r, s.hyperlinks);
          case 23:
            return read_records(r, s.charts);
          case 24:
            return read_records(r, s.images);
          case 25:
            return read_records(r, s.shapes);
          case 26:
            return read_records(r, s.sparklines);
          case 27:
            return read_records(r, s.slicers);
          case 28:
            return read_records(r, s.pivots);
          case 29:
            return read_opt(r, s.protection, [](Reader& rr, features::SheetProtection& p) {
              return features::read(rr, p);
            });
          case 30:
            return read_records(r, s.edit_ranges);
          case 31:
            return features::read(r, s.print);
          case 32:
          case 33: {
            CellRef c;
            if (!cj::read(r, c)) return false;
            (i == 32 ? s.view_active : s.view_top_left) = origin_as_none(c);
            return true;
          }
          default:
            return read_enum(r, s.view, kViews);
        }
      })) {
    return false;
  }
  out = std::move(s);
  return true;
}

}  // namespace sheet

}  // namespace cellwright_model
