// The chart texts that are edited in place (title, subtitle, footnote, the
// four axis titles and free text boxes): where each lives in the chart
// document, and the one notice the overlay shows next to an edited text.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "plv_base/result.h"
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

// Stores typed plain text as the element's text: an empty or blank text
// hides the element (a text box is removed), any other replaces its HTML
// (`html_of`). Fails with a message and changes nothing when the key is no
// editable text or its object is missing.
plv_base::Status store(plv_json::Value& document, std::string_view key, std::string_view typed);

// Typed plain text as HTML: "&", "<", ">" escaped, line breaks as "<br>"
// (a CR LF pair as one), tabs as spaces, final line breaks dropped; kept in
// the old text's opening and closing tags when those wrap all of it.
std::string html_of(std::string_view typed, std::string_view old);
// The stored HTML's lines joined with carriage returns.
std::string plain_of(std::string_view html);
// Only Unicode white space (or nothing).
bool is_empty(std::string_view text);
// What an empty text shows: "Add a title", "Add an axis title", "Add text"...
std::string_view placeholder(std::string_view key);
// A caret in the text as drawn (UTF-16 units) mapped into the stored text's
// plain text: spaces the drawing added or dropped are walked over, and a
// caret past an ellipsis lands at the end.
std::size_t caret_in_full(std::string_view drawn, std::string_view html, std::size_t caret);
// The drawing shows the stored text's words, in order.
bool shows(std::string_view drawn, std::string_view html);
// The drawing differs from the stored text in a way an edit must know: cut
// with an ellipsis, or broken into other lines.
bool redrawn(std::string_view drawn, std::string_view html);

// One notice at a time, for one element, shown for six seconds. Per thread.
using Clock = std::chrono::steady_clock;
void show_notice(std::string_view key, std::string_view message,
                 Clock::time_point now = Clock::now());
std::optional<std::string> notice_for(std::string_view key, Clock::time_point now = Clock::now());

}  // namespace plv_pptx_ui::text_edit
