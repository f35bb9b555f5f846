// The simulated PowerPoint's native data panel ("Data"): the window the bridge shows
// the chart's data table in, laid out and painted with the panels kit's table panel and
// drawn with Cairo. A script drives it: the user's typing, pasting, clicks and
// context-menu picks become the panel's events for the bridge.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plvmac_sim/render.h"

namespace plvmac_sim {

class SheetPanel {
 public:
  struct Cell {
    std::string text;
    bool editable = false;
  };

  // What the bridge asks for (the host functions of its Linux layer).
  bool show(const double frame[4], const char* title, const char* menu, const char* lines,
            void (*event)(const char*));
  void set_lines(const char* lines);

  // The user's actions; false when the panel is not open.
  bool act(const std::string& line);

  bool open() const { return open_; }
  int shows() const { return shows_; }
  const std::string& title() const { return title_; }
  const std::array<double, 4>& frame() const { return frame_; }
  const std::vector<std::pair<std::string, std::string>>& menu() const { return menu_; }
  const std::vector<std::vector<Cell>>& cells() const { return cells_; }
  // The panel's picture at `scale` pixels per point: the kit's table panel with one row
  // per grid row and one text field per cell (column letters above, row numbers in the
  // first column's fields' places); none when it is not open.
  std::optional<Image> draw(double scale) const;
  // The centre of the cell at (row, column) on screen, in points with the origin at the
  // bottom left: the panel's content starts at the top left of its frame; none outside the
  // table or when the panel is not open.
  std::optional<std::array<double, 2>> cell_centre(std::size_t row, std::size_t col) const;

 private:
  bool open_ = false;
  int shows_ = 0;
  std::string title_;
  std::array<double, 4> frame_{};
  std::vector<std::pair<std::string, std::string>> menu_;
  std::vector<std::vector<Cell>> cells_;
  void (*event_)(const char*) = nullptr;
};

}  // namespace plvmac_sim
