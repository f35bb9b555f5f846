// The in-place text rules on well-formed UTF-8: the fuzz bytes are turned
// into characters (line breaks, tabs, the HTML specials, spaces PowerPoint
// draws, the ellipsis and characters outside the basic plane among them), so
// that every input reaches the rules' own paths rather than the UTF-8
// decoder's. Input: three texts (typed, old HTML, drawn) separated by the
// byte 0xFF, after a caret in the first byte. Checks: typed UTF-8 stays
// well-formed as HTML, the old text's wrapping tags only add around it, a
// caret never lands past the end of the stored plain text, and a drawing
// that shows the stored text unchanged maps every caret to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_base/utf8.h"
#include "plv_pptx_ui/text_edit.h"

namespace {

std::string utf8_characters_of(std::string_view bytes) {
  static constexpr char32_t kSpecial[] = {
      U'\r', U'\n',     U'\t',     U'&',      U'<',      U'>',          U' ', U'\v',
      U'#',  U'\u00a0', U'\u2026', U'\u00e9', U'\u4e2d', U'\U0001F600', U';', U'b'};
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x60) {
      plv_base::utf8::append(out, static_cast<char32_t>(0x20 + b));
    } else if (b < 0x70) {
      plv_base::utf8::append(out, kSpecial[b - 0x60]);
    } else if (i + 1 < bytes.size()) {
      // Two bytes: any scalar value of the basic plane but the surrogates.
      char32_t c =
          static_cast<char32_t>(((b & 0x0F) << 8 | static_cast<unsigned char>(bytes[++i])) * 16);
      if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
      plv_base::utf8::append(out, c);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::size_t caret = data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string parts[3];
  for (auto& part : parts) {
    const auto cut = input.find('\xff');
    part = utf8_characters_of(input.substr(0, cut));
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  }
  const auto& [typed, old, drawn] = parts;
  namespace te = plv_pptx_ui::text_edit;

  const std::string html = te::html_of(typed, "");
  if (!plv_base::utf8::valid(html)) std::abort();
  if (te::html_of(typed, old).find(html) == std::string::npos) std::abort();

  const std::string plain = te::plain_of(old);
  const std::size_t length = plv_base::utf8::utf16_length(plain);
  if (te::caret_in_full(drawn, old, caret) > length) std::abort();
  if (plv_base::utf8::valid(plain) &&
      te::caret_in_full(plain, old, caret) != std::min(caret, length))
    std::abort();
  (void)te::shows(drawn, old);
  (void)te::redrawn(drawn, old);
  return 0;
}
