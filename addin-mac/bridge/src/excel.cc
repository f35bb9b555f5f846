// The Excel link in PowerPoint: "xl" requests from xl-req.txt answered into
// xl.txt and write.txt, the watch that reads the linked values from Excel
// every 3 s through PlotvaneExcel.scpt, and the marker pill's layout.
#include "plvmac/excel.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "plv_base/utf8.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"
#include "plvmac/plvmac.h"

namespace plvmac {
namespace {

using platform::Rect;

constexpr long long kXlRefreshWatch = 13;  // the VBA sends a new watch request
constexpr long long kXlMarkerClick = 14;   // the VBA acts on the marker
constexpr const char* kExcelApp = "com.microsoft.Excel";

// What the marker was last laid out for: the slide in window and overlay
// points, the overlay's bounds, its backing scale (the marker is placed in
// device pixels), and the selected chart with its frame.
struct XlPlaced {
  Rect slide, slide_in_view, bounds, frame;
  double backing = 0;
  std::string chart;
  bool selected = false;
  friend bool operator==(const XlPlaced&, const XlPlaced&) = default;
};

struct Xl {
  bool on = false;
  long timer = 0;
  bool reading = false;
  double read_start = 0;
  std::optional<std::string> last;  // the last ExcelWatch result relayed
  std::vector<std::string> ops;     // the marker's paint lines
  Rect box;                         // its click box, overlay pixels from the top-left
  bool down = false;                // a left press began on the marker
  std::optional<XlPlaced> placed;   // none before the first layout
};
Xl& xl() {
  static Xl x;
  return x;
}

std::string xl_trim_breaks(std::string s) {
  while (!s.empty() && (s.front() == '\n' || s.front() == '\r')) s.erase(s.begin());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The result as the VBA reads it: ASCII, every other UTF-16 unit as \uXXXX.
std::string xl_ascii_escaped(const std::string& utf8) {
  std::string out;
  std::size_t i = 0;
  auto unit = [&out](std::uint16_t u) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
    out += buf;
  };
  while (i < utf8.size()) {
    char32_t cp = plv_base::utf8::decode(utf8, i);
    if (cp < 127) {
      out.push_back(static_cast<char>(cp));
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      unit(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      unit(static_cast<std::uint16_t>(cp));
    }
  }
  return out;
}

std::string xl_j_payloads(const std::string& answer) {
  std::string result;
  for (const auto& line : split_at(answer, '\n'))
    if (line.rfind("J\t", 0) == 0) result += line.substr(2);
  return result;
}

std::string xl_json_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

void xl_after_answer() {
  xl_layout();
  redraw();
  write_targets();
}

void xl_drop_marker() {
  Xl& x = xl();
  x.box = Rect{};
  x.down = false;
  if (x.ops.empty()) return;
  x.ops.clear();
  redraw();
  write_targets();
}

void xl_ask_vba_refresh() {
  if (has_callback()) call_vba(kXlRefreshWatch, 0);
}

void xl_round_done(const std::vector<std::string>& fields, int code, const std::string& request) {
  Xl& x = xl();
  x.reading = false;
  std::string values;
  for (std::size_t i = 0; i < fields.size(); ++i) values += (i ? "\t" : "") + fields[i];
  const double ms = platform::now_ms() - x.read_start;
  char ev[160];
  if (code != 0) {
    std::snprintf(ev, sizeof ev, "\"ev\":\"xl_bg\",\"code\":%d,\"ms\":%.1f", code, ms);
    log_event(ev);
    xl_ask_vba_refresh();
    return;
  }
  if (!x.on || state().id.empty() || !has_callback() || values.rfind("err", 0) == 0) {
    std::snprintf(ev, sizeof ev, "\"ev\":\"xl_bg\",\"skip\":1,\"ms\":%.1f", ms);
    log_event(ev);
    return;
  }
  std::string req = request;
  const std::string empty = "\"excel\":\"\",";
  const auto at = req.find(empty);
  if (at != std::string::npos)
    req.replace(at, empty.size(), "\"excel\":" + xl_json_string(values) + ",");
  const double t0 = platform::now_ms();
  const auto answer = req_within("xl\tExcelWatch\t" + req, 2000);
  const std::string result = answer ? xl_j_payloads(*answer) : std::string();
  const bool same = x.last && result == *x.last;
  std::snprintf(ev, sizeof ev, "\"ev\":\"xl_bg\",\"ms\":%.1f,\"req_ms\":%.1f,\"same\":%d", ms,
                platform::now_ms() - t0, same ? 1 : 0);
  log_event(ev);
  if (!same) xl_ask_vba_refresh();
}

void xl_tick();

void xl_arm() {
  xl().timer = platform::timer_after(3000, [] {
    xl().timer = 0;
    xl_tick();
    if (xl().on) xl_arm();
  });
}

void xl_tick() {
  Xl& x = xl();
  // Not while the user drags or works in Excel: the read would take Excel's
  // attention from the user.
  if (!x.on || state().id.empty() || !has_callback() || platform::left_button_down() || x.reading)
    return;
  if (platform::frontmost_app() == std::optional<std::string>(kExcelApp)) {
    log_event("\"ev\":\"xl_tick\",\"skip\":\"excel_front\"");
    return;
  }
  const auto watch = read_file("xl-watch.txt");
  const auto fields = split_at(watch ? xl_trim_breaks(*watch) : std::string(), '\t');
  if (fields.size() >= 2 && x.last && fields[1].find("\"excel\":\"\",") != std::string::npos) {
    std::string request;
    for (std::size_t i = 1; i < fields.size(); ++i) request += (i > 1 ? "\t" : "") + fields[i];
    x.reading = true;
    x.read_start = platform::now_ms();
    run_script_in(
        "PlotvaneExcel.scpt", "excel", "books\t" + fields[0] + "\tvalues",
        [request](std::vector<std::string> out, int code) { xl_round_done(out, code, request); });
    return;
  }
  xl_ask_vba_refresh();
}

std::string xl_three(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

const std::vector<std::string>& xl_ops() { return xl().ops; }

bool xl_pressed() { return xl().down; }

namespace {

XlPlaced xl_now() {
  const Overlay& o = ov();
  XlPlaced now;
  now.slide = slide_rect();
  now.slide_in_view = to_overlay(now.slide);
  if (const auto f = platform::slide_view_frame()) now.bounds = Rect{0, 0, f->w, f->h};
  now.frame = o.frame;
  now.backing = platform::backing();
  now.chart = state().id;
  now.selected = o.sel;
  return now;
}

}  // namespace

bool xl_layout_due() {
  const Xl& x = xl();
  return !x.placed || !(*x.placed == xl_now());
}

void xl_layout() {
  Xl& x = xl();
  fit_overlay_frame();
  x.ops.clear();
  x.box = Rect{};
  const XlPlaced now = xl_now();
  x.placed = now;
  const Overlay& o = ov();
  const auto frame = platform::slide_view_frame();
  if (!x.on || !o.sel || now.chart.empty() || !frame) return;
  if (o.slide_width <= 0 || o.frame.w <= 0) return;
  const Rect& in_overlay = now.slide_in_view;
  if (in_overlay.w <= 0) return;
  const double s = platform::backing() > 0 ? platform::backing() : 1;
  const double height = frame->h;
  const std::string line =
      "xlmark\t" + now.chart + "\t" + xl_three(o.frame.x) + "\t" + xl_three(o.frame.y) + "\t" +
      xl_three(o.frame.w) + "\t" + xl_three(o.frame.h) + "\t" + xl_three(in_overlay.x * s) + "\t" +
      xl_three(s * (height - (in_overlay.y + in_overlay.h))) + "\t" +
      xl_three(s * in_overlay.w / o.slide_width) + "\t" + xl_three(s) + "\t" + xl_three(s * height);
  const auto answer = req_within(line, 250);
  if (!answer) return;
  XlMarkerAnswer m = xl_marker_of(*answer);
  x.ops = std::move(m.ops);
  x.box = m.box;
}

XlMarkerAnswer xl_marker_of(const std::string& answer) {
  XlMarkerAnswer m;
  if (answer.rfind("o\t", 0) != 0) return m;
  for (const auto& l : split_at(answer, '\n')) {
    if (l.rfind("o\t", 0) == 0) {
      m.ops.push_back(l);
      continue;
    }
    const auto f = split_at(l, '\t');
    if (f.size() < 6 || f[0] != "T" || f[1] != "marker") continue;
    const double x0 = std::atof(f[2].c_str()), y0 = std::atof(f[3].c_str());
    const double x1 = std::atof(f[4].c_str()), y1 = std::atof(f[5].c_str());
    const Rect box{x0, y0, x1 - x0, y1 - y0};
    // "inf" and "nan" read as numbers: such a box would take no click and
    // write no target.
    m.box =
        std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.w) && std::isfinite(box.h)
            ? box
            : Rect{};
  }
  return m;
}

std::optional<Rect> xl_window_box() {
  const Xl& x = xl();
  const auto frame = platform::slide_view_frame();
  if (x.ops.empty() || !frame) return std::nullopt;
  const double s = platform::backing() > 0 ? platform::backing() : 1;
  return Rect{frame->x + x.box.x / s, frame->y + frame->h - (x.box.y + x.box.h) / s, x.box.w / s,
              x.box.h / s};
}

bool xl_on(double wx, double wy) {
  const Xl& x = xl();
  const auto frame = platform::slide_view_frame();
  if (x.ops.empty() || !frame) return false;
  const double s = platform::backing() > 0 ? platform::backing() : 1;
  // Overlay points (origin bottom-left), then its pixels from the top-left.
  const double px = (wx - frame->x) * s, py = s * (frame->h - (wy - frame->y));
  return x.box.contains(px, py);
}

bool xl_pointer(const plvmac_event& e) {
  Xl& x = xl();
  if (e.type == PLVMAC_LEFT_DOWN) {
    if (!xl_on(e.x, e.y)) return false;
    x.down = true;
    return true;
  }
  if (e.type != PLVMAC_LEFT_UP || !x.down) return false;
  x.down = false;
  // A press that began on the marker is the marker's, wherever it ends; only
  // a release back on it is a click.
  if (xl_on(e.x, e.y)) {
    log_event("\"ev\":\"xl_click\"");
    platform::queue_main([] {
      if (has_callback()) (void)call_vba(kXlMarkerClick, 0);
    });
  }
  return true;
}

void xl_stop() {
  Xl& x = xl();
  x.on = false;
  if (x.timer) platform::timer_cancel(x.timer);
  x.timer = 0;
  x.last.reset();
  x.ops.clear();
  x.box = Rect{};
  x.down = false;
  x.placed.reset();
}

}  // namespace plvmac

extern "C" long long plvmac_excel(long long apply) {
  using namespace plvmac;
  const auto text = read_file("xl-req.txt");
  const std::string request = text ? xl_trim_breaks(*text) : std::string();
  if (request.empty()) return -1;
  const double t0 = platform::now_ms();
  const auto answer = req_within(request, 10000);
  if (!answer) return -1;
  const bool watch = request.rfind("xl\tExcelWatch\t", 0) == 0;
  if (watch) xl().last.reset();
  if (answer->rfind("E\t", 0) == 0) {
    (void)write_atomic("xl.txt", answer->substr(0, answer->find('\n')));
    return -3;
  }
  std::string result, writes;
  bool drawn = false;
  for (const auto& line : split_at(*answer, '\n')) {
    if (line.empty()) continue;
    if (line.rfind("J\t", 0) == 0) {
      result += line.substr(2);
      continue;
    }
    writes += line + "\n";
    if (line.rfind("M\t", 0) == 0) drawn = true;
  }
  // Written whole or not at all: the VBA may read it the moment it appears.
  (void)write_atomic("xl.txt", xl_ascii_escaped(result));
  if (watch) xl().last = result;
  char ev[120];
  std::snprintf(ev, sizeof ev, "\"ev\":\"excel\",\"drawn\":%d,\"ms\":%.1f", drawn ? 1 : 0,
                platform::now_ms() - t0);
  log_event(ev);
  if (drawn) {
    if (!write_atomic("write.txt", writes)) return -2;
    if (apply) {
      parse(answer);
      xl_after_answer();
    }
    return 2;
  }
  if (apply) xl_after_answer();
  return 1;
}

extern "C" long long plvmac_xl_watch(long long on) {
  using namespace plvmac;
  Xl& x = xl();
  x.on = on != 0;
  x.last.reset();
  // The next placement lays the marker out for the watch's new state.
  x.placed.reset();
  if (x.on) {
    if (!x.timer) xl_arm();
    return 1;
  }
  if (x.timer) platform::timer_cancel(x.timer);
  x.timer = 0;
  xl_drop_marker();
  return 1;
}
