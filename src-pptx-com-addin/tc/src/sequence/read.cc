// Category charts of the other add-in ("CSequenceChartSE") read into a record.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_tc/pie.h"
#include "plv_pptx_tc/sequence.h"

namespace plv_pptx_tc::sequence {

namespace {

// NaN needs its own test because clamp would hand it through to the cast. The clamp runs before
// the cast since converting a double beyond the int64 range is undefined. 2.9 gives 2, and 1e30
// gives 9.2e18.
std::int64_t whole(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, -9.2e18, 9.2e18));
}

// A missing element, a missing idref and an unreadable idref all give nullopt. A reference of 0 is
// returned as 0, so callers that use the id as a key test for it themselves.
std::optional<std::uint64_t> first_ref(const xml::Element* e) {
  if (e == nullptr) return std::nullopt;
  const auto ref = e->attr("idref");
  return ref ? model::parse_uint(*ref) : std::nullopt;
}

// The field may hold its value inline or through a reference. A numeric value such as 2024 is
// written out by number_name, and no value gives an empty string, so a column or series without a
// name still gets an entry.
std::string name_of(const model::Doc& doc, const xml::Element& e, std::string_view field) {
  const xml::Element* f = resolved_field(doc, e, field);
  const auto v = f != nullptr ? varval(doc, *f) : std::nullopt;
  if (!v) return "";
  if (const auto* t = std::get_if<std::string>(&*v)) return *t;
  return number_name(std::get<double>(*v));
}

// A precision child: "m_prec" followed only by digits, searched from the last.
const xml::Element* prec_child(const xml::Element& e) {
  for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) {
    const std::string_view n = it->name;
    if (n.substr(0, 6) != "m_prec") continue;
    // The prefix test above guarantees at least six characters, so begin() + 6 is in range. A bare
    // "m_prec" passes because all_of is true for no characters, while "m_precUser" fails.
    if (std::all_of(n.begin() + 6, n.end(), [](char c) { return plv_base::ascii::is_digit(c); }))
      return &*it;
  }
  return nullptr;
}

// Fallback for a label that carries no precision of its own: the first text variable of the
// value's source with a precision child decides the format.
std::optional<LabelFormat> prec_through_value(const model::Doc& doc, const xml::Element* source) {
  if (source == nullptr) return std::nullopt;
  for (const xml::Element* o : pie::objects(doc, *source, "m_ctextvar")) {
    if (const xml::Element* p = prec_child(*o)) return prec_format(*p);
  }
  return std::nullopt;
}

// Type "1" keeps its number in the val attribute and is refused when empty or padded with white
// space. Type "5" keeps text, which is parsed as a number here, whereas varval would return it as
// a string. Other types have no value.
std::optional<double> cell_value(const model::Doc& doc, const xml::Element& cell) {
  const xml::Element* src = resolved_field(doc, cell, "m_varsrcAbsolute");
  const xml::Element* v = src != nullptr ? doc.field(*src, "m_varval") : nullptr;
  if (v == nullptr) return std::nullopt;
  const auto type = v->attr("type");
  if (type == std::optional<std::string_view>("1")) {
    const auto val = v->attr("val");
    if (!val || val->empty() || plv_base::utf8::trim_white_space(*val).size() != val->size())
      return std::nullopt;
    return model::parse_number(*val);
  }
  if (type == std::optional<std::string_view>("5")) return model::parse_number(v->text);
  return std::nullopt;
}

// Yields a theme colour index above zero or nothing. A null holder is allowed, so callers can pass
// a field lookup straight in.
std::optional<std::int64_t> font_colour(const model::Doc& doc, const xml::Element* holder) {
  const xml::Element* col = holder != nullptr ? doc.field(*holder, "m_colFont") : nullptr;
  if (col == nullptr) return std::nullopt;
  const auto idx = doc.val(*col, "m_msothmcolidx");
  if (idx && *idx > 0) return whole(*idx);
  return std::nullopt;
}

// The first rectangle becomes the box as it is. Starting from a zero rectangle instead would
// stretch the box to the origin.
void unite(std::optional<Rect>& box, const Rect& r) {
  if (!box) {
    box = r;
    return;
  }
  box->left = std::min(box->left, r.left);
  box->top = std::min(box->top, r.top);
  box->right = std::max(box->right, r.right);
  box->bottom = std::max(box->bottom, r.bottom);
}

struct Feature {
  std::string_view cls, text;
};
// Both CAGR classes share one text, which the note loop at the end of read adds once. The two
// arrow classes are reported just when an arrow of that class could not be resolved.
constexpr Feature kUnsupported[] = {
    {"CSequenceChartGapBreak", "category gaps and their breaks"},
    {"CSequenceChartDataVectorGibbet", "difference arrows"},
    {"CSequenceChartDataVectorInterval", "level difference arrows"},
    {"CSequenceChartValueIndicatorLabel", "the 100% marker"},
    {"CSequenceChartCAGR", "CAGR arrows"},
    {"CSequenceChartDataCAGR", "CAGR arrows"},
    {"CSequenceChartValueLine", "value lines"},
    {"CSequenceChartAxisBreak", "axis breaks"},
};

}  // namespace

// Works in passes whose order matters. Series come first because groups and columns index into
// out.series. The columns then gather label boxes and anchors, which the legend position and the
// arrows need. Without a data table the record returns early, with neither axes nor series.
Sequence read(const model::Doc& doc, const xml::Element& chart) {
  Sequence out;
  if (const auto k = doc.val(chart, "m_ect")) out.kind = whole(*k);
  out.horizontal = doc.val(chart, "m_eorient") == std::optional<double>(1);
  out.gap_width = doc.val(chart, "m_nGapWidth");
  if (const xml::Element* pc = doc.deref(chart, "m_pptseqchart")) {
    if (const xml::Element* n = doc.field(*pc, "m_bstrShapeName")) out.shape_name = n->text;
  }
  if (const xml::Element* font = doc.field(chart, "m_font")) {
    out.font_size = doc.val(*font, "m_nSize");
    if (const xml::Element* n = doc.field(*font, "m_bstrNameAscii")) out.font_name = n->text;
  }
  const xml::Element* primary = doc.deref(chart, "m_daxisPrimaryValue");
  if (primary != nullptr) {
    const xml::Element* line = doc.field(*primary, "m_linestyle");
    out.value_axis_line =
        line != nullptr && doc.val(*line, "m_bVisible") == std::optional<double>(1);
  }
  const xml::Element* table = doc.deref(chart, "m_dtable");
  if (table == nullptr) return out;

  if (const xml::Element* fs = doc.field(*table, "m_fillscheme")) {
    if (const xml::Element* internal = doc.field(*fs, "m_internalscheme")) {
      for (const xml::Element* elem : internal->children_named("elem")) {
        const xml::Element* col = doc.field(*elem, "m_col");
        const auto idx = col != nullptr ? doc.val(*col, "m_msothmcolidx") : std::nullopt;
        if (idx && *idx > 0) out.scheme.push_back(Theme{whole(*idx)});
      }
    }
  }

  // Kept in a variable because the legend steps further down walk the same objects again.
  const auto series_objects = pie::objects(doc, *table, "m_cscdser");
  for (const xml::Element* s : series_objects) {
    SeriesData d;
    d.name = name_of(doc, *s, "m_varsrc");
    d.fill = fill(doc, *s);
    if (const xml::Element* ls = doc.field(*s, "m_linestyle")) {
      // A dash style of 1 or less leaves d.dash unset. The comparison uses the truncated value, so
      // 1.5 counts as 1.
      if (const auto dash = doc.val(*ls, "m_msolinedashstyle"); dash && whole(*dash) > 1)
        d.dash = whole(*dash);
    }
    out.series.push_back(std::move(d));
  }
  for (const xml::Element* g : pie::objects(doc, *table, "m_cscdsergrp")) {
    const std::optional<std::uint64_t> axis = first_ref(doc.field(*g, "m_scdaxis"));
    const bool as_line = doc.val(*g, "m_est") == std::optional<double>(1);
    const bool smooth = doc.val(*g, "m_bSmoothShape") == std::optional<double>(1);
    const xml::Element* members = doc.field(*g, "m_vecnIndex");
    if (members == nullptr) continue;
    for (const xml::Element* elem : members->children_named("elem")) {
      const auto v = elem->attr("val");
      const auto index = v ? model::parse_uint(*v) : std::nullopt;
      // Groups name their members by position in out.series. With three series, index 3 is skipped
      // rather than read past the end. A series listed in two groups keeps the settings of the
      // later one.
      if (!index || *index >= out.series.size()) continue;
      auto& d = out.series[*index];
      d.axis = axis;
      d.as_line = as_line;
      d.smooth = smooth;
    }
  }
  if (primary != nullptr) out.primary_axis = value_axis(doc, *primary);
  if (const xml::Element* secondary = doc.deref(chart, "m_daxisSecondaryValue"))
    out.secondary_axis = value_axis(doc, *secondary);

  // Legend.
  for (const xml::Element* s : series_objects)
    if (doc.deref(*s, "m_scdserlabel") != nullptr) out.has_legend = true;
  std::vector<const xml::Element*> labels;
  if (const auto id = chart.attr("id")) {
    if (const auto n = model::parse_uint(*id)) labels = doc.legend_labels(*n);
  }
  if (!labels.empty()) out.has_legend = true;
  std::vector<Rect> legend_rects;
  for (const xml::Element* l : labels)
    if (auto r = rect(doc, l)) legend_rects.push_back(*r);
  // The series' own labels supply rectangles just when the legend labels gave none, so one legend
  // is never measured from both sources.
  if (legend_rects.empty()) {
    for (const xml::Element* s : series_objects)
      if (auto r = rect(doc, doc.deref(*s, "m_scdserlabel"))) legend_rects.push_back(*r);
  }
  std::optional<Rect> legend_box;
  double tallest = 0;
  for (const Rect& r : legend_rects) {
    unite(legend_box, r);
    tallest = std::max(tallest, r.bottom - r.top);
  }
  // The labels form a row when their common box is lower than 1.5 times the tallest one. Two
  // labels 20 high side by side give 20 against 30, a row; stacked they give 40, not a row. The
  // size test comes first because legend_box is empty when there are no rectangles.
  out.legend_in_row =
      legend_rects.size() >= 2 && legend_box->bottom - legend_box->top < 1.5 * tallest;

  // Columns.
  std::unordered_map<std::uint64_t, Anchor> connectors;
  // Ids of baseline anchors, which must not serve as arrow ends. They are collected over all
  // columns and removed from connectors afterwards.
  std::unordered_set<std::uint64_t> baselines;
  std::vector<double> centres;
  std::optional<Rect> label_box;
  const std::size_t n_series = out.series.size();
  std::size_t c = 0;
  for (const xml::Element* column : pie::objects(doc, *table, "ocol")) {
    const auto cells = pie::objects(doc, *column, "ocol");
    out.categories.push_back(name_of(doc, *column, "m_varsrcCategory"));
    out.equals.push_back(doc.deref(*column, "m_scdscEquals") != nullptr);
    {
      const xml::Element* f = resolved_field(doc, *column, "m_varsrcAbsoluteExtent");
      const auto v = f != nullptr ? varval(doc, *f) : std::nullopt;
      const double* d = v ? std::get_if<double>(&*v) : nullptr;
      out.extents.push_back(d ? std::optional<double>(*d) : std::nullopt);
    }
    // The first cell whose label has a rectangle gives the column's centre. A column without such
    // a label adds nothing, so centres can be shorter than categories.
    for (const xml::Element* cell : cells) {
      const auto ref = first_ref(doc.field(*cell, "m_scdlabel"));
      if (auto r = rect(doc, ref ? doc.object(*ref) : nullptr)) {
        centres.push_back((r->left + r->right) / 2);
        break;
      }
    }
    for (std::size_t r = 0; r < cells.size(); ++r) {
      const auto id = first_ref(doc.field(*cells[r], "m_anchorVectorConnector"));
      // Rows past the series count still belong to the column but to no series. With three series,
      // row 1 anchors to series 1 and row 3 to the column alone.
      if (id && *id != 0)
        connectors[*id] = Anchor{c, r < n_series ? std::optional<std::size_t>(r) : std::nullopt};
    }
    const auto groups = pie::objects(doc, *column, "m_cscdscgrp");
    for (const xml::Element* g : groups) {
      if (const auto b = first_ref(doc.field(*g, "m_scanchorBaselineVectorConnector"));
          b && *b != 0)
        baselines.insert(*b);
      std::vector<std::uint64_t> refs;
      collect_refs(*g, refs);
      for (std::uint64_t id : refs) {
        // This has to follow the cell loop above: an anchor already claimed by a cell keeps its
        // series, and the group adds just the remaining ones, tied to the column alone.
        if (baselines.count(id)) continue;
        const xml::Element* o = doc.object(id);
        if (o != nullptr && o->name == "CSequenceChartAnchor" && !connectors.count(id))
          connectors[id] = Anchor{c, std::nullopt};
      }
    }
    // Loops over the series, not the cells, so point_fills, point_labels and values get one entry
    // per column in every series. A column with two cells in a three-series chart pushes empty
    // entries for the third.
    for (std::size_t r = 0; r < n_series; ++r) {
      SeriesData& d = out.series[r];
      const xml::Element* cell = r < cells.size() ? cells[r] : nullptr;
      d.point_fills.push_back(cell != nullptr ? fill(doc, *cell) : std::nullopt);
      const auto label_ref =
          cell != nullptr ? first_ref(doc.field(*cell, "m_scdlabel")) : std::nullopt;
      const xml::Element* label = label_ref ? doc.object(*label_ref) : nullptr;
      d.point_labels.push_back(label != nullptr);
      if (cell != nullptr && !d.marker) {
        const xml::Element* props = doc.field(*cell, "m_markerprops");
        const xml::Element* style =
            props != nullptr ? doc.field(*props, "m_emarkerstyle") : nullptr;
        const auto v = style != nullptr ? style->attr("val") : std::nullopt;
        // The first cell with a marker style other than "none" settles the marker for the whole
        // series.
        if (v && *v != "none") d.marker = std::string(*v);
      }
      // Has to stay ahead of the continue below, or unlabelled points would lose their values and
      // the later ones would shift.
      d.values.push_back(cell != nullptr ? cell_value(doc, *cell) : std::nullopt);
      if (cell == nullptr || label == nullptr) continue;
      if (auto lr = rect(doc, label)) unite(label_box, *lr);
      // The label's own precision wins over the one found through its value. If neither exists,
      // label_format stays empty and the next labelled cell gets its turn.
      if (!out.label_format) {
        if (const xml::Element* p = doc.field(*label, "m_prec"))
          out.label_format = prec_format(*p);
        else
          out.label_format =
              prec_through_value(doc, resolved_field(doc, *cell, "m_varsrcAbsolute"));
      }
      if (!out.label_colour) {
        // A label with its own m_colFont is not looked up in m_ppttb as well, even when that
        // colour has no theme index. In that case the next labelled cell is tried.
        out.label_colour = doc.field(*label, "m_colFont") != nullptr
                               ? font_colour(doc, label)
                               : font_colour(doc, doc.field(*label, "m_ppttb"));
      }
    }
    bool total = false;
    for (const xml::Element* g : groups) {
      const auto ref = first_ref(doc.field(*g, "m_scdsumlabel"));
      const xml::Element* sum = ref ? doc.object(*ref) : nullptr;
      if (sum == nullptr) continue;
      total = true;
      out.has_totals = true;
      if (!out.total_format) {
        if (const xml::Element* p = doc.field(*sum, "m_prec"))
          out.total_format = prec_format(*p);
        else
          out.total_format =
              prec_through_value(doc, resolved_field(doc, *g, "m_varsrcAbsoluteSum"));
      }
    }
    // Pushed once per column, whatever the number of groups, so the flags line up with categories.
    out.total_labels.push_back(total);
    ++c;
  }

  if (legend_box && label_box) {
    const Rect& L = *legend_box;
    const Rect& B = *label_box;
    const double cx = (L.left + L.right) / 2, w = (B.right - B.left) / 3;
    // The label box is cut into thirds and the legend's centre picks one. For a box from 0 to 300,
    // a centre at 50 gives 0, at 150 gives 1 and at 250 gives 2. The vertical index v works the
    // same way.
    const int h = cx < B.left + w ? 0 : cx > B.right - w ? 2 : 1;
    const double cy = (L.top + L.bottom) / 2, t = (B.bottom - B.top) / 3;
    const int v = cy < B.top + t ? 0 : cy > B.bottom - t ? 2 : 1;
    static constexpr const char* kTop[] = {"topLeft", "topCenter", "topRight"};
    static constexpr const char* kBottom[] = {"bottomLeft", "bottomCenter", "bottomRight"};
    static constexpr const char* kLeft[] = {"leftTop", "leftCenter", "leftBottom"};
    static constexpr const char* kRight[] = {"rightTop", "rightCenter", "rightBottom"};
    // Above and below are tested before left, so a legend above and to the left of the labels
    // becomes "topLeft", not "leftTop". The right side is the remaining case and also takes a
    // legend that overlaps the label box.
    if (L.bottom <= B.top)
      out.legend_position = kTop[h];
    else if (L.top >= B.bottom)
      out.legend_position = kBottom[h];
    else if (L.right <= B.left)
      out.legend_position = kLeft[v];
    else
      out.legend_position = kRight[v];
    // Applies when a legend on the left reaches into the first column's slot. With centres at 100
    // and 200 the slot starts at 50, so a right edge at 60 qualifies. The height test protects the
    // division, and the result is the legend's top as a fraction of the label box's height.
    if (!out.horizontal && centres.size() >= 2 && out.legend_position->rfind("left", 0) == 0 &&
        L.right > centres[0] - (centres[1] - centres[0]) / 2 && B.bottom > B.top)
      out.legend_top = std::clamp((L.top - B.top) / (B.bottom - B.top), 0.0, 1.0);
  }
  // Must wait until all columns are read, because cells enter their anchors without looking at
  // baselines and a later column can still name one.
  for (std::uint64_t b : baselines) connectors.erase(b);

  std::unordered_set<std::string> unresolved;
  for (const xml::Element* a : pie::objects(doc, *table, "m_cscdveccon")) {
    const bool gibbet = a->name == "CSequenceChartDataVectorGibbet";
    if (!gibbet && a->name != "CSequenceChartDataVectorInterval") continue;
    Arrow arrow;
    arrow.level = !gibbet;
    if (const xml::Element* label = doc.deref(*a, "m_scdvecconlabel")) {
      const xml::Element* tb = doc.field(*label, "m_ppttb");
      if (const xml::Element* n = tb != nullptr ? doc.field(*tb, "m_bstrShapeName") : nullptr)
        arrow.label_shape = n->text;
    }
    const auto from = first_ref(doc.field(*a, "m_anchorSource"));
    const auto to = first_ref(doc.field(*a, "m_anchorSink"));
    // A missing reference and an unknown id both end up as end(), so a single test covers them. An
    // arrow is kept just when both ends are known.
    const auto f = from ? connectors.find(*from) : connectors.end();
    const auto t = to ? connectors.find(*to) : connectors.end();
    if (f != connectors.end() && t != connectors.end()) {
      arrow.from = f->second;
      arrow.to = t->second;
      out.arrows.push_back(std::move(arrow));
    } else {
      unresolved.insert(a->name);
    }
  }

  // Every class the chart reaches, never crossing into another chart item.
  std::unordered_set<std::string> reachable;
  // Objects can refer back to each other, so each id is followed once. Without this set a cycle
  // would keep the loop running forever.
  std::unordered_set<std::uint64_t> visited;
  std::vector<const xml::Element*> stack{&chart};
  while (!stack.empty()) {
    const xml::Element* e = stack.back();
    stack.pop_back();
    reachable.insert(e->name);
    std::vector<std::uint64_t> refs;
    collect_refs(*e, refs);
    for (std::uint64_t id : refs) {
      if (id == 0 || !visited.insert(id).second) continue;
      const xml::Element* o = doc.object(id);
      if (o == nullptr || o->name == "CSmartGrid" || o->name == "CContainerSE") continue;
      // The class name decides where the walk stops: an object whose name ends in "SE" and differs
      // from the chart's own class is not entered, so its features cause no notes here.
      if (o->name.size() >= 2 && o->name.substr(o->name.size() - 2) == "SE" &&
          o->name != chart.name)
        continue;
      stack.push_back(o);
    }
  }
  for (const Feature& f : kUnsupported) {
    if (!reachable.count(std::string(f.cls))) continue;
    const bool arrow_class =
        f.cls == "CSequenceChartDataVectorGibbet" || f.cls == "CSequenceChartDataVectorInterval";
    // Arrows that were read successfully need no note, so reaching their class is not enough; at
    // least one must have failed to resolve.
    if (arrow_class && !unresolved.count(std::string(f.cls))) continue;
    if (std::find(out.notes.begin(), out.notes.end(), f.text) == out.notes.end())
      out.notes.emplace_back(f.text);
  }
  return out;
}

}  // namespace plv_pptx_tc::sequence
