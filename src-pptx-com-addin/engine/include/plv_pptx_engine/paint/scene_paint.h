// Colours and text styles of the chart document turned into scene paints and
// scene texts, and the word wrapping and line clamping of titles. Every
// painter goes through these so that one document value always looks the
// same wherever it is drawn. Pure functions: unusable values give none or a
// fixed default, never an error.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/paint/colour.h"

namespace plv_pptx_engine::paint {

// Rendered width of one line of text, in the unit of the width it is
// compared with.
using WidthMeasure = std::function<double(std::string_view)>;

// The colour blended over white at `opacity` (clamped to 0..1), "#RRGGBB";
// none when the colour does not parse.
std::optional<std::string> over_white(std::string_view text, double opacity);

// "legend" -> "colors"[series] when it is a non-empty text (as written),
// else the default palette colour of slot series mod 8.
std::string series_colour(const plv_json::Value& document, std::size_t series);

// A copy of the text object whose "fontColor" is the colour set inside its
// rich "text", when there is one.
plv_json::Value html_style(const plv_json::Value& object);

// A scene text of `content` in `style` ("fontFamily", "fontSize" in points,
// "fontWeight", "fontStyle", "textDecoration", "fontColor").
plv_pptx_scene::Text text(std::string content, const plv_json::Value& style,
                          std::string_view align);

// The axis label style with the text-valued font keys of the label's own
// override ("byValue" by text, else "byIndex" by decimal index) laid over it.
plv_json::Value tick_label_style(const plv_json::Value& labels, bool by_value, std::size_t index,
                                 std::string_view value_text);

// text(content, tick_label_style(labels, ...), align), read through the
// label object instead of copying it.
plv_pptx_scene::Text tick_label_text(std::string content, const plv_json::Value& labels,
                                     bool by_value, std::size_t index, std::string_view value_text,
                                     std::string_view align);

// tick_label_text for the many labels of one axis's labels object: a label
// without an override of its own takes the axis's style, which is read once.
// `labels` must outlive it.
class TickLabelTexts {
 public:
  explicit TickLabelTexts(const plv_json::Value& labels);
  plv_pptx_scene::Text operator()(std::string content, bool by_value, std::size_t index,
                                  std::string_view value_text, std::string_view align);

 private:
  const plv_json::Value& labels_;
  // Whether the labels have an "overrides" member: without one no label has
  // an override, and none is looked up (a long axis has one label a
  // category).
  bool overridden_ = false;
  std::optional<plv_pptx_scene::Text> plain_;
};

// Greedy word wrap at U+0020; always at least one line, words never broken.
std::vector<std::string> wrap_words(std::string_view text, const WidthMeasure& measure,
                                    double max_width);

// An axis title's text shortened with "…" so that, wrapped at `wrap_width`,
// it takes no more than `max_lines` lines (a positive JSON integer); the text
// unchanged otherwise.
std::string clamp_lines(std::string_view text, const plv_json::Value& max_lines, double wrap_width,
                        const WidthMeasure& measure);

}  // namespace plv_pptx_engine::paint
