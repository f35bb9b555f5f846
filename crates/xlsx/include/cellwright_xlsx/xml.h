#pragma once
// The element tree every XML part is read into, the lenient parser that builds it (whole, or
// handing chosen elements to a callback as they complete), and the escapes XML writers use.
// Names lose their namespace prefix; nothing resolves namespaces.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_xlsx/error.h"

namespace cellwright_xlsx::xml {

struct El {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<El> children;
  std::string text;

  const std::string* attr(std::string_view name) const;
  const El* child(std::string_view name) const;
  const std::string* child_val(std::string_view name) const;
  std::optional<std::uint32_t> attr_u32(std::string_view name) const;
  std::optional<std::int64_t> attr_i64(std::string_view name) const;
  std::optional<double> attr_f64(std::string_view name) const;
  std::optional<bool> attr_bool(std::string_view name) const;
  // Calls fn for each child of that name, in order.
  template <class Fn>
  void each(std::string_view child_name, Fn&& fn) const {
    for (const El& c : children)
      if (c.name == child_name) fn(c);
  }
};

// The text readers behind the El lookups, for texts that are not attributes.
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::int64_t> parse_i64(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<double> parse_f64(std::string_view text);
std::optional<bool> parse_bool(std::string_view text);

// At most this many elements open at once.
inline constexpr std::size_t kMaxDepth = 256;
// At most this many elements and attributes held at once by one parse (kept in the tree or
// inside a streamed element not yet handed out).
inline constexpr std::size_t kMaxLiveNodes = 4000000;

using Callback = std::function<Status(El&)>;

// A reader of chosen elements straight from the document's text, for elements so many that
// building each one's tree would cost more than reading it. It is offered every start tag
// below the root, with the text from that tag's "<" on, and either takes the whole element
// (giving its length in bytes), declines it (the parser reads it as usual, so whatever the
// handler does not know still reads as it always did), or asks for more text when the
// element runs past the piece at hand. A handler's error ends the parse unchanged.
struct RawOffer {
  std::string_view from;   // from the start tag's "<" to the end of the text at hand
  bool final = true;       // the text at hand ends the document
  std::size_t depth_room;  // elements that may still open below the current one
  std::size_t node_room;   // elements and attributes the parse may still hold
  std::size_t at = 0;      // where `from` begins in the whole document
};
struct RawStep {
  enum class Kind { Declined, Taken, More };
  Kind kind = Kind::Declined;
  std::size_t used = 0;  // the length of the element taken
};
using RawHandler = std::function<Result<RawStep>(const RawOffer&)>;

// Parses the document; elements named in `stream` are handed to `on_element` as soon as they
// are complete and are not kept in the returned tree. The element handed out may be changed
// or emptied by the callback. `raw`, when set, may take elements before they are built.
Result<El> parse_streaming(std::span<const std::uint8_t> bytes,
                           const std::vector<std::string_view>& stream, const Callback& on_element,
                           const RawHandler& raw = {});
// The same over a document read in pieces: `read` fills its buffer (of `piece` bytes) and
// gives how many bytes it wrote, 0 at the end. Only the piece being parsed and the constructs
// it cuts off are held, so a large part costs its tree, not its text.
using PieceReader = std::function<Result<std::size_t>(std::span<std::uint8_t>)>;
inline constexpr std::size_t kStreamPiece = 1 << 20;
Result<El> parse_streaming_from(const PieceReader& read,
                                const std::vector<std::string_view>& stream,
                                const Callback& on_element, const RawHandler& raw = {},
                                std::size_t piece = kStreamPiece);
// The children of the root's children ("items", as a styles part's fonts and cell formats are)
// handed to `on_item` as each completes, with its parent (its attributes read, its items not
// kept) and the position the parent takes among the root's children, and not kept: the
// returned tree is the root with its own children only, so a part of many small records holds
// one record at a time.
using ItemCallback = std::function<Status(const El& section, std::size_t section_at, El& item)>;
Result<El> parse_items_from(const PieceReader& read, const ItemCallback& on_item,
                            std::size_t piece = kStreamPiece);
Result<El> parse(std::span<const std::uint8_t> bytes);
Result<El> parse(std::string_view text);

// The bytes as UTF-8: a UTF-8 byte-order mark removed, UTF-16 converted, else unchanged.
std::string to_utf8(std::span<const std::uint8_t> bytes);
// Appends element text as the parser keeps it: references resolved, CR LF and lone CR as LF.
void decode_text_into(std::string& out, std::string_view raw);
// The part of a qualified name after its last colon; invalid UTF-8 becomes U+FFFD.
std::string local(std::string_view qname);

// Writing helpers.
std::string esc(std::string_view text);
std::string esc_attr(std::string_view text);
std::string encode_xstring(std::string_view text);
std::string decode_xstring(std::string_view text);
// Position `i` of `chars` (code points) starts an escape: "_x", four hex digits, "_".
bool looks_like_escape(const std::u32string& chars, std::size_t i);
std::string t_el(std::string_view text);
// The plain text of an "si" or "is" element: its "t" children and the "t" of its runs.
std::string rich_text(const El& el);

}  // namespace cellwright_xlsx::xml
