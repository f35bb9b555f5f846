// The simulated system screen: the displays, the on-screen windows and the front process
// that the helper's follow thread lists on the Mac. The simulated PowerPoint publishes
// them in a file the helper reads (PLV_SCREEN names it), rewritten whole on each change.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace plvmac_sim {

class Screen {
 public:
  // Global coordinates, origin at the main display's top-left corner, y downwards.
  using Box = std::array<double, 4>;

  explicit Screen(std::string path);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  const std::string& path() const { return path_; }

  // Script words: "x,y,w,h;x,y,w,h" for the displays; a box or "off" for PowerPoint's
  // presentation window and for the data sheet's window; "ppt", "sheet", "excel", "-" or a
  // process id for the front process. False for words that do not parse.
  bool set_displays(const std::string& list);
  bool set_deck(const std::string& box);
  bool set_sheet(const std::string& box);
  bool set_front(const std::string& who);
  // Writes the file (atomically, this user's alone); false when it cannot be written.
  bool publish() const;

  // The newest process of this user whose command line holds "--pptx-host" (the data
  // sheet), 0 when none runs.
  static int newest_sheet();
  // The process that is Excel on this system, 0 before Excel was first brought to the
  // front: a child of ours that only waits, and ends with us.
  int excel_pid() const { return excel_; }

 private:
  std::string path_;
  std::vector<Box> displays_ = {Box{0, 0, 1440, 900}};
  // The presentation window on the 1440 x 900 screen, below the menu bar.
  std::optional<Box> deck_ = Box{100, 40, 1200, 800};
  std::optional<Box> sheet_;
  std::string front_ = "ppt";
  int excel_ = 0;
};

}  // namespace plvmac_sim
