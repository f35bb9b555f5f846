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
        if (r.type == "chartsheet") {
          ctx.report.warn(objects::kChartSheetsDropped);
          ctx.dropped.chart_sheets += 1;
        }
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

}  // namespace cellwright_xlsx
