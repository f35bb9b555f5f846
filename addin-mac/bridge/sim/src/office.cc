/*
 * Keeps the open presentations of a simulated PowerPoint and turns their slides into JSON text and
 * back. The deck holds the slides of the active presentation, while the others keep theirs in
 * their own records; activate exchanges the two. The target functions turn a request's arguments
 * into pointers into the deck, which hold only until its slides change, or into an error message.
 * Saving goes from saved_text through item_json, opening from open_text through item_of and
 * read_more, and the two sides must agree on the order and length of each array. frame_tree stands
 * apart from this and builds a tree from lines of dotted keys and values.
 */
#include "plvmac_sim/office.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "office_frame.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/chart_text.h"

namespace plvmac_sim {
namespace {

using namespace frame;
double dbl(const Value& v, const char* key, double fallback = 0) {
  return number_or(v, key, fallback);
}

// At most six digits, so the strtoul in arrays_of cannot overflow.
bool all_digits(const std::string& s) {
  return !s.empty() && s.size() < 7 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Objects whose members are exactly 0 to n-1 become arrays, deepest first.
Value arrays_of(const Value& v) {
  if (!v.is_object()) return v;
  Value obj = Value::object();
  // Marks which places are filled. Members 0, 1 and 2 fill all three and make an array; 0 and 2
  // alone stay an object, because 2 is out of range for two members.
  std::vector<bool> taken(v.size(), false);
  // An empty object stays an object.
  bool indexed = v.size() > 0;
  for (const auto& [k, m] : v.items()) {
    obj[k] = arrays_of(m);
    // A key that is no number gets the member count as its index, which is out of range and so
    // rules the array out.
    const std::size_t i = all_digits(k) ? std::strtoul(k.c_str(), nullptr, 10) : taken.size();
    if (i >= taken.size() || taken[i]) {
      indexed = false;
    } else {
      taken[i] = true;
    }
  }
  if (!indexed) return obj;
  Value out = Value::array();
  // Read by number and not in the object's own order, where 10 may come before 2.
  for (std::size_t i = 0; i < taken.size(); ++i) out.push_back(obj[std::to_string(i)]);
  return out;
}

Value run_json(const TextRun& r) {
  Value o = Value::object();
  o["bold"] = Value(r.bold);
  o["colour"] = Value(r.colour);
  o["font"] = Value(r.font);
  o["italic"] = Value(r.italic);
  o["size"] = Value(r.size);
  // Written only when set; run_of leaves the flag at its default when the key is missing.
  if (r.strike) o["strike"] = Value(true);
  o["text"] = Value(r.text);
  o["underline"] = Value(r.underline);
  return o;
}

TextRun run_of(const Value& v) {
  TextRun r;
  r.text = str(v, "text");
  r.font = str(v, "font");
  r.size = dbl(v, "size");
  r.colour = str(v, "colour");
  // A flag that is missing or not a boolean keeps the value TextRun starts with.
  for (auto [key, flag] : {std::pair{"bold", &r.bold},
                           {"italic", &r.italic},
                           {"underline", &r.underline},
                           {"strike", &r.strike}})
    if (const Value* b = at(v, key); b && b->is_boolean()) *flag = b->get<bool>();
  return r;
}

// A double, because numbers from a file are compared with it before they are cast: casting one too
// large for an int is undefined.
constexpr double kMaxTableSide = 75;

Value number_list(const std::vector<double>& v) {
  Value a = Value::array();
  for (double d : v) a.push_back(Value(d));
  return a;
}
Value text_grid(const std::vector<std::vector<std::string>>& rows) {
  Value out = Value::array();
  for (const auto& row : rows) {
    Value r = Value::array();
    for (const auto& c : row) r.push_back(Value(c));
    out.push_back(std::move(r));
  }
  return out;
}
// Keeps places: a row that is no array becomes an empty row and a cell that is no string an empty
// cell, so what follows does not shift. A missing grid gives an empty one.
std::vector<std::vector<std::string>> grid_of(const Value* rows) {
  std::vector<std::vector<std::string>> out;
  if (!rows || !rows->is_array()) return out;
  for (const auto& row : *rows) {
    std::vector<std::string> r;
    if (row.is_array())
      for (const auto& c : row) r.push_back(c.is_string() ? c.get<std::string>() : std::string());
    out.push_back(std::move(r));
  }
  return out;
}

// item_of reads box, style and numbers back by position and refuses other lengths than 5, 8 and
// 10. A value added to or moved within them would make saved files unreadable or wrong; new values
// belong in the part called more, which may be absent.
Value item_json(const Item& i) {
  Value o = Value::object();
  o["id"] = whole(i.id);
  o["name"] = Value(i.name);
  o["type"] = whole(i.type);
  o["preset"] = Value(i.preset);
  o["placeholder"] = Value(i.placeholder);
  o["box"] = number_list({i.x, i.y, i.w, i.h, i.rotation});
  o["z"] = whole(i.z);
  o["visible"] = Value(i.visible);
  o["runs"] = Value::array();
  for (const auto& r : i.runs) o["runs"].push_back(run_json(r));
  o["style"] = Value::array();
  for (const auto& s : {i.font, i.colour, i.align, i.fill, i.line, i.arrow, i.picture, i.alt_text})
    o["style"].push_back(Value(s));
  o["numbers"] = number_list({i.size, i.line_weight, i.x1, i.y1, i.x2, i.y2, double(i.pixels_w),
                              double(i.pixels_h), double(i.rows), double(i.cols)});
  o["cells"] = text_grid(i.cells);
  o["members"] = Value::array();
  for (const auto& m : i.members) o["members"].push_back(item_json(m));
  // What the ribbon's commands set beyond the shape's first form; a file
  // without it reads as PowerPoint's defaults.
  Value more = Value::object();
  more["anchor"] = Value(i.anchor);
  more["autofit"] = Value(i.autofit);
  more["bullets"] = Value(i.bullets);
  more["dash"] = Value(i.dash);
  more["fill_transparency"] = Value(i.fill_transparency);
  more["flip"] = Value::array();
  more["flip"].push_back(Value(i.flip_h));
  more["flip"].push_back(Value(i.flip_v));
  more["margins"] = number_list({i.margin_left, i.margin_top, i.margin_right, i.margin_bottom});
  more["spacing"] = number_list({i.spacing_lines, i.spacing_pt});
  more["wrap"] = Value(i.wrap);
  // Written for tables only, while read_more takes it from whichever item has it.
  if (i.type == kTable) {
    const TableLook& t = i.table;
    Value table = Value::object();
    table["col_widths"] = number_list(t.col_widths);
    table["row_heights"] = number_list(t.row_heights);
    table["fills"] = text_grid(t.fills);
    // Each merge is row, column, rows, columns, with places counted from 0: 0, 1, 2, 3 starts in
    // the first row's second cell and covers two rows and three columns.
    table["merges"] = Value::array();
    for (const auto& m : t.merges)
      table["merges"].push_back(
          number_list({double(m.row), double(m.col), double(m.rows), double(m.cols)}));
    table["options"] = Value::array();
    for (bool b : {t.header_row, t.total_row, t.banded_rows, t.first_column, t.last_column,
                   t.banded_columns})
      table["options"].push_back(Value(b));
    more["table"] = std::move(table);
  }
  o["more"] = std::move(more);
  return o;
}

bool boolean(const Value& v, bool fallback) { return v.is_boolean() ? v.get<bool>() : fallback; }
double num_of(const Value& v, double fallback) {
  return v.is_number() ? plv_json::as_double(v) : fallback;
}

// Nothing in here makes the reading fail, unlike in item_of: a part that is missing, of the wrong
// type or of the wrong length is passed over.
void read_more(const Value& more, Item& i) {
  if (!more.is_object()) return;
  i.anchor = str(more, "anchor", i.anchor);
  i.autofit = str(more, "autofit", i.autofit);
  i.dash = str(more, "dash", i.dash);
  if (const Value* b = at(more, "bullets")) i.bullets = boolean(*b, i.bullets);
  if (const Value* b = at(more, "wrap")) i.wrap = boolean(*b, i.wrap);
  i.fill_transparency = dbl(more, "fill_transparency", 0);
  // The length is tested before the places are read, here and for the other short lists, so a list
  // of another length is ignored as a whole.
  if (const Value* f = at(more, "flip"); f && f->is_array() && f->size() == 2) {
    i.flip_h = boolean((*f)[0], false);
    i.flip_v = boolean((*f)[1], false);
  }
  if (const Value* m = at(more, "margins"); m && m->is_array() && m->size() == 4) {
    i.margin_left = num_of((*m)[0], i.margin_left);
    i.margin_top = num_of((*m)[1], i.margin_top);
    i.margin_right = num_of((*m)[2], i.margin_right);
    i.margin_bottom = num_of((*m)[3], i.margin_bottom);
  }
  if (const Value* sp = at(more, "spacing"); sp && sp->is_array() && sp->size() == 2) {
    i.spacing_lines = num_of((*sp)[0], 1);
    i.spacing_pt = num_of((*sp)[1], 0);
  }
  const Value* table = at(more, "table");
  if (!table || !table->is_object()) return;
  TableLook& t = i.table;
  // An entry that is no number counts as 0 and is not skipped, so the widths and heights after it
  // keep their column or row.
  auto numbers = [&](const char* key, std::vector<double>& into) {
    if (const Value* a = at(*table, key); a && a->is_array())
      for (const auto& d : *a) into.push_back(num_of(d, 0));
  };
  numbers("col_widths", t.col_widths);
  numbers("row_heights", t.row_heights);
  t.fills = grid_of(at(*table, "fills"));
  if (const Value* merges = at(*table, "merges"); merges && merges->is_array())
    for (const auto& m : *merges)
      if (m.is_array() && m.size() == 4) {
        // Only a block of two cells or more inside the table is a merge.
        double v[4];
        // The fallback of -1 fails the tests below, so a merge with an entry that is no number is
        // dropped.
        for (std::size_t k = 0; k < 4; ++k) v[k] = num_of(m[k], -1);
        // 70, 0, 6, 2 is dropped because 70 + 6 passes 75, and 3, 3, 1, 1 because it is a single
        // cell. The tests come before the casts to int.
        if (v[0] >= 0 && v[1] >= 0 && v[2] >= 1 && v[3] >= 1 && v[0] + v[2] <= kMaxTableSide &&
            v[1] + v[3] <= kMaxTableSide && v[2] * v[3] >= 2)
          t.merges.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]),
                              static_cast<int>(v[2]), static_cast<int>(v[3])});
      }
  if (const Value* o = at(*table, "options"); o && o->is_array() && o->size() == 6) {
    // The order must be the one item_json writes the options in.
    bool* fields[] = {&t.header_row,   &t.total_row,   &t.banded_rows,
                      &t.first_column, &t.last_column, &t.banded_columns};
    for (std::size_t k = 0; k < 6; ++k) *fields[k] = boolean((*o)[k], *fields[k]);
  }
}

// Reads one shape with its members, and gives nothing if the shape or a member at any level cannot
// be read, so a group does not come back with parts lost.
std::optional<Item> item_of(const Value& o, int depth = 0) {
  const Value* box = at(o, "box");
  const Value* style = at(o, "style");
  const Value* numbers = at(o, "numbers");
  // The outermost shape has depth 0, so members are read down to depth 16 and refused at 17, which
  // bounds the recursion. The lengths are tested here because the code below indexes the arrays
  // without looking again.
  if (depth > 16 || !box || !box->is_array() || box->size() != 5 || !style || !style->is_array() ||
      style->size() != 8 || !numbers || !numbers->is_array() || numbers->size() != 10)
    return std::nullopt;
  // An entry of the wrong type reads as 0, or as an empty string in style; only the lengths are
  // strict.
  auto n = [&](const Value& a, std::size_t k) {
    return a[k].is_number() ? plv_json::as_double(a[k]) : 0.0;
  };
  auto t = [&](std::size_t k) {
    return (*style)[k].is_string() ? (*style)[k].get<std::string>() : std::string();
  };
  Item i;
  i.id = static_cast<long long>(dbl(o, "id"));
  i.name = str(o, "name");
  i.type = static_cast<int>(dbl(o, "type", kAutoShape));
  i.preset = str(o, "preset");
  i.placeholder = str(o, "placeholder");
  i.x = n(*box, 0);
  i.y = n(*box, 1);
  i.w = n(*box, 2);
  i.h = n(*box, 3);
  i.rotation = n(*box, 4);
  i.z = static_cast<long long>(dbl(o, "z"));
  if (const Value* v = at(o, "visible"); v && v->is_boolean()) i.visible = v->get<bool>();
  if (const Value* rs = at(o, "runs"); rs && rs->is_array())
    for (const auto& r : *rs) i.runs.push_back(run_of(r));
  i.font = t(0);
  i.colour = t(1);
  i.align = t(2);
  i.fill = t(3);
  i.line = t(4);
  i.arrow = t(5);
  i.picture = t(6);
  i.alt_text = t(7);
  i.size = n(*numbers, 0);
  i.line_weight = n(*numbers, 1);
  i.x1 = n(*numbers, 2);
  i.y1 = n(*numbers, 3);
  i.x2 = n(*numbers, 4);
  i.y2 = n(*numbers, 5);
  i.pixels_w = static_cast<int>(n(*numbers, 6));
  i.pixels_h = static_cast<int>(n(*numbers, 7));
  // A table has at most 75 rows and columns, as insert_table gives them: a
  // file that says more is not one PowerPoint saved.
  const double rows = n(*numbers, 8), cols = n(*numbers, 9);
  // Put as a negated range so that a NaN, for which each comparison is false, would be refused
  // too. Only after this are the casts to int in range.
  if (!(rows >= 0 && rows <= kMaxTableSide && cols >= 0 && cols <= kMaxTableSide))
    return std::nullopt;
  i.rows = static_cast<int>(rows);
  i.cols = static_cast<int>(cols);
  i.cells = grid_of(at(o, "cells"));
  if (const Value* ms = at(o, "members"); ms && ms->is_array())
    for (const auto& m : *ms) {
      auto member = item_of(m, depth + 1);
      if (!member) return std::nullopt;
      i.members.push_back(std::move(*member));
    }
  if (const Value* more = at(o, "more")) read_more(*more, i);
  return i;
}

// saved_text writes this and open_text demands it, so a change here shuts out files already saved.
constexpr const char* kFileMark = "plvmac-sim presentation";

}  // namespace

// Builds a tree from lines of a dotted key, a tab and a value. The key a.0.b with the value x
// first gives a holding 0 holding b, and arrays_of then makes a an array whose one element is an
// object with b.
Value frame_tree(const std::string& op_text) {
  Value root = Value::object();
  std::istringstream in(op_text);
  std::string line;
  std::getline(in, line);  // "Q TAB name"
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    const std::string key = line.substr(0, tab);
    Value* node = &root;
    std::size_t start = 0;
    bool fits = true;
    while (fits) {
      const auto dot = key.find('.', start);
      const std::string part =
          key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      // Reached when a key goes below a value already set, such as a.b after a; its line is
      // dropped. The other way round, a plain value for a replaces what stood under it.
      if (!node->is_object()) {
        fits = false;
        break;
      }
      Value& next = (*node)[part];
      if (dot == std::string::npos) {
        next = Value(plv_pptx_mac_helper::chart::from_vba(line.substr(tab + 1)));
        break;
      }
      // A new name starts as null and becomes an object here. A plain value is left alone, and the
      // test at the top of the next round stops there.
      if (next.is_null()) next = Value::object();
      node = &next;
      start = dot + 1;
    }
  }
  // Arrays are made only at the end, when all the indexes under a name are known.
  return arrays_of(root);
}

// Each name here has its branch in layout; a name added to one must be added to the other.
const std::vector<std::string>& layout_names() {
  static const std::vector<std::string> names = {
      "Title Slide", "Title and Content", "Section Header", "Two Content", "Title Only", "Blank"};
  return names;
}

// Places are x, y, width and height on a slide 960 by 540. Blank gives an empty list and an
// unknown name null, so the two can be told apart. The lists are static, so the pointer stays good
// after the call.
const std::vector<LayoutPlaceholder>* layout(const std::string& name) {
  static const std::vector<LayoutPlaceholder> title_slide = {{"title", 120, 88, 720, 188},
                                                             {"subTitle", 120, 283, 720, 130}};
  static const std::vector<LayoutPlaceholder> content = {{"title", 66, 29, 828, 105},
                                                         {"body", 66, 144, 828, 343}};
  static const std::vector<LayoutPlaceholder> section = {{"title", 66, 135, 828, 225},
                                                         {"body", 66, 362, 828, 118}};
  static const std::vector<LayoutPlaceholder> two = {
      {"title", 66, 29, 828, 105}, {"body", 66, 144, 408, 343}, {"body", 486, 144, 408, 343}};
  static const std::vector<LayoutPlaceholder> title_only = {{"title", 66, 29, 828, 105}};
  static const std::vector<LayoutPlaceholder> blank = {};
  if (name == "Title Slide") return &title_slide;
  if (name == "Title and Content") return &content;
  if (name == "Section Header") return &section;
  if (name == "Two Content") return &two;
  if (name == "Title Only") return &title_only;
  if (name == "Blank") return &blank;
  return nullptr;
}

Office::Office(Deck& deck, std::string folder) : deck_(deck), folder_(std::move(folder)) {
  Presentation first;
  first.name = "Presentation1";
  // Makes a fresh presentation count as saved until the deck's revision moves.
  first.saved_at = deck_.revision();
  presentations.push_back(std::move(first));
}

// No name means the active presentation. Names and paths must match exactly and the first match
// wins; -1 means none, so test the result before using it as an index.
long Office::presentation_of(const Value& args) const {
  const std::string wanted = str(args, "presentation");
  if (wanted.empty()) return static_cast<long>(active);
  for (std::size_t i = 0; i < presentations.size(); ++i)
    if (presentations[i].name == wanted ||
        (!presentations[i].path.empty() && presentations[i].path == wanted))
      return static_cast<long>(i);
  return -1;
}

// The slides are moved, not copied: a Target or ChartAt taken before the call no longer points
// into the deck. Asking for the active presentation or one past the end does nothing.
void Office::activate(std::size_t which) {
  if (which == active || which >= presentations.size()) return;
  Presentation& was = presentations[active];
  was.slides = std::move(deck_.slides);
  was.current = deck_.current;
  was.width = deck_.width;
  was.height = deck_.height;
  // Remembers the count at which this one leaves the deck. If it was saved at 10, left at 12 and
  // comes back at 20, its saved mark moves by 8 to 18, still two behind, and it counts as unsaved
  // as before.
  was.revision = deck_.revision();
  Presentation& now = presentations[which];
  deck_.slides = std::move(now.slides);
  // The clamp on the next line takes one from the size, which would wrap round on an empty list.
  if (deck_.slides.empty()) deck_.slides.emplace_back();
  deck_.current = std::min(now.current, deck_.slides.size() - 1);
  deck_.width = now.width;
  deck_.height = now.height;
  deck_.forget_steps();
  // The deck's count goes on from where it stands: the presentation's saved
  // mark moves along with it.
  now.saved_at += deck_.revision() - now.revision;
  now.slides.clear();
  // The old selection belongs to the slides just moved out.
  deck_.selection.clear();
  deck_.selected_shapes.clear();
  active = which;
  ++activations_;
  view_changed = true;
}

// Compares counts and not contents, so a save has to set saved_at to the deck's revision.
bool Office::saved() const { return deck_.revision() == presentations[active].saved_at; }

// Compares addresses, so the slide must be the deck's own: a copy gives 0. Places count from 1.
std::size_t Office::index_of(const Slide& slide) const {
  for (std::size_t i = 0; i < deck_.slides.size(); ++i)
    if (&deck_.slides[i] == &slide) return i + 1;
  return 0;
}

// slide_id goes before index, and with neither the current slide is meant. An id that is not found
// is an error and does not fall back to the index.
std::variant<Office::Target, std::string> Office::slide_target(const Value& args) {
  const std::string& name = presentations[active].name;
  if (const Value* id = at(args, "slide_id");
      id && !(id->is_string() && id->get<std::string>().empty())) {
    // Ids may come as numbers or as text; atoll reads text that is no number as 0.
    const long long want = id->is_string() ? std::atoll(id->get<std::string>().c_str())
                                           : static_cast<long long>(plv_json::as_double(*id));
    for (std::size_t i = 0; i < deck_.slides.size(); ++i)
      if (deck_.slides[i].id == want) return Target{&deck_.slides[i], i + 1};
    return "no slide with slide_id " + std::to_string(want) + " in " + name;
  }
  // Counts from 1, so 0 and negative numbers end in the error, which tells the caller how many
  // slides there are.
  if (const Value* ix = at(args, "index"); ix) {
    const long long want = ix->is_string() ? std::atoll(ix->get<std::string>().c_str())
                                           : static_cast<long long>(plv_json::as_double(*ix));
    if (want >= 1 && want <= static_cast<long long>(deck_.slides.size()))
      return Target{&deck_.slides[want - 1], static_cast<std::size_t>(want)};
    return "no slide " + std::to_string(want) + ": " + name + " has " +
           std::to_string(deck_.slides.size()) + (deck_.slides.size() == 1 ? " slide" : " slides");
  }
  return Target{&deck_.slide(), deck_.current + 1};
}

std::variant<Office::ChartAt, std::string> Office::chart_target(const Value& args) {
  const std::string ref = str(args, "chart_ref");
  // A chart_ref is the prefix of seven characters that entry writes, followed by the chart's id.
  // Without the prefix the id stays empty, the search is skipped and the error follows.
  const std::string id = ref.rfind("pptcom:", 0) == 0 ? ref.substr(7) : std::string();
  for (std::size_t s = 0; !id.empty() && s < deck_.slides.size(); ++s)
    for (auto& c : deck_.slides[s].charts)
      if (c.id == id) return ChartAt{&deck_.slides[s], s + 1, &c};
  return "no chart " + (ref.empty() ? std::string("(no chart_ref)") : ref) + " in " +
         presentations[active].name + "; list_charts names the charts";
}

Value Office::entry(const Slide& slide, std::size_t index, const DeckChart& c) const {
  // left and top come from top_left(), while the box below carries the chart's stored left and top
  // as x and y.
  const auto [left, top] = c.top_left();
  Value box = Value::object();
  box["h"] = Value(c.height);
  box["w"] = Value(c.width);
  box["x"] = Value(c.left);
  box["y"] = Value(c.top);
  Value e = Value::object();
  e["box"] = std::move(box);
  e["chart_ref"] = Value("pptcom:" + c.id);
  e["doc"] = Value(c.document);
  e["left"] = Value(left);
  // A shape_id of 0 goes out as null.
  e["shape_id"] = c.shape_id ? whole(c.shape_id) : Value();
  e["slide_id"] = whole(slide.id);
  e["slide_index"] = whole(static_cast<long long>(index));
  e["top"] = Value(top);
  e["version"] = Value("1");
  return e;
}

Value Office::slide_docs(const Slide& slide) const {
  Value out = Value::array();
  // index_of goes by address, so the slide passed in has to be one of the deck's.
  for (const auto& c : slide.charts) out.push_back(entry(slide, index_of(slide), c));
  return out;
}

// The first body placeholder gives the box as it stands. Without one the space under the first
// title is used, and with neither there is no box.
std::optional<std::array<double, 4>> Office::content_box(const Slide& slide) const {
  const Item* title = nullptr;
  const Item* body = nullptr;
  for (const auto& i : slide.items) {
    if (i.placeholder == "title" && !title) title = &i;
    if (i.placeholder == "body" && !body) body = &i;
  }
  if (body) return std::array<double, 4>{body->x, body->y, body->w, body->h};
  if (!title) return std::nullopt;
  // On a slide 540 high, a title at 29 that is 105 high gives a top of 144 and a bottom of 504, so
  // a box 360 high. For a title that reaches far down, the height is held at 40 or more.
  const double top = title->y + title->h + 10, bottom = deck_.height - 36;
  return std::array<double, 4>{title->x, top, title->w, std::max(40.0, bottom - top)};
}

// Looks at the slide's own items and not at the members of groups. The pointer holds until the
// slide's items change.
Item* Office::item(Slide& slide, long long shape_id) {
  for (auto& i : slide.items)
    if (i.id == shape_id) return &i;
  return nullptr;
}

long long Office::next_slide_id() {
  // Takes the larger of the stored counter and one above the highest id in the deck, so the id of
  // a deleted slide does not come back and ids from an opened file are passed. With a counter of
  // 257 and a highest id of 300 it returns 301 and stores 302.
  long long next = presentations[active].next_slide;
  for (const auto& s : deck_.slides) next = std::max(next, s.id + 1);
  presentations[active].next_slide = next + 1;
  return next;
}

void Office::add_placeholders(Slide& slide) {
  const auto* places = layout(slide.layout);
  if (!places) return;
  // The layouts are drawn for 960 by 540. On a slide 720 wide sx is 0.75, and a title at x 66 goes
  // to 49.5; the text sizes below are not scaled.
  const double sx = deck_.width / 960, sy = deck_.height / 540;
  int n = 0;
  for (const auto& p : *places) {
    Item i;
    // Ids and z places come from the slide's counters, which only go up here, so they differ from
    // those of shapes it already has.
    i.id = slide.next_shape++;
    i.z = slide.next_z++;
    i.type = kPlaceholder;
    i.placeholder = p.kind;
    const bool title = p.kind == "title";
    // The number counts all the placeholders and not each kind: Two Content gets Title 1, Content
    // Placeholder 2 and Content Placeholder 3.
    i.name = std::string(title                  ? "Title "
                         : p.kind == "subTitle" ? "Subtitle "
                                                : "Content Placeholder ") +
             std::to_string(++n);
    i.x = p.x * sx;
    i.y = p.y * sy;
    i.w = p.w * sx;
    i.h = p.h * sy;
    i.size = title ? 40 : 24;
    i.font = title ? "Aptos Display" : "Aptos";
    slide.items.push_back(std::move(i));
  }
}

// Gives the lowest number no open presentation uses, so a closed one's name can come back. The
// list is finite, so the loop ends.
std::string Office::new_name() {
  for (int n = 1;; ++n) {
    const std::string name = "Presentation" + std::to_string(n);
    if (std::none_of(presentations.begin(), presentations.end(),
                     [&](const Presentation& p) { return p.name == name; }))
      return name;
  }
}

// Writes the deck, and so the active presentation only; activate another first to save that one.
// The current slide is not written, and open_text starts at the first.
std::string Office::saved_text() const {
  Value slides = Value::array();
  for (const auto& s : deck_.slides) {
    Value o = Value::object();
    o["id"] = whole(s.id);
    o["layout"] = Value(s.layout);
    o["notes"] = Value(s.notes);
    o["hidden"] = Value(s.hidden);
    // The counters are saved too, so that shapes added after opening do not take an id used
    // earlier.
    o["next_shape"] = whole(s.next_shape);
    o["next_z"] = whole(s.next_z);
    o["background"] = Value(s.background);
    o["background_transparency"] = Value(s.background_transparency);
    Value tr = Value::object();
    tr["after_ms"] = Value(s.transition.after_ms);
    tr["duration_ms"] = Value(s.transition.duration_ms);
    tr["kind"] = Value(s.transition.kind);
    tr["on_click"] = Value(s.transition.on_click);
    o["transition"] = std::move(tr);
    o["animations"] = Value::array();
    for (const auto& an : s.animations) {
      Value a = Value::object();
      a["delay_ms"] = Value(an.delay_ms);
      a["duration_ms"] = Value(an.duration_ms);
      a["effect"] = Value(an.effect);
      a["shape_id"] = whole(an.shape_id);
      a["start"] = Value(an.start);
      o["animations"].push_back(std::move(a));
    }
    o["items"] = Value::array();
    for (const auto& i : s.items) o["items"].push_back(item_json(i));
    o["charts"] = Value::array();
    for (const auto& c : s.charts) {
      Value ch = Value::object();
      ch["id"] = Value(c.id);
      ch["document"] = Value(c.document);
      ch["shape_id"] = whole(c.shape_id);
      ch["z"] = whole(c.z);
      ch["frame"] = Value::array();
      for (double d : {c.left, c.top, c.width, c.height}) ch["frame"].push_back(Value(d));
      ch["lines"] = Value::array();
      // The lines go out in the chart's order, from which open_text builds the order again. A name
      // without a line is passed over.
      for (const auto& n : c.order)
        if (auto it = c.lines.find(n); it != c.lines.end())
          ch["lines"].push_back(Value(it->second));
      o["charts"].push_back(std::move(ch));
    }
    slides.push_back(std::move(o));
  }
  Value file = Value::object();
  file["format"] = Value(kFileMark);
  file["height"] = Value(deck_.height);
  file["slides"] = std::move(slides);
  file["width"] = Value(deck_.width);
  return plv_json::dump(file) + "\n";
}

// An empty status means success; otherwise the text is the end of a sentence whose start, such as
// the file's name, is the caller's to add. The slides are built apart and moved in at the end, so
// a failure leaves into as it was. Its name, path and saved mark are not set here.
plv_base::Status Office::open_text(const std::string& text, Presentation& into) {
  plv_json::Limits limits;
  // A shape in the items list sits at level 5, and each group adds two, for the members array and
  // the object in it. At the depth of 16 that item_of allows, that is 5 + 32 = 37, which leaves
  // room for what a shape holds.
  limits.max_depth = 64;
  auto parsed = plv_json::parse(text, limits);
  if (std::holds_alternative<plv_json::ParseError>(parsed) ||
      str(std::get<Value>(parsed), "format") != kFileMark)
    return std::string("is not a presentation the simulated PowerPoint saved");
  const Value& file = std::get<Value>(parsed);
  const Value* slides = at(file, "slides");
  if (!slides || !slides->is_array() || slides->size() == 0) return std::string("holds no slides");
  std::vector<Slide> out;
  for (const auto& o : *slides) {
    Slide s;
    s.id = static_cast<long long>(dbl(o, "id", 256));
    s.layout = str(o, "layout", "Blank");
    s.notes = str(o, "notes");
    if (const Value* h = at(o, "hidden"); h && h->is_boolean()) s.hidden = h->get<bool>();
    s.next_shape = static_cast<long long>(dbl(o, "next_shape", 2));
    s.next_z = static_cast<long long>(dbl(o, "next_z", 1));
    s.background = str(o, "background");
    s.background_transparency = dbl(o, "background_transparency");
    if (const Value* tr = at(o, "transition"); tr && tr->is_object()) {
      s.transition.kind = str(*tr, "kind", "none");
      s.transition.duration_ms = dbl(*tr, "duration_ms");
      // A file without this reads as -1 and not 0, so the two can be told apart.
      s.transition.after_ms = dbl(*tr, "after_ms", -1);
      if (const Value* c = at(*tr, "on_click")) s.transition.on_click = boolean(*c, true);
    }
    if (const Value* anims = at(o, "animations"); anims && anims->is_array())
      for (const auto& a : *anims) {
        Slide::Animation an;
        an.shape_id = static_cast<long long>(dbl(a, "shape_id"));
        an.effect = str(a, "effect");
        an.start = str(a, "start", "onClick");
        an.duration_ms = dbl(a, "duration_ms", 500);
        an.delay_ms = dbl(a, "delay_ms");
        s.animations.push_back(std::move(an));
      }
    if (const Value* items = at(o, "items"); items && items->is_array())
      for (const auto& i : *items) {
        // One shape that cannot be read refuses the whole file, so that saving it again cannot
        // drop the shape for good.
        auto it = item_of(i);
        if (!it) return std::string("holds a shape it cannot read");
        s.items.push_back(std::move(*it));
      }
    if (const Value* charts = at(o, "charts"); charts && charts->is_array())
      for (const auto& ch : *charts) {
        DeckChart c;
        c.id = str(ch, "id");
        c.document = str(ch, "document");
        c.shape_id = static_cast<long long>(dbl(ch, "shape_id"));
        c.z = static_cast<long long>(dbl(ch, "z"));
        const Value* frame = at(ch, "frame");
        // The id is what chart_target finds a chart by, and the four places of the frame are read
        // just below, so neither may be missing.
        if (c.id.empty() || !frame || !frame->is_array() || frame->size() != 4)
          return std::string("holds a chart it cannot read");
        c.left = plv_json::as_double((*frame)[0]);
        c.top = plv_json::as_double((*frame)[1]);
        c.width = plv_json::as_double((*frame)[2]);
        c.height = plv_json::as_double((*frame)[3]);
        if (const Value* lines = at(ch, "lines"); lines && lines->is_array())
          for (const auto& l : *lines) {
            // read_shape serves only as a test here: the line is kept as text, the form in which
            // saved_text writes it back.
            if (!l.is_string() || !std::holds_alternative<Shape>(read_shape(l.get<std::string>())))
              return std::string("holds a chart shape it cannot read");
            const std::string& line = l.get<std::string>();
            // The name is the second field. In S, tab, bar1, tab the tabs are at 1 and 6, so the
            // name is the 6 - 1 - 1 = 4 characters from 2. Without a second tab it runs to the end
            // of the line.
            const auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
            const std::string name = line.substr(t1 + 1, t2 - t1 - 1);
            c.order.push_back(name);
            c.lines[name] = line;
          }
        s.charts.push_back(std::move(c));
      }
    out.push_back(std::move(s));
  }
  // Reached only when each slide has been read, so the presentation changes as a whole or not at
  // all.
  into.slides = std::move(out);
  into.current = 0;
  into.width = dbl(file, "width", 960);
  into.height = dbl(file, "height", 540);
  return {};
}

}  // namespace plvmac_sim
