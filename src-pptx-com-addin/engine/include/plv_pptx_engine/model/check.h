// What a chart document may ask of one layout, and why a document that
// cannot be modelled is refused. A document comes from outside (a file, a
// socket, an AI client), and the work of a layout grows with its grid, so
// the loader refuses a document past these bounds before any of that work.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <plv_base/result.h>
#include <plv_json/json.h>

namespace plv_pptx_engine::model {

// The bounds of one chart document. Every template, example and test
// document sits far below them.
inline constexpr std::size_t kMaxCategories = 10000;  // header cells after the corner
// A line chart's cost stays linear in its categories (no label of its own
// goes to placement but the capped data labels), so it may hold twice as
// many; the other kinds' totals and labels go to placement one after
// another, which grows faster, and they keep the lower bound.
inline constexpr std::size_t kMaxLineCategories = 20000;
inline constexpr std::size_t kMaxSeriesRows = 1000;      // data rows of a category chart
inline constexpr std::size_t kMaxScatterPoints = 20000;  // data rows of a scatter chart
inline constexpr std::size_t kMaxValues = 100000;        // grid cells after the label column
inline constexpr std::size_t kMaxLabelBytes = 4096;      // one text cell of the grid

// The first bound `document` passes, as the refusal text; done when it
// keeps to all of them. Reads counts and text sizes only, so it is cheap
// on any document.
plv_base::Status bounds_problem(const plv_json::Value& document);

// The chart's size in pixels as a write may set it (`canvas.width`,
// `canvas.height`): no smaller than a resize of the shape makes it, and no
// larger than the largest frame the add-in places a chart in (6000 points).
inline constexpr double kMinCanvasSide = 40;
inline constexpr double kMaxCanvasSide = 8000;

// Why a value a person or an agent writes at the dotted `path` of
// `document` is refused, before anything changes: what the schema says of
// the path and the value (schema::check_path), a number that is not finite
// anywhere in the value, and a canvas side past the bounds above. Done when
// the write may go ahead.
plv_base::Status write_problem(const plv_json::Value& document, std::string_view path,
                               const plv_json::Value& value);

// Why the loader gives no model for `document`, in words that name what is
// wrong: a document that is not an object, or a drawn chart kind whose
// "seriesData" (and any other top-level member the schema types) has the
// wrong type. Nothing when the reason is the chart type itself, which the
// caller reports as a kind that is not drawn.
std::optional<std::string> shape_problem(const plv_json::Value& document);

}  // namespace plv_pptx_engine::model
