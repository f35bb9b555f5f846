#pragma once
// What the pivot reader and writers share inside the library.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plv_base/utf8.h"

namespace cellwright_xlsx::pivot::detail {

inline constexpr std::string_view kDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

inline std::string_view trim(std::string_view s) { return plv_base::utf8::trim_white_space(s); }

// The largest kept part: a table whose definition, cache or records are larger is written
// afresh from its record.
inline constexpr std::size_t kMaxKeptPartBytes = 67108864;

// One attribute of a start tag in a part's text: its name as written, where its value lies in
// the text (between the quotes) and the depth of its element (0 for the root).
struct AttrAt {
  std::string_view name;
  std::size_t from = 0, to = 0;
  std::size_t depth = 0;
};
// Calls `visit` for every attribute of every start tag of the text, in order. Comments,
// processing instructions and character data sections are passed over; a text cut off ends the
// walk where it is cut.
void each_attr(std::string_view text, const std::function<void(const AttrAt&)>& visit);
// The text with the value of each attribute `replace` gives a new value for replaced by it.
std::string replace_attrs(std::string_view text,
                          const std::function<std::optional<std::string>(const AttrAt&)>& replace);
// The text with the root element's unprefixed attribute `name` set to `value`: its value
// replaced where the root has it, else the attribute added after the root's name.
std::string with_root_attr(std::string_view text, std::string_view name, std::string_view value);
// An attribute's name without its prefix.
inline std::string_view local_name(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace cellwright_xlsx::pivot::detail
