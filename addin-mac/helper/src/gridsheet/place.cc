// Where the data-sheet window opens, and where the user left it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_mac_helper/follow.h"
#include "plv_pptx_mac_helper/gridsheet.h"

namespace plv_pptx_mac_helper::gridsheet {

namespace {

// Four numbers of eleven characters each, the longest an int32 can print, still make a file of
// only 59 bytes, so this limit never refuses a place that remember_place wrote.
constexpr std::uintmax_t kMaxWindowFile = 4096;

// Used both for the log and for the saved file, so it has to stay a valid JSON array that
// open_place can parse.
std::string place_text(const Place& p) {
  return "[" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
         "," + std::to_string(p[3]) + "]";
}

// Each display is x, y, width, height. The right and bottom edges are exclusive: with displays at
// 0 to 1440 and from 1440 on, x = 1440 belongs to the second alone. An empty list gives false.
bool on_a_display(double cx, double cy, const std::vector<std::array<double, 4>>& displays) {
  for (const auto& d : displays)
    if (d[0] <= cx && cx < d[0] + d[2] && d[1] <= cy && cy < d[1] + d[3]) return true;
  return false;
}

}  // namespace

std::vector<std::array<double, 4>> displays() { return follow::displays(); }

// Centres a box of 94% of the first display, capped at 1280 by 820. On a 1440 by 900 display at
// the origin, 1353.6 by 846 is capped, which gives [80,40,1280,820].
Place harness_place_on(const std::vector<std::array<double, 4>>& list) {
  // Without a display the box stands at the origin, as on a main display of that size.
  const std::array<double, 4> d =
      list.empty() ? std::array<double, 4>{0, 0, 1280 / 0.94, 820 / 0.94} : list.front();
  const double w = std::min(0.94 * d[2], 1280.0);
  const double h = std::min(0.94 * d[3], 820.0);
  return Place{static_cast<std::int32_t>(std::trunc(d[0] + (d[2] - w) / 2)),
               static_cast<std::int32_t>(std::trunc(d[1] + (d[3] - h) / 2)),
               static_cast<std::int32_t>(std::trunc(w)), static_cast<std::int32_t>(std::trunc(h))};
}

Place harness_place() { return harness_place_on(displays()); }

// A saved place is taken whole or not at all: whatever fails along the way gives the fallback,
// never a mix of the two.
Place open_place(const Place& fallback) {
  const auto dir = connect_ai::state_dir();
  if (!dir) return fallback;
  const std::filesystem::path file = *dir / "data-sheet-window.json";
  std::error_code ec;
  // Someone else's deck may have put anything here: only a small regular file is read.
  if (!std::filesystem::is_regular_file(file, ec) ||
      std::filesystem::file_size(file, ec) > kMaxWindowFile || ec)
    return fallback;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const plv_json::Value v = plv_json::parse_or(text.str());
  const plv_json::Value* place = plv_json::find(v, "place");
  if (!place || !place->is_array() || place->size() != 4) return fallback;
  Place p{};
  for (std::size_t i = 0; i < 4; ++i) {
    const plv_json::Value& n = place->at(i);
    if (!n.is_number_integer()) return fallback;
    // Read wide and checked before narrowing, so 2147483648 is refused instead of wrapping to a
    // negative coordinate.
    const auto x = n.get<std::int64_t>();
    if (x < std::numeric_limits<std::int32_t>::min() ||
        x > std::numeric_limits<std::int32_t>::max())
      return fallback;
    p[i] = static_cast<std::int32_t>(x);
  }
  const double cx = p[0] + p[2] / 2.0;
  const double cy = p[1] + p[3] / 2.0;
  // The centre must lie on a display present now. A window left at [1500,100,800,600] has its
  // centre at 1900,400; once only a 1440 by 900 display remains, the fallback is used.
  if (p[2] < 320 || p[3] < 240 || !on_a_display(cx, cy, displays())) return fallback;
  std::fprintf(stderr, "data sheet: opens where it was left, %s\n", place_text(p).c_str());
  return p;
}

// Writes beside the target and renames, so a reader finds the old place or the new one. Failure is
// only logged, since the caller gets no status.
void remember_place(const std::filesystem::path& file, const Place& place) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "{\"place\":" << place_text(place) << "}";
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  // The stream is closed by the end of its block, before the rename. An error from creating the
  // folder is still in ec here and also prevents the rename.
  if (!ec) std::filesystem::rename(tmp, file, ec);
  if (ec)
    std::fprintf(stderr, "data sheet: cannot remember the window's place in %s: %s\n", file.c_str(),
                 ec.message().c_str());
}

}  // namespace plv_pptx_mac_helper::gridsheet
