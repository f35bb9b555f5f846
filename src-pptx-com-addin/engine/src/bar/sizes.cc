/*
 * Fills the Measured record that the layout reads, from one of two sources. measured_sizes takes
 * sizes from recorded text samples, while document_sizes works them out from the document with a
 * width function and font metrics. Both write the heading heights, the legend size and the axis
 * title sizes, so the later call decides those. Within document_sizes the legend has to come
 * before the headings, because their wrap width is read from the record being filled.
 */
#include "plv_pptx_engine/bar/sizes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "plv_pptx_engine/bar/legend.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/bar/title_wrap.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/metrics.h"
#include "plv_pptx_engine/text/powerpoint.h"
#include "plv_pptx_engine/text/richtext.h"
#include "plv_pptx_engine/text/sample.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

using plv_json::Value;

// These strings serve both as sample subjects and as document keys, so the two sources fill the
// same fields.
constexpr std::array<std::string_view, 3> kBlocks = {"title", "subtitle", "footnote"};
constexpr std::array<std::string_view, 4> kSides = {"left", "right", "top", "bottom"};

// "Greater than 0" tested as "not at most 0": a recorded NaN passes.
bool above_zero(const std::optional<double>& v) { return v && !(*v <= 0); }

// Measurements made while fitting text are left out, since they do not describe a final box.
bool is_box_sample(const text::Sample& s) {
  return (s.api == "multiline.measure" && !s.fit) || s.api == "legend.getDimensions";
}

// The last box sample of each subject among the recorded samples, found in
// one pass from the end: every layout asks for a dozen subjects, and a record
// holds hundreds of samples.
class LastBoxSamples {
 public:
  explicit LastBoxSamples(const std::vector<text::Sample>& recorded) {
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
      // try_emplace keeps the first entry for a subject, which in this backward walk is the latest
      // sample.
      if (is_box_sample(*it) && it->subject) last_.try_emplace(*it->subject, &*it);
    }
  }
  const text::Sample* of(std::string_view subject) const {
    const auto it = last_.find(subject);
    return it == last_.end() ? nullptr : it->second;
  }

 private:
  // Keys and values both point into the recorded vector, which must outlive this object and stay
  // unchanged.
  std::unordered_map<std::string_view, const text::Sample*> last_;
};

std::optional<double> height_above_zero(const text::Sample* s) {
  if (s == nullptr || !above_zero(s->height)) return std::nullopt;
  return s->height;
}

// Returns a reference so that callers can assign or reset the field. A key other than "title" and
// "subtitle" ends up at the footnote, so pass only names from kBlocks.
std::optional<double>& block_height(Measured& m, std::string_view key) {
  if (key == "title") return m.title_height;
  if (key == "subtitle") return m.subtitle_height;
  return m.footnote_height;
}

std::optional<plv_pptx_scene::Rect>& block_box(Measured& m, std::string_view key) {
  if (key == "title") return m.title;
  if (key == "subtitle") return m.subtitle;
  return m.footnote;
}

// Rounds halves upwards, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
double r(double x) { return std::floor(x + 0.5); }

// Each part is rounded before adding, so the result can differ from the rounded sum. At 16 px,
// factors 0.905, 0.212 and 0.033 give 14 + 3 + 1 = 18, though the exact sum is 18.4.
double extents_height(const FontExtents& e, double size) {
  return r(size * e.ascent) + r(size * e.descent) + r(size * e.line_gap);
}

// Point size of a text element in px: fontSize x 4 / 3, 11 pt when absent.
double element_px(const Value* element) {
  const auto fs = doc::number(doc::member(element, "fontSize"));
  return fs ? *fs * 4 / 3 : 44.0 / 3;
}

// The element's text when it is shown: "visible" true and a non-empty text.
std::optional<std::string> shown_text(const Value* element) {
  if (!doc::is_true(doc::member(element, "visible"))) return std::nullopt;
  auto text = doc::string(doc::member(element, "text"));
  if (!text || text->empty()) return std::nullopt;
  return text;
}

}  // namespace

void measured_sizes(const std::vector<text::Sample>& recorded, Measured& measured) {
  // Without samples the heading heights, legend size and sample lists are cleared, but axis
  // titles, text boxes and label entries keep what they held.
  if (recorded.empty()) {
    measured.title_height.reset();
    measured.subtitle_height.reset();
    measured.footnote_height.reset();
    measured.legend_size.reset();
    measured.samples.clear();
    return;
  }

  const LastBoxSamples last(recorded);
  for (std::string_view key : kBlocks) {
    // A heading whose last sample is missing or has no positive height loses its earlier value.
    block_height(measured, key) = height_above_zero(last.of(key));
  }

  measured.samples.clear();
  for (const text::Sample& s : recorded) {
    if (s.api != "multiline.measure" || s.fit || !s.subject) continue;
    if (std::find(kBlocks.begin(), kBlocks.end(), *s.subject) == kBlocks.end()) continue;
    if (!s.max_width || !above_zero(s.height)) continue;
    auto& list = measured.samples[*s.subject];
    // Collects one height per wrap width. Widths less than 0.01 apart count as the same, and the
    // first height recorded for a width stays.
    const bool known = std::any_of(list.begin(), list.end(), [&](const auto& pair) {
      return std::abs(pair.first - *s.max_width) < 0.01;
    });
    if (!known) list.emplace_back(*s.max_width, *s.height);
  }

  for (std::string_view side : kSides) {
    const std::string subject = "axisTitle:" + std::string(side);
    // Only overwrites: a side without a usable sample keeps the size it already had.
    if (auto h = height_above_zero(last.of(subject))) {
      measured.axis_title_sizes.insert_or_assign(std::string(side), *h);
    }
  }

  const text::Sample* legend = last.of("legend");
  // Width and height must both be usable, otherwise the legend counts as not recorded.
  if (legend != nullptr && above_zero(legend->width) && above_zero(legend->height)) {
    measured.legend_size = std::make_pair(*legend->width, *legend->height);
  } else {
    measured.legend_size.reset();
  }

  constexpr std::string_view kTextBox = "textbox:";
  for (const text::Sample& s : recorded) {
    if (!s.subject || !s.subject->starts_with(kTextBox)) continue;
    // Every sample of a text box looks up the same last box sample, so repeats store the same
    // height again. The prefix is cut off, leaving the id that text_box_layout searches for.
    if (auto h = height_above_zero(last.of(*s.subject))) {
      measured.text_box_heights.insert_or_assign(s.subject->substr(kTextBox.size()), *h);
    }
  }

  for (const text::Sample& s : recorded) {
    if (s.api != "getBBox") continue;
    if (above_zero(s.height)) {
      // Ten times the font size as a whole number makes a key that compares exactly, 10.5 becoming
      // 105; -1 stands for a sample without a size. For equal keys the later sample wins.
      const std::int64_t size_key = s.font_size ? text::round_key(*s.font_size * 10) : -1;
      measured.label_boxes.insert_or_assign(std::make_pair(s.text, size_key), *s.height);
    }
    // Stored even when the height was not usable, since the offset does not depend on it.
    if (s.label) {
      measured.label_offsets.insert_or_assign(std::make_pair(*s.label, s.text), s.y);
    }
  }
}

void document_sizes(const model::Chart& chart, const Spacing& spacing,
                    const FamilyWidthFn& width_of, Measured& measured) {
  const Value& document = chart.document;

  // Legend.
  const std::string legend_family =
      doc::string(doc::path(&document, {"legend", "text", "fontFamily"})).value_or("Arial");
  const LegendGrid grid = legend_grid(chart, [&](std::string_view text, double size) {
    return width_of(text, legend_family, size);
  });
  const std::optional<std::string> pos = chart.legend_pos();
  // An empty position or a grid without width means no legend, and both legend fields are cleared
  // so that no old size affects the title width below.
  if (pos && !pos->empty() && grid.width > 0) {
    const double pad = spacing.legend_padding;
    measured.legend_size = std::make_pair(grid.width, grid.height);
    // The box adds the padding on both sides: a 100 by 20 grid with padding 5 becomes 110 by 30,
    // while legend_size keeps the bare grid.
    measured.legend = plv_pptx_scene::Rect{0, 0, grid.width + 2 * pad, grid.height + 2 * pad};
  } else {
    measured.legend_size.reset();
    measured.legend.reset();
  }

  // Title, subtitle, footnote: wrapped at the title width the legend leaves.
  const double wrap_w = title_wrap_w(chart, measured) - 4;
  for (std::string_view key : kBlocks) {
    const Value* t = doc::member(&document, key);
    const std::optional<std::string> text = shown_text(t);
    if (!text) {
      block_height(measured, key).reset();
      block_box(measured, key).reset();
      continue;
    }
    const double size = element_px(t);
    const std::string face = seed::face_attribute(*text).value_or("Arial");
    // Lines are measured in the face named inside the text, but their height is the larger of that
    // face and the element's own family, so neither is cut short.
    const FontExtents e1 =
        font_extents(doc::string(doc::member(t, "fontFamily")).value_or(std::string()));
    const FontExtents e2 = font_extents(face);
    const WidthOf line_w = [&](std::string_view line) { return width_of(line, face, size); };

    std::vector<std::string> lines;
    // Breaks in three stages: the text's own lines, then words, then characters for a piece still
    // too wide. Lines that already fit skip the later stages.
    for (std::string& line : seed::html_lines(*text)) {
      if (line_w(line) <= wrap_w) {
        lines.push_back(std::move(line));
        continue;
      }
      for (std::string& piece : wrap_lines(line, kNoLineLimit, line_w, wrap_w)) {
        // A word wider than the line (a CJK title has no spaces to break
        // at) stays whole here, but the presentation program breaks it
        // between characters in the title's text box: room is made for the
        // lines it will show, so they stay clear of the plot.
        if (line_w(piece) <= wrap_w) {
          lines.push_back(std::move(piece));
          continue;
        }
        const auto broken = text::powerpoint::wrap_lines(
            piece,
            [&](std::string_view s) -> text::powerpoint::FitResult { return line_w(s) <= wrap_w; });
        // The result holds either the parts or another outcome; in the second case the piece is
        // kept whole so that no text is lost.
        if (const auto* parts = std::get_if<std::vector<std::string>>(&broken)) {
          for (const std::string& part : *parts) lines.push_back(part);
        } else {
          lines.push_back(std::move(piece));
        }
      }
    }
    // Guarantees one line, so a shown heading never gets height 0.
    if (lines.empty()) lines.emplace_back();

    double width = 0;
    for (const std::string& line : lines) width = std::max(width, line_w(line));
    const double line_height = std::max(extents_height(e1, size), extents_height(e2, size));
    const double text_height = line_height * static_cast<double>(lines.size());
    block_height(measured, key) = text_height;
    // The stored height is the text alone, while the box also includes the title gap.
    block_box(measured, key) = plv_pptx_scene::Rect{0, 0, width, spacing.title_gap + text_height};
  }

  // Axis titles are not wrapped.
  measured.axis_title_sizes.clear();
  // The map was emptied first, so hidden or empty titles leave no entry behind, unlike in
  // measured_sizes.
  for (std::string_view side : kSides) {
    const Value* a = doc::path(&document, {"axes", side, "axisTitle"});
    const std::optional<std::string> text = shown_text(a);
    if (!text) continue;
    const double size = element_px(a);
    const double n = static_cast<double>(std::max<std::size_t>(seed::html_lines(*text).size(), 1));
    const FontExtents e = font_extents(doc::string(doc::member(a, "fontFamily")).value_or("Arial"));
    measured.axis_title_sizes.insert_or_assign(std::string(side), extents_height(e, size) * n);
  }
}

}  // namespace plv_pptx_engine::bar
