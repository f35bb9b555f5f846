/*
 * Lays a chart type's template over the first sheet of a workbook. Font colour, bold and italic
 * are written into the cell styles, while fills, lines and captions are worked out on demand by
 * the function that shade() returns. Template::apply() comes first and records the locked cells
 * and one flag per cell; after_edit() and set_transposed() then keep flags and fonts in step with
 * the data. The shading function shares the flags and the orientation with the template, so it
 * follows later changes. Separately, read_formatting() and load_formatting() carry solid fills and
 * conditional formats out of and into a workbook.
 */
#include "plotvane_data/pptx_template.h"

#include <atomic>
#include <iterator>

#include "cellwright_core/json.h"
#include "cellwright_model/features_json.h"
#include "cellwright_ui/datasheet.h"
#include "plv_json/json.h"
#include "plv_pptx_sheet_link/protocol.h"

namespace plotvane_data::pptx_template {

namespace {

namespace st = plv_pptx_sheet_link::sheet_template;
namespace fm = plv_pptx_sheet_link::formulas;
namespace tk = cellwright_ui::tk;
using cellwright_model::workbook::Workbook;

// The casts keep the low eight bits: 0x1F4E79 gives 0x1F, 0x4E and 0x79.
tk::Color opaque(st::Rgb c) {
  return tk::Color::rgb(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c));
}

// Rows may differ in length, and a position outside them reads as an empty cell. Otherwise the
// reference points into rows and lives no longer than they do.
const Cell& cell_at(const Rows& rows, std::uint32_t r, std::uint32_t c) {
  static const Cell kEmpty;
  if (r >= rows.size() || c >= rows[r].size()) return kEmpty;
  return rows[r][c];
}

// The kind is compared first, so the number 5 and the text "5" differ.
bool same(const Cell& a, const Cell& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == Cell::Kind::Number) return a.number == b.number;
  return a.kind == Cell::Kind::Empty || a.text == b.text;
}

}  // namespace

void paint(Workbook& wb, std::uint32_t row, std::uint32_t col, const Look& look) {
  auto* sheet = wb.sheet_mut(0);
  if (!sheet) return;
  // Starts from the cell's present style, so its fill and other settings survive. A look without a
  // text colour resets the font to automatic, which is how an earlier template colour is removed.
  cellwright_model::style::Style s = wb.styles.get(sheet->style_id(row, col));
  s.font.color = look.text ? cellwright_model::style::Color::rgb(*look.text)
                           : cellwright_model::style::Color::automatic();
  s.font.bold = look.bold;
  s.font.italic = look.italic;
  sheet->set_style(row, col, wb.styles.intern(s));
}

Template Template::apply(Workbook& wb, std::string chart_type, bool transposed, const Rows& rows) {
  Template t;
  t.chart_type_ = std::move(chart_type);
  t.transposed_->store(transposed);
  std::lock_guard g(t.holds_text_->lock);
  for (std::uint32_t r = 0; r < rows.size(); ++r)
    for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
      const auto [look, holds] = st::look_at(t.chart_type_, transposed, r, c, rows[r][c]);
      if (look.any()) paint(wb, r, c, look);
      t.holds_text_->flags[{r, c}] = holds;
      // Remembers the locked cell's content, against which after_edit() compares.
      if (st::props(t.chart_type_, transposed, r, c).locked) t.locked_[{r, c}] = rows[r][c];
    }
  return t;
}

ShadeFn Template::shade() const {
  // Captures the shared flags and orientation rather than the template itself, so the function
  // stays valid after the template is gone.
  return [type = chart_type_, transposed = transposed_, table = holds_text_](std::uint32_t row,
                                                                             std::uint32_t col) {
    bool holds = false;
    {
      // The lock covers only the lookup; a cell with no entry counts as false.
      std::lock_guard g(table->lock);
      if (auto it = table->flags.find({row, col}); it != table->flags.end()) holds = it->second;
    }
    const bool t = transposed->load();
    const auto [row_line, col_line] = st::header_lines(type, row, col);
    const Look look = st::look(st::props(type, t, row, col), row_line, col_line, holds);
    Shade s;
    if (look.fill) s.fill = cellwright_ui::datasheet::shade_of(opaque(*look.fill));
    if (look.row_line) s.row_line = opaque(*look.row_line);
    if (look.col_line) s.col_line = opaque(*look.col_line);
    s.captions = st::captions(type, t, row, col);
    return s;
  };
}

// Returns true if the edit touched a locked cell, before any flag or font is changed. The first
// loop finds locked cells that were altered, cleared or removed with their row, since a missing
// cell reads as empty.
bool Template::after_edit(Workbook& wb, const Rows& rows) {
  const bool t = transposed_->load();
  for (const auto& [key, value] : locked_)
    if (!same(cell_at(rows, key.first, key.second), value)) return true;
  // Finds content in locked positions that had no cell when the template was applied, as when the
  // data has grown.
  for (std::uint32_t r = 0; r < rows.size(); ++r)
    for (std::uint32_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].is_empty() && st::props(chart_type_, t, r, c).locked &&
          !locked_.contains({r, c}))
        return true;
  std::lock_guard g(holds_text_->lock);
  // The flags are walked alongside the cells, both in row order, instead of searched per cell.
  auto& flags = holds_text_->flags;
  auto it = flags.begin();
  for (std::uint32_t r = 0; r < rows.size(); ++r)
    for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
      const Key key{r, c};
      while (it != flags.end() && it->first < key) ++it;
      const auto [look, holds] = st::look_at(chart_type_, t, r, c, rows[r][c]);
      if (it == flags.end() || it->first != key) {
        // Stepping past the new entry returns to the one that was waiting: with flags for (0,0),
        // (0,1) and (1,0) and a new cell (0,2), the walk stands at (1,0), inserts before it and
        // stands there again.
        it = std::next(flags.emplace_hint(it, key, holds));
        if (look.any()) paint(wb, r, c, look);
        continue;
      }
      // Repaints only when the flag flips, so a font the user chose survives edits that leave the
      // flag as it was.
      if (it->second != holds) {
        it->second = holds;
        paint(wb, r, c, look);
      }
      ++it;
    }
  return false;
}

void Template::set_transposed(Workbook& wb, const Rows& rows, bool transposed) {
  transposed_->store(transposed);
  std::lock_guard g(holds_text_->lock);
  for (std::uint32_t r = 0; r < rows.size(); ++r)
    for (std::uint32_t c = 0; c < rows[r].size(); ++c) {
      const auto [look, holds] = st::look_at(chart_type_, transposed, r, c, rows[r][c]);
      holds_text_->flags[{r, c}] = holds;
      // Paints even an empty look, unlike apply(), because the font of the other orientation may
      // still be on the cell.
      paint(wb, r, c, look);
    }
}

Formatting read_formatting(const Workbook& wb, const Rows& rows) {
  Formatting out;
  if (wb.sheets.empty() || !wb.sheets[0]) return out;
  const auto& sheet = *wb.sheets[0];
  const fm::Area area = fm::Area::of(rows);
  using cellwright_model::style::PatternType;
  for (std::uint32_t r = 0; r < area.rows; ++r)
    for (std::uint32_t c = 0; c < area.cols; ++c) {
      const auto& fill = wb.styles.get(sheet.style_id(r, c)).fill;
      // Only solid fills with a direct RGB colour are taken; patterns and other kinds of colour
      // are left out.
      if (fill.pattern != PatternType::Solid ||
          fill.fg.kind() != cellwright_model::style::Color::Kind::Rgb)
        continue;
      const std::uint32_t v = fill.fg.rgb_value();
      out.fills.push_back({r, c, static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    }
  for (const auto& cf : sheet.cond_formats) {
    if (cf.ranges.empty()) continue;
    // A single range reaching past the data drops the whole format. The end is inclusive: with 4
    // rows, an end row of 3 is still inside.
    const bool inside = std::all_of(cf.ranges.begin(), cf.ranges.end(), [&](const auto& rr) {
      return rr.end.row < area.rows && rr.end.col < area.cols;
    });
    if (!inside) continue;
    std::string text;
    cellwright_core::json::Writer w(text);
    cellwright_model::features::write(w, cf);
    // The format passes through text because it is written by one JSON library and kept as a value
    // of another.
    plv_json::Value v = plv_json::parse_or(text);
    if (!v.is_object()) continue;
    plv_json::Array ranges;
    for (const auto& rr : cf.ranges) ranges.emplace_back(rr.a1());
    v["ranges"] = std::move(ranges);
    out.conditional_formats.push_back(std::move(v));
  }
  return out;
}

void load_formatting(Workbook& wb, const Formatting& formatting) {
  auto* sheet = wb.sheet_mut(0);
  if (!sheet) return;
  using cellwright_model::style::PatternType;
  for (const auto& f : formatting.fills) {
    cellwright_model::style::Style s = wb.styles.get(sheet->style_id(f.row, f.col));
    s.fill.pattern = PatternType::Solid;
    s.fill.fg = cellwright_model::style::Color::rgb((std::uint32_t{f.r} << 16) |
                                                    (std::uint32_t{f.g} << 8) | f.b);
    sheet->set_style(f.row, f.col, wb.styles.intern(s));
  }
  for (const plv_json::Value& v : formatting.conditional_formats) {
    const plv_json::Value* ranges = plv_json::find(v, "ranges");
    if (!ranges || !ranges->is_array()) continue;
    std::vector<cellwright_core::addr::RangeRef> parsed;
    bool ok = true;
    for (const plv_json::Value& r : *ranges->if_array()) {
      const std::string* s = r.if_string();
      if (!s) {
        ok = false;
        break;
      }
      std::string text = *s;
      // "$B$4:$A$2" becomes "B4:A2", and sorting the corners below makes it A2 to B4. Without a
      // colon the one cell serves as both corners.
      std::erase(text, '$');
      const std::size_t colon = text.find(':');
      const auto a = fm::parse_a1(text.substr(0, colon));
      const auto b = colon == std::string::npos ? a : fm::parse_a1(text.substr(colon + 1));
      if (!a || !b ||
          (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos)) {
        // One unreadable range rejects its whole record; the other records still load.
        ok = false;
        break;
      }
      parsed.push_back({{std::min(a->first, b->first), std::min(a->second, b->second)},
                        {std::max(a->first, b->first), std::max(a->second, b->second)}});
    }
    if (!ok) continue;
    plv_json::Value record = v;
    // The ranges are already parsed, so the reader gets an empty list and the parsed ones are put
    // in afterwards.
    record["ranges"] = plv_json::Array{};
    const std::string text = plv_pptx_sheet_link::protocol::wire_text(record);
    cellwright_core::json::Reader reader(text);
    cellwright_model::features::CondFormat cf;
    if (!cellwright_model::features::read(reader, cf) || !reader.ok()) continue;
    cf.ranges = std::move(parsed);
    // Added after the formats the sheet already has; none is replaced.
    sheet->cond_formats.push_back(std::move(cf));
  }
}

}  // namespace plotvane_data::pptx_template
