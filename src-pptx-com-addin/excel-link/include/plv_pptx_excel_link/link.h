#pragma once
// The Excel link a chart keeps in its document's "origin": which workbook (absolute path,
// path relative to the presentation, file name), which range (sheet and A1 text) read
// which way, and what it last gave. In the workbook the range is the defined name
// "_plvLink_" + link id, its orientation "_plvOrient_" + link id.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plv_json/value.h"

namespace plv_pptx_excel_link::link {

inline constexpr std::string_view kLinkNamePrefix = "_plvLink_";
inline constexpr std::string_view kOrientNamePrefix = "_plvOrient_";

// Columns: series run down the columns (row 0 holds the series names); rows: series run
// along the rows, and the range is turned around before use.
enum class Orientation : unsigned char { Rows, Columns };
std::string_view orientation_text(Orientation o);

struct Link {
  std::string link_id;
  std::string defined_name;
  std::string workbook_id;
  std::string path;
  std::optional<std::string> relative_path;  // components joined with backslashes
  std::string sheet;
  std::string a1;
  Orientation orientation = Orientation::Rows;
  std::string fingerprint;  // "fnv64:" and 16 hex digits; empty before the first update
  bool auto_update = false;
  std::optional<std::string> last_updated;

  // The link of a chart document; none unless origin.type is "excel" and its
  // connection has a text "linkId". Members of the wrong type take their defaults.
  static std::optional<Link> of(const plv_json::Value& document);
  // A fresh link, never updated, marked by "_plvLink_" + id.
  static Link make(std::string link_id, std::string workbook_id, std::string path,
                   std::string sheet, std::string a1, Orientation orientation);
  // The document's "origin" for this link.
  plv_json::Value origin() const;
  // "Sales.xlsx, Q1 data!A1:D5".
  std::string describe() const;
  friend bool operator==(const Link&, const Link&) = default;
};

// origin.type is exactly "excel".
bool is_linked(const plv_json::Value& document);
// Marks the chart as no longer linked and drops the range's cell colours; the chart keeps
// its last values.
void unlink(plv_json::Value& document);

// After the last "/" or "\"; "" when the text ends with one.
std::string file_name(std::string_view path);
// ="rows" and ="columns" (any leading "=" and surrounding quotes), nothing else.
std::optional<Orientation> orientation_of(std::string_view formula);
// The text between the outer quotes of ="id"; none for an empty id or no quotes.
std::optional<std::string> workbook_id_of(std::string_view formula);

// Unicode lower case, for comparing paths the way the Mac's file system does (it ignores
// letter case by default; a Linux file system does not, so on Linux two paths that differ
// only in case are still taken for the same file here).
std::string fold_case(std::string_view text);
// From an absolute folder to a file: ".." pieces then the file's own components, joined
// with backslashes; none when the two have no common root or the folder is relative.
std::optional<std::string> relative_path(const std::filesystem::path& folder,
                                         const std::filesystem::path& file);
// The folder with a stored relative text applied piece by piece ("/" and "\" both
// separate; ".." stops at the root); never taken as absolute.
std::filesystem::path join_relative(const std::filesystem::path& folder, std::string_view relative);

}  // namespace plv_pptx_excel_link::link
