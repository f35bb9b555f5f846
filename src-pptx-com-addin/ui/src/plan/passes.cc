#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>

#include "plv_base/ordered_parts.h"
#include "plv_pptx_engine/label_cap/label_cap.h"
#include "plv_pptx_ui/plan.h"
#include "text_prefix.h"

namespace plv_pptx_ui::plan {

using plv_pptx_scene::PathSeg;

namespace {

constexpr std::string_view kLabel = "dataLabel-";
constexpr std::string_view kBackground = "dataLabelBackground-";
constexpr std::string_view kSegment = "segment-";
constexpr Colour kWhite = 16777215;
// Helpers beside the caller for a long chart's merged groups: a chart has a
// few series, and each is one group of a fill.
constexpr std::size_t kFreeformHelpers = 3;

struct Box {
  double x, y, w, h;
};

}  // namespace

namespace {

// A centred plain data label, the only kind that is widened to its bar.
bool bandable_label(const ShapeSpec& label) {
  if (label.kind != ShapeKind::Text || label.fill || !starts_with(label.name, kLabel)) return false;
  const auto& t = *label.text;
  return t.align == 2 && t.rotation == 0 && t.insets[0] == 0 && t.insets[1] == 0 &&
         t.insets[2] == 0 && t.insets[3] == 0;
}

}  // namespace

void Found::element(const plv_pptx_scene::Element& e) {
  if (!starts_with(e.id, kLabel)) return;
  ++labels;
  if (e.visible) ++shown_labels;
}

void Found::shape(const ShapeSpec& s) {
  if (s.kind == ShapeKind::Text && starts_with(s.name, kLabel)) ++label_shapes;
  if (starts_with(s.name, kBackground)) backgrounds = true;
  if (bandable_label(s)) bandable = true;
}

void Found::add(const Found& more) {
  labels += more.labels;
  shown_labels += more.shown_labels;
  label_shapes += more.label_shapes;
  backgrounds = backgrounds || more.backgrounds;
  bandable = bandable || more.bandable;
}

std::optional<std::pair<std::size_t, std::size_t>> Found::scene_cap() const {
  if (labels > plv_pptx_engine::label_cap::kCap && shown_labels < labels)
    return std::make_pair(shown_labels, labels);
  return std::nullopt;
}

bool Found::capping() const {
  return !scene_cap() && label_shapes > plv_pptx_engine::label_cap::kCap;
}

std::optional<std::pair<std::size_t, std::size_t>> scene_cap(const plv_pptx_scene::Scene& scene) {
  Found found;
  for (const auto& e : scene.elements) found.element(e);
  return found.scene_cap();
}

std::optional<LeftOut> left_out(const std::vector<std::string_view>& ids) {
  auto flags = plv_pptx_engine::label_cap::kept_ids(ids);
  if (!flags) return std::nullopt;
  LeftOut out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (starts_with(ids[i], kLabel)) {
      ++out.total;
      if ((*flags)[i]) ++out.shown;
    }
    if ((*flags)[i]) continue;
    // A dropped label takes its background and its leader line with it.
    const std::string rest(ids[i].substr(std::min(ids[i].size(), kLabel.size())));
    out.ids.insert("dataLabel-" + rest);
    out.ids.insert("dataLabelBackground-" + rest);
    out.ids.insert("leadline-" + rest);
  }
  return out;
}

bool is_left_out(const std::set<std::string>& ids, std::string_view name) {
  if (ids.empty()) return false;
  return ids.count(std::string(name.substr(0, name.find('#')))) != 0;
}

void cap_labels(std::vector<ShapeSpec>& specs) {
  // No more data labels than the cap leaves every shape in place: a long
  // chart of totals and category labels alone needs no list of names.
  std::size_t labels = 0;
  for (const auto& s : specs) {
    if (s.kind == ShapeKind::Text && starts_with(s.name, kLabel)) ++labels;
  }
  if (labels <= plv_pptx_engine::label_cap::kCap) return;
  std::vector<std::string_view> names;
  for (const auto& s : specs) {
    if (s.kind == ShapeKind::Text) names.push_back(s.name);
  }
  auto lo = left_out(names);
  if (!lo) return;
  const std::set<std::string> ids = std::move(lo->ids);
  std::erase_if(specs, [&](const ShapeSpec& s) { return is_left_out(ids, s.name); });
}

void fold_label_backgrounds(std::vector<ShapeSpec>& specs) {
  std::vector<std::pair<std::size_t, std::string>> backgrounds;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (starts_with(specs[i].name, kBackground)) {
      backgrounds.emplace_back(i, "dataLabel-" + specs[i].name.substr(kBackground.size()));
    }
  }
  if (backgrounds.empty()) return;
  // The first text shape of each name, found once for all backgrounds
  // instead of by a search of every shape per background.
  std::unordered_map<std::string_view, std::size_t> texts;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].kind == ShapeKind::Text) texts.try_emplace(specs[i].name, i);
  }
  std::set<std::string> removed;
  for (const auto& entry : backgrounds) {
    const std::string& label_name = entry.second;
    const ShapeSpec& bg = specs[entry.first];
    const auto found = texts.find(label_name);
    if (found == texts.end()) continue;
    const auto label = specs.begin() + static_cast<std::ptrdiff_t>(found->second);
    if (!bg.fill) {
      removed.insert(bg.name);
      continue;
    }
    if (label->text->rotation != 0) continue;
    auto& ins = label->text->insets;
    ins[0] = std::max(label->x - bg.x, 0.0);
    ins[1] = std::max(label->y - bg.y, 0.0);
    ins[2] = std::max(bg.x + bg.w - label->x - label->w, 0.0);
    ins[3] = std::max(bg.y + bg.h - label->y - label->h, 0.0);
    label->x = bg.x, label->y = bg.y, label->w = bg.w, label->h = bg.h;
    label->fill = bg.fill;
    removed.insert(bg.name);
  }
  std::erase_if(specs, [&](const ShapeSpec& s) { return removed.count(s.name) != 0; });
}

namespace {

// The segments of one key part (one category, or one series): whether one
// other than a given segment shares its column (left and width within 0.01)
// or its row (top and height). Sorted by left and by top once, each question
// looks at the few segments near the given one, not at the whole group, so
// a chart of many categories asks in time that grows with them.
class Band {
 public:
  void add(std::size_t key, const Box& box) { members_.push_back({key, box}); }
  std::size_t size() const { return members_.size(); }

  bool shares(std::size_t own, const Box& seg, bool column) const {
    auto same = [&](const Member& m) {
      if (m.key == own) return false;
      return column ? std::fabs(m.box.x - seg.x) < 0.01 && std::fabs(m.box.w - seg.w) < 0.01
                    : std::fabs(m.box.y - seg.y) < 0.01 && std::fabs(m.box.h - seg.h) < 0.01;
    };
    // A few segments (a category of a clustered bar) are looked at one by
    // one: sorting them would cost more than it saves.
    if (members_.size() <= kFew) return std::any_of(members_.begin(), members_.end(), same);
    if (!sorted_) sort();
    const std::vector<std::size_t>& order = column ? by_x_ : by_y_;
    const double at = column ? seg.x : seg.y;
    if (!ordered_ || std::isnan(at)) {
      return std::any_of(members_.begin(), members_.end(), same);
    }
    // A wider window than the test's, so rounding of the bounds loses none.
    auto start =
        std::lower_bound(order.begin(), order.end(), at - 0.02,
                         [&](std::size_t m, double v) { return coord(members_[m], column) < v; });
    for (auto it = start; it != order.end() && coord(members_[*it], column) <= at + 0.02; ++it) {
      if (same(members_[*it])) return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t kFew = 8;
  struct Member {
    std::size_t key;
    Box box;
  };
  static double coord(const Member& m, bool column) { return column ? m.box.x : m.box.y; }

  void sort() const {
    sorted_ = true;
    for (const Member& m : members_) {
      if (std::isnan(m.box.x) || std::isnan(m.box.y)) ordered_ = false;
    }
    if (!ordered_) return;
    for (bool column : {true, false}) {
      std::vector<std::size_t>& order = column ? by_x_ : by_y_;
      order.resize(members_.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return coord(members_[a], column) < coord(members_[b], column);
      });
    }
  }

  std::vector<Member> members_;
  mutable bool sorted_ = false;
  mutable bool ordered_ = true;
  mutable std::vector<std::size_t> by_x_, by_y_;
};

}  // namespace

void band_labels(std::vector<ShapeSpec>& specs) {
  // A chart without such labels (totals only, say) needs no index of its
  // segments at all.
  if (std::none_of(specs.begin(), specs.end(), bandable_label)) return;
  // Each key's last segment box, keys numbered in the order they first come.
  // The keys are views into the shapes' names, which this pass never
  // changes: a chart of many categories makes no string per segment.
  std::unordered_map<std::string_view, std::size_t> index;
  std::vector<std::string_view> order;
  std::vector<Box> boxes;
  for (const auto& s : specs) {
    if (!starts_with(s.name, kSegment)) continue;
    const std::string_view key = std::string_view(s.name).substr(kSegment.size());
    const auto [it, fresh] = index.try_emplace(key, order.size());
    if (fresh) {
      order.push_back(key);
      boxes.emplace_back();
    }
    boxes[it->second] = Box{s.x, s.y, s.w, s.h};
  }
  if (order.empty()) return;
  std::unordered_map<std::string_view, Band> by_first, by_last;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::string_view key = order[k];
    const auto dash = key.rfind('-');
    if (dash == std::string_view::npos) continue;
    by_first[key.substr(0, dash)].add(k, boxes[k]);
    by_last[key.substr(dash + 1)].add(k, boxes[k]);
  }
  for (auto& label : specs) {
    if (!bandable_label(label)) continue;
    const std::string_view key = std::string_view(label.name).substr(kLabel.size());
    auto own = index.find(key);
    if (own == index.end()) continue;
    const std::size_t k = own->second;
    const Box seg = boxes[k];
    const auto dash = key.rfind('-');
    if (dash == std::string_view::npos) continue;
    // The other segments of the label's category, else of its series.
    const Band* band = nullptr;
    auto first = by_first.find(key.substr(0, dash));
    if (first != by_first.end() && first->second.size() > 1) band = &first->second;
    if (!band) {
      auto last = by_last.find(key.substr(dash + 1));
      if (last != by_last.end() && last->second.size() > 1) band = &last->second;
    }
    if (!band) continue;
    const bool column = band->shares(k, seg, true);
    const bool row = band->shares(k, seg, false);
    if (row && !column) {
      if (seg.h >= label.h && std::fabs(label.y + label.h / 2 - (seg.y + seg.h / 2)) < 0.01) {
        label.y = seg.y;
        label.h = seg.h;
      }
    } else if (column && !row) {
      if (seg.w >= label.w && std::fabs(label.x + label.w / 2 - (seg.x + seg.w / 2)) < 0.01) {
        label.x = seg.x;
        label.w = seg.w;
      }
    }
  }
}

void series_freeforms(std::vector<ShapeSpec>& specs, std::size_t parted_from) {
  struct Group {
    std::string key;
    std::optional<Colour> fill;
    std::vector<std::size_t> members;
  };
  std::vector<Group> groups;
  // Groups by key, so a chart of many categories finds a segment's group among
  // the few fills of its key instead of searching every group. The keys are
  // views into the names until the groups are merged; a group keeps a copy.
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_key;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const auto& s = specs[i];
    if (s.kind != ShapeKind::Rect || !starts_with(s.name, kSegment) || s.dash != 1) continue;
    if (s.line && !(s.line->first == kWhite && s.fill)) continue;
    const std::string_view key = std::string_view(s.name).substr(s.name.rfind('-') + 1);
    auto& same_key = by_key[key];
    auto g = std::find_if(same_key.begin(), same_key.end(),
                          [&](std::size_t x) { return groups[x].fill == s.fill; });
    if (g == same_key.end()) {
      same_key.push_back(groups.size());
      groups.push_back(Group{std::string(key), s.fill, {i}});
    } else {
      groups[*g].members.push_back(i);
    }
  }
  by_key.clear();
  // The frame's corner in the chart's own coordinates: merged names digest
  // paths relative to it there, not on the slide, where rounding of the
  // move could change a digest.
  double ox = 0, oy = 0;
  for (const auto& s : specs) {
    if (s.name == "frame") {
      ox = s.chart_x, oy = s.chart_y;
      break;
    }
  }
  // One outline through every box: around the first, then to each next box
  // and around it, and back along the corners passed.
  // Its length is known ahead (five points a box, and one back for each box
  // but the last), so the points are written in place, not pushed one by one.
  auto outline = [](const std::vector<Box>& boxes, std::vector<PathSeg>& path) {
    path.resize(6 * boxes.size() - 1);
    PathSeg* at = path.data();
    auto around = [&](const Box& b) {
      *at++ = PathSeg::line(b.x + b.w, b.y);
      *at++ = PathSeg::line(b.x + b.w, b.y + b.h);
      *at++ = PathSeg::line(b.x, b.y + b.h);
      *at++ = PathSeg::line(b.x, b.y);
    };
    *at++ = PathSeg::move(boxes[0].x, boxes[0].y);
    around(boxes[0]);
    for (std::size_t k = 1; k < boxes.size(); ++k) {
      *at++ = PathSeg::line(boxes[k].x, boxes[k].y);
      around(boxes[k]);
    }
    for (std::size_t k = boxes.size() - 1; k-- > 0;) *at++ = PathSeg::line(boxes[k].x, boxes[k].y);
  };
  // Each group's outline, box and digest depend on its own segments alone,
  // so a long chart's groups (a series of ten thousand bars each) are worked
  // out side by side; their names and their places in the list are then
  // given in the groups' order, as one by one.
  struct Merged {
    std::vector<PathSeg> path;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, own_x0 = 0, own_y0 = 0;
    std::uint32_t digest = 0;
  };
  struct Scratch {
    std::vector<Box> boxes, own;
    std::vector<PathSeg> relative;
  };
  auto merge = [&](const Group& g, Merged& m, Scratch& scratch) {
    std::vector<Box>& boxes = scratch.boxes;
    std::vector<Box>& own = scratch.own;
    boxes.clear();
    own.clear();
    boxes.reserve(g.members.size());
    own.reserve(g.members.size());
    for (std::size_t k : g.members) {
      const auto& s = specs[k];
      if (s.line) {
        const double lw = s.line->second;
        const double w = std::max(s.w - lw, 0.0), h = std::max(s.h - lw, 0.0);
        boxes.push_back(Box{s.x + lw / 2, s.y + lw / 2, w, h});
        own.push_back(Box{s.chart_x + lw / 2, s.chart_y + lw / 2, w, h});
      } else {
        boxes.push_back(Box{s.x, s.y, s.w, s.h});
        own.push_back(Box{s.chart_x, s.chart_y, s.w, s.h});
      }
    }
    outline(boxes, m.path);
    double x0 = boxes[0].x, y0 = boxes[0].y, x1 = boxes[0].x + boxes[0].w,
           y1 = boxes[0].y + boxes[0].h;
    for (const auto& b : boxes) {
      x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
      x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
    }
    m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
    double own_x0 = own[0].x, own_y0 = own[0].y;
    for (const auto& b : own) own_x0 = std::min(own_x0, b.x), own_y0 = std::min(own_y0, b.y);
    m.own_x0 = own_x0, m.own_y0 = own_y0;
    outline(own, scratch.relative);
    // The name digests the path relative to the frame.
    m.digest = digest_from(scratch.relative, 1, ox, oy);
  };
  std::vector<std::size_t> merging;
  std::size_t segments = 0;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    if (groups[k].members.size() < 2) continue;
    merging.push_back(k);
    segments += groups[k].members.size();
  }
  std::vector<Merged> merged(merging.size());
  // Alone, the caller merges every group with one scratch, kept warm from
  // group to group.
  namespace op = plv_base::ordered_parts;
  if (merging.size() >= 2 && segments >= parted_from && op::helpers_for(kFreeformHelpers) > 0) {
    Scratch first;
    op::run<bool>(
        {.parts = merging.size(),
         .helpers = std::min(merging.size() - 1, kFreeformHelpers),
         .join = op::Join::anywhere},
        [](std::size_t) {}, [&] { merge(groups[merging[0]], merged[0], first); },
        [&](std::size_t k) {
          Scratch scratch;
          merge(groups[merging[k]], merged[k], scratch);
          return true;
        },
        [](std::size_t, bool) {});
  } else {
    Scratch scratch;
    for (std::size_t k = 0; k < merging.size(); ++k) merge(groups[merging[k]], merged[k], scratch);
  }
  std::map<std::string, int> numbers;
  std::vector<bool> drop(specs.size(), false);
  for (std::size_t k = 0; k < merging.size(); ++k) {
    const Group& g = groups[merging[k]];
    Merged& m = merged[k];
    const int n = numbers[g.key]++;
    char tail[16];
    std::snprintf(tail, sizeof tail, "#%08x", m.digest);
    // The group's first segment becomes the merged shape, in place.
    ShapeSpec& shape = specs[g.members.front()];
    shape.name = "segments-" + g.key + "-" + std::to_string(n) + tail;
    shape.path = std::move(m.path);
    shape.x = m.x0, shape.y = m.y0, shape.w = m.x1 - m.x0, shape.h = m.y1 - m.y0;
    shape.chart_x = m.own_x0, shape.chart_y = m.own_y0;
    shape.kind = ShapeKind::Freeform;
    shape.line.reset();
    for (std::size_t j = 1; j < g.members.size(); ++j) drop[g.members[j]] = true;
  }
  std::size_t i = 0;
  std::erase_if(specs, [&](const ShapeSpec&) { return drop[i++]; });
}

std::vector<std::pair<std::string, Z>> z_moves_for_order(std::vector<std::string> current,
                                                         const std::vector<std::string>& target) {
  std::vector<std::pair<std::string, Z>> moves;
  if (target.empty() || target.size() != current.size() || target == current) return moves;
  std::map<std::string, std::size_t> rank_of;
  for (std::size_t i = 0; i < current.size(); ++i) rank_of.emplace(current[i], i);
  std::vector<std::size_t> rank;
  for (const auto& name : target) {
    auto it = rank_of.find(name);
    rank.push_back(it == rank_of.end() ? 0 : it->second);
  }
  std::size_t best_start = 0, best_len = 1, start = 0;
  for (std::size_t i = 1; i < target.size(); ++i) {
    if (rank[i] < rank[i - 1]) start = i;
    const std::size_t len = i - start + 1;
    if (len > best_len) best_len = len, best_start = start;
  }
  auto move_to = [&](const std::string& name, bool back) {
    auto it = std::find(current.begin(), current.end(), name);
    if (it != current.end()) current.erase(it);
    if (back) {
      current.insert(current.begin(), name);
    } else {
      current.push_back(name);
    }
  };
  for (std::size_t k = best_start; k-- > 0;) {
    moves.emplace_back(target[k], Z::Back);
    move_to(target[k], true);
  }
  for (std::size_t k = best_start + best_len; k < target.size(); ++k) {
    moves.emplace_back(target[k], Z::Front);
    move_to(target[k], false);
  }
  return moves;
}

}  // namespace plv_pptx_ui::plan
