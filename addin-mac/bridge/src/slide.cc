// Slide refresh and selection tracking: the charts the VBA describes in
// shapes.txt are loaded into the helper once per document and frame size,
// the slide and PowerPoint's selection are reported, and the helper's
// selection corrections are handed back to the VBA.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"
#include "plvmac/plvmac.h"
#include "plv_base/ascii.h"

namespace plvmac {
namespace {

// Maps a chart id to the load_key of its last successful load. A missing or differing entry makes
// refresh_slide load the chart again, so erasing an id is how the other functions here force a
// reload.
std::map<std::string, std::string>& loaded() {
  static std::map<std::string, std::string> m;
  return m;
}

// Lines are split at '\n' alone, so a kept '\r' would stick to the last field of a line, such as a
// chart's document or its top, and end up in the key and the request.
std::string without_cr(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

}  // namespace

// Two passes, so an "L" line may stand before or after the "C" line it places; of several for one
// id the last counts. The document is the fifth field and may itself hold tabs:
// "C\t7\t300\t200\ta\tb" gives chart 7 the document "a\tb".
std::vector<SlideChart> slide_charts(const std::vector<std::string>& lines) {
  std::map<std::string, std::pair<std::string, std::string>> places;
  for (const auto& line : lines) {
    if (line.rfind("L\t", 0) != 0) continue;
    auto f = split_at(line, '\t');
    if (f.size() >= 4) places[f[1]] = {f[2], f[3]};
  }
  std::vector<SlideChart> out;
  for (const auto& line : lines) {
    if (line.rfind("C\t", 0) != 0) continue;
    auto f = split_at(line, '\t');
    if (f.size() <= 4) continue;
    SlideChart c;
    c.id = f[1];
    c.width = f[2];
    c.height = f[3];
    c.document = f[4];
    for (std::size_t i = 5; i < f.size(); ++i) c.document += "\t" + f[i];
    if (auto at = places.find(c.id); at != places.end()) {
      std::tie(c.left, c.top) = at->second;
      c.placed = true;
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Any change of document, size or position gives another key, so a chart that was only moved is
// loaded again too.
std::string load_key(const SlideChart& c) {
  return c.document + "|" + c.width + "|" + c.height + "|" + c.left + "|" + c.top;
}

// The document goes last because it may contain tabs; the fields before it keep their positions.
std::string load_request(const SlideChart& c) {
  return "load\t" + c.id + "\t" + c.left + "\t" + c.top + "\t" + c.document;
}

// Keeps the overlay's selection for refresh_slide to hand back. One still waiting is not
// overwritten, so a second loss of the channel before the next refresh does not replace it.
void remember_selection() {
  State& s = state();
  const Overlay& o = ov();
  if (s.restore_sel.empty() && o.sel && o.sel_ids && !o.sel_ids->empty())
    s.restore_sel = *o.sel_ids;
}

void forget_loaded() { loaded().clear(); }
void forget_chart(const std::string& id) { loaded().erase(id); }
std::size_t loaded_count() { return loaded().size(); }

void desync_fixed(const std::string& cause, const std::string& charts, int fixed) {
  log_event("\"ev\":\"desync_fixed\",\"cause\":\"" + json_safe(cause) + "\",\"charts\":\"" +
            json_safe(charts) + "\",\"fixed\":" + std::to_string(fixed));
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.0f", static_cast<double>(std::time(nullptr)));
  if (std::FILE* f = open_log("desync.log")) {
    std::fprintf(f, "%s\tdesync_fixed\t%s\t%s\t%d\n", stamp, cause.c_str(), charts.c_str(), fixed);
    std::fclose(f);
  }
}

// The order matters: charts are loaded before the slide is reported with "osc", and the selection
// goes last with "osel". The early returns leave the stale flag and the recorded selection as they
// were.
void refresh_slide() {
  State& s = state();
  if (s.enabled == 0) return;
  auto text = read_file("shapes.txt");
  if (!text) return;
  auto lines = split_at(without_cr(*text), '\n');
  // A final line feed ends the last line; it does not start another.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  // The "osc" request below reads lines[0] and lines[1], so a shorter description must not get
  // past here.
  if (lines.size() < 3) return;
  (void)sock_ready();
  // Without a "P" line this stands for kind 0, nothing selected; with several, the last one wins.
  std::string sel = "0\t";
  for (const auto& line : lines)
    if (line.rfind("P\t", 0) == 0) sel = line.substr(2);
  const auto charts_here = slide_charts(lines);
  const long charts = static_cast<long>(charts_here.size());
  for (const auto& chart : charts_here) {
    const std::string key = load_key(chart);
    auto it = loaded().find(chart.id);
    if (it != loaded().end() && it->second == key) continue;
    // A chart loaded at a guessed place would get its overlay and its next
    // write somewhere else than PowerPoint shows it: without its position
    // it waits for a description that has one.
    auto answer = chart.placed ? req_within(load_request(chart), 250) : std::nullopt;
    // The key is stored only after a good answer, so a failed or unplaced chart is tried again at
    // the next refresh.
    if (!answer || answer->rfind("E\t", 0) == 0) {
      log_event("\"ev\":\"load_failed\",\"chart\":\"" + json_safe(chart.id) + "\"");
      continue;
    }
    loaded()[chart.id] = key;
    char ms[48];
    std::snprintf(ms, sizeof ms, "%.3f", s.req_ms);
    log_event("\"ev\":\"load\",\"chart\":\"" + json_safe(chart.id) + "\",\"helper\":" + ms);
    if (chart.id == s.id) (void)parse(answer);
  }
  auto osc = req_within("osc\t" + lines[0] + "\t" + std::string(plv_base::ascii::trim_blanks(lines[1])), 250);
  if (osc) {
    for (const auto& l : split_at(*osc, '\n')) {
      if (l.rfind("F\t", 0) != 0) continue;
      // "F\tA B" drops A and B from the map. The loading loop has already run, so they are loaded
      // again at the next refresh, not in this one.
      auto ids = split_at(l.substr(2), ' ');
      long n = 0;
      for (const auto& id : ids)
        if (!id.empty()) {
          loaded().erase(id);
          ++n;
        }
      log_event("\"ev\":\"charts_forgot\",\"n\":" + std::to_string(n) +
                ",\"loaded\":" + std::to_string(loaded().size()));
    }
  }
  // PowerPoint's own selection.
  std::string ids = std::string(plv_base::ascii::trim_blanks(sel.substr(sel.empty() ? 0 : 1)));
  for (char& c : ids)
    if (c == '\t') c = ' ';
  // Ids are kept only for kind 1, separated by spaces as selected() splits them; for other kinds
  // the list is empty.
  s.pp_ids = sel.rfind("1", 0) == 0 ? ids : "";
  s.pp_kind = std::atol(sel.c_str());
  std::string sent = sel;
  // A remembered selection is sent only while PowerPoint reports none, so it never replaces a
  // newer one. "A B" goes out as "1\tA\tB", and is cleared only once the helper has answered.
  const bool restoring = !s.restore_sel.empty() && s.pp_kind == 0;
  if (restoring) {
    sent = "1\t" + s.restore_sel;
    for (char& c : sent)
      if (c == ' ') c = '\t';
  }
  auto osel = req_within("osel\t" + sent, 250);
  if (osel && restoring) {
    log_event("\"ev\":\"restore_sel\",\"charts\":\"" + json_safe(s.restore_sel) +
              "\",\"powerpoint\":" + std::to_string(s.pp_kind));
    s.restore_sel.clear();
  }
  if (osel) {
    for (const auto& l : split_at(*osel, '\n')) {
      if (l.rfind("x\t", 0) != 0) continue;
      auto f = split_at(l, '\t');
      if (f.size() < 3) continue;
      // Logged before pp_ids is cleared, since the record names those charts. Kind 2 then keeps
      // selected() from taking this for a missed takeover, which needs kind 1, yet still counts as
      // a PowerPoint selection there.
      desync_fixed(f[1], s.pp_ids, 0);
      s.pp_kind = 2;
      s.pp_ids.clear();
      const long long arg = std::atoll(f[2].c_str());
      platform::queue_main([arg] { call_vba(17, arg); });
    }
  }
  s.stale = false;
  ov().map_n = charts;
  char rec[128];
  std::snprintf(rec, sizeof rec,
                "\"ev\":\"slide\",\"charts\":%ld,\"powerpoint\":%lld,\"helper\":%.3f", charts,
                static_cast<long long>(s.pp_kind), s.req_ms);
  log_event(rec);
}

void reset_slide() { loaded().clear(); }

}  // namespace plvmac

using namespace plvmac;

namespace {

long long selected(long long n) {
  Overlay& o = ov();
  State& s = state();
  // Running totals at the start: the diagnostics report what this call added.
  const OverlayTotals at = o.totals;
  const double start = platform::now_ms(), trace0 = trace_ms();
  double bind_ms = 0, slide_ms = 0, ov_ms = 0;
  // Adds to the total instead of setting it, so the second refresh after a missed takeover is
  // counted in the same figures.
  auto timed = [](double& total, auto&& step) {
    const double t0 = platform::now_ms();
    step();
    total += platform::now_ms() - t0;
  };
  timed(bind_ms, [] { (void)platform::document_window(); });
  if (!push_is_open()) push_open();
  timed(slide_ms, [] { refresh_slide(); });
  const long before = o.redraws;
  timed(ov_ms, [] { ov_show(); });
  const double trace_after_ov = trace_ms();
  const double check_t0 = platform::now_ms();
  // Copied because the second refresh below may change s.pp_kind, while the "selcheck" record
  // reports the kind that led to the decision.
  const long long kind = s.pp_kind;
  const bool missed = kind == 1 && !o.editing && o.missed;
  // Forgetting the selected charts makes their keys differ, so the second refresh really loads
  // them again; otherwise it would skip them as unchanged. The ids are copied first because that
  // refresh rewrites pp_ids.
  if (missed) {
    for (const auto& id : split_at(s.pp_ids, ' '))
      if (!id.empty()) forget_chart(id);
    const std::string ids = s.pp_ids;
    timed(slide_ms, [] { refresh_slide(); });
    timed(ov_ms, [] { ov_show(); });
    desync_fixed("takeover_missed", ids, o.sel && !o.missed ? 1 : 0);
  }
  char check[96];
  std::snprintf(check, sizeof check, "\"ev\":\"selcheck\",\"us\":%.1f,\"kind\":%lld,\"missed\":%d",
                (platform::now_ms() - check_t0) * 1000, kind, missed ? 1 : 0);
  log_event(check);
  // The chart stays selected in the overlay only: PowerPoint drops its own.
  if (o.sel && !o.editing && s.enabled != 0 && has_callback() &&
      (s.pp_kind != 0 || o.thumbs || o.need_slide_pane)) {
    // Cleared before the call is queued, so the same flags do not queue it again at the next
    // selection.
    s.pp_kind = 0;
    o.thumbs = false;
    o.need_slide_pane = false;
    platform::queue_main([] { call_vba(6, 0); });
  }
  // If ov_show has already redrawn, the count has moved and a second drawing is skipped, unless
  // "draw-twice" exists.
  if (o.redraws == before || exists("draw-twice")) redraw();
  write_targets();
  log_event("\"ev\":\"sel\",\"on\":" + std::to_string(n) + ",\"shared\":1,\"selected\":\"" +
            json_safe(o.sel_ids.value_or("")) + "\"");
  const OverlayTotals& now = o.totals;
  // With 40 ms in total and 2, 20 and 10 ms for bind, slide and ov, "rest" is 8; the lower bound
  // of 0 keeps rounding from showing a negative time.
  const double total = platform::now_ms() - start, trace = trace_ms();
  char rec[640];
  std::snprintf(
      rec, sizeof rec,
      "\"ev\":\"sel_ms\",\"bind\":%.2f,\"slide\":%.2f,\"ov\":%.2f,\"rest\":%.2f,\"trace\":%.2f,"
      "\"trace_rest\":%.2f,\"ov_req\":%.2f,\"ov_draw\":%.2f,\"ov_trace\":%.2f,\"draw\":%.2f,"
      "\"place\":%.2f,\"display\":%.2f,\"rect\":%.2f,\"flush\":%.2f,\"rects\":%ld,\"px\":%.0f,"
      "\"view_px\":%.0f,\"pre\":%.2f",
      bind_ms, slide_ms, ov_ms, std::max(0.0, total - bind_ms - slide_ms - ov_ms), trace - trace0,
      trace - trace_after_ov, now.show_req - at.show_req, now.show_draw - at.show_draw,
      now.show_trace - at.show_trace, now.draw - at.draw, now.place - at.place,
      now.display - at.display, now.rect - at.rect, now.flush - at.flush, now.rects - at.rects,
      now.px - at.px, view_pixels(), now.pre - at.pre);
  log_event(rec);
  return o.sel ? 1 : 0;
}

}  // namespace

// Gives 1 when the overlay has a selection, 0 when it has none and -1 on failure; n itself is only
// logged.
extern "C" long long plvmac_selected(long long n) {
  // The VBA cannot take an exception: one escaping the host's window,
  // view or drawing calls at any step becomes the failure result.
  try {
    return selected(n);
  } catch (...) {
    return -1;
  }
}
