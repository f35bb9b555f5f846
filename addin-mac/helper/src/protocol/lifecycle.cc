// Slide state and lifecycle requests: the handshake, charts read off the
// slide, the current slide's shapes, PowerPoint's selection and the end of a
// write; and the lookups every chart request uses.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "plv_base/result.h"
#include "plv_pptx_mac_helper/text_format.h"
#include "plv_pptx_ui/selection_rule.h"
#include "plv_pptx_ui/text_edit.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

using plv_json::Value;

std::string four(double v) {
  // Large enough for any double: the biggest has 309 digits before the point, and sign, point,
  // four decimals and the closing zero bring that to 316.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// Creates the overlay record on first use, so "osc", "osa" or "osel" can each be the first to
// arrive. Functions such as on_slide take a missing record to mean that there is no overlay
// session.
Shown& shown_of(Ctx& c) {
  if (!c.state.shown) c.state.shown.emplace();
  return *c.state.shown;
}

// The number of a chart in the overlay's list of known charts, from 1.
std::size_t pick(Known& known, const std::string& id) {
  auto it = std::find(known.known_ids.begin(), known.known_ids.end(), id);
  if (it != known.known_ids.end())
    return static_cast<std::size_t>(it - known.known_ids.begin()) + 1;
  // An unknown id is appended and its number is the new length: the third id gets 3. Numbers are
  // positions, so taking an id out of this list would shift the meaning of the numbers held in
  // `selected`.
  known.known_ids.push_back(id);
  return known.known_ids.size();
}

Handled hello() { return "ok\t" + std::to_string(kProtocol) + "\t" + std::string(kVersion) + "\n"; }

Handled measure(Ctx& c, const Request& r) {
  PLV_TRY(family, r.text(1));
  PLV_TRY(size, r.number(2));
  PLV_TRY(bold_field, r.text(3));
  const bool bold = bold_field == "1";
  // The text is everything from field 4 on, so it may be empty or hold separators of its own.
  const std::string text = r.rest(4);
  if (!c.cx.measurer) return Error{"measure", "no measurer (--no-fonts)"};
  const auto result = c.cx.measurer->measure(
      text, plv_pptx_engine::text::Font{std::string(family), size, bold, false});
  if (const auto* bad = std::get_if<plv_pptx_engine::text::Unmeasurable>(&result))
    return Error{"measure", bad->debug()};
  const auto& box = std::get<plv_pptx_engine::text::TextBox>(result);
  return "W\t" + four(box.width) + "\t" + four(box.height) + "\t" + std::to_string(box.lines) +
         "\n";
}

Handled forget(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  // Erasing an id that is not held does nothing, so the answer is ok either way.
  c.state.charts.erase(std::string(id));
  c.state.last_use.erase(std::string(id));
  return std::string("ok\n");
}

// Applies text formats read back from the slide; a format PowerPoint gave
// for only part of a text is dropped and the user is told so. Sets `changed`
// when the document changed.
Done learn_formats(chart::Chart& chart, const std::vector<text_format::Record>& records,
                   const chart::Cx& cx, bool* changed = nullptr,
                   const std::vector<plv_pptx_ui::plan::ShapeSpec>* planned = nullptr) {
  auto learned = chart.learn(records, cx, planned);
  if (auto* e = std::get_if<std::string>(&learned)) return Error{"engine", *e};
  const auto& l = std::get<text_format::Learned>(learned);
  // One notice per call, for the first mixed text, however many there are.
  if (!l.mixed.empty())
    plv_pptx_ui::text_edit::show_notice(l.mixed.front().first, text_format::kPartialNotice);
  if (changed) *changed = !l.changed.empty();
  return {};
}

Handled learn(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  auto found = chart_at(c.state.charts, id, version);
  if (auto* e = std::get_if<Error>(&found)) return *e;
  chart::Chart& chart = *std::get<chart::Chart*>(found);
  const auto split = text_format::split(r.rest(3));
  bool changed = false;
  PLV_TRY(learn_formats(chart, split.records, c.cx, &changed));
  // Nothing was learnt, so the version stands and the answer is empty. Otherwise the new hash goes
  // out, because chart_at refuses later requests that still name the old one.
  if (!changed) return std::string();
  return "V\t" + chart.committed_hash + "\nN\n";
}

struct LoadFields {
  std::string id;
  double left = 0;
  double top = 0;
  text_format::Split split;
};

plv_base::Result<LoadFields, Error> load_fields(const Request& r) {
  PLV_TRY(id, r.text(1));
  // Gives a short line this message instead of the one about a single missing argument that
  // number() would return.
  if (r.size() < 4) return Error{"bad_request", "load needs a document"};
  PLV_TRY(left, r.number(2));
  PLV_TRY(top, r.number(3));
  return LoadFields{std::string(id), left, top, text_format::split(r.rest(4))};
}

// Whether the held chart is the one the load names, written with the same
// text at the same place: then only its text formats are learnt.
bool held_as_loaded(const Helper::State& state, const LoadFields& f) {
  auto it = state.charts.find(f.id);
  const auto at = state.loaded_at.find(f.id);
  // The place may differ by less than 0.01, which absorbs rounding: 100.004 counts as 100, 100.02
  // does not. The text must match exactly.
  return it != state.charts.end() && it->second.written == f.split.text &&
         at != state.loaded_at.end() && std::fabs(at->second.first - f.left) < 0.01 &&
         std::fabs(at->second.second - f.top) < 0.01;
}

Handled load(Ctx& c, const Request& r) {
  // A chart laid out ahead for this very load is taken once, or dropped.
  std::optional<Helper::State::Loaded> ahead = std::move(c.state.loaded);
  // A moved-from optional still counts as filled, so it is cleared by hand. This stands before the
  // fields are read, so that a malformed load drops the prepared chart as well.
  c.state.loaded.reset();
  PLV_TRY(f, load_fields(r));
  const std::string& id = f.id;
  const auto& split = f.split;
  if (held_as_loaded(c.state, f)) {
    auto it = c.state.charts.find(id);
    PLV_TRY(learn_formats(it->second, split.records, c.cx));
  } else {
    // The places are compared exactly here, since load_work reads them with the same load_fields:
    // the same line gives the same doubles.
    const bool fits = ahead && ahead->made && ahead->work.id == id &&
                      ahead->work.text == split.text && ahead->work.left == f.left &&
                      ahead->work.top == f.top;
    // The formats are compared with the plan the load wrote its lines from,
    // not with a plan made again.
    std::vector<plv_pptx_ui::plan::ShapeSpec> placed;
    auto made = fits ? std::move(*ahead->made)
                     : chart::Chart::load(split.text, c.cx, f.left, f.top, &placed);
    // Any failure from here to the insert leaves the chart held under this id untouched.
    if (auto* e = std::get_if<std::string>(&made)) return Error{"document", *e};
    auto chart = std::get<chart::Chart>(std::move(made));
    chart.id = id;
    chart.written = split.text;
    // A chart made ahead left `placed` empty, so no plan is passed for it. `confirmed` is not set
    // in this function; a later "wrote" with flag 1 does that.
    PLV_TRY(learn_formats(chart, split.records, c.cx, nullptr, fits ? nullptr : &placed));
    c.state.charts.insert_or_assign(id, std::move(chart));
    c.state.loaded_at[id] = {f.left, f.top};
  }
  // Looked up again because both branches end with the chart in the map, and the local one has
  // been moved from.
  auto it = c.state.charts.find(id);
  std::string out = "V\t" + it->second.committed_hash + "\n";
  it->second.geometry(out);
  return out;
}

Handled osc(Ctx& c, const Request& r) {
  Shown& shown = shown_of(c);
  std::vector<Listed> list;
  // The listing and the three fields are read before `known` is touched, so a bad number leaves
  // the earlier listing in place.
  if (r.size() >= 5) list = listed_shapes(r.raw(4));
  PLV_TRY(a, r.number(1));
  PLV_TRY(b, r.number(2));
  PLV_TRY(third_field, r.text(3));
  Known& k = shown.known;
  // A third field that is present but no number is allowed and simply leaves the value unset.
  k.third = parse_number(third_field);
  k.pending_entries.clear();
  k.slide_a = a;
  k.slide_b = b;
  k.listed = std::move(list);
  // From now on map_charts goes by the listing, even an empty one, instead of by the selection.
  k.listing_arrived = true;
  k.pending_ids.clear();
  std::vector<std::string> listed_ids;
  for (const auto& l : k.listed) {
    if (l.id) listed_ids.push_back(*l.id);
  }
  // One step per listing, so all charts of a listing share the same value; prune settles such ties
  // by id.
  ++c.state.counter;
  for (const auto& id : listed_ids) c.state.last_use[id] = c.state.counter;
  // Selected, listed and current charts are exempt from pruning, however long ago they were used.
  std::vector<std::string> keep = shown.selected_ids();
  keep.insert(keep.end(), listed_ids.begin(), listed_ids.end());
  keep.push_back(shown.current);
  std::string out = "N\n";
  const auto removed = prune(c.state.charts, c.state.last_use, keep, c.helper.state_dir());
  if (!removed.empty()) {
    std::fprintf(stderr, "charts: forgot %zu not on the slide, %zu held\n", removed.size(),
                 c.state.charts.size());
    out += "F\t";
    // The removed ids go on one line with single spaces between them, such as "F\ta b".
    for (std::size_t i = 0; i < removed.size(); ++i) out += (i ? " " : "") + removed[i];
    out += "\n";
  }
  return out;
}

Handled osa(Ctx& c) {
  Shown& shown = shown_of(c);
  shown.active = true;
  // Starts the one-second window in which osel takes a selection report to be the result of this
  // select-all.
  shown.active_ms = now_ms();
  return std::string("N\n");
}

Handled osel(Ctx& c, const Request& r) {
  Shown& shown = shown_of(c);
  PLV_TRY(kind_value, r.number(1));
  const std::uint8_t kind = to_u8(kind_value);
  std::vector<std::string> ids;
  for (std::size_t i = 2; i < r.size(); ++i) ids.emplace_back(r.raw(i));
  namespace rule = plv_pptx_ui::selection_rule;
  std::vector<rule::ChartId> numbers;
  for (const auto& id : ids) {
    // Only held charts get a number; ids that are not held still go into last_ids below.
    if (c.state.charts.count(id)) numbers.push_back(pick(shown.known, id));
  }
  const bool recent = shown.active && now_ms() - shown.active_ms < 1000;
  // The helper's own select-all explains one report only: the next report in
  // the same second is PowerPoint's own selection again.
  if (recent) shown.active = false;
  auto [native, outcome] = rule::classify(rule::from_report(kind, std::move(numbers)), recent);
  if (auto follow = rule::followed(native)) {
    // Compares without regard to order: same length and every number found. A report that merely
    // lists the same charts in another order keeps the order already stored.
    const bool same =
        follow->size() == shown.selected.size() &&
        std::all_of(follow->begin(), follow->end(), [&](rule::ChartId n) {
          return std::find(shown.selected.begin(), shown.selected.end(), n) != shown.selected.end();
        });
    if (!same) shown.selected = *follow;
  }
  // Only a report with nothing else to tell is raised to 2, so a missed takeover never hides one
  // of the other outcomes.
  if (outcome == rule::kNothing && rule::missed(native, shown.selected)) outcome = 2;
  shown.last_native = native;
  shown.last_kind = kind;
  shown.last_ids = ids;
  // The current chart changes only when exactly one is selected; with none or several it stays.
  // The index is the number less one, as pick counts from 1.
  if (shown.selected.size() == 1) shown.current = shown.known.known_ids[shown.selected.front() - 1];
  std::string out = "N\n";
  if (outcome == 0) out += "x\tmixed_selection\t1\n";
  if (outcome == 1) out += "x\tselect_all_charts\t2\n";
  if (outcome == 2) out += "x\ttakeover_missed\t2\n";
  return out;
}

Handled wrote(Ctx& c, const Request& r) {
  PLV_TRY(flag, r.text(1));
  // The answer counts for every held chart, as the request names none. On failure `written` goes
  // back to the confirmed text, so a repeated load of the text that did not arrive is not mistaken
  // for one already done.
  for (auto& [id, chart] : c.state.charts) {
    if (flag == "1") {
      chart.confirmed = chart.written;
    } else {
      chart.reset_written_to_confirmed();
      chart.written = chart.confirmed;
    }
  }
  return std::string("N\n");
}

}  // namespace

// Reads shapes separated by spaces, each with items separated by commas.
// "10,20,300,200,c1,2,o,a;b" gives the box 10, 20, 300, 200, the id c1, the number 2, the overlay
// mark and the parts a and b. Items after the fourth are optional.
std::vector<Listed> listed_shapes(std::string_view list, std::size_t limit) {
  std::vector<Listed> out;
  std::size_t start = 0, tokens = 0;
  while (start <= list.size() && tokens < limit) {
    auto sp = list.find(' ', start);
    if (sp == std::string_view::npos) sp = list.size();
    const std::string_view token = list.substr(start, sp - start);
    start = sp + 1;
    if (token.empty()) continue;
    // Empty tokens from doubled spaces do not count towards the limit, but malformed ones skipped
    // below do.
    ++tokens;
    std::vector<std::string_view> items;
    std::size_t s = 0;
    while (true) {
      auto comma = token.find(',', s);
      if (comma == std::string_view::npos) {
        items.push_back(token.substr(s));
        break;
      }
      items.push_back(token.substr(s, comma - s));
      s = comma + 1;
    }
    if (items.size() < 4) continue;
    double box[4];
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
      auto v = parse_number(items[static_cast<std::size_t>(i)]);
      if (!v) ok = false;
      box[i] = v.value_or(0);
    }
    if (!ok) continue;
    Listed l{box[0], box[1], box[2], box[3], std::nullopt, std::nullopt, false, {}};
    // An empty fifth item leaves the id unset; osc, on_slide and map_charts pass over such shapes.
    if (items.size() > 4 && !items[4].empty()) l.id = std::string(items[4]);
    if (items.size() > 5) l.number = parse_number(items[5]);
    if (items.size() > 6) l.overlay = items[6] == "o";
    if (items.size() > 7) {
      std::size_t p = 0;
      const std::string_view parts = items[7];
      // Empty parts are kept: "a;;b" gives three, and an empty item gives one empty part.
      while (p <= parts.size()) {
        auto semi = parts.find(';', p);
        if (semi == std::string_view::npos) semi = parts.size();
        l.parts.emplace_back(parts.substr(p, semi - p));
        p = semi + 1;
      }
    }
    out.push_back(std::move(l));
  }
  return out;
}

// Refuses a request made against another version of the chart, so that a late edit cannot land on
// a document its sender has not seen. The pointer leads into `charts` and holds only until that
// chart is erased.
plv_base::Result<chart::Chart*, Error> chart_at(Charts& charts, std::string_view id,
                                                std::string_view version) {
  auto it = charts.find(std::string(id));
  if (it == charts.end()) return Error{"stale", "chart " + std::string(id) + " is not loaded"};
  if (it->second.committed_hash != version) {
    return Error{"stale", "version " + std::string(version) + ", the helper holds " +
                              it->second.committed_hash};
  }
  return &it->second;
}

std::optional<std::vector<std::string>> on_slide(const std::optional<Shown>& shown,
                                                 std::string_view id) {
  if (!shown) return std::nullopt;
  std::vector<std::string> ids;
  bool found = false;
  for (const auto& l : shown->known.listed) {
    if (!l.id) continue;
    ids.push_back(*l.id);
    found = found || *l.id == id;
  }
  // A chart that is not in the listing gives no list at all, which differs from a list holding
  // only that chart.
  if (!found) return std::nullopt;
  return ids;
}

void map_charts(Shown& shown, const Charts& charts) {
  Known& k = shown.known;
  std::vector<std::string> ids;
  if (k.listing_arrived) {
    for (const auto& l : k.listed) {
      if (l.id) ids.push_back(*l.id);
    }
  } else {
    // Before any listing has arrived, the selection stands in for it, with the current chart put
    // in front if it is not selected.
    for (auto n : shown.selected) {
      if (n >= 1 && n <= k.known_ids.size()) ids.push_back(k.known_ids[n - 1]);
    }
    if (!shown.current.empty() && std::find(ids.begin(), ids.end(), shown.current) == ids.end()) {
      ids.insert(ids.begin(), shown.current);
    }
  }
  for (const auto& p : k.pending_ids) {
    if (std::find(ids.begin(), ids.end(), p) == ids.end()) ids.push_back(p);
  }
  std::vector<Frame> frames;
  for (const auto& id : ids) {
    auto it = charts.find(id);
    // An id without a held chart has no known size and gets no frame.
    if (it == charts.end()) continue;
    const auto& s = it->second;
    frames.push_back(Frame{id, s.anchor_left, s.anchor_top, s.scene.width, s.scene.height});
  }
  k.frames = std::move(frames);
}

std::vector<std::string> prune(Charts& charts,
                               std::unordered_map<std::string, std::uint64_t>& last_use,
                               const std::vector<std::string>& keep,
                               const std::filesystem::path& state_dir) {
  std::vector<std::string> candidates;
  for (const auto& [id, chart] : charts) {
    (void)chart;
    if (std::find(keep.begin(), keep.end(), id) == keep.end()) candidates.push_back(id);
  }
  // The limit of 40 counts only charts outside `keep`. With 45 of them, the five used longest ago
  // go and 40 stay.
  if (candidates.size() <= 40) return {};
  if (!state_dir.empty()) {
    std::error_code ec;
    // With the error code passed in, a failing file system check does not throw and counts as "no
    // such file".
    if (std::filesystem::exists(state_dir / "no-chart-pruning", ec)) return {};
  }
  auto key = [&](const std::string& id) {
    auto it = last_use.find(id);
    return std::make_pair(it == last_use.end() ? std::optional<std::uint64_t>() : it->second, id);
  };
  std::sort(candidates.begin(), candidates.end(), [&](const std::string& a, const std::string& b) {
    auto ka = key(a), kb = key(b);
    if (ka.first != kb.first) {
      // A chart with no recorded use sorts as the oldest and goes first; equal uses fall back to
      // the id, so the outcome does not depend on the order of the map.
      if (!ka.first) return true;
      if (!kb.first) return false;
      return *ka.first < *kb.first;
    }
    return ka.second < kb.second;
  });
  std::vector<std::string> removed(candidates.begin(), candidates.end() - 40);
  for (const auto& id : removed) charts.erase(id);
  // osc records a use for every listed id, held or not, so entries without a chart are cleared
  // here as well, not just the removed ones.
  for (auto it = last_use.begin(); it != last_use.end();) {
    it = charts.count(it->first) ? std::next(it) : last_use.erase(it);
  }
  return removed;
}

// Changes nothing in the helper. No work is returned for other words, for a malformed load or for
// a chart already held as named; the load request then deals with those itself.
std::optional<Helper::LoadWork> Helper::load_work(std::string_view line) const {
  const Request r(line);
  if (r.word() != "load") return std::nullopt;
  auto f = load_fields(r);
  if (!f.ok() || held_as_loaded(*state_, f.value())) return std::nullopt;
  auto& v = f.value();
  return LoadWork{std::move(v.id), std::move(v.split.text), v.left, v.top};
}

void Helper::give_loaded(LoadWork work, std::shared_ptr<chart::Chart::Made> made) {
  // Replaces any chart prepared earlier. The next "load" takes this one out, whichever chart that
  // load names.
  state_->loaded = State::Loaded{std::move(work), std::move(made)};
}

plv_base::Status load_from_slide(Charts& charts, const chart::Cx& cx, const std::string& id,
                                 const Value& entry) {
  const Value* doc = plv_json::find(entry, "doc");
  // No document is not an error, so an ok status does not prove that the chart is held; chart_of
  // looks it up afterwards for that reason.
  if (!doc || !doc->is_string() || doc->get_ref<const std::string&>().empty()) return {};
  const std::string& text = doc->get_ref<const std::string&>();
  auto it = charts.find(id);
  if (it != charts.end() && it->second.written == text) return {};
  auto num = [&](std::string_view key) {
    const Value* v = plv_json::find(entry, key);
    // A missing or non-numeric place counts as 0.
    return v && v->is_number() ? v->get<double>() : 0.0;
  };
  auto made = chart::Chart::load(text, cx, num("left"), num("top"));
  if (auto* e = std::get_if<std::string>(&made)) return *e;
  auto chart = std::get<chart::Chart>(std::move(made));
  chart.id = id;
  chart.written = text;
  // The text was read from the slide, so it counts as confirmed at once, unlike the text of a
  // "load" request.
  chart.confirmed = text;
  charts.insert_or_assign(id, std::move(chart));
  return {};
}

std::optional<std::vector<std::string>> load_slide_docs(Charts& charts, const chart::Cx& cx,
                                                        const Value& docs) {
  if (!docs.is_array()) return std::nullopt;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const Value* ref = plv_json::find(docs[i], "chart_ref");
    if (!ref || !ref->is_string()) continue;
    const auto& s = ref->get_ref<const std::string&>();
    if (s.rfind("pptcom:", 0) != 0) continue;
    const std::string id = s.substr(7);
    // An entry that fails to load is left out of the result and the rest still load. Only a value
    // that is not an array gives no list at all.
    if (load_from_slide(charts, cx, id, docs[i]).ok()) ids.push_back(id);
  }
  return ids;
}

Handled lifecycle_request(Ctx& c, const Request& r, bool& handled) {
  // Set before the word is compared, so a request that fails in its handler still counts as
  // handled and its error is returned instead of the next group being asked.
  handled = true;
  const std::string_view w = r.word();
  if (w == "hello") return hello();
  if (w == "measure") return measure(c, r);
  if (w == "forget") return forget(c, r);
  if (w == "load") return load(c, r);
  if (w == "learn") return learn(c, r);
  if (w == "osc") return osc(c, r);
  if (w == "osa") return osa(c);
  if (w == "osel") return osel(c, r);
  if (w == "wrote") return wrote(c, r);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
