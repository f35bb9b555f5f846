// Pagination: which sheets a job prints, which cells of a sheet, at what scale, and how
// their rows and columns fall into bands of one page each.
#include <algorithm>
#include <cmath>

#include "cmd/print/print.h"

namespace cellwright_engine::cmd::print {

namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_model::sheet::LineMap;

// Sizes of consecutive lines, read with one pass over the records.
class LineCursor {
 public:
  LineCursor(const LineMap& lines, double default_size)
      : lines_(lines), it_(lines.begin()), default_(default_size) {}
  // Lines must be asked for in increasing order.
  double size(std::uint32_t line) {
    while (it_ != lines_.end() && it_->first < line) ++it_;
    if (it_ != lines_.end() && it_->first == line)
      return cellwright_model::sheet::effective_size(it_->second, default_);
    return default_;
  }

 private:
  const LineMap& lines_;
  LineMap::const_iterator it_;
  double default_;
};

// The total size of the lines first..last.
double span_size(const LineMap& lines, double def, std::uint32_t first, std::uint32_t last) {
  if (last < first) return 0;
  double sum = static_cast<double>(last - first + 1) * def;
  for (auto it = lines.lower_bound(first); it != lines.end() && it->first <= last; ++it)
    sum += cellwright_model::sheet::effective_size(it->second, def) - def;
  return sum;
}

struct Axis {
  const LineMap& lines;
  double def;
  std::uint32_t first;
  std::uint32_t last;
  const std::vector<std::uint32_t>* breaks;  // sorted, or null
  std::optional<Band> titles;
  double available;
};

// Bands of one axis; true when lines were left out at the limit.
bool split_axis(const Axis& a, std::size_t limit, std::vector<Band>& out) {
  const auto room_for = [&](std::uint32_t start) {
    double t = 0;
    if (a.titles && a.titles->first < start)
      t = span_size(a.lines, a.def, a.titles->first, std::min(start - 1, a.titles->second));
    return std::max(a.available - t, 1.0);
  };
  LineCursor cursor(a.lines, a.def);
  std::size_t next_break = 0;
  std::uint32_t start = a.first;
  double sum = 0;
  double room = room_for(start);
  const std::uint32_t last = std::max(a.last, a.first);
  for (std::uint64_t i = a.first; i <= last; ++i) {
    const auto line = static_cast<std::uint32_t>(i);
    const double h = cursor.size(line);
    bool is_break = false;
    if (a.breaks) {
      while (next_break < a.breaks->size() && (*a.breaks)[next_break] < line) ++next_break;
      is_break = next_break < a.breaks->size() && (*a.breaks)[next_break] == line;
    }
    if (line > start && (is_break || sum + h > room + 0.01)) {
      out.emplace_back(start, line - 1);
      if (out.size() >= limit) return true;
      start = line;
      sum = 0;
      room = room_for(start);
    }
    sum += h;
  }
  out.emplace_back(start, last);
  return false;
}

std::optional<Band> titles_of(const std::optional<std::pair<std::uint32_t, std::uint32_t>>& t,
                              std::uint32_t max) {
  if (!t) return std::nullopt;
  const std::uint32_t first = std::min(t->first, t->second);
  const std::uint32_t last = std::max(t->first, t->second);
  if (first > max) return std::nullopt;
  return Band{first, std::min({last, first + 499, max})};
}

// Pages run down the column bands first, or across the row bands first when the sheet's
// page order says over, then down. A band whose rows (or columns) are all hidden has nothing
// to show: it gets no pages, as a print area of hidden rows prints nothing.
void build_pages(const Sheet& sheet, SheetLayout& l) {
  l.pages.clear();
  const auto rows_shown = shown_bands(sheet.rows, sheet.default_row_height, l.row_bands);
  const auto cols_shown = shown_bands(sheet.cols, sheet.default_col_width, l.col_bands);
  const auto outer = static_cast<std::uint32_t>(l.settings.over_then_down ? l.row_bands.size()
                                                                          : l.col_bands.size());
  const auto inner = static_cast<std::uint32_t>(l.settings.over_then_down ? l.col_bands.size()
                                                                          : l.row_bands.size());
  for (std::uint32_t o = 0; o < outer; ++o)
    for (std::uint32_t i = 0; i < inner; ++i) {
      const std::uint32_t ri = l.settings.over_then_down ? o : i;
      const std::uint32_t ci = l.settings.over_then_down ? i : o;
      if (!rows_shown[ri] || !cols_shown[ci]) continue;
      if (l.pages.size() >= kMaxPages) {
        l.truncated = true;
        return;
      }
      if (l.settings.over_then_down)
        l.pages.emplace_back(o, i);
      else
        l.pages.emplace_back(i, o);
    }
}

void split_into(const Sheet& sheet, SheetLayout& l) {
  Bands b = split_bands(sheet, l, kMaxBands);
  l.row_bands = std::move(b.rows);
  l.col_bands = std::move(b.cols);
  l.truncated = b.truncated;
  build_pages(sheet, l);
}

}  // namespace

RangeRef trim_full(const Sheet& sheet, const RangeRef& range) {
  if (!range.is_whole_cols() && !range.is_whole_rows()) return range;
  const auto used = sheet.used_range();
  if (used && used->end.row >= range.start.row && used->end.col >= range.start.col)
    return RangeRef(range.start, CellRef(std::min(used->end.row, range.end.row),
                                         std::min(used->end.col, range.end.col)));
  return RangeRef::single(range.start);
}

std::optional<RangeRef> print_range(const Sheet& sheet) {
  if (sheet.print.print_area) return trim_full(sheet, *sheet.print.print_area);
  std::optional<RangeRef> out = sheet.used_range();
  const auto take = [&](const RangeRef& r) {
    if (!out) {
      out = r;
      return;
    }
    out = RangeRef(
        CellRef(std::min(out->start.row, r.start.row), std::min(out->start.col, r.start.col)),
        CellRef(std::max(out->end.row, r.end.row), std::max(out->end.col, r.end.col)));
  };
  const auto widen = [&](const cellwright_model::features::Anchor& a) {
    const CellRef top_left(std::min(a.cell.row, kMaxRow), std::min(a.cell.col, kMaxCol));
    const double bottom = sheet.row_top(top_left.row) + a.dy + std::max(a.height, 0.0f);
    const double right = sheet.col_left(top_left.col) + a.dx + std::max(a.width, 0.0f);
    const CellRef far(
        cellwright_model::sheet::line_at(sheet.rows, kMaxRow + 1, bottom, sheet.default_row_height),
        cellwright_model::sheet::line_at(sheet.cols, kMaxCol + 1, right, sheet.default_col_width));
    take(RangeRef(CellRef(std::min(top_left.row, far.row), std::min(top_left.col, far.col)),
                  CellRef(std::max(top_left.row, far.row), std::max(top_left.col, far.col))));
  };
  // A merged area that the cells reach prints whole, its text centred over all of it rather
  // than cut at the last column or row holding a value (taking one may reach another).
  for (bool grew = out.has_value(); grew;) {
    grew = false;
    for (const RangeRef& m : sheet.merges) {
      if (!out->intersection(m) || out->contains_range(m)) continue;
      take(m);
      grew = true;
    }
  }
  for (const auto& c : sheet.charts) widen(c.anchor);
  for (const auto& i : sheet.images) widen(i.anchor);
  for (const auto& s : sheet.shapes) widen(s.anchor);
  // A sparkline is drawn in a cell that holds nothing else, often beside the data it shows;
  // the page prints it as the grid shows it.
  for (const auto& sp : sheet.sparklines)
    take(RangeRef::single(CellRef(std::min(sp.cell.row, kMaxRow), std::min(sp.cell.col, kMaxCol))));
  return out;
}

std::vector<bool> shown_bands(const LineMap& lines, double default_size,
                              const std::vector<Band>& bands) {
  std::vector<bool> out;
  out.reserve(bands.size());
  for (const Band& b : bands) out.push_back(span_size(lines, default_size, b.first, b.second) > 0);
  return out;
}

Bands split_bands(const Sheet& sheet, const SheetLayout& l, std::size_t limit) {
  Bands out;
  const double k = static_cast<double>(l.scale) * 0.75;
  const double ph = std::max<double>(l.page_height - l.margins[2] - l.margins[3], 36);
  const double pw = std::max<double>(l.page_width - l.margins[0] - l.margins[1], 36);
  const auto* row_breaks = l.use_breaks ? &l.settings.row_breaks : nullptr;
  const auto* col_breaks = l.use_breaks ? &l.settings.col_breaks : nullptr;
  std::vector<std::uint32_t> rb, cb;
  if (row_breaks && !std::is_sorted(row_breaks->begin(), row_breaks->end())) {
    rb = *row_breaks;
    std::sort(rb.begin(), rb.end());
    row_breaks = &rb;
  }
  if (col_breaks && !std::is_sorted(col_breaks->begin(), col_breaks->end())) {
    cb = *col_breaks;
    std::sort(cb.begin(), cb.end());
    col_breaks = &cb;
  }
  const Axis rows{
      sheet.rows,   sheet.default_row_height, l.range.start.row, l.range.end.row, row_breaks,
      l.title_rows, ph / k - l.heading_height};
  const Axis cols{
      sheet.cols,   sheet.default_col_width, l.range.start.col, l.range.end.col, col_breaks,
      l.title_cols, pw / k - l.heading_width};
  out.truncated = split_axis(rows, limit, out.rows);
  out.truncated = split_axis(cols, limit, out.cols) || out.truncated;
  return out;
}

std::vector<Band> segments(const std::optional<Band>& titles, Band band) {
  if (titles && titles->first < band.first)
    return {Band{titles->first, std::min(band.first - 1, titles->second)}, band};
  return {band};
}

std::optional<SheetLayout> layout_sheet(const Workbook& workbook, std::size_t index,
                                        const PrintOptions& options,
                                        std::optional<RangeRef> explicit_range) {
  const Sheet* sheet = workbook.sheet(index);
  if (sheet == nullptr) return std::nullopt;
  SheetLayout l;
  l.settings = sheet->print;
  l.sheet = index;
  const PageGeometry g = page_geometry(sheet->print);
  l.page_width = g.width;
  l.page_height = g.height;
  l.margins = g.margins;
  if (explicit_range) {
    l.range = trim_full(*sheet, *explicit_range);
  } else {
    l.range = print_range(*sheet).value_or(RangeRef::single(CellRef(0, 0)));
    if (!sheet->print.print_area) l.range = with_text_overflow(workbook, index, *sheet, l.range);
  }
  l.title_rows = titles_of(sheet->print.title_rows, kMaxRow);
  l.title_cols = titles_of(sheet->print.title_cols, kMaxCol);
  if (sheet->print.headings) {
    const std::string digits = std::to_string(std::uint64_t{l.range.end.row} + 1);
    l.heading_width = 7.0f * static_cast<float>(digits.size()) + 10.0f;
    l.heading_height = std::clamp(sheet->default_row_height, 10.0f, 60.0f);
  }
  std::uint16_t fit_w = 0, fit_h = 0;
  bool fit = false;
  if (options.fit_to_page) {
    fit = *options.fit_to_page;
    fit_w = fit_h = 1;
  } else if (sheet->print.fit_to && (sheet->print.fit_to->first || sheet->print.fit_to->second)) {
    fit = true;
    fit_w = sheet->print.fit_to->first;
    fit_h = sheet->print.fit_to->second;
  }
  if (!fit) {
    l.scale = static_cast<float>(std::clamp<int>(sheet->print.scale, 10, 400)) / 100.0f;
    l.use_breaks = true;
    split_into(*sheet, l);
    return l;
  }
  l.use_breaks = false;
  const double content_w = l.heading_width + span_size(sheet->cols, sheet->default_col_width,
                                                       l.range.start.col, l.range.end.col);
  const double content_h =
      l.range.end.row - l.range.start.row + 1 > 200000
          ? INFINITY
          : l.heading_height + span_size(sheet->rows, sheet->default_row_height, l.range.start.row,
                                         l.range.end.row);
  const double pw = std::max<double>(g.width - g.margins[0] - g.margins[1], 36);
  const double ph = std::max<double>(g.height - g.margins[2] - g.margins[3], 36);
  const double wr = fit_w > 0 ? pw * fit_w / std::max(content_w * 0.75, 1.0) : INFINITY;
  const double hr = fit_h > 0 ? ph * fit_h / std::max(content_h * 0.75, 1.0) : INFINITY;
  // As Excel fits a sheet: the largest whole percent at which it fits, so that the pages
  // tall follow from that percent as they do there (a fraction of a percent more can push a
  // row onto one more page). The ratio gives the first guess; rows or columns that do not
  // break where the ratio assumes take it down a percent at a time.
  int percent = static_cast<int>(std::floor(std::min({wr, hr, 1.0}) * 100 + 1e-6));
  percent = std::clamp(percent, 10, 100);
  for (;; --percent) {
    l.scale = static_cast<float>(percent) / 100.0f;
    split_into(*sheet, l);
    const bool holds =
        (fit_w == 0 || l.col_bands.size() <= fit_w) && (fit_h == 0 || l.row_bands.size() <= fit_h);
    if (holds || percent <= 10) break;
  }
  return l;
}

std::vector<std::vector<std::string>> note_pages(const Sheet& sheet, const SheetLayout& layout,
                                                 const std::vector<RangeRef>& printed) {
  std::vector<std::string> lines;
  const cellwright_pdf::Font font =
      cellwright_pdf::Font::of(cellwright_pdf::Font::kHelvetica, false, false);
  const double width =
      std::max<double>(layout.page_width - layout.margins[0] - layout.margins[1], 36);
  const auto add = [&](const std::string& text) {
    for (auto& line : wrap_lines(text, font, kNoteSize, width)) lines.push_back(std::move(line));
  };
  // A note written by Excel starts with its author's name; it is not named twice.
  const auto said = [](const std::string& author, const std::string& text) {
    if (author.empty() || text.starts_with(author + ":")) return text;
    return author + ": " + text;
  };
  for (const auto& entry : sheet.comments) {
    const auto& [cell, note] = entry;
    if (std::none_of(printed.begin(), printed.end(),
                     [&](const RangeRef& r) { return r.contains(entry.first); }))
      continue;
    if (!lines.empty()) lines.emplace_back();
    lines.push_back("Cell: " + cell.a1());
    add("Comment: " + said(note.author, note.text));
    for (const auto& [author, text] : note.replies) add(said(author, text));
  }
  const double room =
      std::max<double>(layout.page_height - layout.margins[2] - layout.margins[3], 36);
  const auto per_page = std::max<std::size_t>(static_cast<std::size_t>(room / kNoteLeading), 1);
  std::vector<std::vector<std::string>> pages;
  for (std::size_t i = 0; i < lines.size(); i += per_page) {
    const auto end =
        lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), i + per_page));
    pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i), end);
  }
  return pages;
}

std::vector<SheetLayout> layouts(const Workbook& workbook, const PrintOptions& options) {
  std::vector<SheetLayout> out;
  std::size_t pages = 0;
  const auto add = [&](SheetLayout l) {
    const std::size_t keep = std::min(kMaxPages - pages, l.pages.size());
    if (keep < l.pages.size()) {
      l.pages.resize(keep);
      l.truncated = true;
    }
    pages += keep;
    out.push_back(std::move(l));
  };
  // A sheet's pages: those of its print range, then, when the job prints the sheet's own print
  // area, those of each further range of it, as each range starts pages of its own.
  // The notes printed after a sheet's cells go with its last range.
  // The notes of the cells that print, after the sheet's last range (its layouts from
  // `first` on).
  const auto add_notes = [&](const Sheet& sheet, std::size_t first) {
    if (sheet.print.comments != cellwright_model::features::PrintComments::AtEnd) return;
    std::vector<RangeRef> printed;
    for (std::size_t i = first; i < out.size(); ++i) printed.push_back(out[i].range);
    SheetLayout& last = out.back();
    last.note_pages = note_pages(sheet, last, printed);
    const std::size_t keep = std::min(kMaxPages - pages, last.note_pages.size());
    if (keep < last.note_pages.size()) {
      last.note_pages.resize(keep);
      last.truncated = true;
    }
    pages += keep;
  };
  const auto add_sheet = [&](std::size_t i, const std::optional<RangeRef>& range) {
    auto l = layout_sheet(workbook, i, options, range);
    if (!l) return;
    const std::size_t first = out.size();
    add(std::move(*l));
    const Sheet* sheet = workbook.sheet(i);
    if (!range && sheet->print.print_area) {
      for (const RangeRef& area : sheet->print.more_print_areas) {
        if (pages >= kMaxPages) {
          out.back().truncated = true;
          break;
        }
        if (auto more = layout_sheet(workbook, i, options, area)) {
          more->later_area = true;
          add(std::move(*more));
        }
      }
    }
    add_notes(*sheet, first);
  };
  const std::size_t active = workbook.active_sheet;
  if (!options.all_sheets) {
    add_sheet(active, options.range);
    return out;
  }
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    if (pages >= kMaxPages) {
      if (!out.empty()) out.back().truncated = true;
      break;
    }
    const Sheet& sheet = *workbook.sheets[i];
    if (sheet.visibility != cellwright_model::sheet::Visibility::Visible) continue;
    std::optional<RangeRef> range = i == active ? options.range : std::nullopt;
    if (!range && !print_range(sheet)) continue;
    add_sheet(i, range);
  }
  if (out.empty()) add_sheet(active, std::nullopt);
  return out;
}

}  // namespace cellwright_engine::cmd::print
