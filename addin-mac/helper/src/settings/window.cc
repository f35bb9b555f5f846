// The Settings window: three sections in a sidebar (the account, updates and
// the stored switches), laid out afresh from a snapshot of everything it
// shows for every "st" request and answered as one whole kit frame.
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_mac_helper/install.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/settings.h"
#include "plv_pptx_mac_helper/update.h"
#include "plv_pptx_ui/kit/tokens.h"

namespace plv_pptx_mac_helper::settings {
namespace p = plv_pptx_ui::paint;
using plv_pptx_ui::kit::tokens::Palette;

namespace {

constexpr double kStWidth = 640, kStHeight = 400;
constexpr std::string_view kProduct = "Plotvane";
constexpr std::string_view kCompany = "Plotvane Labs";

// request() holds this lock for its whole run, through press() and the rows' get and set. The
// mutex is not recursive, so nothing called from there may call window_state() or
// replace_window_state().
std::mutex ST_LOCK;
WindowState ST_STATE;
// Has a lock of its own so that a check on another thread can report its result without waiting
// for a request to finish.
std::mutex CHECK_LOCK;
Check CHECK;
std::mutex AVAILABLE_LOCK;
std::optional<std::string> AVAILABLE;
std::mutex CHECKER_LOCK;
std::function<void()> CHECKER;

// True only for a machine-wide install that no policy holds back; it decides both the
// automatic-update tick and whether the update buttons can be used.
bool updatable(const View& v) { return v.machine && !v.policy; }

// A row is asked for its value at each drawing, so a frame made after a press shows what was
// really stored. The automatic-update tick is derived from the view and has no stored value here.
bool checked(const Control& c, const View& v, const std::vector<Row>* rows) {
  if (c.hit.kind == Hit::Kind::AutoUpdate) return updatable(v);
  if (c.hit.kind == Hit::Kind::Row && rows && c.hit.index < rows->size())
    return (*rows)[c.hit.index].get();
  return false;
}

// The role carries the state as well as the type: the automatic-update box, never enabled, is
// "check1off" when updates can run and "check0off" when not.
std::string role_of(const Control& c, const View& v, const std::vector<Row>* rows) {
  std::string role;
  if (c.hit.kind == Hit::Kind::Section)
    role = c.hit.index == v.section ? "tab1" : "tab0";
  else if (c.hit.kind == Hit::Kind::AutoUpdate || c.hit.kind == Hit::Kind::Row)
    role = checked(c, v, rows) ? "check1" : "check0";
  else
    role = "button";
  if (!c.enabled) role += "off";
  return role;
}

bool primary(Hit::Kind k) {
  return k == Hit::Kind::SignIn || k == Hit::Kind::OpenBrowserAgain || k == Hit::Kind::UpdateNow ||
         k == Hit::Kind::Continue;
}

// Copies everything layout() needs. The check and the available version are each copied under
// their own lock, one after the other, so they may come from slightly different moments.
View view_now(const WindowState& st, const std::vector<Row>& rows) {
  View v;
  v.phase = auth::phase();
  v.sign_in_error = auth::error();
  v.version = std::string(kVersion);
  v.check = check_state();
  v.available = available();
  v.policy = st.policy;
  v.machine = st.machine;
  v.confirm = st.confirm;
  v.section = st.section;
  for (const Row& r : rows) v.rows.emplace_back(r.title, r.description);
  return v;
}

// Lays the window out from the state as it is now, after any press, so the frame already shows the
// press's effect. It also changes the state: it drops a stale focus and uses up the install
// request.
std::string answer(WindowState& st, const std::vector<Row>& rows, bool close) {
  const View v = view_now(st, rows);
  const auto [cs, lines] = layout(v);
  // A press can remove the focused control: after Continue, confirm is false and Continue is no
  // longer laid out. Its focus is dropped here, so it cannot come back with the control later.
  if (st.focus && std::none_of(cs.begin(), cs.end(),
                               [&](const Control& c) { return c.hit == *st.focus; }))
    st.focus.reset();
  const Palette pal = Palette::current();
  std::vector<p::Op> ops;
  const float s = static_cast<float>(st.scale);
  connect_ai::KitPainter pt{ops, s};
  const float w = pt.thin();
  pt.round(0, 0, kStWidth, kStHeight, 8, pal.card, pal.border, w);
  pt.round(168, 52, 169, 344, 0, pal.module_separator, std::nullopt, 0);
  pt.round(0, 344, 640, 345, 0, pal.module_separator, std::nullopt, 0);
  pt.text(std::string(kProduct) + " settings", 16, 0, 52, 16, 600, pal.text);
  for (const Line& l : lines)
    pt.text(l.text, l.x, l.y, l.size > 12 ? 24 : 18, l.size, l.weight,
            l.muted ? pal.label : pal.text);
  std::vector<connect_ai::Node> nodes;
  std::optional<std::size_t> focus;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const Control& c = cs[i];
    // The hover is kept as a Hit and may outlast the layout it came from, so a control that has
    // since been disabled must not light up.
    const bool hovered = c.enabled && st.hover && *st.hover == c.hit;
    switch (c.hit.kind) {
      case Hit::Kind::Section: {
        const bool shown = c.hit.index == v.section;
        if (hovered || shown)
          pt.round(c.x0, c.y0, c.x1, c.y1, 4, shown ? pal.active : pal.hover, std::nullopt, 0);
        pt.text(c.label, c.x0 + 12, c.y0, c.y1 - c.y0, 13, shown ? 600 : 400,
                shown ? pal.active_text : pal.text);
        break;
      }
      case Hit::Kind::AutoUpdate:
      case Hit::Kind::Row: {
        const bool row = c.hit.kind == Hit::Kind::Row;
        if (hovered) pt.round(c.x0, c.y0, c.x1, c.y1, 4, pal.hover, std::nullopt, 0);
        const double d = row ? 10 : 6;
        const bool on = checked(c, v, &rows);
        p::Rgba fill = pal.control, border = pal.control_border;
        if (on && c.enabled) fill = border = pal.active;
        // A ticked box that cannot be changed is filled in the border colour, so it reads as on
        // but not as active.
        if (on && !c.enabled) fill = border = pal.control_border;
        pt.round(192, c.y0 + d, 208, c.y0 + d + 16, 3, fill, border, w);
        if (on) {
          p::Stroke mark;
          // The tick goes straight into ops, not through the painter, so its points and width are
          // multiplied by the scale here. The x values lie inside the box drawn from 192 to 208.
          mark.figures.push_back({{195.5f * s, static_cast<float>(c.y0 + d + 8.5) * s},
                                  {198.5f * s, static_cast<float>(c.y0 + d + 11.5) * s},
                                  {204.5f * s, static_cast<float>(c.y0 + d + 4.5) * s}});
          mark.colour = pal.active_text;
          mark.width = 2 * s;
          ops.push_back(std::move(mark));
        }
        if (row && c.hit.index < v.rows.size()) {
          pt.text(v.rows[c.hit.index].first, 220, c.y0 + 8, 20, 13, 600, pal.text);
          // Must wrap with the same arguments as layout(), which sizes the row from the number of
          // lines. With two lines the last ends at 28 + 32 = 60 in a row 68 high.
          const auto desc = connect_ai::wrap(v.rows[c.hit.index].second, 58, 3);
          for (std::size_t k = 0; k < desc.size(); ++k)
            pt.text(desc[k], 220, c.y0 + 28 + 16.0 * static_cast<double>(k), 16, 11, 400,
                    pal.label);
        }
        break;
      }
      default:
        if (primary(c.hit.kind) && c.enabled) {
          pt.round(c.x0, c.y0, c.x1, c.y1, 4, pal.active, pal.active, w);
          pt.text(c.label, (c.x0 + c.x1) / 2, c.y0, c.y1 - c.y0, 12, 600, pal.active_text, true);
        } else {
          pt.round(c.x0, c.y0, c.x1, c.y1, 4, hovered ? pal.hover : pal.control,
                   pal.control_border, w);
          pt.text(c.label, (c.x0 + c.x1) / 2, c.y0, c.y1 - c.y0, 12, 400,
                  c.enabled ? pal.text : pal.label, true);
        }
    }
    if (st.focus && *st.focus == c.hit) {
      pt.round(c.x0 - 2, c.y0 - 2, c.x1 + 2, c.y1 + 2, 6, std::nullopt, pal.focus, 2 * s);
      // The index into the controls serves as the index into the nodes, because each control adds
      // exactly one node, in the same order.
      if (!focus) focus = i;
    }
    nodes.push_back({role_of(c, v, &rows), c.x0, c.y0, c.x1, c.y1, c.label});
  }
  const bool animate =
      std::holds_alternative<plv_pptx_ui::auth::Waiting>(v.phase) || v.check.busy;
  std::string out;
  connect_ai::frame(out, animate, close, focus, nodes, ops, kStWidth, kStHeight, st.scale);
  // Cleared as it is sent, so the request to install goes out with one answer only and a later
  // repaint does not repeat it.
  if (st.install) {
    st.install = false;
    out += "X\tinstall-update\n";
  }
  return out;
}

void run_check() {
  std::function<void()> body;
  {
    // The function is copied under the lock and run outside it, so a long check does not block
    // set_checker(), and the function may itself call it.
    std::lock_guard<std::mutex> l(CHECKER_LOCK);
    body = CHECKER;
  }
  if (body)
    body();
  else
    update::check_now();
}

}  // namespace

Check check_state() {
  std::lock_guard<std::mutex> l(CHECK_LOCK);
  return CHECK;
}
void set_check(Check check) {
  std::lock_guard<std::mutex> l(CHECK_LOCK);
  CHECK = std::move(check);
}
std::optional<std::string> available() {
  std::lock_guard<std::mutex> l(AVAILABLE_LOCK);
  return AVAILABLE;
}
void set_available(std::optional<std::string> version) {
  std::lock_guard<std::mutex> l(AVAILABLE_LOCK);
  AVAILABLE = std::move(version);
}
void set_checker(std::function<void()> body) {
  std::lock_guard<std::mutex> l(CHECKER_LOCK);
  CHECKER = std::move(body);
}

WindowState window_state() {
  std::lock_guard<std::mutex> l(ST_LOCK);
  return ST_STATE;
}

void replace_window_state(WindowState state) {
  std::lock_guard<std::mutex> l(ST_LOCK);
  ST_STATE = std::move(state);
}

// Three outcomes: an error, success without a version (nothing newer), and success with the
// version found.
std::string check_said(const plv_base::Result<std::optional<std::string>, std::string>& outcome) {
  if (!outcome) return "Could not check for updates: " + outcome.error();
  if (!outcome.value()) return "You have the latest version.";
  return "Version " + *outcome.value() +
         " is available. It installs automatically within about four hours, at an hourly run "
         "when PowerPoint is closed.";
}

bool machine_install() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  return install::inside(exe, install::system_path("/Library/Application Support/Microsoft/Plotvane"));
}

// Depends on the view alone, so drawing, hit testing and keyboard moves agree whenever the view is
// the same. Units are those of the 640 by 400 window, before scaling. The order of the controls
// matters: it is the order of the nodes, of the tab key and of the index a "press" request sends.
std::pair<std::vector<Control>, std::vector<Line>> layout(const View& v) {
  std::vector<Control> cs;
  std::vector<Line> lines;
  // The running top of the right-hand column; put_text and buttons move it down past what they
  // place.
  double y = 60;
  auto put_text = [&](const std::string& text, double size, int weight, bool muted = false) {
    for (auto& l : connect_ai::wrap(text, 62, 4)) {
      lines.push_back({l, 192, y, size, weight, muted});
      y += size > 12 ? 24 : 18;
    }
  };
  auto buttons = [&](std::vector<std::pair<Hit, bool>> row, const std::vector<std::string>& labels) {
    double x = 192;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // An estimate from the number of code points, not bytes, so an accented letter counts once.
      // "Sign out" has 8: 7 * 8 + 24 = 80 wide, from 192 to 272, and a next button would start at
      // 280.
      const double w =
          7.0 * static_cast<double>(plv_base::utf8::decode_all(labels[i]).size()) + 24;
      cs.push_back({labels[i], row[i].first, x, y, x + w, y + 28, row[i].second});
      x += w + 8;
    }
    y += 40;
  };
  static const char* const kSections[] = {"Account", "Updates", "General"};
  // Each tab is 32 high at a step of 36: 56 to 88, 92 to 124 and 128 to 160. The index i is the
  // section number that press() stores.
  for (std::size_t i = 0; i < 3; ++i)
    cs.push_back({kSections[i], {Hit::Kind::Section, i}, 8, 56 + 36.0 * static_cast<double>(i), 160,
                  88 + 36.0 * static_cast<double>(i), true});
  const std::string product(kProduct);
  if (v.section == 0) {
    put_text("Account", 15, 600);
    if (const auto* in = std::get_if<plv_pptx_ui::auth::SignedIn>(&v.phase)) {
      const std::string who = in->name.empty() ? in->email : in->name + " (" + in->email + ")";
      put_text("Signed in to " + product + " as " + who + ".", 12, 400);
      y += 4;
      buttons({{{Hit::Kind::SignOut}, true}}, {"Sign out"});
    } else if (const auto* w = std::get_if<plv_pptx_ui::auth::Waiting>(&v.phase)) {
      if (!v.sign_in_error.empty()) put_text(v.sign_in_error, 12, 600);
      put_text("Waiting for your browser\u2026 Finish signing in in the browser window that "
               "opened. This updates by itself when you are done.",
               12, 400);
      // While waiting there may be no code yet, or none at all; the advice to compare it is shown
      // only with one.
      if (!w->code.empty()) {
        put_text("Sign-in code: " + w->code, 15, 600);
        put_text("Approve in the browser only if it shows this same code.", 12, 400);
      }
      y += 4;
      buttons({{{Hit::Kind::OpenBrowserAgain}, true}, {{Hit::Kind::CancelSignIn}, true}},
              {"Open browser again", "Cancel"});
    } else {
      if (!v.sign_in_error.empty()) put_text(v.sign_in_error, 12, 600);
      put_text("Sign in with your " + product + " account to use " + product +
                   " in PowerPoint. Your browser opens for the sign-in; PowerPoint never sees "
                   "your password.",
               12, 400);
      y += 4;
      buttons({{{Hit::Kind::SignIn}, true}}, {"Sign in"});
    }
  } else if (v.section == 1) {
    put_text("Updates", 15, 600);
    put_text(product + " for PowerPoint, version " + v.version, 12, 400);
    y += 8;
    const double r = y;
    // Laid out as disabled in every case, so it shows the state but pointer, index and keyboard
    // all pass it over.
    cs.push_back({"Update automatically", {Hit::Kind::AutoUpdate}, 188, r - 4, 624, r + 44, false});
    lines.push_back({"Update automatically", 220, r, 13, 600, true});
    std::string why;
    // The order decides the reason given: a development build says so before a policy is looked
    // at, and the text of the policy then picks which setting is named.
    if (!v.machine)
      why = "This is a development build, which does not update itself.";
    else if (!v.policy)
      why = "Plotvane looks for new versions every four hours, at an hourly run while PowerPoint "
            "is closed, and installs one in that same run. This setting applies to the whole "
            "Mac; your IT department can turn it off.";
    else if (v.policy->find("DisableAutoUpdate") != std::string::npos)
      why = "Your organisation turned automatic updates off for this Mac (DisableAutoUpdate). Ask "
            "your IT department for a new version.";
    else
      why = "Automatic updates are off for this Mac (AutoUpdate). Ask your IT department for a "
            "new version.";
    const auto explained = connect_ai::wrap(why, 58, 3);
    for (std::size_t k = 0; k < explained.size(); ++k)
      lines.push_back({explained[k], 220, r + 20 + 16.0 * static_cast<double>(k), 11, 400, true});
    // A fixed distance, not one counted from the wrapped lines, so the buttons stay put whichever
    // explanation is shown.
    y = r + 80;
    const bool can = updatable(v);
    const bool offer = v.available && can;
    std::vector<std::pair<Hit, bool>> row{{{Hit::Kind::CheckNow}, can && !v.check.busy}};
    std::vector<std::string> labels{"Check now"};
    if (offer) {
      // Disabled while its confirmation is open, which has its own Continue and Cancel, and while
      // a check is running.
      row.push_back({{Hit::Kind::UpdateNow}, !v.confirm && !v.check.busy});
      labels.emplace_back("Update now");
    }
    buttons(row, labels);
    // One message at a time: an open confirmation hides the check's progress and its result.
    // Without an offer, a confirm left set shows nothing.
    if (offer && v.confirm) {
      put_text("Version " + *v.available +
                   " installs with macOS Installer, which asks for an administrator's password "
                   "and asks you to quit PowerPoint first. Save your presentations before you "
                   "continue.",
               12, 600);
      y += 4;
      buttons({{{Hit::Kind::Continue}, true}, {{Hit::Kind::CancelUpdate}, true}},
              {"Continue", "Cancel"});
    } else if (v.check.busy) {
      put_text("Checking for updates\u2026", 12, 400);
    } else if (!v.check.message.empty()) {
      put_text(v.check.message, 12, 400);
    }
  } else {
    put_text("General", 15, 600);
    for (std::size_t i = 0; i < v.rows.size(); ++i) {
      // The row's height follows its wrapped description: two lines give 16 * 2 + 36 = 68, and the
      // next row starts at 72, leaving a gap of 4.
      const double n = static_cast<double>(connect_ai::wrap(v.rows[i].second, 58, 3).size());
      cs.push_back({v.rows[i].first, {Hit::Kind::Row, i}, 188, y, 624, y + 16 * n + 36, true});
      y += 16 * n + 40;
    }
    y += 8;
    put_text("About: " + product + " for PowerPoint " + v.version + ". " + std::string(kCompany),
             11, 400, true);
  }
  // Added last in every section, so it comes last in the tab order and its index changes with the
  // controls before it.
  cs.push_back({"Close", {Hit::Kind::Close}, 528, 358, 624, 386, true});
  return {std::move(cs), std::move(lines)};
}

// Carries out one control's action and returns true only when the window is to close. It does not
// test whether the control is enabled; request() does that first. The caller holds ST_LOCK.
bool press(const std::vector<Row>& rows, WindowState& st, const Hit& hit) {
  switch (hit.kind) {
    case Hit::Kind::Section:
      st.section = std::min<std::size_t>(hit.index, 2);
      break;
    case Hit::Kind::SignIn:
    case Hit::Kind::OpenBrowserAgain:
      auth::begin(false);
      break;
    case Hit::Kind::CancelSignIn:
      auth::cancel();
      break;
    case Hit::Kind::SignOut:
      auth::sign_out();
      break;
    case Hit::Kind::CheckNow: {
      st.confirm = false;
      {
        std::lock_guard<std::mutex> l(CHECK_LOCK);
        // Testing and setting busy under one lock keeps two presses from starting two checks. The
        // block ends before the thread starts because set_check() below takes the same lock and
        // would deadlock.
        if (CHECK.busy) break;
        CHECK = Check{true, ""};
      }
      try {
        // Detached so the request can answer at once with the busy frame. Busy stays set until
        // set_check() is called with a result.
        std::thread check([] {
          pthread_setname_np(pthread_self(), "check");
          run_check();
        });
        check.detach();
      } catch (const std::system_error&) {
        // No thread was started, so nothing else would clear busy and "Check now" would stay
        // disabled.
        set_check(Check{false, "Could not check for updates."});
      }
      break;
    }
    case Hit::Kind::UpdateNow:
      st.confirm = true;
      break;
    case Hit::Kind::CancelUpdate:
      st.confirm = false;
      break;
    case Hit::Kind::Continue:
      // Clearing confirm also lets the message set below be seen, since an open confirmation takes
      // its place. The installer request itself leaves with the answer, through st.install.
      st.confirm = false;
      st.install = true;
      set_check(Check{false, "Opening macOS Installer\u2026 Follow its steps there."});
      break;
    case Hit::Kind::Row:
      if (hit.index < rows.size()) rows[hit.index].set(!rows[hit.index].get());
      break;
    case Hit::Kind::AutoUpdate:
      break;
    case Hit::Kind::Close:
      return true;
  }
  return false;
}

// Handles one request: find its kind, change the state, then answer with a whole frame. Each
// failure returns before the state is touched.
plv_base::Result<std::string, std::string> request(const std::vector<std::string>& fields,
                                                   const std::vector<Row>& rows) {
  std::lock_guard<std::mutex> lock(ST_LOCK);
  WindowState& st = ST_STATE;
  const std::string first = fields.empty() ? std::string() : fields[0];
  auto needs = [&](std::size_t at) {
    return "st " + first + " needs a number at " + std::to_string(at);
  };
  // Laid out anew for each use, from the present state and not from the frame last sent. If a
  // check has ended since, the hits and indices follow the new layout.
  auto controls_now = [&] { return layout(view_now(st, rows)).first; };
  auto at_point = [&](double x, double y) -> std::optional<Control> {
    // The right and bottom edges are outside, so a point on the border between two controls
    // belongs to one at most; a disabled control is never hit.
    for (const Control& c : controls_now())
      if (c.enabled && c.x0 <= x && x < c.x1 && c.y0 <= y && y < c.y1) return c;
    return std::nullopt;
  };
  bool close = false;
  if (first == "open") {
    const auto scale = connect_ai::number_field(fields, 1);
    if (!scale) return plv_base::fail(needs(1));
    const std::string word = fields.size() > 3 ? fields[3] : std::string();
    // Opening starts from a fresh state, which forgets the hover, the focus and a pending
    // confirmation. The scale is held between 1 and 4, so the divisions by it below cannot be by
    // zero.
    WindowState fresh;
    fresh.scale = std::clamp(*scale, 1.0, 4.0);
    fresh.section = word == "updates" ? 1 : word == "general" ? 2 : 0;
    fresh.machine = machine_install();
    // The policy is read on opening and kept, so a change to it shows only when the window is
    // opened again.
    if (fresh.machine) fresh.policy = install::updates_off(install::policy_lists());
    st = std::move(fresh);
  } else if (first == "paint") {
  } else if (first == "move" || first == "click") {
    const auto x = connect_ai::number_field(fields, 1);
    if (!x) return plv_base::fail(needs(1));
    const auto y = connect_ai::number_field(fields, 2);
    if (!y) return plv_base::fail(needs(2));
    // Points arrive scaled and the layout is not: at scale 2, (400, 120) is tested as (200, 60).
    const auto c = at_point(*x / st.scale, *y / st.scale);
    if (first == "move")
      st.hover = c ? std::optional<Hit>(c->hit) : std::nullopt;
    else if (c)
      close = press(rows, st, c->hit);
  } else if (first == "press") {
    const auto index = connect_ai::number_field(fields, 1);
    if (!index) return plv_base::fail(needs(1));
    const auto cs = controls_now();
    // A negative index counts as 0 and a fraction is cut off, 2.9 to 2. The comparison is made as
    // doubles, before the cast, so a huge number is ignored instead of overflowing.
    const double whole = std::trunc(std::max(*index, 0.0));
    if (whole < static_cast<double>(cs.size()) && cs[static_cast<std::size_t>(whole)].enabled)
      close = press(rows, st, cs[static_cast<std::size_t>(whole)].hit);
  } else if (first == "key") {
    const std::string name = fields.size() > 1 ? fields[1] : std::string();
    if (name == "tab") {
      std::vector<Hit> order;
      for (const Control& c : controls_now())
        if (c.enabled) order.push_back(c.hit);
      st.focus = connect_ai::next_focus(order, st.focus, fields.size() > 2 && fields[2] == "1");
    } else if (name == "enter" || name == "space") {
      if (st.focus)
        for (const Control& c : controls_now())
          if (c.hit == *st.focus) {
            // Leaves the loop after the press, which may have changed the state these controls
            // were laid out from.
            if (c.enabled) close = press(rows, st, c.hit);
            break;
          }
    } else if (name == "escape") {
      close = true;
    } else {
      return plv_base::fail("st key " + name + "?");
    }
  } else {
    return plv_base::fail("st " + first + "?");
  }
  return answer(st, rows, close);
}

}  // namespace plv_pptx_mac_helper::settings
