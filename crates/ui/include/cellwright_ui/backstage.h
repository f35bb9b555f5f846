#pragma once
// The File view: a navigation column and one page (home, new, open, info, save as, print,
// export, options) drawn in place of the ribbon and the grid. Its state is made afresh at each
// opening; the pages change workbooks only through the window's named commands.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cellwright_ui/i18n.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_model::workbook {
class Workbook;
}
namespace cellwright_ui::theme {
struct Tokens;
}

namespace cellwright_ui::backstage {

// The icons of the File view from the window's icon set; new, open, info, print and back have
// no name in the set's name table.
namespace icon {
inline constexpr int kHome = 45, kSave = 44, kShare = 101, kSettings = 103, kClose = 49, kNew = 117,
                     kOpen = 118, kInfo = 119, kPrint = 120, kBack = 116, kBook = 107, kLock = 88,
                     kPdf = 115, kCsv = 59, kLink = 68;
}

enum class Page : std::uint8_t { Home, New, Open, Info, SaveAs, Print, Export, Options };

// A page by name (trimmed, ASCII case ignored), or none.
std::optional<Page> parse_page(std::string_view text);
std::string_view page_name(Page p);
// The English label (the translation key) and the icon of the window's icon set.
std::string_view page_label(Page p);
int page_icon(Page p);

// What is known of one file's modification time.
struct Modified {
  bool unavailable = false;
  double seconds = 0;  // since 1970, with the fraction of the second
  friend bool operator==(const Modified&, const Modified&) = default;
};

// The modification times the file-age worker has read so far, by path.
struct Times {
  std::mutex lock;
  std::unordered_map<std::string, Modified> by_path;
};

struct RecentFiles {
  // The recent-files list as it was when the worker was last started.
  std::vector<std::string> asked;
  std::shared_ptr<Times> times = std::make_shared<Times>();
};

// True while a file-age worker runs: at most one runs in the whole process.
extern std::atomic<bool> ASKING;

// The print preview answer with the inputs it was made for.
struct PreviewKey {
  std::uint64_t doc = 0, revision = 0;
  bool entire = false, fit = false;
  friend bool operator==(const PreviewKey&, const PreviewKey&) = default;
};

// A text of a printed page as the screen shows it: its left edge and the top of its line,
// its size and the advance its glyphs are placed over, in screen points.
struct PrintedText {
  std::string text;
  float x = 0, top = 0, size = 0, width = 0;
};

// One page of the print job as the PDF prints it, drawn once into a page rectangle of the
// screen: the shapes to paint each frame and the pictures they show.
struct PrintedPage {
  std::optional<PreviewKey> key;
  std::size_t index = 0;
  tk::Rect rect;
  // Screen points per point of the page.
  double scale = 1;
  bool drawn = false;
  std::vector<tk::Shape> shapes;
  std::vector<PrintedText> texts;
  std::vector<std::shared_ptr<tk::Texture>> textures;
};

// Draws page `index` (0-based) of the print job that "file.printPreview" lists for `params`
// into `out`, scaled from a page `page_width_pt` points wide into `page`, with the drawing
// code of the PDF itself: headers and footers, fills, borders, cell texts, charts, pictures
// and shapes. False (and no shapes) when the job has no such page or cannot be drawn.
bool draw_printed_page(SheetApp& app, tk::Context& ctx, std::string_view params, std::size_t index,
                       tk::Rect page, double page_width_pt, PrintedPage& out);

struct Backstage {
  // Title, subject, author, company, keywords, description.
  std::array<std::string, 6> props;
  RecentFiles recent;
  std::optional<PreviewKey> preview_key;
  // The preview's pages (the "pageList" of the answer); empty for an error or no pages.
  std::vector<std::string> preview_pages;
  std::string_view save_type = "xlsx";
  std::size_t preview_page = 0;
  // The page shown, drawn for the preview key, page and rectangle it holds.
  PrintedPage printed;
  bool entire_workbook = false;
  bool fit_to_page = false;
  Page page = Page::Home;

  static Backstage make(Page p) {
    Backstage b;
    b.page = p;
    return b;
  }
};

// The requests a frame's pages make: close the File view after the frame, switch page.
struct Requests {
  bool close = false;
  std::optional<Page> page;
};

// Draws the File view for one frame when the window has one open: the navigation column as a
// side panel, then the page area as the central panel.
void show(SheetApp& app, tk::Context& ctx);

// ---- the navigation column
tk::Response nav_item(tk::Ui& ui, int icon, std::string_view label, bool selected, tk::Color fg,
                      tk::Color selection);
void nav_separator(tk::Ui& ui, tk::Color fg);
void save(SheetApp& app, Requests& req);

// ---- drawing helpers of the pages
void section(tk::Ui& ui, i18n::Language lang, std::string_view english);
void dim(tk::Ui& ui, std::string_view text);
// A disabled button is drawn faded and ignores the pointer.
tk::Response square_button(tk::Ui& ui, int icon, std::string_view label, bool enabled = true);
tk::Response action_row(tk::Ui& ui, int icon, std::string_view title, std::string_view subtitle);
tk::Response tile(tk::Ui& ui, std::string_view label, int kind, int index);
// The cell texts of one preview page (a "file.printPreview" page object as JSON text): what
// the preview shows of a page the print job cannot draw.
void paint_page(tk::Painter& p, tk::Rect page, std::string_view page_json,
                const cellwright_model::workbook::Workbook& wb, const theme::Tokens& t,
                double page_width_pt);
// The scale a page description asks for: its "scale" percent as a factor in 0.1–4, else 1.
double page_scale(std::string_view page_json);
// A margin as the page painter uses it, in inches: not finite → the default, then 0–3.
double painted_margin(float inches, double fallback);

// ---- recent files
// "Just now", "{n} min ago", … for a file changed at `seconds` when it is `now` (both since
// 1970), translated, with n filled in.
std::string age_text(double now, double seconds, i18n::Language lang);
// The name and the folder a recent path shows.
std::pair<std::string, std::string> name_and_folder(const std::string& path);
// Reads one file's modification time (following links).
Modified read_modified(const std::string& path);
// What the file-age worker reads each file with: `read_modified`, or a test's stand-in for a
// slow disk.
extern std::atomic<Modified (*)(const std::string&)> READ_MODIFIED;
// Starts the worker for `paths`; it fills `times` and asks for a repaint after each file.
void ask(std::vector<std::string> paths, std::shared_ptr<Times> times, tk::Repainter repaint);
void recent_list(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req, std::size_t limit);

// ---- exports
// An export whose file name the extension swap changed to one that exists: the question
// before it is overwritten.
struct Overwrite {
  std::string command, path;
  std::string params;  // the command's parameters, the path among them
  bool close_file_view = false;
  friend bool operator==(const Overwrite&, const Overwrite&) = default;
};
struct ExportTarget {
  std::string path;  // the chosen path with the type's extension
  bool ask = false;  // that path is not the chosen one and a file of that name exists
};
ExportTarget export_target(const std::string& chosen, std::string_view type);
// The file stem of the active document's display title, else "Book1".
std::string base_name(const SheetApp& app);
// Exports to the chosen path with the type's extension; asks first (false) when that would
// replace a file the chooser never showed.
bool export_to(SheetApp& app, std::string_view type, const std::string& chosen, bool close_after);
// The question of a pending overwrite, as a modal over the window.
void overwrite_prompt(SheetApp& app, tk::Context& ctx);

// ---- pages
void home(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req);
void new_tiles(SheetApp& app, tk::Ui& ui, Requests& req);
void open_page(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req);
void info(SheetApp& app, tk::Ui& ui, Backstage& b);
void protect_workbook(SheetApp& app);
void save_as(SheetApp& app, tk::Ui& ui, Backstage& b, Requests& req);
void export_page(SheetApp& app, tk::Ui& ui, Requests& req);
// Writes the active workbook as "pdf", "csv" or "html"; true when written or handed over.
bool export_as(SheetApp& app, std::string_view type);
void print(SheetApp& app, tk::Ui& ui, Backstage& b, bool& close);
void options(SheetApp& app, tk::Ui& ui);

// The sample workbooks offered on New: the "sample" key of "file.new" and the label.
struct Sample {
  std::string_view key, label;
};
inline constexpr Sample kSamples[] = {{"budget", "Household Budget"},
                                      {"sales", "Quarterly Sales Dashboard"},
                                      {"grades", "Gradebook"}};

// The Save As types: key and label.
struct SaveType {
  std::string_view key, label;
};
inline constexpr SaveType kSaveTypes[] = {{"xlsx", "Excel Workbook (*.xlsx)"},
                                          {"csv", "CSV UTF-8 (Comma delimited) (*.csv)"},
                                          {"html", "Web Page (*.html)"},
                                          {"pdf", "PDF (*.pdf)"}};

}  // namespace cellwright_ui::backstage
