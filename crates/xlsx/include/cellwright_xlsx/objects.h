#pragma once
// The package objects the model holds only in part: kept parts, PivotTables, drawings and
// cell pictures. This first version keeps nothing: each reader drops its content with one
// warning per kind and counts the objects in the read context, so that a later version can
// fill the same calls.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_model/cell.h"
#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::passthrough {

using Kept = std::shared_ptr<const cellwright_model::preserved::Preserved>;

class KeptReader {
 public:
  static KeptReader create(read::Ctx& ctx);
  Kept sheet(read::Ctx& ctx, std::string_view part, std::string_view sheet_name);
  Kept workbook(read::Ctx& ctx, std::string_view part, const xml::El& root,
                const std::vector<std::optional<std::size_t>>& positions);
};

}  // namespace cellwright_xlsx::passthrough

namespace cellwright_xlsx::pivot {

struct CachesIn {
  static CachesIn create(const xml::El& workbook_root, const std::vector<package::Rel>& rels);
};
Result<std::vector<cellwright_model::features::PivotTable>> read_pivots(
    read::Ctx& ctx, const CachesIn& caches, std::string_view part, std::string_view sheet_name);

}  // namespace cellwright_xlsx::pivot

namespace cellwright_xlsx::drawing {

Status read_drawing(read::Ctx& ctx, std::string_view part, cellwright_model::sheet::Sheet& sheet);

}  // namespace cellwright_xlsx::drawing

namespace cellwright_xlsx::richdata {

using Pictures = std::vector<std::shared_ptr<const cellwright_model::cell::CellPicture>>;
Result<Pictures> read(read::Ctx& ctx, const std::vector<package::Rel>& workbook_rels);

}  // namespace cellwright_xlsx::richdata

namespace cellwright_xlsx::objects {
// The warnings of the content this version drops.
inline constexpr std::string_view kChartSheetsDropped = "chart sheets were removed";
inline constexpr std::string_view kDrawingsDropped =
    "pictures, shapes and charts on sheets were removed";
inline constexpr std::string_view kPivotsDropped =
    "PivotTables were removed (their cells were kept)";
}  // namespace cellwright_xlsx::objects
