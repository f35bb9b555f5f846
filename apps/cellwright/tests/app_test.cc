// The program's modules that meet the window state: preferences, services, the menu and the
// desktop's requests, driven on a window state without a window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellwright_engine/log.h"
#include "cellwright_ui/app.h"
#include "plotvane_data/apple_events.h"
#include "plotvane_data/native_menu.h"
#include "plotvane_data/prefs.h"
#include "plotvane_data/print.h"
#include "plotvane_data/services.h"

namespace fs = std::filesystem;
using namespace plotvane_data;
using cellwright_ui::i18n::Language;

namespace {

// A file that cannot be opened reads as empty text, so the comparisons below fail on it rather
// than crash.
std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// Gives each test a HOME of its own under the temporary folder, named after the process and the
// test so that parallel runs do not meet. The environment belongs to the whole process, so
// TearDown has to put it back for the tests that follow.
class PrefsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() /
           ("cw-home-" + std::to_string(::getpid()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process number may have left.
    fs::remove_all(home);
    fs::create_directories(home);
    // Copied before setenv, which may invalidate the pointer. An unset HOME is kept as empty text,
    // and config_dir treats the two alike.
    old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("CELLWRIGHT_NO_PREFS");
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    dir = home / "Library" / "Application Support" / "Cellwright";
  }
  void TearDown() override {
    ::setenv("HOME", old_home.c_str(), 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("CELLWRIGHT_NO_PREFS");
    fs::remove_all(home);
  }
  // Creates the folder on demand; SetUp leaves it out, so a test can also see save_prefs make it.
  void write(const char* name, const std::string& text) {
    fs::create_directories(dir);
    std::ofstream(dir / name) << text;
  }
  // Each app gets a new session and empty services, so two apps in one test share nothing but the
  // files.
  cellwright_ui::SheetApp fresh() {
    return cellwright_ui::SheetApp(std::make_unique<cellwright_engine::Session>(),
                                   cellwright_ui::Services{});
  }
  fs::path home, dir;
  std::string old_home;
};

TEST_F(PrefsFolder, FolderAndSwitch) {
  EXPECT_EQ(config_dir(), dir);
  EXPECT_TRUE(prefs_enabled());
  ::setenv("CELLWRIGHT_NO_PREFS", "", 1);
  EXPECT_FALSE(prefs_enabled());
  ::unsetenv("HOME");
  // No HOME means no folder at all, rather than a relative path; TearDown sets the variable again.
  EXPECT_EQ(config_dir(), std::nullopt);
}

// The systemTheme column shows what became of ui.json. It is true when the file is missing or
// rejected, because read_prefs then keeps its starting values, and false when the file is
// accepted, because none of the rows sets it.
TEST_F(PrefsFolder, ReadingIsLenientOnlyWhereItMayBe) {
  struct Case {
    const char* ui_json;  // nullptr: no file
    Language::Code language;
    bool system_theme;
    std::uint16_t scale;
    bool dark;
  };
  using C = Language::Code;
  // LC_ALL is de_DE, so German stands wherever the file gives no usable language. An unknown
  // language or a scale of the wrong type costs that one value, and a scale of 500 is brought down
  // to 200. A wrong type for dark, a repeated key or trailing text rejects the whole file, so the
  // French in the fourth row is lost too.
  const Case cases[] = {
      {nullptr, C::De, true, 100, false},
      {R"({"language":"xx"})", C::De, false, 100, false},
      {R"({"language":"fr","dark":true})", C::Fr, false, 100, true},
      {R"({"dark":"yes","language":"fr"})", C::De, true, 100, false},
      {R"({"dark":true,"dark":false})", C::De, true, 100, false},
      {R"({"interfaceScale":500})", C::De, false, 200, false},
      {R"({"interfaceScale":"big"})", C::De, false, 100, false},
      {R"({"dark":true} trailing)", C::De, true, 100, false},
  };
  for (const auto& c : cases) {
    // Without this, the files of an earlier row would still be there for a later one.
    fs::remove_all(dir);
    if (c.ui_json) write("ui.json", c.ui_json);
    auto app = fresh();
    read_prefs(app);
    EXPECT_EQ(app.ui_state.language.code(), c.language) << (c.ui_json ? c.ui_json : "-");
    EXPECT_EQ(app.ui_state.system_theme, c.system_theme) << (c.ui_json ? c.ui_json : "-");
    EXPECT_EQ(app.ui_state.interface_scale, c.scale) << (c.ui_json ? c.ui_json : "-");
    EXPECT_EQ(app.ui_state.dark, c.dark) << (c.ui_json ? c.ui_json : "-");
  }
  // The unknown key "other" is passed over and the known ones still count.
  write("prefs.json", R"({"userName":"Ada","r1c1":true,"other":1})");
  auto app = fresh();
  read_prefs(app);
  EXPECT_EQ(app.session().prefs.user_name, "Ada");
  EXPECT_TRUE(app.session().prefs.r1c1);
  // Here a wrong type rejects the file, and the session keeps default preferences throughout.
  write("prefs.json", R"({"userName":5})");
  auto app2 = fresh();
  read_prefs(app2);
  EXPECT_EQ(app2.session().prefs, cellwright_engine::Prefs{});
}

// Follows one save from the exact text on disk, through reading it back, to file modes,
// replacement and the off switch. The steps build on each other: the second save works on the
// files of the first, with their modes loosened in between.
TEST_F(PrefsFolder, SavedFilesArePrettyAndReadBack) {
  auto app = fresh();
  app.ui_state.recent = {"/a.xlsx", "/b.csv"};
  app.ui_state.language = Language(Language::Code::Ko);
  app.session().prefs.user_dictionary = {"Plotvane"};
  save_prefs(app);
  const std::string ui = file_text(dir / "ui.json");
  // Compared as text because the key order has to survive the pretty-printer. systemTheme is false
  // since this app never went through read_prefs, which is what turns it on.
  EXPECT_TRUE(ui.starts_with(
      "{\n  \"dark\": false,\n  \"systemTheme\": false,\n  \"ribbonTab\": \"Home\","))
      << ui;
  // The closing brace is part of the match, which pins interfaceScale as the last key; the keys
  // between the two checked pieces are left open.
  EXPECT_NE(ui.find("\"recent\": [\n    \"/a.xlsx\",\n    \"/b.csv\"\n  ],\n  \"language\": "
                    "\"ko\",\n  \"interfaceScale\": 100\n}"),
            std::string::npos)
      << ui;
  EXPECT_TRUE(file_text(dir / "prefs.json")
                  .starts_with("{\n  \"enterDirection\": \"down\",\n  \"autocomplete\": true,"));
  // A second app, so the values can only have come from the files.
  auto back = fresh();
  read_prefs(back);
  EXPECT_EQ(back.ui_state.recent, app.ui_state.recent);
  EXPECT_EQ(back.ui_state.language.code(), Language::Code::Ko);
  EXPECT_EQ(back.session().prefs.user_dictionary, std::vector<std::string>{"Plotvane"});
  // The user's alone: files 0600 in 0700 folders, also over older files readable by all;
  // each is replaced whole by a rename (a link to the old file keeps the old bytes), never
  // emptied in place.
  const auto mode = [](const fs::path& p) {
    // Zeroed first, so if stat fails the mode reads as 0 and the expectations fail.
    struct stat st {};
    ::stat(p.c_str(), &st);
    // Drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode(dir), 0700u);
  EXPECT_EQ(mode(dir / "ui.json"), 0600u);
  EXPECT_EQ(mode(dir / "prefs.json"), 0600u);
  ::chmod((dir / "prefs.json").c_str(), 0644);
  ::chmod(dir.c_str(), 0755);
  const std::string before = file_text(dir / "prefs.json");
  // A hard link shares the old file's data, so writing in place would change the text seen through
  // both names. It lies next to the folder, not in it.
  ASSERT_EQ(::link((dir / "prefs.json").c_str(), (dir.string() + "-old").c_str()), 0);
  // Changes the content, so the new file must differ from the text kept in before.
  app.session().prefs.user_name = "Grace";
  save_prefs(app);
  EXPECT_EQ(mode(dir / "prefs.json"), 0600u);
  EXPECT_EQ(mode(dir), 0700u);
  EXPECT_EQ(file_text(dir.string() + "-old"), before);
  EXPECT_NE(file_text(dir / "prefs.json"), before);
  fs::remove(dir.string() + "-old");
  // Nothing is left beside the files.
  std::size_t n = 0;
  // Adds 1 for each regular file; a temporary file left by either save would make the count 3.
  for (auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
  EXPECT_EQ(n, 2u);
  ::setenv("CELLWRIGHT_NO_PREFS", "1", 1);
  // The folder is removed with the switch already set, so finding it again would mean that
  // save_prefs went on past its first check.
  fs::remove_all(dir);
  save_prefs(app);
  EXPECT_FALSE(fs::exists(dir));
}

TEST(Services, SaveSuggestions) {
  struct Case {
    const char* title;
    const char* name;
    const char* first;
  };
  // The rows cover a plain name, known extensions in capitals, one that is not a save format, a
  // name that is only a dot and letters, and an empty title.
  for (const Case c : {Case{"Book1", "Book1.xlsx", "Excel Workbook (.xlsx)"},
                       Case{"Data.CSV", "Data.csv", "CSV UTF-8 (.csv)"},
                       Case{"notes.txt", "notes.xlsx", "Excel Workbook (.xlsx)"},
                       Case{"Page.HTML", "Page.html", "Web Page (.html)"},
                       Case{".xlsx", ".xlsx.xlsx", "Excel Workbook (.xlsx)"},
                       Case{"", "Book1.xlsx", "Excel Workbook (.xlsx)"}}) {
    const auto s = save_suggestion(c.title);
    EXPECT_EQ(s.file_name, c.name) << c.title;
    // An assertion rather than an expectation, because the next line indexes the list.
    ASSERT_EQ(s.filters.size(), 4u);
    EXPECT_EQ(s.filters[0].label, c.first) << c.title;
  }
  // With CSV moved to the front, the other three keep their order from the table.
  const auto csv = save_suggestion("Data.CSV");
  EXPECT_EQ(csv.filters[1].label, "Excel Workbook (.xlsx)");
  EXPECT_EQ(csv.filters[2].label, "Web Page (.html)");
  EXPECT_EQ(csv.filters[3].label, "PDF (.pdf)");
  EXPECT_EQ(panel_args({picture_filter()}, std::nullopt),
            (std::vector<std::string>{"--file-selection",
                                      "--file-filter=Pictures (PNG, JPEG) | *.png *.jpg *.jpeg"}));
  // No filters means no filter arguments, and a save name brings the overwrite question with it.
  EXPECT_EQ(panel_args({}, std::string("Book1.xlsx")),
            (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                      "--filename=Book1.xlsx"}));
}

// Puts a folder of shell scripts at the front of PATH, so that code which looks programs up by
// name runs the test's version before an installed one.
class FakePrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("cw-fake-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Kept as a copy, since the pointer from getenv may not outlive the setenv below.
    old_path = std::getenv("PATH");
    ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(dir);
  }
  void script(const std::string& name, const std::string& body) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before its mode is changed and it is run.
    std::ofstream(dir / name) << "#!/bin/sh\n" << body;
    // Includes the execute bit, without which the script could not be started by name.
    fs::permissions(dir / name, fs::perms::owner_all);
  }
  fs::path dir;
  std::string old_path;
};

TEST_F(FakePrograms, PanelsGiveThePathOrNothing) {
  // The script writes its arguments to a file, one per line, and the path to standard output. The
  // arguments and the answer can thus be checked apart, and the space in the path shows that the
  // output is taken whole, less its line end.
  script("panel", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (dir / "argv").string() +
                      "'\necho '/tmp/chosen file.xlsx'\n");
  EXPECT_EQ(run_panel("panel", panel_args(open_filters(), std::nullopt)), "/tmp/chosen file.xlsx");
  EXPECT_EQ(
      file_text(dir / "argv"),
      "--file-selection\n--file-filter=Spreadsheets | *.xlsx *.xlsm *.xls *.xlsb *.ods *.csv *.tsv "
      "*.txt *.json\n"
      "--file-filter=Excel Workbook | *.xlsx *.xlsm\n--file-filter=Excel 97-2003 Workbook (import) "
      "| *.xls\n"
      "--file-filter=Excel Binary Workbook (data import) | *.xlsb\n"
      "--file-filter=OpenDocument Spreadsheet (data import) | *.ods\n--file-filter=CSV | *.csv\n");
  // The exit status alone marks a cancel; nothing is printed.
  script("cancel", "exit 1\n");
  EXPECT_EQ(run_panel("cancel", {}), std::nullopt);
  // Octal 377 is the byte FF, which never occurs in UTF-8. The script exits with 0, so the refusal
  // comes from the text check.
  script("binary", "printf '/tmp/\\377.xlsx\\n'\n");
  EXPECT_EQ(run_panel("binary", {}), std::nullopt);
  // Depending on the system, the spawn call reports a missing program itself or the child exits
  // with 127; run_panel gives nothing in both cases.
  EXPECT_EQ(run_panel("no-such-panel-program", {}), std::nullopt);
}

TEST_F(FakePrograms, OnlyWebLinksReachTheOpener) {
  // Records the number of arguments next to the first one, which shows that a URL with a space in
  // it still arrives as one argument.
  script("xdg-open", "printf '%s|%s\\n' \"$#\" \"$1\" >> '" + (dir / "opened").string() + "'\n");
  std::vector<std::string> warnings;
  // The previous sink is kept and put back at the end, because this one refers to a local vector.
  auto before = cellwright_engine::log::set_sink(
      [&](std::string_view, std::string_view m) { warnings.emplace_back(m); });
  // The outer spaces go, while the capitals and the inner space stay, as the recorded line shows.
  open_link("  HTTPS://example.com/a?b=1 c ");
  open_link("ftp://example.com");
  open_link("//server/share");
  open_link("Sheet2!A1");
  // The opener runs on its own after open_link returns, so the test polls for its file, for up to
  // 100 times 20 ms, or 2 seconds. The extra 100 ms below gives the script time to finish its line
  // and a wrongly opened second link time to show up.
  for (int i = 0; i < 100 && !fs::exists(dir / "opened"); ++i) ::usleep(20000);
  ::usleep(100000);
  EXPECT_EQ(file_text(dir / "opened"), "1|HTTPS://example.com/a?b=1 c\n");
  // One warning for each refused text: the ftp link, the network path and the cell reference.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0],
            "refused to open \"ftp://example.com\": only http, https and mailto links are opened");
  // With the script gone and PATH cut down to this folder, an opener installed on the machine
  // cannot be found either, so starting it must fail.
  fs::remove(dir / "xdg-open");
  ::setenv("PATH", dir.c_str(), 1);
  open_link("http://example.com");
  ASSERT_EQ(warnings.size(), 4u);
  // Only the start is compared, since the rest is the system's error text.
  EXPECT_TRUE(warnings[3].starts_with("xdg-open http://example.com: ")) << warnings[3];
  cellwright_engine::log::set_sink(before);
}

TEST(NativeMenu, ItemActions) {
  using K = native_menu::Action::Kind;
  struct Case {
    const char* id;
    native_menu::Action action;
  };
  // The part after the dialog's name becomes a value where that dialog knows it. Otherwise it is
  // dropped, so "dialog:zoom:x" and "dialog:find:other" end up with "{}". Notes and comments share
  // one dialog and differ in the threaded value; copy, cut and paste have kinds of their own,
  // while other commands are plain runs.
  const Case cases[] = {
      {"dialog:about", {K::Dialog, "about", R"({"tab":""})"}},
      {"dialog:about:Contributors", {K::Dialog, "about", R"({"tab":"Contributors"})"}},
      {"dialog:find:replace", {K::Dialog, "find", R"({"replace":true})"}},
      {"dialog:find", {K::Dialog, "find", "{}"}},
      {"dialog:find:other", {K::Dialog, "find", "{}"}},
      {"dialog:note", {K::Dialog, "comment", R"({"threaded":false})"}},
      {"dialog:comment", {K::Dialog, "comment", R"({"threaded":true})"}},
      {"dialog:saveCopy:csv", {K::Dialog, "saveCopy", R"({"format":"csv"})"}},
      {"dialog:backstage:info", {K::Dialog, "backstage", R"({"page":"info"})"}},
      {"dialog:zoom:x", {K::Dialog, "zoom", "{}"}},
      {"theme:dark", {K::Run, "view.theme", R"({"mode":"dark"})"}},
      {"url:https://example.com", {K::Link, "https://example.com", ""}},
      {"a.b", {K::Run, "a.b", "{}"}},
      {"edit.copy", {K::Copy, "edit.copy", ""}},
      {"edit.cut", {K::Cut, "edit.cut", ""}},
      {"edit.paste", {K::Paste, "edit.paste", ""}},
      {"file.save", {K::Run, "file.save", "{}"}},
  };
  for (const auto& c : cases) EXPECT_EQ(native_menu::action_for(c.id), c.action) << c.id;
  std::vector<std::size_t> counts;
  for (const auto& m : native_menu::menus()) {
    std::size_t n = 0;
    // A label of "-" is a separator and is not counted, so the numbers below are real items, menu
    // by menu.
    for (const auto& i : m.items) n += i.label != "-";
    counts.push_back(n);
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 12, 18, 13, 16, 14, 10, 14, 3, 2}));
}

// Selections are made first and take effect later: activate is given no app, so dialog and theme
// can change only once poll receives one.
TEST(NativeMenu, SelectionsRunInOrderAndTheThemeChecksFollow) {
  cellwright_ui::SheetApp app(std::make_unique<cellwright_engine::Session>(),
                              cellwright_ui::Services{});
  app.session().new_workbook();
  cellwright_ui::tk::Context ctx;
  auto menu = native_menu::NativeMenu::install(ctx.repainter());
  menu.activate("theme:dark");
  menu.activate("theme:light");
  menu.activate("dialog:note");
  menu.poll(app, ctx);
  // Must hold before the dialog is dereferenced below.
  ASSERT_TRUE(app.dialog.has_value());
  // A note is the comment dialog in note mode.
  EXPECT_EQ(app.dialog->id, "note");
  EXPECT_EQ(app.dialog->values_json(), R"({"text":null})");
  // The three checks stand for system, light and dark. The expected values come from the app's own
  // state, so the comparison holds whatever theme is active.
  EXPECT_EQ(menu.theme_checks(),
            (std::array<bool, 3>{app.ui_state.system_theme,
                                 !app.ui_state.system_theme && !app.ui_state.dark,
                                 !app.ui_state.system_theme && app.ui_state.dark}));
  // Counts the ticks, which must come to exactly one, as in a group of radio buttons.
  int checked = 0;
  for (bool b : menu.theme_checks()) checked += b;
  EXPECT_EQ(checked, 1);
}

// Without a menu bar to hold them, the menu's key equivalents reach the window on this desktop
// from any focus: Ctrl+Q quits, Ctrl+W closes, Ctrl+S saves, and so on; Undo and Redo stay with
// a field or cell being edited. Each key is taken from the frame's input, so the grid does not
// run it a second time. A dialog or a message box waiting for its answer holds them all: Ctrl+Z
// under the Name Manager, which has no field, must not undo the sheet behind it.
TEST(NativeMenu, KeyEquivalentsReachTheirCommands) {
  using cellwright_ui::tk::Event;
  using cellwright_ui::tk::Key;
  using cellwright_ui::tk::Modifiers;
  // The first two fields are Control and Shift.
  const Modifiers ctrl{true, false, false, false}, ctrl_shift{true, true, false, false};
  struct Case {
    Key key;
    Modifiers mods;
    bool in_text_field;
    // Null also covers Ctrl+Q, which sets app.quitting instead of running a session command and is
    // checked separately at the end of the loop.
    const char* command;  // the session command it runs; null: none
    // Defaults to nothing, so the rows without a dialog or message can leave it out.
    enum class Above { nothing, dialog, message } above = Above::nothing;
  } cases[] = {
      {Key::W, ctrl, false, "file.close"},  {Key::S, ctrl, false, "file.save"},
      {Key::S, ctrl_shift, false, "file.saveAs"}, {Key::N, ctrl, false, "file.new"},
      {Key::O, ctrl, false, "file.open"},   {Key::Z, ctrl, false, "edit.undo"},
      {Key::Z, ctrl_shift, false, "edit.redo"}, {Key::Y, ctrl, false, "edit.redo"},
      {Key::S, ctrl, true, "file.save"},    {Key::W, ctrl, true, "file.close"},
      {Key::Z, ctrl, true, nullptr},        {Key::Q, ctrl, false, nullptr},
      {Key::S, {}, false, nullptr},
      {Key::Z, ctrl, false, nullptr, Case::Above::dialog},
      {Key::Y, ctrl, false, nullptr, Case::Above::dialog},
      {Key::S, ctrl, false, nullptr, Case::Above::dialog},
      {Key::Q, ctrl, false, nullptr, Case::Above::dialog},
      {Key::Z, ctrl, false, nullptr, Case::Above::message},
      {Key::W, ctrl, false, nullptr, Case::Above::message},
  };
  for (const Case& c : cases) {
    // Names the failing row in the output, since all of them share the same expectations.
    SCOPED_TRACE(std::string(c.command ? c.command : "nothing") +
                 (c.in_text_field ? " in a field" : "") + " key " +
                 std::to_string(static_cast<int>(c.key)) +
                 (c.above == Case::Above::nothing ? "" : " under a dialog or message"));
    cellwright_ui::SheetApp app(std::make_unique<cellwright_engine::Session>(),
                                cellwright_ui::Services{});
    app.session().new_workbook();
    std::vector<std::string> ran;
    // Records the command names and answers with an empty JSON object, so the test can see what a
    // key led to.
    app.on_session_command = [&](std::string_view name,
                                 const std::string&) -> std::optional<cellwright_ui::RunResult> {
      ran.emplace_back(name);
      return cellwright_ui::RunResult(cellwright_ui::JsonText{"{}"});
    };
    cellwright_ui::tk::Context ctx;
    // An open cell edit is how this test sets up the text field case.
    if (c.in_text_field) app.edit.emplace();
    if (c.above == Case::Above::dialog) {
      app.open_dialog("nameManager", "{}");
      ASSERT_TRUE(app.dialog.has_value());
    }
    if (c.above == Case::Above::message) app.message = std::make_pair("Cellwright", "Saved.");
    // Drops whatever the preparation ran, so the list holds only what the key press causes.
    ran.clear();
    ctx.begin_frame({800, 600}, {Event::key_down(c.key, c.mods)});
    native_menu::give_key_equivalents(app, ctx);
    // Has to be asked after the equivalents were given and before the frame ends: it tells whether
    // the key is still in the frame's input for someone else.
    const bool still_there = ctx.key_pressed(c.key);
    ctx.end_frame();
    if (c.command) {
      // Guards the call to front, which an empty list does not allow.
      ASSERT_FALSE(ran.empty());
      EXPECT_EQ(ran.front(), c.command);
      EXPECT_FALSE(still_there);
    } else {
      // The message is evaluated only when the expectation fails, and then the list has a first
      // element.
      EXPECT_TRUE(ran.empty()) << ran.front();
    }
    if (c.key == Key::Q) {
      // Ctrl+Q quits with nothing above the sheet; under a dialog it must leave the flag false.
      EXPECT_EQ(app.quitting, c.above == Case::Above::nothing);
    }
    if (c.above != Case::Above::nothing) {
      EXPECT_TRUE(still_there) << "the dialog or message box keeps the key for itself";
    }
  }
  // The print item, the sixth equivalent, and the quit of the application menu are in the list.
  std::vector<std::string> ids;
  // The identifiers are gathered first because the check is for membership, not for position.
  for (const auto& k : native_menu::key_equivalents()) ids.push_back(k.id);
  for (const char* want : {"app:quit", "file.print", "file.saveAs"})
    EXPECT_NE(std::find(ids.begin(), ids.end(), want), ids.end()) << want;
}

// Drives the inbox from delivery to effect: paths and a quit are queued, poll applies them to the
// app and the context, and the inbox ends up empty.
TEST(AppleEvents, OpenFilesAndQuit) {
  cellwright_ui::SheetApp app(std::make_unique<cellwright_engine::Session>(),
                              cellwright_ui::Services{});
  cellwright_ui::tk::Context ctx;
  apple_events::Inbox inbox;
  int wakes = 0;
  // An empty delivery made before a wake function exists must be harmless and add no document.
  apple_events::deliver_open_files(inbox, {});
  inbox.set_wake([&] { ++wakes; });
  // The process number keeps parallel runs from sharing the files.
  const fs::path a = fs::temp_directory_path() / ("cw-ae-a-" + std::to_string(::getpid()) + ".csv");
  const fs::path b = fs::temp_directory_path() / ("cw-ae-b-" + std::to_string(::getpid()) + ".csv");
  std::ofstream(a) << "1,2\n";
  std::ofstream(b) << "3,4\n";
  // The middle entry is not valid UTF-8. It must be left out without costing its neighbours, which
  // open in the order given.
  apple_events::deliver_open_files(inbox, {a.string(), "\xff\xfe", b.string()});
  inbox.push({apple_events::Event::Kind::Quit, {}});
  // One wake for the three paths together and one for the quit.
  EXPECT_EQ(wakes, 2);
  apple_events::poll(inbox, app, ctx);
  // Also guards the two indexed lookups that follow.
  ASSERT_EQ(app.session().documents.size(), 2u);
  EXPECT_EQ(app.session().documents[0].display_title(), a.filename().string());
  EXPECT_EQ(app.session().documents[1].display_title(), b.filename().string());
  const auto cmds = ctx.take_window_commands();
  // The quit reaches the window as a single close command rather than ending anything itself.
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].kind, cellwright_ui::tk::WindowCommand::Kind::Close);
  EXPECT_TRUE(inbox.take().empty());
  fs::remove(a);
  fs::remove(b);
}

// The discovery hook runs lpstat away from the caller and hands over its list once.
TEST_F(FakePrograms, DiscoveryHandsOverTheSpoolersPrinters) {
  // Answers by its first argument: -p gives the printers and the default destination, -e the bare
  // names. Lab is named as the default, so the expected list marks it and not Office, though
  // Office comes first.
  script(
      "lpstat",
      "case \"$1\" in -p) printf 'printer Office is idle.\\nprinter Lab is idle.\\nsystem default "
      "destination: Lab\\n';; -e) printf 'Office\\nLab\\n';; esac\n");
  auto receiver = print::discover();
  ASSERT_NE(receiver, nullptr);
  std::optional<std::vector<cellwright_ui::Printer>> list;
  bool closed = false;
  // Polls for up to 500 times 10 ms, or 5 seconds, and stops early when the slot closes without a
  // list, so a worker that could not start is not waited for.
  for (int i = 0; i < 500 && !list && !closed; ++i) {
    list = receiver->try_take(closed);
    if (!list) ::usleep(10000);
  }
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(*list, (std::vector<cellwright_ui::Printer>{{"Office", false}, {"Lab", true}}));
  // The first call emptied the slot, so this one finds no list and sets closed instead, as checked
  // next.
  EXPECT_FALSE(receiver->try_take(closed).has_value()) << "one list per discovery";
  EXPECT_TRUE(closed);
}
