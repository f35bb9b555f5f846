#pragma once
// The outline bar: a gutter left of the row headers for row groups and one above the column
// headers for column groups, with numbered level buttons, a bracket along every expanded group
// and a "−" or "+" button on each group's summary line. Laid out from the grid's geometry, so
// painting and hit testing always agree.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_ui/tk.h"

namespace cellwright_model::sheet {
class Sheet;
}
namespace cellwright_ui::theme {
struct Tokens;
}
namespace cellwright_ui::grid {
class Geo;
class Canvas;
}  // namespace cellwright_ui::grid

namespace cellwright_ui::outline {

// A button of the bar: a level button, or the "−"/"+" of one group.
struct Action {
  enum class Kind : std::uint8_t { Level, Group };
  Kind kind = Kind::Level;
  bool rows = true;
  std::uint8_t level = 1;
  std::uint32_t first = 0, last = 0;  // groups only
  bool collapsed = false;             // groups only
  friend bool operator==(const Action&, const Action&) = default;

  // "1", "2", … for a level; "+" for a collapsed group, "−" for an expanded one.
  std::string label() const;
  // The command the button runs and its parameters as JSON text.
  std::pair<std::string, std::string> command() const;
};

struct Button {
  Action action;
  tk::Rect rect;
};

struct Bracket {
  bool rows = true;
  tk::Vec2 from, to;
  std::optional<std::pair<tk::Vec2, tk::Vec2>> tick;
};

struct Layout {
  std::vector<Button> buttons;  // rows first; per direction the levels, then the groups
  std::vector<Bracket> brackets;
};

Layout layout(const grid::Geo& geo, const cellwright_model::sheet::Sheet& sheet);
// Paints the bar; nothing when the sheet has no groups.
void paint(grid::Canvas& canvas, const grid::Geo& geo, const cellwright_model::sheet::Sheet& sheet,
           const theme::Tokens& tokens);
// The button under a point of the gutters (each square grown by 1.5), the first in layout order.
std::optional<Action> hit(const grid::Geo& geo, const cellwright_model::sheet::Sheet& sheet,
                          float x, float y);

}  // namespace cellwright_ui::outline
