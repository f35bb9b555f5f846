#include "plv_pptx_mac_mcp/charts.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/check.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_mac_mcp/chartops.h"
#include "plv_pptx_mac_mcp/paths.h"
#include "plv_pptx_mac_mcp/recipes.h"
#include "plv_pptx_mac_mcp/shown.h"
#include "plv_pptx_mac_mcp/wire.h"
#include "plv_pptx_scene/parts.h"

namespace plv_pptx_mac_mcp::charts {
using bridge::BridgeError;
using bridge::Result;

namespace {

constexpr std::uintmax_t kMaxDocumentFile = 1u << 20;

const char* const kPlacementKeys[] = {"slide_id", "index", "x", "y", "w", "h"};

struct Section {
  const char* name;
  const char* tool_text;
  bool list;
};
const Section kSections[] = {
    {"setup", "setup_chart_type", false},
    {"house_style", "apply_house_style", false},
    {"style_series", "style_series (its series list)", true},
    {"axes", "configure_axes (its axes list)", true},
    {"axis_breaks", "manage_axis_breaks, one entry per break (action defaults to add)", true},
    {"furniture", "set_chart_furniture", false},
    {"number_formats", "format_numbers, one entry per call", true},
    {"annotations", "manage_annotations, one entry per annotation (action defaults to add)", true},
    {"text_boxes", "manage_text_boxes, one entry per box (action defaults to add)", true},
    {"layout", "set_layout", false},
};

const Value* member(const Value& v, const char* key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

Value copy_or_null(const Value& v, const char* key) {
  const Value* m = member(v, key);
  return m ? *m : Value();
}

std::string string_or(const Value& v, const char* key, std::string fallback = {}) {
  const Value* m = member(v, key);
  return m && m->is_string() ? m->get<std::string>() : fallback;
}

Value typed_items(const char* a, const char* b) {
  Value t = Value::array();
  t.push_back(Value(a));
  t.push_back(Value(b));
  Value v = Value::object();
  v["type"] = std::move(t);
  return v;
}

Value array_of(Value items, std::optional<std::uint64_t> min_items, std::uint64_t max_items,
               const char* description = nullptr) {
  Value v = Value::object();
  v["type"] = "array";
  if (description) v["description"] = description;
  if (min_items) v["minItems"] = *min_items;
  v["maxItems"] = max_items;
  v["items"] = std::move(items);
  return v;
}

Value open_object(const char* description = nullptr) {
  Value v = Value::object();
  v["type"] = "object";
  if (description) v["description"] = description;
  return v;
}

Value chart_ref_only() {
  Value p = Value::object();
  p["chart_ref"] = chart_ref();
  return tools::obj(std::move(p), {"chart_ref"});
}

tools::Spec spec(std::string_view name, std::string_view title, tools::Handler handler,
                 std::uint8_t effect, Value schema, std::string description) {
  tools::Spec s;
  s.handler = handler;
  s.description = std::move(description);
  s.input_schema = std::move(schema);
  s.name = name;
  s.title = title;
  s.effect = effect;
  return s;
}

Result<Value> answer_of(bridge::Addin& addin, std::string_view op, const Value& args) {
  auto answer = addin.call(op, args);
  if (!answer.ok()) return answer.error();
  auto good = bridge::result_of(std::move(answer.value()));
  if (!good.ok()) return good.error();
  return tools::cleaned(std::move(good.value()));
}

std::string not_drawn(const std::string& type) {
  return "the add-in's native engine does not draw " + type +
         " charts yet; describe_chart_types lists the ones it draws. Nothing changed.";
}

Value create_schema() {
  Value p = Value::object();
  Value types = Value::array();
  for (const auto& t : chart_types()) types.push_back(Value(t.type));
  Value type = Value::object();
  type["type"] = "string";
  type["enum"] = std::move(types);
  type["description"] = "Chart type; see describe_chart_types for the ones drawn natively";
  p["type"] = std::move(type);
  p["title"] = tools::string("Title", 2000);
  p["subtitle"] = tools::string("Subtitle", 2000);
  p["footnote"] = tools::string("Footnote", 2000);
  p["categories"] = array_of(typed_items("string", "number"), 1, 1000);
  Value sp = Value::object();
  sp["name"] = tools::string("Series name", 500);
  sp["values"] = array_of(typed_items("number", "null"), std::nullopt, 1000);
  sp["color"] = tools::string("Series colour #RRGGBB", 32);
  p["series"] = array_of(tools::obj(std::move(sp), {"name", "values"}), 1, 100,
                         "One entry per data series, each a full data row against categories.");
  p["colors"] = array_of(tools::string("#RRGGBB", 32), std::nullopt, 100);
  p["slide_id"] = tools::int_("Slide id from inspect_document", 1, 2147483647);
  p["index"] = tools::int_("Slide number from 1", 1, 100000);
  p["recipe"] = recipes::property();
  p = box_props(std::move(p));
  for (const auto& s : kSections) {
    std::string d = "Optional, applied after the create in this order: the arguments of " +
                    std::string(s.tool_text) + ".";
    if (s.list) {
      Value item = Value::object();
      item["type"] = "object";
      item["additionalProperties"] = true;
      p[s.name] = array_of(std::move(item), std::nullopt, 100, d.c_str());
    } else {
      Value o = open_object(d.c_str());
      o["additionalProperties"] = true;
      p[s.name] = std::move(o);
    }
  }
  return tools::obj(std::move(p), {});
}

}  // namespace

Value chart_ref() {
  Value v = Value::object();
  v["type"] = "string";
  v["description"] = "A chart_ref pptcom:<id> from list_charts, inspect_slide or create_chart";
  v["minLength"] = 8;
  v["maxLength"] = 200;
  return v;
}

Value box_props(Value properties) {
  if (!properties.is_object()) return properties;
  properties["x"] = tools::num("Left of the chart on the slide, points");
  properties["y"] = tools::num("Top, points");
  properties["w"] = tools::size("Width, points");
  properties["h"] = tools::size("Height, points");
  return properties;
}

const std::vector<ChartType>& chart_types() {
  static const std::vector<ChartType> table = [] {
    std::vector<ChartType> out;
    for (const auto& k : plv_pptx_engine::document::kChartKinds)
      out.push_back({k.category.data(), k.type.data(), k.label.data()});
    return out;
  }();
  return table;
}

bool natively_drawn(std::string_view type) {
  // The templates never change while the process runs: judge each type once.
  static std::mutex lock;
  static std::map<std::string, bool, std::less<>> known;
  std::lock_guard<std::mutex> guard(lock);
  auto it = known.find(type);
  if (it != known.end()) return it->second;
  auto doc = plv_pptx_engine::document::document_for(type);
  bool drawn = doc && plv_pptx_engine::chart::drawable(*doc);
  if (known.size() < 64) known.emplace(std::string(type), drawn);
  return drawn;
}

std::vector<tools::Spec> specs() {
  std::vector<tools::Spec> out;
  {
    Value p = Value::object();
    p["presentation"] = tools::presentation();
    out.push_back(spec("list_charts", "List charts", tools::BridgeOperation{"ListCharts"}, 0,
                       tools::obj(std::move(p), {}),
                       "Every Plotvane chart in the presentation: chart_ref, slide_id, "
                       "slide_index, shape_id, chart_type, orientation, series count and its box "
                       "in points."));
  }
  out.push_back(spec("describe_chart_types", "Describe chart types",
                     tools::LocalFunction{&describe_chart_types}, 0,
                     tools::obj(Value::object(), {}),
                     "The chart types, with natively_drawn: whether this add-in's native engine "
                     "draws them. Only those can be created or set here."));
  out.push_back(spec(
      "create_chart", "Create chart", tools::LocalFunction{&create_chart}, 1, create_schema(),
      "Create a finished chart in ONE call on a slide of the active presentation: type, "
      "categories and series (each a full row of values against categories), or a recipe "
      "(get_recipe) with your categories and series, optional title, subtitle, footnote and "
      "colors, plus the styling sections (setup, house_style, style_series, axes, axis_breaks, "
      "furniture, number_formats, annotations, text_boxes, layout: each takes the arguments of "
      "the tool it names), placed in the box x, y, w, h (points; default the slide's content "
      "area under its title, centred at its natural size on a blank layout) on slide_id or "
      "index (default the slide in view). The chart is native PowerPoint shapes the user can "
      "edit with the Plotvane toolbar; one undo entry, and nothing changes if any section is "
      "refused. Returns chart_ref."));
  out.push_back(spec("get_chart_state", "Get chart state", tools::LocalFunction{&get_chart_state},
                     0, chart_ref_only(),
                     "FEEDBACK LOOP (cheapest, no pixels): what is configured: chartType, "
                     "orientation, title, subtitle, footnote, categories, series with values "
                     "(hidden true on one the chart does not draw; drawnAs, what it is drawn "
                     "as: bar, line, area, slice or point, null when nothing; axis, the side of "
                     "the value axis it is drawn against; color, the colour its bars, line, "
                     "area, slice or point are drawn in; pointColors, each category and color, "
                     "for its bars drawn in a colour of their own), colors, legend (visible, "
                     "true only where the chart draws it; position) and canvas; and what is "
                     "drawn: the legend's entries (text, series, color, in the order they "
                     "stand), totals (each as its bar or label "
                     "shows it; a waterfall's total column with its color), data labels "
                     "(series, category, text as drawn; a waterfall's floating columns among "
                     "them), axes (side, tick labels left to right and "
                     "bottom to top, title, gridlines, a value axis's min and max), axis breaks "
                     "(each break drawn: id, domainStart, domainEnd, gapPixels, style, "
                     "coverageMode), annotations "
                     "(kind, from, to, label text as drawn), text boxes (id, text), a bubble "
                     "chart's size key (title, labels; null when none is drawn) and direct labels "
                     "at the lines' ends (series, label). "
                     "Use to confirm an edit registered."));
  out.push_back(spec("get_chart_data", "Get chart data", tools::LocalFunction{&get_chart_data}, 0,
                     chart_ref_only(),
                     "The chart's FULL data document as JSON under chart_data (chartType, "
                     "seriesData grid, furniture, axes, colors, annotations, canvas): the "
                     "authoritative config, to hand-edit and pass back with set_chart_data. Do "
                     "not retype chart data from a picture."));
  {
    Value p = Value::object();
    p["chart_ref"] = chart_ref();
    p["chart_data"] = open_object("A whole chart document");
    p["chart_data_path"] = tools::string("Absolute path of a .json chart document", 1024);
    out.push_back(spec("set_chart_data", "Set chart data", tools::LocalFunction{&set_chart_data}, 1,
                       tools::obj(std::move(p), {"chart_ref"}),
                       "Replace a chart's whole document (the chart_data shape get_chart_data "
                       "returns) as one undoable edit. A document the native engine cannot draw "
                       "is refused with not_supported_natively and the chart is unchanged. Pass "
                       "a large document by path with chart_data_path (a .json in your user "
                       "folder)."));
  }
  {
    Value p = Value::object();
    p["chart_ref"] = chart_ref();
    p["file_path"] = tools::string("Absolute .png path", 1024);
    p["scale_factor"] = tools::int_("Pixels per CSS pixel (default 2)", 1, 8);
    out.push_back(spec("export_chart_png", "Export chart PNG",
                       tools::LocalFunction{&export_chart_png}, 0,
                       tools::obj(std::move(p), {"chart_ref"}),
                       "Export the chart as PowerPoint draws it to a PNG (file_path in your user "
                       "folder, else a temp file). Returns png_path and pixel width and "
                       "height."));
  }
  {
    Value p = Value::object();
    p["chart_ref"] = chart_ref();
    p["max_edge"] = tools::int_("Longest edge in pixels", 128, 2048);
    p["inline"] = tools::boolean("Return the image inline (default true)");
    out.push_back(spec("render_chart_preview", "Render chart preview",
                       tools::LocalFunction{&render_chart_preview}, 0,
                       tools::obj(std::move(p), {"chart_ref"}),
                       "FEEDBACK LOOP (visual truth, MOST EXPENSIVE: an inline image costs many "
                       "tokens). Try get_chart_state first. Returns the chart as PowerPoint "
                       "draws it, max_edge pixels on its longest side (default 640); "
                       "inline=false returns png_path only."));
  }
  {
    Value p = Value::object();
    p["chart_ref"] = chart_ref();
    p["slide_id"] =
        tools::int_("The chart's slide (a check; charts stay on their slide)", 1, 2147483647);
    p = box_props(std::move(p));
    out.push_back(spec("place_chart", "Place chart", tools::BridgeOperation{"PlaceChart"}, 1,
                       tools::obj(std::move(p), {"chart_ref"}),
                       "Move and size a chart on its slide to the box x, y, w, h in points "
                       "(default: the slide's content area under its title). The chart is laid "
                       "out anew at that size (text stays its size), as one undo entry."));
  }
  {
    Value p = Value::object();
    p["chart_ref"] = chart_ref();
    p["chart_refs"] = array_of(chart_ref(), 2, 50);
    out.push_back(spec("link_scale", "Link scale", tools::LocalFunction{&link_scale}, 1,
                       tools::obj(std::move(p), {}),
                       "Give charts one value scale so their bars compare: chart_refs (two or "
                       "more), or chart_ref alone to link it with the other charts on its "
                       "slide."));
  }
  out.push_back(spec("unlink_scale", "Unlink scale", tools::BridgeOperation{"UnlinkScale"}, 1,
                     chart_ref_only(), "Give a linked chart its own value scale again."));
  {
    Value tool_names = Value::array();
    for (const auto& op : chartops::operations()) tool_names.push_back(Value(op.tool));
    tool_names.push_back(Value("set_property"));
    Value tool = Value::object();
    tool["type"] = "string";
    tool["enum"] = std::move(tool_names);
    Value ip = Value::object();
    ip["tool"] = std::move(tool);
    ip["args"] = open_object();
    Value p = Value::object();
    p["chart_ref"] = chart_ref();
    p["ops"] = array_of(tools::obj(std::move(ip), {"tool"}), 1, 100);
    out.push_back(spec("apply_chart_ops", "Apply chart ops", tools::LocalFunction{&apply_chart_ops},
                       1, tools::obj(std::move(p), {"chart_ref", "ops"}),
                       "Apply several mutations to ONE chart in a single call, in the order "
                       "given, as one undo entry. Each entry is { tool, args }; args inherit "
                       "chart_ref. Steps: the chart tools listed in the enum, and set_property "
                       "{path, value} (one value of the chart document by dotted path, as "
                       "get_chart_data shows it). The first error stops the batch with the chart "
                       "unchanged."));
  }
  return out;
}

ToolResult as_result(const Result<Value>& r) {
  return r.ok() ? ToolResult::json(r.value()) : ToolResult::from_error(r.error());
}

ToolResult describe_chart_types(bridge::Addin&, const Value&) {
  Value entries = Value::array();
  Value missing = Value::array();
  for (const auto& t : chart_types()) {
    bool drawn = natively_drawn(t.type);
    Value e = Value::object();
    e["type"] = t.type;
    e["label"] = t.label;
    e["category"] = t.category;
    e["natively_drawn"] = drawn;
    entries.push_back(std::move(e));
    if (!drawn) missing.push_back(Value(t.type));
  }
  Value out = Value::object();
  out["chart_types"] = std::move(entries);
  out["not_supported_natively"] = std::move(missing);
  out["note"] =
      "create_chart and set_chart_data take only the types with natively_drawn true; others are "
      "refused with not_supported_natively and nothing changes.";
  return ToolResult::json(out);
}

Result<Built> build_document(const Value& args) {
  const Value* recipe = member(args, "recipe");
  const bool from_recipe = recipe && recipe->is_string();
  const std::string op = from_recipe ? "recipe" : "create";
  if (!from_recipe) {
    if (!member(args, "type") || !member(args, "categories") || !member(args, "series"))
      return BridgeError("invalid_args",
                         "create_chart needs type, categories and series, or a recipe");
    const std::string type = string_or(args, "type");
    if (!natively_drawn(type)) return BridgeError("not_supported_natively", not_drawn(type));
  }
  Value content = args;
  for (const char* k : kPlacementKeys) content.erase(k);
  for (const auto& s : kSections) content.erase(s.name);
  auto made = chartops::run(op, Value::object(), content);
  if (!made.ok()) return made.error();
  if (!made.value().chart)
    return BridgeError("chart_op_refused", "create gave no document; nothing changed");
  Value document = std::move(*made.value().chart);
  const std::string type = string_or(document, "chartType");
  auto tmpl = plv_pptx_engine::document::document_for(type);
  if (!tmpl || !natively_drawn(type)) return BridgeError("not_supported_natively", not_drawn(type));
  const Value* canvas = member(document, "canvas");
  const Value* cw = canvas ? member(*canvas, "width") : nullptr;
  const Value* ch = canvas ? member(*canvas, "height") : nullptr;
  bool canvas_ok = cw && ch && cw->is_number() && ch->is_number() && cw->get<double>() > 0 &&
                   ch->get<double>() > 0;
  if (!canvas_ok && document.is_object()) document["canvas"] = copy_or_null(*tmpl, "canvas");
  auto outcome = chartops::run_steps(std::move(document), chartops::styling_steps(args));
  if (!outcome.ok()) return outcome.error();
  Value steps = Value::array();
  Value first = Value::object();
  first["step"] = "create";
  first["result"] = made.value().result;
  steps.push_back(std::move(first));
  for (const auto& r : outcome.value().results) steps.push_back(r);
  if (auto bounds = plv_pptx_engine::model::bounds_problem(outcome.value().document);
      !bounds.ok()) {
    return BridgeError("not_supported_natively", bounds.error() + "; nothing changed");
  }
  if (!plv_pptx_engine::chart::drawable(outcome.value().document)) {
    return BridgeError("not_supported_natively",
                       "the styling sections give a chart the native engine does not draw yet; "
                       "nothing changed");
  }
  return Built{std::move(outcome.value().document), std::move(steps)};
}

ToolResult create_chart(bridge::Addin& bridge, const Value& args) {
  auto built = build_document(args);
  if (!built.ok()) return ToolResult::from_error(built.error());
  Value call = Value::object();
  call["document"] = built.value().document;
  for (const char* k : kPlacementKeys)
    if (const Value* v = member(args, k)) call[k] = *v;
  Value kept = Value::array();
  for (const auto& s : built.value().steps) {
    const Value* r = member(s, "result");
    if (r && r->is_object() && !r->empty()) kept.push_back(s);
  }
  auto answer = answer_of(bridge, "CreateChart", call);
  if (!answer.ok()) return as_result(answer);
  Value out = Value::object();
  for (const char* k : {"chart_ref", "slide_id", "slide_index", "shape_id", "box", "shapes"})
    out[k] = copy_or_null(answer.value(), k);
  out["steps"] = std::move(kept);
  out["ready"] = true;
  return as_result(out);
}

namespace {
// The helper's answer for a chart's document: the document and the parts
// its session drew.
Result<Value> document_answer(bridge::Addin& bridge, const std::string& ref) {
  Value args = Value::object();
  args["chart_ref"] = ref;
  return answer_of(bridge, "GetChartDocument", args);
}
}  // namespace

Result<Value> doc_of(bridge::Addin& bridge, const std::string& ref) {
  auto answer = document_answer(bridge, ref);
  if (!answer.ok()) return answer.error();
  return copy_or_null(answer.value(), "document");
}

std::optional<std::string> title_text(const Value& document, const char* key) {
  const Value* t = member(document, key);
  if (!t || !t->is_object()) return std::nullopt;
  const Value* visible = member(*t, "visible");
  const Value* text = member(*t, "text");
  if (!visible || !visible->is_boolean() || !visible->get<bool>() || !text || !text->is_string())
    return std::nullopt;
  std::string plain;
  bool in_tag = false;
  std::string tag;
  for (char c : text->get_ref<const std::string&>()) {
    if (in_tag) {
      if (c != '>') {
        tag += c;
        continue;
      }
      in_tag = false;
      // The chart draws a new line at a line break and at each further
      // line block: read back without it, a title of two lines would run
      // its words together.
      const std::string name = plv_base::ascii::lower(tag.substr(0, tag.find_first_of(" /\t")));
      const bool breaks = name == "br" || (name == "div" && !plain.empty() && plain.back() != '\n');
      if (breaks) plain += '\n';
    } else if (c == '<') {
      in_tag = true;
      tag.clear();
    } else if (c != '>') {
      plain += c;
    }
  }
  auto replace_all = [](std::string s, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
      s.replace(at, from.size(), to);
      at += to.size();
    }
    return s;
  };
  plain = replace_all(std::move(plain), "&lt;", "<");
  plain = replace_all(std::move(plain), "&gt;", ">");
  plain = replace_all(std::move(plain), "&amp;", "&");
  return std::string(plv_base::utf8::trim_white_space(plain));
}

// The text a scene element shows, empty for none.
std::string shown_text(const plv_pptx_scene::Element& e) {
  return e.text ? e.text->content : std::string();
}

// The index a part's id spells in full, such as the place of
// "axisLabel-left-3"; nothing for other text.
std::optional<std::size_t> index_text(std::string_view digits) {
  std::size_t n = 0;
  const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (err != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// A category's name from the state's category list, null past its end.
Value category_name(const Value& categories, const Value* index) {
  if (!index || !index->is_number()) return Value();
  const double i = index->get<double>();
  if (!(i >= 0) || i >= static_cast<double>(categories.size()) || i != std::floor(i))
    return Value();
  return categories[static_cast<std::size_t>(i)];
}

// The names of the series the chart draws, by the engine's index: every
// row of the grid after the first, a row that is no list (which the state's
// series skip) unnamed.
Value drawn_series_names(const Value& document) {
  Value names = Value::array();
  const Value* grid = member(document, "seriesData");
  if (!grid || !grid->is_array()) return names;
  for (std::size_t r = 1; r < grid->size(); ++r) {
    const Value& row = (*grid)[r];
    names.push_back(row.is_array() && !row.empty() ? row[0] : Value());
  }
  return names;
}

// Name `s` of a list of names, null past its end.
Value series_name(const Value& names, std::optional<std::size_t> s) {
  return s && *s < names.size() ? names[*s] : Value();
}

// The colour a paint shows, null for none.
Value colour_of(const std::optional<plv_pptx_scene::Paint>& paint) {
  return paint && paint->rgb_text ? Value(*paint->rgb_text) : Value();
}

// The legend's entries as drawn, in the order they stand: each text, the
// series it stands for and the colour of the mark beside it. A line (line
// and area charts, a combo's line series) shows the series' own colour
// where the swatch under it is a tint; a swatch without a fill shows its
// outline.
Value legend_entries(const plv_pptx_scene::Scene& scene, const Value& names) {
  struct Mark {
    Value line, fill, outline, marker;
  };
  std::map<std::size_t, Mark> marks;
  std::vector<std::pair<std::size_t, std::string>> texts;
  for (const auto& e : scene.elements) {
    if (!e.visible) continue;
    const auto dash = e.id.rfind('-');
    if (dash == std::string::npos || !e.id.starts_with("legend")) continue;
    const auto s = index_text(std::string_view(e.id).substr(dash + 1));
    if (!s) continue;
    const std::string_view what = std::string_view(e.id).substr(0, dash);
    Mark& m = marks[*s];
    if (what == "legendText" && e.text) texts.emplace_back(*s, shown_text(e));
    if (what == "legendLine") m.line = colour_of(e.stroke);
    if (what == "legendIcon") {
      m.fill = colour_of(e.fill);
      m.outline = colour_of(e.stroke);
    }
    if (what == "legendMarker") m.marker = colour_of(e.fill);
  }
  Value entries = Value::array();
  for (auto& [s, text] : texts) {
    const Mark& m = marks[s];
    Value one = Value::object();
    one["text"] = std::move(text);
    one["series"] = series_name(names, s);
    one["color"] = !m.line.is_null()      ? m.line
                   : !m.fill.is_null()    ? m.fill
                   : !m.outline.is_null() ? m.outline
                                          : m.marker;
    entries.push_back(std::move(one));
  }
  return entries;
}

// The state's series row of each grid row after the first (null for a grid
// row that is no list): the state's series skip those rows, the engine
// counts every one.
std::vector<Value*> state_rows(Value& state, const Value& document) {
  std::vector<Value*> rows;
  const Value* grid = member(document, "seriesData");
  Value& series = state["series"];
  for (std::size_t r = 1, kept = 0; grid && grid->is_array() && r < grid->size(); ++r)
    rows.push_back((*grid)[r].is_array() && kept < series.size() ? &series[kept++] : nullptr);
  return rows;
}

// Whether series `s` of a combination chart is drawn as a line.
bool combo_line(const plv_pptx_engine::model::Chart& chart, std::size_t s) {
  return chart.combo && s < chart.combo->is_line.size() && chart.combo->is_line[s];
}

// Each series' colour as drawn, "color": the legend's colour for it, or the
// palette's where the legend lists none (a series added without a colour);
// and the bars it draws in another colour (one bar picked out, a sheet
// cell's colour, a waterfall column's override), each as {category, color}
// under "pointColors". Lines, areas and slices draw in their series'
// colour; a scatter chart's rows are points, coloured by group, and a bar
// Mekko's width row and a hidden series draw nothing, so they have none.
void add_series_colours(Value& state, const Value& document,
                        const plv_pptx_engine::model::Chart& chart) {
  using plv_pptx_engine::model::Stacking;
  if (chart.scatter) return;
  const std::vector<Value*> rows = state_rows(state, document);
  const bool waterfall = chart.stacking == Stacking::Waterfall;
  const plv_pptx_engine::bar::SegmentColours colours(chart);
  const Value& categories = state["categories"];
  const auto waterfall_columns = waterfall ? plv_pptx_engine::bar::waterfall_columns(chart)
                                           : std::vector<plv_pptx_engine::bar::WfColumn>{};
  for (std::size_t s = 0; s < rows.size() && s < chart.values.size(); ++s) {
    if (!rows[s] || plv_pptx_engine::details::series_hidden(document, s)) continue;
    if (chart.mekko_widths && s == 0) continue;
    const bool line = combo_line(chart, s);
    // Bars take their series' colour from the bar rules, every other mark
    // (and a waterfall's floating columns) from the legend or the palette.
    const bool bars = !chart.pie && !chart.area && !chart.line_like && !line;
    const std::string own = bars && !waterfall ? plv_pptx_engine::bar::series_colour(chart, s)
                                               : plv_pptx_engine::paint::series_colour(document, s);
    Value& row = *rows[s];
    // "spreadsheet" stands for the colour of each bar's cell.
    row["color"] = own == "spreadsheet" ? Value() : Value(own);
    if (!bars) continue;
    Value points = Value::array();
    auto note = [&](std::size_t p, const std::string& colour) {
      if (colour == own) return;
      Value one = Value::object();
      one["category"] = p < categories.size() ? categories[p] : Value();
      one["color"] = colour;
      points.push_back(std::move(one));
    };
    if (waterfall) {
      for (std::size_t c = 0; c < waterfall_columns.size(); ++c) {
        // A total column draws its own colour, and its series' parts only
        // when it shows its segments.
        const auto& column = waterfall_columns[c];
        if (column.is_total && !column.show_segments) continue;
        for (const auto& [at, amount] : column.is_total ? column.carried : column.segments)
          if (at == s && amount != 0)
            note(c, plv_pptx_engine::bar::waterfall_series_colour(chart, c, s));
      }
    } else {
      // A blank or zero cell draws no bar.
      for (std::size_t p = 0; p < chart.values[s].size(); ++p)
        if (!chart.blanks[s][p] && chart.values[s][p] != 0) note(p, colours.at(chart, p, s));
    }
    if (!points.empty()) row["pointColors"] = std::move(points);
  }
}

// The side a value axis stands on, found by its place in the document it
// belongs to (the chart model's own copy, whose axes the model's accessors
// point into); `fallback` when it is none of the four.
std::string axis_side(const Value& document, const Value* axis, std::string_view fallback) {
  const Value* axes = member(document, "axes");
  for (const char* side : {"left", "right", "bottom", "top"})
    if (axis && axes && member(*axes, side) == axis) return side;
  return std::string(fallback);
}

// The side the categories stand on: down the left of a horizontal chart,
// along the bottom of an upright one, whatever axis the document keeps
// there (an upright chart's document turned by a write of its orientation
// alone keeps its value axis under "left"); a scatter chart's x axis along
// the bottom is a value axis, so it has none.
std::string_view category_side(const plv_pptx_engine::model::Chart& chart) {
  if (chart.scatter || chart.pie) return {};
  return chart.horizontal ? "left" : "bottom";
}

// What each series is drawn as, "drawnAs" ("bar", "line", "area", "slice",
// "point"; null for one that draws nothing), and the side of the value axis
// it is drawn against, "axis": a combination chart's lines bound to the
// second value axis stand against that one. The kind comes from the marks
// drawn, else from the document where a series draws no mark the parts
// carry. A scatter chart's rows are its points, each in the colour its
// marker is drawn in (an outline for a hollow bubble).
void add_series_marks(Value& state, const Value& document,
                      const plv_pptx_engine::model::Chart& chart,
                      const plv_pptx_scene::Scene* scene) {
  std::map<std::size_t, std::string> kinds;
  std::map<std::size_t, Value> points;
  bool marked = false;
  const std::vector<plv_pptx_scene::Element> none;
  for (const auto& e : scene ? scene->elements : none) {
    if (!e.visible || e.text) continue;
    const std::string_view id = e.id;
    if (id.starts_with("point-")) {
      const auto dash = id.find('-', 6);
      const auto at = index_text(id.substr(6, dash == std::string_view::npos ? id.npos : dash - 6));
      if (at)
        points.emplace(*at, !colour_of(e.fill).is_null() ? colour_of(e.fill) : colour_of(e.stroke));
      marked = true;
      continue;
    }
    if (!e.series) continue;
    const char* kind = id.starts_with("segment-")                               ? "bar"
                       : id.starts_with("line-")                                ? "line"
                       : id.starts_with("area-") || id.starts_with("areaLine-") ? "area"
                       : id.starts_with("slice-")                               ? "slice"
                                                                                : nullptr;
    if (kind) kinds.emplace(*e.series, kind);
    marked = marked || kind;
  }
  const Value* grid = member(document, "seriesData");
  const std::vector<Value*> rows = state_rows(state, document);
  // An axis moved to the other side (configure_axes moveTo) stands there
  // with the series drawn against it.
  const Value& axes_of = chart.document.get();
  std::string primary =
      axis_side(axes_of, &chart.primary_axis(), chart.horizontal ? "bottom" : "left");
  // The values never run along the categories' side.
  if (primary == category_side(chart)) primary = chart.horizontal ? "bottom" : "left";
  const Value* second = chart.secondary_axis();
  const std::string secondary =
      second ? axis_side(axes_of, second, chart.horizontal ? "top" : "right") : primary;
  std::size_t point = 0;
  for (std::size_t s = 0; s < rows.size(); ++s) {
    if (!rows[s]) continue;
    const Value& cells = (*grid)[s + 1];
    Value& row = *rows[s];
    row["drawnAs"] = Value();
    row["axis"] = Value();
    if (chart.scatter) {
      // The engine keeps the rows whose x and y are numbers, in order.
      auto cell = [&](std::size_t c) { return c < cells.size() ? cells[c] : Value(); };
      const bool shown = std::isfinite(plv_pptx_engine::model::parse_float(cell(1))) &&
                         std::isfinite(plv_pptx_engine::model::parse_float(cell(2)));
      if (!shown) continue;
      const std::size_t at = point++;
      // A point of a group the user hid is in the grid but nowhere on the
      // slide (a scene of none of them carries no mark to tell it by).
      if (at < chart.scatter->points.size()) {
        const Value* shown_groups = member(document, "scatter");
        shown_groups = shown_groups ? member(*shown_groups, "categoryVisibility") : nullptr;
        const Value* group = shown_groups
                                 ? member(*shown_groups, chart.scatter->points[at].series.c_str())
                                 : nullptr;
        if (group && group->is_boolean() && !group->get<bool>()) {
          row["hidden"] = true;
          continue;
        }
      }
      const auto drawn = points.find(at);
      if (drawn == points.end()) {
        if (!marked) row["drawnAs"] = "point";
        continue;
      }
      row["drawnAs"] = "point";
      row["color"] = drawn->second;
      continue;
    }
    if (plv_pptx_engine::details::series_hidden(document, s)) continue;
    if (chart.mekko_widths && s == 0) continue;
    const bool line = combo_line(chart, s);
    // Where the scene shows marks, a series with none draws nothing (its
    // cells blank or zero); a scene without any, laid out by no one or sent
    // without its marks, leaves the kind to the document, but only for a
    // series with values to draw: one whose cells are all blank (a chart
    // whose data is still to come), or a line of fewer than two points,
    // draws nothing in any scene.
    const auto drawn = kinds.find(s);
    if (drawn == kinds.end() && (marked || s >= chart.values.size())) continue;
    if (drawn == kinds.end()) {
      // A line runs between two points and stands at zero too; a bar, an
      // area or a slice of zero is nothing.
      const bool runs = line || (chart.line_like && !chart.area);
      std::size_t values = 0;
      for (std::size_t c = 1; c < cells.size(); ++c) {
        const double v = plv_pptx_engine::model::parse_float(cells[c]);
        values += std::isfinite(v) && (runs || v != 0);
      }
      if (values < (runs ? 2u : 1u)) continue;
    }
    row["drawnAs"] = drawn != kinds.end() ? drawn->second
                     : chart.pie          ? "slice"
                     : chart.area         ? "area"
                     : line               ? "line"
                                          : "bar";
    if (chart.pie) continue;
    const bool on_second = line && s < chart.combo->secondary.size() && chart.combo->secondary[s];
    row["axis"] = on_second ? secondary : primary;
  }
}

// What the chart draws beyond its configuration: each total as the value
// its bar or label shows (a waterfall's total column holds no value of its
// own in the grid) and every annotation with the text of its label, so an
// agent checking its work reads what the slide shows.
void add_drawn(Value& state, const Value& document, const Value* parts) {
  Value totals = Value::array();
  Value annotations = Value::array();
  Value data_labels = Value::array();
  state["totals"] = Value::array();
  state["annotations"] = Value::array();
  state["dataLabels"] = Value::array();
  state["axes"] = Value::array();
  state["textBoxes"] = Value::array();
  state["directLabels"] = Value::array();
  state["sizeKey"] = Value();
  state["axisBreaks"] = Value::array();
  if (state["legend"].is_object()) state["legend"]["entries"] = Value::array();
  const auto chart = plv_pptx_engine::model::load_chart(document);
  if (!chart) return;
  const Value names = drawn_series_names(document);
  add_series_colours(state, document, *chart);
  // The parts the helper's session drew are the slide's own; without them
  // this server lays the chart out as the slide would, with the add-in's
  // text sizes (a layout without them draws no legend) and the program's
  // measurer, which can still land on other tick intervals or hide other
  // labels than the slide's measuring does.
  std::optional<plv_pptx_scene::Scene> drawn;
  if (parts && parts->is_array()) {
    drawn.emplace();
    drawn->elements = plv_pptx_scene::parts_from_json(*parts);
  } else {
    drawn = shown::drawn_scene(document);
  }
  const plv_pptx_scene::Scene* scene = drawn ? &*drawn : nullptr;
  add_series_marks(state, document, *chart, scene);
  std::map<std::string, const plv_pptx_scene::Element*> by_id;
  if (scene)
    for (const auto& e : scene->elements) by_id.emplace(e.id, &e);
  // A column's total label is "totalLabel-<column>"; a clustered chart labels
  // each bar of a column, "totalLabel-<column>-<series>".
  auto label_of = [&](std::size_t column, std::optional<std::size_t> series = std::nullopt) {
    std::string id = "totalLabel-" + std::to_string(column);
    if (series) id += "-" + std::to_string(*series);
    auto it = by_id.find(id);
    return it != by_id.end() && it->second->visible ? Value(shown_text(*it->second)) : Value();
  };
  const Value& categories = state["categories"];
  auto total = [&](std::size_t column, double value,
                   std::optional<std::size_t> series = std::nullopt) {
    Value t = Value::object();
    t["index"] = column;
    t["category"] = column < categories.size() ? categories[column] : Value();
    if (series) {
      t["series"] = series_name(names, series);
    }
    t["value"] = value;
    t["label"] = label_of(column, series);
    totals.push_back(std::move(t));
  };
  if (chart->stacking == plv_pptx_engine::model::Stacking::Waterfall) {
    const auto columns = plv_pptx_engine::bar::waterfall_columns(*chart);
    Value& series = state["series"];
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (!columns[c].is_total) {
        // A floating column's label shows its change: the column's data
        // label, named by the series when the column holds one alone.
        Value text = label_of(c);
        if (text.is_null()) continue;
        const auto& pieces = columns[c].segments;
        Value one = Value::object();
        one["series"] = pieces.size() == 1 ? series_name(names, pieces[0].first) : Value();
        one["category"] = c < categories.size() ? categories[c] : Value();
        one["label"] = std::move(text);
        data_labels.push_back(std::move(one));
        continue;
      }
      total(c, columns[c].end);
      // The total column stands in a colour of its own, "segment-<c>-total";
      // one that shows its series' parts draws none.
      const auto column = by_id.find("segment-" + std::to_string(c) + "-total");
      totals.back()["color"] = column != by_id.end() && column->second->visible
                                   ? colour_of(column->second->fill)
                                   : Value();
      // The grid's cell of a total column is a placeholder: the state gives
      // each series the amount its part of the total bar shows.
      for (const auto& [s, amount] : columns[c].carried) {
        if (s >= series.size() || !series[s].is_object()) continue;
        Value& values = series[s]["values"];
        if (values.is_array() && c < values.size()) values[c] = amount;
      }
    }
  } else {
    for (std::size_t c = 0; c < chart->categories.size(); ++c) {
      if (label_of(c).is_null()) {
        for (std::size_t s = 0; s < chart->values.size(); ++s)
          if (c < chart->values[s].size() && !label_of(c, s).is_null())
            total(c, chart->values[s][c], s);
        continue;
      }
      double sum = 0;
      for (const auto& row : chart->values)
        if (c < row.size()) sum += row[c];
      total(c, sum);
    }
  }
  // Each data label with its series and category as the grid names them (a
  // pie's slices are its series and have no category), and its text as drawn:
  // the only place an agent sees the label parts and number formats shown.
  if (scene) {
    for (const auto& e : scene->elements) {
      if (e.kind != plv_pptx_scene::ElementKind::DataLabel || !e.visible) continue;
      const std::string text = shown_text(e);
      if (text.empty()) continue;
      // A waterfall's total column stacks every series under one label,
      // "dataLabel-<column>-total", which carries neither index.
      std::optional<std::size_t> named = e.category;
      if (!named && e.id.starts_with("dataLabel-") && e.id.ends_with("-total"))
        named = index_text(std::string_view(e.id).substr(10, e.id.size() - 10 - 6));
      const std::size_t column = named.value_or(categories.size());
      // A scatter chart's label carries its point's row as the category and
      // the row's group as the series; the state's series are its rows.
      const std::optional<std::uint32_t> row = chart->scatter ? e.category : e.series;
      Value one = Value::object();
      one["series"] = series_name(names, row);
      one["category"] = !chart->scatter && !chart->pie && column < categories.size()
                            ? categories[column]
                            : Value();
      one["label"] = text;
      data_labels.push_back(std::move(one));
    }
  }
  // Each axis by the side it is drawn on, with its parts as they stand: the
  // tick labels (number formats and breaks included), its title and its
  // gridlines. A side counts only when it draws one of them, so a pie, whose
  // scene keeps empty axis groups, reads back without axes.
  Value axes = Value::array();
  if (scene) {
    using plv_pptx_scene::ElementKind;
    std::vector<plv_pptx_scene::Side> sides;
    std::map<plv_pptx_scene::Side, Value> by_side;
    // A tick label's id ends in its place along the axis,
    // "axisLabel-<side>-<place>"; a bar Mekko, which stands its columns
    // tallest first, emits them in the grid's order instead.
    std::map<plv_pptx_scene::Side, std::vector<std::pair<std::size_t, std::string>>> ticks;
    for (const auto& e : scene->elements) {
      const bool part = e.kind == ElementKind::TickLabel || e.kind == ElementKind::AxisTitle ||
                        e.kind == ElementKind::Gridline || (e.key && *e.key == "axisLine");
      if (!part || !e.side || !e.visible) continue;
      auto [it, added] = by_side.try_emplace(*e.side, Value::object());
      Value& axis = it->second;
      if (added) {
        sides.push_back(*e.side);
        axis["side"] = std::string(plv_pptx_scene::side_name(*e.side));
        axis["title"] = Value();
        axis["gridlines"] = false;
      }
      if (e.kind == ElementKind::TickLabel && e.text) {
        auto& placed = ticks[*e.side];
        const auto place = index_text(std::string_view(e.id).substr(e.id.rfind('-') + 1));
        placed.emplace_back(place.value_or(placed.size()), shown_text(e));
      }
      if (e.kind == ElementKind::AxisTitle && e.text) axis["title"] = shown_text(e);
      if (e.kind == ElementKind::Gridline) axis["gridlines"] = true;
    }
    // The ends of each value axis, as this server's own layout of the
    // chart draws them: null where the slide's measuring stepped the axis
    // otherwise (its tick labels are not the ones drawn), and on a
    // category axis.
    const auto scales = chart->pie || sides.empty()
                            ? std::map<std::string, shown::Scale, std::less<>>{}
                            : shown::value_scales(document);
    for (const auto side : sides) {
      Value& axis = by_side[side];
      axis["min"] = Value();
      axis["max"] = Value();
      const auto scale = scales.find(plv_pptx_scene::side_name(side));
      if (scale == scales.end() || plv_pptx_scene::side_name(side) == category_side(*chart))
        continue;
      std::vector<std::string> drawn_labels;
      for (const auto& [at, text] : ticks[side]) drawn_labels.push_back(text);
      std::sort(drawn_labels.begin(), drawn_labels.end());
      if (drawn_labels != scale->second.labels) continue;
      axis["min"] = scale->second.min;
      axis["max"] = scale->second.max;
    }
    for (const auto side : sides) {
      auto& placed = ticks[side];
      // Labels read left to right and bottom to top; a horizontal chart
      // places its categories down the side, the first at the top.
      const bool downwards = chart->horizontal && (side == plv_pptx_scene::Side::Left ||
                                                   side == plv_pptx_scene::Side::Right);
      std::stable_sort(placed.begin(), placed.end(), [downwards](const auto& a, const auto& b) {
        return downwards ? a.first > b.first : a.first < b.first;
      });
      Value labels = Value::array();
      for (auto& [at, text] : placed) labels.push_back(std::move(text));
      by_side[side]["labels"] = std::move(labels);
      axes.push_back(std::move(by_side[side]));
    }
  }
  if (scene && state["legend"].is_object()) {
    // A scatter chart's legend names the groups of its rows, not the rows.
    Value groups = Value::array();
    if (chart->scatter)
      for (const auto& g : chart->scatter->series) groups.push_back(Value(g));
    Value entries = legend_entries(*scene, chart->scatter ? groups : names);
    // The legend is visible when it stands on the slide: one switched on
    // draws nothing where the lines are labelled at their ends instead, or
    // where no series it would list is drawn (every one hidden).
    state["legend"]["visible"] = !entries.empty();
    state["legend"]["entries"] = std::move(entries);
  }
  // The texts that stand on the chart by themselves: the text boxes by
  // their ids, and the labels at the ends of the lines by their series.
  if (scene) {
    for (const auto& e : scene->elements) {
      if (!e.visible || !e.text) continue;
      if (e.id.starts_with("textBox-")) {
        Value one = Value::object();
        one["id"] = e.id.substr(8);
        one["text"] = shown_text(e);
        state["textBoxes"].push_back(std::move(one));
      } else if (e.id.starts_with("directLabel-")) {
        Value one = Value::object();
        one["series"] = series_name(names, e.series);
        one["label"] = shown_text(e);
        state["directLabels"].push_back(std::move(one));
      }
    }
  }
  // A bubble chart's size key: its title and the labels of its circles, in
  // the order of the circles; null where the chart draws none.
  if (scene) {
    Value key = Value::object();
    key["title"] = Value();
    std::vector<std::pair<std::size_t, std::string>> circles;
    bool drawn = false;
    for (const auto& e : scene->elements) {
      if (!e.visible || !e.text) continue;
      if (e.id == "sizeKeyTitle") {
        key["title"] = shown_text(e);
        drawn = true;
      } else if (e.id.starts_with("sizeKeyLabel-")) {
        const auto at = index_text(std::string_view(e.id).substr(13));
        circles.emplace_back(at.value_or(circles.size()), shown_text(e));
        drawn = true;
      }
    }
    std::stable_sort(circles.begin(), circles.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Value labels = Value::array();
    for (auto& [at, text] : circles) labels.push_back(std::move(text));
    key["labels"] = std::move(labels);
    if (drawn) state["sizeKey"] = std::move(key);
  }
  // The breaks cut out of the value axis, each as the tool sets one and
  // as it stands: the span it cuts, its gap, style and coverage, and the
  // id of the entry it was drawn from. Only the breaks with a mark on the
  // slide count: the layout drops one beyond the axis or over a bar's end.
  Value breaks = Value::array();
  if (scene && !chart->pie) {
    std::set<std::size_t> marked;
    for (const auto& e : scene->elements) {
      if (!e.visible || !e.id.starts_with("axisBreak-")) continue;
      const std::string_view rest = std::string_view(e.id).substr(10);
      if (const auto k = index_text(rest.substr(0, rest.find('-')))) marked.insert(*k);
    }
    const auto cuts = marked.empty() ? std::vector<shown::Cut>{} : shown::value_breaks(document);
    const Value* entries = nullptr;
    if (const Value* axes = member(document, "axes"); axes && axes->is_object()) {
      for (const char* side : {"left", "bottom", "right", "top"}) {
        const Value* axis = member(*axes, side);
        if (axis && string_or(*axis, "id") == "primaryRange") {
          entries = member(*axis, "breaks");
          break;
        }
      }
    }
    for (std::size_t k = 0; k < cuts.size(); ++k) {
      if (!marked.contains(k)) continue;
      // The entry the drawing takes the mark's look from: the first whose
      // span holds the cut.
      const Value* from = nullptr;
      for (std::size_t i = 0; entries && entries->is_array() && i < entries->size(); ++i) {
        const Value& entry = (*entries)[i];
        const Value* a = member(entry, "domainStart");
        const Value* b = member(entry, "domainEnd");
        if (a && b && a->is_number() && b->is_number() && a->get<double>() <= cuts[k].start &&
            b->get<double>() >= cuts[k].end) {
          from = &entry;
          break;
        }
      }
      Value one = Value::object();
      one["id"] = from ? copy_or_null(*from, "id") : Value();
      one["domainStart"] = cuts[k].start;
      one["domainEnd"] = cuts[k].end;
      one["gapPixels"] = cuts[k].gap;
      const Value* style = from ? member(*from, "style") : nullptr;
      one["style"] = style && style->is_string() ? *style : Value("slashPair");
      const Value* coverage = from ? member(*from, "coverageMode") : nullptr;
      one["coverageMode"] =
          coverage && coverage->is_string() && coverage->get<std::string>() == "fullWidth"
              ? "fullWidth"
              : "local";
      breaks.push_back(std::move(one));
    }
  }
  state["axisBreaks"] = std::move(breaks);
  const Value* all = member(document, "annotations");
  for (const auto& f : shown::annotation_families()) {
    const Value* family = all ? member(*all, f.family) : nullptr;
    if (!family || !family->is_object()) continue;
    for (const auto& item : family->items()) {
      const Value& a = item.value();
      if (!a.is_object()) continue;
      const std::string& id = item.key();
      Value one = Value::object();
      one["id"] = id;
      one["kind"] = f.kind;
      const Value* from = member(a, "start");
      const Value* to = member(a, "end");
      if (const Value* anchors = member(a, "anchorPoints");
          anchors && anchors->is_array() && anchors->size() == 2) {
        from = member((*anchors)[0], "columnIndex");
        to = member((*anchors)[1], "columnIndex");
      }
      if (const Value* x = member(a, "x")) {
        const Value* x_from = member(*x, "from");
        const Value* x_to = member(*x, "to");
        from = x_from ? member(*x_from, "category") : nullptr;
        to = x_to ? member(*x_to, "category") : nullptr;
      }
      one["from"] = category_name(categories, from);
      one["to"] = category_name(categories, to);
      if (const Value* v = member(a, "value"); v && v->is_number()) one["value"] = *v;
      // The label as drawn: null when the chart draws no text for it.
      const shown::AnnotationLook look =
          scene ? shown::annotation_look(*scene, f.family, id) : shown::AnnotationLook{};
      one["drawn"] = look.drawn;
      one["label"] = look.label.empty() ? Value() : Value(look.label);
      annotations.push_back(std::move(one));
    }
  }
  state["totals"] = std::move(totals);
  state["annotations"] = std::move(annotations);
  state["dataLabels"] = std::move(data_labels);
  state["axes"] = std::move(axes);
}

Value state_of(const std::string& ref, const Value& document, const Value* parts) {
  Value s = Value::object();
  s["chart_ref"] = ref;
  s["chartType"] = copy_or_null(document, "chartType");
  s["orientation"] = copy_or_null(document, "orientation");
  s["canvas"] = copy_or_null(document, "canvas");
  for (const char* k : {"title", "subtitle", "footnote"}) {
    auto t = title_text(document, k);
    s[k] = t ? Value(*t) : Value();
  }
  Value categories = Value::array();
  Value series = Value::array();
  const Value* grid = member(document, "seriesData");
  if (grid && grid->is_array()) {
    if (!grid->empty() && (*grid)[0].is_array()) {
      const Value& head = (*grid)[0];
      for (std::size_t i = 1; i < head.size(); ++i) categories.push_back(head[i]);
    }
    for (std::size_t r = 1; r < grid->size(); ++r) {
      const Value& row = (*grid)[r];
      if (!row.is_array()) continue;
      Value values = Value::array();
      for (std::size_t i = 1; i < row.size(); ++i) values.push_back(row[i]);
      Value one = Value::object();
      one["name"] = row.empty() ? Value() : row[0];
      one["values"] = std::move(values);
      // A series the user hid is in the grid but nowhere on the slide.
      if (plv_pptx_engine::details::series_hidden(document, r - 1)) one["hidden"] = true;
      series.push_back(std::move(one));
    }
  }
  s["categories"] = std::move(categories);
  s["series"] = std::move(series);
  const Value* legend = member(document, "legend");
  Value lg = Value::object();
  lg["visible"] = legend ? copy_or_null(*legend, "visible") : Value();
  lg["position"] = legend ? copy_or_null(*legend, "position") : Value();
  s["colors"] = legend ? copy_or_null(*legend, "colors") : Value();
  s["legend"] = std::move(lg);
  add_drawn(s, document, parts);
  return s;
}

ToolResult get_chart_data(bridge::Addin& bridge, const Value& args) {
  const std::string ref = string_or(args, "chart_ref");
  auto doc = doc_of(bridge, ref);
  if (!doc.ok()) return ToolResult::from_error(doc.error());
  Value out = Value::object();
  out["chart_ref"] = ref;
  out["chart_data"] = std::move(doc.value());
  return ToolResult::json(out);
}

ToolResult get_chart_state(bridge::Addin& bridge, const Value& args) {
  const std::string ref = string_or(args, "chart_ref");
  auto answer = document_answer(bridge, ref);
  if (!answer.ok()) return ToolResult::from_error(answer.error());
  return ToolResult::json(
      state_of(ref, copy_or_null(answer.value(), "document"), member(answer.value(), "parts")));
}

ToolResult set_chart_data(bridge::Addin& bridge, const Value& args) {
  Value document;
  if (const Value* d = member(args, "chart_data")) {
    document = *d;
  } else if (const Value* p = member(args, "chart_data_path"); p && p->is_string()) {
    auto path = paths::check(p->get<std::string>(), paths::kJsonToRead);
    if (!path.ok()) return ToolResult::from_error(path.error());
    const std::string& file = path.value();
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 &&
        static_cast<std::uintmax_t>(st.st_size) > kMaxDocumentFile) {
      return ToolResult::from_error(
          BridgeError("too_large", file + " is " + std::to_string(st.st_size) +
                                       " bytes; the limit is " + std::to_string(kMaxDocumentFile)));
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return ToolResult::from_error(BridgeError("io", std::strerror(errno)));
    // Never more than the limit, even when the file grows after the size test.
    std::string text;
    text.resize(kMaxDocumentFile + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return ToolResult::from_error(BridgeError("io", std::strerror(errno)));
    if (text.size() > kMaxDocumentFile) {
      return ToolResult::from_error(
          BridgeError("too_large", file + " is over " + std::to_string(kMaxDocumentFile) +
                                       " bytes; the limit is " + std::to_string(kMaxDocumentFile)));
    }
    plv_json::Limits lim;
    lim.max_bytes = kMaxDocumentFile;
    lim.max_depth = 64;
    auto parsed = plv_json::parse(plv_base::utf8::lossy_subparts(text), lim);
    if (auto* e = std::get_if<plv_json::ParseError>(&parsed))
      return ToolResult::from_error(
          BridgeError("invalid_args", file + " is not JSON: " + e->message));
    Value& v = std::get<Value>(parsed);
    const Value* inner = member(v, "chart_data");
    document = inner ? *inner : std::move(v);
  } else {
    return ToolResult::from_error(
        BridgeError("invalid_args", "give chart_data or chart_data_path"));
  }
  Value call = Value::object();
  call["chart_ref"] = string_or(args, "chart_ref");
  call["document"] = std::move(document);
  auto answer = answer_of(bridge, "SetChartDocument", call);
  if (!answer.ok()) return as_result(answer);
  Value out = Value::object();
  out["chart_ref"] = copy_or_null(answer.value(), "chart_ref");
  out["shapes"] = copy_or_null(answer.value(), "shapes");
  out["ready"] = true;
  return ToolResult::json(out);
}

ToolResult apply_chart_ops(bridge::Addin& bridge, const Value& args) {
  const std::string ref = string_or(args, "chart_ref");
  Value ops = copy_or_null(args, "ops");
  if (auto r = chartops::apply(bridge, ref, ops)) return *r;
  Value writes = Value::array();
  if (ops.is_array()) {
    for (const auto& op : ops) {
      Value a = copy_or_null(op, "args");
      Value w = Value::object();
      w["path"] = copy_or_null(a, "path");
      w["value"] = copy_or_null(a, "value");
      writes.push_back(std::move(w));
    }
  }
  Value call = Value::object();
  call["chart_ref"] = ref;
  call["writes"] = writes;
  auto answer = answer_of(bridge, "SetChartProperties", call);
  if (!answer.ok()) return as_result(answer);
  Value out = Value::object();
  out["chart_ref"] = copy_or_null(answer.value(), "chart_ref");
  out["steps"] = writes.size();
  out["status"] = "ok";
  out["ready"] = true;
  const Value* notes = member(answer.value(), "notes");
  if (notes && notes->is_array()) out["notes"] = *notes;
  return ToolResult::json(out);
}

ToolResult link_scale(bridge::Addin& bridge, const Value& args) {
  Value call = Value::object();
  if (const Value* refs = member(args, "chart_refs")) {
    // A chart named twice would be linked with itself: the answer would list
    // two charts sharing a scale while only one does, and the helper would
    // take it out of the link it had with others.
    if (refs->is_array()) {
      std::set<std::string> seen;
      for (const auto& r : *refs) {
        if (r.is_string() && !seen.insert(r.get<std::string>()).second) {
          return ToolResult::from_error(BridgeError(
              "invalid_args", "chart_refs names " + r.get<std::string>() +
                                  " twice; give two or more different charts to share one scale"));
        }
      }
    }
    call["chart_refs"] = *refs;
    return as_result(answer_of(bridge, "SameScale", call));
  }
  if (const Value* ref = member(args, "chart_ref")) {
    call["chart_ref"] = *ref;
    return as_result(answer_of(bridge, "LinkScaleOnSlide", call));
  }
  return ToolResult::from_error(BridgeError(
      "invalid_args",
      "give chart_refs (two or more charts to share one scale) or chart_ref (link it with the "
      "charts on its slide)"));
}

ToolResult export_chart_png(bridge::Addin& bridge, const Value& args) {
  Value call = Value::object();
  call["chart_ref"] = copy_or_null(args, "chart_ref");
  if (const Value* f = member(args, "file_path"); f && f->is_string()) {
    auto checked = paths::check(f->get<std::string>(), paths::kPngToWrite);
    if (!checked.ok()) return ToolResult::from_error(checked.error());
    call["path"] = checked.value();
  }
  if (const Value* s = member(args, "scale_factor")) call["scale_factor"] = *s;
  auto answer = answer_of(bridge, "ExportChartPng", call);
  if (!answer.ok()) return as_result(answer);
  Value out = Value::object();
  out["chart_ref"] = copy_or_null(answer.value(), "chart_ref");
  out["png_path"] = copy_or_null(answer.value(), "path");
  out["width"] = copy_or_null(answer.value(), "width");
  out["height"] = copy_or_null(answer.value(), "height");
  out["bytes"] = copy_or_null(answer.value(), "bytes");
  return ToolResult::json(out);
}

double preview_factor(double max_edge, double width, double height) {
  double f = max_edge / (std::max(width, height) * 96.0 / 72.0);
  return std::clamp(f, 1.0, 8.0);
}

ToolResult render_chart_preview(bridge::Addin& bridge, const Value& args) {
  const Value* me = member(args, "max_edge");
  double max_edge = me && me->is_number() ? me->get<double>() : 640.0;
  const std::string ref = string_or(args, "chart_ref");
  auto listed = answer_of(bridge, "ListCharts", Value::object());
  if (!listed.ok()) return as_result(listed);
  double width = 600, height = 337.5;
  const Value* charts = member(listed.value(), "charts");
  if (charts && charts->is_array()) {
    for (const auto& c : *charts) {
      const Value* r = member(c, "chart_ref");
      if (!r || !r->is_string() || r->get<std::string>() != ref) continue;
      const Value* box = member(c, "box");
      const Value* w = box ? member(*box, "w") : nullptr;
      const Value* h = box ? member(*box, "h") : nullptr;
      if (w && w->is_number()) width = std::max(1.0, w->get<double>());
      if (h && h->is_number()) height = std::max(1.0, h->get<double>());
      break;
    }
  }
  Value call = Value::object();
  call["chart_ref"] = ref;
  call["scale_factor"] = preview_factor(max_edge, width, height);
  auto answer = answer_of(bridge, "ExportChartPng", call);
  if (!answer.ok()) return as_result(answer);
  const Value* inl = member(args, "inline");
  if (inl && inl->is_boolean() && !inl->get<bool>()) {
    Value out = Value::object();
    out["chart_ref"] = ref;
    out["png_path"] = copy_or_null(answer.value(), "path");
    out["width"] = copy_or_null(answer.value(), "width");
    out["height"] = copy_or_null(answer.value(), "height");
    return ToolResult::json(out);
  }
  return tools::png_result(answer.value());
}

}  // namespace plv_pptx_mac_mcp::charts
