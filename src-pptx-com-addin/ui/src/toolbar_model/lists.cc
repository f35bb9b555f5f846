/*
 * Builds the rows of a toolbar list from a button's options, and writes a picked colour in the
 * notation those options use. list_items goes through the options once, adding headings as the
 * kind of line changes and asking the shared readers for previews. wave_break parses break values
 * and also supplies their headings.
 */
#include "plv_pptx_ui/toolbar_model/lists.h"

#include <charconv>
#include <cstdio>

#include "plv_pptx_ui/toolbar_model/card.h"

namespace plv_pptx_ui::toolbar_model {

using plv_json::Value;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;

namespace {

const std::string* text_of(const Value& v) {
  return v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
}

// The heading of a stroke option "{width}|{dash array}".
std::string stroke_heading(std::string_view value) {
  const auto bar = value.find('|');
  if (bar == std::string_view::npos) return "Solid";
  const std::string width(value.substr(0, bar));
  char* end = nullptr;
  const double w = std::strtod(width.c_str(), &end);
  // The end test tells a written zero from text that strtod could not read, which gives 0 as well.
  // So "0|5,5" is "None", while "x|5,5" goes on to be "Dashed".
  if (end != width.c_str() && w == 0) return "None";
  const std::string_view dash = value.substr(bar + 1);
  if (dash == "10,5,2,5") return "Dash-dot";
  if (dash == "5,5") return "Dashed";
  if (dash == "2,2") return "Dotted";
  return "Solid";
}

}  // namespace

// True means wave, false means slashPair and nullopt means neither, so callers test the optional
// before its value. "wave|12" gives true; "slashPair|300" gives nullopt, because the width may not
// pass 255.
std::optional<bool> wave_break(std::string_view value) {
  bool wave = false;
  if (value.starts_with("wave|")) {
    wave = true;
    value.remove_prefix(5);
  } else if (value.starts_with("slashPair|")) {
    value.remove_prefix(10);
  } else {
    return std::nullopt;
  }
  unsigned width = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), width);
  // from_chars stops quietly at the first character that is not a digit, so the end has to be
  // compared to refuse "wave|12px".
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || width > 255)
    return std::nullopt;
  return wave;
}

// The second vector runs in step with the first and maps a row to its option, with nullopt for a
// heading. Two dashed strokes and a dotted one give none, 0, 1, none, 2.
std::pair<std::vector<ListRow>, std::vector<std::optional<std::size_t>>> list_items(
    const ta::Options& options, bool with_chart_icons, std::uint8_t row_flag, bool dash_fallback) {
  std::pair<std::vector<ListRow>, std::vector<std::optional<std::size_t>>> out;
  std::optional<std::string> last_heading;
  auto heading = [&](std::string caption) {
    // Just the latest heading is remembered, so a caption appears again when its options are not
    // next to each other.
    if (last_heading == caption) return;
    last_heading = caption;
    out.first.push_back(ListRow{true, std::move(caption), std::nullopt, {}, std::nullopt, 0});
    out.second.emplace_back(std::nullopt);
  };
  for (std::size_t i = 0; i < options.size(); ++i) {
    const ta::Option& option = options[i];
    const std::string* text = text_of(option.value);
    ListRow row;
    if (text) {
      const auto stroke = stroke_preview(*text);
      const auto broken = break_preview(*text);
      if (const auto wave = wave_break(*text)) heading(*wave ? "Wave" : "Slashed");
      if (stroke) {
        row.preview = stroke;
        heading(stroke_heading(*text));
      } else if (broken) {
        row.preview = broken;
      } else if (dash_fallback) {
        row.preview = dash_preview(*text);
      }
      if (with_chart_icons && has_chart_icon(*text)) row.chart_type = *text;
    }
    row.label = option.label;
    row.swatches = option_swatches(option.value);
    row.flag = row_flag;
    out.first.push_back(std::move(row));
    out.second.emplace_back(i);
  }
  return out;
}

// The first option picks the notation. An empty list, or a first value that is not text, counts as
// "#" and leads to the hex branch.
Value in_form_of(const ta::Options& options, std::string_view picked) {
  std::string_view sample = "#";
  if (!options.empty())
    if (const std::string* first = text_of(options.front().value)) sample = *first;
  while (!sample.empty() &&
         (sample.front() == ' ' || sample.front() == '\t' || sample.front() == '\n' ||
          sample.front() == '\r' || sample.front() == '\f' || sample.front() == '\v'))
    sample.remove_prefix(1);
  if (sample.starts_with("rgb")) {
    std::string_view digits = picked;
    while (digits.starts_with('#')) digits.remove_prefix(1);
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, 16);
    // Text that is not wholly hexadecimal becomes 0, which is written as black. "#1E90FF" gives
    // "rgba(30,144,255,1)".
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) n = 0;
    char out[64];
    std::snprintf(out, sizeof out, "rgba(%u,%u,%u,1)", static_cast<unsigned>((n >> 16) & 0xFF),
                  static_cast<unsigned>((n >> 8) & 0xFF), static_cast<unsigned>(n & 0xFF));
    return Value(std::string(out));
  }
  // One lower-case letter in any option makes the whole result lower case; with none, it is upper
  // case. Beside "#ff0000", a picked "#1E90FF" is written "#1e90ff".
  bool lower = false;
  for (const ta::Option& o : options) {
    const std::string* t = text_of(o.value);
    if (!t) continue;
    for (char c : *t) lower = lower || (c >= 'a' && c <= 'z');
  }
  std::string written(picked);
  for (char& c : written) {
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return Value(std::move(written));
}

}  // namespace plv_pptx_ui::toolbar_model
