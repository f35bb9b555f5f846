// Cell text layout: what a value shows and where its text goes in and beyond its cell.

#include "cell_text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "cellwright_engine/display.h"
#include "cellwright_model/color.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_numfmt/decimal.h"
#include "cellwright_numfmt/number_format.h"
#include "cellwright_ui/fonts.h"
#include "cellwright_ui/formula_locale.h"
#include "cellwright_ui/theme.h"
#include "grid/internal.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::grid::cell_text {

using cellwright_model::style::HAlign;
using cellwright_model::style::Underline;
using cellwright_model::style::VAlign;

namespace {

constexpr std::uint32_t kProbe = 20;

tk::Color section_color(const cellwright_numfmt::SectionColour& c) {
  using K = cellwright_numfmt::SectionColour::Kind;
  switch (c.kind) {
    case K::Black:
      return tk::Color::rgb(0, 0, 0);
    case K::Blue:
      return tk::Color::rgb(0, 0, 255);
    case K::Cyan:
      return tk::Color::rgb(0, 255, 255);
    case K::Green:
      return tk::Color::rgb(0, 128, 0);
    case K::Magenta:
      return tk::Color::rgb(255, 0, 255);
    case K::Red:
      return tk::Color::rgb(255, 0, 0);
    case K::White:
      return tk::Color::rgb(255, 255, 255);
    case K::Yellow:
      return tk::Color::rgb(255, 255, 0);
    case K::Indexed: {
      const std::uint32_t v = cellwright_model::style::format_color_rgb(c.index);
      return tk::Color::rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                            static_cast<std::uint8_t>(v));
    }
  }
  return tk::Color::rgb(0, 0, 0);
}

constexpr std::size_t kShownChars = 1024;
// A stacked text shows at most this many characters, as a printed page does.
constexpr std::size_t kStackedChars = 500;

std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

bool cell_empty(const Sheet& sheet, std::uint32_t r, std::uint32_t c) {
  const auto* v = sheet.value_ref(r, c);
  return !v || v->is_empty();
}

// Texts sharing their storage are the same without comparing them.
bool same_value(const cellwright_core::value::Value& a, const cellwright_core::value::Value& b) {
  if (a.is_text() && b.is_text() && a.text_ptr() == b.text_ptr()) return true;
  return a == b;
}

// The size of `text`, from `kept` when it was measured at this font size; else measured and
// kept there.
tk::Vec2 measure_kept(const Canvas& cv, std::string_view text, const tk::Font& font,
                      CellTextMemo::Entry::Measured* kept) {
  if (kept && kept->at == font.size) return kept->size;
  const tk::Vec2 size = cv.measure(text, font);
  if (kept) *kept = {font.size, size};
  return size;
}

// Entries kept at most: a frame shows far fewer cells with text, even at the smallest zoom.
constexpr std::size_t kMemoLimit = 1 << 17;

}  // namespace

}  // namespace cellwright_ui::grid::cell_text

namespace cellwright_ui::grid {

// The entries in the order cells asked for them, with an index by cell: a frame asks in the
// same order as the last one, so the entry after the last one asked for is tried first.
struct CellTextMemo::Table {
  const void* sheet = nullptr;
  const tk::Context* ctx = nullptr;
  std::size_t atlas_builds = 0;
  std::uint64_t bound_changes = 0;
  std::vector<std::pair<std::uint64_t, Entry>> entries;
  std::unordered_map<std::uint64_t, std::size_t> index;
  std::size_t next = 0;
  void clear() {
    entries.clear();
    index.clear();
    next = 0;
  }
};

void CellTextMemo::keep_for(const void* sheet, const tk::Context* ctx) {
  if (!table_) table_ = std::make_shared<Table>();
  Table& t = *table_;
  const std::size_t builds = ctx ? ctx->atlas_builds() : 0;
  const std::uint64_t bound = fonts::bound_changes();
  if (t.sheet == sheet && t.ctx == ctx && t.atlas_builds == builds && t.bound_changes == bound)
    return;
  t.sheet = sheet;
  t.ctx = ctx;
  t.atlas_builds = builds;
  t.bound_changes = bound;
  t.clear();
}

CellTextMemo::Entry& CellTextMemo::at(std::uint32_t row, std::uint32_t col) {
  if (!table_) table_ = std::make_shared<Table>();
  Table& t = *table_;
  const std::uint64_t key = (std::uint64_t{row} << 32) | col;
  if (t.next < t.entries.size() && t.entries[t.next].first == key) return t.entries[t.next++].second;
  if (auto it = t.index.find(key); it != t.index.end()) {
    t.next = it->second + 1;
    return t.entries[it->second].second;
  }
  if (t.entries.size() >= cell_text::kMemoLimit) t.clear();
  t.index.emplace(key, t.entries.size());
  t.entries.emplace_back(key, Entry{});
  t.next = t.entries.size();
  return t.entries.back().second;
}

}  // namespace cellwright_ui::grid

namespace cellwright_ui::grid::cell_text {

std::vector<std::string> wrap_lines(const Canvas& cv, std::string_view text, const tk::Font& font,
                                    float width) {
  std::vector<std::string> lines;
  constexpr std::size_t kMaxLines = 2000;
  std::size_t p = 0;
  while (p <= text.size() && lines.size() < kMaxLines) {
    const std::size_t nl = text.find('\n', p);
    const std::string_view para =
        text.substr(p, nl == std::string_view::npos ? std::string_view::npos : nl - p);
    std::string line;
    std::size_t i = 0;
    while (i < para.size() && lines.size() < kMaxLines) {
      // The next word with the spaces after it.
      std::size_t j = i;
      while (j < para.size() && para[j] != ' ') j += plv_base::utf8::decode_at(para, j).size;
      while (j < para.size() && para[j] == ' ') ++j;
      j = std::min(j, para.size());
      const std::string_view word = para.substr(i, j - i);
      std::string candidate = line + std::string(word);
      std::string trimmed = candidate;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      if (line.empty() || cv.measure(trimmed, font).x <= width) {
        if (line.empty() && cv.measure(trimmed, font).x > width) {
          // A word wider than the line is broken between characters.
          std::string part;
          for (std::size_t k = 0; k < word.size();) {
            const std::size_t n = plv_base::utf8::decode_at(word, k).size;
            const std::string ch(word.substr(k, n));
            if (!part.empty() && cv.measure(part + ch, font).x > width) {
              lines.push_back(part);
              part.clear();
            }
            part += ch;
            k += n;
          }
          line = part;
        } else {
          line = std::move(candidate);
        }
        i = j;
        continue;
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    p = nl + 1;
  }
  return lines;
}

// Covers the gridlines under text that runs on from `cell` between `from` and `to` over the
// neighbours `c0` to `c1`, except over those with a fill of their own: the text runs over their
// fill, which stays.
void erase_under(Canvas& cv, const Geo& geo, const Sheet& sheet, const Cell& cell, float from,
                 float to, std::uint32_t c0, std::uint32_t c1) {
  const tk::Rect& r = cell.rect;
  float at = from;
  for (std::uint32_t c = c0; c <= c1; ++c) {
    if (!cell.filled || !(*cell.filled)(c)) continue;
    const float left = geo.x(c), right = left + sheet.col_width(c) * geo.scale;
    if (left > at) cv.fill_rect({at, r.top + 0.5f, left, r.bottom - 1}, 0, cell.background);
    at = std::max(at, right);
  }
  if (to > at) cv.fill_rect({at, r.top + 0.5f, to, r.bottom - 1}, 0, cell.background);
}

void paint(Canvas& cv, const Geo& geo, const Workbook& wb, const Sheet& sheet, const Cell& cell,
           const cellwright_core::value::Value& value) {
  const auto& st = cell.look->style();
  const float s = geo.scale;
  const float L = cell.rect.left, T = cell.rect.top, R = cell.rect.right, B = cell.rect.bottom;
  const bool button = sheet.has_filter_button(cell.row, cell.col);
  // 1. Room for a filter button.
  const float zoom_f = std::min(std::max(sheet.zoom / 100.0f, 0.1f), 1.0f);
  const float Rp = button ? std::max(R - s * 16.666666f / zoom_f, L) : R;
  const float A = Rp - cell.x0;
  // What earlier frames worked out for this cell, unless it now shows something else. Shown
  // formulas are not kept: their text follows the language and the other sheets' names.
  const std::string& code = st.num_fmt.text();
  CellTextMemo::Entry* memo =
      cell.memo && !sheet.show_formulas ? &cell.memo->at(cell.row, cell.col) : nullptr;
  if (memo && !(same_value(memo->value, value) && memo->code == code &&
                memo->font_name == st.font.name && memo->bold == st.font.bold &&
                memo->italic == st.font.italic && memo->dates == wb.date_system)) {
    memo->value = value;
    memo->code = code;
    memo->font_name = st.font.name;
    memo->bold = st.font.bold;
    memo->italic = st.font.italic;
    memo->dates = wb.date_system;
    memo->family = theme::cell_family(st.font.name, st.font.bold, st.font.italic);
    memo->zero.at = memo->size.at = memo->hashes_size.at = -1;
    memo->formatted = false;
  }
  // 2. Font.
  tk::Font font{memo ? memo->family : theme::cell_family(st.font.name, st.font.bold, st.font.italic),
                s * st.font.size * 96.0f / 72.0f};
  // A superscript or subscript font draws smaller glyphs, raised or lowered in a line of the
  // full size.
  const auto place = cellwright_model::style::placement_of(st.font.vert);
  font.size *= place.scale;
  if (!(font.size > 0) || !std::isfinite(font.size)) return;
  // The height of a line of the full size and how far below its top the glyphs' own line
  // starts, for the font as it now is (shrinking may have made it smaller).
  const auto line_box = [&cv, &font, place]() -> std::pair<float, float> {
    tk::Font full = font;
    full.size = font.size / place.scale;
    const float height = cv.measure("Ag", full).y;
    if (place.scale == 1) return {height, 0.0f};
    const float ascent = cv.context() ? cv.context()->ascent(full) : 0.8f * full.size;
    return {height, ascent * (1 - place.scale) - place.rise * full.size};
  };
  const float d = std::max(measure_kept(cv, "0", font, memo ? &memo->zero : nullptr).x, 1.0f);
  // The indent takes room from the text: a number is shortened, or shown as "#", to fit what
  // is left beside it.
  const float I = 9 * s * static_cast<float>(st.align.indent);
  // 3. The text.
  std::string text;
  bool numeric = false;
  std::optional<cellwright_numfmt::SectionColour> colour;
  std::optional<char32_t> fill_char;
  std::size_t fill_at = 0;
  const auto* stored = sheet.cells.get(cell.row, cell.col);
  // The text below came from the memo or was just kept in it.
  bool formatted = false;
  // A shown formula lines up, overflows and is cut as text is, whatever its result: a run of
  // "#" for a number, or a result's centring, would hide the formula the view was asked for.
  const bool formula_shown = sheet.show_formulas && stored && stored->formula;
  const bool number_shown = !formula_shown && value.is_number();
  // The room of a number in General: the cell less the margin on its aligned side.
  const float general_room = A - 2.5f * s - I;
  bool general_fitted = false;
  if (formula_shown) {
    text = formula_locale::display(stored->input_text(), cell.spanish, wb, wb.active_sheet);
  } else if (!sheet.show_zeros && value.is_number() && value.as_number() == 0) {
    return;
  } else if (value.is_number() && cellwright_numfmt::shows_general_fit(code)) {
    // Fitted to the room the "#" test below leaves it (A - 2.5s - I), so a number shortened
    // to fit is never then turned into "#". A General number keeps the margin on the side it
    // is aligned to and may reach the cell's other edge: so a column of the default width
    // (8.43 characters) shows eight digits, as the column's width in characters says it holds.
    // A number turned upright runs down the cell, and a stacked one stands a figure a line:
    // the cell's height is their room.
    const std::int16_t turn = st.align.rotation;
    float along = general_room;
    if (turn == 90 || turn == -90) {
      along = B - T - 5 * s;
    } else if (turn == 255) {
      along = std::floor((B - T) / std::max(line_box().first, 1.0f)) * d;
    }
    const float k = std::max(std::floor(along / d), 1.0f);
    const auto n = static_cast<std::uint32_t>(std::min(k, 11.0f));
    const auto fallback = static_cast<std::size_t>(std::min(k, 400.0f));
    if (memo && memo->formatted && memo->digits == n &&
        (memo->fallback == 0 || memo->fallback == fallback)) {
      text = memo->text;
    } else {
      auto t = cellwright_numfmt::decimal::format_general_fit(n, value.as_number());
      text = t ? *t : repeat("#", fallback);
      if (memo) {
        memo->formatted = true;
        memo->digits = n;
        memo->fallback = t ? 0 : fallback;
        memo->text = text;
        memo->size.at = -1;
      }
    }
    formatted = true;
    numeric = true;
    general_fitted = turn == 0;
  } else if (memo && memo->formatted) {
    text = memo->text;
    colour = memo->colour;
    fill_char = memo->fill;
    fill_at = memo->fill_at;
    numeric = memo->numeric;
    formatted = true;
  } else if (value.is_text() && value.as_text().size() > 4 * kShownChars) {
    // Only the start can be shown (below): formatting a text of megabytes whole would copy it.
    auto f = cellwright_engine::display::format(
        cellwright_core::value::Value::text(plv_base::utf8::prefix(value.as_text(), kShownChars)),
        code, wb);
    text = std::move(f.text);
    colour = f.colour;
    numeric = f.numeric;
  } else {
    auto f = cellwright_engine::display::format(value, code, wb);
    text = std::move(f.text);
    colour = f.colour;
    fill_char = f.fill;
    fill_at = f.fill_at;
    numeric = f.numeric;
  }
  if (text.empty()) return;
  // A cell shows at most its first 1,024 characters, as other spreadsheets do; the rest is in
  // the formula bar. Laying out a text of megabytes would take seconds a frame for a cell that
  // can show a few hundred characters at most.
  if (text.size() > kShownChars) text.resize(plv_base::utf8::byte_offset(text, kShownChars));
  if (memo && !formatted) {
    memo->formatted = true;
    memo->digits = 0;
    memo->fallback = 0;
    memo->text = text;
    memo->colour = colour;
    memo->fill = fill_char;
    memo->fill_at = fill_at;
    memo->numeric = numeric;
    memo->size.at = -1;
  }
  // 4. Colour.
  const tk::Color ink = colour ? section_color(*colour) : cell.look->font_color;
  // 5. Alignment.
  HAlign h = st.align.h;
  if (geo.rtl && h == HAlign::Left) {
    h = HAlign::Right;
  } else if (geo.rtl && h == HAlign::Right) {
    h = HAlign::Left;
  }
  if (h == HAlign::General) {
    if (!formula_shown && (value.is_bool() || value.is_error())) {
      h = HAlign::Center;
    } else if (number_shown || numeric) {
      h = HAlign::Right;
    } else {
      h = HAlign::Left;
    }
  }
  // 12. Underline and strike-through of one line of glyphs `w` wide at `x`, its box `gh` high
  // from `y`. An accounting underline stands lower, clear of the descenders, and under a number
  // runs the width of the cell, as a column of figures is ruled off.
  const auto rules = [&](float x, float w, float y, float gh) {
    const Underline u = st.font.underline;
    if (u != Underline::None) {
      const bool accounting = u == Underline::SingleAccounting || u == Underline::DoubleAccounting;
      const bool twice = u == Underline::Double || u == Underline::DoubleAccounting;
      float y0 = y + 0.82f * gh + 1;
      if (accounting) {
        y0 += std::max(2.0f, std::round(0.1f * gh));
        if (number_shown || numeric) {
          x = L + 2 * s;
          w = std::max(Rp - 2 * s - x, 0.0f);
        }
      }
      // Inside the cell, above its bottom edge's line, even in a row lower than the font;
      // on the middle of a pixel row, so that a rule stays one crisp line.
      y0 = std::floor(std::min(y0, B - 1.5f * s - (twice ? 2.0f : 0.0f))) + 0.5f;
      cv.line({x, y0}, {x + w, y0}, 1, ink);
      if (twice) cv.line({x, y0 + 2}, {x + w, y0 + 2}, 1, ink);
    }
    if (st.font.strike) cv.line({x, y + 0.55f * gh}, {x + w, y + 0.55f * gh}, 1, ink);
  };
  const std::int16_t rot = st.align.rotation;
  const bool upright = rot == 0 || rot == 255;
  // Letters one under another: one column of characters, never wrapped into lines.
  const bool stacked = rot == 255;
  const tk::Rect clip = cv.clip();
  // 13. Wrapped layout, for texts only: a number is shown whole on one line, or as "#" when it
  // does not fit, as in a cell that does not wrap; broken over lines it would read as two
  // numbers, and its format's fill would be lost.
  if (rot == 0 && (st.align.wrap || h == HAlign::Justify) && !(number_shown || numeric)) {
    const float ww = std::max(Rp - L - 5 * s - I, 4.0f);
    const auto lines = wrap_lines(cv, text, font, ww);
    const auto [lh, rise] = line_box();
    const float g = lh * static_cast<float>(lines.size());
    float y = T + 1.5f * s;
    if (st.align.v == VAlign::Bottom) {
      y = std::max(B - g - 1.5f * s, T + 1.5f * s);
    } else if (st.align.v != VAlign::Top) {
      y = (T + 1.5f * s + std::max(B - g - 1.5f * s, T + 1.5f * s)) / 2;
    }
    const tk::Rect saved = cv.clip();
    cv.set_clip(intersect(saved, {L, T, Rp, B}));
    for (const auto& line : lines) {
      const float w = cv.measure(line, font).x;
      float x = cell.x0 + 2.5f * s + I;
      if (h == HAlign::Center || h == HAlign::CenterAcross) {
        x = (L + Rp) / 2 - w / 2;
      } else if (h == HAlign::Right) {
        x = Rp - 2.5f * s - w;
      }
      if (!line.empty()) {
        cv.text({x, y + rise}, line, font, ink, w);
        rules(x, w, y + rise, lh);
      }
      y += lh;
    }
    cv.set_clip(saved);
    return;
  }
  // 7. One line; shrink, "#" fill, fill characters. A text that is not wrapped keeps every
  // line, its breaks standing as spaces, as the printed page shows it: cutting it at its first
  // break would hide the rest. A turned text shows its first line, unless it stands at a right
  // angle and is wrapped, when the breaks are kept for the wrapping below.
  if (upright) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
  } else if (!(st.align.wrap && (rot == 90 || rot == -90))) {
    if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  tk::Vec2 size = measure_kept(cv, text, font, memo ? &memo->size : nullptr);
  // A date or time its format cannot show (a negative or too large serial) fills the cell
  // with "#" however wide the cell is; the format's own run of "#" would look like a number
  // that merely needs a wider column.
  const bool no_date = number_shown && text.find_first_not_of('#') == std::string::npos &&
                       cellwright_engine::display::shows_no_date(value, code, wb);
  bool shrunk = false;
  if (st.align.shrink && upright && !fill_char && h != HAlign::Fill && !no_date) {
    const float W1 = std::max(A - 5 * s - I, 1.0f);
    if (size.x > W1) {
      font.size = std::max(W1 * font.size / size.x * 0.97f, 1.0f);
      size = cv.measure(text, font);
      shrunk = true;
    }
  }
  // What the text takes across the cell: a turned line takes its turned box's width, a stacked
  // one its widest character, so that a number turned upright in a narrow column still shows.
  float across = size.x;
  if (stacked) {
    across = 0;
    for (std::size_t i = 0; i < text.size() && i < kStackedChars;) {
      const std::size_t n = plv_base::utf8::decode_at(text, i).size;
      across = std::max(across, cv.measure(text.substr(i, n), font).x);
      i += n;
    }
  } else if (!upright) {
    const float a = static_cast<float>(rot) * 3.14159265358979f / 180.0f;
    across = std::abs(size.x * std::cos(a)) + std::abs(size.y * std::sin(a));
  }
  const float number_room = general_fitted ? general_room : A - 5 * s - I;
  if (!shrunk && (number_shown || numeric) && (across > number_room || no_date) &&
      h != HAlign::Fill) {
    const float n = std::max(std::floor((A - 5 * s - I) / d), 1.0f);
    const auto hashes = static_cast<std::size_t>(std::min(n, 400.0f));
    text = repeat("#", hashes);
    if (memo && memo->hashes != hashes) {
      memo->hashes = hashes;
      memo->hashes_size.at = -1;
    }
    size = measure_kept(cv, text, font, memo ? &memo->hashes_size : nullptr);
  } else if (fill_char && fill_at <= text.size()) {
    const std::string unit = plv_base::utf8::encode(*fill_char);
    const float cw = cv.measure(unit, font).x;
    const float n = std::max(std::floor((A - 5 * s - size.x) / std::max(cw, 1.0f)), 0.0f);
    text.insert(fill_at, repeat(unit, static_cast<std::size_t>(std::min(n, 2000.0f))));
    size = cv.measure(text, font);
  } else if (h == HAlign::Fill && rot == 0 && size.x > 0) {
    // Fill alignment repeats the whole shown text as often as it fits in the cell, at least
    // once; the copies stay inside the cell.
    const float n = std::max(std::floor((A - 5 * s - I) / size.x), 1.0f);
    text = repeat(text, static_cast<std::size_t>(std::min(n, 2000.0f)));
    size = cv.measure(text, font);
  }
  const float w = size.x, g = size.y;
  // 8. Centre across selection.
  float span_right = Rp;
  bool span_grew = false;
  // The columns the text may run over.
  std::uint32_t first_col = cell.col, last_col = cell.col;
  if (h == HAlign::CenterAcross && rot == 0 && !cell.merged) {
    const std::uint32_t limit = std::min(std::max(cell.c1 + kProbe, cell.col), kCols - 1);
    std::uint32_t c = cell.col;
    while (c + 1 <= limit) {
      const std::uint32_t n = c + 1;
      if (!cell_empty(sheet, cell.row, n) || sheet.merge_at(cell.row, n)) break;
      if (wb.styles.get(sheet.style_id(cell.row, n)).align.h != HAlign::CenterAcross) break;
      c = n;
      span_grew = true;
    }
    if (span_grew) span_right = geo.x(c) + sheet.col_width(c) * s;
    last_col = c;
  }
  // 9. Overflow into empty neighbours.
  float left_bound = L, right_bound = span_grew ? span_right : Rp;
  const bool rotated90 = rot == 90 || rot == -90 || rot == 180;
  if (!button && !cell.merged && h != HAlign::Fill && !stacked) {
    const bool number_like = number_shown || numeric || rotated90;
    // The indent takes room as the text does: an indented text that does not fit beside it
    // runs on into the empty neighbours rather than being cut at the cell's edge.
    const float need = w + (rotated90 ? 0.0f : I);
    const bool may = number_like ? span_grew : (span_grew || need > (Rp - L) - 5 * s);
    if (may) {
      if (h == HAlign::Left || h == HAlign::Center || h == HAlign::Justify) {
        std::uint32_t c = cell.col;
        while (right_bound - L < 5 * s + need) {
          const std::uint32_t n = c + 1;
          if (n >= kCols || n > cell.c1 + kProbe) break;
          if (!cell_empty(sheet, cell.row, n) || sheet.merge_at(cell.row, n)) break;
          c = n;
          right_bound = geo.x(c) + sheet.col_width(c) * s;
        }
        last_col = c;
      }
      if (h == HAlign::Center || h == HAlign::Right) {
        std::uint32_t c = cell.col;
        while (Rp - left_bound < 5 * s + need) {
          if (c == 0) break;
          const std::uint32_t n = c - 1;
          if (!cell_empty(sheet, cell.row, n) || sheet.merge_at(cell.row, n)) break;
          c = n;
          left_bound = geo.x(c);
          if (cell.c0 >= kProbe && c <= cell.c0 - kProbe) break;
        }
        first_col = c;
      }
      // The cell's own fill keeps its edge pixels; the gridlines past them go all the same.
      const float own = cell.look->fill ? 1.0f : 0.0f;
      if (left_bound < L)
        erase_under(cv, geo, sheet, cell, left_bound + 1, L + 1 - own, first_col, cell.col - 1);
      if (right_bound > Rp)
        erase_under(cv, geo, sheet, cell, Rp - 1 + own, right_bound - 1, cell.col + 1, last_col);
    }
  }
  // Stacked text: each character centred in the cell, one under another, the column standing
  // at the top, middle or bottom of the cell as a line of text does, and from the top down as
  // far as the cell reaches when it is taller than the cell.
  if (stacked) {
    const auto [pitch, rise] = line_box();
    const tk::Rect saved = cv.clip();
    cv.set_clip(intersect(saved, {L, T, Rp, B}));
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < kStackedChars; ++count)
      i += plv_base::utf8::decode_at(text, i).size;
    const float top_y = T - s,
                bottom_y = std::max(B - pitch * static_cast<float>(count) - 0.5f * s, T - s);
    float y = (top_y + bottom_y) / 2;
    if (st.align.v == VAlign::Top) {
      y = top_y;
    } else if (st.align.v == VAlign::Bottom) {
      y = bottom_y;
    }
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size() && shown < kStackedChars && y < B; ++shown) {
      const std::size_t n = plv_base::utf8::decode_at(text, i).size;
      const std::string ch = text.substr(i, n);
      i += n;
      const float cw = cv.measure(ch, font).x;
      if (ch != " ") cv.text({(L + Rp) / 2 - cw / 2, y + rise}, ch, font, ink, cw);
      y += pitch;
    }
    cv.set_clip(saved);
    return;
  }
  // 11. Rotated text.
  if (!upright) {
    const float angle = -static_cast<float>(rot) * 3.14159265358979f / 180.0f;
    std::vector<std::string> lines{text};
    // Only a text is wrapped: a number stays whole on its one turned line, as level.
    if (st.align.wrap && (rot == 90 || rot == -90) && !(number_shown || numeric)) {
      lines = wrap_lines(cv, text, font, std::max(B - T - 5 * s, 4.0f));
    }
    float lw = 0;
    for (const auto& l : lines) lw = std::max(lw, cv.measure(l, font).x);
    const auto [pitch, rise] = line_box();
    const float lh = pitch * static_cast<float>(lines.size());
    const float co = std::cos(angle), si = std::sin(angle);
    const float bw = std::abs(lw * co) + std::abs(lh * si),
                bh = std::abs(lw * si) + std::abs(lh * co);
    HAlign hr = st.align.h;
    if (geo.rtl && hr == HAlign::Left)
      hr = HAlign::Right;
    else if (geo.rtl && hr == HAlign::Right)
      hr = HAlign::Left;
    float bx = L + 2.5f * s + I;
    if (hr == HAlign::Center || hr == HAlign::CenterAcross || hr == HAlign::Distributed) {
      bx = (L + Rp) / 2 - bw / 2;
    } else if (hr == HAlign::Right) {
      bx = Rp - 2.5f * s - I - bw;
    }
    float by = (T + B) / 2 - bh / 2;
    if (st.align.v == VAlign::Bottom && rot > 0) {
      by = B - 2.5f * s - bh;
    } else if (st.align.v == VAlign::Top || (st.align.v == VAlign::Bottom && rot < 0)) {
      by = T + 2.5f * s;
    }
    // The corner of the unturned text that puts its turned box at (bx, by).
    const float cx[4] = {0, lw * co, -lh * si, lw * co - lh * si};
    const float cy[4] = {0, lw * si, lh * co, lw * si + lh * co};
    const float minx = *std::min_element(cx, cx + 4), miny = *std::min_element(cy, cy + 4);
    const tk::Rect saved = cv.clip();
    cv.set_clip(intersect(saved, {left_bound, T, right_bound, B}));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const float off = pitch * static_cast<float>(i) + rise;
      const tk::Vec2 o{bx - minx - off * si, by - miny + off * co};
      cv.text(o, lines[i], font, ink, cv.measure(lines[i], font).x, angle);
    }
    cv.set_clip(saved);
    return;
  }
  // 10. Position of one line.
  float x = cell.x0 + 2.5f * s + I;
  if (h == HAlign::Center || h == HAlign::Distributed) {
    x = (L + Rp) / 2 - w / 2;
  } else if (h == HAlign::Right) {
    x = Rp - 2.5f * s - w - I;
  } else if (h == HAlign::CenterAcross) {
    x = (left_bound + right_bound) / 2 - w / 2;
  }
  // A raised text stands in a line of the full size, its glyphs moved within it.
  const auto [line_h, rise] = place.scale == 1 ? std::pair{g, 0.0f} : line_box();
  const float top_y = T - s, bottom_y = std::max(B - line_h - 0.5f * s, T - s);
  float y = (top_y + bottom_y) / 2;
  if (st.align.v == VAlign::Top) {
    y = top_y;
  } else if (st.align.v == VAlign::Bottom) {
    y = bottom_y;
  }
  y += rise;
  const tk::Rect saved = cv.clip();
  cv.set_clip({std::max(left_bound, clip.left), std::max(T, clip.top),
               std::min(right_bound, clip.right), std::min(B, clip.bottom)});
  cv.text({x, y}, text, font, ink, w);
  rules(x, w, y, g);
  cv.set_clip(saved);
}

}  // namespace cellwright_ui::grid::cell_text
