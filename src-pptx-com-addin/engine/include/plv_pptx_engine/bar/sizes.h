// Fills the size fields of the recorded boxes that describe the chart's
// furniture texts: from recorded measurement samples when a reference layout
// is replayed, and from the document's own texts when a live measurer exists.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace plv_pptx_engine::text {
struct Sample;
}

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {

struct Measured;
struct Spacing;

// Width in px of one line of text in a family at a size in px.
using FamilyWidthFn =
    std::function<double(std::string_view text, std::string_view family, double size_px)>;

// Title, subtitle, footnote and legend sizes, title samples, axis title,
// text box and label box heights from the recorded samples.
void measured_sizes(const std::vector<text::Sample>& recorded, Measured& measured);

// Measures the legend, the title, subtitle and footnote and the axis titles of
// the document with `width_of`, overriding what the samples gave for them.
void document_sizes(const model::Chart& chart, const Spacing& spacing,
                    const FamilyWidthFn& width_of, Measured& measured);

}  // namespace plv_pptx_engine::bar
