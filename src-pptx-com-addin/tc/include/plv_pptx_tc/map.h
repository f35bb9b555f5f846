#pragma once
// Read charts of the other add-in as chart documents. Each mapper starts
// from the engine's template of the chart type it picks and overwrites or
// adds keys; what it cannot carry over becomes a note for the user.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"
#include "plv_pptx_tc/chart_part.h"
#include "plv_pptx_tc/pie.h"
#include "plv_pptx_tc/scatter.h"
#include "plv_pptx_tc/sequence.h"

namespace plv_pptx_tc::map {

struct MapContext {
  std::optional<double> font_size;
  std::optional<std::string> text_colour;
  std::map<std::string, std::string> theme;        // scheme colour name to "#RRGGBB"
  std::map<std::string, std::string> shape_texts;  // slide shape name to its text
  std::optional<std::string> font_family;
  double width = 0, height = 0;  // the frame in points
  bool legend_element = false;
};

struct Mapped {
  plv_json::Value document;
  std::vector<std::string> notes;
  std::string chart_type;
};

using Result = plv_base::Result<Mapped, std::string>;

Result pie(const pie::Pie& pie, const MapContext& context);
Result scatter(const scatter::Scatter& scatter, const MapContext& context, bool size_legend);
Result sequence(const sequence::Sequence& record, const chart_part::ChartPart* part,
                const MapContext& context);

// Shared helpers.

// The scheme colour name of a theme colour index (1 "dk1" to 16 "bg2").
std::optional<std::string_view> theme_name(std::int64_t index);
std::optional<std::string> resolve_fill(const sequence::Fill& fill,
                                        const std::map<std::string, std::string>& theme);
void set_font(plv_json::Value& target, const std::optional<std::string>& family,
              std::optional<double> size, const std::optional<std::string>& colour);
plv_json::Value custom_format(const sequence::LabelFormat& format);
// {"mode": "custom", "customFormat": custom_format(format)}
plv_json::Value number_format(const sequence::LabelFormat& format);
std::optional<sequence::Fill> uniform_point_fill(const sequence::SeriesData& series);
void apply_axis(plv_json::Value& axis, const sequence::ValueAxis& read, const MapContext& context,
                const std::optional<std::string>& colour);
// Takes the axis of side `from` out of "axes" and readies it for side `to`.
plv_json::Value move_axis(plv_json::Value& axes, std::string_view from, std::string_view to);
plv_json::Value& bar_cell(plv_json::Value& document, std::string_view chart_type,
                          std::size_t series, std::size_t category);
void insert_width_row(Mapped& mapped, const std::vector<std::optional<double>>& widths);
bool arrow_supported(std::string_view chart_type, bool level);

// The value at a path of keys, made on the way: a missing key or a member
// that is not an object becomes an object.
plv_json::Value& at_path(plv_json::Value& root, std::initializer_list<std::string_view> keys);
// The member of an object, or of a path of objects; none when missing.
plv_json::Value* member(plv_json::Value& object, std::string_view key);
plv_json::Value* find_mut(plv_json::Value& root, std::initializer_list<std::string_view> keys);
// Points to pixels: round(points × 4/3), halves away from zero.
std::int64_t to_pixels(double points);
// Rounded to two decimals, halves away from zero.
double two_decimals(double v);

}  // namespace plv_pptx_tc::map
