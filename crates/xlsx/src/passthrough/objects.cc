// The default object writers.

#include "cellwright_xlsx/objects.h"

#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/chartex.h"

#include "cellwright_xlsx/passthrough/kept.h"

namespace cellwright_xlsx {

namespace objects {

// Each method here forwards to the namespace that does the writing, so this class only chooses
// which writer handles an object. The exception is the pivot methods, which share the pivot_
// member from one call to the next.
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
  // Of the whole output, only chartex_formulas is passed on, so the chart writer can touch nothing
  // else in it.
  return chartex::write_chartex(wb, sheet, chart, out.chartex_formulas);
}

std::string Writers::chartex_style_xml() const { return chartex::style_xml(); }
std::string Writers::chartex_colors_xml() const { return chartex::colors_xml(); }

Status Writers::write_pictures(write::Out& out, write::Rels& rels) const {
  return richdata::write(out, rels);
}

// Sheets must come in with index 0 first: that call throws away whatever an earlier workbook left
// in pivot_, and every later sheet adds to the same writer. Starting at another index would mix
// two workbooks' tables and caches.
void Writers::pivot_add_sheet(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                              write::Out& out, write::Rels& rels) const {
  if (sheet == 0) pivot_ = pivot::PivotWriter();
  pivot_.add_sheet(wb, sheet, out, rels);
}

// The elements are built before pivot_ is replaced by an empty writer. Whatever else needs the
// gathered tables, the number formats and the finishing step included, has to run before this
// call, because afterwards there is nothing left to read.
std::string Writers::pivot_workbook_xml(write::Rels& rels) const {
  std::string xml = pivot_.workbook_xml(rels);
  pivot_ = pivot::PivotWriter();
  return xml;
}

std::vector<std::string> Writers::pivot_number_formats(
    const cellwright_model::workbook::Workbook& wb) const {
  return pivot_.number_formats(wb);
}

std::size_t Writers::pivots_unplaced(const cellwright_model::workbook::Workbook& wb,
                                     std::size_t sheet) const {
  // These are the same two tests PivotWriter::add_sheet uses to keep or skip a table, so the count
  // matches what is left out. With three tables, one kept as read, one with a range that resolves
  // and one naming a missing sheet, the result is 1. An unknown sheet index gives 0.
  std::size_t n = 0;
  if (const auto* sh = wb.sheet(sheet))
    for (const auto& t : sh->pivots)
      n += pivot::written_as_read(t) || pivot::placed_source(wb, t, sheet) ? 0 : 1;
  return n;
}

void Writers::pivot_finish(
    const cellwright_model::workbook::Workbook& wb, write::Out& out,
    const std::function<std::optional<std::uint32_t>(std::string_view)>& format_id) const {
  pivot_.finish(wb, out, format_id);
}

}  // namespace objects

}  // namespace cellwright_xlsx
