// The File view in a window without a screen: navigation, Escape and Back, the pages' actions
// and the commands they run, exports through the host's chooser or byte sink, the recent-files
// ages, the preview page painter and the print page.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cellwright_model/sheet.h"
#include "cellwright_pdf/pdf.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/theme.h"
#include "headless.h"

namespace cellwright_ui::backstage {
namespace {

using nlohmann::json;
using testing::Headless;

// A click on the last text shape of the frame with this text (the page's, not the column's).
void click_last(Headless& h, std::string_view text) {
  std::optional<tk::Rect> at;
  for (const auto& s : h.ctx.shapes())
    if (s.kind == tk::Shape::Kind::Text && s.text == text)
      at = tk::Rect::from_size(s.points[0], h.ctx.text_size(s.text, s.font));
  ASSERT_TRUE(at) << text;
  h.click(at->center());
}

std::filesystem::path scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("cw-backstage-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(FileAges, ThresholdsOfTheAgeTexts) {
  const i18n::Language en;
  const double now = 2'000'000'000;
  const std::pair<double, const char*> cases[] = {
      {59, "Just now"},          {60, "1 min ago"},        {3599, "59 min ago"},
      {3600, "1 h ago"},         {86399, "23 h ago"},      {86400, "Yesterday"},
      {172800, "2 days ago"},    {1209600, "2 weeks ago"}, {5270400, "2 months ago"},
      {63158400, "2 years ago"}, {-500, "Just now"},
  };
  for (auto [age, want] : cases) EXPECT_EQ(age_text(now, now - age, en), want) << age;
  EXPECT_EQ(age_text(now, std::nan(""), en), "Just now");
}

TEST(FileAges, NameAndFolderOfARecentPath) {
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(name_and_folder("/a/b/Book.xlsx"), P("Book.xlsx", "/a/b"));
  EXPECT_EQ(name_and_folder("Book.xlsx"), P("Book.xlsx", ""));
  // A name that is no UTF-8 shows the whole path and no folder.
  const std::string bad = "/a/\xff\xfe.xlsx";
  EXPECT_EQ(name_and_folder(bad), P(bad, "/a"));
}

TEST(FileAges, TheWorkerReadsTimesSetOnDisk) {
  const auto dir = scratch("ages");
  const auto file = dir / "old.xlsx";
  std::ofstream(file) << "x";
  const timespec times[2] = {{1'000'000'000, 250'000'000}, {1'000'000'000, 250'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  auto table = std::make_shared<Times>();
  ASSERT_FALSE(ASKING.exchange(true));
  ask({file.string(), (dir / "gone.xlsx").string()}, table, {});
  for (int i = 0; i < 500 && ASKING.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(ASKING.load());
  std::lock_guard lock(table->lock);
  EXPECT_EQ(table->by_path[file.string()], (Modified{false, 1'000'000'000.25}));
  EXPECT_TRUE(table->by_path[(dir / "gone.xlsx").string()].unavailable);
}

TEST(PagePainter, ScaleAndMarginLimits) {
  const std::pair<const char*, double> scales[] = {{R"({"scale": 0})", 1},
                                                   {R"({"scale": -5})", 1},
                                                   {R"({"scale": "x"})", 1},
                                                   {R"({"scale": 1000})", 4},
                                                   {R"({"scale": 5})", 0.1},
                                                   {R"({"scale": 150})", 1.5},
                                                   {"[]", 1}};
  for (auto [page, want] : scales) EXPECT_DOUBLE_EQ(page_scale(page), want) << page;
  EXPECT_DOUBLE_EQ(painted_margin(std::nanf(""), 0.7), 0.7);
  EXPECT_DOUBLE_EQ(painted_margin(5, 0.7), 3);
  EXPECT_DOUBLE_EQ(painted_margin(-1, 0.7), 0);
}

// Texts painted into a page, with their clips.
std::vector<tk::Shape> painted(Headless& h, const std::string& page_json, tk::Rect page) {
  std::vector<tk::Shape> out;
  h.ctx.begin_frame({1280, 800}, {});
  tk::Painter p = h.ctx.foreground_painter("page");
  const auto& wb = *h.app.active_doc()->workbook;
  paint_page(p, page, page_json, wb, theme::Tokens::light(), page.width());
  for (const auto& s : h.ctx.shapes())
    if (s.layer == "page" && s.kind == tk::Shape::Kind::Text) out.push_back(s);
  h.ctx.end_frame();
  return out;
}

// A page of the print job drawn on the screen: the header's fields filled as the PDF fills
// them and placed where it places them (by the printed font's widths), the cell's fill where
// the cell prints, the chart's bars, and one step of the page per point of the PDF.
TEST(PrintedPage, DrawsHeaderFillAndChartWhereThePdfDoes) {
  Headless h;
  h.app.run_command("cell.set", R"({"cell":"A1","input":"Cost"})");
  h.app.run_command("cell.set", R"({"cell":"A2","input":"7"})");
  h.app.run_command("cell.set", R"({"cell":"A3","input":"12"})");
  h.app.run_command("home.fillColor", R"({"range":"A1","color":"#FFD966"})");
  h.app.run_command("pageLayout.pageSetup", R"({"header":"&LLeft side&CPage &P of &N"})");
  h.app.run_command("insert.chart", R"({"range":"A1:A3","type":"column","at":"D2","width":200,"height":120})");
  struct Case {
    tk::Rect page;
    double width_pt;
  };
  // At the PDF's own size and at half of it.
  for (const Case& c : {Case{{0, 0, 612, 792}, 612}, Case{{100, 40, 406, 436}, 612}}) {
    PrintedPage out;
    h.ctx.begin_frame({1280, 800}, {});
    ASSERT_TRUE(draw_printed_page(h.app, h.ctx, R"({"sheets":"active"})", 0, c.page, c.width_pt, out));
    h.ctx.end_frame();
    const double f = c.page.width() / c.width_pt;
    const auto text = [&](std::string_view t) -> const PrintedText* {
      for (const auto& r : out.texts)
        if (r.text == t) return &r;
      return nullptr;
    };
    const PrintedText* left = text("Left side");
    const PrintedText* centre = text("Page 1 of 1");
    std::string seen;
    for (const auto& r : out.texts) seen += r.text + "|";
    ASSERT_TRUE(left && centre) << "the header's sections with their fields filled: " << seen;
    // The left section starts at the left margin (0.7 inch) and the centre one is centred.
    EXPECT_NEAR(left->x, c.page.left + 0.7 * 72 * f, 0.01);
    const double wide = cellwright_pdf::text_width(cellwright_pdf::Font{0}, 10, "Page 1 of 1");
    EXPECT_NEAR(centre->x, c.page.left + (612 - wide) / 2 * f, 0.01);
    EXPECT_NEAR(centre->width, wide * f, 0.01);
    EXPECT_NEAR(centre->size, 10 * f, 0.01);
    // The fill of A1 at the cell's printed place: the margins' corner, 64 × 20 pixels at 0.75.
    bool filled = false, bars = false;
    for (const auto& s : out.shapes) {
      if (s.kind != tk::Shape::Kind::FillRect || s.points.size() < 2) continue;
      if (s.fill == tk::Color::rgb(0xFF, 0xD9, 0x66)) {
        filled = std::abs(s.points[0].x - (c.page.left + 50.4 * f)) < 0.01 &&
                 std::abs(s.points[0].y - (c.page.top + 54 * f)) < 0.01 &&
                 std::abs(s.points[1].x - s.points[0].x - 48 * f) < 0.01 &&
                 std::abs(s.points[1].y - s.points[0].y - 15 * f) < 0.01;
      }
      // The chart's column bars lie right of column C, where the chart is anchored.
      if (s.fill != tk::Color::rgb(255, 255, 255) && s.points[0].x > c.page.left + (50.4 + 3 * 48) * f &&
          s.points[1].y - s.points[0].y > 10 * f)
        bars = true;
    }
    EXPECT_TRUE(filled) << "A1's fill is drawn where the cell prints";
    EXPECT_TRUE(bars) << "the chart's bars are drawn";
    // Every shape stays on the page.
    for (const auto& s : out.shapes) {
      EXPECT_GE(s.clip.left, c.page.left - 0.01);
      EXPECT_LE(s.clip.right, c.page.right + 0.01);
    }
  }
  // A page past the job's last draws nothing and says so.
  PrintedPage none;
  h.ctx.begin_frame({1280, 800}, {});
  EXPECT_FALSE(draw_printed_page(h.app, h.ctx, R"({"sheets":"active"})", 5, {0, 0, 612, 792}, 612, none));
  h.ctx.end_frame();
  EXPECT_TRUE(none.shapes.empty() && none.texts.empty());
}

TEST(PagePainter, TextRunsOverEmptyCellsAndNumbersStayInTheirCell) {
  Headless h;
  h.app.run_command("cell.set", R"({"cell":"A1","input":"a long heading text"})");
  h.app.run_command("cell.set", R"({"cell":"D1","input":"42"})");
  // Sent as a value: typed, the number would widen its column of the default width to fit.
  h.app.run_command("cell.set", R"({"cell":"A2","value":123456789})");
  const tk::Rect page{0, 0, 612, 792};
  const auto shapes = painted(h, R"({"range":"A1:F30","sheet":"Sheet1","scale":100})", page);
  const tk::Shape* heading = nullptr;
  const tk::Shape* number = nullptr;
  const tk::Shape* wide = nullptr;
  for (const auto& s : shapes) {
    if (s.text == "a long heading text") heading = &s;
    if (s.text == "42") number = &s;
    if (s.text == "123456789") wide = &s;
  }
  ASSERT_TRUE(heading && number && wide);
  const float col = 64 * 0.75f, left = 0.7f * 72;
  // The heading's clip runs over B and C and stops where D's number starts.
  EXPECT_FLOAT_EQ(heading->clip.left, left);
  EXPECT_FLOAT_EQ(heading->clip.right, left + 3 * col);
  EXPECT_FLOAT_EQ(number->clip.left, left + 3 * col);
  EXPECT_FLOAT_EQ(number->clip.right, left + 4 * col);
  // A number wider than its cell is cut at the cell's edges.
  EXPECT_FLOAT_EQ(wide->clip.left, left);
  EXPECT_FLOAT_EQ(wide->clip.right, left + col);
  // A description it cannot read paints nothing.
  for (const char* bad : {R"({"range":"A1:B2","sheet":"Nope"})",
                          R"({"range":"??","sheet":"Sheet1"})", R"({"sheet":"Sheet1"})", "7"})
    EXPECT_TRUE(painted(h, bad, page).empty()) << bad;
}

TEST(PagePainter, AThousandRowsPaintOnlyWhatFitsOnThePage) {
  Headless h;
  for (int r = 1; r <= 300; ++r)
    h.app.run_command("cell.set", json{{"cell", "A" + std::to_string(r)}, {"input", "r"}}.dump());
  const auto big = painted(h, R"({"range":"A1:A1000","sheet":"Sheet1"})", {0, 0, 612, 100000});
  EXPECT_EQ(big.size(), 201u);
  const auto letter = painted(h, R"({"range":"A1:A1000","sheet":"Sheet1"})", {0, 0, 612, 792});
  EXPECT_LT(letter.size(), 60u);
  EXPECT_GT(letter.size(), 30u);
}

// ---- the frame

TEST(FileView, NavigationEscapeBackAndRequests) {
  Headless h;
  h.app.open_backstage("home");
  h.settle();
  EXPECT_TRUE(h.text_rect("Blank workbook"));
  for (const auto& [label, page] : {std::pair{"Open", Page::Open},
                                    {"Info", Page::Info},
                                    {"Save As", Page::SaveAs},
                                    {"Print", Page::Print},
                                    {"Export", Page::Export},
                                    {"Options", Page::Options},
                                    {"New", Page::New},
                                    {"Home", Page::Home}}) {
    h.click_text(label);
    ASSERT_TRUE(h.app.backstage) << label;
    EXPECT_EQ(h.app.backstage->page, page) << label;
  }
  h.settle({tk::Event::key_down(tk::Key::Escape), tk::Event::key_up(tk::Key::Escape)});
  EXPECT_FALSE(h.app.backstage);
  h.app.open_backstage("export");
  h.settle();
  h.click_text("Back");
  EXPECT_FALSE(h.app.backstage);
  // A message box takes the Escape first.
  h.app.open_backstage("home");
  h.app.message = std::make_pair(std::string("T"), std::string("x"));
  h.frame({tk::Event::key_down(tk::Key::Escape), tk::Event::key_up(tk::Key::Escape)});
  EXPECT_TRUE(h.app.backstage);
}

TEST(FileView, SaveOnANeverSavedWorkbookGoesToSaveAs) {
  Headless h;
  h.app.open_backstage("home");
  h.settle();
  h.click_text("Save");
  ASSERT_TRUE(h.app.backstage);
  EXPECT_EQ(h.app.backstage->page, Page::SaveAs);
  EXPECT_TRUE(h.sent_named("file.save").empty());
}

TEST(FileView, TilesRunFileNewAndClose) {
  const std::pair<const char*, json> cases[] = {
      {"Blank workbook", json::object()},
      {"Quarterly Sales Dashboard", {{"sample", "sales"}}},
      {"Gradebook", {{"sample", "grades"}}}};
  for (const auto& [label, params] : cases) {
    Headless h;
    h.app.open_backstage("new");
    h.settle();
    h.click_text(label);
    const auto sent = h.sent_named("file.new");
    ASSERT_EQ(sent.size(), 1u) << label;
    EXPECT_EQ(sent[0].params, params);
    EXPECT_FALSE(h.app.backstage);
  }
}

TEST(FileView, HomeShowsEightRecentFilesAndALinkToTheRest) {
  for (std::size_t n : {8u, 9u}) {
    Headless h;
    for (std::size_t i = 0; i < n; ++i)
      h.app.ui_state.recent.push_back("/x/Book" + std::to_string(i) + ".xlsx");
    h.app.open_backstage("home");
    h.settle();
    EXPECT_TRUE(h.text_rect("Book7.xlsx"));
    EXPECT_FALSE(h.text_rect("Book8.xlsx"));
    EXPECT_EQ(h.text_rect("More workbooks").has_value(), n == 9) << n;
    if (n == 9) {
      h.click_text("More workbooks");
      ASSERT_TRUE(h.app.backstage);
      EXPECT_EQ(h.app.backstage->page, Page::Open);
      h.settle();
      EXPECT_TRUE(h.text_rect("Book8.xlsx"));
    }
    // Every recent path is missing: their ages read "Not available" once the worker ran.
    for (int i = 0; i < 100 && ASKING.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      h.settle();
    }
    h.settle();
    EXPECT_TRUE(h.text_rect("Not available"));
  }
}

// Twenty recent paths, half of them on a disk that does not answer (a reader held until the
// test lets go) and half missing: frames go on being drawn while the worker waits, a list
// changed meanwhile starts no second worker, and every age arrives once the disk answers.
namespace slow_disk {
std::mutex lock;
std::condition_variable changed;
bool answering = false;
int reading = 0, most_at_once = 0;
Modified read(const std::string& path) {
  std::unique_lock hold(lock);
  most_at_once = std::max(most_at_once, ++reading);
  if (path.find("/slow/") != std::string::npos)
    changed.wait(hold, [] { return answering; });
  --reading;
  hold.unlock();
  return read_modified(path);
}
}  // namespace slow_disk

TEST(FileView, SlowAndMissingRecentFilesKeepOneWorkerAndTheFrameDrawn) {
  for (int i = 0; i < 100 && ASKING.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  READ_MODIFIED = &slow_disk::read;
  // However the test ends, the disk answers and the plain reader comes back.
  struct Restore {
    ~Restore() {
      {
        std::lock_guard hold(slow_disk::lock);
        slow_disk::answering = true;
      }
      slow_disk::changed.notify_all();
      READ_MODIFIED = &read_modified;
    }
  } restore;
  Headless h;
  for (int i = 0; i < 20; ++i)
    h.app.ui_state.recent.push_back((i % 2 ? "/nonexistent/missing/Book" : "/nonexistent/slow/Book") +
                                    std::to_string(i) + ".xlsx");
  h.app.open_backstage("open");
  h.settle();
  ASSERT_TRUE(ASKING.load());
  // The worker waits on the first slow path; the frames do not.
  for (int i = 0; i < 20; ++i) h.frame();
  EXPECT_TRUE(h.text_rect("Book19.xlsx"));
  EXPECT_FALSE(h.text_rect("Not available"));
  // A file opened meanwhile changes the list: the running worker is left to end.
  h.app.ui_state.recent.insert(h.app.ui_state.recent.begin(), "/nonexistent/missing/New.xlsx");
  for (int i = 0; i < 20; ++i) h.frame();
  EXPECT_TRUE(h.text_rect("New.xlsx"));
  {
    std::lock_guard hold(slow_disk::lock);
    slow_disk::answering = true;
  }
  slow_disk::changed.notify_all();
  std::size_t shown = 0;
  for (int i = 0; i < 500; ++i) {
    h.settle();
    shown = 0;
    for (const auto& shape : h.ctx.shapes())
      if (shape.text == "Not available") ++shown;
    if (shown == 21 && !ASKING.load()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(shown, 21u);
  EXPECT_EQ(slow_disk::most_at_once, 1);
}

TEST(FileView, EmptyRecentListSaysSoAndStartsNoWorker) {
  Headless h;
  h.app.open_backstage("open");
  h.settle();
  EXPECT_TRUE(h.text_rect("No recent workbooks yet."));
  EXPECT_FALSE(ASKING.load());
}

// ---- exports

struct Chooser {
  std::vector<std::string> suggested;
  std::optional<std::string> answer;
};

TEST(Export, SuggestedNamesAndTheSwappedExtension) {
  const auto dir = scratch("export");
  Headless h;
  Chooser c;
  h.app.services.pick_save_path = [&](const std::string& s) {
    c.suggested.push_back(s);
    return c.answer;
  };
  // Unsaved: Book1.
  c.answer = std::nullopt;
  EXPECT_FALSE(export_as(h.app, "csv"));
  h.app.active_doc()->title = "Q3.xlsx";
  EXPECT_FALSE(export_as(h.app, "csv"));
  EXPECT_EQ(c.suggested, (std::vector<std::string>{"Book1.csv", "Q3.csv"}));
  // A chosen report.txt writes report.pdf.
  c.answer = (dir / "report.txt").string();
  EXPECT_TRUE(export_as(h.app, "pdf"));
  EXPECT_TRUE(std::filesystem::exists(dir / "report.pdf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "report.txt"));
  // Now report.pdf exists: the swap would replace a file the chooser never showed.
  const auto before = std::filesystem::last_write_time(dir / "report.pdf");
  EXPECT_FALSE(export_as(h.app, "pdf"));
  ASSERT_TRUE(h.app.overwrite);
  EXPECT_EQ(h.app.overwrite->path, (dir / "report.pdf").string());
  h.app.open_backstage("export");
  h.settle();
  h.click_text("Cancel");
  EXPECT_FALSE(h.app.overwrite);
  EXPECT_EQ(std::filesystem::last_write_time(dir / "report.pdf"), before);
  EXPECT_FALSE(export_as(h.app, "pdf"));
  h.settle();
  h.click_text("Replace");
  EXPECT_FALSE(h.app.overwrite);
  EXPECT_FALSE(h.app.backstage) << "the finished export closes the File view";
  // The chosen name itself was confirmed by the chooser: no question.
  c.answer = (dir / "report.pdf").string();
  EXPECT_TRUE(export_as(h.app, "pdf"));
  EXPECT_FALSE(h.app.overwrite);
}

TEST(Export, WithoutAChooserTheBytesGoToTheSinkOrTheUserIsTold) {
  Headless h;
  EXPECT_FALSE(export_as(h.app, "pdf"));
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(h.app.message->first, "Cellwright");
  EXPECT_EQ(h.app.message->second,
            "Exporting needs a file picker, which this window doesn't have.");
  h.app.message.reset();
  std::vector<std::pair<std::string, std::size_t>> got;
  h.app.services.save_bytes = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
    got.push_back({name, bytes.size()});
  };
  EXPECT_TRUE(export_as(h.app, "csv"));
  EXPECT_TRUE(export_as(h.app, "pdf"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].first, "Book1.pdf");
  EXPECT_GT(got[1].second, 100u);
  EXPECT_FALSE(h.app.message);
  // The Save As button names the type that will be downloaded.
  h.app.open_backstage("saveAs");
  h.settle();
  EXPECT_TRUE(h.text_rect("Download (.xlsx)"));
  h.app.backstage->save_type = "pdf";
  h.settle();
  EXPECT_TRUE(h.text_rect("Download (.pdf)"));
  h.click_text("Download (.pdf)");
  EXPECT_EQ(got.size(), 3u);
  EXPECT_FALSE(h.app.backstage);
}

TEST(Export, ShellPdfExportAlsoAsksBeforeReplacingAFileItNeverShowed) {
  const auto dir = scratch("shell-export");
  std::ofstream(dir / "q.pdf") << "kept";
  Headless h;
  h.app.services.pick_save_path = [&](const std::string&) {
    return std::optional((dir / "q.txt").string());
  };
  h.app.run_or_alert("file.exportPdf", "{}");
  ASSERT_TRUE(h.app.overwrite);
  h.settle();
  h.click_text("Cancel");
  std::ifstream in(dir / "q.pdf");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "kept");
}

// ---- info and options

TEST(FileView, InfoAndOptionsRunTheirCommands) {
  Headless h;
  h.app.open_backstage("info");
  h.settle();
  EXPECT_EQ(h.ctx.shapes().empty(), false);
  EXPECT_TRUE(h.text_rect("Not saved yet"));
  EXPECT_TRUE(
      h.text_rect("Lock the sheet structure so sheets can't be added, moved, renamed or deleted."));
  h.click_text("Protect Workbook");
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "protectWorkbook");
  h.app.dialog.reset();
  h.app.open_backstage("options");
  h.settle();
  h.click_text("Manual");
  auto sent = h.sent_named("formulas.calculationOptions");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, (json{{"mode", "manual"}}));
  h.settle();
  h.click_text("Manual");
  EXPECT_EQ(h.sent_named("formulas.calculationOptions").size(), 1u)
      << "the current mode again runs nothing";
  const bool before = h.app.autosave;
  h.click_text("Save .xlsx workbooks automatically after every change");
  EXPECT_NE(h.app.autosave, before);
  h.click_text("Show formula bar");
  EXPECT_EQ(h.app.session().prefs.formula_bar, false);
}

// ---- print

TEST(PrintPage, PreviewIsCachedAndPagesStep) {
  Headless h;
  for (int r = 1; r <= 150; ++r)
    h.app.run_command("cell.set", json{{"cell", "A" + std::to_string(r)}, {"input", "row"}}.dump());
  h.app.open_backstage("print");
  h.sent.clear();
  h.settle();
  h.settle();
  EXPECT_EQ(h.sent_named("file.printPreview").size(), 0u)
      << "the print page asks the session itself";
  ASSERT_TRUE(h.app.backstage);
  const auto pages = h.app.backstage->preview_pages.size();
  ASSERT_GE(pages, 2u);
  EXPECT_TRUE(h.text_rect("Page 1 of " + std::to_string(pages)));
  h.click_text("▶");
  EXPECT_EQ(h.app.backstage->preview_page, 1u);
  h.click_text("Fit Sheet on One Page");
  EXPECT_EQ(h.app.backstage->preview_page, 0u);
  h.settle();
  EXPECT_EQ(h.app.backstage->preview_pages.size(), 1u);
}

TEST(PrintPage, WithoutSubmissionPrintIsEnabledAndClosesTheFileView) {
  Headless h;
  std::size_t printed = 0;
  h.app.services.host_print_pdf = [&](std::vector<std::uint8_t> pdf) { printed = pdf.size(); };
  h.app.open_backstage("print");
  h.settle();
  click_last(h, "Print");
  EXPECT_GT(printed, 100u);
  EXPECT_FALSE(h.app.backstage);
}

}  // namespace
}  // namespace cellwright_ui::backstage
