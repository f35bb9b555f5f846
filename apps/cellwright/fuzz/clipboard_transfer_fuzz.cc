// Another program's answer to a clipboard request, as any properties in any order: the answer
// ends done or refused, never grows past its bound, and its text is UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plotvane_data/clipboard.h"
#include "plv_base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plotvane_data::clipboard::Transfer;
  if (size < 2) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  constexpr int kFormats[] = {8, 16, 32, 8};
  const auto kind = static_cast<Transfer::Kind>(data[0] & 3);
  const bool incremental = (data[0] & 4) != 0;
  // Then pieces, each a byte of format and length, and that many bytes.
  std::size_t at = 1;
  auto piece = [&](int& format, std::string_view& bytes) {
    if (at >= in.size()) return false;
    const auto head = static_cast<unsigned char>(in[at++]);
    format = kFormats[head & 3];
    const std::size_t n = std::min<std::size_t>(head >> 2, in.size() - at);
    bytes = in.substr(at, n);
    at += n;
    return true;
  };
  Transfer t;
  int format = 8;
  std::string_view bytes;
  if (!piece(format, bytes)) return 0;
  Transfer::Step step = t.first(kind, incremental, format, bytes);
  std::size_t fed = bytes.size();
  bool over = step != Transfer::Step::More;
  while (piece(format, bytes)) {
    const Transfer::Step next = t.chunk(format, bytes);
    // Once an answer is done or refused, nothing more joins it.
    if (over && next != Transfer::Step::Failed) std::abort();
    if (next != Transfer::Step::More) over = true;
    if (next == Transfer::Step::Done) step = next;
    fed += bytes.size();
  }
  if (kind == Transfer::Kind::Other && step == Transfer::Step::Done) std::abort();
  const std::string text = t.text();
  if (!plv_base::utf8::valid(text)) std::abort();
  // Each byte becomes at most one character of at most three bytes (U+FFFD, or Latin-1's two).
  if (text.size() > 3 * fed) std::abort();
  return 0;
}
