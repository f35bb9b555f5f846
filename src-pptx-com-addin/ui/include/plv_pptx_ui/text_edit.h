// The chart texts that are edited in place (title, subtitle, footnote, the
// four axis titles and free text boxes): where each lives in the chart
// document, and the one notice the overlay shows next to an edited text.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "plv_json/json.h"

namespace plv_pptx_ui::text_edit {

struct Kind {
  enum class Tag { Field, AxisTitle, TextBox };
  Tag tag = Tag::Field;
  std::string name;  // the field key, the axis side or the text box id
  friend bool operator==(const Kind&, const Kind&) = default;
};

std::optional<Kind> kind_of(std::string_view key);
// The text object of a kind: only a JSON object counts.
plv_json::Value* target(plv_json::Value& document, const Kind& kind);
const plv_json::Value* target(const plv_json::Value& document, const Kind& kind);
// kind_of, then target; null for a key that is no editable text.
plv_json::Value* element_mut(plv_json::Value& document, std::string_view key);
const plv_json::Value* element(const plv_json::Value& document, std::string_view key);
// The text object's "text" when it is a string.
std::optional<std::string> stored_html(const plv_json::Value& document, std::string_view key);

// One notice at a time, for one element, shown for six seconds. Per thread.
using Clock = std::chrono::steady_clock;
void show_notice(std::string_view key, std::string_view message, Clock::time_point now = Clock::now());
std::optional<std::string> notice_for(std::string_view key, Clock::time_point now = Clock::now());

}  // namespace plv_pptx_ui::text_edit
