// Typed text, stored HTML and drawn text all come from outside: the keys
// typed in PowerPoint, the chart document on the slide, the text PowerPoint
// reports as drawn. Input: up to three texts separated by NUL bytes (typed,
// old HTML, drawn) after a caret in the first two bytes. Checks: the HTML
// made from typed text holds no "<" but its line breaks, keeping the old
// text's wrapping tags only adds around it, and a caret never lands past
// the end of the plain text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_base/utf8.h"
#include "plv_pptx_ui/text_edit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t caret = 0;
  if (input.size() >= 2) {
    caret = static_cast<unsigned char>(input[0]) |
            (static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8);
    input.remove_prefix(2);
  }
  std::string_view parts[3];
  for (auto& part : parts) {
    const auto nul = input.find('\0');
    part = input.substr(0, nul);
    input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  }
  const auto& [typed, old, drawn] = parts;

  const std::string plain_typed_html = plv_pptx_ui::text_edit::html_of(typed, "");
  for (std::size_t at = plain_typed_html.find('<'); at != std::string::npos;
       at = plain_typed_html.find('<', at + 1))
    if (plain_typed_html.compare(at, 4, "<br>") != 0) std::abort();
  const std::string wrapped = plv_pptx_ui::text_edit::html_of(typed, old);
  if (wrapped.find(plain_typed_html) == std::string::npos) std::abort();

  const std::string plain = plv_pptx_ui::text_edit::plain_of(old);
  if (plv_pptx_ui::text_edit::caret_in_full(drawn, old, caret) >
      plv_base::utf8::utf16_length(plain))
    std::abort();
  (void)plv_pptx_ui::text_edit::shows(drawn, old);
  (void)plv_pptx_ui::text_edit::redrawn(drawn, old);
  (void)plv_pptx_ui::text_edit::is_empty(typed);
  return 0;
}
