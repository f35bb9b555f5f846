#include "cellwright_model/sheet_json.h"

#include "cellwright_model/features_json.h"
#include "cellwright_model/style_json.h"
#include "common.h"

namespace cellwright_model {

using namespace json_common;
namespace cj = cellwright_core::json;

// --- cells --------------------------------------------------------------------------------

namespace cell {

namespace {

// The stored form of a formula: its text and, for an array formula, the range it fills.
struct FormulaText {
  std::string text;
  std::optional<RangeRef> array;
};

template <class V>
void fields(V& v, FormulaText& f) {
  v("text", f.text);
  v("array", f.array, nullable);
}

// A cell's formula: null when it has none.
struct FormulaForm {
  static bool read(Reader& r, FormulaRef& out) {
    if (r.peek() == Tok::Null) return r.take_null();
    FormulaText f;
    if (!cj::read_record(r, "Formula", f)) return false;
    out = FormulaRef::make(Formula::stored(std::move(f.text), f.array));
    return true;
  }
  static void write(Writer& w, const FormulaRef& f) {
    if (!f) {
      w.null();
      return;
    }
    cj::write_record(w, FormulaText{f->text(), f->array()});
  }
};
constexpr FormulaForm formula_form{};

}  // namespace

template <class V>
void fields(V& v, Cell& c) {
  v("value", c.value);
  v("formula", c.formula, nullable, formula_form);
  v("style", c.style);
}

template <class V>
void fields(V& v, CellPicture& p) {
  v("data", p.data, base64);
  v("mime", p.mime);
  v("alt", p.alt);
}

CW_JSON_RECORD(Cell)
CW_JSON_RECORD(CellPicture)

}  // namespace cell

// --- the cell store -----------------------------------------------------------------------

namespace store {

namespace {

// One band of the text: its rows when written, the store its cells go to when read.
struct BandText {
  const Band* band = nullptr;
  CellStore* into = nullptr;
};

// {"2": {"1": cell}}: rows by number, their cells by column. Reading files each row under its
// own band (row / 64), whatever band the text filed it under.
struct BandRows {
  static bool read(Reader& r, BandText& b) {
    return cj::read_numbered_entries<std::uint32_t>(r, [&](std::uint32_t row) {
      return cj::read_numbered_entries<std::uint32_t>(r, [&](std::uint32_t col) {
        // Read in place: the cell is fresh, and a cell that fails to read is dropped anyway.
        Cell c;
        if (!cj::read_fields(r, "Cell", c)) return false;
        b.into->set(row, col, std::move(c));
        return true;
      });
    });
  }
  static void write(Writer& w, const BandText& b) {
    w.begin_object();
    for (const Row& row : b.band->rows) {
      if (row.empty()) continue;
      w.key(std::to_string(row.row()));
      w.begin_object();
      for (std::uint32_t i = 0; i < row.size(); ++i) {
        w.key(std::to_string(row.col_at(i)));
        cell::write(w, row.cell_at(i));
      }
      w.end_object();
    }
    w.end_object();
  }
};
constexpr BandRows band_rows{};

template <class V>
void fields(V& v, BandText& b) {
  v("rows", b, band_rows);
}

// {"0": band, "1": band}: the bands that hold cells, by number.
struct Bands {
  static bool read(Reader& r, CellStore& s) {
    return cj::read_numbered_entries<std::uint32_t>(r, [&](std::uint32_t) {
      BandText b{nullptr, &s};
      return cj::read_fields(r, "Band", b);
    });
  }
  static void write(Writer& w, const CellStore& s) {
    w.begin_object();
    for (const auto& [key, band] : s.bands()) {
      if (!band || band->rows.empty()) continue;
      w.key(std::to_string(key));
      cj::write_record(w, BandText{band.get(), nullptr});
    }
    w.end_object();
  }
};
constexpr Bands bands{};

// The number of cells: written as the store counts them, recounted from the cells read.
struct CellCount {
  static bool read(Reader& r, CellStore&) {
    std::uint64_t len = 0;
    return Form<std::uint64_t>::read(r, len);
  }
  static void write(Writer& w, const CellStore& s) { w.uint(s.len()); }
};
constexpr CellCount cell_count{};

}  // namespace

template <class V>
void fields(V& v, CellStore& s) {
  v("bands", s, bands);
  v("len", s, cell_count);
}

CW_JSON_RECORD(CellStore)

}  // namespace store

// --- the sheet ----------------------------------------------------------------------------

namespace sheet {

namespace {

constexpr std::array<std::string_view, 3> kVisibility = {"Visible", "Hidden", "VeryHidden"};
constexpr std::array<std::string_view, 3> kViews = {"normal", "pageLayout", "pageBreakPreview"};

// The origin stands for "not set": a sheet that never stored its view cells writes it, and
// reads it back as not set.
struct OriginAsNone {
  static bool read(Reader& r, std::optional<CellRef>& out) {
    CellRef c;
    if (!cj::read(r, c)) return false;
    if (c == CellRef(0, 0)) {
      out.reset();
    } else {
      out = c;
    }
    return true;
  }
  static void write(Writer& w, const std::optional<CellRef>& c) {
    cj::write(w, c.value_or(CellRef(0, 0)));
  }
};
constexpr OriginAsNone origin_as_none{};

// Maps keyed by A1 address.
struct A1Keys {
  template <class T>
  static bool read(Reader& r, std::map<CellRef, T>& m) {
    return cellmap::read(r, m);
  }
  template <class T>
  static void write(Writer& w, const std::map<CellRef, T>& m) {
    cellmap::write(w, m);
  }
};
constexpr A1Keys a1_keys{};

struct PicturePairs {
  static bool read(Reader& r, picture_map::Map& m) { return picture_map::read(r, m); }
  static void write(Writer& w, const picture_map::Map& m) { picture_map::write(w, m); }
};
constexpr PicturePairs picture_pairs{};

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
  if (!Form<decltype(pairs)>::read(r, pairs)) return false;
  Map m;
  for (auto& [c, pic] : pairs)
    m.insert_or_assign(c, std::make_shared<const CellPicture>(std::move(pic)));
  out = std::move(m);
  return true;
}

}  // namespace picture_map

template <class V>
void fields(V& v, Sheet& s) {
  v("name", s.name);
  v("cells", s.cells);
  v("cell_pictures", s.cell_pictures, omitted_when_empty, picture_pairs);
  v("cols", s.cols);
  v("rows", s.rows);
  v("default_col_width", s.default_col_width);
  v("default_row_height", s.default_row_height);
  v("merges", s.merges);
  v("freeze", s.freeze, nullable, row_col);
  v("tab_color", s.tab_color, nullable);
  v("visibility", s.visibility, kVisibility);
  v("show_gridlines", s.show_gridlines);
  v("show_headings", s.show_headings);
  v("show_formulas", s.show_formulas);
  v("show_zeros", s.show_zeros);
  v("right_to_left", s.right_to_left);
  v("zoom", s.zoom);
  v("cond_formats", s.cond_formats);
  v("validations", s.validations);
  v("tables", s.tables);
  v("autofilter", s.autofilter, nullable);
  v("comments", s.comments, a1_keys);
  v("hyperlinks", s.hyperlinks, a1_keys);
  v("charts", s.charts);
  v("images", s.images);
  v("shapes", s.shapes);
  v("sparklines", s.sparklines);
  v("slicers", s.slicers, defaulted);
  v("pivots", s.pivots, defaulted);
  v("protection", s.protection, nullable);
  v("edit_ranges", s.edit_ranges, omitted_when_empty);
  v("print", s.print);
  v("view_active", s.view_active, origin_as_none);
  v("view_top_left", s.view_top_left, origin_as_none);
  v("view", s.view, defaulted, kViews);
  v("stacking", s.stacking, omitted_when_empty);
}

void write(Writer& w, const Sheet& s) { cj::write_record(w, s); }

bool read(Reader& r, Sheet& out) {
  Sheet s("");
  if (!cj::read_fields(r, "Sheet", s)) return false;
  out = std::move(s);
  return true;
}

}  // namespace sheet

}  // namespace cellwright_model
