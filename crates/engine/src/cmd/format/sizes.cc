// Row heights, column widths, fitting them to their contents, and hiding lines.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "cellwright_engine/display.h"
#include "cellwright_numfmt/decimal.h"
#include "cmd/format/format.h"
#include "cmd/hooks.h"

namespace cellwright_engine::cmd::format {

using Lines = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;

inline constexpr float kMaxRowHeight = 546.0f;
inline constexpr float kMaxColWidth = 1800.0f;
inline constexpr std::uint32_t kMaxFitRows = 100000;

Or<Lines> line_targets(const Session& session, const Json& params, bool rows) {
  const std::string_view key = rows ? "rows" : "cols";
  Lines out;
  const auto pick = [&](const RangeRef& r) {
    out.emplace_back(rows ? r.start.row : r.start.col, rows ? r.end.row : r.end.col);
  };
  if (auto text = str_param(params, key)) {
    std::size_t start = 0;
    while (true) {
      const auto comma = text->find(',', start);
      const auto piece = text->substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      auto r = RangeRef::parse(piece);
      if (!r) return bad(key, "not a range: " + std::string(piece));
      pick(*r);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    return out;
  }
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  for (const RangeRef& r : doc->selection.ranges) pick(r);
  return out;
}

namespace {

Or<Sheet*> active_sheet(Ctx& ctx) { return ctx.sheet_mut(ctx.workbook.active_sheet); }

// Runs `body` on the active sheet of the copy for the lines of `key`.
template <class Body>
Result on_lines(Session& session, const Json& params, bool rows, Body body) {
  auto lines = line_targets(session, params, rows);
  if (auto* e = std::get_if<EngineError>(&lines)) return *e;
  const Lines list = std::get<Lines>(lines);
  return transact(session, [&](Ctx& ctx) -> Result { return body(ctx, list); });
}

}  // namespace

Result row_height(Session& session, const Json& params) {
  const auto h = f64_param(params, "height");
  if (!h) return bad("home.rowHeight", std::string_view("missing `height`"));
  if (!(*h >= 0 && *h <= kMaxRowHeight))
    return EngineError::failed("Row height must be between 0 and 409 points.");
  const float height = static_cast<float>(*h);
  return on_lines(session, params, true, [&](Ctx& ctx, const Lines& list) -> Result {
    auto sm = active_sheet(ctx);
    if (auto* e = std::get_if<EngineError>(&sm)) return *e;
    Sheet& s = *std::get<Sheet*>(sm);
    for (auto [first, last] : list) {
      for (std::uint64_t row = first; row <= last; ++row) {
        auto& info = s.rows[static_cast<std::uint32_t>(row)];
        info.size = height;
        info.hidden = height == 0;
        info.custom = true;
      }
    }
    ctx.full_recalc = true;
    return Json();
  });
}

Result col_width(Session& session, const Json& params) {
  auto w = f64_param(params, "width");
  if (!w) {
    if (auto chars = f64_param(params, "chars")) {
      const double c = *chars;
      w = c <= 0 ? 0.0 : c < 1 ? std::round(c * 12) : std::round(c * 7 + 5);
    }
  }
  if (!w) return bad("home.columnWidth", std::string_view("missing `width`"));
  if (!(*w >= 0 && *w <= kMaxColWidth))
    return EngineError::failed("Column width must be between 0 and 255 characters.");
  const float width = static_cast<float>(*w);
  return on_lines(session, params, false, [&](Ctx& ctx, const Lines& list) -> Result {
    auto sm = active_sheet(ctx);
    if (auto* e = std::get_if<EngineError>(&sm)) return *e;
    Sheet& s = *std::get<Sheet*>(sm);
    for (auto [first, last] : list) {
      for (std::uint64_t col = first; col <= last; ++col) {
        auto& info = s.cols[static_cast<std::uint32_t>(col)];
        info.size = width;
        info.hidden = width == 0;
      }
    }
    return Json();
  });
}

Result default_width(Session& session, const Json& params) {
  const auto w = f64_param(params, "width");
  if (!w) return bad("home.defaultWidth", std::string_view("missing `width`"));
  const float width = static_cast<float>(std::clamp(*w, 0.0, static_cast<double>(kMaxColWidth)));
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sm = active_sheet(ctx);
    if (auto* e = std::get_if<EngineError>(&sm)) return *e;
    std::get<Sheet*>(sm)->default_col_width = width;
    return Json();
  });
}

namespace {

// The width of the text a cell shows where it needs no formatting: a one-line text, or a whole
// number of at most nine digits, under the General format (which shows both as they are).
// Whole numbers' widths by the shape of their text (length, and whether it starts with a
// minus: every digit is as wide as the next), for one style; below zero while unknown.
using DigitWidths = std::array<float, 24>;

std::optional<float> plain_width(const Cell& cell, const Style& st, bool general,
                                 bool show_formulas, DigitWidths& digit_widths) {
  if ((show_formulas && cell.formula) || !general) return std::nullopt;
  const Value& v = cell.value;
  if (v.is_text()) {
    const std::string_view text = v.as_text();
    if (text.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return approx_text_width(text, st.font.bold, st.font.size);
  }
  if (!v.is_number()) return std::nullopt;
  const double x = v.as_number();
  if (!(std::fabs(x) < 1e9) || x != std::trunc(x) || (x == 0 && std::signbit(x))) return std::nullopt;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(x)).ptr;
  const auto len = static_cast<std::size_t>(end - digits);
  float& known = digit_widths[len + (digits[0] == '-' ? 12 : 0)];
  if (known < 0) known = approx_text_width(std::string_view(digits, len), st.font.bold, st.font.size);
  return known;
}

// Whether any cell of the row shows a filter button (the row of an AutoFilter or of a
// table's header with its buttons): other rows need no look-up per cell.
bool row_has_filter_buttons(const Sheet& sheet, std::uint32_t row) {
  if (sheet.autofilter && sheet.autofilter->range.start.row == row) return true;
  return std::any_of(sheet.tables.begin(), sheet.tables.end(), [&](const auto& t) {
    return t.filter_button && t.header_row && t.range.start.row == row;
  });
}

}  // namespace

void widen_for_typed_number(const Workbook& workbook, Sheet& sheet, std::uint32_t row,
                            std::uint32_t col) {
  // A column someone (or a file) gave a width keeps it; so does a hidden one.
  if (const auto it = sheet.cols.find(col);
      it != sheet.cols.end() && (it->second.size || it->second.hidden))
    return;
  if (sheet.show_formulas) return;
  // A protected sheet's columns keep their widths unless its protection lets them be formatted.
  if (sheet.protection && !sheet.protection->format_columns) return;
  const Cell* cell = sheet.cells.get(row, col);
  if (cell == nullptr || cell->formula || !cell->value.is_number()) return;
  if (const RangeRef* m = sheet.merge_at(row, col); m != nullptr && m->start != m->end) return;
  const Style& st = workbook.styles.get(sheet.style_id(row, col));
  const float width = sheet.col_width(col);
  const std::string text = display::cell_text(workbook, sheet, row, col);
  if (text.empty()) return;
  if (st.num_fmt.is_general()) {
    // General shortens a number to the column's width in characters: a shorter form that is
    // still plain (fewer decimals) is how General shows it, only one the width turns
    // scientific, or cannot show at all, asks for a wider column. The characters are those of
    // the 11-point default font; a larger font's are wider.
    const float chars = (width <= 12 ? width / 12 : (width - 5) / 7) * 11.0f /
                        std::max(st.font.size, 11.0f);
    const auto fitted = cellwright_numfmt::decimal::format_general_fit(
        static_cast<std::uint32_t>(std::max(std::floor(chars), 0.0f)), cell->value.as_number());
    if (fitted && (*fitted == text || fitted->find('E') == std::string::npos)) return;
  }
  const float want =
      approx_text_width(text, st.font.bold, st.font.size) + 6.0f +
      9.0f * static_cast<float>(st.align.indent) +
      (sheet.has_filter_button(row, col)
           ? (50.0f / 3.0f) / std::clamp(static_cast<float>(sheet.zoom) / 100.0f, 0.1f, 1.0f)
           : 0.0f);
  // A formatted number that the estimate says fits is left as it is.
  if (!st.num_fmt.is_general() && want <= width) return;
  const float fitted = std::ceil(std::min(std::max(want, 8.0f), 1785.0f));
  if (fitted > width) sheet.cols[col].size = fitted;
}

Result autofit_cols(Session& session, const Json& params) {
  return on_lines(session, params, false, [&](Ctx& ctx, const Lines& list) -> Result {
    const Sheet* sheet = ctx.workbook.sheet(ctx.workbook.active_sheet);
    if (sheet == nullptr) return Json();
    const auto used = sheet->used_range();
    if (!used) return Json();
    const float zoom = std::clamp(static_cast<float>(sheet->zoom) / 100.0f, 0.1f, 1.0f);
    const float button = (50.0f / 3.0f) / zoom;
    std::vector<std::pair<std::uint32_t, float>> widths;
    struct KeyHash {
      std::size_t operator()(const std::pair<StyleId, std::uint64_t>& k) const {
        return std::hash<std::uint64_t>{}(k.second ^ (std::uint64_t{k.first} * 0x9E3779B97F4A7C15ULL));
      }
    };
    std::unordered_map<std::pair<StyleId, std::uint64_t>, float, KeyHash> number_widths;
    DigitWidths digit_widths;
    digit_widths.fill(-1.0f);
    // What a style gives every cell, looked up when the style changes from one cell to the next.
    StyleId style = 0;
    const Style* st = &ctx.workbook.styles.get(style);
    bool general = st->num_fmt.is_general();
    float indent_extra = 6.0f + 9.0f * st->align.indent;
    for (auto [first, last] : list) {
      const std::uint32_t hi = std::min(last, kMaxCol);
      if (first > hi) continue;
      // One walk over the stored cells of the columns, not one per column.
      std::vector<float> best(hi - first + 1, 0.0f);
      const RangeRef block(CellRef(used->start.row, first), CellRef(used->end.row, hi));
      std::optional<std::uint32_t> seen_row;
      bool row_buttons = false;
      for (auto pc : sheet->cells.iter_range(block)) {
        const std::uint32_t r = pc.pos.row;
        const std::uint32_t c = pc.pos.col;
        if (!sheet->merges.empty()) {
          const RangeRef* merged = sheet->merge_at(r, c);
          if (merged != nullptr && merged->start != merged->end) continue;
        }
        if (seen_row != r) {
          seen_row = r;
          row_buttons = row_has_filter_buttons(*sheet, r);
        }
        // A stored cell's own style is the one it shows.
        if (pc.cell.style != style) {
          style = pc.cell.style;
          st = &ctx.workbook.styles.get(style);
          general = st->num_fmt.is_general();
          indent_extra = 6.0f + 9.0f * st->align.indent;
          digit_widths.fill(-1.0f);
        }
        const float extra =
            indent_extra + (row_buttons && sheet->has_filter_button(r, c) ? button : 0.0f);
        float& m = best[c - first];
        if (auto w = plain_width(pc.cell, *st, general, sheet->show_formulas, digit_widths)) {
          m = std::max(m, *w + extra);
          continue;
        }
        // A number's text is made once per distinct number and style.
        const Value& v = pc.cell.value;
        const bool keyed = v.is_number() && !(sheet->show_formulas && pc.cell.formula);
        const std::pair<StyleId, std::uint64_t> key(
            style, keyed ? std::bit_cast<std::uint64_t>(v.as_number()) : 0);
        if (keyed) {
          if (auto found = number_widths.find(key); found != number_widths.end()) {
            m = std::max(m, found->second + extra);
            continue;
          }
        }
        const std::string text = display::cell_text(ctx.workbook, *sheet, r, c);
        float widest = 0;
        std::size_t start = 0;
        while (start < text.size()) {
          auto nl = text.find('\n', start);
          std::string_view line(text.data() + start,
                                (nl == std::string::npos ? text.size() : nl) - start);
          if (nl != std::string::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
          widest = std::max(widest, approx_text_width(line, st->font.bold, st->font.size));
          if (nl == std::string::npos) break;
          start = nl + 1;
        }
        if (!text.empty()) m = std::max(m, widest + extra);
        if (keyed) number_widths.emplace(key, widest);
      }
      for (std::uint32_t i = 0; i < best.size(); ++i) {
        if (best[i] > 0)
          widths.emplace_back(first + i, std::ceil(std::min(std::max(best[i], 8.0f), 1785.0f)));
      }
    }
    if (widths.empty()) return Json();
    auto sm = active_sheet(ctx);
    if (auto* e = std::get_if<EngineError>(&sm)) return *e;
    Sheet& s = *std::get<Sheet*>(sm);
    for (auto [c, w] : widths) {
      auto& info = s.cols[c];
      info.size = w;
      info.hidden = false;
    }
    return Json();
  });
}

Result autofit_rows(Session& session, const Json& params) {
  return on_lines(session, params, true, [&](Ctx& ctx, const Lines& list) -> Result {
    const std::size_t index = ctx.workbook.active_sheet;
    Sheet* s = ctx.workbook.sheet(index) != nullptr ? ctx.workbook.sheet_mut(index) : nullptr;
    for (auto [first, last] : list) {
      const std::uint32_t hi =
          std::min<std::uint64_t>(std::uint64_t{first} + kMaxFitRows, last);
      if (s != nullptr) {
        for (auto it = s->rows.lower_bound(first); it != s->rows.end() && it->first <= hi; ++it) {
          it->second.custom = false;
          it->second.hidden = false;
        }
      }
      for (std::uint64_t row = first; row <= hi; ++row)
        ctx.rows.push_back(Changed{index, static_cast<std::uint32_t>(row), 0});
    }
    ctx.full_recalc = true;
    return Json();
  });
}

Result hide(Session& session, const Json& params, bool rows, bool hide_lines) {
  return on_lines(session, params, rows, [&](Ctx& ctx, const Lines& list) -> Result {
    auto sm = active_sheet(ctx);
    if (auto* e = std::get_if<EngineError>(&sm)) return *e;
    Sheet& s = *std::get<Sheet*>(sm);
    auto& lines = rows ? s.rows : s.cols;
    const std::uint32_t max = rows ? kMaxRow : kMaxCol;
    for (auto [first, last] : list) {
      if (!hide_lines && first == last) {
        if (first > 0) --first;
        if (last < max) ++last;
      }
      if (hide_lines) {
        for (std::uint64_t i = first; i <= last; ++i) lines[static_cast<std::uint32_t>(i)].hidden = true;
        continue;
      }
      for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last; ++it) {
        it->second.hidden = false;
        if (it->second.size && *it->second.size == 0) it->second.size.reset();
      }
    }
    ctx.full_recalc = true;
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::format
