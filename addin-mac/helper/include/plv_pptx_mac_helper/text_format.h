// Text-format records the add-in's VBA appends to a chart text: after the
// text itself, each record follows a U+001E record separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/plan.h"
#include "plv_pptx_ui/text_toolbar.h"

namespace plv_pptx_mac_helper::text_format {

// Bold, italic and underline as PowerPoint reports them for a whole text.
enum class Tri { False, True, Mixed };

struct Record {
  std::string key;
  bool key_only = false;  // PowerPoint gave no formats for the text
  std::optional<std::string> font;
  std::optional<double> size;
  Tri bold = Tri::Mixed;
  Tri italic = Tri::Mixed;
  Tri underline = Tri::Mixed;
  std::optional<std::uint32_t> colour;  // red in the lowest byte
  friend bool operator==(const Record&, const Record&) = default;
};

struct Split {
  std::string text;  // everything before the first record separator
  std::vector<Record> records;
};

// The text part and the records that parse; malformed records are left out.
Split split(std::string_view text);

// The chart texts whose formats can be learned: the seven fixed texts, then
// "textBox-{id}" per text box with a text id, in document order.
std::vector<std::string> keys(const plv_json::Value& document);

struct Compared {
  std::vector<plv_pptx_ui::text_toolbar::StyleWrite> writes;
  std::vector<std::string> mixed;  // "font", "size", "bold", "italic", "underline", "colour"
};
// The writes that make the document match the format PowerPoint reports for
// a text drawn with `shown`; `document_size` is the element's own font size.
Compared writes(const plv_pptx_ui::plan::TextStyle& shown, const Record& record,
                std::optional<double> document_size);

// What learning the formats of a chart's texts did.
struct Learned {
  std::vector<std::string> changed;  // keys whose text object changed
  std::vector<std::pair<std::string, std::vector<std::string>>> mixed;  // key, mixed properties
};

// Shown next to a chart text when PowerPoint reported a format for part of it.
inline constexpr std::string_view kPartialNotice =
    "Formatting part of a chart text is not kept yet; format the whole text";

}  // namespace plv_pptx_mac_helper::text_format
