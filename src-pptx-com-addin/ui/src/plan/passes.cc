#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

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

struct Box {
  double x, y, w, h;
};

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> scene_cap(const plv_pptx_scene::Scene& scene) {
  std::size_t total = 0, shown = 0;
  for (const auto& e : scene.elements) {
    if (!starts_with(e.id, kLabel)) continue;
    ++total;
    if (e.visible) ++shown;
  }
  if (total > plv_pptx_engine::label_cap::kCap && shown < total)
    return std::make_pair(shown, total);
  return std::nullopt;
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
  std::set<std::string> removed;
  for (const auto& entry : backgrounds) {
    const std::string& label_name = entry.second;
    const ShapeSpec bg = specs[entry.first];
    auto label = std::find_if(specs.begin(), specs.end(), [&](const ShapeSpec& s) {
      return s.kind == ShapeKind::Text && s.name == label_name;
    });
    if (label == specs.end()) continue;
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

void band_labels(std::vector<ShapeSpec>& specs) {
  std::map<std::string, Box> boxes;
  std::vector<std::string> order;
  for (const auto& s : specs) {
    if (!starts_with(s.name, kSegment)) continue;
    std::string key = s.name.substr(kSegment.size());
    if (!boxes.count(key)) order.push_back(key);
    boxes[key] = Box{s.x, s.y, s.w, s.h};
  }
  std::map<std::string, std::vector<std::string>> by_first, by_last;
  for (const auto& key : order) {
    const auto dash = key.rfind('-');
    if (dash == std::string::npos) continue;
    by_first[key.substr(0, dash)].push_back(key);
    by_last[key.substr(dash + 1)].push_back(key);
  }
  for (auto& label : specs) {
    if (label.kind != ShapeKind::Text || label.fill || !starts_with(label.name, kLabel)) continue;
    const auto& t = *label.text;
    if (t.align != 2 || t.rotation != 0 || t.insets[0] != 0 || t.insets[1] != 0 ||
        t.insets[2] != 0 || t.insets[3] != 0) {
      continue;
    }
    const std::string key = label.name.substr(kLabel.size());
    auto own = boxes.find(key);
    if (own == boxes.end()) continue;
    const Box seg = own->second;
    const auto dash = key.rfind('-');
    if (dash == std::string::npos) continue;
    auto others = [&](const std::map<std::string, std::vector<std::string>>& groups,
                      const std::string& part) {
      std::vector<Box> out;
      auto g = groups.find(part);
      if (g == groups.end()) return out;
      for (const auto& k : g->second) {
        if (k != key) out.push_back(boxes.at(k));
      }
      return out;
    };
    auto neighbours = others(by_first, key.substr(0, dash));
    if (neighbours.empty()) neighbours = others(by_last, key.substr(dash + 1));
    if (neighbours.empty()) continue;
    bool column = false, row = false;
    for (const auto& n : neighbours) {
      column = column || (std::fabs(n.x - seg.x) < 0.01 && std::fabs(n.w - seg.w) < 0.01);
      row = row || (std::fabs(n.y - seg.y) < 0.01 && std::fabs(n.h - seg.h) < 0.01);
    }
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

void series_freeforms(std::vector<ShapeSpec>& specs) {
  struct Group {
    std::string key;
    std::optional<Colour> fill;
    std::vector<std::size_t> members;
  };
  std::vector<Group> groups;
  // Groups by key, so a chart of many categories finds a segment's group among
  // the few fills of its key instead of searching every group.
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const auto& s = specs[i];
    if (s.kind != ShapeKind::Rect || !starts_with(s.name, kSegment) || s.dash != 1) continue;
    if (s.line && !(s.line->first == kWhite && s.fill)) continue;
    std::string key = s.name.substr(s.name.rfind('-') + 1);
    auto& same_key = by_key[key];
    auto g = std::find_if(same_key.begin(), same_key.end(),
                          [&](std::size_t x) { return groups[x].fill == s.fill; });
    if (g == same_key.end()) {
      same_key.push_back(groups.size());
      groups.push_back(Group{std::move(key), s.fill, {i}});
    } else {
      groups[*g].members.push_back(i);
    }
  }
  double ox = 0, oy = 0;
  for (const auto& s : specs) {
    if (s.name == "frame") {
      ox = s.x, oy = s.y;
      break;
    }
  }
  std::map<std::string, int> numbers;
  std::set<std::size_t> drop;
  for (const auto& g : groups) {
    if (g.members.size() < 2) continue;
    std::vector<Box> boxes;
    for (std::size_t m : g.members) {
      const auto& s = specs[m];
      if (s.line) {
        const double lw = s.line->second;
        boxes.push_back(
            Box{s.x + lw / 2, s.y + lw / 2, std::max(s.w - lw, 0.0), std::max(s.h - lw, 0.0)});
      } else {
        boxes.push_back(Box{s.x, s.y, s.w, s.h});
      }
    }
    std::vector<PathSeg> path;
    auto around = [&](const Box& b) {
      path.push_back(PathSeg::line(b.x + b.w, b.y));
      path.push_back(PathSeg::line(b.x + b.w, b.y + b.h));
      path.push_back(PathSeg::line(b.x, b.y + b.h));
      path.push_back(PathSeg::line(b.x, b.y));
    };
    path.push_back(PathSeg::move(boxes[0].x, boxes[0].y));
    around(boxes[0]);
    for (std::size_t k = 1; k < boxes.size(); ++k) {
      path.push_back(PathSeg::line(boxes[k].x, boxes[k].y));
      around(boxes[k]);
    }
    for (std::size_t k = boxes.size() - 1; k-- > 0;)
      path.push_back(PathSeg::line(boxes[k].x, boxes[k].y));
    double x0 = boxes[0].x, y0 = boxes[0].y, x1 = boxes[0].x + boxes[0].w,
           y1 = boxes[0].y + boxes[0].h;
    for (const auto& b : boxes) {
      x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
      x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
    }
    std::vector<PathSeg> relative = path;
    for (auto& seg : relative) {
      if (seg.op == PathSeg::Op::Close) continue;
      seg.x -= ox, seg.y -= oy;
      if (seg.op == PathSeg::Op::Quad) seg.cx -= ox, seg.cy -= oy;
    }
    const int n = numbers[g.key]++;
    char tail[16];
    std::snprintf(tail, sizeof tail, "#%08x", digest(relative, 1));
    ShapeSpec merged = specs[g.members.front()];
    merged.name = "segments-" + g.key + "-" + std::to_string(n) + tail;
    merged.path = std::move(path);
    merged.x = x0, merged.y = y0, merged.w = x1 - x0, merged.h = y1 - y0;
    merged.kind = ShapeKind::Freeform;
    merged.line.reset();
    specs[g.members.front()] = std::move(merged);
    for (std::size_t k = 1; k < g.members.size(); ++k) drop.insert(g.members[k]);
  }
  std::size_t i = 0;
  std::erase_if(specs, [&](const ShapeSpec&) { return drop.count(i++) != 0; });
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
