/*
 * Answers the basic questions about an annotation arrow's label: which text it carries, which
 * parts it shows and in what order, and which annotation a clicked element belongs to. The parts
 * come from the stored list if it holds something usable, else from the older-style display mode
 * plus the label text, so the text lookup feeds the parts lookup. A recursive helper lists every
 * ordering of a set of parts, from which the display choices are made. Nothing here changes the
 * arrow or keeps state between calls.
 */
#include <algorithm>

#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

namespace {

// Gives a view into the arrow's own string, so the arrow must outlive the result. A missing
// member, one that is not a string, and one of blanks only all come back empty.
std::string_view trimmed_member(const Value& arrow, std::string_view key) {
  const Value* v = arrow.is_object() ? plv_json::find(arrow, key) : nullptr;
  if (!v || !v->is_string()) return {};
  return settings::js_trim(v->get_ref<const std::string&>());
}

}  // namespace

std::string arrow_label_text(const Value& arrow) {
  // "label" wins over "text", and a label of blanks only counts as absent, so "text" is then used.
  std::string_view label = trimmed_member(arrow, "label");
  if (!label.empty()) return std::string(label);
  return std::string(trimmed_member(arrow, "text"));
}

std::vector<std::string> arrow_label_parts(const Value& arrow, std::string_view kind) {
  const bool cagr = kind == "cagr";
  auto allowed = [&](std::string_view p) {
    return p == "label" || p == "percentage" || (!cagr && p == "absolute");
  };
  std::vector<std::string> parts;
  const Value* stored = arrow.is_object() ? plv_json::find(arrow, "labelParts") : nullptr;
  if (stored && stored->is_array()) {
    // Keeps the first occurrence of each allowed part in stored order. For a CAGR, ["absolute",
    // "percentage", "percentage", "label"] becomes percentage, label.
    for (const Value& p : *stored) {
      if (!p.is_string() || !allowed(p.get_ref<const std::string&>())) continue;
      bool seen = false;
      for (const auto& k : parts) seen = seen || k == p.get_ref<const std::string&>();
      if (!seen) parts.push_back(p.get<std::string>());
    }
    // A list with nothing usable in it does not mean an empty label; it falls through to the
    // display mode.
    if (!parts.empty()) return parts;
  }
  if (cagr) {
    parts = {"percentage"};
  } else {
    const Value* mode = arrow.is_object() ? plv_json::find(arrow, "displayMode") : nullptr;
    std::string_view m =
        mode && mode->is_string() ? std::string_view(mode->get_ref<const std::string&>()) : "";
    if (m == "absoluteWithPercentage") {
      parts = {"absolute", "percentage"};
    } else if (m == "percentageWithAbsolute") {
      parts = {"percentage", "absolute"};
    } else if (m == "absolute") {
      parts = {"absolute"};
    } else {
      parts = {"percentage"};
    }
  }
  // The text is put in front only on this fallback path. A usable stored list without "label"
  // keeps the text hidden even when the arrow has one.
  if (!arrow_label_text(arrow).empty()) parts.insert(parts.begin(), "label");
  return parts;
}

std::optional<std::string> annotation_id(const Target& target) {
  static constexpr std::string_view kAttributes[] = {
      "arrow-line-id", "data-arrow-id", "data-level-line-id", "data-shaded-region-id",
      "CAGR-Text-id",  "CAGR-Rect-id",  "level-Rect-id",      "level-Text-id"};
  // The first non-empty attribute in the listed order wins when a target carries several.
  for (auto name : kAttributes)
    if (auto id = detail::nonempty_attr(target, name)) return id;
  return std::nullopt;
}

namespace arrow_label_part_options {

// Walks depth first, adding the prefix reached so far and then extending it by each part left
// over. Two parts give 4 results and three give 3 + 6 + 6 = 15. The empty prefix is never added,
// and callers rely on that when they read the first part of a result.
void build(const std::vector<std::string>& prefix, const std::vector<std::string>& remaining,
           std::vector<std::vector<std::string>>& out) {
  if (!prefix.empty() && std::find(out.begin(), out.end(), prefix) == out.end())
    out.push_back(prefix);
  for (std::size_t i = 0; i < remaining.size(); ++i) {
    std::vector<std::string> longer = prefix;
    longer.push_back(remaining[i]);
    std::vector<std::string> rest = remaining;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    build(longer, rest, out);
  }
}

}  // namespace arrow_label_part_options

}  // namespace plv_pptx_ui_model::menus::toolbar
