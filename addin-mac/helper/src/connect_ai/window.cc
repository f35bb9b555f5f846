// The "Connect AI agents" window: its state under one lock, the controls and
// rows laid out from it, a press's job, the merge of a job's result, and the
// whole frame every "ca" request is answered with.
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>

#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_mcp_connect/server_spec.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_ui/kit/tokens.h"

namespace plv_pptx_mac_helper::connect_ai {
namespace mc = plv_mcp_connect;
namespace p = plv_pptx_ui::paint;
using plv_pptx_ui::kit::tokens::Palette;

namespace {

constexpr double kCaWidth = 680;
constexpr const char* kSandboxText =
    "PowerPoint's sandbox keeps Plotvane from changing other apps' settings. Use Copy config and "
    "paste it into the app's MCP settings.";

std::mutex CA_LOCK;
std::optional<State> CA_STATE;

State& state_locked() {
  if (!CA_STATE) CA_STATE.emplace();
  return *CA_STATE;
}

const char* const kStatusLabel[] = {"Connected", "Not connected", "Update needed", "Broken entry",
                                    "Unavailable"};
const char* const kWorkingText[] = {"Disconnecting\u2026", "Connecting\u2026", "Updating\u2026",
                                    "Updating\u2026", "Connecting\u2026"};

std::uint8_t status_of(const Row& r) { return std::min<std::uint8_t>(r.status, 4); }

bool any_working(const State& s) {
  return std::any_of(s.rows.begin(), s.rows.end(), [](const Row& r) { return r.working; });
}

void settle(State& s) {
  if (s.focus) {
    const auto cs = controls(s);
    if (std::none_of(cs.begin(), cs.end(), [&](const Control& c) { return c.hit == *s.focus; }))
      s.focus.reset();
  }
  if (any_working(s)) {
    if (!s.busy_since) s.busy_since = std::chrono::steady_clock::now();
  } else {
    s.busy_since.reset();
  }
}

void only_busy(State& s) {
  if (any_working(s)) {
    if (!s.busy_since) s.busy_since = std::chrono::steady_clock::now();
  } else {
    s.busy_since.reset();
  }
}

std::string command_text(Action action, std::optional<mc::ProviderId> provider) {
  if (action == Action::Refresh || !provider) return "refresh";
  const char* word = action == Action::Connect      ? "connect"
                     : action == Action::Disconnect ? "disconnect"
                                                    : "restart";
  return std::string(word) + " " + std::string(provider->id());
}

// ---- Painting ------------------------------------------------------------

p::Rgba ca_rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1}; }

struct Look {
  Palette pal = Palette::current();
  bool contrast = !(pal == Palette::light());
  p::Rgba pick(p::Rgba normal, const p::Rgba& high) const { return contrast ? high : normal; }
};

void filled_circle(KitPainter& pt, double cx, double cy, double r, p::Rgba c) {
  pt.ops.push_back(p::Circle{static_cast<float>(cx) * pt.scale, static_cast<float>(cy) * pt.scale,
                             static_cast<float>(r) * pt.scale, c, c, 0});
}

std::optional<std::size_t> focus_index(const State& s, const std::vector<Control>& cs) {
  if (!s.focus) return std::nullopt;
  for (std::size_t i = 0; i < cs.size(); ++i)
    if (cs[i].hit == *s.focus) return i;
  return std::nullopt;
}

std::vector<p::Op> paint(const State& st, const std::vector<Control>& cs) {
  const Look look;
  const auto& pal = look.pal;
  std::vector<p::Op> ops;
  const float s = static_cast<float>(st.scale);
  KitPainter pt{ops, s};
  const RowsLayout lay = rows_layout_with_banner(st.rows, st.banner);
  const double H = lay.height;
  const p::Rgba strong = look.pick(ca_rgb(17, 24, 39), pal.text);
  const p::Rgba muted = look.pick(ca_rgb(107, 114, 128), pal.label);
  const p::Rgba faint = look.pick(ca_rgb(156, 163, 175), pal.label);
  const p::Rgba separator = look.pick(ca_rgb(236, 238, 242), pal.module_separator);

  pt.round(0, 0, kCaWidth, H, 12, pal.card, std::nullopt, 0);
  const p::Rgba footer = look.pick(ca_rgb(248, 249, 251), pal.card);
  pt.round(1, H - 58, 679, H - 1, 11, footer, std::nullopt, 0);
  pt.round(1, H - 58, 679, H - 46, 0, footer, std::nullopt, 0);
  pt.round(0, 0, kCaWidth, H, 12, std::nullopt, look.pick(ca_rgb(223, 227, 234), pal.border), pt.thin());
  pt.text("Connect AI agents to Plotvane for PowerPoint", 24, 16, 22, 16, 600, strong);
  pt.text("Configure MCP so your AI clients can read and edit PowerPoint charts.", 24, 40, 16, 12,
          400, muted);
  pt.round(0, 68, kCaWidth, 69, 0, separator, std::nullopt, 0);
  if (st.banner && lay.banner_lines > 0) {
    const auto lines = wrap(*st.banner, 88, 3);
    pt.round(24, 76, 656, 90 + 15.0 * static_cast<double>(lines.size()), 8,
             look.pick(ca_rgb(254, 249, 231), pal.control),
             look.pick(ca_rgb(243, 217, 153), pal.control_border), pt.thin());
    for (std::size_t k = 0; k < lines.size(); ++k)
      pt.text(lines[k], 36, 83 + 15.0 * static_cast<double>(k), 15, 11.5, 400, strong);
  }
  double spin = 0;
  if (st.animate && st.busy_since) {
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - *st.busy_since).count();
    const double turns = secs / 0.9;
    spin = 2 * std::numbers::pi * (turns - std::floor(turns));
  }
  bool first = true;
  for (std::size_t i = 0; i < st.rows.size(); ++i) {
    const Row& row = st.rows[i];
    if (!row.provider) continue;
    const auto [y, h] = lay.rows[i];
    if (!first) pt.round(24, y, 656, y + 1, 0, separator, std::nullopt, 0);
    first = false;
    pt.text(std::string(row.provider->label()), 24, y + 11, 18, 13.5, 600, strong);
    if (!st.banner) {
      filled_circle(pt, 27.5, y + 38.5, 3,
             row.detected ? look.pick(ca_rgb(22, 163, 74), pal.text)
                          : look.pick(ca_rgb(209, 213, 219), pal.label));
      pt.text(row.detected ? "Installed" : "Not installed", 35, y + 31, 15, 11, 400,
              row.detected ? muted : faint);
    } else {
      pt.text("\u2014", 24, y + 31, 15, 11, 400, faint);
    }
    const auto lines = wrap(row_text(row), 42, 4);
    const double pill_top = lines.empty() ? y + (h - 22) / 2 : y + 10;
    std::string label;
    double width = 0;
    p::Rgba fill, ink;
    std::optional<p::Rgba> dot;
    const std::uint8_t status = status_of(row);
    if (row.working) {
      label = status == 4 ? "Checking\u2026" : "Working\u2026";
      width = 86;
      fill = ca_rgb(243, 244, 246);
      ink = ca_rgb(75, 85, 99);
    } else {
      label = kStatusLabel[status];
      static const double kCaWidths[] = {94, 102, 118, 108, 88};
      width = kCaWidths[status];
      switch (status) {
        case 0:
          fill = ca_rgb(236, 253, 243), dot = ca_rgb(22, 163, 74), ink = ca_rgb(21, 128, 61);
          break;
        case 2:
          fill = ca_rgb(255, 251, 235), dot = ca_rgb(217, 119, 6), ink = ca_rgb(180, 83, 9);
          break;
        case 3:
          fill = ca_rgb(254, 242, 242), dot = ca_rgb(220, 38, 38), ink = ca_rgb(185, 28, 28);
          break;
        default:
          fill = ca_rgb(243, 244, 246), ink = ca_rgb(107, 114, 128);
      }
    }
    if (look.contrast) {
      width = 108, fill = pal.card, ink = pal.text, dot.reset();
      pt.round(196, pill_top, 196 + width, pill_top + 22, 11, fill,
               pal.control_border, pt.thin());
    } else {
      pt.round(196, pill_top, 196 + width, pill_top + 22, 11, fill, std::nullopt, 0);
    }
    if (dot) {
      filled_circle(pt, 207, pill_top + 11, 3, *dot);
      pt.text(label, 215, pill_top + 2, 18, 11.5, 500, ink);
    } else {
      pt.text(label, 196 + width / 2, pill_top + 2, 18, 11.5, 500, ink, true);
    }
    for (std::size_t k = 0; k < lines.size(); ++k)
      pt.text(lines[k], 196, y + 35 + 15.0 * static_cast<double>(k), 15, 11, 400, muted);
    if (row.working) {
      const double cy = y + h / 2;
      ops.push_back(p::Circle{540 * s, static_cast<float>(cy) * s, 7 * s, p::Rgba{0, 0, 0, 0},
                              look.pick(ca_rgb(229, 231, 235), pal.control_border), 2 * s});
      p::Figure arc;
      for (int k = 0; k <= 24; ++k) {
        const double theta = spin + (k / 24.0) * 1.5 * std::numbers::pi;
        arc.emplace_back(static_cast<float>(540 + 7 * std::cos(theta)) * s,
                         static_cast<float>(cy + 7 * std::sin(theta)) * s);
      }
      p::Stroke line;
      line.figures.push_back(std::move(arc));
      line.colour = look.pick(ca_rgb(26, 115, 232), pal.text);
      line.width = 2 * s;
      ops.push_back(std::move(line));
      pt.text(row.busy_text.empty() ? std::string("Working\u2026") : row.busy_text, 554, cy - 10,
              20, 12, 400, muted);
    }
  }
  for (const Control& c : cs) {
    bool primary = false;
    const Row* row = c.hit.row < st.rows.size() ? &st.rows[c.hit.row] : nullptr;
    if (c.hit.kind == Hit::Kind::Action && row) {
      const std::uint8_t status = status_of(*row);
      primary = status != 0 && (status == 2 || status == 3 || row->detected);
    }
    const bool hovered = st.hover && *st.hover == c.hit;
    if (primary) {
      pt.round(c.left, c.top, c.right, c.bottom, 6,
               hovered ? look.pick(ca_rgb(21, 87, 176), pal.active_hover)
                       : look.pick(ca_rgb(26, 115, 232), pal.active),
               std::nullopt, 0);
    } else {
      pt.round(c.left, c.top, c.right, c.bottom, 6,
               hovered ? look.pick(ca_rgb(243, 244, 246), pal.hover) : pal.control,
               look.pick(ca_rgb(209, 213, 219), pal.control_border), pt.thin());
    }
    if (st.focus && *st.focus == c.hit)
      pt.round(c.left - 2, c.top - 2, c.right + 2, c.bottom + 2, 8, std::nullopt, pal.focus,
               2 * s);
    std::string label;
    switch (c.hit.kind) {
      case Hit::Kind::Action:
        label = row ? action_label(*row) : "";
        break;
      case Hit::Kind::Restart:
        label = row && row->restart_target ? "Restart " + *row->restart_target : "";
        break;
      case Hit::Kind::Copy:
        label = "Copy config";
        break;
      case Hit::Kind::Close:
        label = "Close";
        break;
    }
    pt.text(label, (c.left + c.right) / 2, c.top, c.bottom - c.top, 12, primary ? 600 : 500,
            primary ? look.pick(ca_rgb(255, 255, 255), pal.active_text)
                    : look.pick(ca_rgb(55, 65, 81), pal.text),
            true);
  }
  if (!st.message.empty()) {
    const bool copied = st.message.rfind("Copied", 0) == 0;
    pt.text(st.message, 150, H - 44, 30, 11.5, 500,
            copied ? look.pick(ca_rgb(21, 128, 61), pal.label) : muted);
  }
  return ops;
}

std::vector<Node> nodes_of(const State& st, const std::vector<Control>& cs) {
  std::vector<Node> nodes;
  for (const Control& c : cs) nodes.push_back({"button", c.left, c.top, c.right, c.bottom, c.label});
  const RowsLayout lay = rows_layout_with_banner(st.rows, st.banner);
  if (st.banner) {
    const double n = static_cast<double>(lay.banner_lines);
    nodes.push_back({"text", 24, 68, 656, lay.banner_lines == 0 ? 68 : 96 + 15 * n, *st.banner});
  }
  for (std::size_t i = 0; i < st.rows.size(); ++i) {
    const Row& row = st.rows[i];
    if (!row.provider) continue;
    const auto [y, h] = lay.rows[i];
    const std::string text = row_text(row);
    const std::string found = st.banner ? "unavailable" : row.detected ? "installed" : "not found";
    const std::string status = row.working ? (status_of(row) == 4 ? "Checking" : "Working")
                                           : kStatusLabel[status_of(row)];
    nodes.push_back({"text", 0, y, 440, y + h,
                     std::string(row.provider->label()) + ", " + found + ": " + status + "." +
                         (text.empty() ? "" : " ") + text});
  }
  return nodes;
}

// Puts `text` on the clipboard through pbcopy; the footer's message.
std::string copy_to_clipboard(const std::string& text) {
  child::Limits limits;
  limits.max_output = 64 * 1024;
  limits.deadline = std::chrono::seconds(10);
  auto ended = child::run(child::tool("/usr/bin/pbcopy"), {}, text, limits);
  if (!ended) return "Could not copy: " + ended.error();
  if (ended.value().status != 0)
    return "Could not copy: pbcopy exited with " + std::to_string(ended.value().status);
  return "Copied the JSON for mcpServers.";
}

Row row_from_json(const plv_json::Value& v, mc::ProviderId id) {
  static const char* const kStatus[] = {"connected", "not_connected", "outdated", "broken"};
  auto flag = [&](std::string_view key) {
    const auto* m = plv_json::find(v, key);
    return m && m->is_boolean() && m->get<bool>();
  };
  Row r;
  r.provider = id;
  r.detected = flag("detected");
  r.hub_too = flag("hub_too");
  r.lost = flag("lost");
  r.status = 4;
  if (const auto* s = plv_json::find(v, "status"); s && s->is_string())
    for (std::uint8_t k = 0; k < 4; ++k)
      if (s->get<std::string>() == kStatus[k]) r.status = k;
  if (const auto* n = plv_json::find(v, "note"); n && n->is_string()) r.note = n->get<std::string>();
  if (const auto* n = plv_json::find(v, "restarts"); n && n->is_string())
    r.restarts = n->get<std::string>();
  return r;
}

void start_worker(Job job) {
  try {
    std::thread worker([job] {
      pthread_setname_np(pthread_self(), "plv-connect-ai");
      receive(run(job));
    });
    worker.detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "connect AI agents: no worker thread (%s)\n", e.what());
  }
}

}  // namespace

std::string row_text(const Row& row) {
  static constexpr std::string_view kHub = "Plotvane Hub is connected too (both servers active).";
  if (!row.hub_too) return row.note;
  if (row.note.empty()) return std::string(kHub);
  return row.note + " " + std::string(kHub);
}

std::string action_label(const Row& row) {
  const std::uint8_t status = status_of(row);
  std::string label = status == 0                 ? "Disconnect"
                      : status == 2 || status == 3 ? "Update"
                      : row.lost                   ? "Reconnect"
                                                   : "Connect";
  if (row.restarts) label += " & restart " + *row.restarts;
  return label;
}

RowsLayout rows_layout_with_banner(const std::vector<Row>& rows,
                                   const std::optional<std::string>& banner) {
  RowsLayout lay;
  if (banner) lay.banner_lines = wrap(*banner, 88, 3).size();
  lay.top = lay.banner_lines >= 1 ? 96 + 15.0 * static_cast<double>(lay.banner_lines) : 68;
  double y = lay.top;
  for (const Row& row : rows) {
    const std::size_t m = wrap(row_text(row), 42, 4).size();
    const double h = m == 0 ? 56 : std::max(15.0 * static_cast<double>(m) + 46, 58.0);
    lay.rows.emplace_back(y, h);
    y += h;
  }
  lay.height = y + 58;
  return lay;
}

double height_for(const State& state) {
  return rows_layout_with_banner(state.rows, state.banner).height;
}

std::vector<Control> controls(const State& state) {
  std::vector<Control> out;
  const RowsLayout lay = rows_layout_with_banner(state.rows, state.banner);
  if (!state.banner) {
    for (std::size_t i = 0; i < state.rows.size(); ++i) {
      const Row& row = state.rows[i];
      if (row.working || !row.provider) continue;
      const auto [y, h] = lay.rows[i];
      const double c = y + (h - 30) / 2;
      const std::string name(row.provider->label());
      if (!row.restarts) {
        const double left = row.restart_target ? 448 : 558;
        const double right = row.restart_target ? 542 : 656;
        out.push_back({{Hit::Kind::Action, i}, left, c, right, c + 30,
                       action_label(row) + " " + name});
        if (row.restart_target)
          out.push_back({{Hit::Kind::Restart, i}, 550, c, 656, c + 30,
                         "Restart " + *row.restart_target});
      } else {
        out.push_back({{Hit::Kind::Action, i}, 452, c, 656, c + 30,
                       action_label(row) + " for " + name});
      }
    }
  }
  out.push_back({{Hit::Kind::Copy, 0}, 24, lay.height - 44, 138, lay.height - 14, "Copy config"});
  out.push_back({{Hit::Kind::Close, 0}, 570, lay.height - 44, 656, lay.height - 14, "Close"});
  return out;
}

std::optional<Hit> hit(const State& state, double x, double y) {
  for (const Control& c : controls(state))
    if (c.left <= x && x < c.right && c.top <= y && y < c.bottom) return c.hit;
  return std::nullopt;
}

bool click(State& state, const Hit& h) {
  state.message.clear();
  switch (h.kind) {
    case Hit::Kind::Close:
      return true;
    case Hit::Kind::Copy:
      state.message = copy_to_clipboard(
          mc::ServerSpec::json_snippet(spec(), mc::launch_command(mcp_exe()), false));
      return false;
    case Hit::Kind::Action:
    case Hit::Kind::Restart:
      break;
  }
  if (h.row >= state.rows.size() || !state.rows[h.row].provider) return false;
  Row& row = state.rows[h.row];
  Action action;
  if (h.kind == Hit::Kind::Restart) {
    action = Action::Restart;
    row.busy_text = "Restarting " + row.restart_target.value_or("the app") + "\u2026";
  } else {
    action = status_of(row) == 0 ? Action::Disconnect : Action::Connect;
    row.busy_text =
        row.restarts ? "Restarting " + *row.restarts + "\u2026" : kWorkingText[status_of(row)];
  }
  row.working = true;
  row.restart_target.reset();
  if (!state.focus ||
      ((state.focus->kind == Hit::Kind::Action || state.focus->kind == Hit::Kind::Restart) &&
       state.focus->row == h.row))
    state.focus = Hit{Hit::Kind::Copy, 0};
  if (!state.busy_since) state.busy_since = std::chrono::steady_clock::now();
  dispatch(state, action, row.provider);
  return false;
}

void dispatch(State& state, Action action, std::optional<mc::ProviderId> provider) {
  if (sandboxed()) {
    state.pending.push_back(command_text(action, provider));
    return;
  }
  start_worker(Job{action, provider});
}

void apply_done(State& state, Done done) {
  state.banner = std::move(done.unavailable);
  std::vector<Row> rows = done.rows.empty() ? state.rows : std::move(done.rows);
  for (Row& row : rows) {
    if (!row.provider) continue;
    if (done.changed && done.changed->provider == *row.provider) {
      row.note = done.changed->message;
      row.restart_target = done.changed->restart_target;
      row.working = false;
      continue;
    }
    const auto old = std::find_if(state.rows.begin(), state.rows.end(), [&](const Row& r) {
      return r.provider && *r.provider == *row.provider;
    });
    if (old == state.rows.end()) continue;
    if (row.note.empty()) row.note = old->note;
    row.restart_target = old->restart_target;
    row.working = done.changed ? old->working : false;
  }
  state.rows = std::move(rows);
  settle(state);
}

plv_base::Result<Done, std::string> done_from_json(std::string_view text) {
  plv_json::Limits limits;
  limits.max_bytes = 1u << 20;
  limits.max_depth = 32;
  auto parsed = plv_json::parse(text, limits);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed))
    return plv_base::fail("bad connect-ai json: " + e->message);
  const plv_json::Value& v = std::get<plv_json::Value>(parsed);
  Done done;
  if (const auto* rows = v.is_object() ? plv_json::find(v, "rows") : nullptr;
      rows && rows->is_array()) {
    for (const auto& one : *rows) {
      const auto* id = one.is_object() ? plv_json::find(one, "id") : nullptr;
      if (!id || !id->is_string()) continue;
      PLV_TRY(client, mc::ProviderId::parse(id->get<std::string>()));
      done.rows.push_back(row_from_json(one, client));
    }
  }
  if (const auto* c = v.is_object() ? plv_json::find(v, "changed") : nullptr; c && c->is_object()) {
    const auto* id = plv_json::find(*c, "id");
    if (!id || !id->is_string()) return plv_base::fail(std::string("changed.id missing"));
    PLV_TRY(client, mc::ProviderId::parse(id->get<std::string>()));
    Changed changed{"", client, std::nullopt};
    if (const auto* n = plv_json::find(*c, "note"); n && n->is_string())
      changed.message = n->get<std::string>();
    if (const auto* r = plv_json::find(*c, "restart"); r && r->is_string())
      changed.restart_target = r->get<std::string>();
    done.changed = std::move(changed);
  }
  if (const auto* u = v.is_object() ? plv_json::find(v, "unavailable") : nullptr;
      u && u->is_string())
    done.unavailable = u->get<std::string>();
  return done;
}

std::string answer(State& st, bool close) {
  const auto cs = controls(st);
  std::string out;
  frame(out, any_working(st), close, focus_index(st, cs), nodes_of(st, cs), paint(st, cs), kCaWidth,
        height_for(st), st.scale);
  for (const std::string& command : st.pending) out += "X\tca-run\t" + command + "\n";
  st.pending.clear();
  return out;
}

plv_base::Result<std::string, std::string> request(const std::vector<std::string>& fields) {
  std::lock_guard<std::mutex> lock(CA_LOCK);
  State& st = state_locked();
  if (fields.empty() || fields[0].empty()) return plv_base::fail(std::string("ca ?"));
  const std::string& command = fields[0];
  auto needs = [&](std::size_t at) {
    return "ca " + command + " needs a number at " + std::to_string(at);
  };
  bool close = false;
  if (command == "open") {
    const auto scale = number_field(fields, 1);
    if (!scale) return plv_base::fail(needs(1));
    st = State{};
    st.scale = std::clamp(*scale, 1.0, 4.0);
    st.animate = fields.size() > 2 && fields[2] == "1";
    for (mc::ProviderId c : mc::kAllProviders) {
      Row row;
      row.provider = c;
      row.working = true;
      st.rows.push_back(row);
    }
    st.busy_since = std::chrono::steady_clock::now();
    dispatch(st, Action::Refresh, std::nullopt);
  } else if (command == "paint") {
  } else if (command == "move" || command == "click") {
    const auto x = number_field(fields, 1);
    if (!x) return plv_base::fail(needs(1));
    const auto y = number_field(fields, 2);
    if (!y) return plv_base::fail(needs(2));
    const auto at = hit(st, *x / st.scale, *y / st.scale);
    if (command == "move")
      st.hover = at;
    else if (at)
      close = click(st, *at);
  } else if (command == "press") {
    const auto index = number_field(fields, 1);
    if (!index) return plv_base::fail(needs(1));
    const auto cs = controls(st);
    const double whole = std::trunc(std::max(*index, 0.0));
    if (whole < static_cast<double>(cs.size()))
      close = click(st, cs[static_cast<std::size_t>(whole)].hit);
  } else if (command == "key") {
    const std::string name = fields.size() > 1 ? fields[1] : std::string();
    if (name == "tab") {
      std::vector<Hit> order;
      for (const Control& c : controls(st)) order.push_back(c.hit);
      st.focus = next_focus(order, st.focus, fields.size() > 2 && fields[2] == "1");
    } else if (name == "enter" || name == "space") {
      if (st.focus) close = click(st, *st.focus);
    } else if (name == "escape") {
      close = true;
    } else {
      return plv_base::fail("ca key " + name + "?");
    }
  } else if (command == "result") {
    std::string text;
    for (std::size_t i = 1; i < fields.size(); ++i) text += (i > 1 ? "\t" : "") + fields[i];
    plv_json::Limits limits;
    limits.max_bytes = 1u << 20;
    limits.max_depth = 32;
    if (auto parsed = plv_json::parse(text, limits);
        auto* e = std::get_if<plv_json::ParseError>(&parsed))
      return plv_base::fail("bad connect-ai json: " + e->message);
    auto done = done_from_json(text);
    if (done) {
      apply_done(st, std::move(done).value());
    } else {
      for (Row& r : st.rows) r.working = false;
      st.banner = std::string(kSandboxText) + " (" + done.error() + ")";
      only_busy(st);
    }
  } else if (command == "fail") {
    std::vector<std::string> words;
    if (fields.size() > 1) {
      std::string word;
      for (char32_t c : plv_base::utf8::decode_all(fields[1])) {
        const bool space = c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 ||
                           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
                           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
        if (space) {
          if (!word.empty()) words.push_back(std::move(word)), word.clear();
        } else {
          word += plv_base::utf8::encode_all(std::u32string(1, c));
        }
      }
      if (!word.empty()) words.push_back(std::move(word));
    }
    std::string reason;
    for (std::size_t i = 2; i < fields.size(); ++i) reason += (i > 2 ? " " : "") + fields[i];
    const auto job = Job::from_args(words);
    if (job && job.value().action != Action::Refresh && job.value().provider) {
      for (Row& r : st.rows)
        if (r.provider && *r.provider == *job.value().provider) {
          r.working = false;
          r.note = reason.empty() ? std::string(kSandboxText) : reason;
        }
    } else {
      for (Row& r : st.rows) r.working = false;
      st.banner = std::string(kSandboxText);
    }
    settle(st);
  } else {
    return plv_base::fail("ca " + command + "?");
  }
  return answer(st, close);
}

void receive(Done done) {
  std::lock_guard<std::mutex> lock(CA_LOCK);
  apply_done(state_locked(), std::move(done));
}

State snapshot_state() {
  std::lock_guard<std::mutex> lock(CA_LOCK);
  return state_locked();
}

void replace_state(State state) {
  std::lock_guard<std::mutex> lock(CA_LOCK);
  CA_STATE = std::move(state);
}

}  // namespace plv_pptx_mac_helper::connect_ai
