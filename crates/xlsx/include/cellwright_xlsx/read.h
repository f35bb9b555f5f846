#pragma once
// Reading a spreadsheet package: the state one read carries from part to part, and the
// workbook reader that drives it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cellwright_model/cell.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/style_table.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/dropped.h"
#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::read {

struct Ctx;

// Reads a worksheet's drawing part into the sheet; the package-object layer supplies it.
using DrawingReader =
    std::function<Status(Ctx& ctx, std::string_view part, cellwright_model::sheet::Sheet& sheet)>;

// The threads a read takes by default at most: on the mixed 100,000-row sheet eight read it
// in about two thirds of four's time, so a read left to choose takes as many as a document
// the program opens.
inline constexpr unsigned kMaxDefaultThreads = 8;

struct Options {
  // Replaces the drawing reader (tests use a double).
  DrawingReader drawing;
  // What the read may inflate and build; the defaults are the reader's bounds.
  package::Limits package_limits;
  Budget::Limits budget;
  // Threads that scan a sheet's rows and parse its formulas; 0 takes the machine's cores, at
  // most kMaxDefaultThreads, as many as the program's own opening takes. The workbook read is
  // the same on any number.
  unsigned threads = 0;
  // Also hand back the values the file cached in the cells of array formula blocks and
  // spills other than the first, which the workbook does not hold (ReadResult::block_values).
  bool keep_block_values = false;
};

struct Ctx {
  explicit Ctx(package::Package pkg);

  ReadReport report;
  std::vector<std::shared_ptr<const std::string>> shared_strings;
  std::vector<cellwright_model::style::StyleId> style_ids;
  std::vector<cellwright_model::style::Style> dxf_styles;
  std::vector<std::uint32_t> palette;
  cellwright_model::style::StyleTable styles;
  std::map<std::uint32_t, std::string> num_fmts;
  std::vector<std::shared_ptr<const cellwright_model::cell::CellPicture>> cell_pictures;
  std::unordered_map<std::string, std::string> persons;
  package::Package package;
  bool date1904 = false;
  std::uint32_t next_table_id = 1;
  // The id the next drawing object read takes; shared by all sheets, saturating.
  std::uint32_t next_object_id = 1;
  std::vector<std::pair<std::string, std::size_t>> cf_ext_ids;
  // The data bars of the current sheet already counted for lengths of their own, so that the
  // extension of such a bar does not count it again.
  std::vector<std::size_t> cf_own_lengths;
  Budget budget;
  DrawingReader drawing;
  // The objects the read found and did not keep.
  DroppedObjects dropped;
  // The charts read that plot the cells of hidden rows and columns, which a chart record does
  // not: each one's part, its sheet's name, its position among the sheet's charts, what else
  // it loses and where its warning goes among the warnings. What it loses is named once every
  // sheet is read, the hidden cells only where its series cross hidden lines.
  struct HiddenCellsChart {
    std::string part;
    std::string sheet;
    std::size_t chart = 0;
    DroppedObjects unkept;
    std::size_t warning = 0;
  };
  std::vector<HiddenCellsChart> hidden_cells_charts;
  // The hidden "_xlchart." names of the workbook (lower case) with their formulas, which the
  // ranges of extended chart parts name; read before the sheets.
  std::unordered_map<std::string, std::string> chart_names;
  // The names of the file's worksheets (ASCII lower case), read before the sheets: a chart
  // series over cells of a sheet the file came without draws the values its part cached.
  std::optional<std::unordered_set<std::string>> file_sheets;
  // The workbook's theme once its part is read, for the colours chart parts name by scheme.
  cellwright_model::style::Theme theme;
  // The workbook lists links to external workbooks, which the read does not keep: formulas
  // that refer to them keep only their saved values.
  bool external_books = false;
  // Threads that parse formulas (at least 1).
  unsigned threads = 1;
  // With Options::keep_block_values: the blocks of the sheet being read and the values
  // cached after their first cells.
  bool keep_block_values = false;
  struct CachedBlocks {
    // Each array formula's block or spill, as the file gives it.
    std::vector<cellwright_core::addr::RangeRef> blocks;
    // Each cell of a block after its first, with the value the file cached there.
    std::vector<std::pair<cellwright_core::addr::CellRef, cellwright_core::value::Value>> values;
  };
  CachedBlocks block_values;

  // The part's tree; none with a warning when it is missing or damaged; TooLarge fails.
  Result<std::optional<xml::El>> optional_xml(std::string_view name);

  // unique_name with the names given so far kept in an index, so that long runs of equal
  // names cost no more than distinct ones; `taken` records a name once its sheet is added.
  std::string unique_sheet_name(std::string_view name, std::size_t position);
  void taken(std::string_view name);

 private:
  std::unordered_set<std::string> names_;                     // ASCII-lowered sheet names
  std::unordered_map<std::string, std::size_t> next_suffix_;  // lowered prefix -> next "(n)"
};

// The warning that a chart part's `unkept` looks were left out.
inline std::string chart_left_out(std::string_view part, const DroppedObjects& unkept) {
  return "chart " + std::string(part) + ": " + unkept.describe() + " " +
         (unkept.count() == 1 ? "was" : "were") + " left out";
}

const package::Rel* find_rel(const std::vector<package::Rel>& rels, std::string_view type);
std::string unique_name(const cellwright_model::workbook::Workbook& wb, std::string_view name,
                        std::size_t position);
// A sheet name from a file with each character the format forbids in sheet names
// (: \ / ? * [ ]) replaced by "_", so that every sheet that opens can be saved again.
std::string mended_sheet_name(std::string_view name);

struct ReadResult {
  cellwright_model::workbook::Workbook workbook;
  std::vector<std::string> warnings;
  DroppedObjects dropped;
  // Sheets whose names in the file no sheet here has (a name with characters the format
  // forbids, or one too long), each with the name it has now; the formulas read still name
  // them as the file does.
  std::vector<std::pair<std::string, std::string>> renamed_sheets;
  // With Options::keep_block_values, the blocks and their cached values of each sheet of
  // the workbook, in sheet order.
  std::vector<Ctx::CachedBlocks> block_values;
};

Result<ReadResult> read_xlsx(std::span<const std::uint8_t> bytes, const Options& options = {});

std::string strip_sheet(std::string_view text);
std::optional<cellwright_core::addr::RangeRef> parse_print_area(std::string_view text);
// Every range of a print area of one or more ranges, in order; a range that cannot be read
// is left out.
std::vector<cellwright_core::addr::RangeRef> parse_print_areas(std::string_view text);
using LinePair = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
std::pair<LinePair, LinePair> parse_print_titles(std::string_view text);

}  // namespace cellwright_xlsx::read
