#pragma once
// The system clipboard as an X11 selection owner of our own, on a connection of its own: the
// window library keeps plain text only, while a copied range also offers HTML (text/html)
// beside UTF8_STRING, so other programs paste it as a table.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plv_base/result.h"

namespace plotvane_data::clipboard {

enum class Flavour { Text, Html };

// One answer of another program to our request, read a property at a time. A small answer
// comes whole in one property; a large one (any copy of more than about a quarter of a
// megabyte) starts with an INCR property and then comes in chunks, the last one empty.
class Transfer {
 public:
  // What the answering property's type says its bytes are.
  enum class Kind { Utf8, Latin1, Html, Other };
  enum class Step { Done, More, Failed };
  // Larger answers are refused rather than held: no paste needs more.
  static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

  // The first property: the whole answer, or (incremental) the start of one, whose bytes are
  // only the owner's estimate of its size.
  Step first(Kind kind, bool incremental, int format, std::string_view bytes);
  // The next chunk of an incremental answer; an empty one ends it.
  Step chunk(int format, std::string_view bytes);
  // The answer as UTF-8: Latin-1 text and UTF-16 HTML (as browsers put it) converted, a byte
  // order mark and trailing NULs dropped, ill-formed bytes replaced.
  std::string text() const;

 private:
  Step add(int format, std::string_view bytes);

  Kind kind_ = Kind::Other;
  bool open_ = false;
  std::string bytes_;
};

// Puts both flavours on the clipboard at once: done, or the failure's text.
// Spelled out rather than as plv_base::Status, which Xlib's own "Status"
// macro would replace in the files that include both.
plv_base::Result<void, std::string> write(const std::string& html, const std::string& text);
// The clipboard's content of that flavour; none when it has none or cannot be reached.
std::optional<std::string> read(Flavour flavour);

}  // namespace plotvane_data::clipboard
