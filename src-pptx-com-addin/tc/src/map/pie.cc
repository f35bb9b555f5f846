// Pie and donut charts of the other add-in as chart documents.
#include <cctype>
#include <cmath>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_tc/map.h"

namespace plv_pptx_tc::map {

using plv_json::Value;

namespace {

constexpr std::string_view kPaletteNote =
    "some series colours were not in the file and use the default palette";
constexpr std::string_view kAngleNote = "the pie's start angle (Plotvane starts at 12 o'clock)";

// The label text with every "%" and the number right before it dropped.
std::string without_percentages(std::string_view t) {
  std::string out(t);
  for (std::size_t at = out.find('%'); at != std::string::npos; at = out.find('%')) {
    std::size_t start = at;
    // The cast matters because `isdigit` is undefined for negative values, which bytes of
    // non-ASCII text can have where char is signed.
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(out[start - 1])) ||
                         out[start - 1] == ',' || out[start - 1] == '.'))
      --start;
    // Each pass removes one sign, so the loop ends. "12 (34.5%)" becomes "12 ()", while in "34 %"
    // the space stops the backward scan and the 34 stays.
    out.erase(start, at + 1 - start);
  }
  return out;
}

bool has_digit(std::string_view t) {
  for (char c : t)
    if (c >= '0' && c <= '9') return true;
  return false;
}

// The entry of the template's palette at `i`, or "#888888" without one.
Value palette_entry(const Value& palette, std::size_t i) {
  // Wraps around when there are more slices than colours: with 6 entries, index 7 takes entry 1.
  if (const auto* list = palette.if_array(); list && !list->empty())
    return (*list)[i % list->size()];
  return Value("#888888");
}

}  // namespace

// The first slice label with a known text decides for the whole chart. The result has one or two
// parts and is not empty, which `pie` relies on when it takes the front one.
std::vector<std::string> label_parts(const pie::Pie& p, const MapContext& context,
                                     bool use_shares) {
  if (use_shares) return {"percentage"};
  const std::string* text = nullptr;
  for (const auto& s : p.slices) {
    if (!s.label_shape) continue;
    const auto it = context.shape_texts.find(*s.label_shape);
    if (it == context.shape_texts.end()) continue;
    text = &it->second;
    break;
  }
  if (text == nullptr) return {"absolute"};
  const std::string suffix = p.absolute_format ? p.absolute_format->suffix : "";
  // A percent sign counts as a share only if the absolute format's own suffix has none, since
  // otherwise it may belong to the value. "12 (34%)" still has digits once the share is dropped
  // and gives both parts; "34%" has none left and gives only the percentage.
  if (text->find('%') != std::string::npos && suffix.find('%') == std::string::npos) {
    if (has_digit(without_percentages(*text))) return {"absolute", "percentage"};
    return {"percentage"};
  }
  return {"absolute"};
}

Result pie(const pie::Pie& p, const MapContext& context) {
  const std::string type = p.hole > 0 ? "donut" : "pie";
  auto templ = plv_pptx_engine::document::document_for(type);
  if (!templ) return plv_base::fail(std::string("no default document for the chart type"));
  // Starts from the default document, so settings not written below keep the template's values.
  Mapped out{std::move(*templ), {}, type};
  Value& doc = out.document;

  bool any_absolute = false, any_relative = false;
  for (const auto& s : p.slices) {
    any_absolute = any_absolute || s.absolute.has_value();
    any_relative = any_relative || s.relative.has_value();
  }
  // Shares stand in only if no slice has an absolute value. With even one absolute value, slices
  // that have just a share are left blank, so the two units don't mix in one column.
  const bool use_shares = !any_absolute && any_relative;
  std::vector<std::optional<double>> values;
  bool drawable = false;
  for (const auto& s : p.slices) {
    // Shares are fractions and are written as percentages: 0.25 becomes 25.
    std::optional<double> v =
        use_shares ? (s.relative ? std::optional<double>(*s.relative * 100) : std::nullopt)
                   : s.absolute;
    // One value above zero is enough. Missing, zero and negative values alone lead to the refusal
    // below.
    drawable = drawable || (v && *v > 0);
    values.push_back(v);
  }
  if (!drawable)
    return plv_base::fail(
        std::string("every value of the chart is 0, so there is nothing to draw"));

  // A name starting with '+' refers to a theme font, so the context's family is used as for a
  // missing name.
  const std::optional<std::string> family =
      p.font_name && (p.font_name->empty() || (*p.font_name)[0] != '+') ? p.font_name
                                                                        : context.font_family;
  std::optional<std::string> colour;
  if (p.label_colour) {
    if (const auto name = theme_name(*p.label_colour)) {
      if (auto it = context.theme.find(std::string(*name)); it != context.theme.end())
        colour = it->second;
    }
  }

  Value rows = Value::array();
  // A header row, then one row per slice with its name and value; an empty string stands for a
  // missing value.
  rows.push_back(Value::array({Value(""), Value("Value")}));
  for (std::size_t i = 0; i < p.slices.size(); ++i)
    rows.push_back(
        Value::array({Value(p.slices[i].name), values[i] ? Value(*values[i]) : Value("")}));
  doc["seriesData"] = std::move(rows);

  // Copied before the colours in the document are overwritten below, as slices without a colour of
  // their own still draw from it.
  const Value palette = plv_json::find_path(doc, {"legend", "colors"})
                            ? *plv_json::find_path(doc, {"legend", "colors"})
                            : Value();
  Value colours = Value::array();
  bool missing = false;
  for (std::size_t i = 0; i < p.slices.size(); ++i) {
    const auto c = p.slices[i].fill ? resolve_fill(*p.slices[i].fill, context.theme) : std::nullopt;
    // Set for a slice without a fill as well as for a theme colour that can't be resolved. The
    // note is added once after the loop, however many slices are affected.
    if (!c) missing = true;
    colours.push_back(c ? Value(*c) : palette_entry(palette, i));
  }
  if (missing) out.notes.emplace_back(kPaletteNote);
  at_path(doc, {"legend", "colors"}) = std::move(colours);
  at_path(doc, {"legend", "visible"}) = Value(context.legend_element);
  at_path(doc, {"pie", "innerRadiusRatio"}) = Value(p.hole);
  // These lists hold one entry per slice in slice order, matching the data rows written above.
  Value explode = Value::array(), labels_visible = Value::array();
  bool outer = false;
  for (const auto& s : p.slices) {
    explode.push_back(Value(static_cast<std::int64_t>(s.exploded ? 1 : 0)));
    labels_visible.push_back(Value(s.label_shape.has_value()));
    outer = outer || s.outer_label_shape.has_value();
  }
  at_path(doc, {"pie", "explode"}) = std::move(explode);
  at_path(doc, {"annotations", "dataLabels", "visible"}) = std::move(labels_visible);

  const auto parts = label_parts(p, context, use_shares);
  Value list = Value::array();
  for (const auto& part : parts) list.push_back(Value(part));
  at_path(doc, {"annotations", "dataLabels", "labelParts"}) = std::move(list);
  // Two parts are shown under one combined name; a single part is its own display type.
  at_path(doc, {"annotations", "dataLabels", "displayType"}) =
      Value(parts.size() == 2 ? std::string("absoluteWithPercentage") : parts.front());
  if (p.absolute_format)
    at_path(doc, {"annotations", "dataLabels", "numberFormat"}) = number_format(*p.absolute_format);
  if (p.relative_format)
    at_path(doc, {"annotations", "dataLabels", "numberFormatPercentage"}) =
        number_format(*p.relative_format);
  set_font(at_path(doc, {"annotations", "dataLabels"}), family, p.font_size, colour);
  // Outer labels are switched on for the whole chart if at least one slice has one. The loop below
  // then turns them off by index for slices without one.
  at_path(doc, {"seriesLabels", "visible"}) = Value(outer);
  for (std::size_t i = 0; i < p.slices.size(); ++i) {
    if (!p.slices[i].outer_label_shape)
      at_path(doc, {"seriesLabels", "overrides", std::to_string(i), "visible"}) = Value(false);
  }
  set_font(at_path(doc, {"seriesLabels"}), family, p.font_size, colour);
  set_font(at_path(doc, {"legend", "text"}), family, p.font_size, colour);
  at_path(doc, {"title", "visible"}) = Value(false);

  constexpr double kTurn = 6.283185307179586;
  // Measures the rotation from three quarters of a turn. `fmod` keeps the sign of its input, so a
  // negative result is lifted by one turn: rotation 0 gives -4.712 and then 1.571.
  double a = std::fmod(p.rotation - 4.71238898038469, kTurn);
  if (a < 0) a += kTurn;
  // Angles within 0.001 of zero or of a full turn count as no rotation, so rounding errors on
  // either side don't add the note.
  if (a > 0.001 && a < 6.282185307179586) out.notes.emplace_back(kAngleNote);
  at_path(doc, {"canvas", "width"}) = Value(to_pixels(context.width));
  at_path(doc, {"canvas", "height"}) = Value(to_pixels(context.height));
  return out;
}

}  // namespace plv_pptx_tc::map
