// Reading a chart part into the sheet chart record: the kind of its plot groups, the series
// with their ranges, colours and trend lines, the titles, legend, labels and gridlines. What
// the record cannot hold (layout, text formats, axis scaling, caches) is passed over: the
// caches are rebuilt from the cells on the next save, and what else of it a chart shows is
// counted (unkept_elements) for the open and the save to name.

#include <algorithm>
#include <cmath>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/table_refs.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/drawing.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::chart {

using namespace cellwright_model::features;
using plv_base::ascii::trim_c_space;

namespace {

// The automatic title of a chart that is not of one series.
constexpr std::string_view kAutoTitle = "Chart Title";

const xml::El* path(const xml::El* el, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (!el) return nullptr;
    el = el->child(n);
  }
  return el;
}

// A switch child: absent is off, present without a readable "val" is on.
bool bool_val(const xml::El& el, std::string_view name) {
  const xml::El* c = el.child(name);
  if (!c) return false;
  return c->attr_bool("val").value_or(true);
}

std::optional<double> f64_val(const xml::El& el, std::string_view name) {
  const xml::El* c = el.child(name);
  return c ? c->attr_f64("val") : std::nullopt;
}

// A formula text as the program holds it: trimmed and one leading "=" dropped. A name of the
// workbook itself stays as Excel writes one ("[0]!" and the name): bare, it would name the
// chart's sheet's own name of that spelling where the sheet has one.
std::string formula_text(std::string_view f) {
  f = trim_c_space(f);
  if (!f.empty() && f.front() == '=') f.remove_prefix(1);
  return std::string(f);
}

// Unsigned decimal with an optional "+", within `max`; none otherwise.
std::optional<std::uint64_t> small_unsigned(const std::string* text, std::uint64_t max) {
  if (!text) return std::nullopt;
  std::string_view s = trim_c_space(*text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + std::uint64_t(c - '0');
    if (v > max) return std::nullopt;
  }
  return v;
}

}  // namespace

std::string cached_constant(const xml::El& lit, bool text) {
  // Each point at its index: a point left out (a cell that was empty) keeps its place, so
  // the points after it stay at their categories. It is #N/A among numbers, which charts
  // leave out, and an empty text among texts. A point without an index follows the one before
  // it; one of an unreadable index, or past the points a cache holds, is passed over.
  const xml::El* count = lit.child("ptCount");
  std::vector<std::optional<std::string>> items(
      small_unsigned(count ? count->attr("val") : lit.attr("ptCount"), kMaxCachedCells)
          .value_or(0));
  std::size_t next = 0;
  lit.each("pt", [&](const xml::El& pt) {
    // A chart part's point holds its value in a "v" child, an extended chart part's in itself.
    const xml::El* v = pt.child("v");
    if (!v && pt.children.empty()) v = &pt;
    const std::string* idx = pt.attr("idx");
    const auto at =
        idx ? small_unsigned(idx, kMaxCachedCells - 1) : std::optional<std::uint64_t>(next);
    if (!v || !at || *at >= kMaxCachedCells) return;
    next = *at + 1;
    if (items.size() <= *at) items.resize(*at + 1);
    if (items[*at]) return;
    if (!text) {
      if (const std::string_view number = trim_c_space(v->text); !number.empty())
        items[*at] = std::string(number);
      return;
    }
    std::string quoted = "\"";
    for (char c : v->text) {
      if (c == '"') quoted += '"';
      quoted += c;
    }
    items[*at] = quoted + '"';
  });
  std::string s = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += ',';
    s += items[i] ? *items[i] : text ? "\"\"" : "#N/A";
  }
  return s + "}";
}

namespace {

// A reference's cache, or none.
const xml::El* cache_of(const xml::El& ref, std::string_view name) {
  return ref.child(name == "numRef"   ? "numCache"
                   : name == "strRef" ? "strCache"
                                      : "multiLvlStrCache");
}

std::optional<std::string> data_ref(const xml::El* el, const FileSheets* sheets) {
  if (!el) return std::nullopt;
  for (std::string_view name : {"numRef", "strRef", "multiLvlStrRef"})
    if (const xml::El* r = el->child(name))
      if (const xml::El* f = r->child("f")) {
        std::string held = formula_text(f->text);
        // A range whose cells cannot be followed draws the values its cache kept, as Excel
        // draws it: held as they are, not as a reference to nothing, which would draw and save
        // nothing. Categories of several levels keep their innermost level, the labels beside
        // each point.
        if (unfollowable(held, sheets))
          if (const xml::El* cache = cache_of(*r, name)) {
            if (name != "multiLvlStrRef") return cached_constant(*cache, name == "strRef");
            if (const xml::El* inner = cache->child("lvl")) {
              xml::El level = *inner;
              if (const xml::El* count = cache->child("ptCount")) level.children.push_back(*count);
              return cached_constant(level, true);
            }
          }
        return held;
      }
  for (std::string_view name : {"numLit", "strLit"})
    if (const xml::El* lit = el->child(name)) return cached_constant(*lit, name == "strLit");
  return std::nullopt;
}

std::optional<Trendline> trendline(const xml::El& el) {
  Trendline t;
  const std::string* type = el.child_val("trendlineType");
  const std::string_view ty = type ? std::string_view(*type) : "linear";
  using T = TrendlineKind::Type;
  if (ty == "linear") {
    t.kind = TrendlineKind::of(T::Linear);
  } else if (ty == "exp") {
    t.kind = TrendlineKind::of(T::Exponential);
  } else if (ty == "log") {
    t.kind = TrendlineKind::of(T::Logarithmic);
  } else if (ty == "poly") {
    auto order = small_unsigned(el.child_val("order"), 255).value_or(2);
    t.kind = TrendlineKind::polynomial(
        static_cast<std::uint8_t>(std::clamp<std::uint64_t>(order, 2, 6)));
  } else if (ty == "power") {
    t.kind = TrendlineKind::of(T::Power);
  } else if (ty == "movingAvg") {
    auto period = small_unsigned(el.child_val("period"), 4294967295u).value_or(2);
    t.kind = TrendlineKind::moving_average(
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>(period, 2, 255)));
  } else {
    return std::nullopt;
  }
  if (const xml::El* n = el.child("name")) t.name = n->text;
  auto ahead = [&](std::string_view name) {
    auto v = f64_val(el, name);
    return v && *v > 0 ? *v : 0.0;
  };
  t.forward = ahead("forward");
  t.backward = ahead("backward");
  t.intercept = f64_val(el, "intercept");
  t.display_equation = bool_val(el, "dispEq");
  t.display_r_squared = bool_val(el, "dispRSqr");
  if (const xml::El* ln = path(&el, {"spPr", "ln"})) {
    t.color = drawing::dml_color(ln->child("solidFill"));
    if (auto w = ln->attr_f64("w")) {
      const float pts = static_cast<float>(*w / drawing::kEmuPerPoint);
      if (std::isfinite(pts) && pts >= 0) t.width = pts;
    }
    static constexpr std::string_view kDashes[] = {
        "solid",        "dot",     "dash",   "lgDash",     "dashDot",      "lgDashDot",
        "lgDashDotDot", "sysDash", "sysDot", "sysDashDot", "sysDashDotDot"};
    if (const std::string* d = ln->child_val("prstDash"))
      for (std::size_t i = 0; i < std::size(kDashes); ++i)
        if (*d == kDashes[i]) t.dash = static_cast<LineDash>(i);
  }
  return t;
}

// The marker rule of a line group.
ChartKind line_kind(const xml::El& group) {
  bool markers = true;
  if (const xml::El* m = group.child("marker")) {
    const std::string* v = m->attr("val");
    markers = v && (*v == "true" || *v == "1");
  }
  if (!markers) return ChartKind::Line;
  bool any = false, all_none = true;
  group.each("ser", [&](const xml::El& ser) {
    any = true;
    const std::string* sym =
        path(&ser, {"marker", "symbol"}) ? path(&ser, {"marker", "symbol"})->attr("val") : nullptr;
    if (!sym || *sym != "none") all_none = false;
  });
  return any && all_none ? ChartKind::Line : ChartKind::LineMarkers;
}

ChartKind scatter_kind(const xml::El& group) {
  const std::string* style = group.child_val("scatterStyle");
  if (style && *style == "marker") return ChartKind::Scatter;
  bool any = false, all_hidden = true;
  group.each("ser", [&](const xml::El& ser) {
    any = true;
    if (!path(&ser, {"spPr", "ln", "noFill"})) all_hidden = false;
  });
  return any && all_hidden ? ChartKind::Scatter : ChartKind::ScatterLines;
}

std::optional<ChartKind> group_kind(const xml::El& g) {
  const std::string* grouping = g.child_val("grouping");
  const std::string_view gr = grouping ? std::string_view(*grouping) : "standard";
  const bool stacked = gr == "stacked", percent = gr == "percentStacked";
  const std::string_view n = g.name;
  if (n == "barChart" || n == "bar3DChart") {
    const std::string* dir = g.child_val("barDir");
    if (dir && *dir == "bar")
      return stacked   ? ChartKind::BarStacked
             : percent ? ChartKind::BarStacked100
                       : ChartKind::BarClustered;
    return stacked   ? ChartKind::ColumnStacked
           : percent ? ChartKind::ColumnStacked100
                     : ChartKind::ColumnClustered;
  }
  if (n == "lineChart" || n == "line3DChart")
    return stacked || percent ? ChartKind::LineStacked : line_kind(g);
  if (n == "pieChart" || n == "pie3DChart" || n == "ofPieChart") return ChartKind::Pie;
  if (n == "doughnutChart") return ChartKind::Doughnut;
  if (n == "areaChart" || n == "area3DChart")
    return stacked || percent ? ChartKind::AreaStacked : ChartKind::Area;
  if (n == "scatterChart") return scatter_kind(g);
  if (n == "bubbleChart") return ChartKind::Bubble;
  if (n == "radarChart") return ChartKind::Radar;
  if (n == "stockChart") return ChartKind::Stock;
  return std::nullopt;
}

std::vector<std::string> axis_ids(const xml::El& g) {
  std::vector<std::string> ids;
  g.each("axId", [&](const xml::El& a) {
    const std::string* v = a.attr("val");
    ids.push_back(v ? *v : std::string());
  });
  return ids;
}

std::optional<std::string> title_text(const xml::El* title) {
  if (!title) return std::nullopt;
  const xml::El* tx = title->child("tx");
  if (!tx) return std::nullopt;
  if (const xml::El* rich = tx->child("rich")) {
    std::string s = rich_lines(*rich);
    // Paragraphs without any text give no title, whatever their count.
    if (s.find_first_not_of('\n') == std::string::npos) return std::nullopt;
    return s;
  }
  if (const xml::El* ref = tx->child("strRef")) {
    if (const xml::El* v = path(ref, {"strCache", "pt", "v"})) return v->text;
    if (const xml::El* f = ref->child("f")) return std::string(trim_c_space(f->text));
  }
  return std::nullopt;
}

// The format code of categories given as numbers: a number reference's cache format, or
// "General" without one; none for categories of text.
std::optional<std::string> category_format(const xml::El* cat) {
  if (!cat) return std::nullopt;
  const xml::El* num = cat->child("numRef");
  if (!num) num = cat->child("numLit");
  if (!num) return std::nullopt;
  const xml::El* code =
      num->name == "numRef" ? path(num, {"numCache", "formatCode"}) : num->child("formatCode");
  std::string_view text = code ? trim_c_space(code->text) : std::string_view();
  return text.empty() ? std::string("General") : std::string(text);
}

constexpr std::string_view kMarkerSymbols[] = {"circle", "dash",     "diamond", "dot",
                                               "none",   "picture",  "plus",    "square",
                                               "star",   "triangle", "x",       "auto"};

// A series' own marker: its symbol, size and colours; none when it names none of them.
std::optional<SeriesMarker> marker(const xml::El* m) {
  if (!m) return std::nullopt;
  SeriesMarker out;
  if (const std::string* sym = m->child_val("symbol"))
    for (std::string_view known : kMarkerSymbols)
      if (*sym == known) out.symbol = std::string(known);
  if (auto size = small_unsigned(m->child_val("size"), 72); size && *size >= 2)
    out.size = static_cast<std::uint8_t>(*size);
  out.fill = drawing::dml_color(path(m, {"spPr", "solidFill"}));
  out.line = drawing::dml_color(path(m, {"spPr", "ln", "solidFill"}));
  if (out.symbol.empty() && !out.size && !out.fill && !out.line) return std::nullopt;
  return out;
}

// A marker that only says what the kind draws anyway, as this program writes it: no marker
// on plain lines, stock series and radars, a size-5 circle in the series' colour on scatter
// points, and a size-7 circle in the series' colour (left to the reader for a series of none)
// outlined in white on lines with markers and scatter lines. Such a marker is not the
// series' own, so that it follows the series' colour. Lines with markers and scatter lines
// draw markers of their own accord, so their "none" is the series' own.
bool kind_marker(ChartKind kind, const Series& s) {
  const SeriesMarker& m = *s.marker;
  const bool plain = m.symbol == "none" && !m.size && !m.fill && !m.line;
  switch (kind) {
    case ChartKind::Line:
    case ChartKind::LineStacked:
    case ChartKind::Stock:
    case ChartKind::Radar:
      return plain;
    case ChartKind::Scatter:
      return m.symbol == "circle" && m.size == 5 && !m.line && m.fill == s.color;
    case ChartKind::LineMarkers:
    case ChartKind::ScatterLines:
      return m.symbol == "circle" && m.size == 7 && m.fill == s.color &&
             m.line == cellwright_model::style::Color::rgb(0xFFFFFF);
    default:
      return false;
  }
}

// A radar series' markers as its group draws them. A group of markers draws the automatic
// ones where a series names no symbol (kept as "auto", so that they are drawn and saved); a
// group of plain lines draws none but those a series names, and a filled one none at all.
void radar_marker(const xml::El& group, Series& s) {
  const std::string* style = group.child_val("radarStyle");
  const std::string_view st = style ? std::string_view(*style) : "standard";
  const bool named = s.marker && !s.marker->symbol.empty() && s.marker->symbol != "auto";
  if (st == "filled" || (st != "marker" && !named)) {
    s.marker.reset();
  } else if (!named) {
    if (!s.marker) s.marker.emplace();
    s.marker->symbol = "auto";
  }
}

// The kinds that draw a series as a line, its markers on it.
bool draws_line(ChartKind kind) {
  switch (kind) {
    case ChartKind::Line:
    case ChartKind::LineMarkers:
    case ChartKind::LineStacked:
    case ChartKind::ScatterLines:
    case ChartKind::Radar:
      return true;
    default:
      return false;
  }
}

// A series' name as the file gives it: the text its name's cache holds, or its literal name.
std::string given_name(const xml::El& ser) {
  const xml::El* tx = ser.child("tx");
  if (!tx) return {};
  if (const xml::El* v = path(tx, {"strRef", "strCache", "pt", "v"})) return v->text;
  if (const xml::El* v = tx->child("v")) return v->text;
  return {};
}

Series series(const xml::El& ser, const FileSheets* sheets) {
  Series s;
  if (const xml::El* tx = ser.child("tx")) {
    if (const xml::El* f = path(tx, {"strRef", "f"})) {
      s.name = formula_text(f->text);
      // A name whose cell cannot be followed is the text its cache kept, as a literal.
      if (unfollowable(*s.name, sheets))
        if (const xml::El* v = path(tx, {"strRef", "strCache", "pt", "v"}))
          s.name = "\"" + v->text + "\"";
    } else if (const xml::El* v = tx->child("v"))
      // A literal stays quoted, so that a name such as FY2024 is never taken for a cell
      // reference on the next save; the writer strips the pair.
      s.name = "\"" + v->text + "\"";
  }
  s.color = drawing::dml_color(path(&ser, {"spPr", "solidFill"}));
  if (!s.color) s.color = drawing::dml_color(path(&ser, {"spPr", "ln", "solidFill"}));
  if (!s.color) s.color = drawing::dml_color(path(&ser, {"marker", "spPr", "solidFill"}));
  s.categories = data_ref(ser.child("cat"), sheets);
  if (s.categories) s.category_format = category_format(ser.child("cat"));
  if (!s.categories) s.categories = data_ref(ser.child("xVal"), sheets);
  s.marker = marker(ser.child("marker"));
  auto values = data_ref(ser.child("val"), sheets);
  if (!values) values = data_ref(ser.child("yVal"), sheets);
  s.values = values.value_or(std::string());
  s.bubble_sizes = data_ref(ser.child("bubbleSize"), sheets);
  s.smooth = bool_val(ser, "smooth");
  ser.each("trendline", [&](const xml::El& t) {
    if (auto line = trendline(t)) s.trendlines.push_back(std::move(*line));
  });
  return s;
}

bool shows_values(const xml::El& el) {
  const xml::El* d = el.child("dLbls");
  return d && bool_val(*d, "showVal");
}

// Whether labels of these settings show the values: a deleted label shows nothing.
bool labels_show(const xml::El& labels) {
  return !bool_val(labels, "delete") && bool_val(labels, "showVal");
}

// Whether labels of these settings, or any point's label among them, show a category or
// series name, a percentage or a bubble size: the record's labels show values only.
bool labels_show_more(const xml::El& labels) {
  const auto more = [](const xml::El& l) {
    return !bool_val(l, "delete") && (bool_val(l, "showCatName") || bool_val(l, "showSerName") ||
                                      bool_val(l, "showPercent") || bool_val(l, "showBubbleSize"));
  };
  bool any = more(labels);
  labels.each("dLbl", [&](const xml::El& l) { any = any || more(l); });
  return any;
}

// Whether a number format element gives a format of its own: not linked to the cells and
// other than General. The written axes and labels take their cells' formats.
bool own_number_format(const xml::El* fmt) {
  if (!fmt || fmt->attr_bool("sourceLinked").value_or(false)) return false;
  const std::string* code = fmt->attr("formatCode");
  const std::string_view c = code ? trim_c_space(*code) : std::string_view();
  return !c.empty() && !plv_base::ascii::iequal(c, "General");
}

// Whether labels of these settings, or any point's label among them, show a number (a value,
// a percentage or a bubble size) in a format of their own.
bool labels_own_format(const xml::El& labels) {
  const auto own = [](const xml::El& l) {
    return !bool_val(l, "delete") &&
           (bool_val(l, "showVal") || bool_val(l, "showPercent") ||
            bool_val(l, "showBubbleSize")) &&
           own_number_format(l.child("numFmt"));
  };
  bool any = own(labels);
  labels.each("dLbl", [&](const xml::El& l) { any = any || own(l); });
  return any;
}

// Whether labels of these settings, or any point's label among them, show the texts of a range
// of cells ("Value From Cells", a switch of the labels' extension list): the record's labels
// show the points' own values.
bool labels_show_cells(const xml::El& labels) {
  const auto from_cells = [](const xml::El& l) {
    if (bool_val(l, "delete")) return false;
    const xml::El* ext_lst = l.child("extLst");
    bool shows = false;
    if (ext_lst)
      ext_lst->each("ext", [&](const xml::El& ext) {
        shows = shows || bool_val(ext, "showDataLabelsRange");
      });
    return shows;
  };
  bool any = from_cells(labels);
  labels.each("dLbl", [&](const xml::El& l) { any = any || from_cells(l); });
  return any;
}

// The label places of a file, in the order of the record's.
constexpr std::string_view kLabelPlaces[] = {"ctr", "inEnd", "inBase", "outEnd",
                                             "l",   "r",     "t",      "b"};

std::optional<LabelPlace> label_place(const std::string* text) {
  if (!text) return std::nullopt;
  for (std::size_t i = 0; i < std::size(kLabelPlaces); ++i)
    if (*text == kLabelPlaces[i]) return static_cast<LabelPlace>(i);
  return std::nullopt;
}

// Whether a label place of the file is where the record's labels of a kind are drawn: at the
// chart's own place where that fits the kind, else where the kind draws them, past the end of
// clustered bars, amid stacked bars and slices, above points. Kinds whose labels take no place
// of the file's compare with nothing.
bool drawn_label_place(ChartKind kind, std::string_view place, std::optional<LabelPlace> own) {
  if (own && label_place_fits(kind, *own)) return place == kLabelPlaces[std::size_t(*own)];
  if (kind == ChartKind::Pie) return place == "ctr" || place == "bestFit";
  const auto usual = usual_label_place(kind);
  return !usual || place == kLabelPlaces[std::size_t(*usual)];
}

// Whether labels of these settings, or any point's label among them, that show a value stand
// elsewhere than the record draws them with its own place `own`.
bool labels_placed_otherwise(const xml::El& labels, ChartKind kind, std::optional<LabelPlace> own) {
  const auto other = [&](const xml::El& l) {
    const std::string* place = l.child_val("dLblPos");
    return place && labels_show(l) && !drawn_label_place(kind, *place, own);
  };
  bool any = other(labels);
  labels.each("dLbl", [&](const xml::El& l) { any = any || other(l); });
  return any;
}

// The first place the labels that show values of a kind stand at, among those of every group
// and series, that is not where the kind draws them and fits the kind: the place the record
// keeps for the chart. A single point's place stays its own.
std::optional<LabelPlace> own_label_place(const xml::El& plot) {
  std::optional<LabelPlace> own;
  const auto take = [&](const xml::El& labels, ChartKind kind) {
    const std::string* place = labels.child_val("dLblPos");
    const auto p = label_place(place);
    if (!own && p && labels_show(labels) && !drawn_label_place(kind, *place, std::nullopt) &&
        label_place_fits(kind, *p))
      own = p;
  };
  for (const xml::El& g : plot.children) {
    const auto kind = group_kind(g);
    if (!kind) continue;
    if (const xml::El* labels = g.child("dLbls")) take(*labels, *kind);
    g.each("ser", [&](const xml::El& ser) {
      if (const xml::El* labels = ser.child("dLbls")) take(*labels, *kind);
    });
  }
  return own;
}

// Whether any label of a labels element shows otherwise than the element itself, or a text
// of its own: the record holds one switch for the whole chart.
bool point_labels_differ(const xml::El& labels) {
  const bool shown = labels_show(labels);
  bool differ = false;
  labels.each("dLbl", [&](const xml::El& l) {
    if (labels_show(l) != shown || l.child("tx")) differ = true;
  });
  return differ;
}

// Whether a point is formatted on its own, so that the written chart, which draws every point
// of a series alike (each slice of a pie in the accent of its place), shows it otherwise: a
// marker, a gap from the centre, or a fill other than `usual` (none: any fill is its own).
bool own_point_format(const xml::El& point, const std::optional<std::string>& usual,
                      const cellwright_model::style::Theme& theme) {
  if (point.child("marker") || f64_val(point, "explosion").value_or(0) > 0) return true;
  const xml::El* sp = point.child("spPr");
  if (!sp) return false;
  if (const auto fill = drawing::dml_color(sp->child("solidFill")))
    return !usual || drawing::srgb(*fill, theme) != usual;
  return sp->child("gradFill") || sp->child("pattFill") || sp->child("blipFill") ||
         sp->child("noFill");
}

// Whether a group draws lines of this kind: present and not hidden.
bool drawn_lines(const xml::El& group, std::string_view name) {
  const xml::El* lines = group.child(name);
  return lines && !path(lines, {"spPr", "ln", "noFill"});
}

// Whether a line is dashed, by a preset or by dashes of its own: the written chart dashes no
// series' line or outline.
bool dashed(const xml::El& ln) {
  if (ln.child("custDash")) return true;
  const std::string* dash = ln.child_val("prstDash");
  return dash && *dash != "solid";
}

// Whether a drawn series line is dashed, hidden or of a width the written chart does not give
// it (the default 2.25 pt, within a quarter point).
bool own_line_style(const xml::El& ser) {
  const xml::El* ln = path(&ser, {"spPr", "ln"});
  if (!ln) return false;
  if (ln->child("noFill") || dashed(*ln)) return true;
  const auto w = ln->attr_f64("w");
  return w && std::abs(*w - 28575.0) > drawing::kEmuPerPoint / 4;
}

// The kinds of bars and columns.
bool bars(ChartKind kind) {
  switch (kind) {
    case ChartKind::ColumnClustered:
    case ChartKind::ColumnStacked:
    case ChartKind::ColumnStacked100:
    case ChartKind::BarClustered:
    case ChartKind::BarStacked:
    case ChartKind::BarStacked100:
      return true;
    default:
      return false;
  }
}

// The kinds a series fills (bars, slices, areas, bubbles), whose line is their outline.
bool fills(ChartKind kind) {
  return bars(kind) || kind == ChartKind::Pie || kind == ChartKind::Doughnut ||
         kind == ChartKind::Area || kind == ChartKind::AreaStacked || kind == ChartKind::Bubble;
}

// Whether a series' outline is drawn and dashed.
bool dashed_outline(const xml::El& ser) {
  const xml::El* ln = path(&ser, {"spPr", "ln"});
  return ln && !ln->child("noFill") && dashed(*ln);
}

// Whether a series' outline is drawn in a colour or a width of its own: the written bars have
// no outline.
bool own_outline(const xml::El& ser) {
  const xml::El* ln = path(&ser, {"spPr", "ln"});
  return ln && !ln->child("noFill") &&
         (ln->attr("w") || ln->child("solidFill") || ln->child("gradFill") ||
          ln->child("pattFill"));
}

// What an axis shows that the written axes, scaled from the data in order, crossing at zero
// and labelled next to the axis in the cells' format, do not: fixed bounds (of values or
// dates), a log scale (of values), reverse order, fixed units (of values or dates), a crossing
// point, a label position, display units (of values) or a number format of its own.
// Categories and series take no bounds, units or log scale; a series axis, found only in
// 3-D, turns with the 3-D look that is named on its own.
// `written_at_max`: the written chart puts this axis at the other's maximum (a secondary value
// axis), so a crossing there is kept.
// `kept_labels`: the record keeps this axis's label position (the category axis).
void count_axis(const xml::El& axis, bool written_at_max, bool kept_labels, DroppedObjects& out) {
  const bool values = axis.name == "valAx", dates = axis.name == "dateAx";
  const xml::El* scaling = axis.child("scaling");
  if (scaling && (values || dates) && (f64_val(*scaling, "min") || f64_val(*scaling, "max")))
    ++out.chart_axis_bounds;
  if (scaling && values && f64_val(*scaling, "logBase")) ++out.chart_log_scales;
  // A hidden axis still scales the plot: reversed, it turns the plot over.
  const std::string* orientation = scaling ? scaling->child_val("orientation") : nullptr;
  if (orientation && *orientation == "maxMin" && axis.name != "serAx") ++out.chart_reversed_axes;
  const bool hidden = bool_val(axis, "delete");
  if (values || dates) {
    // The major unit steps a shown axis's labels and any axis's gridlines; the minor unit
    // steps only minor ticks (crosses when the file names none) and minor gridlines.
    const std::string* minor_ticks = axis.child_val("minorTickMark");
    // The record keeps the label step of the date axis it lays its categories on.
    const bool major = f64_val(axis, "majorUnit") && !(dates && kept_labels) &&
                       (!hidden || axis.child("majorGridlines"));
    const bool minor =
        f64_val(axis, "minorUnit") &&
        (axis.child("minorGridlines") || (!hidden && (!minor_ticks || *minor_ticks != "none")));
    if (major || minor) ++out.chart_axis_units;
  }
  // A hidden axis shows no line and no labels, so where it crosses and what its labels look
  // like shows nothing.
  if (hidden) return;
  const std::string* crosses = axis.child_val("crosses");
  if (f64_val(axis, "crossesAt") ||
      (crosses && *crosses != "autoZero" && !(written_at_max && *crosses == "max")))
    ++out.chart_axis_crossings;
  const std::string* labels = axis.child_val("tickLblPos");
  if (labels && *labels != "nextTo" && !kept_labels) ++out.chart_label_positions;
  const xml::El* units = values ? axis.child("dispUnits") : nullptr;
  if (units && (!labels || *labels != "none") &&
      (units->child("builtInUnit") || units->child("custUnit")))
    ++out.chart_display_units;
  if (own_number_format(axis.child("numFmt"))) ++out.chart_axis_formats;
}

// What a plot group's own shape differs in from the group the writer puts out for its kind:
// radars as lines with markers, pies whole, bars 150 % apart and overlapping only when
// stacked, slices from the top around a hole of half the doughnut, bubbles at full scale
// whose areas show their sizes, without the negative ones, areas and lines stacked by value. A
// setting the file leaves out is the writer's too.
void count_plot_shape(const xml::El& g, ChartKind kind, DroppedObjects& out) {
  const auto differs = [&](std::string_view name, double written) {
    const auto v = f64_val(g, name);
    return v && *v != written;
  };
  const std::string* radar = g.child_val("radarStyle");
  if (radar && *radar == "filled") ++out.chart_filled_radars;
  if (g.name == "ofPieChart") ++out.chart_split_pies;
  const bool clustered = kind == ChartKind::ColumnClustered || kind == ChartKind::BarClustered;
  if (bars(kind) && (differs("gapWidth", 150) || differs("overlap", clustered ? 0 : 100)))
    ++out.chart_bar_spacing;
  if ((kind == ChartKind::Pie || kind == ChartKind::Doughnut) &&
      (differs("firstSliceAng", 0) || (kind == ChartKind::Doughnut && differs("holeSize", 50))))
    ++out.chart_slice_layout;
  // The record stacks areas and lines by their values alone: one stacked to 100 % is written
  // stacked, its shares of each category then drawn as sums.
  const std::string* grouping = g.child_val("grouping");
  if ((kind == ChartKind::AreaStacked || kind == ChartKind::LineStacked) && grouping &&
      *grouping == "percentStacked")
    ++out.chart_full_stacks;
  const std::string* size = g.child_val("sizeRepresents");
  if (kind == ChartKind::Bubble &&
      (differs("bubbleScale", 100) || bool_val(g, "showNegBubbles") || (size && *size == "w")))
    ++out.chart_bubble_scale;
}

// Whether a group is a stock group of four series: open, high, low and close, drawn as candles.
bool stock_of_four(const xml::El& group) {
  if (group.name != "stockChart") return false;
  std::size_t n = 0;
  group.each("ser", [&](const xml::El&) { ++n; });
  return n == 4;
}

// Whether up/down bars are the candles the record draws and saves: those of a stock group of
// four series (open, high, low, close), rising white and falling dark, as the file leaves
// them to the reader, as they are saved, or within a shade of that (LibreOffice's F9F9F9 and
// 454545). Other up/down bars, or bars of a look of their own, are not kept.
bool drawn_candles(const xml::El& group, const xml::El& bars,
                   const cellwright_model::style::Theme& theme) {
  if (!stock_of_four(group)) return false;
  const auto usual = [&](std::string_view name, std::uint8_t grey) {
    const xml::El* sp = path(&bars, {name, "spPr"});
    if (!sp) return true;
    if (sp->child("gradFill") || sp->child("pattFill") || sp->child("blipFill") ||
        sp->child("noFill"))
      return false;
    const auto fill = drawing::dml_color(sp->child("solidFill"));
    const auto rgb = fill ? fill->resolve(theme) : std::nullopt;
    const auto near = [&](std::uint8_t c) { return std::abs(int(c) - int(grey)) <= 16; };
    return !rgb || (near(rgb->r) && near(rgb->g) && near(rgb->b));
  };
  return usual("upBars", 0xFF) && usual("downBars", 0x40);
}

// The axis ids the plot area's first chart group names, in its order (x or categories first).
std::vector<std::string> first_group_axis_ids(const xml::El& plot) {
  for (const xml::El& g : plot.children)
    if (group_kind(g)) return axis_ids(g);
  return {};
}

struct TitledAxes {
  const xml::El* horizontal = nullptr;
  const xml::El* vertical = nullptr;
};

// The axes whose titles the chart record holds, as x_title and y_title. With numbers across
// (a first group of scatter or bubbles) the horizontal axis is the first value axis at the
// bottom or top and the vertical one the first at the left or right; otherwise the category
// (or date) axis and the first value axis.
TitledAxes titled_axes(const xml::El& plot, ChartKind first) {
  TitledAxes out;
  if (first == ChartKind::Scatter || first == ChartKind::ScatterLines ||
      first == ChartKind::Bubble) {
    plot.each("valAx", [&](const xml::El& a) {
      const std::string* pos = a.child_val("axPos");
      if (!pos) return;
      if (!out.horizontal && (*pos == "b" || *pos == "t")) out.horizontal = &a;
      if (!out.vertical && (*pos == "l" || *pos == "r")) out.vertical = &a;
    });
    // Some writers (openpyxl among them) put both value axes at the left. The positions then
    // leave the horizontal axis undecided, and the group's axis ids, x first, tell the two
    // apart as Excel reads them; otherwise the x axis's title would stand at the left and the
    // y axis's be lost.
    if (!out.horizontal || !out.vertical) {
      const std::vector<std::string> ids = first_group_axis_ids(plot);
      const auto by_id = [&](const std::string& id) -> const xml::El* {
        const xml::El* found = nullptr;
        plot.each("valAx", [&](const xml::El& a) {
          const std::string* own = a.child_val("axId");
          if (!found && own && *own == id) found = &a;
        });
        return found;
      };
      const xml::El* x = ids.size() >= 2 ? by_id(ids[0]) : nullptr;
      const xml::El* y = ids.size() >= 2 ? by_id(ids[1]) : nullptr;
      if (x && y && x != y) {
        out.horizontal = x;
        out.vertical = y;
      }
    }
  } else {
    // The category (or date) axis the first group names: beside a secondary pair, the other
    // category axis is the hidden one of the secondary groups.
    const std::vector<std::string> ids = first_group_axis_ids(plot);
    for (const xml::El& a : plot.children) {
      if (a.name != "catAx" && a.name != "dateAx") continue;
      const std::string* id = a.child_val("axId");
      if (id && std::find(ids.begin(), ids.end(), *id) != ids.end()) {
        out.horizontal = &a;
        break;
      }
    }
    if (!out.horizontal) out.horizontal = plot.child("catAx");
    if (!out.horizontal) out.horizontal = plot.child("dateAx");
    out.vertical = plot.child("valAx");
  }
  return out;
}

// A date axis's unit named by its child `name`; Auto when it names none Excel knows.
DateUnit time_unit(const xml::El& axis, std::string_view name) {
  const std::string* unit = axis.child_val(name);
  return !unit               ? DateUnit::Auto
         : *unit == "days"   ? DateUnit::Days
         : *unit == "months" ? DateUnit::Months
         : *unit == "years"  ? DateUnit::Years
                             : DateUnit::Auto;
}

// The axis across of the first group, whose label position the record keeps: its categories
// (with their date layout), or the x values of a scatter or bubble group.
const xml::El* category_axis(const xml::El& plot, ChartKind first) {
  return titled_axes(plot, first).horizontal;
}

// The kind of a chart of these plot groups: the one group's, a combination of several, none
// without any group of a known kind.
std::optional<ChartKind> plot_kind(const xml::El& plot) {
  std::optional<ChartKind> kind;
  for (const xml::El& g : plot.children)
    if (const auto k = group_kind(g)) {
      if (kind) return ChartKind::Combo;
      kind = k;
    }
  return kind;
}

// The kind of the plot's first group (none without any).
std::optional<ChartKind> first_kind(const xml::El& plot) {
  for (const xml::El& g : plot.children)
    if (const auto k = group_kind(g)) return k;
  return std::nullopt;
}

// The kinds whose categories the record sets on tick marks when the file does: bars, lines and
// areas, alone or combined.
bool sets_on_ticks(ChartKind kind) {
  return bars(kind) || kind == ChartKind::Line || kind == ChartKind::LineMarkers ||
         kind == ChartKind::LineStacked || kind == ChartKind::Area ||
         kind == ChartKind::AreaStacked || kind == ChartKind::Combo;
}

// Whether the chart's categories stand on tick marks: the value axis that crosses the first
// group's category (or date) axis does so at the categories, and the chart is of a kind whose
// categories the record sets there.
bool categories_on_ticks(const xml::El& plot) {
  const auto kind = plot_kind(plot), first = first_kind(plot);
  if (!kind || !first || !sets_on_ticks(*kind)) return false;
  const xml::El* cat = category_axis(plot, *first);
  if (!cat || (cat->name != "catAx" && cat->name != "dateAx")) return false;
  const std::string* id = cat->child_val("axId");
  const xml::El* across = nullptr;
  plot.each("valAx", [&](const xml::El& a) {
    const std::string* other = a.child_val("crossAx");
    if (!across && id && other && *other == *id) across = &a;
  });
  const std::string* between = across ? across->child_val("crossBetween") : nullptr;
  return between && *between == "midCat";
}

bool is_axis(const xml::El& el) {
  return el.name == "valAx" || el.name == "catAx" || el.name == "dateAx" || el.name == "serAx";
}

// Whether a title takes its text from a cell: the record keeps the text the file cached.
bool linked_title(const xml::El* title) { return title && path(title, {"tx", "strRef"}); }

// What a save drops of the axes' gridlines and titles. It writes major gridlines on the
// vertical axis (when any value axis has them) and no others, so those of the category or
// horizontal axis, of a secondary value axis and every set of minor gridlines are lost (a
// hidden axis's gridlines are drawn all the same); and it writes the titles of the horizontal
// and vertical axes only, as text, so a title of any other axis is lost and one that follows a
// cell no longer does.
void count_axes(const xml::El& plot, ChartKind first, DroppedObjects& out) {
  const TitledAxes titled = titled_axes(plot, first);
  for (const xml::El& axis : plot.children) {
    if (!is_axis(axis)) continue;
    if (axis.child("majorGridlines") && &axis != titled.vertical) ++out.chart_gridlines;
    if (axis.child("minorGridlines")) ++out.chart_gridlines;
    const xml::El* title = axis.child("title");
    if (!title) continue;
    if (&axis != titled.horizontal && &axis != titled.vertical) {
      if (title_text(title)) ++out.chart_axis_titles;
    } else if (linked_title(title)) {
      ++out.chart_linked_titles;
    }
  }
}

}  // namespace

std::string rich_lines(const xml::El& rich) {
  std::string s;
  bool first = true;
  rich.each("p", [&](const xml::El& p) {
    if (!first) s += '\n';
    first = false;
    p.each("r", [&](const xml::El& r) {
      if (const xml::El* t = r.child("t")) s += t->text;
    });
  });
  return s;
}

bool unfollowable(std::string_view text, const FileSheets* sheets) {
  if (text.find("#REF!") != std::string_view::npos) return true;
  if (cellwright_formula::table_refs::workbook_name_text(text)) return false;
  if (!cellwright_formula::parser::parse_syntax(text, false)) return true;
  // Excel and LibreOffice draw what the file cached of cells on a sheet the file came
  // without; a reference to them would draw nothing.
  if (!sheets) return false;
  const auto sheet = named_sheet(text);
  return sheet && !sheets->contains(plv_base::ascii::lower(*sheet));
}

std::size_t unread_series(const xml::El& root) {
  const xml::El* plot = path(&root, {"chart", "plotArea"});
  if (!plot) return 0;
  std::size_t n = 0;
  for (const xml::El& g : plot->children)
    if (g.name.ends_with("Chart") && !group_kind(g)) g.each("ser", [&](const xml::El&) { ++n; });
  return n;
}

DroppedObjects unkept_elements(const xml::El& root, const cellwright_model::style::Theme& theme,
                               const FileSheets* sheets) {
  DroppedObjects out;
  const xml::El* plot = path(&root, {"chart", "plotArea"});
  if (!plot) return out;
  // The ranges of read series whose cells cannot be followed, held as the values their caches
  // kept: the link to the cells is lost (lost cells, #REF!, are held as Excel holds them), and
  // so are all but the innermost level of categories of several levels.
  for (const xml::El& g : plot->children) {
    if (!group_kind(g)) continue;
    g.each("ser", [&](const xml::El& ser) {
      for (const xml::El& data : ser.children)
        for (std::string_view name : {"numRef", "strRef", "multiLvlStrRef"}) {
          const xml::El* r = data.child(name);
          const xml::El* f = r ? r->child("f") : nullptr;
          if (!f) continue;
          const std::string text = formula_text(f->text);
          const xml::El* cache = cache_of(*r, name);
          if (!cache || !unfollowable(text, sheets)) continue;
          std::size_t levels = 0;
          cache->each("lvl", [&](const xml::El&) { ++levels; });
          if (text.find("#REF!") == std::string::npos || levels > 1) ++out.chart_held_ranges;
        }
    });
  }
  // The labels each read series shows in the file, against the one switch the record keeps.
  std::vector<bool> shown;
  const std::optional<LabelPlace> own_place = own_label_place(*plot);
  bool any_shown = false, points_differ = false, more_than_values = false, own_formats = false,
       from_cells = false, own_places = false, three_d = false;
  // The first group's axes, and the value axes of groups on others: the written chart puts
  // those groups on its secondary axes, their value axis at the maximum.
  std::optional<std::vector<std::string>> first_axes;
  std::vector<std::string> at_max;
  for (const xml::El& g : plot->children) {
    const auto kind = group_kind(g);
    if (!kind) continue;
    // A plot draws and lists its series by their order numbers; the record keeps them, and the
    // save numbers them, as the file lists them.
    std::optional<std::uint64_t> last_order;
    g.each("ser", [&](const xml::El& ser) {
      const auto order = small_unsigned(ser.child_val("order"), 4294967295u);
      if (!order) return;
      if (last_order && *order < *last_order) out.chart_series_orders = 1;
      last_order = order;
    });
    const std::vector<std::string> ids = axis_ids(g);
    if (!first_axes)
      first_axes = ids;
    else if (ids != *first_axes && ids.size() >= 2)
      at_max.push_back(ids[1]);
    if (drawn_lines(g, "dropLines")) ++out.chart_drop_lines;
    if (drawn_lines(g, "hiLowLines") && *kind != ChartKind::Stock) ++out.chart_high_low_lines;
    if (const xml::El* bars = g.child("upDownBars"); bars && !drawn_candles(g, *bars, theme))
      ++out.chart_up_down_bars;
    if (!g.child("upDownBars") && stock_of_four(g)) ++out.chart_plain_stocks;
    g.each("serLines", [&](const xml::El& l) {
      if (!path(&l, {"spPr", "ln", "noFill"})) ++out.chart_series_lines;
    });
    const bool round = *kind == ChartKind::Pie || *kind == ChartKind::Doughnut;
    const bool varied = round && g.child("varyColors") && bool_val(g, "varyColors");
    // A group of one series in varied colours draws each point in its own; the written chart
    // varies only the slices of pies and doughnuts.
    if (!round && bool_val(g, "varyColors")) {
      std::size_t n = 0;
      g.each("ser", [&](const xml::El&) { ++n; });
      if (n == 1) ++out.chart_varied_series;
    }
    if (g.name.ends_with("3DChart")) three_d = true;
    count_plot_shape(g, *kind, out);
    // Series a chart filter hides stand in the group's extension list, from which the user can
    // show them again; the record holds the shown series alone.
    if (const xml::El* ext_lst = g.child("extLst"))
      ext_lst->each("ext", [&](const xml::El& ext) {
        for (const xml::El& list : ext.children)
          if (list.name.starts_with("filtered") && list.name.ends_with("Series"))
            list.each("ser", [&](const xml::El&) { ++out.chart_filtered_series; });
      });
    const xml::El* group_labels = g.child("dLbls");
    if (shows_values(g)) any_shown = true;
    if (group_labels && point_labels_differ(*group_labels)) points_differ = true;
    if (group_labels && labels_show_more(*group_labels)) more_than_values = true;
    if (group_labels && labels_own_format(*group_labels)) own_formats = true;
    if (group_labels && labels_show_cells(*group_labels)) from_cells = true;
    if (group_labels && labels_placed_otherwise(*group_labels, *kind, own_place)) own_places = true;
    g.each("ser", [&](const xml::El& ser) {
      ser.each("errBars", [&](const xml::El&) { ++out.chart_error_bars; });
      const auto own = drawing::dml_color(path(&ser, {"spPr", "solidFill"}));
      // The written bars and bubbles are drawn alike above and below zero.
      const bool inverts = bars(*kind) || *kind == ChartKind::Bubble;
      const bool inverted = inverts && bool_val(ser, "invertIfNegative");
      ser.each("dPt", [&](const xml::El& pt) {
        std::optional<std::string> usual = own ? drawing::srgb(*own, theme) : std::nullopt;
        if (varied) {
          const auto idx = small_unsigned(pt.child_val("idx"), 4294967295u);
          usual = idx ? drawing::srgb(cellwright_model::style::Color::theme(
                                          static_cast<std::uint8_t>(4 + *idx % 6)),
                                      theme)
                      : std::nullopt;
        }
        // A point inverted as its series is counted with the series.
        if (own_point_format(pt, usual, theme) ||
            (inverts && !inverted && bool_val(pt, "invertIfNegative")))
          ++out.chart_point_formats;
        if (*kind == ChartKind::Bubble && bool_val(pt, "bubble3D")) three_d = true;
      });
      // Bubbles shaded as balls are drawn in 3-D; the written ones are flat.
      if (*kind == ChartKind::Bubble && bool_val(ser, "bubble3D")) three_d = true;
      if (draws_line(*kind) && own_line_style(ser)) ++out.chart_line_styles;
      if (fills(*kind) && dashed_outline(ser)) ++out.chart_outline_dashes;
      if (bars(*kind) && own_outline(ser)) ++out.chart_bar_outlines;
      if (inverted) ++out.chart_inverted_series;
      const xml::El* labels = ser.child("dLbls");
      if (shows_values(ser)) any_shown = true;
      if (labels && point_labels_differ(*labels)) points_differ = true;
      if (labels && labels_show_more(*labels)) more_than_values = true;
      if (labels && labels_own_format(*labels)) own_formats = true;
      if (labels && labels_show_cells(*labels)) from_cells = true;
      if (labels && labels_placed_otherwise(*labels, *kind, own_place)) own_places = true;
      // The written trend lines label their equation and R² in General.
      ser.each("trendline", [&](const xml::El& t) {
        if ((bool_val(t, "dispEq") || bool_val(t, "dispRSqr")) &&
            own_number_format(path(&t, {"trendlineLbl", "numFmt"})))
          ++out.chart_trendline_labels;
      });
      // The written slices stand together around the centre.
      if (round && f64_val(ser, "explosion").value_or(0) > 0) ++out.chart_exploded_series;
      shown.push_back(labels         ? labels_show(*labels)
                      : group_labels ? labels_show(*group_labels)
                                     : false);
    });
  }
  if (points_differ ||
      std::any_of(shown.begin(), shown.end(), [&](bool s) { return s != any_shown; }))
    out.chart_labels = 1;
  if (more_than_values) out.chart_label_texts = 1;
  if (own_formats) out.chart_label_formats = 1;
  if (from_cells) out.chart_label_ranges = 1;
  if (own_places) out.chart_label_places = 1;
  if (plot->child("dTable")) ++out.chart_data_tables;
  const xml::El* categories = nullptr;
  for (const xml::El& g : plot->children)
    if (const auto kind = group_kind(g)) {
      categories = category_axis(*plot, *kind);
      break;
    }
  for (const xml::El& axis : plot->children)
    if (is_axis(axis)) {
      const std::string* id = axis.child_val("axId");
      count_axis(axis,
                 axis.name == "valAx" && id &&
                     std::find(at_max.begin(), at_max.end(), *id) != at_max.end(),
                 &axis == categories, out);
    }
  for (const xml::El& g : plot->children)
    if (const auto kind = group_kind(g)) {
      count_axes(*plot, *kind, out);
      break;
    }
  // A value axis that crosses categories on their tick marks puts the first and the last
  // category at the plot's edges (an area reaches them); the written axes that cross categories
  // all cross them as the chart's first value axis does, on the tick marks or between them,
  // each category in the middle of its slot.
  const bool on_ticks = categories_on_ticks(*plot);
  plot->each("valAx", [&](const xml::El& a) {
    const std::string* between = a.child_val("crossBetween");
    const std::string* across = a.child_val("crossAx");
    if ((between && *between == "midCat") == on_ticks || !across) return;
    bool categories = false;
    for (const xml::El& other : plot->children)
      if (other.name == "catAx" || other.name == "dateAx") {
        const std::string* id = other.child_val("axId");
        categories = categories || (id && *id == *across);
      }
    if (categories) ++out.chart_axis_on_ticks;
  });
  // The written chart leaves empty cells out as gaps and plots the visible cells only. An empty
  // cells setting without a value is the format's default, zero.
  const xml::El* chart = root.child("chart");
  if (const xml::El* blanks = chart->child("dispBlanksAs")) {
    const std::string* v = blanks->attr("val");
    if (!v || *v != "gap") out.chart_blanks = 1;
  }
  if (chart->child("plotVisOnly") && !bool_val(*chart, "plotVisOnly")) out.chart_hidden_cells = 1;
  if (linked_title(chart->child("title"))) ++out.chart_linked_titles;
  if (const xml::El* legend = chart->child("legend"))
    legend->each("legendEntry", [&](const xml::El& e) {
      if (bool_val(e, "delete")) ++out.chart_legend_entries;
    });
  if (three_d) out.chart_3d = 1;
  return out;
}

namespace {

// The series of several plot groups in the order the file numbers them: a chart lists and
// colours its series by their order across the groups, so that a series on the secondary axis
// between two on the primary keeps its place (and its colour) though its group follows theirs.
// Series left without a number, or numbered twice, stay in the groups' order, and so do the
// series of a group numbered out of its own order, which a record cannot hold (named when
// left out).
void in_file_order(std::vector<Series>& series,
                   const std::vector<std::optional<std::uint64_t>>& orders,
                   const std::vector<std::size_t>& group_of) {
  std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (!orders[i]) return;
    if (i > 0 && group_of[i] == group_of[i - 1] && *orders[i] < *orders[i - 1]) return;
    keyed.emplace_back(*orders[i], i);
  }
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 1; i < keyed.size(); ++i)
    if (keyed[i].first == keyed[i - 1].first) return;
  std::vector<Series> sorted;
  sorted.reserve(series.size());
  for (const auto& [order, at] : keyed) sorted.push_back(std::move(series[at]));
  series = std::move(sorted);
}

}  // namespace

std::optional<Chart> read_chart(const xml::El& root, const FileSheets* sheets) {
  const xml::El* ch = root.child("chart");
  const xml::El* plot = ch ? ch->child("plotArea") : nullptr;
  if (!plot) return std::nullopt;
  std::vector<std::pair<const xml::El*, ChartKind>> groups;
  for (const xml::El& g : plot->children)
    if (auto k = group_kind(g)) groups.emplace_back(&g, *k);
  if (groups.empty()) return std::nullopt;
  Chart c;
  c.kind = groups.size() == 1 ? groups[0].second : ChartKind::Combo;
  c.gridlines = false;
  const std::vector<std::string> first_axes = axis_ids(*groups[0].first);
  // A group on other axes than the first group's is on the secondary axes, unless its value
  // axis is hidden: such axes only give a scatter group beside columns numbers of its own.
  const auto hidden_value_axis = [&](const std::vector<std::string>& ids) {
    if (ids.size() < 2) return false;
    bool hidden = false;
    plot->each("valAx", [&](const xml::El& a) {
      const std::string* id = a.child_val("axId");
      if (id && *id == ids[1]) hidden = bool_val(a, "delete");
    });
    return hidden;
  };
  // Each series' order number and plot group.
  std::vector<std::optional<std::uint64_t>> orders;
  std::vector<std::size_t> group_of;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const xml::El* g = groups[gi].first;
    const ChartKind kind = groups[gi].second;
    const std::vector<std::string> ids = axis_ids(*g);
    const bool secondary = gi > 0 && ids != first_axes && !hidden_value_axis(ids);
    if (shows_values(*g)) c.data_labels = true;
    g->each("ser", [&](const xml::El& ser) {
      Series s = series(ser, sheets);
      // Each series of a combination names its kind, the first group's too, so that a save
      // writes every series in the group it came from.
      if (groups.size() > 1) s.kind = kind;
      if (kind == ChartKind::Radar) radar_marker(*g, s);
      if (s.marker && kind_marker(kind, s)) s.marker.reset();
      // A marker's fill stands for the series' colour only where markers alone draw it: a
      // line keeps its marker with that fill, and the line itself stays as the file left it
      // (automatic), not in the marker's colour.
      if (s.marker && s.marker->fill && draws_line(kind) &&
          !drawing::dml_color(path(&ser, {"spPr", "solidFill"})) &&
          !drawing::dml_color(path(&ser, {"spPr", "ln", "solidFill"})))
        s.color.reset();
      s.secondary = secondary;
      if (shows_values(ser)) c.data_labels = true;
      c.series.push_back(std::move(s));
      orders.push_back(small_unsigned(ser.child_val("order"), 4294967295u));
      group_of.push_back(gi);
    });
  }
  in_file_order(c.series, orders, group_of);
  plot->each("valAx", [&](const xml::El& a) {
    if (a.child("majorGridlines")) c.gridlines = true;
  });
  c.label_place = own_label_place(*plot);
  c.categories_on_ticks = categories_on_ticks(*plot);
  if (const xml::El* cat = category_axis(*plot, groups[0].second)) {
    const std::string* labels = cat->child_val("tickLblPos");
    // A hidden axis shows no labels.
    c.category_labels = bool_val(*cat, "delete") ? TickLabels::None
                        : !labels                ? TickLabels::NextTo
                        : *labels == "low"       ? TickLabels::Low
                        : *labels == "high"      ? TickLabels::High
                        : *labels == "none"      ? TickLabels::None
                                                 : TickLabels::NextTo;
    if (cat->name == "valAx") {
      // Numbers across: no categories to lay out.
    } else if (cat->name == "dateAx") {
      c.category_axis = CategoryAxis::Date;
      c.date_unit = time_unit(*cat, "baseTimeUnit");
      if (const auto major = f64_val(*cat, "majorUnit"); major && *major > 0) {
        c.date_major = major;
        c.date_major_unit = time_unit(*cat, "majorTimeUnit");
      }
    } else if (!bool_val(*cat, "auto")) {
      // Categories shown as text whatever they hold: an axis that does not ask for dates where
      // the categories are dates (as Excel and LibreOffice write it) leaves them text.
      c.category_axis = CategoryAxis::Text;
    }
  }
  const auto [horizontal, vertical] = titled_axes(*plot, groups[0].second);
  if (horizontal) c.x_title = title_text(horizontal->child("title"));
  if (vertical) c.y_title = title_text(vertical->child("title"));
  if (const xml::El* legend = ch->child("legend")) {
    const std::string* pos = legend->child_val("legendPos");
    const std::string_view p = pos ? std::string_view(*pos) : "r";
    c.legend = p == "b"   ? LegendPos::Bottom
               : p == "t" ? LegendPos::Top
               : p == "l" ? LegendPos::Left
                          : LegendPos::Right;
  } else {
    c.legend = LegendPos::None;
  }
  const xml::El* title = ch->child("title");
  c.title = title_text(title);
  // A title without a text element is the automatic one: a chart of one named series shows the
  // series' name, as no title draws it; a pie or doughnut of several, which draws its first
  // series alone, shows that series' name as the file gives it; any other chart (one of a
  // single series without a name among them) the words Excel and LibreOffice show there.
  if (title && !title->child("tx") && (c.series.size() != 1 || !c.series[0].name)) {
    const bool round = c.kind == ChartKind::Pie || c.kind == ChartKind::Doughnut;
    const xml::El* first = round ? groups[0].first->child("ser") : nullptr;
    const std::string name = first ? given_name(*first) : std::string();
    c.title = name.empty() ? std::string(kAutoTitle) : name;
  }
  // A chart of one series whose automatic title (the series' name) is deleted shows none: an
  // empty title says so, where no title would draw the series' name.
  if (!title && c.series.size() == 1 && bool_val(*ch, "autoTitleDeleted")) c.title = std::string();
  c.style =
      static_cast<std::uint32_t>(small_unsigned(root.child_val("style"), 4294967295u).value_or(2));
  if (const xml::El* name = path(&root, {"pivotSource", "name"})) {
    std::string_view p = trim_c_space(name->text);
    if (!p.empty()) c.pivot = std::string(p);
  }
  return c;
}

}  // namespace cellwright_xlsx::chart
