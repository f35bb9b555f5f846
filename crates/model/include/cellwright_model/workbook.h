#pragma once
// The in-memory spreadsheet document. Sheets sit behind shared handles: copying a workbook
// shares every sheet until one is changed through sheet_mut, which copies that sheet alone
// (and the copy shares its untouched cell bands).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/date_system.h"
#include "cellwright_core/json.h"
#include "cellwright_model/formula_syntax.h"
#include "cellwright_model/password.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/style_table.h"
#include "cellwright_model/theme.h"
#include "plv_base/result.h"

namespace cellwright_model::preserved {
struct Preserved;  // package content kept unchanged for writing back (preserved.h)
}

namespace cellwright_model::workbook {

enum class CalcMode : std::uint8_t { Automatic, AutomaticExceptTables, Manual };
std::string_view calc_mode_name(CalcMode mode);
std::optional<CalcMode> parse_calc_mode(std::string_view name);

struct CalcSettings {
  CalcMode mode = CalcMode::Automatic;
  bool iterative = false;
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;
  bool precision_as_displayed = false;
  friend bool operator==(const CalcSettings&, const CalcSettings&) = default;
};

struct DocProps {
  std::string title;
  std::string subject;
  std::string author;
  std::string company;
  std::string keywords;
  std::string description;
  friend bool operator==(const DocProps&, const DocProps&) = default;
};

struct DefinedName {
  std::string name;
  std::optional<std::size_t> scope;  // sheet index; none for a workbook-wide name
  std::string formula;               // may begin with "="
  std::string comment;
  bool hidden = false;
  friend bool operator==(const DefinedName&, const DefinedName&) = default;
};

// One part of a table style the workbook defines itself: the element type as the file names it
// ("wholeTable", "headerRow", "firstRowStripe", ...), the differential format laid over that
// part (none when the element gives none) and, for stripes, how many rows or columns one
// stripe spans. A cell style has no lines between cells, which a table style's format may
// draw inside the part it covers: those come beside the style.
struct TableStyleElement {
  std::string type;
  std::optional<style::Style> style;
  std::uint32_t size = 1;
  style::BorderLine inner_vertical;
  style::BorderLine inner_horizontal;
  friend bool operator==(const TableStyleElement&, const TableStyleElement&) = default;
};

// A table style of the workbook's own (Excel's custom styles), offered for tables, for
// PivotTables or both.
struct CustomTableStyle {
  std::string name;
  bool for_tables = true;
  bool for_pivots = true;
  std::vector<TableStyleElement> elements;
  friend bool operator==(const CustomTableStyle&, const CustomTableStyle&) = default;
};

// A defined name whose formula, after leading "=" and white space, begins "LAMBDA(".
bool is_lambda_name(const DefinedName& name);

class Workbook {
 public:
  // One sheet "Sheet1" and every other field at its default.
  Workbook();

  std::vector<std::shared_ptr<sheet::Sheet>> sheets;
  std::vector<DefinedName> names;
  style::StyleTable styles;
  style::Theme theme;
  cellwright_core::date::DateSystem date_system = cellwright_core::date::DateSystem::D1900;
  CalcSettings calc;
  std::size_t active_sheet = 0;
  DocProps props;
  bool protected_structure = false;
  std::optional<password::PasswordHash> structure_password;
  std::vector<std::vector<std::string>> custom_lists;
  std::vector<std::pair<std::string, style::Style>> cell_styles;
  std::vector<CustomTableStyle> table_styles;
  // The styles the workbook names for new tables and PivotTables; empty for Excel's own
  // defaults, TableStyleMedium2 and PivotStyleLight16.
  std::string default_table_style;
  std::string default_pivot_style;
  // The workbook's own table style of that name; null when it has none.
  const CustomTableStyle* custom_table_style(std::string_view name) const;
  std::optional<std::vector<std::uint8_t>> vba_project;
  // The name the macro project knows the workbook by ("ThisWorkbook"); a project's code lives
  // in modules of these names, so a file that loses them loses the code's link to its book.
  std::string code_name;  // not part of the JSON format
  std::optional<char> csv_delimiter;
  std::shared_ptr<const preserved::Preserved> kept;  // not part of the JSON format
  // The folder the workbook was opened from, for links kept relative to it; no file stores it.
  std::optional<std::string> source_dir;

  // Read access to a sheet; null past the end.
  const sheet::Sheet* sheet(std::size_t index) const;
  // A private copy of the sheet when another workbook copy shares it; null past the end.
  sheet::Sheet* sheet_mut(std::size_t index);
  std::optional<std::size_t> sheet_index(std::string_view name) const;
  // Done when the name is accepted, else the message of the first rule it breaks. `except` is
  // the sheet being renamed.
  plv_base::Status check_sheet_name(std::string_view name, std::optional<std::size_t> except) const;
  std::string next_sheet_name() const;
  // The name scoped to `sheet`, else the workbook-wide one.
  const DefinedName* name(std::string_view name, std::size_t sheet) const;
  // (sheet index, table index) of the first table with that name.
  std::optional<std::pair<std::size_t, std::size_t>> table(std::string_view name) const;
  // One more than the largest id of all charts, images, shapes, tables and slicers; 1 if none.
  std::uint32_t next_object_id() const;

  // The native JSON workbook file, pretty-printed with two spaces of indent.
  std::string serialize() const;
  // Reads a whole JSON workbook (nothing but white space may follow it). Rows are filed under
  // their own bands, cell counts recounted, the style index rebuilt and the active sheet kept
  // within the sheets.
  static std::variant<Workbook, cellwright_core::json::Error> deserialize(std::string_view text);

  // The tree of a typed formula with its defined names, table names and calls of LAMBDA
  // names spelled as they are defined ("=average(sales)" shows "Sales" where that is the
  // defined name), as every spreadsheet shows what the user typed.
  cell::ExprHandle name_call_case(const cell::ExprHandle& expr) const;
  // Applies the LAMBDA-call spelling to every formula of every sheet and to every name
  // definition (a read file already spells its names as defined).
  void apply_name_call_case();

 private:
  cell::CallRenamer lambda_renamer() const;
};

}  // namespace cellwright_model::workbook
