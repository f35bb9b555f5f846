/*
 * Builds a Pie from a chart object in a parsed Doc. read follows the chart to its data table,
 * takes the first column and turns each object in that column into a Slice. The helpers split the
 * work: objects resolves lists of references, num and text read values, and fill_scheme gives the
 * colours for slices without a fill of their own. Absent data does not raise an error; the field
 * concerned is left at its default or set to a fallback.
 */
#include "plv_pptx_tc/pie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plv_pptx_tc::pie {

namespace s = plv_pptx_tc::sequence;

// Keeps list order and drops entries whose reference does not resolve, so a position in the result
// may differ from the position in the file.
std::vector<const xml::Element*> objects(const model::Doc& doc, const xml::Element& e,
                                         std::string_view field) {
  std::vector<const xml::Element*> out;
  const xml::Element* f = doc.field(e, field);
  if (f == nullptr) return out;
  for (const xml::Element* elem : f->children_named("elem")) {
    const auto ref = elem->attr("idref");
    const auto id = ref ? model::parse_uint(*ref) : std::nullopt;
    if (const xml::Element* o = id ? doc.object(*id) : nullptr) out.push_back(o);
  }
  return out;
}

// Gives a value only when the field holds a number; a string is not parsed, even if it looks like
// one. text is the counterpart that accepts both.
std::optional<double> num(const model::Doc& doc, const xml::Element& e, std::string_view field) {
  const xml::Element* f = s::resolved_field(doc, e, field);
  const auto v = f != nullptr ? s::varval(doc, *f) : std::nullopt;
  if (const double* d = v ? std::get_if<double>(&*v) : nullptr) return *d;
  return std::nullopt;
}

std::string text(const model::Doc& doc, const xml::Element& e, std::string_view field) {
  const xml::Element* f = s::resolved_field(doc, e, field);
  const auto v = f != nullptr ? s::varval(doc, *f) : std::nullopt;
  if (!v) return "";
  if (const auto* t = std::get_if<std::string>(&*v)) return *t;
  return s::number_name(std::get<double>(*v));
}

std::vector<s::Fill> fill_scheme(const model::Doc& doc, const xml::Element& table) {
  std::vector<s::Fill> out;
  const xml::Element* fs = doc.field(table, "m_fillscheme");
  const xml::Element* internal = fs != nullptr ? doc.field(*fs, "m_internalscheme") : nullptr;
  if (internal == nullptr) return out;
  for (const xml::Element* elem : internal->children_named("elem")) {
    const xml::Element* col = doc.field(*elem, "m_col");
    const auto idx = col != nullptr ? doc.val(*col, "m_msothmcolidx") : std::nullopt;
    // Entries without a positive theme index, NaN included, are skipped and the rest close up, so
    // read counts only usable colours when it cycles through them.
    if (idx && *idx > 0) out.push_back(s::Theme{static_cast<std::int64_t>(*idx)});
  }
  return out;
}

namespace {

// Accepts a null label, so callers can pass the result of deref directly.
std::optional<std::string> shape_name_of(const model::Doc& doc, const xml::Element* label) {
  const xml::Element* tb = label != nullptr ? doc.field(*label, "m_ppttb") : nullptr;
  const xml::Element* name = tb != nullptr ? doc.field(*tb, "m_bstrShapeName") : nullptr;
  if (name == nullptr) return std::nullopt;
  return name->text;
}

}  // namespace

Pie read(const model::Doc& doc, const xml::Element& chart) {
  Pie p;
  const xml::Element* table = doc.deref(chart, "m_dtable");
  std::vector<s::Fill> scheme;
  const xml::Element* column = nullptr;
  if (table != nullptr) {
    scheme = fill_scheme(doc, *table);
    const auto cols = objects(doc, *table, "ocol");
    if (!cols.empty()) column = cols.front();
  }
  if (const xml::Element* font = doc.field(chart, "m_font")) {
    p.font_size = doc.val(*font, "m_nSize");
    if (const xml::Element* n = doc.field(*font, "m_bstrNameAscii")) p.font_name = n->text;
  }
  if (const xml::Element* f = doc.field(chart, "m_precAbsoluteScalar"))
    p.absolute_format = s::prec_format(*f);
  if (const xml::Element* f = doc.field(chart, "m_precRelativeScalar"))
    p.relative_format = s::prec_format(*f);
  // Font and number formats are read before this point, so a chart without a column still returns
  // them.
  if (column == nullptr) return p;
  if (const xml::Element* pc = doc.field(*column, "m_pptpiechart")) {
    if (const xml::Element* n = doc.field(*pc, "m_bstrShapeName")) p.shape_name = n->text;
  }
  // The file stores a percentage and Pie a fraction: 60 becomes 0.6.
  p.hole = doc.val(*column, "m_nHolePercent").value_or(0) / 100;
  p.rotation = doc.val(*column, "m_fRotationAngle").value_or(0);
  std::size_t position = 0;
  for (const xml::Element* slice : objects(doc, *column, "ocol")) {
    std::size_t index = position++;
    if (const auto i = doc.val(*slice, "m_nIndexInDataSheet")) {
      // Converting a double that size_t cannot hold is undefined, so NaN and negatives become 0
      // and huge values SIZE_MAX before the cast.
      index = std::isnan(*i) || *i <= 0 ? 0
              : *i >= 1.8e19            ? SIZE_MAX
                                        : static_cast<std::size_t>(*i);
    }
    const xml::Element* label = doc.deref(*slice, "m_piedlabel");
    // The first slice whose label has a readable colour index sets the colour for the whole pie.
    if (!p.label_colour && label != nullptr) {
      const xml::Element* tb = doc.field(*label, "m_ppttb");
      const xml::Element* col = tb != nullptr ? doc.field(*tb, "m_colFont") : nullptr;
      if (const auto idx = col != nullptr ? doc.val(*col, "m_msothmcolidx") : std::nullopt)
        p.label_colour =
            std::isnan(*idx) ? 0 : static_cast<std::int64_t>(std::clamp(*idx, -9.2e18, 9.2e18));
    }
    Slice sl;
    sl.name = text(doc, *slice, "m_varsrcSeries");
    sl.absolute = num(doc, *slice, "m_varsrcAbsolute");
    sl.relative = num(doc, *slice, "m_varsrcRelative");
    sl.fill = s::fill(doc, *slice);
    // The slice's own fill wins. Otherwise the scheme repeats: index 7 with five colours takes
    // entry 2.
    if (!sl.fill && !scheme.empty()) sl.fill = scheme[index % scheme.size()];
    sl.label_shape = shape_name_of(doc, label);
    sl.outer_label_shape = shape_name_of(doc, doc.deref(*slice, "m_piedoutlabel"));
    // Exactly 1 counts as exploded; a missing or unreadable value means false.
    sl.exploded = doc.val(*slice, "m_bExploded") == std::optional<double>(1);
    p.slices.push_back(std::move(sl));
  }
  return p;
}

}  // namespace plv_pptx_tc::pie
