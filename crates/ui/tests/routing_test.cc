// Routing: the window's own commands, the session's commands and their requests, dialogs and
// the two ways an error reaches the user.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cellwright_ui/app.h"

namespace cellwright_ui {
namespace {

using nlohmann::json;

// Drives a SheetApp that holds a new workbook and checks both what its commands answer and what
// they leave behind. Shell::run folds success and failure into one JSON value to compare, while
// run_or_alert, alert and after_engine are used where the outcome lands in app fields such as
// toast, message, dialog or pending_link. Lambdas set on services and on_session_command record
// what would be handed on. Session requests are queued in ui_requests first and take effect when
// after_engine runs. Each test builds its own Shell, so state carries over between the steps of a
// test but not between tests.
struct Shell {
  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  Shell() {
    app.session().new_workbook();
    // A fixed clock lets the time stored with a toast be compared exactly.
    app.clock = [] { return 5000.0; };
  }
  // The result as JSON, or the error text as a JSON string prefixed with "error: ".
  json run(std::string_view name, const json& params = json::object()) {
    auto r = app.run_command(name, params.dump());
    // The result holds a plain string on failure and JsonText on success, so a refused command
    // compares equal to an ordinary JSON string.
    if (auto* e = std::get_if<std::string>(&r)) return "error: " + *e;
    return json::parse(std::get<JsonText>(r).text);
  }
};

TEST(OwnCommands, InterfaceScale) {
  Shell s;
  // Numbers are rounded and held to 75–200: 137.5 gives 138 and 300 gives 200. Text is accepted
  // for "auto" in capitals too, but the string "150" is refused, as is a missing value.
  const std::pair<json, json> cases[] = {
      {{{"percent", "AUTO"}}, {{"percent", 100}}},
      {{{"percent", 74.5}}, {{"percent", 75}}},
      {{{"percent", 300}}, {{"percent", 200}}},
      {{{"percent", 137.5}}, {{"percent", 138}}},
      {{{"percent", "150"}}, "error: missing `percent` (75–200, or \"auto\")"},
      {json::object(), "error: missing `percent` (75–200, or \"auto\")"},
  };
  for (const auto& [params, want] : cases)
    EXPECT_EQ(s.run("view.interfaceScale", params), want) << params;
  // The two refused cases ran after 137.5, so 138 shows that an error leaves the last accepted
  // scale in place.
  EXPECT_EQ(s.app.ui_state.interface_scale, 138);
}

TEST(OwnCommands, ThemeAndDarkMode) {
  Shell s;
  // Mode names are case-sensitive, unlike "AUTO" for the interface scale.
  EXPECT_EQ(s.run("view.theme", {{"mode", "Dark"}}),
            "error: theme mode must be system, light, or dark");
  EXPECT_EQ(s.run("view.theme", {{"mode", "dark"}}), json({{"mode", "dark"}}));
  EXPECT_TRUE(s.app.ui_state.dark);
  EXPECT_EQ(s.run("view.theme", {{"mode", "system"}}), json({{"mode", "system"}}));
  EXPECT_TRUE(s.app.ui_state.dark);  // kept as it was
  // Following a dark desktop, dark mode toggles from what is shown: to light.
  s.app.effective_dark = true;
  // Without `on` the command toggles. The theme still follows the system here, so the starting
  // point is effective_dark, and the toggle also stops following the system.
  EXPECT_EQ(s.run("view.darkMode"), json({{"on", false}}));
  EXPECT_FALSE(s.app.ui_state.system_theme);
  EXPECT_FALSE(s.app.ui_state.dark);
  // From a light desktop it goes dark.
  s.app.ui_state.system_theme = true;
  s.app.effective_dark = false;
  EXPECT_EQ(s.run("view.darkMode"), json({{"on", true}}));
  // With `on` given the value is set, not flipped: dark is already on and the answer stays true.
  EXPECT_EQ(s.run("view.darkMode", {{"on", true}}), json({{"on", true}}));
}

TEST(OwnCommands, TogglesAndRibbon) {
  Shell s;
  // Animations start switched on, so the first toggle answers false.
  EXPECT_EQ(s.run("view.animations"), json({{"on", false}}));
  EXPECT_EQ(s.run("options.autoComplete", {{"on", true}}), json({{"on", true}}));
  EXPECT_EQ(s.run("view.collapseRibbon"), json(nullptr));
  EXPECT_TRUE(s.app.ui_state.ribbon_collapsed);
  // The tab name is stored without being checked against known tabs; a value that is not a string,
  // as in the call with 7, falls back to "Home".
  EXPECT_EQ(s.run("ui.ribbonTab", {{"tab", "No Such Tab"}}), json(nullptr));
  EXPECT_EQ(s.app.ui_state.ribbon_tab, "No Such Tab");
  s.run("ui.ribbonTab", {{"tab", 7}});
  EXPECT_EQ(s.app.ui_state.ribbon_tab, "Home");
}

TEST(OwnCommands, FileViewPages) {
  Shell s;
  // "PRINT" is accepted in capitals and blanks around "close" are ignored, yet "Close" with a
  // capital is an unknown page.
  EXPECT_EQ(s.run("ui.backstage", {{"page", "PRINT"}}), json({{"page", "print"}}));
  EXPECT_EQ(s.run("ui.backstage", {{"page", " close "}}), json({{"page", nullptr}}));
  EXPECT_EQ(s.run("ui.backstage", {{"page", "Close"}}),
            "error: unknown File page \"Close\" (use home, new, open, info, saveAs, print, export, "
            "options or close)");
  EXPECT_EQ(s.run("ui.backstage"), json({{"page", "home"}}));
  s.app.backstage_allowed = false;
  // The call before left the File view on home, so it is cleared first; the null page in the
  // answer then shows that "open" did not open it. Being disallowed is not reported as an error.
  s.app.backstage.reset();
  EXPECT_EQ(s.run("ui.backstage", {{"page", "open"}}), json({{"page", nullptr}}));
}

TEST(OwnCommands, Language) {
  Shell s;
  // The region is dropped, so "pt-BR" selects "pt". `code` works in place of `language`, and
  // `language` wins when both are given.
  EXPECT_EQ(s.run("app.language.set", {{"code", "pt-BR"}}), json({{"language", "pt"}}));
  EXPECT_EQ(s.run("app.language.set", {{"language", "de"}}), json({{"language", "de"}}));
  EXPECT_EQ(s.run("app.language.set", {{"language", "fr"}, {"code", "ja"}}),
            json({{"language", "fr"}}));
  const std::string all =
      " (use \"en\", \"es\", \"zh\", \"ja\", \"ko\", \"ru\", \"pt\", \"de\", \"cs\", \"fr\" or "
      "\"sr\")";
  EXPECT_EQ(s.run("app.language.set", {{"language", 5}}), "error: unknown language \"\"" + all);
  EXPECT_EQ(s.run("app.language.set", {{"language", "xx"}}),
            "error: unknown language \"xx\"" + all);
  EXPECT_EQ(s.run("app.language.japanese"), json({{"language", "ja"}}));
  EXPECT_EQ(s.run("app.language.english"), json({{"language", "en"}}));
}

TEST(OwnCommands, NoticeAndMessage) {
  Shell s;
  EXPECT_EQ(s.run("ui.notice"), json(nullptr));
  // The last member set to true is answered as kind "warning", and the pair becomes a two-element
  // array under "action".
  s.app.notice = Notice{"Careful", std::make_pair(std::string("Why"), std::string("macros")), true};
  EXPECT_EQ(s.run("ui.notice"),
            json({{"action", {"Why", "macros"}}, {"kind", "warning"}, {"text", "Careful"}}));
  s.run("ui.notice.dismiss");
  EXPECT_FALSE(s.app.notice);
  s.app.message = std::make_pair(std::string("T"), std::string("x"));
  s.run("ui.message.dismiss");
  EXPECT_FALSE(s.app.message);
}

TEST(Dialogs, PanesHostRequestsAndDialogs) {
  Shell s;
  EXPECT_EQ(s.run("ui.dialog", {{"name", "zoom"}}), json({{"dialog", "zoom"}}));
  EXPECT_EQ(s.app.dialog->id, "zoom");
  // Some dialog names open a task pane instead, and the pane's id may differ from the name:
  // "selectionPane" gives "selection".
  s.app.open_dialog("watch");
  EXPECT_EQ(s.app.task_pane, "watch");
  s.app.open_dialog("selectionPane");
  EXPECT_EQ(s.app.task_pane, "selection");
  s.app.open_dialog("comments");
  // Comments are shown through the session's own flag, and the selection pane opened just before
  // is closed.
  EXPECT_FALSE(s.app.task_pane);
  EXPECT_TRUE(s.app.session().show_comments);
  s.app.datasheet = true;
  s.app.open_dialog("host:chartData");
  // The "host:" prefix is cut off and the rest is kept as the request.
  EXPECT_EQ(s.app.host_request, "chartData");
}

TEST(Alerts, ToastForUnavailableAndMessageOtherwise) {
  Shell s;
  s.app.alert("file.open is not available right now");
  ASSERT_TRUE(s.app.toast);
  EXPECT_EQ(s.app.toast->second, 5000.0);
  // A refusal from the session says why without the command's name.
  s.app.alert(
      "command `review.nextComment` is not available right now: there are no comments in this "
      "workbook");
  ASSERT_TRUE(s.app.toast);
  EXPECT_EQ(s.app.toast->first, "there are no comments in this workbook");
  // Text without the "not available right now" wording becomes a message under the title
  // "Cellwright", with everything up to the quoted name and its colon removed.
  s.app.alert("invalid cell reference `ZZZ`: no such cell");
  ASSERT_TRUE(s.app.message);
  EXPECT_EQ(*s.app.message, std::make_pair(std::string("Cellwright"), std::string("no such cell")));
}

TEST(Routing, HostSaveAsRefusesFileCommandsWithAToast) {
  Shell s;
  int saves = 0;
  s.app.services.host_save_as = [&] { ++saves; };
  std::vector<std::string> sent;
  s.app.on_session_command = [&](std::string_view n,
                                 const std::string&) -> std::optional<RunResult> {
    sent.emplace_back(n);
    return std::nullopt;
  };
  s.app.run_or_alert("file.open", R"({"path": "/x.xlsx"})");
  ASSERT_TRUE(s.app.toast);
  EXPECT_EQ(s.app.toast->first, "file.open is not available right now");
  // The refusal comes before the session hook is reached, so nothing was recorded.
  EXPECT_TRUE(sent.empty());
  s.app.open_dialog("saveAs");
  EXPECT_EQ(saves, 1);
}

TEST(Routing, SessionErrorsAreAlertedAndRequestsApplied) {
  Shell s;
  s.app.run_or_alert("no.such.command", "{}");
  ASSERT_TRUE(s.app.message);
  EXPECT_EQ(s.app.message->first, "Cellwright");
  // Cleared so that the next message can only come from the queued Alert.
  s.app.message.reset();
  s.app.session().ui_requests.push_back(
      {cellwright_engine::UiRequest::Kind::Alert, "Done.", std::nullopt});
  s.app.session().ui_requests.push_back(
      {cellwright_engine::UiRequest::Kind::Dialog, "goTo", std::string("{}")});
  // One call handles both requests and empties the queue, so neither is applied twice.
  s.app.after_engine();
  EXPECT_EQ(s.app.message->second, "Done.");
  EXPECT_EQ(s.app.dialog->id, "goTo");
  EXPECT_TRUE(s.app.session().ui_requests.empty());
}

TEST(Routing, LinksFromFilesOpenOnlyAfterAYesAndOnlyForWebAndMail) {
  Shell s;
  std::vector<std::string> opened;
  s.app.services.open_link = [&](const std::string& u) { opened.push_back(u); };
  s.app.session().ui_requests.push_back(
      {cellwright_engine::UiRequest::Kind::OpenUrl, "file:///etc/passwd", {}});
  s.app.after_engine();
  // A file link is turned down with a message and is never held for confirmation.
  EXPECT_FALSE(s.app.pending_link);
  EXPECT_TRUE(s.app.message);
  s.app.session().ui_requests.push_back(
      {cellwright_engine::UiRequest::Kind::OpenUrl, "https://example.org/a", {}});
  s.app.after_engine();
  EXPECT_EQ(s.app.pending_link, "https://example.org/a");
  // The web link is only held in pending_link; neither link has reached open_link.
  EXPECT_TRUE(opened.empty());
}

TEST(Routing, ExportPdfAsksForAPathOnlyWithoutOne) {
  Shell s;
  std::vector<std::string> asked;
  s.app.services.pick_save_path = [&](const std::string& suggested) -> std::optional<std::string> {
    asked.push_back(suggested);
    return std::nullopt;  // the user cancels
  };
  std::vector<std::pair<std::string, std::string>> sent;
  s.app.on_session_command = [&](std::string_view n,
                                 const std::string& p) -> std::optional<RunResult> {
    sent.emplace_back(n, p);
    return std::nullopt;
  };
  // An empty path counts as none, so the picker is asked with the suggestion "Book1.pdf";
  // cancelling it sends nothing on.
  s.app.run_or_alert("file.exportPdf", R"({"path": ""})");
  EXPECT_EQ(asked, std::vector<std::string>{"Book1.pdf"});
  EXPECT_TRUE(sent.empty());
  s.app.run_or_alert("file.exportPdf", R"({"path": "/tmp/out.pdf"})");
  // Still one question: a given path skips the picker and the command goes straight to the session
  // hook.
  EXPECT_EQ(asked.size(), 1u);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "file.exportPdf");
}

TEST(Routing, CopyThroughRunRemembersTheClipboardText) {
  Shell s;
  std::optional<std::string> clip;
  // Captures `clip` by reference, so assigning it later changes what the app reads from the
  // clipboard.
  s.app.services.clipboard_text = [&] { return clip; };
  ASSERT_TRUE(std::holds_alternative<JsonText>(s.app.run("edit.copy")));
  EXPECT_FALSE(s.app.own_copy_text);  // the clipboard held no text
  clip = "a\r\nb";
  s.app.run("edit.cut");
  // Line ends are normalised before the text is remembered: "a\r\nb" is kept as "a\nb", and a cut
  // stores the same text in cut_text.
  EXPECT_EQ(s.app.own_copy_text, "a\nb");
  EXPECT_EQ(s.app.cut_text, "a\nb");
}

}  // namespace
}  // namespace cellwright_ui
