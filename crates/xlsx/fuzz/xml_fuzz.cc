// The XML parser over arbitrary bytes, whole, streamed and read in pieces; every text it gives
// is UTF-8, and the pieces (of a size the first byte picks) parse exactly like the whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "cellwright_xlsx/xml.h"
#include "plv_base/utf8.h"

namespace {
// Flattens a tree, depth first, into one string so that two parses can be compared with ==. <a
// k="v">t<b/></a> becomes "<a k=[v]>[t]<b>[]</></>". Nothing is escaped, so it serves for
// comparison only.
std::string shape_of(const cellwright_xlsx::xml::El& e) {
  std::string out = "<" + e.name;
  for (const auto& [k, v] : e.attrs) out += " " + k + "=[" + v + "]";
  out += ">[" + e.text + "]";
  for (const auto& c : e.children) out += shape_of(c);
  return out + "</>";
}

// The root counts as depth 0; a tree nested deeper than 300 aborts.
void check(const cellwright_xlsx::xml::El& e, int depth) {
  if (depth > 300 || !plv_base::utf8::valid(e.name) || !plv_base::utf8::valid(e.text)) std::abort();
  for (const auto& [k, v] : e.attrs)
    if (!plv_base::utf8::valid(k) || !plv_base::utf8::valid(v)) std::abort();
  for (const auto& c : e.children) check(c, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  if (auto whole = cellwright_xlsx::xml::parse(bytes)) check(*whole, 0);
  std::string handed;
  auto streamed =
      cellwright_xlsx::xml::parse_streaming(bytes, {"row", "si"}, [&](cellwright_xlsx::xml::El& e) {
        check(e, 0);
        handed += shape_of(e);
        return cellwright_xlsx::ok_status();
      });
  if (streamed) check(*streamed, 0);
  // Ranges from 1 to 64: a first byte of 63 gives 64, and 64 gives 1 again. It is never 0, so the
  // source below always moves forward while input remains.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  std::size_t at = 0;
  std::string handed_in_pieces;
  auto pieces = cellwright_xlsx::xml::parse_streaming_from(
      [&](std::span<std::uint8_t> out) -> cellwright_xlsx::Result<std::size_t> {
        std::size_t n = piece < out.size() ? piece : out.size();
        // Since at never passes size, the subtraction cannot wrap; once all is read, n is 0, which
        // signals the end.
        if (n > size - at) n = size - at;
        for (std::size_t k = 0; k < n; ++k) out[k] = data[at + k];
        at += n;
        return n;
      },
      {"row", "si"}, [&](cellwright_xlsx::xml::El& e) {
        handed_in_pieces += shape_of(e);
        return cellwright_xlsx::ok_status();
      });
  // Elements handed out before an error must match too. The ok() comparison has to precede the
  // next test, which dereferences pieces whenever streamed succeeded.
  if (handed != handed_in_pieces || streamed.ok() != pieces.ok()) std::abort();
  if (streamed ? shape_of(*streamed) != shape_of(*pieces)
               : streamed.error().message() != pieces.error().message())
    std::abort();
  (void)cellwright_xlsx::xml::decode_xstring(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
