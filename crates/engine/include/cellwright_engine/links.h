#pragma once
// What a hyperlink's text points at: a place in the workbook, a web or mail address that may
// be handed to the system, or something that is never opened (with the reason).

#include <string>
#include <string_view>
#include <variant>

namespace cellwright_engine::links {

struct Internal {
  std::string target;
};
struct Web {
  std::string url;
};
struct Refused {
  std::string message;
};
using Classification = std::variant<Internal, Web, Refused>;

Classification classify(std::string_view text);

}  // namespace cellwright_engine::links
