#include "plvmac_sim/deck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace plvmac_sim {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view l = text.substr(start, nl - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    out.push_back(l);
    start = nl + 1;
  }
  return out;
}

std::vector<std::string> fields(std::string_view line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    auto t = line.find('\t', start);
    out.emplace_back(
        line.substr(start, t == std::string_view::npos ? std::string_view::npos : t - start));
    if (t == std::string_view::npos) return out;
    start = t + 1;
  }
}

std::string joined(const std::vector<std::string>& f) {
  std::string out;
  for (std::size_t i = 0; i < f.size(); ++i) out += (i ? "\t" : "") + f[i];
  return out;
}

std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

void remove_name(std::vector<std::string>& order, const std::string& name) {
  order.erase(std::remove(order.begin(), order.end(), name), order.end());
}

bool valid_shape(const std::string& line) {
  return std::holds_alternative<Shape>(read_shape(line));
}

// A shape line moved by (dx, dy): its box's corner and, for a freeform,
// every point of its path (which is in slide points too).
std::string moved_line(const std::string& line, double dx, double dy) {
  auto f = fields(line);
  if (f.size() < 12) return line;
  f[3] = num(std::atof(f[3].c_str()) + dx);
  f[4] = num(std::atof(f[4].c_str()) + dy);
  if (f[2] == "freeform" && f.size() > 12) {
    std::string path;
    std::size_t start = 0;
    const std::string& old = f[12];
    while (start <= old.size()) {
      auto bar = old.find('|', start);
      if (bar == std::string::npos) bar = old.size();
      std::string cmd = old.substr(start, bar - start);
      std::string out;
      std::size_t at = 0, n = 0;
      while (at < cmd.size()) {
        auto sp = cmd.find(' ', at);
        if (sp == std::string::npos) sp = cmd.size();
        const std::string word = cmd.substr(at, sp - at);
        // The command letter, then x and y in turn.
        out += n == 0 ? word : " " + num(std::atof(word.c_str()) + (n % 2 ? dx : dy));
        ++n;
        at = sp + 1;
      }
      path += (path.empty() ? "" : "|") + out;
      start = bar + 1;
    }
    f[12] = path;
  }
  return joined(f);
}

}  // namespace

Deck::Deck() { slides.emplace_back(); }

std::vector<Shape> DeckChart::shapes() const {
  std::vector<Shape> out;
  for (const auto& n : order) {
    auto it = lines.find(n);
    if (it == lines.end()) continue;
    auto r = read_shape(it->second);
    if (auto* s = std::get_if<Shape>(&r)) out.push_back(std::move(*s));
  }
  return out;
}

std::pair<double, double> DeckChart::top_left() const {
  if (auto box = extent(shapes())) return {(*box)[0], (*box)[1]};
  return {left, top};
}

void Slide::number_charts() {
  for (auto& c : charts) {
    if (c.shape_id == 0) c.shape_id = next_shape++;
    if (c.z == 0) c.z = next_z++;
  }
}

Slide* Deck::slide_of(std::string_view chart_id) {
  for (auto& s : slides)
    for (const auto& c : s.charts)
      if (c.id == chart_id) return &s;
  return nullptr;
}

DeckChart* Deck::chart(std::string_view id) {
  for (auto& c : slide().charts)
    if (c.id == id) return &c;
  return nullptr;
}

plv_base::Status Deck::apply(std::string_view write, std::optional<long long> slide_id) {
  if (write.size() > kMaxWrite) return std::string("write too large");
  // The tail after "\n&\n" holds state lines for the bridge only.
  if (auto tail = write.find("\n&\n"); tail != std::string_view::npos)
    write = write.substr(0, tail + 1);
  auto ls = lines_of(write);
  if (ls.empty() || ls[0].rfind("D\t", 0) != 0) return std::string("a write begins with a D line");
  std::optional<std::string> id;
  for (auto l : ls)
    if (l.rfind("I\t", 0) == 0) id = std::string(l.substr(2));
  if (!id) return std::string("a write names its chart in an I line");
  Slide* target = slide_of(*id);
  for (auto& s : slides)
    if (!target && slide_id && s.id == *slide_id) target = &s;
  if (!target) target = &slide();
  auto held = [&]() -> DeckChart* {
    for (auto& c : target->charts)
      if (c.id == *id) return &c;
    return nullptr;
  };
  DeckChart work;
  if (DeckChart* old = held()) work = *old;
  work.id = *id;
  work.document = std::string(ls[0].substr(2));
  std::string mode;
  bool framed = false, geometry_seen = false;
  for (auto l : ls) {
    auto f = fields(l);
    const std::string& tag = f[0];
    if (tag == "M") {
      if (f.size() < 2) return std::string("bad M line");
      mode = f[1];
      if (mode == "full") {
        work.order.clear();
        work.lines.clear();
      } else if (mode != "diff" && mode != "live") {
        return "unknown write mode " + mode;
      }
    } else if (tag == "S" || tag == "A") {
      if (mode.empty()) return std::string("shape line before the M line");
      std::string line = "S" + std::string(l.substr(1));
      if (!valid_shape(line)) return "bad shape line " + f[1 < f.size() ? 1 : 0];
      if (!work.lines.count(f[1])) work.order.push_back(f[1]);
      work.lines[f[1]] = line;
    } else if (tag == "R" && f.size() >= 2) {
      work.lines.erase(f[1]);
      remove_name(work.order, f[1]);
    } else if (tag == "U" && f.size() >= 3) {
      std::string line = "S\t" + joined(std::vector<std::string>(f.begin() + 2, f.end()));
      if (!valid_shape(line)) return "bad shape line " + f[2];
      if (!work.lines.count(f[2])) work.order.push_back(f[2]);
      work.lines[f[2]] = line;
    } else if (tag == "O" && f.size() >= 7) {
      auto it = work.lines.find(f[1]);
      if (it == work.lines.end()) return "no shape named " + f[1];
      auto s = fields(it->second);
      const std::size_t at[5] = {2, 7, 8, 9, 11};
      for (std::size_t i = 0; i < 5 && at[i] < s.size(); ++i) s[at[i]] = f[2 + i];
      it->second = joined(s);
    } else if (tag == "H" && f.size() >= 3) {
      auto next = std::find(work.order.begin(), work.order.end(), f[2]);
      if (next == work.order.end() || !work.lines.count(f[1])) continue;
      remove_name(work.order, f[1]);
      next = std::find(work.order.begin(), work.order.end(), f[2]);
      work.order.insert(next, f[1]);
    } else if (tag == "ZO" && f.size() >= 3) {
      if (!work.lines.count(f[1])) continue;
      remove_name(work.order, f[1]);
      if (f[2] == "1")
        work.order.insert(work.order.begin(), f[1]);
      else
        work.order.push_back(f[1]);
    } else if (tag == "G" && f.size() >= 9) {
      if (!geometry_seen) work.geometry.clear();
      geometry_seen = true;
      work.geometry[f[1]] = Box{std::atof(f[5].c_str()), std::atof(f[6].c_str()),
                                std::atof(f[7].c_str()), std::atof(f[8].c_str())};
      if (f[1] != "frame") continue;
      work.left = std::atof(f[5].c_str());
      work.top = std::atof(f[6].c_str());
      work.width = std::atof(f[7].c_str());
      work.height = std::atof(f[8].c_str());
      framed = true;
    }
  }
  if (mode.empty()) return std::string("a write has an M line");
  // A write without geometry keeps the frame the chart had.
  if (!framed && !work.lines.empty() && work.width <= 0) {
    std::vector<Shape> own;
    for (const auto& n : work.order) own.push_back(std::get<Shape>(read_shape(work.lines[n])));
    Page p = page_around(own, 0, 1);
    work.left = p.left;
    work.top = p.top;
    work.width = p.width;
    work.height = p.height;
  }
  will_change();
  if (DeckChart* old = held()) {
    *old = std::move(work);
  } else {
    target->charts.push_back(std::move(work));
    target->number_charts();
  }
  return {};
}

bool Deck::move_chart(std::string_view id, double dx, double dy) {
  DeckChart* c = chart(id);
  if (!c) return false;
  will_change();
  for (auto& [name, line] : c->lines) line = moved_line(line, dx, dy);
  for (auto& [name, box] : c->geometry) {
    box.x += dx;
    box.y += dy;
  }
  c->left += dx;
  c->top += dy;
  return true;
}

bool Deck::remove_chart(std::string_view id) {
  auto& charts = slide().charts;
  const auto it =
      std::find_if(charts.begin(), charts.end(), [&](const DeckChart& c) { return c.id == id; });
  if (it == charts.end()) return false;
  will_change();
  charts.erase(it);
  return true;
}

std::string Deck::paste_chart(const DeckChart& source, double dx, double dy) {
  // A chart cut and pasted keeps its id: no slide holds it any more.
  std::string id = source.id;
  for (long n = 2; slide_of(id); ++n) id = source.id + "-" + std::to_string(n);
  will_change();
  DeckChart copy = source;
  copy.id = id;
  copy.shape_id = 0;
  copy.z = 0;
  slide().charts.push_back(std::move(copy));
  slide().number_charts();
  move_chart(id, dx, dy);
  return id;
}

Deck::Snapshot Deck::snapshot() const { return Snapshot{slides, current}; }

void Deck::restore(Snapshot s) {
  ++revision_;
  slides = std::move(s.slides);
  if (slides.empty()) slides.emplace_back();
  current = std::min(s.current, slides.size() - 1);
}

void Deck::will_change() {
  ++revision_;
  if (!step_open_) {
    undo_.push_back(snapshot());
    step_open_ = true;
  }
  redo_.clear();
}

void Deck::close_step() {
  if (step_open_) ++closed_;
  step_open_ = false;
}

bool Deck::step_back(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
  close_step();
  if (from.empty()) return false;
  to.push_back(snapshot());
  restore(std::move(from.back()));
  from.pop_back();
  return true;
}

void Deck::forget_steps() {
  undo_.clear();
  redo_.clear();
  step_open_ = false;
}

bool Deck::undo() { return step_back(undo_, redo_); }

bool Deck::redo() { return step_back(redo_, undo_); }

namespace {

// A shape of the slide: an add-in chart or another shape.
struct Placed {
  long long z;
  const DeckChart* chart;
  const Item* item;
};

// Charts and other shapes by their z-order, back to front; charts the slide
// has not numbered yet stay in front, in the slide's order.
std::vector<Placed> z_ordered(const Slide& slide) {
  std::vector<Placed> placed;
  for (const auto& c : slide.charts)
    placed.push_back({c.z == 0 ? std::numeric_limits<long long>::max() : c.z, &c, nullptr});
  for (const auto& i : slide.items) placed.push_back({i.z, nullptr, &i});
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.z < b.z; });
  return placed;
}

// The shapes the slide description lists: charts and visible other shapes,
// back to front.
std::vector<Placed> listed_of(const Slide& slide) {
  std::vector<Placed> placed = z_ordered(slide);
  placed.erase(std::remove_if(placed.begin(), placed.end(),
                              [](const Placed& p) { return p.item && !p.item->visible; }),
               placed.end());
  return placed;
}

// The box of what a shape draws, with a side as thin as a rule (a flat
// rectangle, a group of lines) reaching two points past it each way, where
// PowerPoint still takes a press on it.
std::optional<std::array<double, 4>> reach_of(const std::vector<Shape>& shapes) {
  auto box = covered(shapes);
  if (!box) return box;
  auto& [x0, y0, x1, y1] = *box;
  if (x1 - x0 < 4) x0 -= 2, x1 += 2;
  if (y1 - y0 < 4) y0 -= 2, y1 += 2;
  return box;
}

bool in_box(const std::array<double, 4>& b, double x, double y) {
  return b[0] <= x && x <= b[2] && b[1] <= y && y <= b[3];
}

// Whether a press at a slide point takes the shape. A line takes presses near
// it and an oval inside its outline; a group only on its members, each as it
// takes them alone, so a press between them goes to what lies beneath.
bool takes_press(const Item& item, double x, double y) {
  if (!item.visible) return false;
  if (item.type == kGroup)
    return std::any_of(item.members.begin(), item.members.end(),
                       [&](const Item& m) { return takes_press(m, x, y); });
  if (item.type == kLine || elliptical(item)) return hits(hit_frame(item), x, y);
  const auto box = reach_of(drawn(item));
  return box && in_box(*box, x, y);
}

// The boxes of a group's visible members, nested groups opened, as the
// slide description lists them after the group's frame ("x:y:w:h" joined by
// ";"), so that the add-in, too, hits the group only where a member is.
void member_boxes(const Item& group, std::string& out) {
  for (const Item& m : group.members) {
    if (!m.visible) continue;
    if (m.type == kGroup) {
      member_boxes(m, out);
      continue;
    }
    const auto box = reach_of(drawn(m));
    if (!box) continue;
    const auto [x0, y0, x1, y1] = *box;
    out += (out.empty() ? "" : ";") + num(x0) + ":" + num(y0) + ":" + num(x1 - x0) + ":" +
           num(y1 - y0);
  }
}

}  // namespace

void Deck::drop_gone_from_selection() {
  const Slide& s = slide();
  std::erase_if(selection, [&](const std::string& id) {
    return std::none_of(s.charts.begin(), s.charts.end(),
                        [&](const DeckChart& c) { return c.id == id; });
  });
  std::erase_if(selected_shapes, [&](long long id) {
    return std::none_of(s.items.begin(), s.items.end(), [&](const Item& i) { return i.id == id; });
  });
}

std::vector<Hit> Deck::listed() const {
  std::vector<Hit> out;
  for (const Placed& p : listed_of(slide()))
    out.push_back(p.chart ? Hit{p.chart->id, 0} : Hit{"", p.item->id});
  return out;
}

std::optional<Hit> Deck::shape_at(double x, double y) const {
  const std::vector<Placed> placed = z_ordered(slide());
  for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
    if (p->item) {
      // Elsewhere in a shape's frame the press goes to what lies beneath.
      if (takes_press(*p->item, x, y)) return Hit{"", p->item->id};
      continue;
    }
    const auto box = reach_of(p->chart->shapes());
    if (box && in_box(*box, x, y)) return Hit{p->chart->id, 0};
  }
  return std::nullopt;
}

std::string Deck::description() const {
  const Slide& s = slide();
  // Line 1: the slide's number and id; line 2: the slide count and the
  // slide's shapes back to front as "left,top,width,height" items, an
  // add-in chart's with its id after them. The other shapes are listed too,
  // since one in front of a chart takes the clicks made on it there.
  std::string out = std::to_string(current + 1) + "\t" + std::to_string(s.id) + "\n";
  out += std::to_string(slides.size()) + "\t";
  std::string items;
  for (const Placed& p : listed_of(s)) {
    if (p.chart) {
      const auto& c = *p.chart;
      items += (items.empty() ? "" : " ") + num(c.left) + "," + num(c.top) + "," + num(c.width) +
               "," + num(c.height) + "," + c.id;
    } else {
      // Where PowerPoint takes presses on the shape: its frame, turned
      // along a slanting line, and for an oval the flag "o" (no id).
      const HitFrame f = hit_frame(*p.item);
      items +=
          (items.empty() ? "" : " ") + num(f.x) + "," + num(f.y) + "," + num(f.w) + "," + num(f.h);
      std::string parts;
      if (p.item->type == kGroup) member_boxes(*p.item, parts);
      if (f.rotation != 0 || f.ellipse || !parts.empty())
        items +=
            ",," + (f.rotation != 0 ? num(f.rotation) : std::string()) + (f.ellipse ? ",o" : "");
      if (!parts.empty()) items += std::string(f.ellipse ? "," : ",,") + parts;
    }
  }
  out += items + "\n";
  // PowerPoint's selection, in the kinds the helper's selection rule reads:
  // 0 nothing, 1 add-in charts only, 2 other shapes only, 3 charts together
  // with other shapes; the chart ids follow for kinds 1 and 3. A shape of
  // the selection that is no longer on the slide does not count.
  const bool shapes =
      std::any_of(selected_shapes.begin(), selected_shapes.end(), [&](long long id) {
        return std::any_of(s.items.begin(), s.items.end(),
                           [&](const Item& i) { return i.id == id; });
      });
  out += "P\t" + std::to_string(selection.empty() ? (shapes ? 2 : 0) : (shapes ? 3 : 1));
  for (const auto& id : selection) out += "\t" + id;
  out += "\n";
  for (const auto& c : s.charts)
    out += "C\t" + c.id + "\t" + num(c.width) + "\t" + num(c.height) + "\t" + c.document + "\n";
  // Where each chart sits: the top-left corner of its shapes, as PowerPoint
  // reports the group of a chart's shapes.
  for (const auto& c : s.charts) {
    const auto [left, top] = c.top_left();
    out += "L\t" + c.id + "\t" + num(left) + "\t" + num(top) + "\n";
  }
  return out;
}

std::vector<Shape> Deck::shapes() const { return shapes_of(slide()); }

std::vector<Shape> Deck::shapes_editing(std::string_view chart_id, std::string_view key,
                                        const Shape& copy) const {
  return shapes_of(slide(), [&](const DeckChart& chart, std::vector<Shape>& own) {
    if (chart.id != chart_id) return;
    for (auto& s : own)
      if (std::string_view(s.name).substr(0, s.name.find('#')) == key) s = copy;
  });
}

std::vector<Shape> Deck::shapes_of(const Slide& slide) { return shapes_of(slide, nullptr); }

std::vector<Shape> Deck::shapes_of(
    const Slide& slide, const std::function<void(const DeckChart&, std::vector<Shape>&)>& change) {
  const std::vector<Placed> placed = z_ordered(slide);
  std::vector<Shape> out;
  if (const long long bg = rgb_of(slide.background); bg >= 0) {
    // The slide's own background, behind everything; wider than any slide,
    // since the page a picture is drawn at crops it.
    Shape back;
    back.name = "Background";
    back.x = back.y = -kMaxCoordinate / 2;
    back.w = back.h = kMaxCoordinate;
    back.fill = bg;
    back.transparency = slide.background_transparency;
    out.push_back(std::move(back));
  }
  for (const auto& p : placed) {
    auto own = p.chart ? p.chart->shapes() : drawn(*p.item);
    if (p.chart && change) change(*p.chart, own);
    out.insert(out.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  }
  return out;
}

}  // namespace plvmac_sim
