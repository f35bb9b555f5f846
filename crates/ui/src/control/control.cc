// The control channel's methods, run on the user-interface thread between two frames.

#include "cellwright_ui/control.h"
#include "control/lenient.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <nlohmann/json.hpp>

#include "app/json_util.h"
#include "cellwright_core/text_util.h"
#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/text_box.h"
#include "cellwright_ui/dialogs.h"
#include "cmd/frame.h"
#include "cmd/solver/solver.h"
#include "cmd/table.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_ui::control {
namespace {

// Counts bytes of the message before it is put into JSON, so the finished answer can be longer
// once quotes and control characters are escaped.
constexpr std::size_t kErrorBytes = 4096;

using nlohmann::json;

// Callers test the type of what comes back (object, array) before reading members, so text that
// gives no such value reads as if nothing had been sent instead of failing.
json parse(std::string_view text) { return json_util::parse_or_null(text); }

// A dialog's values as a client sees them: passwords typed in the window are not echoed.
json visible_values(const dialogs::Dialog& d) {
  // Works on a freshly parsed copy, so masking changes only what is reported and the dialog keeps
  // the real values for its command.
  json values = parse(d.values_json());
  // The answer has to be an object, since clients look up fields by name; other JSON is reported
  // as having no fields.
  if (!values.is_object()) return json::object();
  for (auto it = values.begin(); it != values.end(); ++it) {
    // An empty string is left as it is, so a client can still tell an unfilled password field from
    // a filled one. The mask has a fixed length and so does not give away how long the password
    // is. Only top-level members are looked at.
    if (cellwright_engine::cmd::is_secret_param(it.key()) && it->is_string() &&
        !it->get_ref<const std::string&>().empty())
      *it = "********";
  }
  return values;
}

// A member of the wrong type counts as missing: {"path": 5} gives none, and a handler that needs
// the text then refuses it just as it would an absent one.
std::optional<std::string> text_param(const json& p, const char* key) {
  if (!p.is_object()) return std::nullopt;
  auto it = p.find(key);
  if (it == p.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Zero stands for a missing or non-numeric member, so a click sent without x and y goes to the
// point 0, 0. Callers with a lower limit apply it themselves, as the resize handler does.
float number_param(const json& p, const char* key) {
  if (!p.is_object()) return 0;
  auto it = p.find(key);
  if (it == p.end() || !it->is_number()) return 0;
  return static_cast<float>(it->get<double>());
}

// Keeps "absent" apart from "false". The ui.set handler depends on this: an absent flag leaves a
// setting alone, while false switches it off. Numbers and strings such as 1 or "true" are not
// taken for flags.
std::optional<bool> flag_param(const json& p, const char* key) {
  if (!p.is_object()) return std::nullopt;
  auto it = p.find(key);
  if (it == p.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// A non-negative integer member, else none.
std::optional<std::uint64_t> count_param(const json& p, const char* key) {
  if (!p.is_object()) return std::nullopt;
  auto it = p.find(key);
  if (it == p.end()) return std::nullopt;
  // The JSON parser stores a non-negative integer as unsigned, so 3 is taken here; the signed
  // branch below covers integers stored as signed. -3 and 2.0 both give none, the latter because
  // it is stored as a float.
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return std::nullopt;
}

// A missing member and text that does not parse as a cell both come back as none, so handlers
// answer the two with the same refusal.
std::optional<cellwright_core::addr::CellRef> cell_param(const json& p, const char* key) {
  auto t = text_param(p, key);
  if (!t) return std::nullopt;
  return cellwright_core::addr::CellRef::parse(*t);
}

// JSON has no way to write NaN or infinity. Using null keeps the key, or the place in a
// four-number rectangle, so the positions of the other numbers do not shift.
json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// The fourteen commands the window carries out itself, appended to the engine's catalogue.
json ui_catalogue() {
  // The rows and the parameter texts below are matched by index, so both lists must keep the same
  // order and length. A new command needs an entry at the same place in each, even if its
  // parameter text is empty.
  const std::pair<const char*, const char*> rows[] = {
      {"ui.ribbonTab", "Ribbon Tab"},
      {"view.collapseRibbon", "Collapse Ribbon"},
      {"view.darkMode", "Dark Mode"},
      {"view.theme", "Display Theme"},
      {"view.animations", "Animations"},
      {"options.autoComplete", "Enable AutoComplete for cell values"},
      {"view.interfaceScale", "Interface Size"},
      {"ui.dialog", "Open Dialog"},
      {"ui.backstage", "File (Backstage view)"},
      {"ui.printSettings", "Print Settings"},
      {"ui.printSubmit", "Submit Print Job"},
      {"app.language.set", "Interface Language"},
      {"app.language.english", "Interface Language: English"},
      {"app.language.japanese", "Interface Language: Japanese"},
  };
  // Neighbouring string literals join into one entry, so the commas decide where an entry ends:
  // one comma too few would shift the texts of the commands after it and leave the last one
  // reading past the array.
  const char* params[] = {
      "",
      "",
      "",
      "",
      "{on?: bool} (toggles without it) → {on}",
      "{on?: bool} (toggles without it) → {on}",
      "{percent: 75–200 | \"auto\"} (100 = auto; clamped)",
      "",
      "{page?: home|new|open|info|saveAs|print|export|options|close}",
      "{printer?: discovered name, copies?: 1..999, duplex?: "
      "printerDefault|off|longEdge|shortEdge|null, "
      "grayscale?: bool, refresh?: bool} → "
      "{printer,copies,duplex,grayscale,printers,ready,busy,discovering,"
      "status,detail}; {} inspects without submitting",
      ("existing file.print sheet/pagination params → {printing,bytes,pending}; submits without "
       "opening a dialog"),
      "{language: \"en\"|\"zh\"|\"ja\"|\"ko\"|\"ru\"|\"pt\"|\"de\"|\"cs\"} (alias: code)",
      "",
      "",
  };
  json out = json::array();
  for (std::size_t i = 0; i < std::size(rows); ++i)
    out.push_back({{"id", rows[i].first},
                   {"label", rows[i].second},
                   {"params", params[i]},
                   {"enabled", true},
                   {"ui", true}});
  return out;
}

// Ctrl and the portable command modifier end up in the same slot. A client's "cmd": true sets both
// command and mac_cmd in modifiers(), so it arrives here as the first and fourth members together.
tk::Modifiers tk_mods(Mods m) {
  // The platform's command modifier is Control here; the Command key itself is Super.
  return tk::Modifiers{m.ctrl || m.command, m.shift, m.alt, m.mac_cmd};
}

// The usual answer of a method that acts but has nothing to report: {"ok": true, "result": null}.
std::string answer_nothing() { return ok("null"); }

void request_frame(tk::Context& ctx) { ctx.request_repaint(); }

}  // namespace

// Takes JSON text, not a plain string: the text is parsed again so that the result sits in the
// answer as a nested value instead of a quoted string. A caller with plain text must turn it into
// JSON first.
std::string ok(std::string_view value_json) {
  // Parsing with exceptions off gives a discarded value for malformed text. That becomes a null
  // result and the answer still says ok, so a bad result text does not turn a finished action into
  // a failure.
  json v = json::parse(value_json, nullptr, false);
  if (v.is_discarded()) v = nullptr;
  return json{{"ok", true}, {"result", std::move(v)}}.dump(-1, ' ', false, kLenient);
}

// Unlike ok(), this takes plain text, which is stored as a JSON string, so quotes and line breaks
// in a message are escaped and cannot break the answer.
std::string err(std::string_view text) {
  // An error may quote what the client sent (a method, a command, a cell's text), which may be
  // megabytes: the answer quotes no more than a few thousand bytes of it.
  return json{{"error", plv_base::utf8::shortened(text, kErrorBytes)}, {"ok", false}}.dump(
      -1, ' ', false, kLenient);
}

// A run's result holds either JSON text, meaning success, or a bare string, meaning an error
// message. Which alternative is held decides between ok and err; empty JSON text is a success with
// a null result.
std::string wrap(const std::variant<cellwright_engine::JsonText, std::string>& result) {
  if (auto* j = std::get_if<cellwright_engine::JsonText>(&result))
    return ok(j->text.empty() ? "null" : j->text);
  return err(std::get<std::string>(result));
}

// Modifiers that are absent or not booleans count as not held, so {"shift": 1} leaves shift up.
// "cmd" sets two fields, because tk_mods reads the portable command key and the Mac key
// separately.
Mods modifiers(std::string_view params_json) {
  const json p = parse(params_json);
  Mods m;
  auto on = [&](const char* k) { return flag_param(p, k).value_or(false); };
  m.alt = on("alt");
  m.ctrl = on("ctrl");
  m.shift = on("shift");
  m.mac_cmd = m.command = on("cmd");
  return m;
}

// Only queues input; nothing is clicked before the window takes it. The move is an entry of its
// own ahead of the presses, so the pointer is already at the spot when the button goes down.
void push_click(SheetApp& app, int button, std::uint32_t count, Mods mods, float x, float y) {
  const tk::Vec2 at{x, y};
  app.injected_input.push_back({tk::Event::moved(at)});
  const tk::Button b = button == 1 ? tk::Button::Secondary : tk::Button::Primary;
  std::vector<tk::Event> batch;
  // A count of 0 still clicks once. A count of 2 gives press, release, press, release in one
  // batch, so both clicks of a double click are handed over together and at the same point.
  for (std::uint32_t i = 0; i < std::max<std::uint32_t>(count, 1); ++i) {
    tk::Event press = tk::Event::press(at, b);
    press.mods = tk_mods(mods);
    tk::Event release = tk::Event::release(at, b);
    release.mods = tk_mods(mods);
    batch.push_back(press);
    batch.push_back(release);
  }
  app.injected_input.push_back(std::move(batch));
}

// Queues steps + 3 separate entries: the move to the start, the press, the moves along the way and
// the release. With 8 steps that is 11 entries. The modifiers go on the press and the release, not
// on the moves between.
void push_drag(SheetApp& app, std::uint64_t steps, Mods mods, float x0, float y0, float x1,
               float y1) {
  app.injected_input.push_back({tk::Event::moved({x0, y0})});
  tk::Event press = tk::Event::press({x0, y0});
  press.mods = tk_mods(mods);
  app.injected_input.push_back({press});
  // At least one step is made, so the pointer reaches the end before the button is let go, and the
  // division below is never by zero.
  const std::uint64_t n = std::max<std::uint64_t>(steps, 1);
  for (std::uint64_t i = 1; i <= n; ++i) {
    // The index starts at 1 because the pointer is already at the start. From x 0 to 100 in 4
    // steps, t is 0.25, 0.5, 0.75 and 1, giving x 25, 50, 75 and 100; the last move lands where
    // the release happens.
    const float t = static_cast<float>(i) / static_cast<float>(n);
    app.injected_input.push_back({tk::Event::moved({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t})});
  }
  tk::Event release = tk::Event::release({x1, y1});
  release.mods = tk_mods(mods);
  app.injected_input.push_back({release});
}

// Gives none while there is no active sheet or nothing has been drawn to measure against, which
// callers report as "no grid yet". It does not scroll: the point is where the cell lies at the
// present offsets, whether or not that is in view.
std::optional<tk::Vec2> cell_center(const SheetApp& app, std::uint32_t row, std::uint32_t col) {
  // The geometry of the grid as last drawn, at the current offsets.
  const auto* sheet = app.active_sheet();
  // A sheet in page layout view shows its cells on printed pages.
  if (sheet && sheet->view == cellwright_model::sheet::SheetViewMode::PageLayout && app.paper.last_geo) {
    const auto r = paper_view::cell_screen_rect(app, row, col);
    return r ? std::optional<tk::Vec2>(r->center()) : std::nullopt;
  }
  // A page-layout sheet whose pages have no stored geometry also comes this way and is measured as
  // an ordinary grid.
  if (!sheet || !app.grid.last_rect) return std::nullopt;
  const auto [sx, sy] = app.view();
  const auto* doc = app.active_doc();
  // The grid's stored lines are reused only if they belong to this same sheet, document and
  // revision. Lines kept from an earlier revision could put the point in the wrong cell, so on any
  // mismatch null is passed and the geometry is made without them.
  const bool shared = doc && app.grid.lines_sheet == sheet && app.grid.lines_doc == doc->uid &&
                      app.grid.lines_revision == doc->revision;
  const grid::Geo geo =
      grid::Geo::make(*sheet, *app.grid.last_rect, sx, sy, shared ? app.grid.lines : nullptr);
  return geo.screen_cell_rect(*sheet, row, col).center();
}

// Tries exact names first, then single capitals, digits and function keys, and lastly the aliases
// without regard to case. So "ESC" and "Return" are found through the aliases, while a lower-case
// "a" or "insert" matches nothing and gives none.
std::optional<tk::Key> key_named(std::string_view name) {
  using K = tk::Key;
  static const std::pair<std::string_view, K> kOwn[] = {
      {"ArrowDown", K::Down},
      {"ArrowLeft", K::Left},
      {"ArrowRight", K::Right},
      {"ArrowUp", K::Up},
      {"Escape", K::Escape},
      {"Tab", K::Tab},
      {"Backspace", K::Backspace},
      {"Enter", K::Enter},
      {"Space", K::Space},
      {"Insert", K::Insert},
      {"Delete", K::Delete},
      {"Home", K::Home},
      {"End", K::End},
      {"PageUp", K::PageUp},
      {"PageDown", K::PageDown},
      {"Minus", K::Minus},
      {"Plus", K::Plus},
      {"Equals", K::Equals},
  };
  for (const auto& [n, k] : kOwn)
    if (n == name) return k;
  // Relies on the key enumeration listing A to Z without gaps: "C" is A plus 2. The digits and
  // function keys below need the same of Num0 to Num9 and F1 to F12.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    return static_cast<K>(static_cast<int>(K::A) + (name[0] - 'A'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return static_cast<K>(static_cast<int>(K::Num0) + (name[0] - '0'));
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    // A character that is not a digit sets n to -100, and digits after it cannot bring it back
    // above zero, so "Fx5" ends at -995 and is turned down. "F12" goes 1, then 12, and becomes F1
    // plus 11; "F13" fails the range test.
    for (char c : name.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -100;
    if (n >= 1 && n <= 12) return static_cast<K>(static_cast<int>(K::F1) + n - 1);
  }
  static const std::pair<std::string_view, K> kAliases[] = {
      {"down", K::Down},
      {"left", K::Left},
      {"right", K::Right},
      {"up", K::Up},
      {"esc", K::Escape},
      {"escape", K::Escape},
      {"tab", K::Tab},
      {"backspace", K::Backspace},
      {"enter", K::Enter},
      {"return", K::Enter},
      {"space", K::Space},
      {"del", K::Delete},
      {"delete", K::Delete},
      {"home", K::Home},
      {"end", K::End},
      {"pageup", K::PageUp},
      {"pagedown", K::PageDown},
      {"f2", K::F2},
      {"f4", K::F4},
      {"f9", K::F9},
  };
  // Lower-casing is done only here, after the exact names have failed. Entries of the alias table
  // must therefore be written in lower case, or they could never match.
  const std::string lower = plv_base::ascii::lower(name);
  for (const auto& [n, k] : kAliases)
    if (n == lower) return k;
  return std::nullopt;
}

// Keeps an entry if the search text occurs, ignoring ASCII case, in its id, its label or one of
// its menu names. Kept entries are copied whole and in their order. An empty search occurs in any
// string, so it keeps each entry that has one of these texts.
std::string filter_commands(std::string_view entries_json, std::string_view search) {
  const json entries = parse(entries_json);
  const std::string needle = plv_base::ascii::lower(search);
  auto has = [&](const json& v) {
    return v.is_string() && plv_base::ascii::lower(v.get_ref<const std::string&>()).find(needle) !=
                                std::string::npos;
  };
  json out = json::array();
  if (!entries.is_array()) return out.dump(-1, ' ', false, kLenient);
  for (const auto& e : entries) {
    // Anything that is not an object is dropped before its members are asked for.
    if (!e.is_object()) continue;
    bool keep = (e.contains("id") && has(e["id"])) || (e.contains("label") && has(e["label"]));
    if (!keep && e.contains("menu") && e["menu"].is_array())
      for (const auto& m : e["menu"]) keep = keep || has(m);
    if (keep) out.push_back(e);
  }
  return out.dump(-1, ' ', false, kLenient);
}

// Gathers the snapshot without changing the application. Parts that are not present, such as an
// editor, a dialog or a message, are written as null instead of left out, so a script can read any
// key without first testing that it exists.
std::string inspect(const SheetApp& app, const tk::Context& ctx) {
  const tk::Rect screen = ctx.screen_rect();
  const auto [sx, sy] = app.view();
  json snap;
  snap["ui"] = parse(app.ui_state.to_json());
  snap["window"] = {finite_or_null(screen.width()), finite_or_null(screen.height())};
  if (const auto& c = app.grid.cells_rect) {
    // Rectangles are sent as left, top, width and height, here and in controls(), not as two
    // corners.
    snap["grid"] = {finite_or_null(c->left), finite_or_null(c->top), finite_or_null(c->width()),
                    finite_or_null(c->height())};
  } else {
    snap["grid"] = nullptr;
  }
  snap["scroll"] = {finite_or_null(sx), finite_or_null(sy)};
  if (app.edit) {
    const cellwright_core::addr::CellRef cell{app.edit->row, app.edit->col};
    snap["editor"] = {{"cell", cell.a1()},
                      {"text", app.edit->text},
                      {"formulaBar", app.edit->in_formula_bar},
                      {"point", app.edit->can_point()}};
  } else {
    snap["editor"] = nullptr;
  }
  if (app.dialog) {
    // The values go through visible_values(), so the snapshot masks passwords just as the answer
    // to ui.dialog.set does.
    snap["dialog"] = {{"name", app.dialog->id},
                      {"title", app.dialog->title},
                      {"tab", app.dialog->tab},
                      {"search", app.dialog->search},
                      {"values", visible_values(*app.dialog)}};
  } else {
    snap["dialog"] = nullptr;
  }
  snap["backstage"] =
      app.backstage ? json(std::string(backstage::page_name(app.backstage->page))) : json(nullptr);
  snap["message"] = app.message ? json{{"title", app.message->first}, {"text", app.message->second}}
                                : json(nullptr);
  snap["selectedChart"] = app.selected_object ? json(*app.selected_object) : json(nullptr);
  // Input the channel queued and the window has not yet taken: a script that mixes the
  // channel's clicks with real pointer input waits for this to empty first.
  snap["queuedInput"] = app.injected_input.size();
  snap["mode"] = std::string(cellwright_engine::mode_name(app.session().mode));
  json docs = json::array();
  for (const auto& d : app.session().documents)
    docs.push_back({{"title", d.display_title()}, {"dirty", d.modified()}});
  snap["documents"] = std::move(docs);
  // The index is 0 both for the first document and for none at all; a client tells the two apart
  // by whether "documents" is empty.
  snap["activeDocument"] = app.session().documents.empty() ? 0 : app.session().active;
  if (const auto evaluations = dialogs::solver_evaluations(app)) {
    snap["solver"] = {{"running", true}, {"evaluations", *evaluations}};
  } else {
    snap["solver"] = nullptr;
  }
  // The frame count lets a script that reads the screen know a frame drawn after what it read
  // has reached it: a loaded machine can leave the picture a frame or more behind the state.
  snap["perf"] = {{"frameMs", finite_or_null(app.frame_ms)},
                  {"gridMs", finite_or_null(app.grid_ms)},
                  {"fps", finite_or_null(app.fps)},
                  {"frames", ctx.frame_number()}};
  return snap.dump(-1, ' ', false, kLenient);
}

std::string controls(const SheetApp& app, const tk::Context& ctx) {
  // The buttons the last frame told assistive technology about, so a script finds a control
  // by its name and clicks it where it is drawn, as a screen reader's user would.
  json list = json::array();
  json combos = json::array();
  for (const auto& n : ctx.last_frame_access_nodes()) {
    // The same label and rectangle are sent for both lists. The role only picks the list: buttons
    // go to "controls", and nodes of any other role go to "comboBoxes".
    json entry = {{"label", n.label},
                  {"rect",
                   {finite_or_null(n.rect.left), finite_or_null(n.rect.top),
                    finite_or_null(n.rect.width()), finite_or_null(n.rect.height())}}};
    (n.role == tk::AccessNode::Role::Button ? list : combos).push_back(std::move(entry));
  }
  json out = json::object();
  out["controls"] = std::move(list);
  out["comboBoxes"] = std::move(combos);
  // Whether a drop-down list or menu is open, and the active sheet's view: what a script checks
  // after opening a list or switching the view by a real click.
  // The grid's own lists and menus (a filter button's menu, a validation's list, the headers'
  // and the cells' right-click menus) count as pop-ups too.
  out["popupOpen"] = ctx.any_popup_open() || app.grid.filter_menu.has_value() ||
                     app.grid.validation_list.has_value() || app.grid.header_menu.has_value() ||
                     app.grid.cell_menu.has_value();
  out["view"] = app.active_sheet()
                    ? json(std::string(cellwright_model::sheet::view_mode_name(app.active_sheet()->view)))
                    : json(nullptr);
  out["toast"] = app.toast ? json(app.toast->first) : json(nullptr);
  // The active sheet's floating objects where they are anchored, the cell under the pointer
  // and an open text-box edit: what a script checks after dragging an object or hovering a
  // note. They are here, beside the controls, because the snapshot has a fixed set of keys.
  json objects = json::array();
  if (const auto* sheet = app.active_sheet()) {
    // The four kinds of object share one shape of entry, told apart by "kind". "at" names the
    // anchor cell, and dx and dy are sent beside it as the anchor holds them, not as screen
    // positions.
    auto add = [&](const char* kind, std::uint32_t id, const cellwright_model::features::Anchor& a) {
      objects.push_back({{"kind", kind},
                         {"id", id},
                         {"at", a.cell.a1()},
                         {"dx", finite_or_null(a.dx)},
                         {"dy", finite_or_null(a.dy)},
                         {"width", finite_or_null(a.width)},
                         {"height", finite_or_null(a.height)}});
    };
    for (const auto& o : sheet->shapes) add("shape", o.id, o.anchor);
    for (const auto& o : sheet->images) add("image", o.id, o.anchor);
    for (const auto& o : sheet->charts) add("chart", o.id, o.anchor);
    for (const auto& o : sheet->slicers) add("slicer", o.id, o.anchor);
  }
  out["objects"] = std::move(objects);
  out["hoverCell"] = app.grid.hover_cell
                          ? json(cellwright_core::addr::CellRef{app.grid.hover_cell->first,
                                                                app.grid.hover_cell->second}
                                     .a1())
                          : json(nullptr);
  out["textBox"] = app.text_box_edit ? json(app.text_box_edit->text) : json(nullptr);
  // How the filter drop-downs came by their values: openings read on a worker and frames shown
  // still waiting for the values.
  out["filterLists"] = {{"workerReads", app.grid.filter_worker_openings},
                        {"waitingFrames", app.grid.filter_waiting_frames}};
  // The print preview's page where the File view shows it, and the texts drawn on it in the
  // page's points (left edge, top, size and width of each as the screen shows it): what a
  // script compares with the PDF's page.
  json preview(nullptr);
  // All three conditions are needed: the File view can be open on another page, or on Print before
  // a page has been drawn, and then there is no geometry to report and the preview stays null.
  if (app.backstage && app.backstage->page == backstage::Page::Print && app.backstage->printed.drawn) {
    const auto& printed = app.backstage->printed;
    const tk::Rect r = printed.rect;
    // Screen distances are divided by the scale to get page points. With the page's left edge at
    // 100 and a scale of 2, a text drawn at x 172 is at (172 - 100) / 2 = 36 points. A scale of
    // zero or less is replaced by 1, so nothing is divided by zero.
    const double f = printed.scale > 0 ? printed.scale : 1;
    json texts = json::array();
    for (const auto& t : printed.texts)
      texts.push_back({{"text", t.text},
                       {"x", finite_or_null((t.x - r.left) / f)},
                       {"top", finite_or_null((t.top - r.top) / f)},
                       {"size", finite_or_null(t.size / f)},
                       {"width", finite_or_null(t.width / f)}});
    // The stored index starts at 0 and clients get page numbers starting at 1. The rectangle stays
    // in screen units, unlike the texts.
    preview = {{"page", printed.index + 1},
               {"rect",
                {finite_or_null(r.left), finite_or_null(r.top), finite_or_null(r.width()),
                 finite_or_null(r.height())}},
               {"texts", std::move(texts)}};
  }
  out["printPreview"] = std::move(preview);
  return out.dump(-1, ' ', false, kLenient);
}

namespace {

// One request as its handler sees it.
struct Call {
  // Holds references and views only, so it is valid just while handle() runs, and a handler must
  // copy whatever it needs later. "p" is params_json already parsed: handlers read members from
  // the one and pass the other on as text.
  SheetApp& app;
  tk::Context& ctx;
  std::string_view method;
  std::string_view params_json;
  const json& p;
  // An answer after which the window may show something new: a frame is asked for.
  Outcome answer(std::string a) const {
    // Asking for a frame here, and not in each handler, means that a handler which changes the
    // window only has to return through answer() for the change to be drawn.
    request_frame(ctx);
    return Answer{std::move(a)};
  }
};

// Refusals of a missing argument change nothing and need no new frame.
Outcome refuse(const char* text) { return Answer{err(text)}; }

// data.solver searches on the Solver worker, so that the window keeps drawing and
// answering while it runs; its answer comes when the search ends or is stopped.
// data.solverReport works its reports out there alike.
Outcome solve(Call& call, std::string_view id, const std::string& params) {
  // A value here means the matter is settled at once, and it is answered like any other command.
  // No value means the work goes on, so SolverAnswer is returned and poll() hands the client's
  // reply over to the solver.
  auto now = id == cellwright_engine::cmd::solver::kSolverId
                 ? dialogs::start_solver_run(call.app, params, call.ctx)
                 : dialogs::start_solver_report(call.app, params, call.ctx);
  if (now) return call.answer(wrap(*now));
  request_frame(call.ctx);
  return SolverAnswer{};
}

// Lets on_command pick out the two commands that run on the worker. Without this test they would
// go through app.run when sent inside "command", though not when sent as methods of their own.
bool searches(std::string_view id) {
  return id == cellwright_engine::cmd::solver::kSolverId || id == "data.solverReport";
}

Outcome on_command(Call& call) {
  // The handlers open with this same line, giving the parts of the call short names; the attribute
  // keeps the compiler quiet about those a handler does not use.
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  if (!p.is_object()) return refuse("missing `command`");
  // The command's name may be sent as "command" or as "id"; if both are there, "command" is used.
  auto id = text_param(p, "command");
  if (!id) id = text_param(p, "id");
  if (!id) return refuse("missing `command`");
  auto it = p.find("params");
  // Missing and null parameters both become an empty object. Anything else is passed on as JSON
  // text for the command itself to judge.
  const std::string params = it == p.end() || it->is_null() ? "{}" : it->dump();
  if (searches(*id)) return solve(call, *id, params);
  return call.answer(wrap(app.run(*id, params)));
}

Outcome on_solver_run(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Here the method name is itself the command, so the whole parameter text belongs to it;
  // on_command takes the parameters from a "params" member instead.
  return solve(call, method, params_json.empty() ? std::string("{}") : std::string(params_json));
}

Outcome on_solver_cancel(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // As Escape does: the search ends with the best values it holds, and data.solver answers.
  const bool running = dialogs::solver_evaluations(app).has_value();
  // Called even if nothing is running, in which case the answer is "stopping": false. The flag is
  // read before this call, so it tells whether there was a search to stop and not what is left
  // afterwards.
  dialogs::stop_solver(app);
  return call.answer(ok(json{{"stopping", running}}.dump(-1, ' ', false, kLenient)));
}

Outcome on_cell_get(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Serves four methods, each of which is the engine's own command name, so the method and its
  // parameters go on unchanged. It uses the session directly and not app.run.
  return call.answer(wrap(app.session().run(method, params_json)));
}

Outcome on_engine_commands(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  json list = json::array();
  // The engine's commands come first and the window's own after them. The search is applied to the
  // joined list, so it covers both.
  for (const auto& c : app.session().commands()) list.push_back(parse(c.json()));
  for (auto& e : ui_catalogue()) list.push_back(e);
  std::string text = list.dump(-1, ' ', false, kLenient);
  if (auto search = text_param(p, "search")) text = filter_commands(text, *search);
  return call.answer(ok(text));
}

Outcome on_engine_journal(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  json list = json::array();
  for (const auto& e : app.session().journal)
    list.push_back({{"command", e.id}, {"params", parse(e.params)}});
  return call.answer(ok(list.dump(-1, ' ', false, kLenient)));
}

Outcome on_app_open(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  auto path = text_param(p, "path");
  if (!path) return refuse("missing `path`");
  auto password = text_param(p, "password");
  // A missing password is sent as an explicit null, so "none given" stays different from an empty
  // password.
  const json params = {{"path", *path}, {"password", password ? json(*password) : json(nullptr)}};
  // A message box still up from an earlier command (a save that warned) is not this open's
  // to report; it stays unless the open raises one of its own.
  auto earlier = std::exchange(app.message, std::nullopt);
  const RunResult r = app.run("file.open", params.dump(-1, ' ', false, kLenient));
  // Only a successful open has a result to pass to after_open. after_engine follows whether or not
  // the file opened.
  if (auto* j = std::get_if<JsonText>(&r)) app.after_open(*path, *j);
  app.after_engine();
  // The message was emptied before the run, so whatever is here now was raised by this open. It is
  // taken off the screen because the client gets it in the answer.
  const auto shown = std::exchange(app.message, std::nullopt);
  // The earlier box is put back only if this open raised none; otherwise it is dropped with the
  // new one.
  if (!shown) app.message = std::move(earlier);
  if (auto* e = std::get_if<std::string>(&r)) return call.answer(err(clean_error(*e)));
  // The file is open: a warning the open raised (shown as a message box, which is taken away)
  // goes beside the title, not in place of it, so a client does not take the open for failed.
  const auto* doc = app.active_doc();
  json answer = {{"title", doc ? json(doc->display_title()) : json(nullptr)}};
  json warnings = json::array();
  const json result = parse(std::get<JsonText>(r).text);
  if (result.is_object() && result.contains("warnings") && result["warnings"].is_array()) {
    for (const auto& w : result["warnings"])
      if (w.is_string()) warnings.push_back(w);
  }
  // The engine's own warnings come first. The message box's text is used only if there are none,
  // so one warning is not reported twice; the box's title is left out.
  if (warnings.empty() && shown) warnings.push_back(shown->second);
  if (!warnings.empty()) answer["warnings"] = std::move(warnings);
  return call.answer(ok(answer.dump(-1, ' ', false, kLenient)));
}

Outcome on_app_save(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Without a path the command gets an explicit null, leaving it to file.save to decide what
  // saving without one means.
  auto path = text_param(p, "path");
  return call.answer(wrap(app.run("file.save", json{{"path", path ? json(*path) : json(nullptr)}}.dump(
                                              -1, ' ', false, kLenient))));
}

Outcome on_app_quit(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // A client that quits the program decides for itself what to save first.
  app.quit_without_asking = true;
  ctx.send_window_command({tk::WindowCommand::Kind::Close, {}});
  return call.answer(answer_nothing());
}

Outcome on_ui_focus(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // The request goes to the window as a command, so the answer says that it was sent, not that the
  // window has come to the front.
  ctx.send_window_command({tk::WindowCommand::Kind::Focus, {}});
  return call.answer(answer_nothing());
}

Outcome on_ui_resize(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // A missing side reads as 0 and is raised to its floor, so {"width": 1000} asks for 1000 by 300
  // and does not keep the present height.
  const float w = number_param(p, "width"), h = number_param(p, "height");
  // std::max keeps the floor for NaN too, since every comparison with NaN is false.
  const float cw = w > 400 ? w : 400, ch = h > 300 ? h : 300;
  ctx.send_window_command({tk::WindowCommand::Kind::InnerSize, {cw, ch}});
  return call.answer(answer_nothing());
}

Outcome on_ui_set(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Each setting is touched only if its flag was sent. Choosing dark or light also stops following
  // the system theme, so that the choice is the client's from then on.
  if (auto d = flag_param(p, "dark")) {
    app.ui_state.dark = *d;
    app.ui_state.system_theme = false;
  }
  // The formula bar is a preference of the session and not of the window's state, so it is changed
  // through its command. The command's result is not looked at; the answer below shows the value
  // that now holds.
  if (auto f = flag_param(p, "formulaBar"))
    (void)app.run_command("view.formulaBar", json{{"on", *f}}.dump(-1, ' ', false, kLenient));
  if (auto c = flag_param(p, "ribbonCollapsed")) app.ui_state.ribbon_collapsed = *c;
  if (auto a = flag_param(p, "animations")) app.ui_state.animations = *a;
  json prefs = parse(app.ui_state.to_json());
  prefs["formulaBar"] = app.session().prefs.formula_bar;
  return call.answer(ok(prefs.dump(-1, ' ', false, kLenient)));
}

Outcome on_ui_ribbon(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // A missing tab means Home. The ribbon is also opened out, since choosing a tab on a collapsed
  // ribbon would leave its buttons hidden.
  app.ui_state.ribbon_tab = text_param(p, "tab").value_or("Home");
  app.ui_state.ribbon_collapsed = false;
  return call.answer(answer_nothing());
}

Outcome on_ui_dialog(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // The whole parameter object goes to the dialog, "name" included, so a client can send starting
  // values beside it. The answer names the dialog that is open afterwards, or null if there is
  // none.
  app.open_dialog(text_param(p, "name").value_or(""),
                  p.is_null() ? "{}" : p.dump(-1, ' ', false, kLenient));
  return call.answer(ok(json{{"dialog", app.dialog ? json(app.dialog->id) : json(nullptr)}}.dump(
      -1, ' ', false, kLenient)));
}

Outcome on_ui_dialog_set(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  if (!app.dialog) return call.answer(err("no dialog is open"));
  auto field = text_param(p, "field");
  if (!field) return refuse("missing `field`");
  const json value = p.is_object() && p.contains("value") ? p["value"] : json(nullptr);
  // "search" and "tab" are parts of the dialog itself and not values of its form, so a form field
  // with either of these names cannot be reached through here. For both, a value that is not a
  // string clears the text.
  if (*field == "search") {
    app.dialog->search = value.is_string() ? value.get<std::string>() : "";
  } else if (*field == "tab") {
    app.dialog->tab = value.is_string() ? value.get<std::string>() : "";
  } else {
    // The value is written back to JSON text, keeping its type: the string "5" arrives with its
    // quotes and the number 5 without. A missing value arrives as null.
    app.dialog->set_value(*field, value.dump(-1, ' ', false, kLenient));
  }
  return call.answer(ok(visible_values(*app.dialog).dump(-1, ' ', false, kLenient)));
}

Outcome on_ui_dialog_confirm(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  if (!app.dialog) return call.answer(err("no dialog is open"));
  // The dialog is taken out before its command runs, so the command sees a window with no dialog
  // open. A failure puts it back with the values the client set, ready to be corrected and
  // confirmed again.
  dialogs::Dialog d = std::move(*app.dialog);
  app.dialog.reset();
  // Goal Seek's OK is its page's own: the search runs once, as the button runs it.
  if (d.id == "goalSeek") {
    const RunResult r = dialogs::goal_seek_ok(app, d);
    if (std::holds_alternative<std::string>(r)) app.dialog = std::move(d);
    return call.answer(wrap(r));
  }
  if (!d.command) {
    app.dialog = std::move(d);
    return call.answer(err("this dialog has no OK command; drive it with its own commands"));
  }
  // The parameters are shaped as the window's OK shapes them, so a client's confirm sends
  // what the dialog's command needs (column lists, delimiters, pruned validation keys).
  const RunResult r = app.run(*d.command, dialogs::ok_params(d));
  if (std::holds_alternative<std::string>(r)) app.dialog = std::move(d);
  return call.answer(wrap(r));
}

Outcome on_ui_dialog_cancel(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Cancelling with no dialog open is not an error, so a script can call this to reach a known
  // state. Dismissing a message works in the same way.
  app.dialog.reset();
  return call.answer(answer_nothing());
}

Outcome on_ui_message_dismiss(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  app.message.reset();
  return call.answer(answer_nothing());
}

Outcome on_ui_edit_begin(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // A missing text is passed on as none and not as an empty string, so begin_edit can tell the two
  // apart.
  app.begin_edit(text_param(p, "text"), false);
  return call.answer(answer_nothing());
}

Outcome on_ui_edit_text(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  if (!app.edit) return call.answer(err("not editing"));
  // Replaces the whole text, and a missing "text" empties it. The caret must move too: left where
  // it was, it could point past the end of a shorter text.
  app.edit->text = text_param(p, "text").value_or("");
  app.edit->set_byte_caret(app.edit->text.size());
  app.edit->caret_dirty = true;
  return call.answer(answer_nothing());
}

Outcome on_ui_edit_commit(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  const std::string move = text_param(p, "move").value_or("down");
  // Starts as one row down, and only the four names below change it, so an unknown direction also
  // moves down. The pair is rows, then columns: "left" gives 0 and -1, "none" gives 0 and 0.
  int dr = 1, dc = 0;
  if (move == "up")
    dr = -1;
  else if (move == "left")
    dr = 0, dc = -1;
  else if (move == "right")
    dr = 0, dc = 1;
  else if (move == "none")
    dr = 0;
  if (app.commit_edit(dr, dc, false, false)) return call.answer(answer_nothing());
  // The reason for a refused commit is read from the message box, which stays up in the window;
  // the fixed text serves if there is none.
  return call.answer(err(app.message ? app.message->second : std::string("could not commit")));
}

Outcome on_ui_edit_cancel(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  app.edit.reset();
  // The mode is held apart from the edit, so both have to be reset; otherwise the snapshot would
  // go on naming the old mode with no editor open.
  app.session().mode = cellwright_engine::Mode::Ready;
  return call.answer(answer_nothing());
}

Outcome on_ui_inspect(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  return call.answer(ok(inspect(app, ctx)));
}

Outcome on_ui_controls(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  return call.answer(ok(controls(app, ctx)));
}

Outcome on_ui_screenshot(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Gives no answer yet: poll() sets the client's reply aside together with the path, if one was
  // sent. No frame is asked for here.
  return Deferred{text_param(p, "path")};
}

Outcome on_ui_click(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Only the exact text "right" picks the secondary button; a missing or different name means the
  // primary one.
  const int button = text_param(p, "button") == std::optional<std::string>("right") ? 1 : 0;
  const auto count = static_cast<std::uint32_t>(count_param(p, "count").value_or(1));
  push_click(app, button, count, modifiers(params_json), number_param(p, "x"),
             number_param(p, "y"));
  return call.answer(answer_nothing());
}

Outcome on_ui_cell_click(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  auto cell = cell_param(p, "cell");
  if (!cell) return refuse("missing `cell`");
  // The point is worked out now from what was last drawn, while the click is played later, so a
  // script should let an earlier scroll or sheet change be drawn first. The answer gives the point
  // used.
  auto c = cell_center(app, cell->row, cell->col);
  if (!c) return refuse("no grid yet");
  const int button = text_param(p, "button") == std::optional<std::string>("right") ? 1 : 0;
  push_click(app, button, static_cast<std::uint32_t>(count_param(p, "count").value_or(1)),
             modifiers(params_json), c->x, c->y);
  return call.answer(ok(json{{"x", finite_or_null(c->x)}, {"y", finite_or_null(c->y)}}.dump(
      -1, ' ', false, kLenient)));
}

Outcome on_ui_move(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  app.injected_input.push_back({tk::Event::moved({number_param(p, "x"), number_param(p, "y")})});
  return call.answer(answer_nothing());
}

Outcome on_ui_drag(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Without "steps" the drag is made in 8 moves. An end that was not sent reads as 0, so leaving
  // out toX and toY drags towards the window's corner.
  push_drag(app, count_param(p, "steps").value_or(8), modifiers(params_json),
            number_param(p, "x"), number_param(p, "y"), number_param(p, "toX"),
            number_param(p, "toY"));
  return call.answer(answer_nothing());
}

Outcome on_ui_cell_drag(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  auto from = cell_param(p, "from"), to = cell_param(p, "to");
  if (!from || !to) return refuse("missing `from`/`to`");
  // Both ends are measured before anything is queued, so they rest on the same geometry and a
  // refusal leaves no half of a drag in the queue.
  auto a = cell_center(app, from->row, from->col), b = cell_center(app, to->row, to->col);
  if (!a || !b) return refuse("no grid yet");
  push_drag(app, 8, modifiers(params_json), a->x, a->y, b->x, b->y);
  return call.answer(answer_nothing());
}

Outcome on_ui_key(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  auto name = text_param(p, "key");
  auto key = name ? key_named(*name) : std::nullopt;
  if (!key) return refuse("unknown or missing `key`");
  const tk::Modifiers m = tk_mods(modifiers(params_json));
  // "repeat": n adds n presses of the keyboard's auto-repeat before the key is let go.
  std::vector<tk::Event> batch{tk::Event::key_down(*key, m)};
  // Each repeat adds a release and then a press marked as repeated. A repeat of 2 gives down, up,
  // down, up, down, up: six events in one batch. At most 64 repeats are made, whatever the client
  // asks for.
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count_param(p, "repeat").value_or(0), 64);
       ++i) {
    tk::Event again = tk::Event::key_down(*key, m);
    again.repeat = true;
    batch.push_back(tk::Event::key_up(*key, m));
    batch.push_back(again);
  }
  batch.push_back(tk::Event::key_up(*key, m));
  app.injected_input.push_back(std::move(batch));
  return call.answer(answer_nothing());
}

Outcome on_ui_text(Call& call) {
  [[maybe_unused]] auto& [app, ctx, method, params_json, p] = call;
  // Queued as typed input, which the window handles like text from a keyboard; ui.edit.text writes
  // straight into the open cell edit instead.
  app.injected_input.push_back({tk::Event::typed(text_param(p, "text").value_or(""))});
  return call.answer(answer_nothing());
}

// Every method of the channel, by name; a name not here may still be a command of the
// engine's table.
const std::unordered_map<std::string_view, Outcome (*)(Call&)>& handlers() {
  // Built once, on the first call. The keys are views, so each name must outlive the table, as a
  // literal does. Names that share a handler are told apart, where it matters, by the method held
  // in the call.
  static const std::unordered_map<std::string_view, Outcome (*)(Call&)> table = {
      {"command", on_command},
      {"engine.execute", on_command},
      {"ui.menu.invoke", on_command},
      {cellwright_engine::cmd::solver::kSolverId, on_solver_run},
      {"data.solverReport", on_solver_run},
      {"solver.cancel", on_solver_cancel},
      {"cell.get", on_cell_get},
      {"sheet.read", on_cell_get},
      {"selection.stats", on_cell_get},
      {"document.inspect", on_cell_get},
      {"engine.commands", on_engine_commands},
      {"engine.journal", on_engine_journal},
      {"app.open", on_app_open},
      {"app.save", on_app_save},
      {"app.quit", on_app_quit},
      {"ui.focus", on_ui_focus},
      {"ui.resize", on_ui_resize},
      {"ui.set", on_ui_set},
      {"ui.ribbon", on_ui_ribbon},
      {"ui.dialog", on_ui_dialog},
      {"ui.dialog.set", on_ui_dialog_set},
      {"ui.dialog.confirm", on_ui_dialog_confirm},
      {"ui.dialog.cancel", on_ui_dialog_cancel},
      {"ui.message.dismiss", on_ui_message_dismiss},
      {"ui.edit.begin", on_ui_edit_begin},
      {"ui.edit.text", on_ui_edit_text},
      {"ui.edit.commit", on_ui_edit_commit},
      {"ui.edit.cancel", on_ui_edit_cancel},
      {"ui.inspect", on_ui_inspect},
      {"ui.controls", on_ui_controls},
      {"ui.screenshot", on_ui_screenshot},
      {"ui.click", on_ui_click},
      {"ui.cell.click", on_ui_cell_click},
      {"ui.move", on_ui_move},
      {"ui.drag", on_ui_drag},
      {"ui.cell.drag", on_ui_cell_drag},
      {"ui.key", on_ui_key},
      {"ui.text", on_ui_text},
  };
  return table;
}

}  // namespace

Outcome handle(SheetApp& app, tk::Context& ctx, std::string_view method,
               std::string_view params_json) {
  // The parsed parameters live in this function, and the call refers to them, so a handler must be
  // done with them when it returns. Parameters that are not an object do not stop the call here;
  // each handler decides what it needs.
  const json p = parse(params_json);
  Call call{app, ctx, method, params_json, p};
  const auto& table = handlers();
  // The channel's own table is asked before the engine's, so a name found in both goes to its
  // handler. That is how the solver's commands reach the worker when they are sent as methods.
  if (const auto it = table.find(method); it != table.end()) return it->second(call);
  if (cellwright_engine::cmd::find_command(method))
    return call.answer(wrap(app.run(method, std::string(params_json))));
  return call.answer(err("unknown method `" + std::string(method) + "`"));
}

namespace {

// The requests a file panel does not hold up: they read and change nothing of the window.
bool reads_only(std::string_view method) {
  // A method may be added only if its handler changes nothing in the window and returns an Answer:
  // serve_while_panel_open sends no reply for the other outcomes, so their clients would be left
  // without one.
  static constexpr std::string_view kReads[] = {
      "ui.inspect",      "ui.controls",      "cell.get",        "sheet.read",
      "selection.stats", "document.inspect", "engine.commands", "engine.journal"};
  return std::find(std::begin(kReads), std::end(kReads), method) != std::end(kReads);
}

}  // namespace

// Returns true if a client asked to quit, so that the caller, which has the panel open, can act on
// it. With no receiver there is nothing to serve and the result is false.
bool serve_while_panel_open(SheetApp& app, tk::Context& ctx) {
  if (!app.shots.receiver) return false;
  // The receiver is taken out of the application while requests are handled. If a handler leads
  // back here or into poll(), that inner call finds none and returns at once, and does not serve
  // requests out of turn.
  RequestReceiver rx = std::move(*app.shots.receiver);
  app.shots.receiver.reset();
  bool quit = false;
  while (true) {
    auto got = rx.try_recv();
    auto* req = std::get_if<ControlRequest>(&got);
    // try_recv does not wait. Anything but a request ends the loop, so the window is held up only
    // by what has already arrived.
    if (!req) break;
    // Quitting is noted but does not end the loop: the request is still handled and answered
    // below, and so are those queued behind it.
    if (req->method == "app.quit") quit = true;
    // Refused requests are answered straight away and not kept until the panel closes, so the
    // client is not left waiting and nothing is carried out later against a changed window.
    if (!reads_only(req->method) && req->method != "app.quit") {
      (void)req->reply.send(
          err("A file panel is open in the window: choose a file or cancel the panel first."));
      continue;
    }
    Outcome o = handle(app, ctx, req->method, req->params_json);
    if (auto* a = std::get_if<Answer>(&o)) (void)req->reply.send(std::move(a->json));
  }
  // Must be put back before returning; otherwise later polls would find no receiver and the
  // channel would go silent.
  app.shots.receiver = std::move(rx);
  return quit;
}

void poll(SheetApp& app, tk::Context& ctx) {
  if (!app.shots.receiver) return;
  RequestReceiver rx = std::move(*app.shots.receiver);
  app.shots.receiver.reset();
  while (true) {
    auto got = rx.try_recv();
    auto* req = std::get_if<ControlRequest>(&got);
    if (!req) break;
    // Requests are handled in the order they came, so each one sees what the earlier ones changed.
    // Clicks and keys are an exception: they are only queued, and their effect shows once the
    // window has taken them.
    Outcome o = handle(app, ctx, req->method, req->params_json);
    if (auto* a = std::get_if<Answer>(&o)) {
      (void)req->reply.send(std::move(a->json));
    } else if (std::holds_alternative<SolverAnswer>(o)) {
      req->reply.working();
      // The answer comes after this function has returned, so the callback has to own the reply.
      // Sharing it through a pointer lets the callback be copied even if the sender itself can
      // only be moved.
      auto reply = std::make_shared<ReplySender>(std::move(req->reply));
      dialogs::solver_answer_to(app, [reply](const RunResult& r) { (void)reply->send(wrap(r)); });
    } else {
      // The one outcome left is a screenshot. Its reply is handed over with the path, to be
      // answered once there is a picture.
      park_screenshot(app, std::move(std::get<Deferred>(o).path), std::move(req->reply));
    }
  }
  app.shots.receiver = std::move(rx);
  // Queued input is taken by the window as it draws, so frames are asked for as long as any is
  // left, including what an earlier poll queued. Without this an idle window could leave a drag
  // unfinished.
  if (!app.injected_input.empty()) ctx.request_repaint();
}

}  // namespace cellwright_ui::control
