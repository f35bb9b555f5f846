#pragma once
// The system clipboard as an X11 selection owner of our own, on a connection of its own: the
// window library keeps plain text only, while a copied range also offers HTML (text/html)
// beside UTF8_STRING, so other programs paste it as a table.

#include <optional>
#include <string>
#include "plv_base/result.h"

namespace plotvane_data::clipboard {

enum class Flavour { Text, Html };

// Puts both flavours on the clipboard at once: done, or the failure's text.
// Spelled out rather than as plv_base::Status, which Xlib's own "Status"
// macro would replace in the files that include both.
plv_base::Result<void, std::string> write(const std::string& html, const std::string& text);
// The clipboard's content of that flavour; none when it has none or cannot be reached.
std::optional<std::string> read(Flavour flavour);

}  // namespace plotvane_data::clipboard
