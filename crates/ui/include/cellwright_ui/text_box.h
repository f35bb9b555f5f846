#pragma once
// Text-box editing on the sheet: an editor laid over a text box's rectangle, whose text is
// stored with "shape.setText" when the user clicks outside it. The shell commits an open edit
// before commands that change sheets or files, before dialogs and before a cell entry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cellwright_ui/tk.h"
#include "plv_base/result.h"

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::grid {
class Geo;
}
namespace cellwright_model::sheet {
class Sheet;
}

namespace cellwright_ui::text_box {

struct EditState {
  std::string text;
  std::string initial_text;
  std::uint64_t document = 0;  // the document's unique id
  std::size_t sheet = 0;
  std::optional<tk::Rect> rect;  // where the editor was drawn last frame
  std::uint32_t shape = 0;
  bool want_focus = true;
  // The edit began with typed text, which replaced the box's text: the cursor goes after it.
  bool caret_to_end = false;
};

inline constexpr const char* kEditorId = "cellwright.text_box_editor";
inline constexpr const char* kAlertTitle = "Text Box";
inline constexpr const char* kProtected =
    "The cell or chart you're trying to change is on a protected sheet.";
inline constexpr const char* kNotActive = "The text box's worksheet is no longer active.";

// Ends an open text-box edit by storing its text: done (also when none is open), or the
// error, with the edit still open.
plv_base::Status commit(SheetApp& app);
// Each frame before anything is drawn: Escape cancels the edit, a press outside the editor
// commits it.
void before_ui(SheetApp& app, tk::Context& ctx);
// The editor over the edited text box, drawn by the grid after the cells.
void show(SheetApp& app, tk::Ui& ui, const grid::Geo& geo,
          const cellwright_model::sheet::Sheet& sheet);

}  // namespace cellwright_ui::text_box
