#pragma once
// Text-box editing on the sheet. The grid work fills it in; the shell commits an open edit
// before commands that change sheets or files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include "plv_base/result.h"

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Context;
}

namespace cellwright_ui::text_box {

struct EditState {
  std::size_t sheet = 0;
  std::uint32_t shape = 0;
  std::string text;
};

// Ends an open text-box edit by storing its text: done (also when none is open), or the
// error.
plv_base::Status commit(SheetApp& app);
// Per-frame preparation of text-box editing.
void before_ui(SheetApp& app, tk::Context& ctx);

}  // namespace cellwright_ui::text_box
