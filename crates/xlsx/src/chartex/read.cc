// Reading an extended chart part into a sheet chart record: the data entries by id, the
// series of the plot area region with their layouts, names and fills, the titles, legend
// and gridlines.

#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/chartex.h"
#include "cellwright_xlsx/drawing.h"
#include "cellwright_xlsx/fmla.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::chartex {

using namespace cellwright_model::features;
using plv_base::ascii::trim_c_space;

namespace {

struct DataEntry {
  std::string id;
  std::optional<std::string> categories;
  std::optional<std::string> values;
};

std::string_view attr_or_empty(const xml::El& el, std::string_view name) {
  const std::string* v = el.attr(name);
  return v ? std::string_view(*v) : std::string_view();
}

// The first dimension of a data entry whose type is one of `types`, the dimension kinds tried
// in the order given.
const xml::El* dimension(const xml::El& data, std::initializer_list<std::string_view> kinds,
                         std::initializer_list<std::string_view> types) {
  for (std::string_view kind : kinds)
    for (const xml::El& c : data.children) {
      if (c.name != kind) continue;
      const std::string_view type = attr_or_empty(c, "type");
      for (std::string_view t : types)
        if (type == t) return &c;
    }
  return nullptr;
}

std::vector<DataEntry> data_entries(const xml::El& root) {
  std::vector<DataEntry> out;
  const xml::El* data = root.child("chartData");
  if (!data) return out;
  data->each("data", [&](const xml::El& d) {
    DataEntry e;
    e.id = attr_or_empty(d, "id");
    // The first dimension of the right type decides, even when it has no formula.
    if (const xml::El* c = dimension(d, {"strDim", "numDim"}, {"cat", "x"}))
      e.categories = formula(*c);
    if (const xml::El* c = dimension(d, {"numDim"}, {"val", "size", "y"})) e.values = formula(*c);
    out.push_back(std::move(e));
  });
  return out;
}

std::optional<std::string> text_of(const xml::El* tx) {
  if (!tx) return std::nullopt;
  if (const xml::El* data = tx->child("txData")) {
    if (const xml::El* f = data->child("f")) {
      std::string_view t = trim_c_space(f->text);
      if (!t.empty() && t.front() == '=') t.remove_prefix(1);
      return std::string(t);
    }
    if (const xml::El* v = data->child("v")) return v->text;
    return std::nullopt;
  }
  if (const xml::El* rich = tx->child("rich")) {
    std::string s = chart::rich_lines(*rich);
    if (s.empty()) return std::nullopt;
    return s;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> formula(const xml::El& el) {
  const xml::El* f = el.child("f");
  if (!f) return std::nullopt;
  std::string_view t = trim_c_space(f->text);
  if (!t.empty() && t.front() == '=') t.remove_prefix(1);
  return fmla::from_file(t);
}

namespace {

// A dimension's cached points as an array constant; none without a level of them.
std::optional<std::string> level_constant(const xml::El* dim) {
  const xml::El* level = dim ? dim->child("lvl") : nullptr;
  if (!level) return std::nullopt;
  return chart::cached_constant(*level, dim->name == "strDim");
}

}  // namespace

std::vector<CachedSeries> cached_points(const xml::El& root) {
  std::vector<CachedSeries> out;
  const xml::El* region = root.child("chart");
  for (std::string_view name : {"plotArea", "plotAreaRegion"})
    region = region ? region->child(name) : nullptr;
  if (!region) return out;
  const xml::El* chart_data = root.child("chartData");
  for (const xml::El& el : region->children) {
    if (el.name != "series" || attr_or_empty(el, "layoutId") == "paretoLine") continue;
    CachedSeries cached;
    const std::string* id = el.child_val("dataId");
    bool found = false;
    if (id && chart_data)
      chart_data->each("data", [&](const xml::El& d) {
        if (found || attr_or_empty(d, "id") != *id) return;
        found = true;
        cached.values = level_constant(dimension(d, {"numDim"}, {"val", "size", "y"}));
        cached.categories = level_constant(dimension(d, {"strDim", "numDim"}, {"cat", "x"}));
      });
    if (const xml::El* tx = el.child("tx"))
      if (const xml::El* data = tx->child("txData"))
        if (const xml::El* v = data->child("v")) cached.name = "\"" + v->text + "\"";
    out.push_back(std::move(cached));
  }
  return out;
}

std::optional<Chart> read_chartex(const xml::El& root) {
  const std::vector<DataEntry> entries = data_entries(root);
  const xml::El* ch = root.child("chart");
  const xml::El* plot = ch ? ch->child("plotArea") : nullptr;
  const xml::El* region = plot ? plot->child("plotAreaRegion") : nullptr;
  if (!region) return std::nullopt;
  Chart c;
  c.style = 2;
  c.gridlines = false;
  std::size_t n = 0;
  for (const xml::El& el : region->children) {
    if (el.name != "series") continue;
    const std::string_view layout = attr_or_empty(el, "layoutId");
    ChartKind kind;
    if (layout == "clusteredColumn")
      kind = ChartKind::Histogram;
    else if (layout == "paretoLine")
      // The Pareto line is drawn from the bars' own data; the histogram carries it.
      continue;
    else if (layout == "waterfall")
      kind = ChartKind::Waterfall;
    else if (layout == "funnel")
      kind = ChartKind::Funnel;
    else if (layout == "treemap")
      kind = ChartKind::Treemap;
    else if (layout == "sunburst")
      kind = ChartKind::Sunburst;
    else if (layout == "boxWhisker")
      kind = ChartKind::BoxWhisker;
    else
      return std::nullopt;
    if (n == 0) c.kind = kind;
    Series s;
    const DataEntry* entry = nullptr;
    if (const std::string* id = el.child_val("dataId"))
      for (const DataEntry& e : entries)
        if (e.id == *id) {
          entry = &e;
          break;
        }
    if (entry) {
      s.categories = entry->categories;
      s.values = entry->values.value_or(std::string());
    }
    if (const xml::El* labels = el.child("dataLabels"))
      if (const xml::El* vis = labels->child("visibility"))
        if (vis->attr_bool("value").value_or(false)) c.data_labels = true;
    s.name = text_of(el.child("tx"));
    if (s.name)
      if (const xml::El* data = el.child("tx")->child("txData"); !data || !data->child("f"))
        // A literal stays quoted, as in ordinary chart parts: a name such as FY2024 must not
        // turn into a cell reference on the next save. The writer strips the pair.
        s.name = "\"" + *s.name + "\"";
    const xml::El* sp = el.child("spPr");
    s.color = drawing::dml_color(sp ? sp->child("solidFill") : nullptr);
    if (s.color && s.color->kind() == cellwright_model::style::Color::Kind::Theme &&
        s.color->theme_tint() == 0 && s.color->theme_index() == 4 + n % 6)
      s.color.reset();  // the automatic accent of the series' place
    c.series.push_back(std::move(s));
    ++n;
  }
  if (c.series.empty()) return std::nullopt;
  if (const xml::El* legend = ch->child("legend")) {
    const std::string_view pos = attr_or_empty(*legend, "pos");
    c.legend = pos == "b"   ? LegendPos::Bottom
               : pos == "t" ? LegendPos::Top
               : pos == "l" ? LegendPos::Left
                            : LegendPos::Right;
  } else {
    c.legend = LegendPos::None;
  }
  // Such a part has no automatic title: one of a single series without a title shows none,
  // which an empty title says (no title would draw the series' name).
  if (const xml::El* title = ch->child("title"))
    c.title = text_of(title->child("tx"));
  else if (c.series.size() == 1)
    c.title = std::string();
  bool x_seen = false, y_seen = false;
  plot->each("axis", [&](const xml::El& a) {
    if (a.child("majorGridlines")) c.gridlines = true;
    const std::string_view id = attr_or_empty(a, "id");
    const xml::El* title = a.child("title");
    if (id == "0" && !x_seen) {
      x_seen = true;
      c.x_title = text_of(title ? title->child("tx") : nullptr);
    } else if (id == "1" && !y_seen) {
      y_seen = true;
      c.y_title = text_of(title ? title->child("tx") : nullptr);
    }
  });
  return c;
}

DroppedObjects unkept_elements(const xml::El& root) {
  DroppedObjects out;
  const xml::El* ch = root.child("chart");
  const xml::El* plot = ch ? ch->child("plotArea") : nullptr;
  const xml::El* region = plot ? plot->child("plotAreaRegion") : nullptr;
  if (!region) return out;
  for (const xml::El& el : region->children) {
    if (el.name != "series") continue;
    const std::string_view layout = attr_or_empty(el, "layoutId");
    const xml::El* pr = el.child("layoutPr");
    // The written labels show values alone: names of categories or series (a treemap's and a
    // sunburst's own labels) are not kept.
    if (const xml::El* labels = el.child("dataLabels"))
      if (const xml::El* shown = labels->child("visibility"))
        if (shown->attr_bool("categoryName") == true || shown->attr_bool("seriesName") == true)
          out.chart_label_texts = 1;
    if (layout == "paretoLine") {
      ++out.chart_pareto_lines;
    } else if (layout == "clusteredColumn") {
      // The written bins are as many as the data asks for, closed on the right, without
      // overflow or underflow bins.
      const xml::El* bins = pr ? pr->child("binning") : nullptr;
      const std::string_view closed = bins ? attr_or_empty(*bins, "intervalClosed") : "";
      if (bins && (bins->child("binSize") || bins->child("binCount") || closed == "l" ||
                   bins->attr("underflow") || bins->attr("overflow")))
        ++out.chart_histogram_bins;
    } else if (layout == "waterfall") {
      if (const xml::El* totals = pr ? pr->child("subtotals") : nullptr)
        totals->each("idx", [&](const xml::El&) { ++out.chart_waterfall_totals; });
    } else if (layout == "boxWhisker") {
      // The written series show the mean's marker and the outliers, not the mean line nor the
      // inner points, and take the quartiles exclusive of the median.
      const xml::El* shown = pr ? pr->child("visibility") : nullptr;
      const xml::El* stats = pr ? pr->child("statistics") : nullptr;
      bool differs = false;
      if (shown)
        for (const auto& [name, written] :
             {std::pair<std::string_view, bool>{"meanLine", false}, {"meanMarker", true},
              {"nonoutliers", false}, {"outliers", true}})
          if (auto v = shown->attr_bool(name); v && *v != written) differs = true;
      if (stats && attr_or_empty(*stats, "quartileMethod") == "inclusive") differs = true;
      if (differs) ++out.chart_box_options;
    }
  }
  return out;
}

}  // namespace cellwright_xlsx::chartex
