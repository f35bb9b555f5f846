// The keep-nothing package objects.

#include "cellwright_xlsx/objects.h"

namespace cellwright_xlsx {

namespace passthrough {

KeptReader KeptReader::create(read::Ctx&) { return KeptReader(); }

Kept KeptReader::sheet(read::Ctx&, std::string_view, std::string_view) { return nullptr; }

Kept KeptReader::workbook(read::Ctx& ctx, std::string_view part, const xml::El& root,
                          const std::vector<std::optional<std::size_t>>&) {
  auto rels = ctx.package.rels(part);
  if (!rels) return nullptr;
  const xml::El* sheets = root.child("sheets");
  if (!sheets) return nullptr;
  for (const xml::El& s : sheets->children) {
    if (s.name != "sheet") continue;
    const std::string* id = s.attr("id");
    if (!id) continue;
    for (const package::Rel& r : *rels)
      if (r.id == *id) {
        if (r.type == "chartsheet") ctx.report.warn(objects::kChartSheetsDropped);
        break;
      }
  }
  return nullptr;
}

}  // namespace passthrough

namespace pivot {

CachesIn CachesIn::create(const xml::El&, const std::vector<package::Rel>&) { return CachesIn(); }

Result<std::vector<cellwright_model::features::PivotTable>> read_pivots(read::Ctx& ctx,
                                                                        const CachesIn&,
                                                                        std::string_view part,
                                                                        std::string_view) {
  auto rels = ctx.package.rels(part);
  if (!rels) return rels.error();
  if (read::find_rel(*rels, "pivotTable")) ctx.report.warn(objects::kPivotsDropped);
  return std::vector<cellwright_model::features::PivotTable>();
}

}  // namespace pivot

namespace drawing {

Status read_drawing(read::Ctx& ctx, std::string_view part, cellwright_model::sheet::Sheet&) {
  if (ctx.package.has(part)) ctx.report.warn(objects::kDrawingsDropped);
  return ok_status();
}

}  // namespace drawing

namespace richdata {

Result<Pictures> read(read::Ctx&, const std::vector<package::Rel>&) { return Pictures(); }

}  // namespace richdata

}  // namespace cellwright_xlsx
