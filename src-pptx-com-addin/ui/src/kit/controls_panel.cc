// The popup panels a toolbar button opens: side panels of titled sections
// and table panels with a header row and one row per item.
#include <algorithm>
#include <cmath>

#include "kit/kit_colour.h"
#include "kit/kit_ops.h"
#include "plv_pptx_ui/kit/controls.h"

namespace plv_pptx_ui::kit::controls {
namespace {

// Flattens the modules in the same order as ops does, which keeps boxes and controls matched by
// index. The pointers refer into g, so the group must stay alive and unchanged while they are
// used.
std::vector<const Spec*> specs_of(const Group& g) {
  std::vector<const Spec*> out;
  for (const Module& m : g.modules) {
    for (const Spec& spec : m.specs) out.push_back(&spec);
  }
  return out;
}

// Accepts null and answers false, so callers can pass the first control of an empty section
// directly.
template <class T>
bool is(const Spec* spec) {
  return spec && std::holds_alternative<T>(spec->kind);
}

bool whole_width(const Spec* spec) {
  return is<Dropdown>(spec) || is<FontDropdown>(spec) || is<ColourDropdown>(spec) ||
         is<TextField>(spec) || is<ChartTypeDropdown>(spec) || is<LineStyleDropdown>(spec);
}

// The rectangle ends at R(1, s) + R(37.33, s), the same height at which both panels put the band
// below the title; change them together. No colour is given, so tone 1 decides.
TextItem title_text(const std::string& title, double left, double right, double s) {
  return {upper(title), {left, R(1, s), right, R(1, s) + R(37.33, s)},
          13,           0.5,
          std::nullopt, 600,
          false,        1};
}

// The captions of a smaller/larger text-size pair: "A", the sign and the
// text, centred together on the cell.
void size_step_texts(const SizeStep& step, bool enabled, const Rect& cell, const Measure& measure,
                     double s, std::vector<TextItem>& out) {
  // Sizes are unscaled; they are multiplied by s for measuring here and again when painted.
  struct Piece {
    std::string text;
    double size;
    std::uint32_t weight;
  };
  const Piece a{"A", step.smaller ? 11.0 : 15.0, 700}, sign{step.smaller ? "−" : "+", 13.33, 700},
      text{step.text, 12, 500};
  // The smaller step reads "A", sign, text, and the larger one text, "A", sign, so the gap falls
  // at a different index in each.
  const std::vector<Piece> pieces =
      step.smaller ? std::vector<Piece>{a, sign, text} : std::vector<Piece>{text, a, sign};
  std::vector<double> widths;
  // Starts with the single gap, so the total covers everything laid out below. Widths of 8, 9 and
  // 15 with a gap of 6 make 38; in a cell from 0 to 116 a smaller step's pieces start at 39, 47
  // and 62.
  double total = R(6, s);
  for (const Piece& p : pieces) {
    widths.push_back(std::ceil(measure(p.text, p.weight, p.size * s)));
    total += widths.back();
  }
  double x = std::round((cell.x0 + cell.x1) / 2 - total / 2);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Each rectangle has the cell's full height. Lying inside the cell is how ops recognises the
    // captions it must paint after the cell's background. The tone repeats the enabled state for
    // palettes that ignore the explicit colour.
    out.push_back({pieces[i].text,
                   {x, cell.y0, x + widths[i], cell.y1},
                   pieces[i].size,
                   0,
                   enabled ? hex_colour(0x374151) : hex_colour(0xD1D5DB),
                   pieces[i].weight,
                   false,
                   static_cast<std::uint8_t>(enabled ? 0 : 3)});
    x += widths[i];
    // The gap sits between the sign and the text: after "−" for the smaller
    // step, after the text for the larger one.
    if ((step.smaller && i == 1) || (!step.smaller && i == 0)) x += R(6, s);
  }
}

// Works down the panel with y as the running top edge, at a fixed width. Every control pushes
// exactly one box, in order, because ops matches them by index.
Layout side_panel(const std::optional<std::string>& title, const std::vector<Group>& sections,
                  const Measure& measure, double s) {
  Layout out;
  // W is the thickness of a dividing band: the scale rounded down to whole pixels, but at least 1.
  const double P = R(14, s), W = std::max(std::floor(s), 1.0), full = R(264, s);
  const double band0 = R(1, s), band1 = full - R(1, s);
  const double X0 = R(1, s) + R(16, s), X1 = full - R(1, s) - R(16, s);
  double y = R(1, s);
  if (title) {
    out.texts.push_back(title_text(*title, R(1, s) + P, full - P, s));
    y = R(1, s) + R(37.33, s);
    out.bands.push_back({{band0, y, band1, y + W}, 0});
    y += W;
  }
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Group& g = sections[i];
    // Bands go between sections only, so the first section gets none.
    if (i > 0) {
      out.bands.push_back({{band0, y, band1, y + W}, 3});
      y += W;
    }
    y += R(12, s);
    const double hh = g.note ? R(14.67, s) : R(14, s);
    out.texts.push_back(
        {upper(g.label), {X0, y, X1, y + hh}, 10.5, 0.42, hex_colour(0x6B7280), 600, false, 1});
    if (g.note) {
      // Text is either centred or placed from its left edge, so the note is measured and started
      // at X1 - w to end at the right margin.
      const double w = std::ceil(measure(*g.note, 400, 11 * s));
      out.texts.push_back(
          {*g.note, {X1 - w, y, X1, y + hh}, 11, 0, hex_colour(0x9CA3AF), 400, false, 2});
    }
    y += hh + R(8, s);
    const std::vector<const Spec*> specs = specs_of(g);
    const Spec* first = specs.empty() ? nullptr : specs.front();
    double row = 0;
    if (whole_width(first)) {
      row = R(26, s);
      out.boxes.push_back({X0, y, X1, y + row});
      // A whole-width control stands alone in its section; any further
      // control keeps its place in the box list with an empty box.
      for (std::size_t k = 1; k < specs.size(); ++k) out.boxes.push_back({X1, y, X1, y});
    } else if (is<SizeStep>(first)) {
      row = 2 * W + R(32, s);
      const double n = static_cast<double>(specs.size());
      // Whole-pixel cells leave a remainder, which the last cell takes by ending at X1. A width of
      // 230 over 4 cells gives 57, 57, 57 and 59. The division is sound because first being set
      // means n is at least 1.
      const double cell = std::floor((X1 - X0) / n);
      for (std::size_t k = 0; k < specs.size(); ++k) {
        const double left = X0 + cell * static_cast<double>(k);
        const Rect box{left, y, k + 1 == specs.size() ? X1 : left + cell, y + row};
        out.boxes.push_back(box);
        if (const auto* step = std::get_if<SizeStep>(&specs[k]->kind)) {
          size_step_texts(*step, specs[k]->enabled, box, measure, s, out.texts);
        }
      }
    } else if (first) {
      // One slot raises the whole row to the larger height, and the smaller controls are centred
      // in it: at 30 and 26 they sit 2 lower. The horizontal step stays the same for both sizes.
      const bool slot =
          std::any_of(specs.begin(), specs.end(), [](const Spec* p) { return is<SwatchSlot>(p); });
      row = slot ? R(30, s) : R(26, s);
      for (std::size_t k = 0; k < specs.size(); ++k) {
        const double size = is<SwatchSlot>(specs[k]) ? R(30, s) : R(26, s);
        const double left = X0 + static_cast<double>(k) * (R(26, s) + R(8, s));
        const double top = y + (row - size) / 2;
        out.boxes.push_back({left, top, left + size, top + size});
      }
    }
    // A section without controls has a row height of 0 and keeps just its heading and padding.
    y += row + R(12, s);
  }
  out.width = full;
  out.height = y + R(1, s);
  return out;
}

struct Cell {
  std::vector<const Spec*> specs;
};

// Must add up the same gaps and widths as the placing loop in table_panel, or the controls would
// sit off centre. An empty cell gives 0.
double content_width(const Cell& cell, const Measure& measure, double s) {
  double w = 0;
  for (std::size_t i = 0; i < cell.specs.size(); ++i) {
    if (i > 0) w += gap(*cell.specs[i - 1], *cell.specs[i], s);
    w += width(*cell.specs[i], measure, s);
  }
  return w;
}

// A row's controls dealt to the data columns (index 0 is the first data
// column). A leading text field is the first column's and is left out here.
std::vector<Cell> deal(const std::vector<const Spec*>& specs, const std::vector<Column>& columns) {
  // The size test keeps the unsigned subtraction from wrapping when there are no columns.
  std::vector<Cell> cells(columns.size() > 1 ? columns.size() - 1 : 0);
  if (cells.empty()) return cells;
  const bool field = is<TextField>(specs.empty() ? nullptr : specs.front());
  std::vector<const Spec*> rest(specs.begin() + (field ? 1 : 0), specs.end());
  // Total places over the data columns, used to push controls after a text field to the end. With
  // counts 1, 1 and 2 and two controls after the field, the first slot is 4 - 2 = 2, and both land
  // in the third data column.
  std::size_t slots = 0;
  for (std::size_t c = 1; c < columns.size(); ++c) slots += columns[c].count;
  // After a text field the controls fill the last columns; otherwise the
  // first ones.
  std::size_t slot = field && rest.size() < slots ? slots - rest.size() : 0;
  // Slot i belongs to the column whose range of counts holds it.
  std::vector<std::size_t> owner;
  // Lists the column of each slot: counts of 1 and 2 give 0, 1, 1.
  for (std::size_t c = 1; c < columns.size(); ++c)
    owner.insert(owner.end(), columns[c].count, c - 1);
  for (const Spec* spec : rest) {
    // Controls past every column's count join the last column.
    const std::size_t column = slot < owner.size() ? owner[slot] : cells.size() - 1;
    cells[column].specs.push_back(spec);
    ++slot;
  }
  return cells;
}

// Sizes the columns from their content, fits them to the target width, then lays out the title,
// heading strip and rows from top to bottom. Boxes are pushed in the order of the controls, which
// ops depends on.
Layout table_panel(const std::optional<std::string>& title, const std::vector<Column>& columns,
                   const std::vector<Group>& rows, const Measure& measure, double s) {
  Layout out;
  const double P = R(14, s), W = std::max(std::floor(s), 1.0);
  // Reading the first column needs a non-empty list; panel sends an empty one to side_panel. This
  // label also selects the name weight, the row height and the place of colour buttons.
  const bool series = columns[0].label == "Series";
  const std::size_t n = columns.size();

  std::vector<std::vector<const Spec*>> row_specs;
  std::vector<std::vector<Cell>> cells;
  for (const Group& g : rows) {
    row_specs.push_back(specs_of(g));
    cells.push_back(deal(row_specs.back(), columns));
  }
  // Tracking is not part of the measured width, so half a unit per character is added, matching
  // the 0.5 the headings are drawn with.
  const auto heading = [&](const std::string& label) {
    const std::string up = upper(label);
    return measure(up, 600, 11 * s) + 0.5 * s * static_cast<double>(char_count(up));
  };
  std::vector<double> natural(n);
  double widest_name = 0;
  for (const Group& g : rows)
    widest_name = std::max(widest_name, measure(g.label, series ? 400 : 500, 13 * s));
  // The name column is limited to R(180, s) plus padding, so one long name can't widen the table
  // without end.
  natural[0] =
      std::ceil(2 * P + std::min(std::max(widest_name, heading(columns[0].label)), R(180, s)));
  for (std::size_t c = 1; c < n; ++c) {
    double widest = heading(columns[c].label);
    for (const auto& row : cells) widest = std::max(widest, content_width(row[c - 1], measure, s));
    natural[c] = std::ceil(widest + 2 * P);
  }
  const auto entry = table_widths(columns[0].label, n);
  std::vector<double> preferred = natural;
  bool flexible = !entry;
  if (entry) {
    for (std::size_t c = 0; c < n; ++c) {
      // The index is in range because table_widths returns a list only when its length equals the
      // column count. An empty entry marks a flexible column, and a set one excludes padding and
      // never goes below the natural width.
      if (entry->second[c]) {
        preferred[c] = std::max(R(*entry->second[c], s) + 2 * P, natural[c]);
      } else {
        flexible = true;
      }
    }
  }
  const double A = entry ? R(entry->first, s) : R(200, s) - 2 * R(1, s);
  double sum_pref = 0, sum_nat = 0;
  for (std::size_t c = 0; c < n; ++c) {
    sum_pref += preferred[c];
    sum_nat += natural[c];
  }
  std::vector<double> widths = natural;
  // Three cases: the preferred widths fit and the surplus is handed out; only the natural widths
  // fit and the result lies between the two; or neither fits, the natural widths stay and the
  // panel grows.
  if (sum_pref <= A) {
    widths = preferred;
    const double surplus = A - sum_pref;
    if (flexible) {
      widths[0] += surplus;
    } else {
      double given = 0;
      for (std::size_t c = 0; c < n; ++c) {
        // Shares are rounded down and the first column takes the rest. A surplus of 10 over 100,
        // 50 and 50 gives 5, 2 and 2, with 1 more for the first.
        const double share = std::floor(surplus * preferred[c] / sum_pref);
        widths[c] += share;
        given += share;
      }
      widths[0] += surplus - given;
    }
  } else if (sum_nat < A) {
    // The divisor is positive here, since A lies below the preferred sum and above the natural
    // one. Natural widths 100 and 60, preferred 140 and 100 and A = 200 give t = 0.5 and widths
    // 120 and 80. The first column absorbs any rounding difference.
    const double t = (A - sum_nat) / (sum_pref - sum_nat);
    double total = 0;
    for (std::size_t c = 0; c < n; ++c) {
      widths[c] = std::round(natural[c] + t * (preferred[c] - natural[c]));
      total += widths[c];
    }
    widths[0] += A - total;
  }
  double sum = 0;
  for (double w : widths) sum += w;
  const double D = std::max(R(1, s) + sum + R(1, s), A + 2 * R(1, s));
  std::vector<double> lefts(n);
  lefts[0] = R(1, s);
  for (std::size_t c = 1; c < n; ++c) lefts[c] = lefts[c - 1] + widths[c - 1];

  double y = R(1, s);
  if (title) {
    out.texts.push_back(title_text(*title, R(1, s) + P, D - P, s));
    y = R(1, s) + R(37.33, s);
    out.bands.push_back({{R(1, s), y, D - R(1, s), y + W}, 0});
    y += W;
  }
  const double strip = y + R(31, s);
  out.fills.push_back({R(1, s), y, D - R(1, s), strip});
  out.texts.push_back({upper(columns[0].label),
                       {R(1, s) + P, y, R(1, s) + widths[0], strip},
                       11,
                       0.5,
                       std::nullopt,
                       600,
                       false,
                       1});
  for (std::size_t c = 1; c < n; ++c) {
    out.texts.push_back({upper(columns[c].label),
                         {lefts[c], y, lefts[c] + widths[c], strip},
                         11,
                         0.5,
                         std::nullopt,
                         600,
                         true,
                         1});
  }
  out.bands.push_back({{R(1, s), strip, D - R(1, s), strip + W}, 1});
  y = strip + W;

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& specs = row_specs[r];
    const Spec* first = specs.empty() ? nullptr : specs.front();
    const bool field = is<TextField>(first);
    // A text field row gives up W of height because the band under it is thicker: at s = 1 that is
    // 41 + 2 against 42 + 1, the same total.
    const double h = (series ? R(42, s) : R(39.33, s)) - (field ? W : 0);
    const double ct = y + std::round((h - R(26, s)) / 2);
    if (field) {
      out.fills.push_back({R(1, s), y, D - R(1, s), y + h});
      // deal leaves the text field out, so its box is pushed here, ahead of the row's other boxes,
      // to keep the order of the controls.
      out.boxes.push_back({R(1, s) + P, ct, R(1, s) + widths[0] - P, ct + R(26, s)});
      // Controls after a text field fill the last columns, so the first data column may be empty
      // and shows a dash instead.
      if (n > 1 && cells[r][0].specs.empty()) {
        out.texts.push_back(
            {"—", {lefts[1], y, lefts[1] + widths[1], y + h}, 13, 0, std::nullopt, 400, true, 2});
      }
    } else {
      const bool off_box = is<Checkbox>(first) && !first->on;
      out.texts.push_back({rows[r].label,
                           {R(1, s) + P, y, R(1, s) + widths[0] - P, y + h},
                           13,
                           0,
                           std::nullopt,
                           static_cast<std::uint32_t>(series ? 400 : 500),
                           false,
                           static_cast<std::uint8_t>(off_box ? 2 : 0)});
    }
    // ops uses these rectangles to find and tint the row under the pointer.
    out.rows.push_back({R(1, s), y, D - R(1, s), y + h});
    // Going column by column still follows the order of the controls, because deal never assigns a
    // later control to an earlier column.
    for (std::size_t c = 1; c < n; ++c) {
      const Cell& cell = cells[r][c - 1];
      double x = lefts[c] + std::round((widths[c] - content_width(cell, measure, s)) / 2);
      for (std::size_t k = 0; k < cell.specs.size(); ++k) {
        if (k > 0) x += gap(*cell.specs[k - 1], *cell.specs[k], s);
        const double w = width(*cell.specs[k], measure, s);
        const double top = series && is<ColourButton>(cell.specs[k]) ? y + R(6.5, s) : ct;
        out.boxes.push_back({x, top, x + w, top + R(26, s)});
        x += w;
      }
    }
    const double thick = field ? std::max(std::floor(2 * s), 2.0) : W;
    out.bands.push_back(
        {{R(1, s), y + h, D - R(1, s), y + h + thick}, static_cast<std::uint8_t>(field ? 1 : 2)});
    y += h + thick;
  }
  out.width = D;
  out.height = y + R(1, s);
  return out;
}

}  // namespace

// Gives the target inner width and the preferred column widths for known tables, all unscaled. An
// empty width marks the column that takes the surplus; an empty result makes table_panel use
// natural widths and a smaller target.
std::optional<std::pair<double, std::vector<std::optional<double>>>> table_widths(
    std::string_view first_label, std::size_t column_count) {
  if (first_label == "Series" && column_count == 4) {
    return std::pair{400.0, std::vector<std::optional<double>>{180.0, 60.0, 60.0, 60.0}};
  }
  if (first_label == "Column" && column_count == 3) {
    return std::pair{380.0, std::vector<std::optional<double>>{std::nullopt, 120.0, 110.0}};
  }
  return std::nullopt;
}

Layout panel(const std::optional<std::string>& title, const std::vector<Column>& columns,
             const std::vector<Group>& rows, const Measure& measure, double s) {
  // The absence of columns is what selects a side panel, and the rows are then read as its
  // sections.
  if (columns.empty()) return side_panel(title, rows, measure, s);
  return table_panel(title, columns, rows, measure, s);
}

}  // namespace plv_pptx_ui::kit::controls
