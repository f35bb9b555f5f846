/*
 * Turns menu picks and menu keys into actions on the sheet app. A static table gives the items
 * their ids, action_for maps an id to a kind of action with a name and JSON parameters, and
 * run_item carries that out. Ids arrive two ways: activate puts them in a mutex-guarded queue that
 * poll empties, and give_key_equivalents takes matching key presses and runs their ids at once.
 * Both ways end in run_item, except for quitting, which is asked of the app directly. poll also
 * refreshes the flags of the three theme choices.
 */
#include "plotvane_data/native_menu.h"

#include <nlohmann/json.hpp>

namespace plotvane_data::native_menu {
namespace {

using cellwright_ui::tk::Event;
using cellwright_ui::tk::Key;
using cellwright_ui::tk::Modifiers;
using nlohmann::json;

}  // namespace

// Built on the first call and kept for the life of the program, so references into it stay valid.
// An item is its label, the id that action_for reads, and the text of its key equivalent. That
// text alone binds nothing here: Paste Special carries CTRL+CMD+V, yet key_equivalents takes just
// the keys of the file commands it names. Rows labelled "-" have neither id nor keys.
const std::vector<Menu>& menus() {
  static const std::vector<Menu> m = {
      {"Cellwright", {{"About Cellwright", "dialog:about", ""}}},
      {"File",
       {{"New Workbook", "file.new", "CMD+N"},
        {"New from Sample…", "dialog:start", ""},
        {"Open…", "file.open", "CMD+O"},
        {"-", "", ""},
        {"Close", "file.close", "CMD+W"},
        {"Save", "file.save", "CMD+S"},
        {"Save As…", "file.saveAs", "CMD+SHIFT+S"},
        {"Export as PDF…", "file.exportPdf", ""},
        {"Export as CSV…", "dialog:saveCopy:csv", ""},
        {"Save as Web Page…", "dialog:saveCopy:html", ""},
        {"-", "", ""},
        {"Page Setup…", "dialog:pageSetup", ""},
        {"Print…", "file.print", "CMD+P"},
        {"-", "", ""},
        {"Properties…", "dialog:backstage:info", ""}}},
      {"Edit",
       {{"Undo", "edit.undo", ""},
        {"Redo", "edit.redo", ""},
        {"-", "", ""},
        {"Cut", "edit.cut", ""},
        {"Copy", "edit.copy", ""},
        {"Paste", "edit.paste", ""},
        {"Paste Special…", "dialog:pasteSpecial", "CTRL+CMD+V"},
        {"-", "", ""},
        {"Fill Down", "edit.fillDown", ""},
        {"Fill Right", "edit.fillRight", ""},
        {"Series…", "dialog:series", ""},
        {"Flash Fill", "edit.flashFill", ""},
        {"-", "", ""},
        {"Clear All", "edit.clearAll", ""},
        {"Clear Formats", "edit.clearFormats", ""},
        {"Clear Contents", "edit.clearContents", ""},
        {"-", "", ""},
        {"Delete…", "dialog:deleteCells", ""},
        {"Delete Sheet", "home.deleteSheet", ""},
        {"-", "", ""},
        {"Find…", "dialog:find", ""},
        {"Replace…", "dialog:find:replace", "CTRL+H"},
        {"Go To…", "dialog:goTo", "CTRL+G"}}},
      {"View",
       {{"Normal", "view.normal", ""},
        {"Page Layout", "view.pageLayout", ""},
        {"Page Break Preview", "view.pageBreakPreview", ""},
        {"-", "", ""},
        {"Formula Bar", "view.formulaBar", ""},
        {"Gridlines", "view.gridlines", ""},
        {"Headings", "view.headings", ""},
        {"-", "", ""},
        {"Zoom…", "dialog:zoom", ""},
        {"Zoom to Selection", "view.zoomToSelection", ""},
        {"Freeze Panes", "view.freezePanes", ""},
        {"Freeze Top Row", "view.freezeTopRow", ""},
        {"Unfreeze Panes", "view.unfreezePanes", ""},
        {"-", "", ""},
        {"Display Theme", "view.theme", ""},
        {"Collapse Ribbon", "view.collapseRibbon", "CMD+ALT+R"}}},
      {"Insert",
       {{"Cells…", "dialog:insertCells", ""},
        {"Rows", "home.insertRows", ""},
        {"Columns", "home.insertColumns", ""},
        {"Sheet", "home.insertSheet", "SHIFT+F11"},
        {"-", "", ""},
        {"Chart", "insert.recommendedCharts", ""},
        {"Sparklines…", "dialog:sparkline", ""},
        {"PivotTable", "insert.pivotTable", ""},
        {"Table", "insert.table", ""},
        {"-", "", ""},
        {"Function…", "dialog:insertFunction", "SHIFT+F3"},
        {"Name…", "dialog:defineName", ""},
        {"New Comment", "dialog:comment", ""},
        {"New Note", "dialog:note", ""},
        {"Picture…", "dialog:insertPicture", ""},
        {"Text Box", "insert.textBox", ""},
        {"Link…", "dialog:insertLink", ""},
        {"Checkbox", "insert.checkbox", ""}}},
      {"Format",
       {{"Cells…", "dialog:formatCells", ""},
        {"Row Height…", "dialog:rowHeight", ""},
        {"AutoFit Row Height", "home.autofitRowHeight", ""},
        {"Column Width…", "dialog:columnWidth", ""},
        {"AutoFit Column Width", "home.autofitColumnWidth", ""},
        {"-", "", ""},
        {"Hide Rows", "home.hideRows", ""},
        {"Unhide Rows", "home.unhideRows", ""},
        {"Hide Columns", "home.hideColumns", ""},
        {"Unhide Columns", "home.unhideColumns", ""},
        {"-", "", ""},
        {"Rename Sheet…", "dialog:renameSheet", ""},
        {"Hide Sheet", "sheet.hide", ""},
        {"Unhide Sheet…", "sheet.unhide", ""},
        {"-", "", ""},
        {"Conditional Formatting…", "dialog:manageRules", ""},
        {"Format as Table", "insert.table", ""}}},
      {"Tools",
       {{"Spelling…", "dialog:spelling", ""},
        {"Workbook Statistics", "dialog:statistics", ""},
        {"Check Accessibility", "dialog:accessibility", ""},
        {"-", "", ""},
        {"Protect Sheet…", "dialog:protectSheet", ""},
        {"Protect Workbook", "review.protectWorkbook", ""},
        {"-", "", ""},
        {"Goal Seek…", "dialog:goalSeek", ""},
        {"Error Checking…", "dialog:errorChecking", ""},
        {"Evaluate Formula…", "dialog:evaluateFormula", ""},
        {"-", "", ""},
        {"Record Actions", "automate.recordActions", ""},
        {"Command Palette…", "dialog:commandSearch", "CMD+SHIFT+P"}}},
      {"Data",
       {{"Sort…", "dialog:sort", ""},
        {"Sort A to Z", "data.sortAscending", ""},
        {"Sort Z to A", "data.sortDescending", ""},
        {"Filter", "data.filter", ""},
        {"Clear Filter", "data.clearFilter", ""},
        {"-", "", ""},
        {"Text to Columns…", "dialog:textToColumns", ""},
        {"Remove Duplicates…", "dialog:removeDuplicates", ""},
        {"Data Validation…", "dialog:dataValidation", ""},
        {"-", "", ""},
        {"Group", "data.group", ""},
        {"Ungroup", "data.ungroup", ""},
        {"Show Detail", "data.showDetail", ""},
        {"Hide Detail", "data.hideDetail", ""},
        {"Subtotal…", "dialog:subtotal", ""},
        {"-", "", ""},
        {"Calculate Now", "formulas.calculateNow", ""}}},
      {"Window",
       {{"New Window", "view.newWindow", ""},
        {"Next Sheet", "sheet.next", ""},
        {"Previous Sheet", "sheet.previous", ""}}},
      {"Help",
       {{"Agent Control (MCP)…", "dialog:agents", ""},
        {"Contributors…", "dialog:about:Contributors", ""}}},
  };
  return m;
}

// Exact theme ids and prefixes are tried before the fallback, which takes the id itself as a
// command name with empty parameters. An id that matches nothing is therefore not refused here; it
// reaches run_or_alert under its own name. For a link, the name field holds the address and the
// parameters stay empty.
Action action_for(std::string_view id) {
  // Dropping the six characters of "theme:" leaves the mode, so "theme:dark" runs view.theme with
  // {"mode":"dark"}. The plain "view.theme" item does not match and runs with "{}".
  if (id == "theme:dark" || id == "theme:light" || id == "theme:system")
    return {Action::Kind::Run, "view.theme", json{{"mode", std::string(id.substr(6))}}.dump()};
  if (id.size() < 4) return {Action::Kind::Run, std::string(id), "{}"};
  if (id.starts_with("url:")) return {Action::Kind::Link, std::string(id.substr(4)), ""};
  if (id.starts_with("dialog:")) {
    std::string_view rest = id.substr(7);
    // The first colon after the prefix parts name from argument: "dialog:saveCopy:csv" gives
    // "saveCopy" and "csv". Without one, find returns npos, substr(0, npos) keeps the whole rest
    // as the name, and the argument is empty. Later colons stay in the argument.
    const auto colon = rest.find(':');
    const std::string name(rest.substr(0, colon));
    const std::string arg =
        colon == std::string_view::npos ? "" : std::string(rest.substr(colon + 1));
    if (name == "find")
      return {Action::Kind::Dialog, name, arg == "replace" ? R"({"replace":true})" : "{}"};
    if (name == "comment") return {Action::Kind::Dialog, name, R"({"threaded":true})"};
    // Notes and comments share one dialog, told apart by the threaded parameter, so the name
    // changes here.
    if (name == "note") return {Action::Kind::Dialog, "comment", R"({"threaded":false})"};
    // The argument goes through the JSON library so that quotes in it are escaped. "dialog:about"
    // has no argument and gives {"tab":""}.
    if (name == "about") return {Action::Kind::Dialog, name, json{{"tab", arg}}.dump()};
    if (name == "saveCopy") return {Action::Kind::Dialog, name, json{{"format", arg}}.dump()};
    if (name == "backstage") return {Action::Kind::Dialog, name, json{{"page", arg}}.dump()};
    return {Action::Kind::Dialog, name, "{}"};
  }
  // The clipboard commands get kinds of their own because run_item sends them to the app's
  // clipboard methods instead of run_or_alert.
  if (id == "edit.cut") return {Action::Kind::Cut, std::string(id), ""};
  if (id == "edit.copy") return {Action::Kind::Copy, std::string(id), ""};
  if (id == "edit.paste") return {Action::Kind::Paste, std::string(id), ""};
  return {Action::Kind::Run, std::string(id), "{}"};
}

// Carries out one id, whether it came from the menu queue or from a key. While a text box is
// edited, the clipboard and undo ids become key presses for its field and return early; other ids
// go through action_for as usual.
void run_item(cellwright_ui::SheetApp& app, cellwright_ui::tk::Context& ctx,
              const std::string& id) {
  if (app.text_box_edit) {
    // The focused text field of the text box takes these, not the selected cells.
    const Modifiers command{true, false, false, false};
    const Modifiers command_shift{true, true, false, false};
    if (id == "edit.cut" || id == "edit.copy" || id == "edit.paste") {
      const Key k = id == "edit.cut" ? Key::X : id == "edit.copy" ? Key::C : Key::V;
      // The press and its release are queued together as one batch, and the return keeps the same
      // id from also acting on the selected cells.
      app.injected_input.push_back({Event::key_down(k, command), Event::key_up(k, command)});
      return;
    }
    if (id == "edit.undo" || id == "edit.redo") {
      // Redo differs from undo by the shift modifier alone: Ctrl+Shift+Z against Ctrl+Z.
      app.injected_input.push_back(
          {Event::key_down(Key::Z, id == "edit.redo" ? command_shift : command)});
      return;
    }
  }
  const Action a = action_for(id);
  switch (a.kind) {
    case Action::Kind::Run:
      app.run_or_alert(a.name, a.params_json);
      break;
    case Action::Kind::Dialog:
      app.open_dialog(a.name, a.params_json);
      break;
    case Action::Kind::Link:
      // The link service is optional; with none set, picking a link does nothing.
      if (app.services.open_link) app.services.open_link(a.name);
      break;
    case Action::Kind::Copy:
    case Action::Kind::Cut:
      // Copy and cut share this call. The name still holds "edit.copy" or "edit.cut", which tells
      // the app which one was meant.
      app.copy_to_clipboard(ctx, a.name);
      break;
    case Action::Kind::Paste:
      app.paste_from_clipboard();
      break;
  }
}

namespace {

// The key of an equivalent's text ("CMD+SHIFT+S"): its letter and modifiers, the command key
// being Ctrl on this desktop; none for keys other than a letter.
std::optional<std::pair<Key, Modifiers>> key_of(std::string_view keys) {
  Modifiers m;
  std::optional<Key> key;
  while (!keys.empty()) {
    // Takes the text apart at each plus sign: "CMD+SHIFT+S" yields CMD, SHIFT and S, which gives
    // the key S with ctrl and shift set. CMD and CTRL set the same flag, so a text with both, such
    // as "CTRL+CMD+V", comes out as plain Ctrl+V.
    const auto plus = keys.find('+');
    const std::string_view part = keys.substr(0, plus);
    if (part == "CMD" || part == "CTRL") {
      m.ctrl = true;
    } else if (part == "SHIFT") {
      m.shift = true;
    } else if (part == "ALT") {
      m.alt = true;
    } else if (part.size() == 1 && part[0] >= 'A' && part[0] <= 'Z') {
      // Counts on the Key values of A to Z following one another: 'S' is 18 past 'A', so the
      // result is 18 past Key::A.
      key = static_cast<Key>(static_cast<int>(Key::A) + (part[0] - 'A'));
    } else {
      // One unknown part rejects the whole text: "SHIFT+F11" gives no key at all instead of a bare
      // shift.
      return std::nullopt;
    }
    if (plus == std::string_view::npos) break;
    keys.remove_prefix(plus + 1);
  }
  // Modifiers without a letter, or an empty text, are not a key.
  if (!key) return std::nullopt;
  return std::make_pair(*key, m);
}

}  // namespace

// The list is made once from the menu table and some fixed entries. The last field of an entry
// marks keys that are left alone while the user types.
const std::vector<KeyEquivalent>& key_equivalents() {
  static const std::vector<KeyEquivalent> list = [] {
    std::vector<KeyEquivalent> out;
    // The application menu's Quit.
    out.push_back({Key::Q, {true, false, false, false}, "app:quit", false});
    for (const Menu& menu : menus()) {
      for (const Item& item : menu.items) {
        // The keys of these commands come from the menu table, so changing an equivalent there
        // changes the key here too. Other items with key texts, such as the Command Palette, are
        // left out.
        const bool wanted = item.id == "file.close" || item.id == "file.new" ||
                            item.id == "file.open" || item.id == "file.save" ||
                            item.id == "file.saveAs" || item.id == "file.print";
        if (!wanted) continue;
        if (auto k = key_of(item.keys)) out.push_back({k->first, k->second, std::string(item.id), false});
      }
    }
    // Undo and Redo keep the keys a text field gives them while one is being edited.
    out.push_back({Key::Z, {true, false, false, false}, "edit.undo", true});
    out.push_back({Key::Z, {true, true, false, false}, "edit.redo", true});
    // Redo answers to two keys, Ctrl+Shift+Z and Ctrl+Y.
    out.push_back({Key::Y, {true, false, false, false}, "edit.redo", true});
    return out;
  }();
  return list;
}

// Matches the keys against the list and runs the id of each one it can consume. Several may run in
// one call, in list order.
void give_key_equivalents(cellwright_ui::SheetApp& app, cellwright_ui::tk::Context& ctx) {
  // A dialog, a message box or the prompt before a link is followed waits for its answer, and
  // the menus it covers wait with it: Ctrl+Z under the Name Manager, which has no field to
  // keep the key, would undo the sheet behind it. The key stays for the dialog.
  if (app.dialog || app.message || app.pending_link) return;
  // Worked out once before the loop, so a command run below does not change the answer for the
  // keys after it.
  const bool typing = ctx.text_field_focused() || app.edit || app.text_box_edit;
  for (const KeyEquivalent& k : key_equivalents()) {
    // This test must come before consume_key: once consumed, Ctrl+Z would be gone for the text
    // field that should get it. Ctrl+S and the other unmarked keys work while typing as well.
    if (k.not_while_typing && typing) continue;
    if (!ctx.consume_key(k.key, k.mods)) continue;
    if (k.id == "app:quit") {
      app.request_quit();
      ctx.request_repaint();
    } else {
      run_item(app, ctx, k.id);
    }
  }
}

// Creates the channel that activate and poll share, so a menu has to come from here before either
// is called.
NativeMenu NativeMenu::install(cellwright_ui::tk::Repainter repainter) {
  NativeMenu m;
  m.channel_ = std::make_shared<Channel>();
  m.channel_->repainter = std::move(repainter);
  return m;
}

// Can be const because it changes the shared channel, not the menu itself. The id is only queued;
// it runs at the next poll.
void NativeMenu::activate(std::string id) const {
  {
    std::lock_guard lock(channel_->mutex);
    channel_->ids.push_back(std::move(id));
  }
  // Asked for after the id is in the queue, so the frame it brings about finds the id there, and
  // after the lock is released, so that frame need not wait for it.
  channel_->repainter.request();
}

void NativeMenu::poll(cellwright_ui::SheetApp& app, cellwright_ui::tk::Context& ctx) {
  std::vector<std::string> ids;
  {
    // The queue is swapped out under the lock and run after it is released. Running items under
    // the lock would hold up activate, and would deadlock if an item called activate itself, as
    // the mutex is not recursive.
    std::lock_guard lock(channel_->mutex);
    ids.swap(channel_->ids);
  }
  for (const auto& id : ids) run_item(app, ctx, id);
  // Index 0 is the system theme, 1 light and 2 dark. Following the system wins over the dark flag,
  // so exactly one of the three flags is set.
  const int mode = app.ui_state.system_theme ? 0 : app.ui_state.dark ? 2 : 1;
  for (int i = 0; i < 3; ++i) checks_[static_cast<std::size_t>(i)] = i == mode;
}

}  // namespace plotvane_data::native_menu
