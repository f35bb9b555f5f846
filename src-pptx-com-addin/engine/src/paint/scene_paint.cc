/*
 * Turns style objects of the document into scene texts and colours, and wraps or shortens text to
 * a width. styled_text is the shared core: text gives it a style alone, while tick_label_text and
 * TickLabelTexts can lay a label's override over it. clamp_lines counts lines through wrap_words,
 * so a shortened text is judged by the same breaking rule. Width comes from the caller's measure
 * function throughout.
 */
#include "plv_pptx_engine/paint/scene_paint.h"

#include <cmath>
#include <cstdio>

#include "plv_base/utf8.h"
#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/text/richtext.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::paint {
namespace {

// Does not validate: a character outside 0-9 and A-F is taken for a lower-case hex digit, so
// callers pass colours that css_colour has normalised.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

// The channels of a normalised "#RRGGBB" text.
void channels_of(const std::string& colour, int out[3]) {
  for (int i = 0; i < 3; ++i) {
    out[i] = hex_digit(colour[1 + 2 * i]) * 16 + hex_digit(colour[2 + 2 * i]);
  }
}

// The negated test sends NaN to 0 along with negatives. The cast truncates, so rounding has to
// happen before the call, as over_white does.
std::string rgb_text(const double channels[3]) {
  char buf[8];
  int v[3];
  for (int i = 0; i < 3; ++i) {
    double c = channels[i];
    if (!(c > 0)) c = 0;
    if (c > 255) c = 255;
    v[i] = static_cast<int>(c);
  }
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", v[0], v[1], v[2]);
  return buf;
}

using document::member;
using document::text_is;

// Byte offset of every character start, plus the end.
std::vector<std::size_t> char_offsets(std::string_view s) {
  // A text of n characters gives n + 1 offsets: "aé" gives 0, 1 and 3. clamp_lines uses the extra
  // one as the end of a cut.
  std::vector<std::size_t> offsets;
  std::size_t pos = 0;
  while (pos < s.size()) {
    offsets.push_back(pos);
    std::size_t len = 1;
    plv_base::utf8::decode_at(s, pos, len);
    pos += len;
  }
  offsets.push_back(s.size());
  return offsets;
}

// Characters a shortened title never ends with before its ellipsis.
bool is_cut_trailer(char32_t c) {
  return plv_base::utf8::is_white_space(c) || c == U'.' || c == U',' || c == U';' || c == U':' ||
         c == U'-' || c == U'\u2013' || c == U'\u2014';
}

// Each newline starts a paragraph that takes at least one line, even when empty, so "a\n\nb"
// counts as three.
std::size_t line_count(std::string_view text, const WidthMeasure& measure, double width) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view paragraph =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    count += std::max<std::size_t>(1, wrap_words(paragraph, measure, width).size());
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return count;
}

}  // namespace

std::optional<std::string> over_white(std::string_view text, double opacity) {
  const auto colour = css_colour(text);
  if (!colour) return std::nullopt;
  // An opacity that is not a number keeps the colour opaque rather than
  // producing an undefined blend.
  double a = std::isnan(opacity) ? 1.0 : opacity;
  if (a < 0) a = 0;
  if (a > 1) a = 1;
  int c[3];
  channels_of(*colour, c);
  double blended[3];
  for (int i = 0; i < 3; ++i) {
    // Mixes each channel with white by the opacity: black at 0.5 gives 127.5, rounded to 128, so
    // the result is "#808080".
    blended[i] = std::round((1 - a) * 255 + a * c[i]);
  }
  return rgb_text(blended);
}

// A legend colour is returned as written, without checking that it can be read. Past the end of
// the palette the colours repeat from its start.
std::string series_colour(const plv_json::Value& document, std::size_t series) {
  const plv_json::Value* legend = member(document, "legend");
  const plv_json::Value* colours = legend ? member(*legend, "colors") : nullptr;
  if (colours != nullptr && colours->is_array() && series < colours->size()) {
    const plv_json::Value& c = (*colours)[series];
    if (c.is_string() && !c.get_ref<const std::string&>().empty()) {
      return c.get<std::string>();
    }
  }
  return std::string(bar::kSeriesPalette[series % bar::kSeriesPalette.size()]);
}

// A colour found in the rich text replaces the object's own "fontColor" in the copy.
plv_json::Value html_style(const plv_json::Value& object) {
  plv_json::Value copy = object;
  const plv_json::Value* rich = member(object, "text");
  if (rich != nullptr && rich->is_string()) {
    if (auto colour = seed::html_colour(rich->get_ref<const std::string&>())) {
      copy["fontColor"] = *colour;
    }
  }
  return copy;
}

namespace {

// One scene text; `over`, when given, lays its string-valued "fontWeight",
// "fontStyle", "textDecoration" and "fontColor" over `style`'s, as
// tick_label_style writes them into its copy. Reading through both keeps
// each tick label from copying the whole axis label object.
plv_pptx_scene::Text styled_text(std::string content, const plv_json::Value& style,
                                 const plv_json::Value* over, std::string_view align) {
  // tick_label_style lays an override only over an object or nothing.
  if (!style.is_object() && !style.is_null()) over = nullptr;
  // An override that is not a string is passed over, and the style's own value applies.
  auto font_key = [&](std::string_view key) -> const plv_json::Value* {
    if (over != nullptr) {
      const plv_json::Value* v = member(*over, key);
      if (v != nullptr && v->is_string()) return v;
    }
    return member(style, key);
  };
  plv_pptx_scene::Text t;
  t.content = std::move(content);
  const plv_json::Value* family = member(style, "fontFamily");
  t.font_family = (family && family->is_string()) ? family->get<std::string>() : "Arial";
  const plv_json::Value* size = member(style, "fontSize");
  t.size_pt = (size && size->is_number()) ? size->get<double>() : 12.0;
  const plv_json::Value* weight = font_key("fontWeight");
  t.bold = text_is(weight, "700") || text_is(weight, "bold");
  t.italic = text_is(font_key("fontStyle"), "italic");
  const plv_json::Value* decoration = font_key("textDecoration");
  // Searches within the value, so a list such as "underline line-through" also counts.
  t.underline = decoration != nullptr && decoration->is_string() &&
                decoration->get_ref<const std::string&>().find("underline") != std::string::npos;
  std::optional<std::string> colour;
  const plv_json::Value* font_colour = font_key("fontColor");
  if (font_colour && font_colour->is_string()) {
    colour = css_colour(font_colour->get_ref<const std::string&>());
  }
  t.color = colour.value_or("#000000");
  t.align = std::string(align);
  return t;
}

}  // namespace

plv_pptx_scene::Text text(std::string content, const plv_json::Value& style,
                          std::string_view align) {
  return styled_text(std::move(content), style, nullptr, align);
}

plv_json::Value tick_label_style(const plv_json::Value& labels, bool by_value, std::size_t index,
                                 std::string_view value_text) {
  plv_json::Value style = labels;
  const plv_json::Value& over = axes::label_override(labels, by_value, index, value_text);
  for (const char* key : {"fontWeight", "fontStyle", "textDecoration", "fontColor"}) {
    const plv_json::Value* v = member(over, key);
    if (v == nullptr || !v->is_string()) continue;
    // A null style becomes an object only once there is something to write, so without overrides
    // it stays null. A style of another type is left as it is.
    if (style.is_null()) style = plv_json::Value::object();
    if (!style.is_object()) continue;
    style[key] = *v;
  }
  return style;
}

// Has the effect of calling text with the result of tick_label_style, without making that copy.
plv_pptx_scene::Text tick_label_text(std::string content, const plv_json::Value& labels,
                                     bool by_value, std::size_t index, std::string_view value_text,
                                     std::string_view align) {
  return styled_text(std::move(content), labels,
                     &axes::label_override(labels, by_value, index, value_text), align);
}

// Looks for "overrides" once, so that an axis without them skips the look-up for each label.
TickLabelTexts::TickLabelTexts(const plv_json::Value& labels)
    : labels_(labels), overridden_(document::member(labels, "overrides") != nullptr) {}

plv_pptx_scene::Text TickLabelTexts::operator()(std::string content, bool by_value,
                                                std::size_t index, std::string_view value_text,
                                                std::string_view align) {
  if (overridden_) {
    const plv_json::Value& over = axes::label_override(labels_, by_value, index, value_text);
    if (!over.is_null()) return styled_text(std::move(content), labels_, &over, align);
  }
  // No override lays anything over the axis's style.
  if (!plain_) plain_ = styled_text(std::string(), labels_, nullptr, "");
  // The cached text was made with empty content and alignment, the two parts that differ between
  // plain labels, so both must be set on the copy.
  plv_pptx_scene::Text t = *plain_;
  t.content = std::move(content);
  t.align = std::string(align);
  return t;
}

// Breaks at spaces only, and runs of spaces collapse into one. A word wider than `max_width` is
// not split but gets a line to itself. At one unit per character and width 7, "one two three"
// gives "one two" and "three".
std::vector<std::string> wrap_words(std::string_view text, const WidthMeasure& measure,
                                    double max_width) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    if (!word.empty()) {
      if (current.empty()) {
        current = std::string(word);
      } else {
        std::string candidate = current;
        candidate += ' ';
        candidate += word;
        if (measure(candidate) > max_width) {
          lines.push_back(std::move(current));
          current = std::string(word);
        } else {
          current = std::move(candidate);
        }
      }
    }
    start = end + 1;
  }
  // Pushed even when empty, so the result has at least one line.
  lines.push_back(std::move(current));
  return lines;
}

std::string clamp_lines(std::string_view text, const plv_json::Value& max_lines, double wrap_width,
                        const WidthMeasure& measure) {
  // Only a plain positive integer asks for clamping; 2.0 is not one.
  if (!max_lines.is_number_integer()) return std::string(text);
  // The signed and unsigned forms are read separately, so a negative limit is seen as negative and
  // not as a huge count.
  if (max_lines.is_number_unsigned() ? max_lines.get<std::uint64_t>() == 0
                                     : max_lines.get<std::int64_t>() <= 0) {
    return std::string(text);
  }
  if (!(wrap_width > 0) || text.empty()) return std::string(text);
  const std::uint64_t limit = max_lines.is_number_unsigned()
                                  ? max_lines.get<std::uint64_t>()
                                  : static_cast<std::uint64_t>(max_lines.get<std::int64_t>());
  // Text that already fits comes back unchanged, without an ellipsis.
  if (line_count(text, measure, wrap_width) <= limit) return std::string(text);

  const std::vector<std::size_t> offsets = char_offsets(text);
  const std::size_t n_chars = offsets.size() - 1;
  // Cuts after `n` characters, then steps back over trailing spaces and punctuation: "Sales, "
  // becomes "Sales" plus the ellipsis. If nothing is left, the ellipsis stands alone.
  auto clamp = [&](std::size_t n) {
    std::size_t end = n;
    while (end > 0) {
      std::size_t len = 1;
      const char32_t c = plv_base::utf8::decode_at(text, offsets[end - 1], len);
      if (!is_cut_trailer(c)) break;
      --end;
    }
    if (end == 0) return std::string("\u2026");
    std::string out(text.substr(0, offsets[end]));
    out += "\u2026";
    return out;
  };
  std::size_t lo = 0;
  // The whole text is known not to fit, so the search starts one character short of it. The text
  // is not empty here, so the subtraction cannot wrap.
  std::size_t hi = n_chars - 1;
  while (lo < hi) {
    // Rounds up, because `lo = mid` must make progress: with lo 3 and hi 4, rounding down would
    // give 3 again and loop forever.
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (line_count(clamp(mid), measure, wrap_width) <= limit) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // `lo` is either 0 or a cut that was measured and fitted. The search takes it that a shorter cut
  // needs no more lines than a longer one.
  return clamp(lo);
}

}  // namespace plv_pptx_engine::paint
