/*
 * Fills a Scatter record from one chart element of the parsed document. Axes and point fills come
 * from the sequence readers, while texts, numbers, object lists and the colour scheme come from
 * the pie helpers, so the code here picks field names and assembles the result. Shape name, font
 * and axes hang on the chart itself. Everything after them needs its data table, and without one
 * the partly filled record is returned.
 */
#include "plv_pptx_tc/scatter.h"

#include "plv_pptx_tc/pie.h"

namespace plv_pptx_tc::scatter {

namespace s = plv_pptx_tc::sequence;

Scatter read(const model::Doc& doc, const xml::Element& chart) {
  Scatter out;
  if (const xml::Element* sc = doc.field(chart, "m_pptscatchart")) {
    if (const xml::Element* n = doc.field(*sc, "m_bstrShapeName")) out.shape_name = n->text;
  }
  if (const xml::Element* font = doc.field(chart, "m_font")) {
    out.font_size = doc.val(*font, "m_nSize");
    if (const xml::Element* n = doc.field(*font, "m_bstrNameAscii")) out.font_name = n->text;
  }
  if (const xml::Element* x = doc.deref(chart, "m_scatdaxisX")) out.x_axis = s::value_axis(doc, *x);
  if (const xml::Element* y = doc.deref(chart, "m_scatdaxisY")) out.y_axis = s::value_axis(doc, *y);
  const xml::Element* table = doc.deref(chart, "m_dtable");
  if (table == nullptr) return out;
  out.scheme = pie::fill_scheme(doc, *table);
  if (const xml::Element* ms = doc.field(*table, "m_markerscheme")) {
    if (const xml::Element* internal = doc.field(*ms, "m_internalscheme")) {
      for (const xml::Element* elem : internal->children_named("elem")) {
        const xml::Element* style = doc.field(*elem, "m_emarkerstyle");
        const auto val = style != nullptr ? style->attr("val") : std::nullopt;
        // An elem without a style, or whose style has no val, still pushes "circle", so markers
        // keeps one entry per elem and later entries don't move up.
        out.markers.push_back(val ? std::string(*val) : "circle");
      }
    }
  }
  for (const xml::Element* series : pie::objects(doc, *table, "m_cscatdseries"))
    out.series.push_back(pie::text(doc, *series, "m_varsrc"));
  for (const xml::Element* partition : pie::objects(doc, *table, "m_cscatpartition")) {
    const xml::Element* style = doc.field(*partition, "m_linestyle");
    // One partition with both a polyline object and a visible line style is enough to set the
    // flag. A missing m_bVisible compares unequal to 1 and so counts as hidden.
    if (doc.deref(*partition, "m_pptpolyline") != nullptr && style != nullptr &&
        doc.val(*style, "m_bVisible") == std::optional<double>(1))
      out.partition_lines = true;
  }
  for (const xml::Element* p : pie::objects(doc, *table, "ocol")) {
    Point pt;
    pt.text = pie::text(doc, *p, "m_varsrcText");
    pt.group = pie::text(doc, *p, "m_varsrcGroup");
    pt.x = pie::num(doc, *p, "m_varsrcX");
    pt.y = pie::num(doc, *p, "m_varsrcY");
    pt.size = pie::num(doc, *p, "m_varsrcSize");
    pt.fill = s::fill(doc, *p);
    pt.labelled = doc.deref(*p, "m_scatdveclblPrimary") != nullptr;
    out.points.push_back(std::move(pt));
  }
  return out;
}

}  // namespace plv_pptx_tc::scatter
