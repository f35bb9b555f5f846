// Ribbon commands run on a slide as one undo step, and the object-model
// walk of "ObjectModel", as the simulated PowerPoint's VBA carries them out.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "office_frame.h"
#include "plv_json/json.h"
#include "plvmac_sim/office.h"

namespace plvmac_sim {
namespace {

using namespace frame;

// Any text but "false" counts as on, the empty one included, so a switch turns off only when the
// command says so in as many words.
bool on(const Value& v, const char* key) { return str(v, key) != "false"; }

// What one command does to a shape; false when it does not apply to it.
using Change = std::function<bool(Item&)>;

// Goes down through members at every depth, so a change made to a group reaches the text of groups
// nested inside it as well.
void each_run(Item& i, const std::function<void(TextRun&)>& f) {
  for (auto& r : i.runs) f(r);
  for (auto& m : i.members) each_run(m, f);
}

// Mirrors the shape about a vertical (horizontal flip) or horizontal line;
// a group's members are mirrored about the same line, so the group flips
// whole.
void flip_about(Item& i, bool horizontal, double axis) {
  if (horizontal) {
    // The far edge becomes the near one, so the width comes off too. A box at x 10, 20 wide,
    // mirrored about 50 lands at 100 - 10 - 20 = 70: its right edge stood 20 before the axis and
    // its left edge now stands 20 past it.
    i.x = 2 * axis - i.x - i.w;
    // A line also keeps its two end points apart from its box. They are mirrored as plain points,
    // with no width taken off, so the line's direction turns over with the box.
    if (i.type == kLine) i.x1 = 2 * axis - i.x1, i.x2 = 2 * axis - i.x2;
    i.flip_h = !i.flip_h;
  } else {
    i.y = 2 * axis - i.y - i.h;
    if (i.type == kLine) i.y1 = 2 * axis - i.y1, i.y2 = 2 * axis - i.y2;
    i.flip_v = !i.flip_v;
  }
  // A mirrored turn runs the other way, so 30 degrees becomes 330. Zero is skipped because it
  // would turn into 360.
  if (i.rotation != 0) i.rotation = 360 - i.rotation;
  for (auto& m : i.members) flip_about(m, horizontal, axis);
}

// Reads and checks a command's arguments once and returns a closure that run_commands applies to
// each shape. The closures capture by value, since they outlive the locals here. Some write to the
// item before they return false; that leaves no trace in the deck because run_commands works on a
// copy of the slide and drops it on any failure. A new command that edits shapes one by one
// belongs here.
std::optional<Change> change_of(const std::string& command, const Value& a) {
  if (command == "format.bold" || command == "format.italic" || command == "format.underline") {
    const bool value = on(a, "on");
    return Change([command, value](Item& i) {
      each_run(i, [&](TextRun& r) {
        (command == "format.bold"     ? r.bold
         : command == "format.italic" ? r.italic
                                      : r.underline) = value;
      });
      // The members have been formatted by now, so a group counts as changed even when no shape in
      // it holds text.
      return i.has_text() || i.type == kGroup;
    });
  }
  if (command == "format.strikethrough") {
    const bool value = on(a, "on");
    return Change([value](Item& i) {
      each_run(i, [&](TextRun& r) { r.strike = value; });
      return i.has_text() || i.type == kGroup;
    });
  }
  if (command == "format.anchor" || command == "format.autofit") {
    const std::string key = command == "format.anchor" ? "anchor" : "mode";
    // One branch serves two commands, and the key differs: the anchor command reads "anchor", the
    // autofit command reads "mode". The value itself is stored as given, without a check against a
    // list.
    const std::string value = str(a, key.c_str());
    if (value.empty()) return std::nullopt;
    const bool anchor = command == "format.anchor";
    return Change([anchor, value](Item& i) {
      // Tested before anything is written, unlike the run formatting above, because the resize
      // below needs text to measure.
      if (!i.has_text()) return false;
      if (anchor) {
        i.anchor = value;
        return true;
      }
      i.autofit = value;
      // Resize shape to fit text: the box takes the height of its lines.
      if (value == "resize") {
        // text() builds a fresh string: count over one copy, not two.
        const std::string text = i.text();
        // One line more than there are line breaks: "a\nb" has one break and two lines. Only
        // breaks in the text are counted.
        const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
        double size = i.size;
        // The largest run sets the height of every line; the shape's own size is the floor, which
        // also serves a shape without runs.
        for (const auto& r : i.runs) size = std::max(size, r.size);
        // A fixed spacing in points wins over the multiple. With two lines at size 18, single
        // spacing and margins of 3.6 above and below, a line is 21.6 and the box becomes 2 * 21.6
        // + 7.2 = 50.4 high.
        const double line = i.spacing_pt > 0 ? i.spacing_pt : size * 1.2 * i.spacing_lines;
        i.h = static_cast<double>(lines) * line + i.margin_top + i.margin_bottom;
      }
      return true;
    });
  }
  if (command == "format.bullets" || command == "format.wrap") {
    const bool value = on(a, "on");
    const bool bullets = command == "format.bullets";
    return Change([bullets, value](Item& i) {
      (bullets ? i.bullets : i.wrap) = value;
      return i.has_text();
    });
  }
  if (command == "format.lineSpacing") {
    const auto lines = number(a, "lines"), pt = number(a, "pt");
    // At least one of the two is present past this point, which is what makes the read of *pt
    // below valid when lines is absent.
    if (!lines && !pt) return std::nullopt;
    return Change([=](Item& i) {
      // The two ways of spacing exclude each other, and lines wins when both are given. A zero in
      // spacing_pt means no fixed spacing, which is how the autofit branch reads it, so it must be
      // cleared whenever a multiple is set.
      i.spacing_lines = lines ? *lines : 1;
      i.spacing_pt = lines ? 0 : *pt;
      return i.has_text();
    });
  }
  if (command == "format.margins") {
    const auto l = number(a, "left"), t = number(a, "top"), r = number(a, "right"),
               b = number(a, "bottom");
    if (!l && !t && !r && !b) return std::nullopt;
    return Change([=](Item& i) {
      // Only the sides the command names are written; the others keep their margins. One given
      // side is enough for the command to be accepted.
      if (l) i.margin_left = *l;
      if (t) i.margin_top = *t;
      if (r) i.margin_right = *r;
      if (b) i.margin_bottom = *b;
      return i.has_text();
    });
  }
  if (command == "shape.flip" || command == "arrange.flipHorizontal" ||
      command == "arrange.flipVertical") {
    const std::string axis = command == "shape.flip"               ? str(a, "axis")
                             : command == "arrange.flipHorizontal" ? "horizontal"
                                                                   : "vertical";
    // The two arrange commands fix the axis by their name and pass this test; only shape.flip can
    // fail it, when its axis is missing or unknown.
    if (axis != "horizontal" && axis != "vertical") return std::nullopt;
    return Change([axis](Item& i) {
      const bool h = axis == "horizontal";
      // The mirror line runs through the middle of the shape's own box, so the box stays where it
      // is: 2 * (x + w / 2) - x - w is x again. Members of a group do move, since they are
      // mirrored about the group's middle and not their own.
      flip_about(i, h, h ? i.x + i.w / 2 : i.y + i.h / 2);
      return true;
    });
  }
  if (command == "format.size") {
    const auto size = number(a, "size");
    if (!size) return std::nullopt;
    return Change([s = *size](Item& i) {
      // The shape's value and the runs' values are written together. A run's own size, font or
      // colour would otherwise outlive the change, and the Font member of object_model reads the
      // first run before it falls back to the shape. The font and colour commands below keep the
      // same rule.
      i.size = s;
      each_run(i, [&](TextRun& r) { r.size = s; });
      return i.has_text();
    });
  }
  if (command == "format.font") {
    const std::string family = str(a, "family");
    return Change([family](Item& i) {
      i.font = family;
      each_run(i, [&](TextRun& r) { r.font = family; });
      return i.has_text();
    });
  }
  if (command == "format.color") {
    const std::string colour = str(a, "color");
    if (rgb_of(colour) < 0) return std::nullopt;
    return Change([colour](Item& i) {
      i.colour = colour;
      each_run(i, [&](TextRun& r) { r.colour = colour; });
      return i.has_text();
    });
  }
  if (command == "format.align" || command == "format.alignLeft" ||
      command == "format.alignCenter" || command == "format.alignRight" ||
      command == "format.justify") {
    std::string align = command == "format.align"         ? str(a, "align")
                        : command == "format.alignLeft"   ? "left"
                        : command == "format.alignCenter" ? "center"
                        : command == "format.alignRight"  ? "right"
                                                          : "justify";
    return Change([align](Item& i) {
      i.align = align;
      return i.has_text();
    });
  }
  if (command == "shape.fill" || command == "shape.line") {
    // none wins over a colour given beside it. From here on an empty colour means "leave the
    // colour alone", which is different from "none".
    const bool none = flag(a, "none").value_or(false);
    const std::string colour = none ? "none" : str(a, "color");
    const auto width = number(a, "width"), transparency = number(a, "transparency");
    const std::string dash = str(a, "dash");
    const bool fill = command == "shape.fill";
    // A colour, or what else the command sets (a width, a dash, a
    // transparency) on the colour the shape has.
    if (colour.empty() && !width && !transparency && dash.empty()) return std::nullopt;
    if (!colour.empty() && colour != "none" && rgb_of(colour) < 0) return std::nullopt;
    return Change([=](Item& i) {
      // A group is refused as a whole; the change is not passed on to its members as text
      // formatting is.
      if (i.type == kGroup) return false;
      if (!colour.empty()) (fill ? i.fill : i.line) = colour;
      // Transparency belongs to the fill alone, width and dash to the line alone, so each is
      // written only under its own command.
      if (fill && transparency) i.fill_transparency = *transparency;
      if (!fill && width) i.line_weight = *width;
      if (!fill && !dash.empty()) i.dash = dash;
      return true;
    });
  }
  if (command == "shape.move") {
    const auto dx = number(a, "dx"), dy = number(a, "dy"), x = number(a, "x"), y = number(a, "y");
    return Change([=](Item& i) {
      // A target position wins over an offset, axis by axis, and is turned into an offset so that
      // both take the same path through move_by. A shape at x 10 with x given as 25 moves by 15
      // whatever dx says; an axis with neither stays put.
      const double mx = x ? *x - i.x : dx.value_or(0), my = y ? *y - i.y : dy.value_or(0);
      i.move_by(mx, my);
      return true;
    });
  }
  if (command == "shape.resize" || command == "shape.setBounds") {
    const auto x = number(a, "x"), y = number(a, "y"), w = number(a, "w"), h = number(a, "h");
    // A size of zero or less is refused here, before any shape is touched. A missing side is fine
    // and means "keep it".
    if ((w && *w <= 0) || (h && *h <= 0)) return std::nullopt;
    // Only shape.resize honours the lock; shape.setBounds sets just what it is given.
    const bool keep = command == "shape.resize" && flag(a, "lockAspect").value_or(false);
    return Change([=](Item& i) {
      // A group's members and a line's end points are held apart from the box, and the assignments
      // below would not carry them along.
      if (i.type == kGroup || i.type == kLine) return false;
      // With the aspect locked, the side not given follows the one given.
      const double ow = i.w, oh = i.h;
      if (x) i.x = *x;
      if (y) i.y = *y;
      if (w) i.w = *w;
      if (h) i.h = *h;
      // Worked from the old sides, saved before the assignments above: 200 x 100 given width 50
      // becomes 100 * 50 / 200 = 25 high. With both sides given the lock has no effect, and the
      // test for a positive old side keeps a flat shape from dividing by zero.
      if (keep && w && !h && ow > 0) i.h = oh * *w / ow;
      if (keep && h && !w && oh > 0) i.w = ow * *h / oh;
      return true;
    });
  }
  if (command == "shape.rename") {
    const std::string name = str(a, "name");
    if (name.empty()) return std::nullopt;
    return Change([name](Item& i) {
      i.name = name;
      return true;
    });
  }
  if (command == "shape.rotate") {
    const auto by = number(a, "by"), deg = number(a, "deg");
    return Change([=](Item& i) {
      // An absolute angle wins over a turn by some degrees. The result is brought within one full
      // turn, so 350 turned by 20 gives 10; fmod keeps the sign, so -30 stays -30.
      i.rotation = std::fmod(deg ? *deg : i.rotation + by.value_or(0), 360.0);
      return true;
    });
  }
  if (command == "shape.visible") {
    const bool visible = on(a, "visible");
    return Change([visible](Item& i) {
      i.visible = visible;
      return true;
    });
  }
  if (command == "shape.altText") {
    const std::string text = str(a, "text");
    return Change([text](Item& i) {
      i.alt_text = text;
      return true;
    });
  }
  if (command == "shape.change") {
    const std::string preset = str(a, "preset");
    return Change([preset](Item& i) {
      i.preset = preset;
      // Other kinds of shape have no preset to swap, and false here makes run_commands fail the
      // step.
      return i.type == kAutoShape;
    });
  }
  // Stands for an unknown name here, while the same result from the branches above means bad
  // arguments. The caller has to tell the two apart by the command's prefix.
  return std::nullopt;
}

// Ids travel as strings, and entries of another type are passed over. Order and repeats are kept,
// and both matter to the callers: arrange moves shapes in this order, and grouping fails on an id
// given twice.
std::vector<long long> ids_of(const Value& a) {
  std::vector<long long> out;
  if (const Value* ids = at(a, "ids"); ids && ids->is_array())
    for (const auto& id : *ids)
      if (id.is_string()) out.push_back(std::atoll(id.get<std::string>().c_str()));
  return out;
}

// The z-order commands move shapes and charts alike.
bool arrange(Slide& s, const std::string& command, const std::vector<long long>& ids) {
  // Points at the z stored in a chart or an item, so that both kinds can be sorted in one list and
  // written back without knowing which is which. The pointers hold because neither vector changes
  // size in this function.
  struct Z {
    long long* z;
    long long id;
  };
  std::vector<Z> all;
  for (auto& c : s.charts) all.push_back({&c.z, c.shape_id});
  for (auto& i : s.items) all.push_back({&i.z, i.id});
  // From back to front: index 0 is the rearmost shape and the end of the list is the front.
  std::sort(all.begin(), all.end(), [](const Z& a, const Z& b) { return *a.z < *b.z; });
  // One id after another, each against the order the one before left. Bringing A and then B to the
  // front therefore leaves B foremost.
  for (long long id : ids) {
    auto it = std::find_if(all.begin(), all.end(), [&](const Z& z) { return z.id == id; });
    // Nothing has been written to the slide yet, since the z values are stored only after the
    // loop.
    if (it == all.end()) return false;
    // Copied out because the erase below ends the iterator's life.
    const Z moving = *it;
    std::size_t to = static_cast<std::size_t>(it - all.begin());
    all.erase(it);
    // All targets are positions in the list without the moving shape. Bringing A forward in A, B,
    // C starts from index 0; the erase leaves B, C and the insert at 1 gives B, A, C. A shape
    // already at the front or the back stays there.
    if (command == "arrange.bringToFront") to = all.size();
    if (command == "arrange.sendToBack") to = 0;
    if (command == "arrange.bringForward") to = std::min(all.size(), to + 1);
    if (command == "arrange.sendBackward") to = to ? to - 1 : 0;
    all.insert(all.begin() + static_cast<long>(to), moving);
  }
  // Renumbers the whole slide from 1 without gaps and sets next_z just past the last, so a z is
  // also the shape's position in the stack. ZOrderPosition in object_model reports the stored z as
  // it is.
  long long z = 1;
  for (auto& e : all) *e.z = z++;
  s.next_z = z;
  return true;
}

// Align and distribute move shapes within their bounds or the slide's.
struct Bounds {
  double l, t, r, b;
};
// The smallest box around the shapes' unrotated frames. It starts inside out so that the first
// shape sets all four sides; an empty list would come back inside out, and run_commands rules that
// out by demanding ids first.
Bounds bounds_of(const std::vector<Item*>& items) {
  Bounds o{1e18, 1e18, -1e18, -1e18};
  for (const Item* i : items) {
    o.l = std::min(o.l, i->x);
    o.t = std::min(o.t, i->y);
    o.r = std::max(o.r, i->x + i->w);
    o.b = std::max(o.b, i->y + i->h);
  }
  return o;
}

// Each edge name moves the shapes along one axis only and leaves the other at zero. Centring a
// shape 100 wide in bounds from 0 to 960 puts its left side at (960 - 100) / 2 = 430. An edge of
// another name would move nothing, so the caller checks it first.
void align(const std::vector<Item*>& items, const std::string& edge, const Bounds& in) {
  for (Item* i : items) {
    double dx = 0, dy = 0;
    if (edge == "left") dx = in.l - i->x;
    if (edge == "center") dx = (in.l + in.r - i->w) / 2 - i->x;
    if (edge == "right") dx = in.r - i->w - i->x;
    if (edge == "top") dy = in.t - i->y;
    if (edge == "middle") dy = (in.t + in.b - i->h) / 2 - i->y;
    if (edge == "bottom") dy = in.b - i->h - i->y;
    i->move_by(dx, dy);
  }
}

// Equal gaps between the shapes, the first and last at the ends of the
// bounds, in the order they stand; one shape alone is centred.
void distribute(std::vector<Item*> items, bool horizontal, const Bounds& in) {
  // These two let one body serve both directions. The list came in by value, so sorting it does
  // not disturb the caller's order.
  auto pos = [&](const Item* i) { return horizontal ? i->x : i->y; };
  auto side = [&](const Item* i) { return horizontal ? i->w : i->h; };
  // Stable, so shapes that start at the same position keep the order in which their ids were
  // given.
  std::stable_sort(items.begin(), items.end(),
                   [&](const Item* a, const Item* b) { return pos(a) < pos(b); });
  const double from = horizontal ? in.l : in.t, to = horizontal ? in.r : in.b;
  double used = 0;
  for (const Item* i : items) used += side(i);
  const std::size_t n = items.size();
  // What the shapes leave free, shared among the gaps: three shapes 20 wide in bounds from 0 to
  // 100 use 60, so each gap is 20 and they start at 0, 40 and 80. When the shapes are wider than
  // the bounds the gap goes negative and they overlap evenly. The test for n keeps a lone shape
  // from dividing by zero.
  const double gap = n > 1 ? (to - from - used) / static_cast<double>(n - 1) : 0;
  double at = n > 1 ? from : (from + to - used) / 2;
  for (Item* i : items) {
    const double d = at - pos(i);
    i->move_by(horizontal ? d : 0, horizontal ? 0 : d);
    at += side(i) + gap;
  }
}

// Reads a [row, column] pair counted from 0, each part a number or a string holding one, so [1,
// "2"] gives row 1, column 2. Anything else gives no value. The table's size is not known here;
// table_command tests that with inside.
std::optional<std::pair<int, int>> cell_of(const Value* v) {
  if (!v || !v->is_array() || v->size() != 2) return std::nullopt;
  int out[2];
  for (std::size_t k = 0; k < 2; ++k) {
    const Value& e = (*v)[k];
    double d = 0;
    if (e.is_number()) {
      d = plv_json::as_double(e);
    } else if (e.is_string()) {
      char* end = nullptr;
      const std::string& t = e.get<std::string>();
      d = std::strtod(t.c_str(), &end);
      // The whole text must be the number: "2x" stops strtod before the end and is refused.
      if (t.empty() || end != t.c_str() + t.size()) return std::nullopt;
    } else {
      return std::nullopt;
    }
    // The upper limit keeps the cast to int in range. A NaN from strtod is caught by the floor
    // test, since it is unequal to everything, itself included.
    if (d < 0 || d != std::floor(d) || d > 1e6) return std::nullopt;
    out[k] = static_cast<int>(d);
  }
  return std::pair{out[0], out[1]};
}

// A table command on a copy of its table; an error text when it does not
// apply, and the table is then as it was.
std::optional<std::string> table_command(const std::string& command, const Value& a, Item& t) {
  TableLook& look = t.table;
  // At least one each, so that even does not divide by zero for a table that carries no size.
  const int rows = std::max(1, t.rows), cols = std::max(1, t.cols);
  const std::string size = std::to_string(rows) + " x " + std::to_string(cols);
  // Replaces a list of sizes by n equal shares of the total.
  auto even = [](std::vector<double>& v, int n, double total) {
    v.assign(static_cast<std::size_t>(n), total / n);
  };
  // Makes the stored sizes match the grid before any command indexes them. A list of another
  // length is thrown away for equal shares, so a 300 wide table of three columns starts from 100
  // each; a list that fits is kept.
  if (look.col_widths.size() != static_cast<std::size_t>(cols)) even(look.col_widths, cols, t.w);
  if (look.row_heights.size() != static_cast<std::size_t>(rows)) even(look.row_heights, rows, t.h);
  // Only the upper ends need a test, because cell_of has already refused negative numbers.
  auto inside = [&](std::pair<int, int> c) { return c.first < rows && c.second < cols; };
  auto where = [](std::pair<int, int> c) {
    return "[" + std::to_string(c.first) + ", " + std::to_string(c.second) + "]";
  };
  if (command == "table.cellFill") {
    const bool none = flag(a, "none").value_or(false);
    const std::string colour = none ? "none" : str(a, "color");
    if (colour.empty()) return std::string("give color or none");
    if (colour != "none" && rgb_of(colour) < 0) return "color " + colour + " is no #RRGGBB";
    std::vector<std::pair<int, int>> cells;
    // Without a list of cells the whole table is painted; an empty list paints nothing. Every cell
    // is checked and collected before the first is painted.
    if (const Value* cs = at(a, "cells"); cs && cs->is_array()) {
      for (const auto& c : *cs) {
        auto cell = cell_of(&c);
        if (!cell) return std::string("cells holds [row, column] pairs from 0");
        if (!inside(*cell)) return "cell " + where(*cell) + " is outside the table's " + size;
        cells.push_back(*cell);
      }
    } else {
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) cells.emplace_back(r, c);
    }
    // Grows the grid of fills to the table's size before it is indexed. Colours already there are
    // kept and new places start as empty text.
    look.fills.resize(static_cast<std::size_t>(rows));
    for (auto& row : look.fills) row.resize(static_cast<std::size_t>(cols));
    for (auto [r, c] : cells)
      look.fills[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = colour;
    return std::nullopt;
  }
  if (command == "table.columnWidth" || command == "table.rowHeight") {
    const bool column = command == "table.columnWidth";
    const auto which = number(a, column ? "col" : "row");
    const auto value = number(a, column ? "width" : "height");
    if (!which || !value || *value <= 0)
      return std::string("give the index and the size in points");
    const int n = column ? cols : rows;
    // Written with the index still a double, so the range is tested before the cast to an index.
    if (*which < 0 || *which >= n)
      return std::string(column ? "column " : "row ") + std::to_string(static_cast<long>(*which)) +
             " is outside the table's " + size;
    auto& sizes = column ? look.col_widths : look.row_heights;
    sizes[static_cast<std::size_t>(*which)] = *value;
    // The neighbours keep their sizes, so the table itself grows or shrinks: columns of 100, 100
    // and 100 with one set to 150 make it 350 wide. Width and sizes must agree, as distributing
    // shares out the table's width again.
    double total = 0;
    for (double d : sizes) total += d;
    (column ? t.w : t.h) = total;
    return std::nullopt;
  }
  if (command == "table.distributeColumns") {
    // The opposite of setting one width: the table's own width stays and the columns change.
    even(look.col_widths, cols, t.w);
    return std::nullopt;
  }
  if (command == "table.distributeRows") {
    even(look.row_heights, rows, t.h);
    return std::nullopt;
  }
  if (command == "table.merge") {
    auto from = cell_of(at(a, "from")), to = cell_of(at(a, "to"));
    if (!from || !to) return std::string("from and to are [row, column] pairs from 0");
    for (auto c : {*from, *to})
      if (!inside(c)) return "cell " + where(c) + " is outside the table's " + size;
    // The two corners may come in any order. From [2, 1] to [0, 3] gives a block at row 0, column
    // 1, three rows by three columns; the plus one counts both end cells.
    TableLook::Merge m{std::min(from->first, to->first), std::min(from->second, to->second),
                       std::abs(from->first - to->first) + 1,
                       std::abs(from->second - to->second) + 1};
    if (m.rows * m.cols < 2) return std::string("a merge takes two cells or more");
    // Merged blocks inside the new one join it; one that sticks out of it
    // would leave a cell in two blocks.
    std::vector<TableLook::Merge> kept;
    for (const auto& o : look.merges) {
      // Within means the old block lies wholly inside the new one, apart means they share no cell.
      // An old block on columns 0 and 1 against a new one on columns 1 and 2 of the same row is
      // neither, and the merge is refused.
      const bool within = o.row >= m.row && o.col >= m.col && o.row + o.rows <= m.row + m.rows &&
                          o.col + o.cols <= m.col + m.cols;
      const bool apart = o.row >= m.row + m.rows || m.row >= o.row + o.rows ||
                         o.col >= m.col + m.cols || m.col >= o.col + o.cols;
      if (!within && !apart)
        return "the cells " + where(*from) + " to " + where(*to) +
               " cut through merged cells; merge a block that holds them whole";
      // A block that lies within is left out on purpose, as the new one takes its place. The
      // table's own list is replaced only after all old blocks have passed.
      if (apart) kept.push_back(o);
    }
    kept.push_back(m);
    look.merges = std::move(kept);
    // The merged cell keeps the block's texts, one paragraph each.
    t.cells.resize(static_cast<std::size_t>(rows));
    // Rows may be shorter than the grid, so they are filled out with empty texts before the loop
    // indexes them.
    for (auto& row : t.cells) row.resize(static_cast<std::size_t>(cols));
    std::string joined;
    // Row by row, from left to right, skipping empty cells so that they leave no blank paragraphs:
    // "A", "" and "B" become "A" and "B" on two lines.
    for (int r = m.row; r < m.row + m.rows; ++r)
      for (int c = m.col; c < m.col + m.cols; ++c) {
        std::string& text = t.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        if (!text.empty()) joined += (joined.empty() ? "" : "\n") + text;
        text.clear();
      }
    // Written after the loop, because the loop clears every cell of the block, this one among
    // them.
    t.cells[static_cast<std::size_t>(m.row)][static_cast<std::size_t>(m.col)] = joined;
    return std::nullopt;
  }
  if (command == "table.options") {
    // Only the options named in the arguments are written, false as well as true, and the rest
    // keep their state. This records that at least one was named.
    bool any = false;
    for (auto [key, field] : {std::pair{"headerRow", &look.header_row},
                              {"totalRow", &look.total_row},
                              {"bandedRows", &look.banded_rows},
                              {"firstColumn", &look.first_column},
                              {"lastColumn", &look.last_column},
                              {"bandedColumns", &look.banded_columns}})
      if (auto f = flag(a, key)) *field = *f, any = true;
    if (!any) return std::string("name an option to set (headerRow, bandedRows, ...)");
    return std::nullopt;
  }
  return std::string("no such table command");
}

// The names must stay in step with the ones arrange tests. A name listed here but unknown there
// would put the shape back where it was and still report success.
bool is_z_order(const std::string& command) {
  return command == "arrange.bringToFront" || command == "arrange.sendToBack" ||
         command == "arrange.bringForward" || command == "arrange.sendBackward";
}

}  // namespace

// Carries out a list of commands in order on a private copy of the slide and stores the copy only
// when all have passed. Each failure returns straight away, which drops the copy and everything
// done to it. Later commands see what earlier ones in the list did, so a shape renamed or moved by
// one is found that way by the next.
std::string Office::run_commands(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Target target = std::get<Target>(t);
  // Runs on the deck's own slide and before the copy is taken, so the copy carries the charts'
  // shape ids that the commands below look up. A step that fails later does not take this back.
  target.slide->number_charts();
  // Run on a copy of the slide: the step lands whole or not at all.
  Slide work = *target.slide;
  const Value* commands = at(args, "commands");
  if (!commands || !commands->is_array() || commands->size() == 0)
    return failed("invalid_args", "commands lists the commands to run");
  // A background for all slides reaches past the slide: it lands with the step.
  std::optional<std::pair<std::string, double>> background_for_all;
  // Compares addresses, not ids: the selection belongs to the slide on view, so it may stand in
  // for missing ids only when the target is that very slide.
  const bool in_view = target.slide == &deck_.slide();
  const std::string on_slide = " on slide " + std::to_string(target.index);
  Value results = Value::array();
  for (std::size_t k = 0; k < commands->size(); ++k) {
    const Value& c = (*commands)[k];
    const std::string command = str(c, "command");
    const Value* a = at(c, "args");
    // An empty object for commands without args. It is a named local because cargs is a reference
    // and needs something that lives as long as it does.
    const Value none = Value::object();
    const Value& cargs = a ? *a : none;
    const std::string where = "commands[" + std::to_string(k) + "] " + command;
    // The shapes by ids, else what is selected on the slide in view.
    auto ids = ids_of(cargs);
    // These act on the slide, or on a table named by its own id argument, so an empty list of ids
    // is no error for them.
    const bool slide_wide = command.rfind("transition.", 0) == 0 ||
                            command.rfind("table.", 0) == 0 || command == "design.background" ||
                            command == "animation.clear";
    // Taken from the deck, which does not change while the list runs. A group made by an earlier
    // command in the same list is therefore not selected for the next one.
    if (ids.empty() && !slide_wide && in_view) ids = deck_.selected_shapes;
    if (ids.empty() && !slide_wide)
      return failed("invalid_args",
                    where + ": ids lists the shapes (nothing is selected" + on_slide + ")");
    auto is_chart = [&](long long id) {
      return std::any_of(work.charts.begin(), work.charts.end(),
                         [&](const DeckChart& ch) { return ch.shape_id == id; });
    };
    // The shapes of ids that a shape command changes: charts are the chart tools'.
    std::vector<Item*> shapes;
    // Fills shapes and returns an empty string, or returns the finished error reply. The pointers
    // lead into the working copy's items and go stale once items are added or removed, so each
    // command gathers anew just before it uses them.
    auto gather = [&]() -> std::string {
      shapes.clear();
      for (long long id : ids) {
        if (is_chart(id))
          return failed("invalid_args", where + ": shape " + std::to_string(id) +
                                            " is a Plotvane chart; the chart tools change it");
        Item* it = item(work, id);
        if (!it) return failed("not_found", where + ": no shape " + std::to_string(id) + on_slide);
        shapes.push_back(it);
      }
      return {};
    };
    Value one = Value::object();
    if (is_z_order(command)) {
      // Works from the ids and not from gather, since charts take part in the stacking order too.
      if (!arrange(work, command, ids))
        return failed("not_found", where + ": a shape of ids is not" + on_slide);
    } else if (command == "arrange.group") {
      if (ids.size() < 2)
        return failed("invalid_args", where + ": a group takes two shapes or more");
      Item group;
      group.type = kGroup;
      group.id = work.next_shape++;
      // Named by the number before its id, so the group with id 5 is "Group 4".
      group.name = "Group " + std::to_string(group.id - 1);
      double l = 1e9, tp = 1e9, r = -1e9, b = -1e9;
      for (long long id : ids) {
        // Looks among the slide's top-level items only, so a chart is not found here and ends in
        // the error below. It searches afresh for each id because the erase further down shifts
        // the items.
        auto it = std::find_if(work.items.begin(), work.items.end(),
                               [&](const Item& i) { return i.id == id; });
        if (it == work.items.end())
          return failed("not_found", where + ": no shape " + std::to_string(id) +
                                         " to group (charts stay alone)");
        l = std::min(l, it->x);
        tp = std::min(tp, it->y);
        r = std::max(r, it->x + it->w);
        b = std::max(b, it->y + it->h);
        // The group takes the z of its foremost member, so it stands where that shape stood.
        group.z = std::max(group.z, it->z);
        // The member must be copied in before the erase destroys it. Members are held in the order
        // of the ids. An id given twice fails the second time round, as its shape is already gone
        // from the items.
        group.members.push_back(*it);
        work.items.erase(it);
      }
      // The group's box is the smallest around its members: shapes from 10 to 30 and from 50 to 90
      // give x 10 and width 80. Members keep their slide coordinates.
      group.x = l;
      group.y = tp;
      group.w = r - l;
      group.h = b - tp;
      // The id is reported so that the caller can name the new group in later commands. It must be
      // read before the group is moved away on the next line.
      one["shape_id"] = whole(group.id);
      work.items.push_back(std::move(group));
    } else if (command == "arrange.ungroup") {
      for (long long id : ids) {
        auto it = std::find_if(work.items.begin(), work.items.end(),
                               [&](const Item& i) { return i.id == id && i.type == kGroup; });
        if (it == work.items.end())
          return failed("not_found", where + ": no group " + std::to_string(id));
        // Taken out first, because erasing the group would destroy its members with it.
        std::vector<Item> members = std::move(it->members);
        work.items.erase(it);
        for (auto& m : members) {
          // Each member gets a fresh z in the order the group held them, so they keep that order
          // among themselves and do not return to the z they had before.
          m.z = work.next_z++;
          work.items.push_back(std::move(m));
        }
      }
    } else if (command == "arrange.align" || command == "arrange.distribute") {
      if (auto e = gather(); !e.empty()) return e;
      const bool aligning = command == "arrange.align";
      const std::string how = str(cargs, aligning ? "edge" : "dir");
      static const std::vector<std::string> edges = {"left", "center", "right",
                                                     "top",  "middle", "bottom"};
      // Read as: when aligning, the edge must be in the list; when distributing, the direction
      // must be one of two words. align and distribute rely on this and do no check of their own.
      if (aligning ? std::find(edges.begin(), edges.end(), how) == edges.end()
                   : how != "horizontal" && how != "vertical")
        return failed("invalid_args", where + ": " + (aligning ? "edge" : "dir") +
                                          " is not one of the command's values");
      // As PowerPoint: to the selection when there are enough shapes for
      // it, else to the slide.
      const std::size_t enough = aligning ? 2 : 3;
      // The default depends on the count. Two shapes align to each other but are distributed over
      // the slide, because two shapes at the ends of their own bounds leave nothing to spread.
      const std::string to = str(cargs, "to", shapes.size() >= enough ? "selection" : "slide");
      if (to == "selection" && shapes.size() < enough)
        return failed("invalid_args", where + ": to the selection takes " + std::to_string(enough) +
                                          " shapes or more");
      const Bounds in = to == "slide" ? Bounds{0, 0, deck_.width, deck_.height} : bounds_of(shapes);
      if (aligning)
        align(shapes, how, in);
      else
        distribute(shapes, how == "horizontal", in);
    } else if (command.rfind("table.", 0) == 0) {
      const auto id = number(cargs, "id");
      if (!id) return failed("invalid_args", where + ": id is the table's shape id");
      const long long tid = static_cast<long long>(*id);
      Item* table = item(work, tid);
      // Splits two errors: an id that is nowhere on the slide is not found, while a chart or
      // another kind of shape is there but is not a table.
      if (!table && !is_chart(tid))
        return failed("not_found", where + ": no shape " + std::to_string(tid) + on_slide);
      if (!table || table->type != kTable)
        return failed("invalid_args", where + ": shape " + std::to_string(tid) + " is not a table");
      // A value here is the error text, and no value means success. The table is changed in place
      // within the working copy, so a failure discards it along with the slide's other changes.
      if (auto e = table_command(command, cargs, *table))
        return failed("invalid_args", where + ": " + *e);
    } else if (command == "design.background") {
      const std::string colour = str(cargs, "color");
      if (rgb_of(colour) < 0) return failed("invalid_args", where + ": color is a #RRGGBB colour");
      work.background = colour;
      // Written even when the argument is missing: a new background starts opaque and does not
      // keep the old transparency.
      work.background_transparency = number_or(cargs, "transparency", 0);
      if (flag(cargs, "all").value_or(false))
        background_for_all = std::pair{colour, work.background_transparency};
    } else if (command == "transition.set") {
      const std::string kind = str(cargs, "kind");
      if (kind != "none" && kind != "cut" && kind != "fade")
        return failed("invalid_args", where + ": kind is none, cut or fade");
      // Only the kind and the duration are replaced. The advance settings, after_ms and on_click,
      // stay as they were.
      work.transition.kind = kind;
      // PowerPoint's own durations: a fade takes 0.7 s, a cut none.
      work.transition.duration_ms = kind == "fade" ? number_or(cargs, "duration", 700) : 0;
    } else if (command == "transition.timing") {
      const auto duration = number(cargs, "duration"), after = number(cargs, "after");
      const auto click = flag(cargs, "onClick");
      if (!duration && !after && !click)
        return failed("invalid_args", where + ": give duration, onClick or after");
      // Tests the working copy, so a transition.set earlier in the same list counts and can make a
      // duration valid here.
      if (duration && work.transition.kind != "fade")
        return failed("invalid_args", where + ": the slide's transition (" + work.transition.kind +
                                          ") has no duration; transition.set gives it a fade");
      if (duration) work.transition.duration_ms = *duration;
      if (after) work.transition.after_ms = *after;
      if (click) work.transition.on_click = *click;
    } else if (command == "animation.add") {
      const std::string effect = str(cargs, "effect");
      static const std::vector<std::string> effects = {"appear", "fly", "fade", "wipe", "zoom"};
      if (std::find(effects.begin(), effects.end(), effect) == effects.end())
        return failed("invalid_args", where + ": effect is appear, fly, fade, wipe or zoom");
      const std::string start = str(cargs, "start", "onClick");
      if (start != "onClick" && start != "withPrevious" && start != "afterPrevious")
        return failed("invalid_args", where + ": start is onClick, withPrevious or afterPrevious");
      // One animation for each id, added in the order of the ids behind those the slide already
      // has, so the list's order is the order given.
      for (long long id : ids) {
        // Charts take animations as any shape does.
        if (!is_chart(id) && !item(work, id))
          return failed("not_found", where + ": no shape " + std::to_string(id) + on_slide);
        Slide::Animation an;
        an.shape_id = id;
        an.effect = effect;
        an.start = start;
        // Appear is instant, so a duration given with it is dropped; the other effects take 500 ms
        // unless told otherwise.
        an.duration_ms = effect == "appear" ? 0 : number_or(cargs, "duration", 500);
        an.delay_ms = number_or(cargs, "delay", 0);
        work.animations.push_back(std::move(an));
      }
      // Counts all animations on the slide after the command, not just the ones it added.
      one["animations"] = whole(static_cast<long long>(work.animations.size()));
    } else if (command == "animation.clear") {
      work.animations.clear();
    } else if (auto change = change_of(command, cargs)) {
      // The arguments are already known to be good. The shapes are checked next, all of them,
      // before the first is changed.
      if (auto e = gather(); !e.empty()) return e;
      for (Item* it : shapes)
        if (!(*change)(*it))
          return failed("invalid_args", where + ": shape " + std::to_string(it->id) + " (" +
                                            it->name + ") has nothing this command changes");
    } else if (command.rfind("format.", 0) == 0 || command.rfind("shape.", 0) == 0) {
      // change_of gives no value both for a name it lacks and for arguments it refuses. The prefix
      // decides which message is sent: names under these two are answered as a matter of
      // arguments.
      return failed("invalid_args",
                    where + ": the command's arguments are missing or out of range");
    } else {
      return failed("invalid_args", where + ": PowerPoint runs no such command");
    }
    // One entry for each command, in the order they were sent, so results can be matched to
    // commands by position.
    one["command"] = Value(command);
    one["ok"] = Value(true);
    results.push_back(std::move(one));
  }
  // Reached only when every command has passed. It is called once, and before the slide is
  // overwritten, so that the whole list stands as one change. The setters in object_model keep the
  // same order: announce first, then write.
  deck_.will_change();
  *target.slide = std::move(work);
  // Runs after the copy is stored, over all slides, the target among them.
  if (background_for_all)
    for (auto& s : deck_.slides) {
      s.background = background_for_all->first;
      s.background_transparency = background_for_all->second;
    }
  Value out = Value::object();
  out["ok"] = Value(true);
  out["ran"] = Value(static_cast<std::int64_t>(commands->size()));
  out["results"] = std::move(results);
  out["slide_id"] = Value(static_cast<std::int64_t>(target.slide->id));
  return plv_json::dump(out);
}

namespace {

// A typed argument of the walk: "i:3", "d:2.5", "s:Title 1", "b:true".
struct Arg {
  // The letter before the colon. Text without a prefix counts as a string.
  char kind = 's';
  std::string text;
  // Gives 0 for text that does not begin with a number, "true" included, which is why the setters
  // of Hidden and Visible look at the text as well.
  double number() const { return std::atof(text.c_str()); }
};
Arg arg_of(const Value& v) {
  const std::string t = v.is_string() ? v.get<std::string>() : std::string();
  // Splits at the second character whatever letter comes first: "i:3" gives kind i and text "3",
  // "Title" stays whole. A string whose own second character is a colon needs the "s:" prefix to
  // come through whole.
  if (t.size() >= 2 && t[1] == ':') return Arg{t[0], t.substr(2)};
  return Arg{'s', t};
}

std::string not_member(const std::string& object, const std::string& member) {
  return failed("object_model",
                object + " has no member " + member +
                    " (run-time error 438: Object doesn't support this property or method)");
}
std::string out_of_range(const std::string& member) {
  return failed("object_model", member + ": the index is out of range (run-time error 9)");
}

}  // namespace

// Walks a chain such as ActivePresentation.Slides(1).Shapes(2).Left one segment at a time. k says
// what kind of object the walk stands on, and slide, shape and chart point at the one it chose.
// Each case either moves k to the next kind, or reads or sets a value into got and ends in
// K::Value, or returns an error.
std::string Office::object_model(const Value& args) {
  const std::string action = str(args, "action").empty() ? "get" : str(args, "action");
  const Value* segments = at(args, "segments");
  if (!segments || !segments->is_array() || segments->size() == 0)
    return failed("invalid_args", "the walk names no member");
  // Where the walk stands: the kind of object and what it points at.
  enum class K {
    // The order is tied to the names table at the end of the function, which is indexed by these
    // values; add or move an entry in both.
    App,
    Presentations,
    Pres,
    PageSetup,
    Slides,
    Slide,
    Shapes,
    Shape,
    Chart,
    TextFrame,
    TextRange,
    Font,
    Value
  };
  // The pointers below are null until the walk has passed the matching collection. The cases that
  // use them are reached only through the one that sets them, so they do no null test.
  K k = K::App;
  Slide* slide = nullptr;
  std::size_t slide_index = 0;
  Item* shape = nullptr;
  DeckChart* chart = nullptr;
  Value got;
  const std::size_t n = segments->size();
  // Everything but a get is refused on a read-only presentation before the first step is taken.
  const bool changing = action != "get";
  if (changing)
    if (auto r = refuse_read_only()) return *r;
  for (std::size_t s = 0; s < n; ++s) {
    const Value& seg = (*segments)[s];
    const std::string name = str(seg, "name");
    std::vector<Arg> margs;
    if (const Value* a = at(seg, "args"); a && a->is_array())
      for (const auto& x : *a) margs.push_back(arg_of(x));
    const bool last = s + 1 == n;
    // Only the last segment is written to; the ones before it are read to find the way there.
    const bool set = last && action == "set";
    Arg value = arg_of(at(args, "value") ? *at(args, "value") : Value());
    // VBA counts from 1, so the valid range is 1 to count and callers subtract one to index. A
    // string gives no value, a fraction is cut off (2.5 means 2), and an empty collection has no
    // valid index.
    auto index_arg = [&](std::size_t count) -> std::optional<std::size_t> {
      if (margs.empty() || (margs[0].kind != 'i' && margs[0].kind != 'd')) return std::nullopt;
      const double i = margs[0].number();
      if (i < 1 || i > static_cast<double>(count)) return std::nullopt;
      return static_cast<std::size_t>(i);
    };
    // Builds the refusal for a member that can be read but not set.
    auto settable = [&](const char* what) {
      return failed("object_model", std::string(what) + " is read-only");
    };
    switch (k) {
      case K::App:
        if (name == "ActivePresentation")
          k = K::Pres;
        else if (name == "Presentations" && margs.empty())
          k = K::Presentations;
        else if (name == "Presentations") {
          std::optional<std::size_t> which;
          if (margs[0].kind == 's') {
            Value named = Value::object();
            named["presentation"] = Value(margs[0].text);
            // Gives a position from 0, or a negative number when there is no match. One is added
            // so that it agrees with index_arg, and the activate call below takes it off again.
            const long w = presentation_of(named);
            if (w >= 0) which = static_cast<std::size_t>(w) + 1;
          } else {
            which = index_arg(presentations.size());
          }
          if (!which) return out_of_range("Presentations");
          // The cases further on work through active and deck_, so choosing a presentation has to
          // make it the active one. This happens for a plain get too, and the walk does not switch
          // back.
          activate(*which - 1);
          k = K::Pres;
        } else if (name == "Name")
          got = Value("Microsoft PowerPoint"), k = K::Value;
        else if (name == "Version")
          got = Value("16.0"), k = K::Value;
        else
          return not_member("Application", name);
        break;
      case K::Presentations:
        if (name == "Count")
          got = Value(static_cast<double>(presentations.size())), k = K::Value;
        else
          return not_member("Presentations", name);
        break;
      case K::Pres: {
        Presentation& p = presentations[active];
        if (name == "Slides")
          k = K::Slides;
        else if (name == "PageSetup")
          k = K::PageSetup;
        else if (name == "Name")
          got = Value(p.name), k = K::Value;
        else if (name == "FullName")
          got = Value(p.path.empty() ? p.name : p.path), k = K::Value;
        else if (name == "ReadOnly")
          got = Value(p.read_only), k = K::Value;
        else if (name == "Saved") {
          if (set) {
            if (value.kind != 'b')
              return failed("object_model", "Saved takes True or False (run-time error 13)");
            // Marks the present revision as the saved one. The reply is then read back through
            // saved().
            if (value.text == "true") p.saved_at = deck_.revision();
            got = Value(saved());
          } else {
            got = Value(saved());
          }
          k = K::Value;
        } else
          return not_member("Presentation", name);
        // Placed after the name tests, so an unknown name is answered as no member and a known one
        // as read-only.
        if (set && name != "Saved") return settable(name.c_str());
        break;
      }
      case K::PageSetup:
        if (name == "SlideWidth")
          got = Value(deck_.width);
        else if (name == "SlideHeight")
          got = Value(deck_.height);
        else
          return not_member("PageSetup", name);
        if (set) return settable(name.c_str());
        k = K::Value;
        break;
      case K::Slides:
        if (name == "Count") {
          got = Value(static_cast<double>(deck_.slides.size()));
          k = K::Value;
        } else if (name == "Item" || (name == "FindBySlideID" && !margs.empty())) {
          std::optional<std::size_t> i;
          // Item goes by position and FindBySlideID by the slide's id. The loop is skipped for
          // Item; for the other it stores the position plus one, so both leave a position counted
          // from 1.
          if (name == "Item") i = index_arg(deck_.slides.size());
          for (std::size_t x = 0; name != "Item" && x < deck_.slides.size(); ++x)
            if (deck_.slides[x].id == static_cast<long long>(margs[0].number())) i = x + 1;
          if (!i) return out_of_range("Slides." + name);
          slide_index = *i;
          slide = &deck_.slides[*i - 1];
          k = K::Slide;
        } else {
          return not_member("Slides", name);
        }
        break;
      case K::Slide:
        if (name == "Shapes" && margs.empty()) {
          k = K::Shapes;
          // Charts are found below by a name made from their shape id, so the numbers must be in
          // place before the shapes are listed.
          slide->number_charts();
          break;
        }
        if (name == "SlideID")
          got = Value(static_cast<double>(slide->id));
        else if (name == "SlideIndex")
          got = Value(static_cast<double>(slide_index));
        else if (name == "Hidden") {
          if (set) {
            deck_.will_change();
            // Takes "b:true" as well as a number, since VBA's True is -1 and any number but 0
            // counts as true.
            slide->hidden = value.text == "true" || value.number() != 0;
          }
          got = Value(slide->hidden);
        } else if (name == "Notes") {
          if (set) {
            deck_.will_change();
            slide->notes = value.text;
          }
          got = Value(slide->notes);
        } else if (name == "Layout")
          got = Value(slide->layout);
        else
          return not_member("Slide", name);
        if (set && name != "Hidden" && name != "Notes") return settable(name.c_str());
        k = K::Value;
        break;
      case K::Shapes:
        if (name == "Count") {
          // Charts count as shapes, and Item below lists them too, so a loop from 1 to Count
          // reaches them all.
          got = Value(static_cast<double>(slide->items.size() + slide->charts.size()));
          k = K::Value;
        } else if (name == "Item") {
          if (margs.empty()) return out_of_range("Shapes.Item");
          // By z-order position, or by name.
          struct P {
            long long z;
            Item* item;
            DeckChart* chart;
            std::string name;
          };
          std::vector<P> all;
          // A chart stores no name of its own here, so one is made from its id, the same text its
          // Name member returns.
          for (auto& c : slide->charts)
            all.push_back({c.z, nullptr, &c, "Plotvane Chart " + std::to_string(c.shape_id)});
          for (auto& i : slide->items) all.push_back({i.z, &i, nullptr, i.name});
          std::stable_sort(all.begin(), all.end(),
                           [](const P& a, const P& b) { return a.z < b.z; });
          const P* found = nullptr;
          if (margs[0].kind == 's') {
            // The search does not stop at the first match, so of several shapes with one name the
            // foremost is taken.
            for (const auto& p : all)
              if (p.name == margs[0].text) found = &p;
          } else if (auto i = index_arg(all.size())) {
            // The list runs from back to front, so index 1 is the rearmost shape.
            found = &all[*i - 1];
          }
          if (!found) return out_of_range("Shapes.Item");
          // One of the two is null and the other set, and that picks the next state. They are
          // copied out because found points into a list that ends with this block.
          shape = found->item;
          chart = found->chart;
          k = shape ? K::Shape : K::Chart;
        } else {
          return not_member("Shapes", name);
        }
        break;
      case K::Chart:
        if (name == "Id")
          got = Value(static_cast<double>(chart->shape_id));
        else if (name == "Name")
          got = Value("Plotvane Chart " + std::to_string(chart->shape_id));
        else if (name == "Left")
          got = Value(chart->left);
        else if (name == "Top")
          got = Value(chart->top);
        else if (name == "Width")
          got = Value(chart->width);
        else if (name == "Height")
          got = Value(chart->height);
        else if (name == "Type")
          got = Value(static_cast<double>(kGroup));
        else if (name == "HasTextFrame")
          got = Value(false);
        else
          return not_member("Shape", name);
        // Comes after the names, so an unknown member still gets the no-member error and only
        // known ones are referred to the chart tools.
        if (changing)
          return failed(
              "object_model",
              "a Plotvane chart changes through the chart tools (place_chart, edit_chart)");
        k = K::Value;
        break;
      case K::Shape: {
        // The numeric members differ only in the field they use, so a pointer to it lets them
        // share one getter and setter. It is null for any other name.
        double* number_member = name == "Left"       ? &shape->x
                                : name == "Top"      ? &shape->y
                                : name == "Width"    ? &shape->w
                                : name == "Height"   ? &shape->h
                                : name == "Rotation" ? &shape->rotation
                                                     : nullptr;
        if (number_member) {
          if (set) {
            // Checked before will_change, so a value of the wrong type leaves no change behind.
            if (value.kind != 'i' && value.kind != 'd')
              return failed("object_model", name + " takes a number (run-time error 13)");
            deck_.will_change();
            *number_member = value.number();
          }
          got = Value(*number_member);
        } else if (name == "Name") {
          if (set) {
            deck_.will_change();
            shape->name = value.text;
          }
          got = Value(shape->name);
        } else if (name == "Visible") {
          if (set) {
            deck_.will_change();
            shape->visible = value.text == "true" || value.number() != 0;
          }
          got = Value(shape->visible);
        } else if (name == "Id" || name == "Type" || name == "HasTextFrame" ||
                   name == "ZOrderPosition") {
          if (set) return settable(name.c_str());
          got = name == "Id"             ? Value(static_cast<double>(shape->id))
                : name == "Type"         ? Value(static_cast<double>(shape->type))
                : name == "HasTextFrame" ? Value(shape->has_text())
                                         : Value(static_cast<double>(shape->z));
        } else if (name == "TextFrame" && shape->has_text()) {
          // The break skips the line below that would end the walk in a value. A shape without
          // text falls through to the no-member error.
          k = K::TextFrame;
          break;
        } else if (name == "Delete" && action == "call" && last) {
          // Accepted only as the last segment of a call, since shape points at nothing valid once
          // the item is erased. The id is copied first for the same reason: erasing moves the very
          // items the test compares.
          deck_.will_change();
          const long long id = shape->id;
          slide->items.erase(std::remove_if(slide->items.begin(), slide->items.end(),
                                            [&](const Item& i) { return i.id == id; }),
                             slide->items.end());
          got = Value();
        } else {
          return not_member("Shape", name);
        }
        k = K::Value;
        break;
      }
      case K::TextFrame:
        if (name == "TextRange")
          k = K::TextRange;
        else if (name == "HasText")
          got = Value(!shape->text().empty()), k = K::Value;
        else
          return not_member("TextFrame", name);
        break;
      case K::TextRange:
        if (name == "Text") {
          if (set) {
            deck_.will_change();
            shape->set_text(value.text);
          }
          got = Value(shape->text());
          k = K::Value;
        } else if (name == "Font") {
          k = K::Font;
        } else {
          return not_member("TextRange", name);
        }
        break;
      case K::Font:
        if (name == "Size" || name == "Bold" || name == "Italic" || name == "Name") {
          if (set) {
            deck_.will_change();
            // Size and name are written to the shape and to each run, as the ribbon commands do;
            // bold and italic are kept on the runs. The tests in the loop repeat the names so that
            // a set touches only its own field.
            if (name == "Size") shape->size = value.number();
            if (name == "Name") shape->font = value.text;
            for (auto& r : shape->runs) {
              if (name == "Size") r.size = value.number();
              if (name == "Name") r.font = value.text;
              if (name == "Bold") r.bold = value.text == "true";
              if (name == "Italic") r.italic = value.text == "true";
            }
          }
          // The first run answers for the whole text. A run with size 0 or an empty font has none
          // of its own, and the shape's value is given instead.
          const TextRun* r = shape->runs.empty() ? nullptr : &shape->runs.front();
          got = name == "Size"   ? Value(r && r->size > 0 ? r->size : shape->size)
                : name == "Name" ? Value(r && !r->font.empty() ? r->font : shape->font)
                : name == "Bold" ? Value(r && r->bold)
                                 : Value(r && r->italic);
          k = K::Value;
        } else {
          return not_member("Font", name);
        }
        break;
      case K::Value:
        // Reached when the chain goes on after a member that has already given a plain value, as
        // in Name.Length.
        return failed("object_model",
                      "a value has no member " + name + " (run-time error 424: Object required)");
    }
  }
  Value out = Value::object();
  out["ok"] = Value(true);
  out["path"] = Value(str(args, "path"));
  // A walk that ends on an object rather than a value is no error; the reply then names the kind
  // of object in place of a value.
  if (k == K::Value) {
    out["value"] = got;
  } else {
    // Indexed by K, so the order must match the enum. Shape stands twice because a chart is
    // presented as a shape, and the empty last entry belongs to K::Value, which takes the branch
    // above.
    static const char* names[] = {
        "Application", "Presentations", "Presentation", "PageSetup", "Slides", "Slide", "Shapes",
        "Shape",       "Shape",         "TextFrame",    "TextRange", "Font",   ""};
    out["object"] = Value(names[static_cast<int>(k)]);
  }
  return plv_json::dump(out);
}

}  // namespace plvmac_sim
