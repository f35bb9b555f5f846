// The engine's own text metrics, used where no recorded size and no live
// measurement exists: advance widths with Arial kerning, font extents, a greedy
// word wrapper, and the rule that picks between the three width sources.
// All lengths and font sizes are engine pixels.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_engine::text {
class MeasureText;
class TextMetrics;
}  // namespace plv_pptx_engine::text

namespace plv_pptx_engine::bar {

struct FontExtents {
  double ascent = 0;
  double descent = 0;
  double line_gap = 0;
};

// Estimated advance width of a one-line text in px. Kerning only for Arial,
// the 1.07 factor only for Inter; allocates nothing.
double text_width(std::string_view text, std::string_view family, double size);

// Ascent, descent and line gap as ratios of the font size, by family (ASCII
// case folded): Inter, Segoe UI / system-ui / empty, otherwise Arial.
FontExtents font_extents(std::string_view family);

// Height of one text line: ascent and descent each rounded half up to whole
// pixels, line gap not included.
double text_bbox_h(std::string_view family, double size);

using WidthOf = std::function<double(std::string_view)>;

inline constexpr std::size_t kNoLineLimit = std::numeric_limits<std::size_t>::max();

// Greedy word wrapping at runs of white space. Words join the last line while
// it stays within `max_width` (a NaN width starts a new line); once `max_lines`
// lines exist every further word joins the last line unmeasured. Words are never
// broken. No words gives one empty line.
std::vector<std::string> wrap_lines(std::string_view text, std::size_t max_lines,
                                    const WidthOf& width_of, double max_width);

// One live measurement converted to px: the text measured in the written font
// (family, size x 0.75 pt, regular), width / 1.009765625 / 0.75. Nothing when
// the measurer fails.
std::optional<double> measured_width(text::MeasureText& measurer, std::string_view text,
                                     std::string_view family, double size);

// The width every text width of a layout goes through: the recorded width when
// `metrics` holds the text, else the live measurement when `measurer` gives
// one, else the table estimate. Either source may be null.
double text_width_by_source(const text::TextMetrics* metrics, text::MeasureText* measurer,
                            std::string_view text, std::string_view family, double size);

}  // namespace plv_pptx_engine::bar
