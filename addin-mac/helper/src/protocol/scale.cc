// Same-scale linking: charts of one slide that share one value-axis range,
// and the linked write that keeps a group in step after every change.
#include <algorithm>
#include <iostream>

#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_engine/schema/schema.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

using plv_json::Value;
namespace sl = plv_pptx_engine::scale_link;

sl::Range to_engine(const chart::Range& r) { return sl::Range{r.min, r.max, r.interval}; }

Value range_json(const sl::Range& r) {
  Value v = Value::object();
  v["interval"] = Value(r.interval);
  v["max"] = Value(r.max);
  v["min"] = Value(r.min);
  return v;
}

// Callers build this entry once the chart's write is done, so `version` carries the hash the chart
// has after the change.
Value written_entry(const chart::Chart& c) {
  Value v = Value::object();
  v["chart_ref"] = Value(chart_ref(c.id));
  v["version"] = Value(c.committed_hash);
  return v;
}

// The common range of the charts' own ranges; none when one is missing.
std::optional<sl::Range> common_of(const Charts& charts, const std::vector<std::string>& ids, const chart::Cx& cx) {
  // One unknown chart or one chart without an own range makes the whole result empty. A range
  // taken from the remaining charts would claim to fit a chart that was never measured.
  std::vector<sl::Range> ranges;
  for (const auto& id : ids) {
    auto it = charts.find(id);
    if (it == charts.end()) return std::nullopt;
    auto own = it->second.own_range(cx);
    if (!own) return std::nullopt;
    ranges.push_back(to_engine(*own));
  }
  return sl::common(ranges);
}

bool in(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

void whole_write(chart::Chart& chart, bool full, const chart::Cx& cx, std::string& out) {
  // The separator goes in only when `out` already holds a write. Two calls on an empty `out` give
  // "A lines", "&", "B lines", with no separator at the front or the end.
  if (!out.empty()) out += "&\n";
  chart.write_shapes(out, full, std::nullopt, cx);
}

// Checks everything that can refuse the request before it touches a document, then puts all of
// `ids` under a fresh link id and the common range. Groups that lose a chart to the new link are
// settled afterwards through relink. The lines of every written chart are appended to `out`, and
// the returned object names the charts whose lines were added.
Linked link_scale(Charts& charts, const std::vector<std::string>& ids,
                  const std::optional<std::vector<std::string>>& scope, Helper& helper, const chart::Cx& cx,
                  std::string& out, bool automation) {
  // The count is checked for automation calls only; other callers come with whatever selection
  // they have.
  if (automation && ids.size() < 2) {
    return Refused{"too_few_charts", "select at least two charts to give them the same scale"};
  }
  // Past this loop each id is known to be held, which is what allows the later `charts.at(id)`
  // calls without another lookup.
  for (const auto& id : ids) {
    if (!charts.count(id)) {
      return Refused{"not_found",
                     "chart pptcom:" + id + " is not open in PowerPoint; select it once, or call ListCharts"};
    }
  }
  const auto dir = sl::shared_direction(ids, [&](const std::string& id) -> const Value* {
    auto it = charts.find(id);
    return it == charts.end() ? nullptr : &it->second.document;
  });
  if (dir == sl::Direction::None) {
    return Refused{"not_linkable",
                   "only charts whose value axes run the same way can share a scale (columns and lines, or bars)"};
  }
  const auto range = common_of(charts, ids, cx);
  if (!range) return Refused{"not_linkable", "the charts have no common value axis range"};
  const std::string link = helper.new_id();
  // The old link ids have to be read before the loop below overwrites them with the new one.
  std::vector<std::string> previous;
  for (const auto& id : ids) {
    if (auto l = sl::link_id(charts.at(id).document)) previous.push_back(*l);
  }
  // Two selected charts may come from the same old group. Sorting and dropping duplicates gives
  // each old group one pass below.
  std::sort(previous.begin(), previous.end());
  previous.erase(std::unique(previous.begin(), previous.end()), previous.end());
  Value entries = Value::array();
  for (const auto& id : ids) {
    chart::Chart& c = charts.at(id);
    Value copy = c.document;
    sl::set_link(copy, link, *range);
    // A chart that rejects the document gets an entry with `error` in place of `version` and adds
    // no write lines; the loop goes on with the others.
    if (auto err = c.replace_document(std::move(copy), cx); !err.ok()) {
      Value failed = Value::object();
      failed["chart_ref"] = Value(chart_ref(id));
      failed["error"] = Value(err.error());
      entries.push_back(std::move(failed));
      continue;
    }
    whole_write(c, false, cx, out);
    entries.push_back(written_entry(c));
  }
  Value left = Value::array();
  for (const auto& p : previous) {
    std::vector<std::string> rest;
    // Collects who stays behind in old link `p`. If A, C and D shared `p` and A is now linked with
    // B, `rest` is C and D, which get a new common range. If only C stayed, relink would take its
    // link away, because a group of one has nothing to share.
    for (const auto& [id, c] : charts) {
      if (in(ids, id)) continue;
      if (scope && !in(*scope, id)) continue;
      if (sl::link_id(c.document) == p) rest.push_back(id);
    }
    // The map's iteration order is unspecified, so the ids are sorted to keep the order of writes
    // and entries the same from run to run.
    std::sort(rest.begin(), rest.end());
    Value written = relink(charts, p, rest, cx, out);
    for (std::size_t i = 0; i < written.size(); ++i) left.push_back(written[i]);
  }
  Value result = Value::object();
  result["charts"] = std::move(entries);
  result["left_links"] = std::move(left);
  result["link_id"] = Value(link);
  result["ok"] = Value(true);
  result["range"] = range_json(*range);
  return result;
}

// Gives `ids` their common range under `link_id`, or removes the link from each of them when fewer
// than two are passed or no common range exists. Passing a single id is therefore the way to
// unlink one chart.
Value relink(Charts& charts, const std::string& link_id, const std::vector<std::string>& ids, const chart::Cx& cx,
             std::string& out) {
  Value entries = Value::array();
  if (ids.empty()) return entries;
  std::optional<sl::Range> range;
  if (ids.size() >= 2) range = common_of(charts, ids, cx);
  for (const auto& id : ids) {
    auto it = charts.find(id);
    if (it == charts.end()) continue;
    chart::Chart& c = it->second;
    Value copy = c.document;
    if (range) {
      sl::set_link(copy, link_id, *range);
    } else {
      sl::unlink(copy);
    }
    // A chart that already has the right link and range is neither written nor listed, so the
    // entries name changed charts only.
    if (plv_json::equal(copy, c.document)) continue;
    if (!c.replace_document(std::move(copy), cx).ok()) continue;
    whole_write(c, false, cx, out);
    entries.push_back(written_entry(c));
  }
  return entries;
}

Linked unlink_scale(Charts& charts, const std::string& id, const std::optional<std::vector<std::string>>& scope,
                    const chart::Cx& cx, std::string& out) {
  auto it = charts.find(id);
  const auto link = it == charts.end() ? std::nullopt : sl::link_id(it->second.document);
  if (!link) return Refused{"not_linked", "the chart's scale is not linked"};
  std::vector<std::string> others;
  for (const auto& [other, c] : charts) {
    if (other == id || (scope && !in(*scope, other))) continue;
    // `link` is known to hold a value here, so a chart without a link never compares equal.
    if (sl::link_id(c.document) == link) others.push_back(other);
  }
  std::sort(others.begin(), others.end());
  // The partners are settled without `id`, and the chart itself goes last so that its lines close
  // the output.
  Value entries = relink(charts, *link, others, cx, out);
  Value own = relink(charts, *link, {id}, cx, out);
  for (std::size_t i = 0; i < own.size(); ++i) entries.push_back(own[i]);
  Value result = Value::object();
  result["chart_ref"] = Value(chart_ref(id));
  result["charts"] = std::move(entries);
  result["ok"] = Value(true);
  return result;
}

// Call this after the chart's document has changed, with the document from before the change in
// `before`. The chart either stays in its group, which then moves to a newly computed range, or
// leaves it. Its own lines are always written, after those of its partners.
void linked_write(Charts& charts, const std::string& id, const Value& before,
                  const std::optional<std::vector<std::string>>& scope, bool full, const chart::Cx& cx,
                  std::string& out) {
  auto it = charts.find(id);
  if (it == charts.end()) return;
  chart::Chart& c = it->second;
  const auto link = sl::link_id(c.document);
  // Without a scope the partners on the slide are unknown, so the chart is written alone and its
  // link stays as it is.
  if (!link || !scope) {
    whole_write(c, full, cx, out);
    return;
  }
  std::vector<std::string> members;
  for (const auto& m : *scope) {
    if (m == id) continue;
    auto mit = charts.find(m);
    if (mit != charts.end() && sl::link_id(mit->second.document) == link) members.push_back(m);
  }
  Value d = c.document;
  const auto dir = sl::direction(d);
  // Reasons to leave the group: no usable axis direction, no partner left, bounds edited in this
  // very change, or, from the loop below, a partner whose axis runs another way.
  bool leave = dir == sl::Direction::None || members.empty() || sl::bounds_changed(before, d);
  for (const auto& m : members) leave = leave || sl::direction(charts.at(m).document) != dir;
  std::optional<sl::Range> range;
  if (!leave) {
    std::vector<std::string> all{id};
    all.insert(all.end(), members.begin(), members.end());
    range = common_of(charts, all, cx);
    leave = !range;
  }
  if (leave) {
    sl::unlink(d);
  } else {
    sl::set_link(d, *link, *range);
  }
  if (!plv_json::equal(d, c.document)) {
    // A rejected range is only logged. The user's own change is already in the document and is
    // still written below.
    if (!c.replace_document(std::move(d), cx).ok()) {
      std::cerr << "same scale: chart " << id << " could not take its link's range\n";
    }
  }
  // Partner writes are gathered apart because whole_write decides on a separator by looking at its
  // buffer. With partners M1 and M2 the order is M1, "&", M2, "&", then the chart; with no partner
  // written, no separator is added here.
  std::string scratch;
  if (leave) {
    relink(charts, *link, members, cx, scratch);
  } else {
    for (const auto& m : members) {
      chart::Chart& mc = charts.at(m);
      Value copy = mc.document;
      sl::set_link(copy, *link, *range);
      if (plv_json::equal(copy, mc.document)) continue;
      if (!mc.replace_document(std::move(copy), cx).ok()) continue;
      whole_write(mc, false, cx, scratch);
    }
  }
  if (!scratch.empty()) {
    out += scratch;
    out += "&\n";
  }
  c.write_shapes(out, full, std::nullopt, cx);
}

plv_base::Status set_values(chart::Chart& chart,
                            const std::vector<std::pair<std::string, Value>>& writes,
                            const chart::Cx& cx) {
  return chart.set_values(writes, cx);
}

}  // namespace plv_pptx_mac_helper::protocol
