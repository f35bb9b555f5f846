/*
 * Answers by name alone whether a command or dialog fits the chart data view, turns an opaque tint
 * into a translucent shade, and paints a small picture pixel by pixel. A name goes through the
 * dialog prefixes first, then the exact command table, then the family prefixes, and a dialog name
 * never reaches the last two. The shade and the picture use neither the tables nor each other. The
 * one lasting piece of state is the picture, built on first use and kept from then on.
 */
#include "cellwright_ui/datasheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace cellwright_ui::datasheet {

namespace {

// The editing, formatting, sorting and view commands that make sense on a chart's data.
constexpr std::array<std::string_view, 69> kCommands = {"edit.undo",
                                                        "edit.redo",
                                                        "edit.cut",
                                                        "edit.copy",
                                                        "edit.paste",
                                                        "edit.autoFill",
                                                        "edit.selectAll",
                                                        "edit.goTo",
                                                        "edit.find",
                                                        "edit.findNext",
                                                        "edit.findPrevious",
                                                        "edit.replace",
                                                        "edit.delete",
                                                        "edit.fillDown",
                                                        "edit.fillRight",
                                                        "edit.fillUp",
                                                        "edit.fillLeft",
                                                        "edit.clearAll",
                                                        "edit.clearFormats",
                                                        "edit.clearContents",
                                                        "home.bold",
                                                        "home.italic",
                                                        "home.underline",
                                                        "home.strikethrough",
                                                        "home.fontName",
                                                        "home.fontSize",
                                                        "home.increaseFontSize",
                                                        "home.decreaseFontSize",
                                                        "home.borders",
                                                        "home.fillColor",
                                                        "home.fontColor",
                                                        "home.alignTop",
                                                        "home.alignMiddle",
                                                        "home.alignBottom",
                                                        "home.alignLeft",
                                                        "home.alignCenter",
                                                        "home.alignRight",
                                                        "home.wrapText",
                                                        "home.accounting",
                                                        "home.numberFormat",
                                                        "home.percent",
                                                        "home.comma",
                                                        "home.increaseDecimal",
                                                        "home.decreaseDecimal",
                                                        "home.conditionalFormat",
                                                        "home.manageRules",
                                                        "home.clearRules",
                                                        "home.insertRows",
                                                        "home.insertColumns",
                                                        "home.insertCopiedCells",
                                                        "home.deleteRows",
                                                        "home.deleteColumns",
                                                        "home.rowHeight",
                                                        "home.columnWidth",
                                                        "home.autofitRowHeight",
                                                        "home.autofitColumnWidth",
                                                        "formulas.autoSum",
                                                        "formulas.calculateNow",
                                                        "formulas.calculateSheet",
                                                        "data.sort",
                                                        "data.sortAscending",
                                                        "data.sortDescending",
                                                        "data.filter",
                                                        "data.filterBy",
                                                        "data.clearFilter",
                                                        "data.reapply",
                                                        "view.zoom",
                                                        "view.zoomIn",
                                                        "view.zoomOut"};

// Selection movement, cell and range editing, scrolling.
constexpr std::array<std::string_view, 4> kPrefixes = {"selection.", "cell.", "range.",
                                                       "view.scroll"};

// Names stand here without "dialog:" or "ui:", because allows strips the prefix before looking.
// The array size must equal the number of names: a larger one would be padded with empty views,
// and the bare name "dialog:" would then match.
constexpr std::array<std::string_view, 14> kDialogs = {
    "insertCells", "insertPaste", "deleteCells", "rowHeight",     "columnWidth",
    "series",      "cfQuick",     "formatCells", "find",          "goTo",
    "sort",        "manageRules", "zoom",        "insertFunction"};

// An exact, case-sensitive match by linear scan. The table is taken as auto so that arrays of
// different lengths can share the function.
bool listed(std::string_view name, const auto& table) {
  return std::find(table.begin(), table.end(), name) != table.end();
}

// Rounds first, so 97.86 becomes 98 and not 97. The clamp has to come before the cast: converting
// a double that does not fit the type is undefined behaviour, and undo_tint does produce negative
// values.
std::uint8_t channel(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

}  // namespace

bool allows(std::string_view name) {
  std::string_view dialog;
  bool is_dialog = false;
  // The lengths 7 and 3 belong to the literals beside them and must change with them, as substr
  // cuts exactly that many characters. "dialog:sort" and "ui:sort" both leave "sort".
  if (name.size() >= 7 && name.starts_with("dialog:")) {
    dialog = name.substr(7);
    is_dialog = true;
  } else if (name.size() >= 3 && name.starts_with("ui:")) {
    dialog = name.substr(3);
    is_dialog = true;
  }
  // A dialog name is settled here, so "dialog:edit.undo" is refused although "edit.undo" is a
  // listed command. "filterValue" is accepted in addition to the table.
  if (is_dialog) return dialog == "filterValue" || listed(dialog, kDialogs);
  if (listed(name, kCommands)) return true;
  // Whole families pass without being listed. "view.scroll" has no closing dot, so every name that
  // begins with it passes, while the zoom commands need their own table entries.
  return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                     [&](std::string_view p) { return name.starts_with(p); });
}

// Finds the colour that gives c back when laid over white at 35 percent, and returns it
// premultiplied. For a channel of 200, 255 - 55 / 0.35 is 97.86, rounded to 98 and premultiplied
// to 34; white then adds 255 - 89 = 166, and 34 + 166 is 200 again. The alpha of c is not read.
tk::Color shade_of(tk::Color c) {
  // 0.35 of 255 is 89.25, kept as 89. This and the 0.35 in undo_tint state the same opacity and
  // must change together.
  constexpr int kAlpha = 89;
  // A channel under 165.75 would need a source below zero, so channel pins it to 0: an input of
  // 100 works out at -187.9 and becomes 0.
  const auto undo_tint = [](std::uint8_t v) { return channel(255.0 - (255.0 - v) / 0.35); };
  const auto premultiply = [](std::uint8_t v) {
    // Integer form of v * 89 / 255, rounded. For 98, 8722 + 128 is 8850, and both shifts give 34.
    // An input of 255 gives 89, so no channel exceeds the alpha, as premultiplied colour requires.
    const int t = v * kAlpha + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
  };
  return {premultiply(undo_tint(c.r)), premultiply(undo_tint(c.g)), premultiply(undo_tint(c.b)),
          kAlpha};
}

// Callers share one image by reference. The static initialiser runs once even if several threads
// make the first call together.
const tk::Image& logo() {
  // A rounded blue tile holding a small white table with a bar chart over its body: the
  // chart's data, as the title bar and the window icon show it.
  static const tk::Image image = [] {
    constexpr int kSize = 64;
    tk::Image img{kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 4, 0)};
    // Pixel (2, 1) starts at byte (64 + 2) * 4 = 264. Nothing checks the bounds here; the loops
    // below keep x and y within 0 to 63.
    const auto put = [&](int x, int y, std::array<std::uint8_t, 4> px) {
      std::copy(px.begin(), px.end(), img.rgba.begin() + (y * kSize + x) * 4);
    };
    // Clamping the point to the rectangle of corner centres finds the nearest centre, so only
    // corners are cut. For the tile the centres lie at 14 and 49: (5, 5) gives 81 + 81 = 162, over
    // 144 and outside, while (6, 6) gives 128 and is inside. The box must be wide enough that x0 +
    // r does not pass x1 - 1 - r, which std::clamp requires.
    const auto inside_round = [](int x, int y, int x0, int y0, int x1, int y1, int r) {
      if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
      const int cx = std::clamp(x, x0 + r, x1 - 1 - r);
      const int cy = std::clamp(y, y0 + r, y1 - 1 - r);
      return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Skipped pixels keep the zero bytes of the buffer and so stay fully transparent.
        if (!inside_round(x, y, 2, 2, 62, 62, 12)) continue;
        std::array<std::uint8_t, 4> px{0x1A, 0x73, 0xE8, 255};
        // Later assignments win, so their order is the layering: white, header, series column,
        // grid lines, bars.
        if (inside_round(x, y, 12, 14, 52, 50, 3)) {
          px = {255, 255, 255, 255};
          if (y < 22) px = {0xE0, 0xF2, 0xFE, 255};             // header row
          if (x < 22 && y >= 22) px = {0xFE, 0xF3, 0xC7, 255};  // series column
          if (y == 22 || y == 32 || y == 41 || x == 22 || x == 36) px = {0xB5, 0xC8, 0xF6, 255};
        }
        // Three bars rising over the values.
        const int bars[3][2] = {{26, 44}, {31, 38}, {40, 30}};
        // Each pair is a left edge and a top row. All bars end above row 48, which makes them 4,
        // 10 and 18 pixels tall.
        for (const auto& b : bars)
          if (x >= b[0] && x < b[0] + 4 && y >= b[1] && y < 48) px = {0xF5, 0x9E, 0x0B, 255};
        put(x, y, px);
      }
    return img;
  }();
  return image;
}

}  // namespace cellwright_ui::datasheet
