// Headless frames: the frame order, input injection, the File view and the toast.

#include <gtest/gtest.h>

#include "cellwright_ui/control.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using testing::Headless;

TEST(Frame, FontsFirstThenDrawing) {
  // The frames are driven by hand here, in the order begin_frame, logic, ui, end_frame, so that
  // the very first frame of a new SheetApp can be looked at by itself.
  tk::Context ctx;
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  ctx.begin_frame({800, 600}, {});
  app.logic(ctx);
  app.ui(ctx);
  ctx.end_frame();
  EXPECT_TRUE(ctx.shapes().empty());  // the first frame sets the fonts up and draws nothing
  // The first frame leaves the window blank, so it has to ask for the next one itself; otherwise
  // the drawing would wait until some input came.
  EXPECT_TRUE(ctx.repaint_requested());
  EXPECT_EQ(app.session().documents.size(), 1u);  // the window always has a document
  ctx.begin_frame({800, 600}, {});
  app.logic(ctx);
  app.ui(ctx);
  ctx.end_frame();
  EXPECT_FALSE(ctx.shapes().empty());
}

// A person who types or clicks the moment the window appears, before the first frame that
// draws: the key and the press are taken once the window draws, not lost with the frames
// that set the fonts up.
TEST(Frame, InputBeforeTheFirstDrawnFrameIsTakenAfterIt) {
  Headless warm;
  // Row and column count from 0, so 2, 2 is C3. The point is measured in one window and pressed in
  // another, which holds only while both lay the grid out alike.
  const auto c3 = control::cell_center(warm.app, 2, 2);
  ASSERT_TRUE(c3);
  for (const bool key : {true, false}) {
    SCOPED_TRACE(key ? "a key" : "a press where the pointer already is");
    tk::Context ctx;
    SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
    app.session().new_workbook();
    auto frame = [&](std::vector<tk::Event> events) {
      // The hook takes the events by reference and must run before begin_frame, which is given the
      // vector by move.
      app.raw_input_hook(events);
      ctx.begin_frame({1280, 800}, std::move(events));
      app.logic(ctx);
      app.ui(ctx);
      ctx.end_frame();
    };
    if (key) {
      frame({tk::Event::key_down(tk::Key::Right), tk::Event::key_up(tk::Key::Right)});
    } else {
      frame({tk::Event::press(*c3), tk::Event::release(*c3)});
    }
    // Eight empty frames leave room for the fonts to be set up and for the press and its release,
    // which take a frame each.
    for (int i = 0; i < 8; ++i) frame({});
    // The selection starts at A1, so one Right gives B1. A lost key or press would leave A1 here.
    EXPECT_EQ(app.active_doc()->selection.active.a1(), key ? "B1" : "C3");
  }
}

TEST(Frame, TwoQueuedBatchesArriveInTwoFrames) {
  Headless h;
  // Each push_back adds a whole batch, and a frame takes one batch from the front: after the first
  // frame Left has arrived and Right still waits, so the size is 1.
  h.app.injected_input.push_back({tk::Event::key_down(tk::Key::Left)});
  h.app.injected_input.push_back({tk::Event::key_down(tk::Key::Right)});
  h.frame();
  EXPECT_TRUE(h.ctx.key_pressed(tk::Key::Left));
  EXPECT_FALSE(h.ctx.key_pressed(tk::Key::Right));
  EXPECT_EQ(h.app.injected_input.size(), 1u);
  h.frame();
  EXPECT_TRUE(h.ctx.key_pressed(tk::Key::Right));
  EXPECT_TRUE(h.app.injected_input.empty());
}

TEST(Frame, AClickInOneBatchIsSpreadOverFrames) {
  tk::Context ctx;
  // The move, the press and the release each get a frame of their own.
  ctx.begin_frame({100, 100}, tk::click_at({10, 10}));
  EXPECT_FALSE(ctx.pointer_down());
  // click_at gives three events. This frame took the move, so the press and the release are left;
  // the count then goes 2, 1, 0.
  EXPECT_EQ(ctx.pending_events(), 2u);
  ctx.end_frame();
  ctx.begin_frame({100, 100}, {});
  EXPECT_TRUE(ctx.pointer_down());
  EXPECT_EQ(ctx.pending_events(), 1u);
  ctx.end_frame();
  ctx.begin_frame({100, 100}, {});
  EXPECT_FALSE(ctx.pointer_down());
  EXPECT_EQ(ctx.pending_events(), 0u);
  ctx.end_frame();
}

// Panel backdrops: the largest one's colour becomes the renderer's clear colour, every one
// stays in the record, and only a fill that could change pixels is drawn over them.
TEST(Frame, TheLargestPanelBackdropIsTheClearColour) {
  const tk::Color grey = tk::Color::rgb(0xF3, 0xF3, 0xF3), sheet = tk::Color::rgb(0x1F, 0x1F, 0x1F);
  struct Case {
    float top_height;
    tk::Color expected;
  };
  // The window is 600 high. A top panel of 100 leaves 500 to the central panel, so the sheet
  // colour wins; a top panel of 500 leaves it 100, so grey wins.
  for (const Case& c : {Case{100, sheet}, Case{500, grey}}) {
    tk::Context ctx;
    ctx.begin_frame({800, 600}, {});
    ctx.end_frame();
    ctx.begin_frame({800, 600}, {});
    tk::PanelOptions top{tk::PanelSide::Top,        "top", false, false, 0, 0, 1e9f, c.top_height,
                         tk::PanelFrame::none(grey)};
    ctx.panel(top, [](tk::Ui&) {});
    ctx.central_panel(tk::PanelFrame::none(sheet), [&](tk::Ui& ui) {
      ui.painter().fill_rect(ui.max_rect(), 0, sheet);  // the same colour again: no new pixel
    });
    ctx.end_frame();
    EXPECT_EQ(ctx.clear_color(), c.expected) << c.top_height;
    int top_fills = 0, sheet_fills = 0;
    for (const auto& s : ctx.shapes()) {
      if (s.kind != tk::Shape::Kind::FillRect) continue;
      top_fills += s.fill == grey;
      sheet_fills += s.fill == sheet;
    }
    EXPECT_EQ(top_fills, 1);
    // The two are the central panel's own backdrop and the fill_rect in its body. shapes() keeps
    // both, though the second has the colour already there.
    EXPECT_EQ(sheet_fills, 2);
  }
  // With no panel at all the window clears to white.
  tk::Context bare;
  bare.begin_frame({100, 100}, {});
  bare.end_frame();
  EXPECT_EQ(bare.clear_color(), tk::Color::rgb(255, 255, 255));
}

TEST(Frame, DroppingWidgetFocusTakesTheKeyboardFromAField) {
  tk::Context ctx;
  std::string text;
  // The request flag is the last argument of text_field and asks for the focus in that frame. It
  // is passed afresh each frame, so a frame with false shows whether the focus holds without being
  // asked for.
  const auto frame = [&](bool request, std::vector<tk::Event> events = {}) {
    ctx.begin_frame({400, 300}, std::move(events));
    ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)),
                      [&](tk::Ui& ui) { ui.text_field("name", &text, 120, {}, {}, request); });
    ctx.end_frame();
  };
  frame(true);
  frame(false);
  ASSERT_TRUE(ctx.text_field_focused());
  ctx.drop_widget_focus();
  // The letter comes in the first frame after the drop, and the field does not ask again in it, so
  // the text must stay empty.
  frame(false, {tk::Event::typed("x")});
  EXPECT_FALSE(ctx.text_field_focused());
  EXPECT_EQ(text, "") << "typing after the drop no longer reaches the field";
  frame(false);
  EXPECT_FALSE(ctx.text_field_focused()) << "the drop holds until something asks again";
}

// Keys that come in the frame a text field asks for the focus are kept for it: the field gets
// them once it has the focus. Kept only for the next frame: when the field is gone by then they
// reach that frame's readers, a typed key as a new press.
TEST(Frame, KeysTypedAsAFieldAsksForTheFocusAreKeptForIt) {
  tk::Context ctx;
  std::string text;
  // The field asks until the Enter typed with the letters ends it.
  bool ended = false;
  // With field false the text field is not built at all. Once it reports lost_focus, ended stops
  // it from asking, or the field would ask for the focus again right after Enter had ended it.
  const auto frame = [&](bool field, std::vector<tk::Event> events = {}) {
    ctx.begin_frame({400, 300}, std::move(events));
    ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)), [&](tk::Ui& ui) {
      if (field && ui.text_field("name", &text, 120, {}, {}, !ended).lost_focus) ended = true;
    });
    ctx.end_frame();
  };
  frame(false);
  frame(true, {tk::Event::typed("a"), tk::Event::typed("b"), tk::Event::key_down(tk::Key::Enter)});
  // Asking does not give the focus within the same frame, which is why the keys that came with the
  // ask have to be kept.
  EXPECT_FALSE(ctx.text_field_focused());
  for (int i = 0; i < 4; ++i) frame(true);
  EXPECT_EQ(text, "ab");
  EXPECT_TRUE(ended) << "the kept Enter reaches the field as a press and ends it";

  tk::Context gone;
  const auto texts = [&] {
    std::string t;
    for (const tk::Event& e : gone.frame_events())
      if (e.kind == tk::Event::Kind::Text) t += e.text;
    return t;
  };
  // The frame is left open so that the checks can read its events and keys. The caller must call
  // end_frame before the next gone_frame.
  const auto gone_frame = [&](bool field, std::vector<tk::Event> events = {}) {
    gone.begin_frame({400, 300}, std::move(events));
    gone.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)), [&](tk::Ui& ui) {
      if (field) ui.text_field("name", &text, 120, {}, {}, true);
    });
  };
  gone_frame(false);
  gone.end_frame();
  gone_frame(true, {tk::Event::key_down(tk::Key::Enter), tk::Event::typed("q")});
  EXPECT_EQ(texts(), "") << "held from the field's ask";
  EXPECT_FALSE(gone.key_pressed(tk::Key::Enter));
  gone.end_frame();
  gone_frame(false);
  EXPECT_EQ(texts(), "q") << "with the field gone the keys reach the next frame";
  EXPECT_TRUE(gone.key_pressed(tk::Key::Enter));
  gone.end_frame();
  gone_frame(false);
  EXPECT_EQ(texts(), "") << "and only that frame";
  EXPECT_FALSE(gone.key_pressed(tk::Key::Enter));
  gone.end_frame();
}

TEST(Frame, InterfaceScaleSetsTheZoomOnce) {
  Headless h;
  EXPECT_FLOAT_EQ(h.ctx.zoom_factor(), 1.0f);
  h.app.ui_state.interface_scale = 125;
  h.frame();
  EXPECT_FLOAT_EQ(h.ctx.zoom_factor(), 1.25f);
  // A second frame with the same setting would show a scale applied on top of itself: 1.25 times
  // 1.25 is 1.5625.
  h.frame();
  EXPECT_FLOAT_EQ(h.ctx.zoom_factor(), 1.25f);
}

TEST(Frame, NoKeyTipsUnderADialog) {
  Headless h;
  h.app.open_dialog("zoom");
  h.app.key_tips.queued.push_back({keytips::Action::Kind::SelectTab, "Insert"});
  h.frame();
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  h.app.dialog.reset();
  // Collapsed on purpose: choosing a tab by key tip must also open the ribbon, or the chosen tab
  // would stay hidden.
  h.app.ui_state.ribbon_collapsed = true;
  h.app.key_tips.queued.push_back({keytips::Action::Kind::SelectTab, "Insert"});
  h.frame();
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Insert");
  EXPECT_FALSE(h.app.ui_state.ribbon_collapsed);
}

TEST(Frame, TheFileViewHidesRibbonBarsPanesAndGrid) {
  Headless h;
  h.app.task_pane = "watch";
  h.frame();
  // The layers are first shown to be there. Without this a misspelt layer name would pass the
  // check for absence below.
  for (const char* layer :
       {"ribbon", "status_bar", "sheet_tabs", "task_pane", "central", "formula_bar"}) {
    EXPECT_TRUE(h.has_layer(layer)) << layer;
  }
  h.app.open_backstage("info");
  h.app.message = std::make_pair(std::string("T"), std::string("still shown"));
  h.frame();
  for (const char* layer : {"ribbon", "status_bar", "sheet_tabs", "task_pane", "formula_bar"}) {
    EXPECT_FALSE(h.has_layer(layer)) << layer;
  }
  EXPECT_TRUE(h.text_rect("Sheets"));
  EXPECT_TRUE(h.text_rect("still shown"));
  // Without File view permission it closes at the next frame.
  h.app.backstage_allowed = false;
  // Setting the flag closes nothing by itself; the File view is dropped when the next frame runs.
  h.frame();
  EXPECT_FALSE(h.app.backstage);
}

TEST(Frame, ToastIsGoneAfterTwoAndAHalfSeconds) {
  Headless h;
  h.app.alert("file.print is not available right now");
  h.frame();
  EXPECT_TRUE(h.text_rect("file.print is not available right now"));
  // The toast asks for a later repaint, so that it goes away on time even when no input comes.
  EXPECT_TRUE(h.ctx.repaint_after());
  // The clock counts milliseconds, and 2600 is just past the 2500 for which a toast stays.
  h.clock += 2600;
  h.frame();
  EXPECT_FALSE(h.app.toast);
  EXPECT_FALSE(h.text_rect("file.print is not available right now"));
}

TEST(Frame, MessageBoxClosesWithEscapeAndNotOnTheBackdrop) {
  Headless h;
  // This call differs from the one in the toast test only in its text, so the text decides whether
  // alert shows a toast or a message box that stays until it is closed.
  h.app.alert("Something failed");
  h.settle();
  ASSERT_TRUE(h.text_rect("Something failed"));
  h.click({20, 780});  // the dimmed backdrop
  EXPECT_TRUE(h.app.message);
  h.settle(tk::key_tap(tk::Key::Escape));
  EXPECT_FALSE(h.app.message);
}

TEST(Frame, WindowTitleFollowsTheDocument) {
  Headless h;
  EXPECT_EQ(h.app.last_title, "Book1");
  (void)h.app.session_run("cell.set", R"({"cell": "A1", "input": "5"})");
  // The title is brought up to date by a frame, so one must run between the edit and the check.
  h.frame();
  EXPECT_EQ(h.app.last_title, "Book1 — Edited");
}

TEST(Frame, HandedOverFilesOpenThroughTheSession) {
  Headless h;
  h.app.services.pending_opens = std::make_shared<Services::PendingOpens>();
  h.app.services.pending_opens->files.emplace_back("bad.xlsx", std::vector<std::uint8_t>{1, 2, 3});
  // A RunResult holds either an error text or a JsonText. Here file.open fails with a password
  // error whatever the bytes are, and that error must turn into the password dialog.
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "file.open")
      return RunResult(
          std::string("`bad.xlsx`: is password-protected. Enter its password to open it."));
    return std::nullopt;
  };
  h.frame();
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "openPassword");
  const auto p = nlohmann::json::parse(h.app.dialog->values_json());
  EXPECT_EQ(p["name"], "bad.xlsx");
  // The dialog carries the file itself: the three bytes 1, 2, 3 become four base64 characters,
  // with no padding. They have to travel with it, because the queue is emptied below.
  EXPECT_EQ(p["base64"], "AQID");
  EXPECT_TRUE(h.app.services.pending_opens->files.empty());
}

TEST(Frame, AutoSaveOnlyForXlsxPaths) {
  Headless h;
  h.app.autosave = true;
  (void)h.app.session_run("cell.set", R"({"cell": "A1", "input": "1"})");
  h.clock += 3000;
  h.frame();
  EXPECT_TRUE(h.sent_named("file.save").empty());  // a new workbook has no path
  // The extension is matched by case: a path ending in .XLSX gets no automatic save, while the
  // .xlsx path below does.
  h.app.active_doc()->path = "/tmp/never-written.XLSX";
  h.clock += 3000;
  h.frame();
  EXPECT_TRUE(h.sent_named("file.save").empty());
  h.app.active_doc()->path = "/tmp/cellwright-autosave-test.xlsx";
  // A ready answer for file.save lets the test count the command without depending on a real save.
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "file.save") return RunResult(JsonText{"{}"});
    return std::nullopt;
  };
  h.clock += 3000;
  h.frame();
  EXPECT_EQ(h.sent_named("file.save").size(), 1u);
}

TEST(Printing, SubmitNeedsAPrinterAndAPdf) {
  Headless h;
  // With a print service set, a printer must be named. The options here are empty, so submit_print
  // refuses before it sends file.print.
  h.app.services.submit_print_job =
      [](std::vector<std::uint8_t>, PrintJob) -> std::unique_ptr<PrintReceiver> { return nullptr; };
  auto r = h.app.submit_print("{}");
  EXPECT_EQ(std::get<std::string>(r),
            "Select an available printer in File > Print before submitting.");
  EXPECT_TRUE(h.sent_named("file.print").empty());
  // Without the print service no printer is asked for, and submit_print goes on to run file.print.
  // Its answer here has no base64 field, which counts as no PDF.
  h.app.services.submit_print_job = nullptr;
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "file.print") return RunResult(JsonText{R"({"pages": 1})"});
    return std::nullopt;
  };
  EXPECT_EQ(std::get<std::string>(h.app.submit_print("{}")),
            "The print command did not produce a PDF.");
  // Now there is a PDF but neither print service is set, so the refusal comes only after the
  // command has run.
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "file.print") return RunResult(JsonText{R"({"base64": "JVBERg=="})"});
    return std::nullopt;
  };
  EXPECT_EQ(std::get<std::string>(h.app.submit_print("{}")),
            "Printing is unavailable here; export a PDF instead.");
  std::size_t got = 0;
  // The host gets the decoded bytes, not the base64 text: eight characters with two of padding
  // make 4 bytes, the number in both checks below.
  h.app.services.host_print_pdf = [&](std::vector<std::uint8_t> pdf) { got = pdf.size(); };
  auto ok = h.app.submit_print("{}");
  EXPECT_EQ(nlohmann::json::parse(std::get<JsonText>(ok).text),
            nlohmann::json({{"bytes", 4}, {"pending", false}, {"printing", true}}));
  EXPECT_EQ(got, 4u);
}

}  // namespace
}  // namespace cellwright_ui
