#pragma once
// Printing: the options of a print job, the paper table and page geometry, the one checked
// reader of page-setup values, header and footer codes, pagination into bands and pages,
// rendering onto PDF pages and the print, preview and export commands.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_pdf/pdf.h"
#include "cmd/params.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::print {

using cellwright_core::addr::RangeRef;
using cellwright_model::features::PrintSettings;
using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

// ---------------------------------------------------------------------------------------
// Options, paper and geometry

struct PrintOptions {
  std::optional<RangeRef> range;  // of the active sheet
  bool all_sheets = false;
  std::optional<bool> fit_to_page;
  // Reads `sheets`, `range` and `fitToPage`; errors name `command`.
  static Or<PrintOptions> from_params(const Json& params, std::string_view command);
};

struct PaperSize {
  float width = 0;
  float height = 0;
};
// The portrait size in points of a paper name (trimmed, case-blind, spaces, hyphens and
// underscores ignored), or none.
std::optional<PaperSize> known_paper(std::string_view name);

struct PageGeometry {
  float width = 612;
  float height = 792;
  // Points: left, right, top, bottom, header, footer.
  std::array<float, 6> margins{};
};
PageGeometry page_geometry(const PrintSettings& settings);

// ---------------------------------------------------------------------------------------
// The one checked reader of page-setup values, shared by Page Setup and the single-purpose
// page-layout commands. Each gives the value to store or the message of the refusal.

// "portrait" or "landscape" in any case.
plv_base::Result<cellwright_model::features::Orientation, std::string> read_orientation(
    std::string_view text);
// A known paper name; the trimmed text is what gets stored.
plv_base::Result<std::string, std::string> read_paper(std::string_view text);
// A finite, non-negative number of inches, capped at 20.
plv_base::Result<float, std::string> read_margin(std::string_view key, double inches);
// The 0-based rows of the page breaks of a list ("46", 91 → 45, 90), sorted, unique.
std::vector<std::uint32_t> read_row_breaks(const Json& list);
std::vector<std::uint32_t> read_col_breaks(const Json& list);
// Header and footer texts are stored cut to this many characters.
inline constexpr std::size_t kMaxHfChars = 255;
std::string cut_hf(std::string_view text);

// The JSON form the workbook format writes for a page setup.
Json settings_json(const PrintSettings& settings);

Result page_setup(Session& session, const Json& params);

// ---------------------------------------------------------------------------------------
// Header and footer codes

using Sections = std::array<std::string, 3>;  // left, centre, right

struct HfSection {
  std::string text;
  std::optional<float> size;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const HfSection&, const HfSection&) = default;
};

struct HfContext {
  std::string sheet;
  std::string file;
  std::string path;
  std::string date;
  std::string time;
  std::int64_t page = 1;
  std::uint64_t pages = 1;
};

// Texts are read up to this many characters.
inline constexpr std::size_t kMaxHfCodeChars = 10000;

Sections split_header_footer(std::string_view text);
std::string join_header_footer(const Sections& sections);
std::string codes_to_fields(std::string_view text);
std::string fields_to_codes(std::string_view text);
std::array<HfSection, 3> expand_header_footer(std::string_view text, const HfContext& context);
// The date ("m/d/yyyy") and time ("h:mm AM/PM") texts of a clock reading in milliseconds
// since 1970, in local time (a fixed reading before 1970).
std::pair<std::string, std::string> hf_date_time(const Workbook& workbook, double unix_ms);

// ---------------------------------------------------------------------------------------
// Pagination

using Band = std::pair<std::uint32_t, std::uint32_t>;  // first and last, inclusive

inline constexpr std::size_t kMaxBands = 2000;
inline constexpr std::size_t kMaxPages = 2000;

struct SheetLayout {
  PrintSettings settings;
  std::vector<Band> row_bands;
  std::vector<Band> col_bands;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pages;  // (row band, column band)
  std::size_t sheet = 0;
  std::array<float, 6> margins{};
  RangeRef range;
  std::optional<Band> title_rows;
  std::optional<Band> title_cols;
  float page_width = 612;
  float page_height = 792;
  float scale = 1;
  float heading_width = 0;
  float heading_height = 0;
  bool use_breaks = true;
  // A range of the sheet's print area after its first: its pages go on from the range
  // before it, in numbering and as the sheet's first page.
  bool later_area = false;
  // Rows or columns past the last band were left out, or pages past the job's limit.
  bool truncated = false;
  // The sheet's notes listed after its cells, line by line for each page, when its page
  // setup prints notes at the end. Only the sheet's last range carries them.
  std::vector<std::vector<std::string>> note_pages;
};

std::vector<SheetLayout> layouts(const Workbook& workbook, const PrintOptions& options);
std::optional<SheetLayout> layout_sheet(const Workbook& workbook, std::size_t sheet,
                                        const PrintOptions& options,
                                        std::optional<RangeRef> explicit_range);
std::optional<RangeRef> print_range(const Sheet& sheet);
RangeRef trim_full(const Sheet& sheet, const RangeRef& range);
struct Bands {
  std::vector<Band> rows;
  std::vector<Band> cols;
  bool truncated = false;
};
Bands split_bands(const Sheet& sheet, const SheetLayout& layout, std::size_t limit);
// Whether each band has a row (or column) that shows; a band whose lines are all hidden
// prints no page.
std::vector<bool> shown_bands(const cellwright_model::sheet::LineMap& lines, double default_size,
                              const std::vector<Band>& bands);
std::vector<Band> segments(const std::optional<Band>& titles, Band band);
// The notes of the sheet's cells within `printed` as they print after its cells, cut into
// pages of the layout's size.
inline constexpr double kNoteSize = 10;
inline constexpr double kNoteLeading = 12;
std::vector<std::vector<std::string>> note_pages(const Sheet& sheet, const SheetLayout& layout,
                                                 const std::vector<RangeRef>& printed);

// ---------------------------------------------------------------------------------------
// Rendering

struct Rendered {
  std::string bytes;
  std::size_t pages = 0;
  bool truncated = false;  // rows, columns or pages past the limits were left out
};

// A job holds at most this many bytes of page content and pictures together; past it the
// job fails and writes nothing.
inline constexpr std::size_t kJobBudget = 256u << 20;

struct RenderInput {
  std::string title;   // the document's display title (&F, and the PDF title's fallback)
  std::string path;    // the document's file path, empty when it has none (&Z)
  double unix_ms = 0;  // the clock reading for &D and &T
  std::size_t budget = kJobBudget;
};
// The PDF of the job, or the message of a job past its memory budget.
plv_base::Result<Rendered, std::string> render_pdf(const Workbook& workbook,
                                                   const std::vector<SheetLayout>& layouts,
                                                   const RenderInput& input);

// Draws page `index` (0-based, in print order) of the job onto `surface` exactly as
// `render_pdf` prints it; false when the job has no such page.
bool draw_page(const Workbook& workbook, const std::vector<SheetLayout>& layouts,
               const RenderInput& input, std::size_t index, cellwright_pdf::Surface& surface);

// Lines of a text broken to a width in points with the font's widths.
std::vector<std::string> wrap_lines(std::string_view text, cellwright_pdf::Font font, double size,
                                    double max_width);
// The cell shows nothing and lies in no merged range.
bool empty_for_overflow(const Sheet& sheet, std::uint32_t row, std::uint32_t col,
                        const std::vector<RangeRef>& merged);
// RANGE widened by the columns beside it that its cells' texts run into, as far as they print
// there: a text spilling over empty cells prints whole where no print area cuts it.
RangeRef with_text_overflow(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet,
                            const RangeRef& range);
// A colour with alpha composed over white.
cellwright_pdf::Color blend(std::uint32_t rgba);

// ---------------------------------------------------------------------------------------
// Commands

Or<Rendered> build_pdf(Session& session, const Json& params, std::string_view command);
// Draws page `index` (0-based) of the job `build_pdf` would print for the same parameters onto
// `surface`: what a preview shows is then what the PDF prints. False when there is no such
// page.
Or<bool> draw_job_page(Session& session, const Json& params, std::string_view command,
                       std::size_t index, cellwright_pdf::Surface& surface);
Result export_pdf(Session& session, const Json& params);
Result print(Session& session, const Json& params);
Result print_preview(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::print
