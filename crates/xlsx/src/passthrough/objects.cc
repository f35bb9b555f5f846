// The keep-nothing package objects.

#include "cellwright_xlsx/objects.h"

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

namespace drawing {

namespace {

// What one anchored object of a drawing is: its graphic frame's data names charts and
// slicers; markup-compatibility wrappers count by their first choice.
void count_object(const xml::El& el, DroppedObjects& dropped) {
  if (el.name == "AlternateContent") {
    for (const xml::El& c : el.children) {
      if (c.name != "Choice" && c.name != "Fallback") continue;
      for (const xml::El& o : c.children) {
        count_object(o, dropped);
        return;
      }
    }
    return;
  }
  if (el.name == "pic") {
    dropped.pictures += 1;
  } else if (el.name == "sp" || el.name == "cxnSp" || el.name == "grpSp") {
    dropped.shapes += 1;
  } else if (el.name == "graphicFrame") {
    const xml::El* g = el.child("graphic");
    const xml::El* data = g ? g->child("graphicData") : nullptr;
    const std::string* uri = data ? data->attr("uri") : nullptr;
    const std::string_view u = uri ? std::string_view(*uri) : std::string_view();
    if (u.ends_with("/chart") || u.ends_with("/chartex")) {
      dropped.charts += 1;
    } else if (!u.ends_with("/slicer") && !u.ends_with("/timeslicer")) {
      dropped.other_drawing += 1;
    }
  } else if (el.name != "from" && el.name != "to" && el.name != "pos" && el.name != "ext" &&
             el.name != "clientData") {
    dropped.other_drawing += 1;
  }
}

}  // namespace

Status read_drawing(read::Ctx& ctx, std::string_view part, cellwright_model::sheet::Sheet&) {
  if (!ctx.package.has(part)) return ok_status();
  ctx.report.warn(objects::kDrawingsDropped);
  // A damaged drawing costs only its count: the warning above already says objects went.
  auto tree = ctx.package.read_xml(part);
  if (!tree) {
    if (tree.error().is_too_large()) return tree.error();
    return ok_status();
  }
  if (!tree->has_value()) return ok_status();
  for (const xml::El& anchor : (*tree)->children) {
    if (anchor.name != "twoCellAnchor" && anchor.name != "oneCellAnchor" &&
        anchor.name != "absoluteAnchor")
      continue;
    for (const xml::El& o : anchor.children) count_object(o, ctx.dropped);
  }
  return ok_status();
}

}  // namespace drawing

namespace richdata {

Result<Pictures> read(read::Ctx&, const std::vector<package::Rel>&) { return Pictures(); }

}  // namespace richdata

namespace objects {

write::KeptWorkbook Writers::write_workbook(const cellwright_model::workbook::Workbook& wb,
                                            write::Rels& rels, write::Out& out) const {
  return passthrough::write_workbook(wb, rels, out);
}

std::string Writers::workbook_elements(const cellwright_model::workbook::Workbook& wb,
                                       std::string_view name) const {
  return passthrough::workbook_elements(wb, name);
}

std::unique_ptr<write::SheetKept> Writers::sheet_kept(const cellwright_model::sheet::Sheet& sheet,
                                                      write::Rels& rels, write::Out& out) const {
  return passthrough::SheetKeptOut::write(sheet.kept, rels, out);
}

}  // namespace objects

}  // namespace cellwright_xlsx
