// plvmac-sim: a simulated PowerPoint. "render" draws shape lines to PNG;
// "run" loads the bridge library as PowerPoint does, registers the simulated
// VBA and plays a script of user and VBA actions against it.
#include <dlfcn.h>
#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/follow.h"
#include "plvmac/host.h"
#include "plvmac_sim/deck.h"
#include "plvmac_sim/helper_modes.h"
#include "plvmac_sim/kit_windows.h"
#include "plvmac_sim/render.h"
#include "plvmac_sim/screen.h"
#include "plvmac_sim/shape.h"
#include "plvmac_sim/sheet_panel.h"
#include "plvmac_sim/vba.h"
#include "web_view.h"

namespace {

constexpr const char* kUsage =
    "usage: plvmac-sim render [--scale S] [--margin M] <shapes.tsv> <out.png> [<shapes.tsv> "
    "<out.png>]...\n"
    "       plvmac-sim run [--lib <libplvmac.so>] [--home <folder>] <script>\n";

std::optional<std::string> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int render_main(const std::vector<std::string>& args) {
  double scale = 2, margin = 8;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--scale" || args[i] == "--margin") && i + 1 < args.size()) {
      char* end = nullptr;
      const double v = std::strtod(args[i + 1].c_str(), &end);
      if (*end || !(v >= 0) || v > 100) {
        std::cerr << args[i] << " needs a number from 0 to 100\n";
        return 2;
      }
      (args[i] == "--scale" ? scale : margin) = v;
      ++i;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.empty() || files.size() % 2 != 0) {
    std::cerr << kUsage;
    return 2;
  }
  int failures = 0;
  for (std::size_t i = 0; i < files.size(); i += 2) {
    auto text = slurp(files[i]);
    if (!text) {
      std::cerr << files[i] << ": cannot be read\n";
      ++failures;
      continue;
    }
    auto list = plvmac_sim::read_shapes(*text);
    for (const auto& e : list.errors) std::cerr << files[i] << ": " << e << "\n";
    auto image =
        plvmac_sim::render(list.shapes, plvmac_sim::page_around(list.shapes, margin, scale));
    if (!image || !plvmac_sim::write_png(*image, files[i + 1])) {
      std::cerr << files[i + 1] << ": cannot be drawn or written\n";
      ++failures;
    }
  }
  return failures ? 1 : 0;
}

int g_activated_pid = 0;                       // the process given the keyboard last
const plvmac_sim::Screen* g_screen = nullptr;  // the system's screen while a script runs
plvmac_sim::SheetPanel g_panel;                // the native data panel

// The bridge library's exports, found as the VBA finds them.
struct Lib {
  void* handle = nullptr;
  void (*set_cb)(long long (*)(long long, long long)) = nullptr;
  long long (*attach)(double) = nullptr;
  long long (*detach)() = nullptr;
  long long (*selected)(long long) = nullptr;
  long long (*run_queue)() = nullptr;
  long long (*insert_type)(const char*) = nullptr;
  long long (*sign_in)() = nullptr;
  long long (*signed_in)() = nullptr;
  long long (*insert_from)() = nullptr;
  long long (*settings)() = nullptr;
  long long (*connect_ai)() = nullptr;
  long long (*enabled)(long long) = nullptr;
  plvmac_sim::Exports exports;
};

// An AI client's connection to the helper, as the MCP server makes it: one
// request line, one framed answer. The host's main queue keeps running while
// it waits, since the answer may need the VBA.
class Client {
 public:
  explicit Client(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    if (fd_ < 0 || path.size() >= sizeof addr.sun_path) return;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  template <typename Drain>
  std::optional<std::string> ask(const std::string& line, double limit_ms, Drain drain) {
    if (fd_ < 0) return std::nullopt;
    const std::string out = line + "\n";
    if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()))
      return std::nullopt;
    std::string buf;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(limit_ms);
    while (std::chrono::steady_clock::now() < until) {
      drain();
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5) == 1) {
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buf.append(chunk, static_cast<std::size_t>(n));
      }
      const auto nl = buf.find('\n');
      if (nl == std::string::npos) continue;
      const long len = std::atol(buf.substr(0, nl).c_str());
      if (len < 1 || len > 8 * 1024 * 1024) return std::nullopt;
      if (buf.size() >= nl + 1 + static_cast<std::size_t>(len))
        return buf.substr(nl + 1, static_cast<std::size_t>(len));
    }
    return std::nullopt;
  }

 private:
  int fd_ = -1;
};

plvmac_sim::Vba* g_vba = nullptr;

// "\t" in a script line is a TAB.
std::string unescape_tabs(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
      out += '\t';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The Excel stand-in: PlotvaneExcel.scpt of the user's script folder is a
// python program (Debian's python, which has openpyxl) run with the handler
// and its argument; its output is Excel's reply.
std::string run_excel_script(const std::string& path, const std::string& handler,
                             const std::string& argument) {
  auto r = plv_pptx_mac_helper::child::run("/usr/bin/python3", {path, handler, argument}, "");
  if (!r.ok()) return "err\x1f" + r.error();
  const auto& ended = std::get<plv_pptx_mac_helper::child::Ended>(r);
  return ended.status == 0 ? ended.out : "err\x1f" + ended.err;
}

std::string excel_reply(const std::string& what) {
  // The user's script folder, outside PowerPoint's container.
  const char* h = std::getenv("HOME");
  std::string home = h ? h : "/tmp";
  if (const auto at = home.find("/Library/Containers/"); at != std::string::npos) home.resize(at);
  const std::string script =
      home + "/Library/Application Scripts/com.microsoft.Powerpoint/PlotvaneExcel.scpt";
  return run_excel_script(script, "excel", what);
}
// What the simulated script handlers answer ("script-answer" in a script).
std::string g_script_answer = "0";
// Whether the start script's handlers run the helper (the script's
// "script-run on") rather than answer as the script said.
bool g_run_scripts = false;
long long vba_callback(long long op, long long arg) { return g_vba ? g_vba->call(op, arg) : 0; }

// PowerPoint's document window ("CUIDocumentShellWindow") with its slide
// view ("PPTView"): the view's frame in window points, the zoom, the slide's
// scroll offset inside the view and the backing scale. The slide view's
// layer tree is what PowerPoint shows at the depth the library searches:
// the pasteboard behind the slide, the slide itself, a narrow ruler strip
// and a hidden layer. The pasteboard is the scrolled document's layer, not
// the view's: it reaches past the slide on every side at every zoom (at
// least the view's size when zoomed out), so it stays larger than the
// slide however far the user zooms in.
struct Window {
  int number = 1;
  double view_x = 0, view_y = 0, view_w = 1200, view_h = 800;
  double zoom = 1, pan_x = 0, pan_y = 0;
  double backing = 1;
  double slide_w = 960, slide_h = 540;
  bool left_down = false;
  double pointer_x = 0, pointer_y = 0;
  std::vector<std::uint32_t> overlay;
  int overlay_w = 0, overlay_h = 0;
  long overlay_paints = 0;
  std::string cursor = "arrow";
  long cursor_sets = 0;
  std::vector<std::string> tips;
  // Native menus popped up, one line per item; the tag the next one answers.
  std::vector<std::string> menus;
  long menu_choice = -1;
  // The system's "increase contrast" and "reduce motion" options.
  bool contrast = false;
  bool reduced_motion = false;
  int (*monitor)(const plvmac_event*) = nullptr;
  void (*observer)(const char*) = nullptr;

  // The slide's rectangle in window points (origin bottom-left).
  void slide(double r[4]) const {
    const double w = slide_w * zoom, h = slide_h * zoom;
    r[0] = view_x + (view_w - w) / 2 + pan_x;
    r[1] = view_y + (view_h - h) / 2 + pan_y;
    r[2] = w;
    r[3] = h;
  }
  // A slide point (y downwards from the slide's top-left) in the window.
  std::pair<double, double> at(double sx, double sy) const {
    double r[4];
    slide(r);
    return {r[0] + sx * zoom, r[1] + r[3] - sy * zoom};
  }
  // A window point in slide points, the other way.
  std::pair<double, double> slide_point(double wx, double wy) const {
    double r[4];
    slide(r);
    return {(wx - r[0]) / zoom, (r[1] + r[3] - wy) / zoom};
  }
  // Whether a window point lies on the slide view.
  bool in_view(double wx, double wy) const {
    return wx >= view_x && wx < view_x + view_w && wy >= view_y && wy < view_y + view_h;
  }
  // The pasteboard's rectangle in window points: the slide with the
  // margin PowerPoint scrolls beyond it, joined with the view.
  void pasteboard(double r[4]) const {
    double s[4];
    slide(s);
    const double margin = kPasteboardMargin * zoom;
    const double x0 = std::min(view_x, s[0] - margin), y0 = std::min(view_y, s[1] - margin);
    const double x1 = std::max(view_x + view_w, s[0] + s[2] + margin);
    const double y1 = std::max(view_y + view_h, s[1] + s[3] + margin);
    r[0] = x0;
    r[1] = y0;
    r[2] = x1 - x0;
    r[3] = y1 - y0;
  }
  void notify(const char* name) const {
    if (observer) observer(name);
  }
  // Slide points of pasteboard PowerPoint keeps around the slide.
  static constexpr double kPasteboardMargin = 60;
};
Window g_win;
plvmac_sim::Deck* g_deck = nullptr;

// PowerPoint's main menu as a depth-first search meets it: each menu's
// title, then its items.
struct MenuEntry {
  const char* title;
  const char* key;
  unsigned long mods;
};
constexpr MenuEntry kMainMenu[] = {
    {"PowerPoint", "", 0},
    {"Quit PowerPoint", "q", PLVMAC_COMMAND},
    {"Edit", "", 0},
    {"Undo", "z", PLVMAC_COMMAND},
    {"Redo", "y", PLVMAC_COMMAND},
    {"Cut", "x", PLVMAC_COMMAND},
    {"Copy", "c", PLVMAC_COMMAND},
    {"Paste", "v", PLVMAC_COMMAND},
};
constexpr int kMenuUndo = 3, kMenuRedo = 4;

// PowerPoint's own selection on the slide in view: add-in charts (the
// deck's) and the other shapes (the object model's).
struct Picked {
  std::vector<std::string> charts;
  std::vector<long long> items;
  bool operator==(const Picked&) const = default;
  bool holds(const plvmac_sim::Hit& h) const {
    return h.chart.empty() ? std::find(items.begin(), items.end(), h.item) != items.end()
                           : std::find(charts.begin(), charts.end(), h.chart) != charts.end();
  }
  // Adds the shape, or takes it out when it is already selected.
  void toggle(const plvmac_sim::Hit& h) {
    if (h.chart.empty()) {
      const auto at = std::find(items.begin(), items.end(), h.item);
      if (at == items.end())
        items.push_back(h.item);
      else
        items.erase(at);
    } else {
      const auto at = std::find(charts.begin(), charts.end(), h.chart);
      if (at == charts.end())
        charts.push_back(h.chart);
      else
        charts.erase(at);
    }
  }
};

Picked picked() {
  if (!g_deck || !g_vba) return {};
  return {g_deck->selection, g_deck->selected_shapes};
}

// PowerPoint selects: when that changes its selection, the VBA's selection
// event describes the slide and tells the library.
void pick(const Picked& next) {
  if (!g_deck || !g_vba || next == picked()) return;
  g_deck->selection = next.charts;
  g_deck->selected_shapes = next.items;
  (void)g_vba->selection_changed();
}

// PowerPoint's part in a press on the slide view that the library let
// through: the front-most shape under it is selected alone, unless the
// selection already holds it (so that a drag or a right press acts on the
// whole selection); Shift or Command adds the shape or takes it out again.
// A press on the bare slide, or on the pasteboard around it, drops the
// selection.
void powerpoint_press(const plvmac_event& e) {
  const bool right = e.type == PLVMAC_RIGHT_DOWN;
  if ((e.type != PLVMAC_LEFT_DOWN && !right) || e.window != g_win.number || !g_deck ||
      !g_win.in_view(e.x, e.y))
    return;
  const auto [sx, sy] = g_win.slide_point(e.x, e.y);
  const std::optional<plvmac_sim::Hit> hit = g_deck->shape_at(sx, sy);
  const bool adding = !right && (e.mods & (PLVMAC_SHIFT | PLVMAC_COMMAND)) != 0;
  Picked next = picked();
  if (!hit) {
    if (!adding) next = {};
  } else if (adding) {
    next.toggle(*hit);
  } else if (!next.holds(*hit)) {
    next = {};
    next.toggle(*hit);
  }
  pick(next);
}

// The charts and other shapes of the slide in view.
struct OnSlide {
  long long slide = 0;
  Picked shapes;
};
OnSlide on_slide() {
  OnSlide on;
  if (!g_deck) return on;
  on.slide = g_deck->slide().id;
  for (const auto& c : g_deck->slide().charts) on.shapes.charts.push_back(c.id);
  for (const auto& i : g_deck->slide().items) on.shapes.items.push_back(i.id);
  return on;
}

// After an undo or a redo PowerPoint selects the shapes the step brought
// back; a step that brought none back keeps the selection of what is still
// there. Another slide shown has nothing selected.
void select_restored(const OnSlide& before) {
  const OnSlide now = on_slide();
  if (now.slide != before.slide) return pick({});
  Picked back, kept;
  for (const auto& id : now.shapes.charts)
    if (!before.shapes.holds({id, 0})) back.charts.push_back(id);
  for (long long id : now.shapes.items)
    if (!before.shapes.holds({"", id})) back.items.push_back(id);
  if (back != Picked{}) return pick(back);
  const Picked was = picked();
  for (const auto& id : was.charts)
    if (now.shapes.holds({id, 0})) kept.charts.push_back(id);
  for (long long id : was.items)
    if (now.shapes.holds({"", id})) kept.items.push_back(id);
  pick(kept);
}

// PowerPoint takes back (or makes again) its last undo step; its undo
// manager posts the notice unless `quiet`, and PowerPoint selects what the
// step brought back. False when there was nothing to do.
bool edit_undo(bool redo, bool quiet = false) {
  if (!g_deck) return false;
  const OnSlide before = on_slide();
  const bool done = redo ? g_deck->redo() : g_deck->undo();
  if (done && !quiet)
    g_win.notify(redo ? "NSUndoManagerDidRedoChangeNotification"
                      : "NSUndoManagerDidUndoChangeNotification");
  if (done) select_restored(before);
  return done;
}

// PowerPoint's Undo and Redo buttons in the window's toolbar, above the
// slide view (window points, origin bottom-left).
struct Button {
  double x, y, w, h;
  bool contains(double px, double py) const {
    return px >= x && px <= x + w && py >= y && py <= y + h;
  }
};
constexpr Button kUndoButton{20, 805, 28, 20}, kRedoButton{52, 805, 28, 20};

// A main menu item chosen: its action runs, then the menu posts that it sent
// it, naming the item. 1 when the item has an action here.
int choose_menu_item(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kMainMenu))) return 0;
  if (index != kMenuUndo && index != kMenuRedo) return 0;
  (void)edit_undo(index == kMenuRedo);
  const MenuEntry& m = kMainMenu[index];
  const std::string sent = std::string("NSMenuDidSendActionNotification\t") + m.title + "\t" +
                           m.key + "\t" + std::to_string(m.mods);
  g_win.notify(sent.c_str());
  return 1;
}

// The web picker's panel. This PowerPoint has no web engine: its view
// loads the entry page and the scripts it names through the library's file
// requests, runs none of them, and posts only the messages a script plays
// ("wp-post"), as the page would.
struct WebView {
  void (*serve)(long, const char*) = nullptr;
  void (*message)(const char*, const char*) = nullptr;
  struct File {
    std::string url, type;
    int status = 0;
    std::size_t bytes = 0;
  };
  std::vector<File> files;
  std::vector<std::string> scripts, opened;
  bool visible = false;
  double frame[4] = {0, 0, 0, 0};
  long next_task = 1;
};
WebView g_web;
// The page messages the script's "wp-wait-message" lines have looked at.
std::size_t g_wp_message = 0;
std::vector<std::string> g_web_page_scripts;

// The library's text prompt panel as the window shows it, until the user
// answers it ("prompt-answer", "prompt-cancel") or the library orders it
// out.
struct Prompt {
  long id = 0;
  bool open = false;
  std::string title, prompt, text;
  double frame[4] = {}, label[4] = {}, field[4] = {}, ok[4] = {}, cancel[4] = {};
  void (*answer)(long, int, const char*) = nullptr;
  long shown = 0;
};
Prompt g_prompt;
// The system colour panel: open from the library's call until the script's
// user picks a colour or closes it.
struct ColourPanel {
  void (*closed)(int, const double*) = nullptr;
  std::string start = "-";
  long opened = 0;
};
ColourPanel g_colour;

void web_fetch(const std::string& url) {
  g_web.files.push_back({url, "", 0, 0});
  g_web.serve(g_web.next_task++, url.c_str());
}

void web_load(const char* url) {
  if (!g_web.serve || !url) return;
  const std::string entry = url;
  web_fetch(entry);
  // The scripts the page names, relative to the entry page.
  const auto& page = g_web.files.back();
  if (page.status != 200) return;
  const std::string base = entry.substr(0, entry.rfind('/') + 1);
  const std::vector<std::string> named = g_web_page_scripts;
  for (const auto& name : named) web_fetch(base + name);
}

const plvmac_host* host_table() {
  static const plvmac_host table = [] {
    plvmac_host t{};
    t.document_window = [] { return g_win.number; };
    t.slide_view = [](double f[4]) {
      f[0] = g_win.view_x;
      f[1] = g_win.view_y;
      f[2] = g_win.view_w;
      f[3] = g_win.view_h;
      return 1;
    };
    t.slide_layers = [](double* rects, int* hidden, int max) {
      double s[4], p[4];
      g_win.slide(s);
      g_win.pasteboard(p);
      const double all[4][4] = {{p[0], p[1], p[2], p[3]},
                                {s[0], s[1], s[2], s[3]},
                                {s[0] + 4, s[1] + 4, 49, 30},
                                {s[0] + 10, s[1] + 10, 100, 60}};
      const int hid[4] = {0, 0, 0, 1};
      int n = 0;
      for (; n < 4 && n < max; ++n) {
        for (int k = 0; k < 4; ++k) rects[n * 4 + k] = all[n][k];
        hidden[n] = hid[n];
      }
      return n;
    };
    t.backing_scale = [] { return g_win.backing; };
    t.left_button_down = [] { return g_win.left_down ? 1 : 0; };
    t.pointer = [](double xy[2]) {
      xy[0] = g_win.pointer_x;
      xy[1] = g_win.pointer_y;
    };
    t.overlay_display = [](const std::uint32_t* px, int w, int h) {
      g_win.overlay.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      g_win.overlay_w = w;
      g_win.overlay_h = h;
      ++g_win.overlay_paints;
    };
    t.set_cursor = [](const char* name) {
      g_win.cursor = name ? name : "arrow";
      ++g_win.cursor_sets;
    };
    t.show_tip = [](const char* text, double, double) {
      if (text) g_win.tips.push_back(text);
    };
    t.popup_menu = [](const char* items, double x, double y) -> long {
      std::ostringstream head;
      head << "at " << x << " " << y;
      g_win.menus.push_back(head.str());
      std::istringstream in(items ? items : "");
      for (std::string line; std::getline(in, line);) g_win.menus.push_back(line);
      // The user's choice is played once.
      const long chosen = g_win.menu_choice;
      g_win.menu_choice = -1;
      return chosen;
    };
    t.install_monitor = [](int (*h)(const plvmac_event*)) { g_win.monitor = h; };
    t.observe = [](void (*c)(const char*)) { g_win.observer = c; };
    t.run_macro = [](const char* name, int, double) -> long {
      return g_vba ? g_vba->run_macro(name ? name : "") : -609;  // connectionInvalid
    };
    t.main_menu = [](char* out, unsigned long cap) -> unsigned long {
      std::string text;
      for (const auto& m : kMainMenu)
        text += std::string(m.title) + "\t" + m.key + "\t" + std::to_string(m.mods) + "\n";
      if (cap == 0) return 0;
      const unsigned long n = std::min<unsigned long>(text.size(), cap - 1);
      std::memcpy(out, text.data(), n);
      out[n] = '\0';
      return n;
    };
    t.perform_menu_item = [](int index) { return choose_menu_item(index); };
    // The document window is the only window, and key.
    t.key_window = [] { return g_win.number; };
    t.accessibility_labels = [](double x, double y, char* out, unsigned long cap) -> unsigned long {
      // The Undo button's icon is hit first, the button is its parent; the
      // Redo button is hit itself.
      std::string text;
      if (kUndoButton.contains(x, y)) text = "Icon\nUndo\nQuick Access Toolbar\n";
      if (kRedoButton.contains(x, y)) text = "Redo\nQuick Access Toolbar\nToolbar\n";
      if (cap == 0) return 0;
      const unsigned long n = std::min<unsigned long>(text.size(), cap - 1);
      std::memcpy(out, text.data(), n);
      out[n] = '\0';
      return n;
    };
    t.web_create = [](double w, double h, const char* title, void (*serve)(long, const char*),
                      void (*message)(const char*, const char*)) {
      g_web.serve = serve;
      g_web.message = message;
      // The real engine's files are listed as the stand-in's are.
      if (plvmac_sim::web::active())
        return plvmac_sim::web::create(
            w, h, title,
            [](long task, const char* url) {
              g_web.files.push_back({url ? url : "", "", 0, 0});
              g_web.serve(task, url);
            },
            message);
      return 1;
    };
    t.web_load = [](const char* url) {
      if (plvmac_sim::web::active())
        plvmac_sim::web::load(url);
      else
        web_load(url);
    };
    t.web_eval = [](const char* script, void (*done)(const char*, const char*)) {
      g_web.scripts.push_back(script ? script : "");
      if (plvmac_sim::web::active())
        plvmac_sim::web::eval(script, done);
      else if (done)
        done(nullptr, "the simulated web view runs no scripts");
    };
    t.web_answer = [](long task, int status, const char* type, const char* body, unsigned long n) {
      if (plvmac_sim::web::active()) plvmac_sim::web::answer(task, status, type, body, n);
      if (g_web.files.empty()) return;
      g_web.files.back().status = status;
      g_web.files.back().type = type ? type : "";
      g_web.files.back().bytes = n;
      // The entry page names its scripts; the stand-in fetches them next.
      g_web_page_scripts.clear();
      const std::string text(body ? body : "", body ? n : 0);
      for (std::size_t at = text.find("src=\""); at != std::string::npos;
           at = text.find("src=\"", at + 5)) {
        const std::size_t end = text.find('"', at + 5);
        if (end != std::string::npos)
          g_web_page_scripts.push_back(text.substr(at + 5, end - at - 5));
      }
    };
    t.web_show = [](const double f[4]) {
      for (int i = 0; i < 4; ++i) g_web.frame[i] = f[i];
      g_web.visible = true;
      plvmac_sim::web::show(f);
    };
    t.web_hide = [] {
      g_web.visible = false;
      plvmac_sim::web::hide();
    };
    t.web_visible = [] { return g_web.visible ? 1 : 0; };
    t.web_drag = [] {};
    t.window_frame = [](double f[4]) {
      // The document window on a 1440 x 900 screen below its menu bar.
      f[0] = 100;
      f[1] = 60;
      f[2] = g_win.view_w;
      f[3] = g_win.view_h;
      return 1;
    };
    t.visible_frame = [](double f[4]) {
      f[0] = 0;
      f[1] = 0;
      f[2] = 1440;
      f[3] = 877;
      return 1;
    };
    t.ask_text = [](long id, const char* title, const char* prompt, const char* text,
                    const double frame[4], const double label[4], const double field[4],
                    const double ok[4], const double cancel[4],
                    void (*answer)(long, int, const char*)) {
      Prompt p;
      p.id = id;
      p.open = true;
      p.title = title ? title : "";
      p.prompt = prompt ? prompt : "";
      p.text = text ? text : "";
      for (int i = 0; i < 4; ++i) {
        p.frame[i] = frame[i];
        p.label[i] = label[i];
        p.field[i] = field[i];
        p.ok[i] = ok[i];
        p.cancel[i] = cancel[i];
      }
      p.answer = answer;
      p.shown = g_prompt.shown + 1;
      g_prompt = std::move(p);
      return 1;
    };
    t.ask_close = [](long id) {
      if (g_prompt.id == id) g_prompt.open = false;
    };
    t.open_url = [](const char* url) {
      g_web.opened.push_back(url ? url : "");
      return 1;
    };
    t.colour_panel = [](const double start[3], void (*closed)(int, const double*)) {
      g_colour.closed = closed;
      g_colour.start = "-";
      if (start) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", int(std::lround(start[0] * 255)),
                      int(std::lround(start[1] * 255)), int(std::lround(start[2] * 255)));
        g_colour.start = hex;
      }
      ++g_colour.opened;
      return 1;
    };
    t.contrast_colours = [](double rgba[20]) {
      // A light appearance: white window, black label, blue selection,
      // white selected text, grey disabled text.
      const double c[20] = {1, 1, 1, 1, 0, 0, 0, 1, 0, 0.35, 0.8, 1, 1, 1, 1, 1, 0, 0, 0, 0.5};
      for (int i = 0; i < 20; ++i) rgba[i] = c[i];
      return g_win.contrast ? 1 : 0;
    };
    // Kit panels are windows of their own on the display.
    namespace kw = plvmac_sim::kit_windows;
    t.kit_create = [](double w, double h, const char* title,
                      int (*input)(int, const plvmac_event*)) {
      kw::set_geometry(g_win.backing, 900);
      return kw::create(w, h, title ? title : "", input);
    };
    t.kit_frame = [](int panel, double f[4]) { return kw::frame(panel, f) ? 1 : 0; };
    t.kit_set_frame = [](int panel, const double f[4]) { kw::set_frame(panel, f); };
    t.kit_screen_frame = [](int, double f[4]) {
      const double screen[4] = {0, 0, 1440, 877};
      std::copy(screen, screen + 4, f);
      return 1;
    };
    t.kit_show = kw::show;
    t.kit_hide = kw::hide;
    t.kit_visible = [](int panel) { return kw::visible(panel) ? 1 : 0; };
    t.kit_display = kw::display;
    t.kit_drag = kw::drag;
    t.kit_nodes = kw::nodes;
    t.reduced_motion = [] { return g_win.reduced_motion ? 1 : 0; };
    return t;
  }();
  return &table;
}

// The overlay's last picture.
plvmac_sim::Image overlay_picture() {
  plvmac_sim::Image img;
  img.width = g_win.overlay_w;
  img.height = g_win.overlay_h;
  img.px = g_win.overlay;
  return img;
}

// The boxes (left, top, right, bottom in slide points) of what PowerPoint
// has selected on the slide in view.
std::vector<std::array<double, 4>> selected_boxes(const plvmac_sim::Deck& deck) {
  std::vector<std::array<double, 4>> out;
  for (const auto& c : deck.slide().charts)
    if (std::find(deck.selection.begin(), deck.selection.end(), c.id) != deck.selection.end())
      if (const auto box = plvmac_sim::covered(c.shapes())) out.push_back(*box);
  const auto& items = deck.selected_shapes;
  for (const auto& i : deck.slide().items)
    if (std::find(items.begin(), items.end(), i.id) != items.end())
      if (const auto box = plvmac_sim::covered(plvmac_sim::drawn(i))) out.push_back(*box);
  return out;
}

// The slide view as the window shows it: the pasteboard, the slide drawn at
// its zoom and scroll with PowerPoint's selection marks, and the overlay's
// last picture over both (its premultiplied colours composited as the
// window server does).
std::optional<plvmac_sim::Image> window_picture(const plvmac_sim::Deck& deck,
                                                const plvmac_sim::TextEditing& editing) {
  const double px = g_win.backing > 0 ? g_win.backing : 1;
  // A text PowerPoint edits in place shows as typed so far.
  const auto shapes =
      editing.on ? deck.shapes_editing(editing.chart, editing.key, editing.shape) : deck.shapes();
  const double scale = g_win.zoom * px;
  const auto slide = plvmac_sim::render(shapes, deck.page(scale));
  if (!slide) return std::nullopt;
  plvmac_sim::Image out;
  out.width = static_cast<int>(g_win.view_w * px);
  out.height = static_cast<int>(g_win.view_h * px);
  if (out.width <= 0 || out.height <= 0 || out.width > plvmac_sim::kMaxSide ||
      out.height > plvmac_sim::kMaxSide)
    return std::nullopt;
  out.px.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height),
                0xFFD8D8D8u);
  double r[4];
  g_win.slide(r);
  const long x0 = std::lround((r[0] - g_win.view_x) * px);
  const long y0 = std::lround((g_win.view_y + g_win.view_h - (r[1] + r[3])) * px);
  // PowerPoint draws what hangs off the slide on the pasteboard around it,
  // where the overlay takes presses on it too: the whole view is drawn over
  // the pasteboard's grey, without the slide's background, and the slide
  // itself is put over it as drawn on its own page.
  {
    std::vector<plvmac_sim::Shape> around;
    plvmac_sim::Shape board;
    board.name = "Pasteboard";
    board.x = board.y = -plvmac_sim::kMaxCoordinate / 2;
    board.w = board.h = plvmac_sim::kMaxCoordinate;
    board.fill = 0xD8D8D8;
    around.push_back(board);
    for (const auto& s : shapes)
      if (s.name != "Background") around.push_back(s);
    const plvmac_sim::Page view{-static_cast<double>(x0) / scale, -static_cast<double>(y0) / scale,
                                out.width / scale, out.height / scale, scale};
    if (const auto drawn = plvmac_sim::render(around, view))
      for (int y = 0; y < std::min(drawn->height, out.height); ++y)
        for (int x = 0; x < std::min(drawn->width, out.width); ++x)
          out.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                 static_cast<std::size_t>(x)] = drawn->at(x, y);
  }
  for (int y = 0; y < slide->height; ++y)
    for (int x = 0; x < slide->width; ++x) {
      const long wx = x0 + x, wy = y0 + y;
      if (wx < 0 || wy < 0 || wx >= out.width || wy >= out.height) continue;
      out.px[static_cast<std::size_t>(wy) * static_cast<std::size_t>(out.width) +
             static_cast<std::size_t>(wx)] = slide->at(x, y);
    }
  // PowerPoint's own selection, under the overlay: a thin line around each
  // selected shape with a handle at its corners and the middles of its sides.
  const auto fill = [&out](long x0, long y0, long x1, long y1, std::uint32_t colour) {
    for (long y = std::max(y0, 0L); y <= std::min<long>(y1, out.height - 1); ++y)
      for (long x = std::max(x0, 0L); x <= std::min<long>(x1, out.width - 1); ++x)
        out.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
               static_cast<std::size_t>(x)] = colour;
  };
  constexpr std::uint32_t kLine = 0xFF5B7FA6u, kHandle = 0xFFFFFFFFu;
  const long line = std::max(1L, std::lround(px)), half = std::lround(3 * px);
  for (const auto& b : selected_boxes(deck)) {
    const long l = x0 + std::lround(b[0] * scale), t = y0 + std::lround(b[1] * scale);
    const long r = x0 + std::lround(b[2] * scale), bo = y0 + std::lround(b[3] * scale);
    fill(l, t, r, t + line - 1, kLine);
    fill(l, bo - line + 1, r, bo, kLine);
    fill(l, t, l + line - 1, bo, kLine);
    fill(r - line + 1, t, r, bo, kLine);
    for (long hx : {l, (l + r) / 2, r})
      for (long hy : {t, (t + bo) / 2, bo}) {
        if (hx == (l + r) / 2 && hy == (t + bo) / 2) continue;
        fill(hx - half, hy - half, hx + half, hy + half, kLine);
        fill(hx - half + line, hy - half + line, hx + half - line, hy + half - line, kHandle);
      }
  }
  if (g_win.overlay_w == out.width && g_win.overlay_h == out.height) {
    for (std::size_t i = 0; i < out.px.size(); ++i) {
      const std::uint32_t o = g_win.overlay[i], b = out.px[i];
      const std::uint32_t keep = 255 - (o >> 24);
      std::uint32_t mixed = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t c = ((o >> shift) & 0xFF) + ((b >> shift) & 0xFF) * keep / 255;
        mixed |= std::min<std::uint32_t>(c, 255) << shift;
      }
      out.px[i] = mixed;
    }
  }
  return out;
}

// Hands one input event to the library's event monitor, stamped now; true
// when it lets the event go on to PowerPoint.
bool deliver(plvmac_event& e) {
  e.time_ms = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count()) /
              1000.0;
  const bool pass = g_win.monitor ? g_win.monitor(&e) != 0 : true;
  if (pass) powerpoint_press(e);
  return pass;
}

// The user's pointer at a slide point: the window takes the location and the
// button state, and the event goes to the library; true when it goes on.
bool deliver_at(int type, const std::pair<double, double>& at) {
  plvmac_event e{};
  e.window = g_win.number;
  e.clicks = 1;
  e.type = type;
  std::tie(e.x, e.y) = g_win.at(at.first, at.second);
  g_win.pointer_x = e.x;
  g_win.pointer_y = e.y;
  g_win.left_down = type == PLVMAC_LEFT_DOWN;
  return deliver(e);
}

// A slide point to click for a chart (see the "click" command); none when
// the chart or the named shape is not on the slide.
// A chart of the slide by id; "-" is the one added last (a chart just
// inserted, whose id the script cannot know).
plvmac_sim::DeckChart* chart_named(plvmac_sim::Deck& deck, const std::string& id) {
  if (id == "-") return deck.slide().charts.empty() ? nullptr : &deck.slide().charts.back();
  return deck.chart(id);
}

std::optional<std::pair<double, double>> click_point(plvmac_sim::Deck& deck, const std::string& id,
                                                     const std::string& where) {
  const plvmac_sim::DeckChart* chart = chart_named(deck, id);
  if (!chart) return std::nullopt;
  const auto box = plvmac_sim::extent(chart->shapes());
  if (!box) return std::nullopt;
  const auto [x0, y0, x1, y1] = *box;
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2, margin = 10;
  if (where == "center") return std::pair{mx, my};
  if (where == "outside-left") return std::pair{x0 - margin, my};
  if (where == "outside-right") return std::pair{x1 + margin, my};
  if (where == "outside-top") return std::pair{mx, y0 - margin};
  if (where == "outside-bottom") return std::pair{mx, y1 + margin};
  if (where == "inside-top-right") return std::pair{x1 - margin, y0 + margin};
  for (const auto& sh : chart->shapes()) {
    if (sh.name.rfind(where, 0) != 0) continue;
    // A text is clicked on its letters: a line aligned left or right leaves
    // the rest of its box empty.
    if (sh.kind == plvmac_sim::Kind::Text && sh.rotation == 0 && !sh.text.empty()) {
      const double w = std::min(plvmac_sim::measure_text(sh).width, sh.w);
      if (w > 0) {
        const double x = sh.align == 3   ? sh.x + sh.w - w / 2
                         : sh.align == 2 ? sh.x + sh.w / 2
                                         : sh.x + w / 2;
        return std::pair{x, sh.y + sh.h / 2};
      }
    }
    return std::pair{sh.x + sh.w / 2, sh.y + sh.h / 2};
  }
  // A part of a shape (one bar of a series drawn as one freeform): where
  // the helper said it is.
  if (auto it = chart->geometry.find(where); it != chart->geometry.end())
    return std::pair{it->second.x + it->second.w / 2, it->second.y + it->second.h / 2};
  return std::nullopt;
}

// The slide point at the centre of the first entry of a target map
// (`targets.txt`: a name, then a window rectangle x, y, width, height) whose
// name begins with `prefix`.
std::optional<std::pair<double, double>> target_point(const std::string& map,
                                                      const std::string& prefix) {
  std::istringstream in(map);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
    if (!(f >> name >> x >> y >> w >> h) || name.rfind(prefix, 0) != 0) continue;
    double r[4];
    g_win.slide(r);
    if (g_win.zoom <= 0) return std::nullopt;
    const double wx = x + w / 2, wy = y + h / 2;
    return std::pair{(wx - r[0]) / g_win.zoom, (r[1] + r[3] - wy) / g_win.zoom};
  }
  return std::nullopt;
}

// Modifier names of a script ("cmd,shift"); "-" for none.
unsigned mods_of(const std::string& text) {
  unsigned m = 0;
  std::istringstream in(text);
  for (std::string one; std::getline(in, one, ',');) {
    if (one == "cmd")
      m |= PLVMAC_COMMAND;
    else if (one == "shift")
      m |= PLVMAC_SHIFT;
    else if (one == "opt")
      m |= PLVMAC_OPTION;
    else if (one == "ctrl")
      m |= PLVMAC_CONTROL;
  }
  return m;
}

template <typename F>
bool find(void* h, const char* name, F& out) {
  out = reinterpret_cast<F>(::dlsym(h, name));
  return out != nullptr;
}

// The library built beside the program, whichever folder the build is in.
std::string default_lib() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return PLVMAC_LIB;
  return (self.parent_path() / PLVMAC_LIB).lexically_normal().string();
}

// Runs xdotool with these arguments (no shell), the panels' windows taking
// their events meanwhile; true when it ran and succeeded.
bool run_xdotool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = "xdotool";
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::execvp("xdotool", argv.data());
    ::_exit(127);
  }
  int st = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (::waitpid(pid, &st, WNOHANG) == 0) {
    plvmac_sim::kit_windows::pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
      return false;
    }
  }
  // The events it made are on their way to the windows.
  plvmac_sim::kit_windows::settle(3000);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// The kit panels' script commands ("kit-..."): the user opens, looks at and
// works the helper's native windows. False when one failed.
template <typename Drain>
bool kit_command(const std::string& cmd, const std::string& rest, const Lib& lib, Drain drain) {
  namespace kw = plvmac_sim::kit_windows;
  std::istringstream a(rest);
  if (cmd == "kit-open") {
    // The Settings ("st") or Connect AI agents ("ca") button of the ribbon.
    std::string verb;
    a >> verb;
    auto fn = verb == "st" ? lib.settings : verb == "ca" ? lib.connect_ai : nullptr;
    const long long r = fn ? fn() : -9;
    std::cout << "kit-open " << verb << " " << r << "\n";
    return fn != nullptr;
  }
  if (cmd == "kit-panels") {
    // Every panel: number, shown or hidden, a window or memory only, the
    // frame in screen points, the picture's pixels, pictures drawn, focus,
    // focus notices, where its window stands on the display, title.
    const auto all = kw::panels();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const auto& p = all[i];
      std::cout << "kit-panel " << i + 1 << " " << (p.visible ? "shown" : "hidden") << " "
                << (p.windowed ? "window" : "memory") << " " << p.frame[0] << " " << p.frame[1]
                << " " << p.frame[2] << " " << p.frame[3] << " " << p.width << "x" << p.height
                << " " << p.displays << " " << p.focus << " " << p.focus_posts << " " << p.at_x
                << "," << p.at_y << " " << p.title << "\n";
    }
    std::cout << "kit-panels " << all.size() << "\n";
    return true;
  }
  int panel = 0;
  a >> panel;
  if (cmd == "kit-nodes") {
    // The panel's accessibility elements as the library recorded them.
    const auto all = kw::panels();
    if (panel < 1 || panel > static_cast<int>(all.size())) return false;
    std::istringstream nodes(all[static_cast<std::size_t>(panel) - 1].nodes);
    for (std::string l; std::getline(nodes, l);)
      std::cout << "kit-node " << panel << " " << l << "\n";
    std::cout << "kit-nodes " << panel << " end\n";
    return true;
  }
  if (cmd == "kit-png" || cmd == "kit-shot") {
    // The library's picture (drawn with Cairo), or what the window shows,
    // read back from OpenGL.
    std::string path;
    a >> path;
    const auto img = cmd == "kit-png" ? kw::picture(panel) : kw::screenshot(panel);
    const bool ok = img && plvmac_sim::write_png(*img, path);
    std::cout << cmd << " " << panel << " " << (ok ? "written" : "failed") << "\n";
    return ok;
  }
  if (cmd == "kit-event") {
    // An event of the panel's view without the display: "move", "exit",
    // "click" (press and release), "down", "up" at view points; "key" with
    // the Mac key code and "shift"; "cancel"; "press" an element's index.
    std::string kind;
    double x = 0, y = 0;
    a >> kind;
    int taken = 0;
    if (kind == "key" || kind == "press") {
      int code = 0;
      std::string shift;
      a >> code >> shift;
      taken = kw::deliver(panel, kind == "key" ? PLVMAC_KEY_DOWN : PLVMAC_KIT_PRESS, 0, 0, code,
                          shift == "shift" ? unsigned{PLVMAC_SHIFT} : 0u);
    } else if (kind == "cancel" || kind == "exit") {
      taken = kw::deliver(panel, kind == "cancel" ? PLVMAC_KIT_CANCEL : PLVMAC_MOUSE_EXITED, -1, -1,
                          0, 0);
    } else {
      a >> x >> y;
      if (kind == "click" || kind == "down")
        taken = kw::deliver(panel, PLVMAC_LEFT_DOWN, x, y, 0, 0);
      if (kind == "click" || kind == "up") taken = kw::deliver(panel, PLVMAC_LEFT_UP, x, y, 0, 0);
      if (kind == "move") taken = kw::deliver(panel, PLVMAC_MOUSE_MOVED, x, y, 0, 0);
    }
    drain(20);
    std::cout << "kit-event " << panel << " " << kind << " " << taken << "\n";
    return true;
  }
  if (cmd == "kit-pointer") {
    // The user moves the mouse to a point of the panel's view and, with
    // "click", clicks there: real pointer events through xdotool.
    double x = 0, y = 0;
    std::string click;
    a >> x >> y >> click;
    const auto at = kw::display_point(panel, x, y);
    if (!at) {
      std::cout << "kit-pointer " << panel << " no window\n";
      return false;
    }
    std::vector<std::string> args{"mousemove", "--sync", std::to_string(at->first),
                                  std::to_string(at->second)};
    if (click == "click") args.insert(args.end(), {"click", "1"});
    const bool ok = run_xdotool(args);
    drain(20);
    std::cout << "kit-pointer " << panel << " " << at->first << " " << at->second << " "
              << (ok ? "done" : "failed") << "\n";
    return ok;
  }
  if (cmd == "kit-drag") {
    // The user presses at a point of the panel's view, moves the mouse by
    // (dx, dy) points and lets go: real pointer events through xdotool.
    double x = 0, y = 0, dx = 0, dy = 0;
    a >> x >> y >> dx >> dy;
    const auto at = kw::display_point(panel, x, y);
    const auto to = kw::display_point(panel, x + dx, y + dy);
    if (!at || !to) {
      std::cout << "kit-drag " << panel << " no window\n";
      return false;
    }
    const bool ok = run_xdotool({"mousemove", "--sync", std::to_string(at->first),
                                 std::to_string(at->second)}) &&
                    run_xdotool({"mousedown", "1"}) &&
                    run_xdotool({"mousemove", "--sync", std::to_string(to->first),
                                 std::to_string(to->second)}) &&
                    run_xdotool({"mouseup", "1"});
    drain(20);
    std::cout << "kit-drag " << panel << " " << (ok ? "done" : "failed") << "\n";
    return ok;
  }
  if (cmd == "kit-wait" || cmd == "kit-click") {
    // "kit-wait": until the panel has an element labelled with the rest of
    // the line (at most 30 s); "kit-click": the user clicks that element,
    // with real pointer events through xdotool.
    std::string label;
    std::getline(a >> std::ws, label);
    std::optional<std::pair<double, double>> centre;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!centre) {
      const auto all = kw::panels();
      if (panel >= 1 && panel <= static_cast<int>(all.size())) {
        const auto& p = all[static_cast<std::size_t>(panel) - 1];
        std::istringstream nodes(p.nodes);
        for (std::string l; std::getline(nodes, l) && !centre;) {
          std::vector<std::string> f;
          std::istringstream in(l);
          for (std::string one; std::getline(in, one, '\t');) f.push_back(one);
          if (f.size() < 8 || f[7] != label) continue;
          const double x = std::atof(f[3].c_str()), y = std::atof(f[4].c_str());
          const double w = std::atof(f[5].c_str()), h = std::atof(f[6].c_str());
          centre = std::pair{x - p.frame[0] + w / 2, p.frame[1] + p.frame[3] - (y + h) + h / 2};
        }
      }
      if (centre || cmd == "kit-click" || std::chrono::steady_clock::now() > until) break;
      drain(50);
    }
    if (cmd == "kit-wait") {
      std::cout << "kit-wait " << panel << " " << (centre ? "found" : "missing") << " " << label
                << "\n";
      return centre.has_value();
    }
    const auto at = centre ? kw::display_point(panel, centre->first, centre->second) : std::nullopt;
    const bool ok = at && run_xdotool({"mousemove", "--sync", std::to_string(at->first),
                                       std::to_string(at->second), "click", "1"});
    drain(20);
    std::cout << "kit-click " << panel << " " << (ok ? "done" : "failed") << " " << label << "\n";
    return ok;
  }
  if (cmd == "kit-keys") {
    // The user types keys (X key names) into the focused window.
    std::vector<std::string> args{"key", "--delay", "20"};
    for (std::string k; a >> k;) args.push_back(k);
    const bool ok = run_xdotool(args);
    drain(20);
    std::cout << "kit-keys " << panel << " " << (ok ? "done" : "failed") << "\n";
    return ok;
  }
  std::cerr << "unknown script command: " << cmd << "\n";
  return false;
}

int run_main(const std::vector<std::string>& args) {
  std::string lib_path = default_lib(), home, script;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lib" && i + 1 < args.size()) {
      lib_path = args[++i];
    } else if (args[i] == "--home" && i + 1 < args.size()) {
      home = args[++i];
    } else {
      script = args[i];
    }
  }
  auto text = slurp(script);
  if (script.empty() || !text) {
    std::cerr << (script.empty() ? kUsage : script + ": cannot be read\n");
    return 2;
  }
  if (!home.empty()) {
    // PowerPoint's sandbox: the home folder is its container's data folder.
    const std::string data = home + "/Library/Containers/com.microsoft.Powerpoint/Data";
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    ::setenv("HOME", data.c_str(), 1);
  }
  const char* h = std::getenv("HOME");
  const std::string folder = std::string(h ? h : "/tmp") + "/Plotvane";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  plvmac_sim::helper_modes::set_places(home.empty() ? std::string(h ? h : "/tmp") : home, folder);

  // The system's screen as the helper's follow thread lists it on the Mac.
  plvmac_sim::Screen screen(folder + "/screen.txt");
  ::setenv("PLV_SCREEN", screen.path().c_str(), 1);
  (void)screen.publish();
  g_screen = &screen;

  Lib lib;
  lib.handle = ::dlopen(lib_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib.handle || !find(lib.handle, "plvmac_set_cb", lib.set_cb) ||
      !find(lib.handle, "plvmac_attach", lib.attach) ||
      !find(lib.handle, "plvmac_detach", lib.detach) ||
      !find(lib.handle, "plvmac_run_main_queue", lib.run_queue) ||
      !find(lib.handle, "plvmac_wrote", lib.exports.wrote) ||
      !find(lib.handle, "plvmac_op_done", lib.exports.op_done)) {
    std::cerr << lib_path << ": " << (lib.handle ? "exports missing" : ::dlerror()) << "\n";
    return 2;
  }
  find(lib.handle, "plvmac_selected", lib.selected);
  find(lib.handle, "plvmac_insert", lib.exports.insert);
  find(lib.handle, "plvmac_sign_in_code", lib.exports.sign_in_code);
  find(lib.handle, "plvmac_insert_tip", lib.exports.insert_tip);
  find(lib.handle, "plvmac_excel", lib.exports.excel);
  find(lib.handle, "plvmac_xl_watch", lib.exports.xl_watch);
  find(lib.handle, "plvmac_open_sheet", lib.exports.open_sheet);
  find(lib.handle, "plvmac_tc_find", lib.exports.tc_find);
  find(lib.handle, "plvmac_tc_convert", lib.exports.tc_convert);
  find(lib.handle, "plvmac_tc_button", lib.exports.tc_button);
  find(lib.handle, "plvmac_tc_slide", lib.exports.tc_slide);
  find(lib.handle, "plvmac_selected", lib.exports.selected);
  find(lib.handle, "plvmac_insert_type", lib.insert_type);
  find(lib.handle, "plvmac_sign_in", lib.sign_in);
  find(lib.handle, "plvmac_signed_in", lib.signed_in);
  find(lib.handle, "plvmac_insert_from", lib.insert_from);
  find(lib.handle, "plvmac_settings", lib.settings);
  find(lib.handle, "plvmac_connect_ai", lib.connect_ai);
  find(lib.handle, "plvmac_enabled", lib.enabled);

  plvmac_sim::Deck deck;
  plvmac_sim::Vba vba(deck, folder, lib.exports);
  vba.ask_excel = excel_reply;
  g_vba = &vba;
  g_deck = &deck;
  auto describe = [&] {
    std::ofstream(folder + "/shapes.txt", std::ios::binary | std::ios::trunc) << deck.description();
  };
  // The user selects charts in PowerPoint; the VBA updates the slide
  // description and reports the change.
  auto select = [&](const std::string& id_list) {
    deck.selection.clear();
    deck.selected_shapes.clear();
    std::istringstream ids(id_list);
    for (std::string id; ids >> id;) deck.selection.push_back(id);
    describe();
    if (lib.selected) std::cout << "selected " << lib.selected(1) << "\n";
  };
  // PowerPoint selects the chart an insert just put on the slide, once the
  // insert is over (the selection change reaches the library afterwards).
  auto select_inserted = [&] {
    if (!vba.inserted.empty()) select(std::exchange(vba.inserted, std::string()));
  };
  auto drain_for = [&](double ms) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    do {
      lib.run_queue();
      select_inserted();
      plvmac_sim::kit_windows::pump();
      plvmac_sim::web::pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    lib.run_queue();
  };  // Runs the host until `done` holds or `ms` have passed; whether it holds.
  auto run_until = [&](double ms, const auto& done) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (!done() && std::chrono::steady_clock::now() < until) drain_for(5);
    return done();
  };
  // A step's time limit and the rest of its line ("<ms> <text>").
  const auto limit_and_text = [](const std::string& rest) {
    std::istringstream a(rest);
    double ms = 0;
    a >> ms;
    std::string text;
    std::getline(a >> std::ws, text);
    return std::pair<double, std::string>(ms, text);
  };

  std::istringstream lines(*text);
  std::string line;
  int status = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd.empty() || cmd[0] == '#') continue;
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (cmd == "cb") {
      lib.set_cb(rest == "off" ? nullptr : &vba_callback);
    } else if (cmd == "slide-size") {
      std::istringstream(rest) >> deck.width >> deck.height;
      g_win.slide_w = deck.width;
      g_win.slide_h = deck.height;
    } else if (cmd == "write") {
      auto w = slurp(rest);
      const plv_base::Status applied =
          w ? deck.apply(*w) : plv_base::Status(rest + ": cannot be read");
      // The user's own change is an undo step of its own.
      deck.close_step();
      std::cout << "write " << (applied.ok() ? "applied" : "refused: " + applied.error()) << "\n";
    } else if (cmd == "attach") {
      std::cout << "attach " << lib.attach(std::atof(rest.c_str())) << "\n";
    } else if (cmd == "detach") {
      std::cout << "detach " << lib.detach() << "\n";
    } else if (cmd == "select") {
      select(rest);
    } else if (cmd == "tc-chart") {
      // A chart of the other add-in on the slide: "tc-chart NAME\tX\tY\tW\tH\tDECK",
      // drawn as the grey box PowerPoint shows it as here, its saved deck the
      // copy the VBA hands the bridge.
      std::vector<std::string> f;
      std::istringstream parts(rest);
      for (std::string one; std::getline(parts, one, '\t');) f.push_back(one);
      if (f.size() < 6) {
        std::cout << "tc-chart refused: NAME, X, Y, W, H and DECK\n";
      } else {
        plvmac_sim::Vba::TcChart c;
        c.name = f[0];
        c.x = std::atof(f[1].c_str()), c.y = std::atof(f[2].c_str());
        c.w = std::atof(f[3].c_str()), c.h = std::atof(f[4].c_str());
        c.deck = f[5];
        vba.tc_chart = c;
        plvmac_sim::Item box;
        box.id = deck.slide().next_shape++;
        box.name = c.name;
        box.preset = "rect";
        box.x = c.x, box.y = c.y, box.w = c.w, box.h = c.h;
        box.fill = "#E7E6E6";
        box.line = "#7F7F7F";
        box.line_weight = 1;
        box.z = deck.slide().next_z++;
        box.anchor = "middle";
        box.align = "center";
        box.size = 14;
        box.set_text("think-cell chart");
        deck.slide().items.push_back(box);
        std::cout << "tc-chart " << c.name << "\n";
      }
    } else if (cmd == "tc-select") {
      const long long shown = vba.tc_select();
      drain_for(0);
      std::cout << "tc-select " << shown << "\n";
    } else if (cmd == "tc-log") {
      for (const auto& l : vba.tc_log) std::cout << "tc " << l << "\n";
      vba.tc_log.clear();
    } else if (cmd == "select-until") {
      // The user selects the charts again and again, as one does when the
      // first click seems to do nothing, until the bridge's event log gets
      // the text in a record written from now on (or the time is up):
      // "select-until <ms> <ids> -- <text>". Between selections the host runs
      // for a moment.
      std::istringstream a(rest);
      double ms = 0;
      a >> ms;
      std::string tail;
      std::getline(a >> std::ws, tail);
      // No ids ("select-until <ms> -- <text>") selects nothing in PowerPoint.
      tail = " " + tail;
      const auto cut = tail.find(" -- ");
      const std::string ids = cut == std::string::npos ? tail : tail.substr(0, cut);
      const std::string want = cut == std::string::npos ? std::string() : tail.substr(cut + 4);
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
      const std::size_t from =
          cmd == "wait-log-any" ? 0 : slurp(folder + "/events.jsonl").value_or("").size();
      bool seen = false;
      while (!seen && !want.empty()) {
        select(ids);
        const std::string log = slurp(folder + "/events.jsonl").value_or("");
        seen = (cmd == "wait-log-any" || log.size() > from) &&
               log.find(want, from) != std::string::npos;
        if (seen || std::chrono::steady_clock::now() >= until) break;
        drain_for(100);
      }
      std::cout << "select-until " << (seen ? "seen" : "missing") << "\n";
      if (!seen) status = 1;
    } else if (cmd == "script-answer") {
      g_script_answer = unescape_tabs(rest);
      g_run_scripts = false;
    } else if (cmd == "ribbon-switch") {
      // The ribbon's on/off switch: "0" off, "1" on, "?" asks.
      const long long n = rest == "?" ? -1 : rest == "1" ? 1 : 0;
      const long long now = lib.enabled ? lib.enabled(n) : -9;
      std::cout << "ribbon-switch " << now << "\n";
      // The library skipped every slide refresh while the add-in was off:
      // switched on again, the VBA describes the slide and tells the
      // library, so the charts take their clicks again at once rather
      // than after the next selection change.
      if (n == 1 && now == 1) {
        describe();
        if (lib.selected) (void)lib.selected(1);
      }
    } else if (cmd == "script-run") {
      // The start script's handlers run the helper as the add-in's script does.
      g_run_scripts = rest == "on";
    } else if (cmd == "new-slide") {
      // The user adds a slide and goes to it; PowerPoint reports the new
      // selection (none) and the VBA describes the slide.
      deck.slides.emplace_back();
      deck.slides.back().id = deck.slides[deck.slides.size() - 2].id + 1;
      deck.current = deck.slides.size() - 1;
      select("");
    } else if (cmd == "cat") {
      // A file of the add-in folder, line by line.
      std::istringstream file(slurp(folder + "/" + rest).value_or(""));
      for (std::string l; std::getline(file, l);) std::cout << "cat " << rest << " " << l << "\n";
      std::cout << "cat " << rest << " end\n";
    } else if (cmd == "describe") {
      describe();
    } else if (cmd == "wait") {
      drain_for(std::atof(rest.c_str()));
    } else if (cmd == "wait-file") {
      // Runs the host until a file exists (or the time is up), as PowerPoint
      // runs while the user watches another program: "wait-file <ms> <path>".
      std::istringstream a(rest);
      double ms = 0;
      std::string path;
      a >> ms >> path;
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
      bool seen = false;
      while (!seen && std::chrono::steady_clock::now() < until) {
        drain_for(5);
        seen = std::filesystem::exists(path, ec);
      }
      std::cout << "wait-file " << (seen ? "seen" : "missing") << "\n";
      if (!seen) status = 1;
    } else if (cmd == "wait-log" || cmd == "wait-log-any") {
      // Runs the host until the bridge's event log gets the text in a record
      // written from now on (or the time is up): "wait-log <ms> <text>".
      // "wait-log-any" also counts records already written: a request that
      // runs the host while it waits for its answer (an "mcp" line) can let
      // the awaited record land before this line starts.
      std::istringstream a(rest);
      double ms = 0;
      a >> ms;
      std::string want;
      std::getline(a >> std::ws, want);
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
      bool seen = false;
      const std::size_t from =
          cmd == "wait-log-any" ? 0 : slurp(folder + "/events.jsonl").value_or("").size();
      while (!seen && std::chrono::steady_clock::now() < until) {
        drain_for(5);
        const std::string log = slurp(folder + "/events.jsonl").value_or("");
        seen = (cmd == "wait-log-any" || log.size() > from) &&
               log.find(want, from) != std::string::npos;
      }
      std::cout << "wait-log " << (seen ? "seen" : "missing") << "\n";
      if (!seen) status = 1;
    } else if (cmd == "mcp") {
      // An AI client's request, with TAB written as \t in the script.
      std::string req;
      for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 't') {
          req += '\t';
          ++i;
        } else {
          req += rest[i];
        }
      }
      // The MCP server waits 30 s for an answer; a loaded machine starting
      // the data sheet for a relayed operation may take a while.
      Client client(folder + "/helper.sock");
      auto answer = client.ask(req, 30000, [&] { lib.run_queue(); });
      std::string shown = answer.value_or("none");
      while (!shown.empty() && shown.back() == '\n') shown.pop_back();
      std::cout << "mcp " << shown << "\n";
    } else if (cmd == "place") {
      // "place <id> <left> <top> <document.json>": the add-in puts a chart
      // on the slide with its top-left shape at a known place. The running
      // helper plans it, as for a chart inserted there: loaded at the place,
      // then written in full.
      std::istringstream a(rest);
      std::string id, left, top, file;
      a >> id >> left >> top >> file;
      auto doc = slurp(file);
      std::string why = doc ? "" : file + ": cannot be read";
      std::string flat;
      for (char c : doc.value_or(""))
        if (c != '\n' && c != '\r') flat += c;
      Client client(folder + "/helper.sock");
      const auto loaded = doc ? client.ask("load\t" + id + "\t" + left + "\t" + top + "\t" + flat,
                                           10000, [&] { lib.run_queue(); })
                              : std::nullopt;
      std::string version;
      if (loaded && loaded->rfind("V\t", 0) == 0)
        version = loaded->substr(2, loaded->find('\n') - 2);
      else if (why.empty())
        why = "the helper did not load it: " + loaded.value_or("no answer").substr(0, 200);
      if (why.empty()) {
        const auto write =
            client.ask("redraw\t" + id + "\t" + version, 10000, [&] { lib.run_queue(); });
        if (auto applied = write ? deck.apply(*write) : plv_base::Status("no answer");
            !applied.ok())
          why = applied.error();
      }
      deck.close_step();
      std::cout << "place " << (why.empty() ? "applied" : "refused: " + why) << "\n";
      if (!why.empty()) status = 1;
    } else if (cmd == "kill-helper") {
      // The helper the bridge started last, as its log names it, dies.
      const std::string log = slurp(folder + "/events.jsonl").value_or("");
      const std::string key = "\"ev\":\"helper_start\",";
      long pid = 0;
      for (auto at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        auto p = log.find("\"pid\":", at);
        if (p != std::string::npos) pid = std::atol(log.c_str() + p + 6);
      }
      const bool killed = pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
      std::cout << "kill-helper " << (killed ? "killed" : "none") << "\n";
    } else if (cmd == "png") {
      auto image = plvmac_sim::render(deck.shapes(), deck.page(1));
      const bool ok = image && plvmac_sim::write_png(*image, rest);
      std::cout << "png " << (ok ? "written" : "failed") << "\n";
      if (!ok) status = 1;
    } else if (cmd == "view") {
      std::istringstream(rest) >> g_win.view_x >> g_win.view_y >> g_win.view_w >> g_win.view_h;
      g_win.notify("NSViewFrameDidChangeNotification");
    } else if (cmd == "contrast") {
      g_win.contrast = rest == "on";
      g_win.notify("NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification");
    } else if (cmd == "zoom" || cmd == "backing" || cmd == "pan") {
      std::istringstream a(rest);
      if (cmd == "zoom") a >> g_win.zoom;
      if (cmd == "backing") a >> g_win.backing;
      if (cmd == "pan") a >> g_win.pan_x >> g_win.pan_y;
      g_win.notify(cmd == "backing" ? "NSWindowDidChangeBackingPropertiesNotification"
                                    : "NSViewBoundsDidChangeNotification");
    } else if (cmd == "down" || cmd == "drag" || cmd == "up" || cmd == "move" ||
               cmd == "right-down" || cmd == "right-up" || cmd == "key" || cmd == "flags") {
      // User input at a slide point: "down <x> <y> [mods] [clicks]" (or
      // "down @<target> [mods] [clicks]");
      // "key <code> [mods]"; "flags <mods>".
      std::istringstream a(rest);
      plvmac_event e{};
      e.window = g_win.number;
      e.clicks = 1;
      std::string mods = "-";
      if (cmd == "key") {
        a >> e.key >> mods;
        e.type = PLVMAC_KEY_DOWN;
      } else if (cmd == "flags") {
        a >> mods;
        e.type = PLVMAC_FLAGS_CHANGED;
      } else {
        // "@<target>" for the two numbers: the middle of the first entry of
        // targets.txt whose name begins with <target> ("@xl-marker").
        double sx = 0, sy = 0;
        std::string first;
        a >> first;
        if (first.rfind("@", 0) == 0) {
          const auto at =
              target_point(slurp(folder + "/targets.txt").value_or(""), first.substr(1));
          if (!at) {
            std::cout << cmd << " " << first << " none\n";
            status = 1;
            continue;
          }
          std::tie(sx, sy) = *at;
        } else {
          sx = std::atof(first.c_str());
          a >> sy;
        }
        a >> mods >> e.clicks;
        if (e.clicks < 1) e.clicks = 1;
        std::tie(e.x, e.y) = g_win.at(sx, sy);
        g_win.pointer_x = e.x;
        g_win.pointer_y = e.y;
        e.type = cmd == "down"         ? PLVMAC_LEFT_DOWN
                 : cmd == "drag"       ? PLVMAC_LEFT_DRAGGED
                 : cmd == "up"         ? PLVMAC_LEFT_UP
                 : cmd == "move"       ? PLVMAC_MOUSE_MOVED
                 : cmd == "right-down" ? PLVMAC_RIGHT_DOWN
                                       : PLVMAC_RIGHT_UP;
        if (cmd == "down") g_win.left_down = true;
        if (cmd == "up") g_win.left_down = false;
      }
      e.mods = mods_of(mods);
      const bool pass = deliver(e);
      std::cout << cmd << " " << (pass ? "pass" : "swallow") << "\n";
      // A Command-V the library lets through is PowerPoint's own paste of
      // what its clipboard holds; it selects what it pasted.
      if (pass && e.type == PLVMAC_KEY_DOWN && e.key == 9 && (e.mods & PLVMAC_COMMAND) &&
          !(e.mods & PLVMAC_OPTION) && vba.paste() == 1)
        select_inserted();
    } else if (cmd == "grab") {
      // "grab <handle> <dx> <dy> [<png>]": the user moves the pointer onto a
      // handle the overlay shows (the first entry of targets.txt whose name
      // begins with "shared-<handle>"), presses, drags it by (dx, dy) slide
      // points in four steps and lets go; <png> is the overlay's picture
      // while the button is still down. The cursor is reported over the handle, during
      // the drag and right after the release.
      std::istringstream a(rest);
      std::string name, during_png;
      double dx = 0, dy = 0;
      a >> name >> dx >> dy >> during_png;
      const auto at = target_point(slurp(folder + "/targets.txt").value_or(""), "shared-" + name);
      if (!at) {
        std::cout << "grab " << name << " none\n";
        status = 1;
      } else {
        auto send = [&](int type, double sx, double sy) {
          plvmac_event e{};
          e.window = g_win.number;
          e.clicks = 1;
          e.type = type;
          std::tie(e.x, e.y) = g_win.at(sx, sy);
          g_win.pointer_x = e.x;
          g_win.pointer_y = e.y;
          if (type == PLVMAC_LEFT_DOWN) g_win.left_down = true;
          if (type == PLVMAC_LEFT_UP) g_win.left_down = false;
          (void)deliver(e);
          // The host runs between the user's events; after the release the
          // script decides when it runs next.
          if (type != PLVMAC_LEFT_UP) lib.run_queue();
        };
        send(PLVMAC_MOUSE_MOVED, at->first, at->second);
        const std::string over = g_win.cursor;
        send(PLVMAC_LEFT_DOWN, at->first, at->second);
        for (int step = 1; step <= 4; ++step)
          send(PLVMAC_LEFT_DRAGGED, at->first + dx * step / 4, at->second + dy * step / 4);
        const std::string during = g_win.cursor;
        if (!during_png.empty() && !plvmac_sim::write_png(overlay_picture(), during_png))
          status = 1;
        send(PLVMAC_LEFT_UP, at->first + dx, at->second + dy);
        std::cout << "grab " << name << " over " << over << " during " << during << " released "
                  << g_win.cursor << "\n";
      }
    } else if (cmd == "click" || cmd == "right-click" || cmd == "point") {
      // "click <id> <where>": the user clicks a chart of the slide where it
      // is drawn: "center" of its shapes, 10 points "outside-left",
      // "outside-top", "outside-right" or "outside-bottom" of them or
      // "inside-top-right" of their corner (the chart's background), the
      // centre of its first shape whose name begins with <where> (of a
      // text's letters, where they stand in its box), or else
      // of the part of that name in the chart's last written geometry.
      // "click @<target>" clicks the middle of a target of targets.txt, such
      // as the Excel link's marker ("click @xl-marker"). "point" only moves
      // the pointer there; "right-click" moves there first, as a hand on a
      // mouse does, and presses the right button.
      std::istringstream a(rest);
      std::string id, where;
      a >> id >> where;
      if (id.rfind("@", 0) == 0) where = id;
      const auto at = id.rfind("@", 0) == 0
                          ? target_point(slurp(folder + "/targets.txt").value_or(""), id.substr(1))
                          : click_point(deck, id, where);
      if (!at) {
        std::cout << cmd << " " << where << " none\n";
        status = 1;
      } else {
        bool pass = true;
        const std::vector<int> types =
            cmd == "point" ? std::vector<int>{PLVMAC_MOUSE_MOVED}
            : cmd == "right-click"
                ? std::vector<int>{PLVMAC_MOUSE_MOVED, PLVMAC_RIGHT_DOWN, PLVMAC_RIGHT_UP}
                : std::vector<int>{PLVMAC_LEFT_DOWN, PLVMAC_LEFT_UP};
        for (int type : types) pass = deliver_at(type, *at) && pass;
        std::cout << cmd << " " << where << " " << at->first << " " << at->second << " "
                  << (pass ? "pass" : "swallow") << "\n";
      }
    } else if (cmd == "undo" || cmd == "redo") {
      // The user presses Command-Z (Command-Shift-Z to redo) in the
      // document window: the library's event monitor sees the key first,
      // then PowerPoint takes its step back.
      plvmac_event e{};
      e.window = g_win.number;
      e.type = PLVMAC_KEY_DOWN;
      e.key = 6;
      e.mods = unsigned{PLVMAC_COMMAND} | (cmd == "redo" ? unsigned{PLVMAC_SHIFT} : 0u);
      const bool pass = deliver(e);
      const bool done = pass && edit_undo(cmd == "redo");
      std::cout << cmd << " " << (pass ? "pass" : "swallow") << " " << (done ? "done" : "nothing")
                << "\n";
    } else if (cmd == "toolbar-undo" || cmd == "toolbar-redo") {
      // The user presses PowerPoint's Undo (or Redo) toolbar button, holds
      // it for a moment and lets go over it; then PowerPoint runs the step.
      // "quiet": its undo manager posts no notice of the step.
      const bool redo = cmd == "toolbar-redo";
      const Button& b = redo ? kRedoButton : kUndoButton;
      plvmac_event e{};
      e.window = g_win.number;
      e.clicks = 1;
      e.x = g_win.pointer_x = b.x + b.w / 2;
      e.y = g_win.pointer_y = b.y + b.h / 2;
      e.type = PLVMAC_LEFT_DOWN;
      g_win.left_down = true;
      const bool pass = deliver(e);
      drain_for(100);
      e.type = PLVMAC_LEFT_UP;
      g_win.left_down = false;
      (void)deliver(e);
      const bool done = edit_undo(redo, rest == "quiet");
      std::cout << cmd << " " << (pass ? "pass" : "swallow") << " " << (done ? "done" : "nothing")
                << "\n";
    } else if (cmd == "menu-undo" || cmd == "menu-redo") {
      // The user chooses Edit > Undo (or Redo) from the menu bar.
      std::cout << cmd << " " << choose_menu_item(cmd == "menu-redo" ? kMenuRedo : kMenuUndo)
                << "\n";
    } else if (cmd == "undo-steps") {
      // PowerPoint's undo stack: steps to undo, steps to redo, steps closed.
      std::cout << "undo-steps " << deck.undo_depth() << " " << deck.redo_depth() << " "
                << deck.steps_closed() << "\n";
    } else if (cmd == "sign-in") {
      // The ribbon's "Sign in" button.
      std::cout << "sign-in " << (lib.sign_in ? lib.sign_in() : -9) << "\n";
    } else if (cmd == "signed-in") {
      std::cout << "signed-in " << (lib.signed_in ? lib.signed_in() : -9) << "\n";
    } else if (cmd == "wait-signed-in") {
      // Runs the host until operation 19 reports the state (or the time is
      // up): "wait-signed-in <ms> <state>".
      std::istringstream a(rest);
      double ms = 0;
      long long want = 1;
      a >> ms >> want;
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
      while (vba.ribbon.state != want && std::chrono::steady_clock::now() < until) drain_for(20);
      std::cout << "wait-signed-in " << (vba.ribbon.state == want ? "seen" : "missing") << "\n";
      if (vba.ribbon.state != want) status = 1;
    } else if (cmd == "ribbon") {
      std::cout << "ribbon " << vba.ribbon.state << " code=" << vba.ribbon.code
                << " tip=" << vba.ribbon.tip << "\n";
    } else if (cmd == "insert") {
      // The ribbon's insert button, with a chart type chosen from its menu
      // ("insert <type>") or none ("insert"): the bridge asks the VBA to
      // insert (operation 3), which calls back into the bridge.
      if (lib.insert_type) lib.insert_type(rest.c_str());
      const long long r = vba.call(3, 0);
      std::cout << "insert " << r << "\n";
      select_inserted();
      if (r != 1) status = 1;
    } else if (cmd == "clock") {
      // Time passes for the library's timers without waiting for it:
      // "clock <ms>" moves its clock on.
      static double offset = 0;
      offset += std::atof(rest.c_str());
      ::setenv("PLVMAC_CLOCK_OFFSET_MS", std::to_string(offset).c_str(), 1);
      lib.run_queue();
      std::cout << "clock " << offset << "\n";
    } else if (cmd == "insert-from") {
      // The ribbon's "New chart" gallery button.
      std::cout << "insert-from " << (lib.insert_from ? lib.insert_from() : -9) << "\n";
    } else if (cmd == "wp-post") {
      // The page posts a message to the handler "plv" (JSON text).
      if (g_web.message) g_web.message("plvpicker", rest.c_str());
      lib.run_queue();
      std::cout << "wp-post " << (g_web.message ? "sent" : "no page") << "\n";
    } else if (cmd == "web-engine" || cmd == "wp-eval" || cmd == "wp-click" || cmd == "wp-png" ||
               cmd == "wp-wait") {
      // The picker's page in the real web engine (under a display).
      if (cmd == "web-engine") {
        // Chosen before the picker is first opened: "web-engine" starts the
        // engine, and the picker's view is then a real web view.
        std::string why;
        const bool on = plvmac_sim::web::start(why);
        std::cout << "web-engine " << (on ? "on" : "off " + why) << "\n";
        if (!on) status = 1;
      } else if (cmd == "wp-eval") {
        // "wp-eval <script>": its result's text form, or its error.
        std::string out;
        const bool ok = plvmac_sim::web::eval_wait(rest, 10000, out);
        lib.run_queue();
        std::cout << "wp-eval " << (ok ? "result " : "error ") << out << "\n";
      } else if (cmd == "wp-wait") {
        // "wp-wait <ms> <script>": runs the host until the script is true in
        // the page, or the time is up.
        std::istringstream a(rest);
        double ms = 0;
        a >> ms;
        std::string script;
        std::getline(a >> std::ws, script);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
        bool seen = false;
        std::string out;
        while (!seen && std::chrono::steady_clock::now() < until) {
          seen = plvmac_sim::web::eval_wait("!!(" + script + ")", 2000, out) && out == "true";
          if (!seen) drain_for(20);
        }
        std::cout << "wp-wait " << (seen ? "seen" : "missing") << "\n";
        if (!seen) status = 1;
      } else if (cmd == "wp-click") {
        // "wp-click <text>": the user clicks the middle of the page's button
        // with that text, through the window system.
        std::string out;
        plv_json::Value label = rest;
        bool ok = plvmac_sim::web::eval_wait(
            "(() => { const b = [...document.querySelectorAll('button')].find(e => "
            "e.textContent === " +
                plv_json::dump(label) +
                "); if (!b) return ''; "
                "const r = b.getBoundingClientRect(); "
                "return (r.left + r.width / 2) + ' ' + (r.top + r.height / 2); })()",
            10000, out);
        double x = -1, y = -1;
        std::istringstream(out) >> x >> y;
        ok = ok && x >= 0 && y >= 0 && plvmac_sim::web::click(x, y);
        drain_for(50);
        std::cout << "wp-click " << (ok ? "clicked" : "none") << "\n";
        if (!ok) status = 1;
      } else {
        // "wp-png <path>": what the page's view shows.
        std::string why;
        const bool ok = plvmac_sim::web::snapshot(rest, 10000, why);
        std::cout << "wp-png " << (ok ? "written" : "failed " + why) << "\n";
        if (!ok) status = 1;
      }
    } else if (cmd == "wp-wait-message") {
      // "wp-wait-message <ms> <text>": runs the host until the page hands
      // the library a message whose JSON form holds the text, after the one
      // the previous such line found (so a script can wait for the messages
      // it posted in order, each handled by then).
      const auto [ms, want] = limit_and_text(rest);
      bool seen = false;
      const bool found = run_until(ms, [&, &want = want] {
        for (; !seen && g_wp_message < plvmac_sim::web::message_count(); ++g_wp_message)
          seen = plvmac_sim::web::message_at(g_wp_message).find(want) != std::string::npos;
        return seen;
      });
      std::cout << "wp-wait-message " << (found ? "seen" : "missing") << "\n";
      if (!found) status = 1;
    } else if (cmd == "wp-page-wait") {
      // "wp-page-wait <ms> shown|hidden": runs the host until the picker's
      // panel shows or is hidden.
      const auto [ms, want] = limit_and_text(rest);
      const bool seen =
          run_until(ms, [&, &want = want] { return (g_web.visible ? "shown" : "hidden") == want; });
      std::cout << "wp-page-wait " << (seen ? "seen" : "missing") << "\n";
      if (!seen) status = 1;
    } else if (cmd == "wait-call") {
      // "wait-call <ms> <op>": runs the host until the library has called the
      // VBA with that operation (a queued call runs on a later turn).
      const auto [ms, op] = limit_and_text(rest);
      const long long want = std::atoll(op.c_str());
      const bool seen = run_until(ms, [&] {
        return std::any_of(vba.calls.begin(), vba.calls.end(),
                           [&](const auto& call) { return call.first == want; });
      });
      std::cout << "wait-call " << (seen ? "seen" : "missing") << "\n";
      if (!seen) status = 1;
    } else if (cmd == "wp-page") {
      // What the page's view got: its files, the scripts run in it, the
      // links opened, and whether the panel shows and where.
      for (const auto& f : g_web.files)
        std::cout << "wp-file " << f.url << " " << f.status << " " << f.type << " " << f.bytes
                  << "\n";
      for (const auto& sc : g_web.scripts) std::cout << "wp-script " << sc << "\n";
      for (const auto& u : g_web.opened) std::cout << "wp-opened " << u << "\n";
      std::cout << "wp-page " << (g_web.visible ? "shown" : "hidden") << " " << g_web.frame[0]
                << " " << g_web.frame[1] << " " << g_web.frame[2] << " " << g_web.frame[3] << "\n";
    } else if (cmd.rfind("kit-", 0) == 0) {
      if (!kit_command(cmd, rest, lib, drain_for)) status = 1;
    } else if (cmd == "charts") {
      std::cout << "charts";
      for (const auto& c : deck.slide().charts) std::cout << " " << c.id;
      std::cout << "\n";
    } else if (cmd == "cursor") {
      std::cout << "cursor " << g_win.cursor << " " << g_win.cursor_sets << "\n";
    } else if (cmd == "menu-choice") {
      std::istringstream(rest) >> g_win.menu_choice;
    } else if (cmd == "menus") {
      for (const auto& m : g_win.menus) std::cout << "menu " << m << "\n";
    } else if (cmd == "tips") {
      std::cout << "tips";
      for (const auto& t : g_win.tips) std::cout << " " << t;
      std::cout << "\n";
    } else if (cmd == "overlay-png") {
      // The overlay's last picture, as the window composites it.
      const plvmac_sim::Image img = overlay_picture();
      const bool ok = img.width > 0 && img.height > 0 && plvmac_sim::write_png(img, rest);
      std::cout << "overlay-png " << (ok ? "written" : "failed") << " " << img.width << "x"
                << img.height << "\n";
      if (!ok) status = 1;
    } else if (cmd == "window-png") {
      // What the user sees: the slide view with the slide at its place and
      // zoom, PowerPoint's own selection on it, and the overlay's picture
      // composited over both.
      const auto image = window_picture(deck, vba.text);
      const bool ok = image && plvmac_sim::write_png(*image, rest);
      std::cout << "window-png " << (ok ? "written" : "failed") << "\n";
      if (!ok) status = 1;
    } else if (cmd == "shapes") {
      // A chart's shapes as PowerPoint holds them: name and box in slide
      // points, to the ten-thousandth of a point the shape lines give.
      if (const auto* c = chart_named(deck, rest))
        for (const auto& sh : c->shapes()) {
          std::ostringstream line;
          line << std::setprecision(10) << "shape " << rest << " " << sh.name << " " << sh.x << " "
               << sh.y << " " << sh.w << " " << sh.h << "\n";
          std::cout << line.str();
        }
      std::cout << "shapes " << rest << " end\n";
    } else if (cmd == "shape-lines") {
      // "shape-lines <id> <path>": the chart's shape lines as PowerPoint
      // holds them, back to front, written to a file so that a test can
      // draw them one by one and see which is painted on top where.
      std::istringstream a(rest);
      std::string id, path;
      a >> id >> path;
      bool ok = false;
      if (const auto* c = chart_named(deck, id); c && !path.empty()) {
        std::ofstream f(path, std::ios::trunc);
        for (const auto& n : c->order)
          if (auto it = c->lines.find(n); it != c->lines.end()) f << it->second << "\n";
        ok = static_cast<bool>(f);
      }
      std::cout << "shape-lines " << (ok ? "written" : "failed") << "\n";
      if (!ok) status = 1;
    } else if (cmd == "parts") {
      // Where the helper last said a chart's parts are: id and box in slide
      // points.
      if (const auto* c = chart_named(deck, rest))
        for (const auto& [id, b] : c->geometry)
          std::cout << "part " << rest << " " << id << " " << b.x << " " << b.y << " " << b.w << " "
                    << b.h << "\n";
      std::cout << "parts " << rest << " end\n";
    } else if (cmd == "xl" || cmd == "xl-watch" || cmd == "xl-watch-file" || cmd == "xl-select" ||
               cmd == "xl-log") {
      // The Excel link as the VBA drives it. "xl OP JSON": the request through
      // xl-req.txt and plvmac_excel, where an "excel" member "@WHAT" is first
      // replaced by Excel's reply to WHAT (PlotvaneExcel.scpt's "excel"
      // handler: "select\tBOOK\tRANGE", "link\tBOOK\tID"); "xl-watch on|off";
      // "xl-watch-file BOOK\tREQUEST" writes xl-watch.txt; "xl-select
      // BOOK\tSHEET!RANGE" is the range the user selects in Excel (a marker's
      // "Relink" links to it); "xl-log" prints what the VBA ran for the
      // bridge (the watch's operation 13, the marker's operation 14).
      if (cmd == "xl-select") {
        vba.excel_selection = unescape_tabs(rest);
        std::cout << "xl-select " << (vba.excel_selection.empty() ? "none" : "ok") << "\n";
      } else if (cmd == "xl-log") {
        for (const auto& l : vba.xl_log) std::cout << "xl-log " << l << "\n";
        std::cout << "xl-log end\n";
      } else if (cmd == "xl-watch") {
        const long long on = rest == "on" ? 1 : 0;
        std::cout << "xl-watch " << (lib.exports.xl_watch ? lib.exports.xl_watch(on) : -100)
                  << "\n";
      } else if (cmd == "xl-watch-file") {
        std::ofstream(folder + "/xl-watch.txt") << unescape_tabs(rest) << "\n";
      } else {
        const auto sp = rest.find(' ');
        plv_json::Value args = plv_json::parse_or(
            sp == std::string::npos ? "{}" : rest.substr(sp + 1), plv_json::Value());
        if (const plv_json::Value* e = plv_json::find(args, "excel");
            e && e->is_string() && e->get<std::string>().rfind("@", 0) == 0)
          args["excel"] = excel_reply(unescape_tabs(e->get<std::string>().substr(1)));
        const plvmac_sim::XlAnswer a = vba.excel(rest.substr(0, sp), std::move(args));
        std::cout << "xl " << a.code << " " << a.result << "\n";
      }
    } else if (cmd == "open-sheet" || cmd == "sheet-keys") {
      // The data sheet: the ribbon's Edit Data button, and the process that
      // was given the keyboard last (0 for none yet).
      if (cmd == "open-sheet") {
        using Open = long long (*)();
        auto fn = reinterpret_cast<Open>(::dlsym(lib.handle, "plvmac_open_sheet"));
        std::cout << "open-sheet " << (fn ? fn() : -100) << "\n";
      } else {
        std::cout << "sheet-keys " << g_activated_pid << "\n";
      }
    } else if (cmd == "screen-displays" || cmd == "screen-deck" || cmd == "screen-sheet" ||
               cmd == "screen-front") {
      // The system's screen: "screen-displays x,y,w,h;...", "screen-deck x y w h" (or
      // "off") for the presentation window, "screen-sheet x y w h" (or "off") for the data
      // sheet's window, "screen-front ppt|sheet|excel|-|<pid>" for the front application.
      const bool ok = cmd == "screen-displays" ? screen.set_displays(rest)
                      : cmd == "screen-deck"   ? screen.set_deck(rest)
                      : cmd == "screen-sheet"  ? screen.set_sheet(rest)
                                               : screen.set_front(rest);
      std::cout << cmd << " " << (ok && screen.publish() ? "ok" : "refused") << "\n";
    } else if (cmd == "wait-in") {
      // Runs the host until a file (the first match of a pattern) holds a text at least n
      // times, or the time is up: "wait-in <ms> <n> <pattern> -- <text>".
      std::istringstream a(rest);
      double ms = 0;
      long n = 1;
      std::string pattern, dashes, want;
      a >> ms >> n >> pattern >> dashes;
      std::getline(a >> std::ws, want);
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
      long seen = 0;
      while (std::chrono::steady_clock::now() < until) {
        drain_for(5);
        seen = 0;
        glob_t g{};
        if (::glob(pattern.c_str(), 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
          const std::string text = slurp(g.gl_pathv[0]).value_or("");
          for (auto at = text.find(want); !want.empty() && at != std::string::npos;
               at = text.find(want, at + 1))
            ++seen;
        }
        ::globfree(&g);
        if (seen >= n) break;
      }
      std::cout << "wait-in " << (seen >= n ? "seen" : "missing") << "\n";
      if (seen < n) status = 1;
    } else if (cmd.rfind("panel", 0) == 0) {
      // The native data panel, as the user works in it: "panel" prints its title, frame,
      // menu and cells; "panel-edit <row> <col> <text>" types into a cell; "panel-paste
      // <text>" pastes (\t and \n stand for TAB and line feed); "panel-click <row> <col>";
      // "panel-menu <row> <col> <operation>" picks a context-menu item; "panel-close";
      // "panel-png <file>" draws it.
      std::istringstream a(rest);
      bool ok = true;
      if (cmd == "panel") {
        std::cout << "panel " << (g_panel.open() ? "open" : "closed") << " " << g_panel.shows()
                  << " " << g_panel.title() << " " << g_panel.frame()[0] << " "
                  << g_panel.frame()[1] << " " << g_panel.frame()[2] << " " << g_panel.frame()[3]
                  << " menu";
        for (const auto& [title, name] : g_panel.menu()) std::cout << " " << name;
        std::cout << "\n";
        for (std::size_t r = 0; r < g_panel.cells().size(); ++r)
          for (std::size_t c = 0; c < g_panel.cells()[r].size(); ++c)
            std::cout << "panel-cell " << r << " " << c << " "
                      << (g_panel.cells()[r][c].editable ? 1 : 0) << " "
                      << g_panel.cells()[r][c].text << "\n";
        std::cout << "panel end\n";
        std::cout.flush();
        continue;
      } else if (cmd == "panel-edit" || cmd == "panel-menu" || cmd == "panel-click") {
        long row = 0, col = 0;
        std::string text;
        ok = static_cast<bool>(a >> row >> col);
        std::getline(a >> std::ws, text);
        const std::string word = cmd == "panel-edit"   ? "edit"
                                 : cmd == "panel-menu" ? "menu"
                                                       : "click";
        ok = ok && g_panel.act(word + "\t" + std::to_string(row) + "\t" + std::to_string(col) +
                               (word == "click" ? "" : "\t" + text));
      } else if (cmd == "panel-paste") {
        std::string text;
        for (std::size_t i = 0; i < rest.size(); ++i) {
          if (rest[i] == '\\' && i + 1 < rest.size() &&
              (rest[i + 1] == 't' || rest[i + 1] == 'n')) {
            text += rest[i + 1] == 't' ? '\t' : '\n';
            ++i;
          } else {
            text += rest[i];
          }
        }
        ok = g_panel.act("paste\t" + text);
      } else if (cmd == "panel-close") {
        ok = g_panel.act("close");
      } else if (cmd == "panel-png") {
        const auto img = g_panel.draw(2);
        ok = img && plvmac_sim::write_png(*img, rest);
      } else {
        ok = false;
      }
      drain_for(0);
      std::cout << cmd << " " << (ok ? "ok" : "refused") << "\n";
    } else if (cmd == "test-export") {
      // A test macro's call of a diagnostics export: the name, then its
      // arguments, TAB between ("-" for a missing text).
      std::vector<std::string> f;
      std::istringstream parts(rest);
      for (std::string one; std::getline(parts, one, '\t');) f.push_back(one);
      f.resize(std::max<std::size_t>(f.size(), 4));
      auto text = [&](std::size_t i) { return f[i] == "-" ? nullptr : f[i].c_str(); };
      const std::string name = "plvmac_test_" + f[0];
      long long result = -100;
      void* fn = ::dlsym(lib.handle, name.c_str());
      using Text2 = long long (*)(const char*, const char*);
      if (!fn) {
        std::cerr << name << ": not exported\n";
      } else if (f[0] == "menu") {
        result = reinterpret_cast<long long (*)(const char*, long long)>(fn)(
            text(1), std::atoll(f[2].c_str()));
      } else if (f[0] == "press") {
        result = reinterpret_cast<long long (*)(const char*, const char*, long long)>(fn)(
            text(1), text(2), std::atoll(f[3].c_str()));
      } else if (f[0] == "sheet") {
        result = reinterpret_cast<long long (*)(long long, long long, const char*)>(fn)(
            std::atoll(f[1].c_str()), std::atoll(f[2].c_str()), text(3));
      } else if (f[0] == "wp") {
        result = reinterpret_cast<long long (*)(const char*)>(fn)(text(1));
      } else {
        result = reinterpret_cast<Text2>(fn)(text(1), text(2));
      }
      std::cout << "test-export " << f[0] << " " << result << "\n";
    } else if (cmd == "tap" || cmd == "hover") {
      // The overlay's popups and card, as a user reaches them: "tap <name>"
      // moves the pointer onto the first entry of targets.txt whose name
      // begins with <name> ("card-<button>" for a toolbar card button,
      // "pop-<entry>" for an entry of the open popup) and clicks it;
      // "hover <name>" only moves there.
      std::istringstream a(rest);
      std::string name;
      a >> name;
      const auto at = target_point(slurp(folder + "/targets.txt").value_or(""), name);
      if (!at) {
        std::cout << cmd << " " << name << " none\n";
        status = 1;
      } else {
        // The script decides when the host runs next (a "wait").
        bool pass = deliver_at(PLVMAC_MOUSE_MOVED, *at);
        if (cmd == "tap")
          for (int type : {PLVMAC_LEFT_DOWN, PLVMAC_LEFT_UP}) pass = deliver_at(type, *at) && pass;
        std::cout << cmd << " " << name << " " << (pass ? "pass" : "swallow") << "\n";
      }
    } else if (cmd == "colour-panel") {
      // Whether the system colour panel is open, and the colour it started at.
      std::cout << "colour-panel " << (g_colour.closed ? "open " + g_colour.start : "closed") << " "
                << g_colour.opened << "\n";
    } else if (cmd == "colour-pick" || cmd == "colour-close") {
      // The user sets "colour-pick #RRGGBB" in the open colour panel and
      // closes it; "colour-close" closes it unchanged.
      std::istringstream a(rest);
      std::string hex;
      a >> hex;
      auto closed = std::exchange(g_colour.closed, nullptr);
      if (!closed) {
        std::cout << cmd << " none\n";
        status = 1;
      } else {
        const std::string shown = cmd == "colour-pick" ? hex : g_colour.start;
        const unsigned long v =
            shown.size() == 7 && shown[0] == '#' ? std::strtoul(shown.c_str() + 1, nullptr, 16) : 0;
        const double rgb[3] = {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                               (v & 0xFF) / 255.0};
        closed(cmd == "colour-pick" ? 1 : 0, rgb);
        std::cout << cmd << " " << shown << "\n";
      }
    } else if (cmd == "press") {
      // A toolbar pop-up's answer for the selected chart, as the choice list
      // or the text prompt sends it: the toolbar's selection key, the
      // button, then "choice" and an option index or "text" and the text,
      // TAB between.
      std::vector<std::string> f;
      std::istringstream parts(rest);
      for (std::string one; std::getline(parts, one, '\t');) f.push_back(one);
      long long result = -100;
      if (f.size() == 4 && f[2] == "choice") {
        using Press = long long (*)(const char*, const char*, long long);
        if (void* fn = ::dlsym(lib.handle, "plvmac_test_press"))
          result =
              reinterpret_cast<Press>(fn)(f[0].c_str(), f[1].c_str(), std::atoll(f[3].c_str()));
      } else if (f.size() == 4 && f[2] == "text") {
        using Press = long long (*)(const char*, const char*, const char*);
        if (void* fn = ::dlsym(lib.handle, "plvmac_test_press_text"))
          result = reinterpret_cast<Press>(fn)(f[0].c_str(), f[1].c_str(), f[3].c_str());
      } else {
        std::cerr << "press: KEY, BUTTON, then choice N or text T\n";
      }
      std::cout << "press " << (f.size() > 1 ? f[1] : std::string()) << " " << result << "\n";
    } else if (cmd == "charts") {
      for (const auto& c : deck.slide().charts)
        std::cout << "chart " << c.id << " " << c.order.size() << "\n";
    } else if (cmd == "double-click" || cmd == "type" || cmd == "end-text" || cmd == "text-gone" ||
               cmd == "text-edit" || cmd == "text-refuse" || cmd == "wait-tick" ||
               cmd == "prompt" || cmd == "prompt-answer" || cmd == "prompt-cancel") {
      // In-place text editing and the text prompt panel.
      if (cmd == "double-click") {
        // "double-click <id> <where>" (the places of "click"): two clicks,
        // the second with a click count of 2; the second press is reported.
        std::istringstream a(rest);
        std::string id, where;
        a >> id >> where;
        const auto at = click_point(deck, id, where);
        bool pass = true;
        for (int clicks = 1; at && clicks <= 2; ++clicks)
          for (int type : {PLVMAC_LEFT_DOWN, PLVMAC_LEFT_UP}) {
            plvmac_event e{};
            e.window = g_win.number;
            e.clicks = clicks;
            e.type = type;
            std::tie(e.x, e.y) = g_win.at(at->first, at->second);
            g_win.pointer_x = e.x;
            g_win.pointer_y = e.y;
            g_win.left_down = type == PLVMAC_LEFT_DOWN;
            const bool passed = deliver(e);
            if (clicks == 2 && type == PLVMAC_LEFT_DOWN) pass = passed;
            lib.run_queue();
          }
        if (!at) {
          std::cout << "double-click " << where << " none\n";
          status = 1;
        } else {
          std::cout << "double-click " << where << " " << (pass ? "pass" : "swallow") << "\n";
        }
      } else if (cmd == "type" || cmd == "end-text" || cmd == "text-gone") {
        // The user types into PowerPoint's text (the escaped one-line form:
        // "\n" a line break), ends the edit, or the edited text is gone.
        const bool ok = cmd == "type"       ? vba.text.type(rest)
                        : cmd == "end-text" ? vba.text.end(rest)
                                            : vba.text.gone();
        std::cout << cmd << " " << (ok ? "written" : "not editing") << "\n";
      } else if (cmd == "wait-tick") {
        // Runs the host until the library polled the editing state once more
        // (each poll reads the state the script wrote last and sends it on
        // before the host runs again), or the time is up: "wait-tick <ms>".
        const auto polls = [&] {
          return std::count(vba.text.steps.begin(), vba.text.steps.end(), 2);
        };
        const auto before = polls();
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double, std::milli>(std::atof(rest.c_str()));
        while (polls() == before && std::chrono::steady_clock::now() < until) drain_for(5);
        const bool seen = polls() != before;
        std::cout << "wait-tick " << (seen ? "seen" : "missing") << "\n";
        if (!seen) status = 1;
      } else if (cmd == "text-edit") {
        std::cout << "text-edit " << vba.text.report() << "\n";
      } else if (cmd == "text-refuse") {
        vba.text.refuse = rest == "on";
      } else if (cmd == "prompt") {
        // The prompt panel: its title, prompt and text, its frame and the
        // places of its label, field and buttons.
        const Prompt& p = g_prompt;
        auto box = [](const double r[4]) {
          std::ostringstream b;
          b << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
          return b.str();
        };
        if (!p.open) {
          std::cout << "prompt closed " << p.shown << "\n";
        } else {
          std::cout << "prompt open " << p.shown << " title=" << p.title << "\n"
                    << "prompt message=" << p.prompt << "\n"
                    << "prompt text=" << p.text << "\n"
                    << "prompt panel " << box(p.frame) << "\n"
                    << "prompt label " << box(p.label) << "\n"
                    << "prompt field " << box(p.field) << "\n"
                    << "prompt ok " << box(p.ok) << "\n"
                    << "prompt cancel " << box(p.cancel) << "\n";
        }
      } else {
        // The user types an answer and presses OK, or cancels.
        const bool open = g_prompt.open && g_prompt.answer;
        if (open) {
          g_prompt.open = false;
          const std::string text = rest;
          if (cmd == "prompt-answer")
            g_prompt.answer(g_prompt.id, 1, text.c_str());
          else
            g_prompt.answer(g_prompt.id, 0, nullptr);
        }
        std::cout << cmd << " " << (open ? "answered" : "no prompt") << "\n";
      }
    } else if (cmd == "calls") {
      std::cout << "calls";
      for (auto [op, arg] : vba.calls) std::cout << " " << op << ":" << arg;
      std::cout << "\n";
    } else {
      std::cerr << "unknown script command: " << cmd << "\n";
      status = 2;
      break;
    }
    std::cout.flush();
  }
  plvmac_sim::kit_windows::shut_down();
  g_vba = nullptr;
  g_deck = nullptr;
  g_screen = nullptr;
  lib.set_cb(nullptr);
  return status;
}

}  // namespace

// The data sheet's keyboard hand-over and the first screen's height (the
// 1440 x 900 screen of the window frames above) the bridge looks up.
extern "C" int plvmac_host_activate(int pid) {
  g_activated_pid = pid;
  return 1;
}
extern "C" double plvmac_host_screen_height(void) { return 900; }

// The frontmost application the bridge asks for, as the system's screen names its front
// process (read as the helper's follow thread reads it): its bundle identifier, for
// PowerPoint and Excel; 0 for another process or none.
extern "C" long plvmac_host_front_app(char* out, unsigned long cap) {
  namespace follow = plv_pptx_mac_helper::follow;
  follow::Screen* screen = follow::system_screen();
  const auto pid = screen ? screen->front_process() : std::nullopt;
  std::string id;
  if (pid && *pid == ::getpid()) id = "com.microsoft.Powerpoint";
  if (pid && g_screen && g_screen->excel_pid() > 0 && *pid == g_screen->excel_pid())
    id = "com.microsoft.Excel";
  if (id.empty() || id.size() >= cap) return 0;
  std::memcpy(out, id.c_str(), id.size() + 1);
  return static_cast<long>(id.size());
}

// The native data panel the bridge shows the chart's data in.
extern "C" int plvmac_host_sheet_panel(const double* frame, const char* title, const char* menu,
                                       const char* lines, void (*event)(const char*)) {
  return g_panel.show(frame, title, menu, lines, event) ? 1 : 0;
}
extern "C" void plvmac_host_sheet_panel_lines(const char* lines) { g_panel.set_lines(lines); }
extern "C" int plvmac_host_sheet_panel_cell(long row, long col, double* xy) {
  if (row < 0 || col < 0) return 0;
  const auto centre =
      g_panel.cell_centre(static_cast<std::size_t>(row), static_cast<std::size_t>(col));
  if (!centre) return 0;
  xy[0] = (*centre)[0];
  xy[1] = (*centre)[1];
  return 1;
}

// The host's window, layer, cursor and event table the bridge looks up.
extern "C" const plvmac_host* plvmac_host_table(void) { return host_table(); }

// The host's script runner the bridge looks up: the simulated handlers only
// record the call and answer as the script said; nothing is run, but for
// PlotvaneExcel.scpt, whose stand-in for Excel is a python program.
extern "C" int plvmac_host_run_script(const char* path, const char* handler, const char* argument,
                                      char* out, unsigned long cap) {
  if (std::filesystem::path(path).filename() == "PlotvaneExcel.scpt") {
    const std::string reply = run_excel_script(path, handler, argument);
    std::snprintf(out, cap, "%s", reply.c_str());
    return 0;
  }
  std::string arg(argument);
  for (char& c : arg)
    if (c == '\t' || c == '\n') c = ' ';
  const std::string name = std::filesystem::path(path).filename().string();
  std::cout << "script " << name << " " << handler << " " << arg << "\n";
  std::vector<std::string> fields;
  {
    std::istringstream in(argument);
    for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  }
  namespace hm = plvmac_sim::helper_modes;
  if (name == "PlotvaneStart.scpt" && std::string_view(handler) == "connectAi" && g_run_scripts) {
    // The start script runs the helper's connect-ai mode with the command's
    // words outside the sandbox and hands back what it printed.
    const std::string printed = hm::connect_ai(argument);
    std::cout << "script-ran connectAi " << printed.substr(0, 200) << "\n";
    std::snprintf(out, cap, "%s", printed.c_str());
    return 0;
  }
  if (name == "PlotvaneStart.scpt" && std::string_view(handler) == "start" && fields.size() >= 5 &&
      fields[1] == "update" && g_run_scripts) {
    const long pid = hm::start_update(fields[0], fields[2], fields[3], fields[4]);
    std::cout << "script-ran update " << (pid > 0 ? "started" : "failed") << "\n";
    std::snprintf(out, cap, "%ld", pid);
    return 0;
  }
  std::snprintf(out, cap, "%s", g_script_answer.c_str());
  return 0;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string mode = args.front();
  args.erase(args.begin());
  if (mode == "render") return render_main(args);
  if (mode == "run") return run_main(args);
  std::cerr << kUsage;
  return 2;
}
