// The default object writers, and the PivotTable reader that keeps nothing yet.

#include "cellwright_xlsx/objects.h"

#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/chartex.h"

#include "cellwright_xlsx/passthrough/kept.h"

namespace cellwright_xlsx {

namespace pivot {

CachesIn CachesIn::create(const xml::El&, const std::vector<package::Rel>&) { return CachesIn(); }

Result<std::vector<cellwright_model::features::PivotTable>> read_pivots(read::Ctx& ctx,
                                                                        const CachesIn&,
                                                                        std::string_view part,
                                                                        std::string_view) {
  auto rels = ctx.package.rels(part);
  if (!rels) return rels.error();
  if (read::find_rel(*rels, "pivotTable")) ctx.report.warn(objects::kPivotsDropped);
  for (const package::Rel& r : *rels) {
    if (r.external) continue;
    if (r.type == "pivotTable") ctx.dropped.pivot_tables += 1;
    // A slicer part holds the sheet's slicers; their drawing frames are not counted again.
    if (r.type == "slicer") {
      auto tree = ctx.package.read_xml(r.target);
      if (!tree) {
        if (tree.error().is_too_large()) return tree.error();
        continue;
      }
      if (!tree->has_value()) continue;
      (*tree)->each("slicer", [&](const xml::El&) { ctx.dropped.slicers += 1; });
    }
  }
  return std::vector<cellwright_model::features::PivotTable>();
}

}  // namespace pivot

namespace objects {

write::KeptWorkbook Writers::write_workbook(const cellwright_model::workbook::Workbook& wb,
                                            write::Rels& rels, write::Out& out) const {
  return passthrough::write_workbook(wb, rels, out);
}

std::string Writers::workbook_elements(const cellwright_model::workbook::Workbook& wb,
                                       std::string_view name) const {
  return passthrough::workbook_elements(wb, name);
}

void Writers::write_macros(const cellwright_model::workbook::Workbook& wb, write::Rels& rels,
                           write::Out& out) const {
  passthrough::write_macros(wb, rels, out);
}

std::unique_ptr<write::SheetKept> Writers::sheet_kept(const cellwright_model::sheet::Sheet& sheet,
                                                      write::Rels& rels, write::Out& out) const {
  return passthrough::SheetKeptOut::write(sheet.kept, rels, out);
}

std::string Writers::write_drawing(const cellwright_model::sheet::Sheet& sheet,
                                   const cellwright_model::style::Theme& theme,
                                   const std::vector<write::DrawingObject>& objects) const {
  return drawing::write_drawing(sheet, theme, objects);
}

std::string Writers::image_ext(std::string_view mime, const std::vector<std::uint8_t>& data) const {
  return drawing::image_ext(mime, data);
}

std::string Writers::image_content_type(std::string_view ext) const {
  return drawing::image_content_type(ext);
}

std::string Writers::write_chart(const cellwright_model::workbook::Workbook& wb,
                                 std::size_t sheet,
                                 const cellwright_model::features::Chart& chart) const {
  return chart::write_chart(wb, sheet, chart);
}

std::string Writers::write_chartex(const cellwright_model::workbook::Workbook& wb,
                                   std::size_t sheet,
                                   const cellwright_model::features::Chart& chart,
                                   write::Out& out) const {
  return chartex::write_chartex(wb, sheet, chart, out.chartex_formulas);
}

std::string Writers::chartex_style_xml() const { return chartex::style_xml(); }
std::string Writers::chartex_colors_xml() const { return chartex::colors_xml(); }

Status Writers::write_pictures(write::Out& out, write::Rels& rels) const {
  return richdata::write(out, rels);
}

}  // namespace objects

}  // namespace cellwright_xlsx
