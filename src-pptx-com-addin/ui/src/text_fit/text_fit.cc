/*
 * Sizes text shapes to the text they hold, using a measurer for widths and line heights. fit looks
 * up the scene element behind each text spec, settles the font, measures, and then rewrites the
 * spec's box, insets and wrap flag in place; texts it can't measure are reported by message.
 * Elements outside boxed are set tight around their text, while boxed ones keep at least the box
 * they were drawn with. dock_full_width works on the scene instead, giving docked texts their wrap
 * width without moving the point they are aligned to.
 */
#include "plv_pptx_ui/text_fit.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <variant>
#include "text_prefix.h"

namespace plv_pptx_ui::text_fit {
namespace {

using plv_pptx_engine::text::Font;
using plv_pptx_engine::text::MeasureText;
using plv_pptx_engine::text::TextBox;

// The scene element a shape draws: its name up to the first "#".
std::string_view element_id(std::string_view name) { return name.substr(0, name.find('#')); }

// The scene's elements by id, the first of each id, found once for all the
// texts of a plan instead of by a search of the whole scene per text: a
// chart of thousands of labels is fitted in time that grows with them.
class Elements {
 public:
  explicit Elements(const plv_pptx_scene::Scene& scene) {
    by_id_.reserve(scene.elements.size());
    for (const auto& e : scene.elements) by_id_.try_emplace(e.id, &e);
  }
  const plv_pptx_scene::Element* find(std::string_view id) const {
    const auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
  }

 private:
  // Keys and values point into the scene, so it must outlive this index and its element list must
  // not change meanwhile.
  std::unordered_map<std::string_view, const plv_pptx_scene::Element*> by_id_;
};

// The text's lines as PowerPoint breaks paragraphs: at carriage returns,
// line feeds and vertical tabs.
std::vector<std::string_view> paragraphs(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Runs one step past the last character so that the last line is stored too; an empty text gives
  // one empty line.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n' || text[i] == '\v') {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Lines a wrapping text needs at width `wrap`: each paragraph at least one,
// more when its one-line width exceeds the wrap width.
double wrapped_lines(std::string_view text, const Font& font, double wrap, MeasureText& measurer) {
  double count = 0;
  for (auto line : paragraphs(text)) {
    auto r = measurer.measure(line, font);
    if (const auto* box = std::get_if<TextBox>(&r)) {
      count += std::max(1.0, std::ceil(box->width / wrap));
    } else {
      count += 1;
    }
  }
  return count;
}

}  // namespace

bool boxed(std::string_view id) {
  return id == "title" || id == "subtitle" || id == "footnote" || starts_with(id, "axisTitle-") ||
         (id.size() >= 8 && starts_with(id, "textBox-"));
}

bool docked(std::string_view id) { return boxed(id) && !starts_with(id, "textBox-"); }

void dock_full_width(plv_pptx_scene::Scene& scene) {
  for (auto& e : scene.elements) {
    // The negated test turns away NaN as well as zero and negative widths.
    if (!docked(e.id) || !e.text || !e.text->wrap_pt || !(*e.text->wrap_pt > 0)) continue;
    auto& t = *e.text;
    const double w = *t.wrap_pt;
    // The share of the width that lies before the aligned point; an unset or other alignment
    // counts as left.
    double a = t.align == std::optional<std::string>("right")    ? 1.0
               : t.align == std::optional<std::string>("center") ? 0.5
                                                                 : 0.0;
    double r = std::fmod(t.rotation.value_or(0.0), 360.0);
    // fmod keeps the sign, so -90 is still -90 here and becomes 270. An infinite rotation gives
    // NaN, which the next test turns into 0.
    if (r < 0) r += 360;
    if (!std::isfinite(r)) r = 0;
    const bool quarter = std::fabs(r - 90) <= 1;
    const bool three_quarter = std::fabs(r - 270) <= 1;
    if (quarter || three_quarter) {
      // Turned by a quarter, the text runs along the height, so y and h take the wrap width. At
      // 270 it runs the other way, which swaps start and end.
      if (three_quarter) a = 1 - a;
      e.bounds.y = e.bounds.y + a * e.bounds.h - a * w;
      e.bounds.h = w;
      if (t.unturned) t.unturned->first = w;
    } else {
      // Holds the aligned point still: centred at x 100 and 40 wide, a wrap of 200 gives 100 + 20
      // - 100 = 20, and the middle stays at 120.
      e.bounds.x = e.bounds.x + a * e.bounds.w - a * w;
      e.bounds.w = w;
    }
  }
}

Fitted fit(const plv_pptx_scene::Scene& scene, std::vector<plan::ShapeSpec>& specs,
           MeasureText& measurer) {
  using plv_pptx_engine::text::is_theme_token;
  Fitted result;
  const Elements elements(scene);
  for (auto& spec : specs) {
    if (spec.kind != plan::ShapeKind::Text || !spec.text) continue;
    auto& style = *spec.text;
    const std::string_view id = element_id(spec.name);
    const auto* element = elements.find(id);
    const auto* text = element && element->text ? &*element->text : nullptr;
    const double wrap = text && text->wrap_pt ? *text->wrap_pt : 0.0;
    const bool wraps = wrap > 0;
    // Set before measuring, so it holds even for a text that is then skipped as unmeasurable.
    style.wrap = wraps;

    // Without a family of its own, or with a theme token in either place, the text gets one named
    // family to be measured and written in.
    if (!text || !text->font_family || is_theme_token(*text->font_family) ||
        is_theme_token(style.font)) {
      style.font = "Arial";
    }
    Font font{style.font, style.size, style.bold, style.italic};
    font = plv_pptx_engine::text::written_font(font, measurer);
    style.font = font.family;

    auto measured = measurer.measure(style.text, font);
    if (const auto* bad = std::get_if<plv_pptx_engine::text::Unmeasurable>(&measured)) {
      result.messages.push_back(std::string(id) + " (" + bad->debug() + ")");
      continue;
    }
    const TextBox box = std::get<TextBox>(measured);
    const double measured_lines = static_cast<double>(box.lines);
    double w = box.width, h = box.height;
    double line_height = 0;
    if (wraps) {
      line_height = box.height / std::max(measured_lines, 1.0);
      const double count = wrapped_lines(style.text, font, wrap, measurer);
      // Two points to spare, but not past the wrap: at wrap 100 a width of 60 gives 62 and one of
      // 99 gives 100.
      w = std::min((box.width <= wrap ? box.width : spec.w) + 2, wrap);
      h = line_height * std::max(count, measured_lines);
    }

    // Alignment 2 is centred and 3 is right: text 30 wide in a box 50 wide at 100 starts at 110 or
    // at 120.
    const double nx = style.align == 2   ? spec.x + (spec.w - w) * 0.5
                      : style.align == 3 ? spec.x + spec.w - w
                                         : spec.x;
    const double ny = spec.y + (spec.h - h) * 0.5;

    if (!boxed(id)) {
      spec.x = nx, spec.y = ny, spec.w = w, spec.h = h;
    } else if (docked(id) && wraps) {
      const double count = wrapped_lines(style.text, font, wrap, measurer);
      const double text_height = line_height * std::max(count, measured_lines);
      for (double& inset : style.insets) inset = 0;
      // Grows evenly up and down, and does not shrink: y 10 and height 20 with text 30 high give y
      // 5 and height 30.
      spec.y = std::min(spec.y, spec.y + (spec.h - text_height) * 0.5);
      spec.h = std::max(spec.h, text_height);
    } else {
      // Takes the union of the drawn box and the text's box, and the insets hold the text in place
      // inside it. A box from 0 to 100 with text from 25 to 75 stays as it is, with side insets of
      // 25.
      const double left = std::min(spec.x, nx), top = std::min(spec.y, ny);
      const double right = std::max(spec.x + spec.w, nx + w),
                   bottom = std::max(spec.y + spec.h, ny + h);
      style.insets[0] = std::max(nx - left, 0.0);
      style.insets[1] = std::max(ny - top, 0.0);
      style.insets[2] = std::max(right - nx - w, 0.0);
      style.insets[3] = std::max(bottom - ny - h, 0.0);
      spec.x = left, spec.y = top, spec.w = right - left, spec.h = bottom - top;
    }
    ++result.fitted;
  }
  return result;
}

}  // namespace plv_pptx_ui::text_fit
