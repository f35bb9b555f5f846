// Text-format records the add-in's VBA appends to a chart text: after the
// text itself, each record follows a U+001E record separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace plv_pptx_mac_helper::text_format
