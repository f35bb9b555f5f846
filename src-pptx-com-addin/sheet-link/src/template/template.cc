/*
 * Decides what each sheet cell is for and how it looks, from constant tables chosen by chart type.
 * props() combines a cell's table style with its role, look() turns that into colours and lines,
 * and look_at() does both for a cell with its content. captions() builds on the same roles. All of
 * it depends on the arguments alone, so callers must pass the same chart type and orientation
 * throughout.
 */
#include "plv_pptx_sheet_link/template.h"

#include <span>

#include "plv_base/utf8.h"

namespace plv_pptx_sheet_link::sheet_template {

namespace {

struct Style {
  bool numeric = false;
  bool locked = false;
  bool header = false;
};

struct LineEntry {
  std::uint32_t index;
  Style style;
};
struct CellEntry {
  std::uint32_t row, col;
  Style style;
};

// The spans refer to the constant arrays below, which last for the whole program; fallback covers
// cells that no entry names.
struct Table {
  std::span<const LineEntry> rows;
  std::span<const LineEntry> cols;
  std::span<const CellEntry> cells;
  Style fallback;
};

// The values are numeric, locked, header, in that order.
constexpr Style kHeader{false, false, true};
constexpr Style kLockedHeader{false, true, true};
constexpr Style kPlain{false, false, false};
constexpr Style kNumeric{true, false, false};

constexpr LineEntry kStandardRows[] = {{0, kHeader}};
constexpr LineEntry kStandardCols[] = {{0, kHeader}};
constexpr CellEntry kStandardCells[] = {{0, 0, kLockedHeader}};

constexpr LineEntry kScatterRows[] = {{0, kLockedHeader}};
// Columns 0 and 4 hold text below the header row, so they are not numeric and text in them brings
// no warning.
constexpr LineEntry kScatterCols[] = {{0, kPlain}, {4, kPlain}};
constexpr CellEntry kScatterCells[] = {{0, 0, kHeader}};

constexpr LineEntry kTwoByTwoRows[] = {{0, kHeader}, {1, kHeader}};
constexpr LineEntry kTwoByTwoCols[] = {{0, kHeader}, {1, kHeader}};
constexpr CellEntry kTwoByTwoCells[] = {
    {0, 0, kLockedHeader}, {0, 1, kLockedHeader}, {1, 0, kLockedHeader}, {1, 1, kLockedHeader}};

constexpr Table kStandard{kStandardRows, kStandardCols, kStandardCells, kNumeric};
constexpr Table kScatter{kScatterRows, kScatterCols, kScatterCells, kNumeric};
constexpr Table kTwoByTwo{kTwoByTwoRows, kTwoByTwoCols, kTwoByTwoCells, kNumeric};

const Table& table_of(std::string_view chart_type) {
  const std::string_view n = normalized(chart_type);
  if (n == "scatter") return kScatter;
  if (n == "2row2col") return kTwoByTwo;
  return kStandard;
}

const Style* line(std::span<const LineEntry> lines, std::uint32_t index) {
  for (const LineEntry& e : lines)
    if (e.index == index) return &e.style;
  return nullptr;
}

// The first match wins: single cell, then row, then column, then fallback. On a scatter chart cell
// (0, 0) is thus an unlocked header although row 0 is locked, and (0, 4) is a locked header
// although column 4 is plain.
Style style_of(const Table& t, std::uint32_t row, std::uint32_t col) {
  for (const CellEntry& e : t.cells)
    if (e.row == row && e.col == col) return e.style;
  if (const Style* s = line(t.rows, row)) return *s;
  if (const Style* s = line(t.cols, col)) return *s;
  return t.fallback;
}

constexpr Rgb kHeaderFill = 0xF1F5F9;
constexpr Rgb kCornerFill = 0xF8FAFC;
constexpr Rgb kCategoryFill = 0xE0F2FE;
constexpr Rgb kCategoryText = 0x0369A1;
constexpr Rgb kSeriesFill = 0xFEF3C7;
constexpr Rgb kSeriesText = 0x92400E;
constexpr Rgb kSeriesAccent = 0xF59E0B;
constexpr Rgb kCategoryAccent = 0x0EA5E9;
constexpr Rgb kWarningFill = 0xFFFBEB;

}  // namespace

// Other names come back as the same view, so the result is valid only as long as the argument's
// text.
std::string_view normalized(std::string_view chart_type) {
  if (chart_type == "donut") return "pie";
  if (chart_type == "bubble") return "scatter";
  return chart_type;
}

bool is_scatter(std::string_view chart_type) { return normalized(chart_type) == "scatter"; }

// Looks at the row and column tables only, not at single-cell entries. Scatter columns are never
// header lines, so a scatter chart has no corner.
std::pair<bool, bool> header_lines(std::string_view chart_type, std::uint32_t row,
                                   std::uint32_t col) {
  const Table& t = table_of(chart_type);
  const Style* r = line(t.rows, row);
  const Style* c = line(t.cols, col);
  return {r && r->header, c && c->header};
}

Props props(std::string_view chart_type, bool transposed, std::uint32_t row, std::uint32_t col) {
  const Style s = style_of(table_of(chart_type), row, col);
  const auto [row_line, col_line] = header_lines(chart_type, row, col);
  Props p;
  p.numeric = s.numeric;
  // A scatter chart reads only its first columns (x, y, size, label).
  p.locked = s.locked || (is_scatter(chart_type) && col > 4);
  p.header = s.header;
  if (row_line && col_line) {
    p.role = Role::Corner;
  } else if (row_line) {
    // Transposing swaps the two header roles: row 0, column 3 of a standard chart is a category
    // label, or a series name when transposed.
    p.role = transposed ? Role::SeriesName : Role::CategoryLabel;
  } else if (col_line) {
    p.role = transposed ? Role::CategoryLabel : Role::SeriesName;
  } else {
    p.role = Role::Value;
  }
  if (chart_type == "barMekko") {
    // The width line is the one next to the header: row 1, or column 1 when transposed. Its header
    // cell would be a series name and is made a category label instead; its number cells keep the
    // Value role.
    p.width_line = transposed ? col == 1 : row == 1;
    if (p.width_line && p.role == Role::SeriesName) p.role = Role::CategoryLabel;
  }
  return p;
}

// Later steps override earlier ones, so their order matters: header, role, width line, then the
// text warning.
Look look(const Props& p, bool row_line, bool col_line, bool holds_text) {
  Look l;
  if (p.header) {
    l.fill = kHeaderFill;
    l.bold = true;
  }
  switch (p.role) {
    case Role::Corner:
      l.fill = kCornerFill;
      break;
    case Role::CategoryLabel:
      l.fill = kCategoryFill;
      l.text = kCategoryText;
      break;
    case Role::SeriesName:
      l.fill = kSeriesFill;
      l.text = kSeriesText;
      break;
    case Role::Value:
      break;
  }
  if (p.width_line) {
    l.fill = kCategoryFill;
    l.text = kCategoryText;
  }
  const Rgb accent = p.role == Role::SeriesName && !p.width_line ? kSeriesAccent : kCategoryAccent;
  const bool corner = p.role == Role::Corner;
  // A corner belongs to both header lines, so it shows both accents, one on each line.
  if (row_line) l.row_line = corner ? kCategoryAccent : accent;
  if (col_line) l.col_line = corner ? kSeriesAccent : accent;
  // Comes last so that the warning also replaces the colours of a width cell.
  if (!p.header && p.numeric && holds_text) {
    l.fill = kWarningFill;
    l.text = kSeriesText;
    l.italic = true;
  }
  return l;
}

std::pair<Look, bool> look_at(std::string_view chart_type, bool transposed, std::uint32_t row,
                              std::uint32_t col, const Cell& cell) {
  const Props p = props(chart_type, transposed, row, col);
  // Blank text does not count: "n/a" in a value cell sets the flag, a cell of spaces does not.
  const bool holds_text = p.numeric && !p.header && cell.kind == Cell::Kind::Text &&
                          !plv_base::utf8::trim_white_space(cell.text).empty();
  const auto [row_line, col_line] = header_lines(chart_type, row, col);
  return {look(p, row_line, col_line, holds_text), holds_text};
}

std::vector<Caption> captions(std::string_view chart_type, bool transposed, std::uint32_t row,
                              std::uint32_t col) {
  const bool mekko = chart_type == "barMekko";
  const Props p = props(chart_type, transposed, row, col);
  if (p.role == Role::Corner) {
    // The mekko corner shows one caption because "Series" moves to the width cell beside it,
    // handled below.
    if (mekko) return {Caption{"X-labels", transposed, true}};
    if (transposed) return {Caption{"Series", false, false}, Caption{"X-labels", true, true}};
    return {Caption{"X-labels", false, true}, Caption{"Series", true, false}};
  }
  if (mekko && !transposed && row == 1 && col == 0)
    return {Caption{"Width", false, true}, Caption{"Series", true, false}};
  if (mekko && transposed && row == 0 && col == 1)
    return {Caption{"Series", false, false}, Caption{"Width", true, true}};
  return {};
}

}  // namespace plv_pptx_sheet_link::sheet_template
