// The kit's surfaces as the overlay writes them: the op lines of a toolbar
// card, a side panel, a table panel, a dropdown with previews and font faces,
// a context menu and a swatch panel, at scale 1, at scale 2 and in high
// contrast, held to checked-in goldens. Image lines keep their place and size
// but not their pixel bytes, which belong to the SVG renderer. Run with
// PLV_UPDATE_GOLDENS=1 to write the goldens afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit_golden.h"
#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_ui/kit/context.h"
#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/menu.h"
#include "plv_pptx_ui/kit/swatches.h"

namespace kit_goldens_test {

namespace kc = plv_pptx_ui::kit::controls;
namespace km = plv_pptx_ui::kit::menu;
namespace kx = plv_pptx_ui::kit::context;
namespace ks = plv_pptx_ui::kit::swatches;
namespace ic = plv_pptx_ui::kit::icons;
namespace tk = plv_pptx_ui::kit::tokens;
namespace pt = plv_pptx_ui::paint;

// Six pixels a character at size 10, whatever the weight.
double measure(std::string_view text, std::uint32_t, double size) {
  double n = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped,
  // so an accented letter of two bytes counts once. Three characters at size 10 measure 18. Fixed
  // widths keep the goldens the same whatever fonts a machine has.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n * 0.6 * size;
}

// Each op gets a fresh string, so the check for an image looks at the start of that op's own line.
std::string lines_of(const std::vector<pt::Op>& ops) {
  std::string out;
  for (const auto& op : ops) {
    std::string line;
    plv_pptx_mac_helper::overlay::op_line(line, op);
    if (line.rfind("o\timage\t", 0) == 0) {
      // Keep "o image x0 y0 x1 y1 width height".
      std::size_t tabs = 0, cut = 0;
      // The eighth tab is the one after the height: two follow "o" and "image", and six follow the
      // corners, width and height. Everything from there on is cut, the line's end included, which
      // is why the replacement brings its own newline.
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t' && ++tabs == 8) {
          cut = i;
          break;
        }
      }
      line = line.substr(0, cut) + "\t<pixels>\n";
    }
    out += line;
  }
  return out;
}

using kit_golden::check;

// One way of drawing every surface. The name ends the golden's file name, as in card_s1, so
// changing it means new files. The scale s has to go to both the layout and the drawing of a
// surface.
struct Look {
  const char* name;
  double s;
  tk::Palette palette;
};
// High contrast is taken at scale 1, so its goldens differ from those of s1 by the palette alone.
std::vector<Look> looks() {
  return {
      {"s1", 1, tk::Palette::light()},
      {"s2", 2, tk::Palette::light()},
      {"hc", 1, tk::Palette::high_contrast({0x000000, 0xFFFFFF, 0x1A5FFF, 0xFFFF00, 0x8C8C8C})}};
}

// Sets the three fields most controls here need and leaves the others at their defaults; a caller
// that wants a group sets it afterwards.
kc::Spec spec(kc::Kind kind, bool on = false, bool enabled = true) {
  kc::Spec s;
  s.kind = std::move(kind);
  s.on = on;
  s.enabled = enabled;
  return s;
}

std::vector<kc::Group> card_groups() {
  kc::Spec seg_a = spec(kc::Segment{ic::Icon::of(ic::IconKind::AxisAtLeft)}, true);
  kc::Spec seg_b = spec(kc::Segment{ic::Icon::of(ic::IconKind::AxisAtRight)});
  // Both segments carry the same group name. It has to be set before the list below is built,
  // because the list takes copies.
  seg_a.group = seg_b.group = "side";
  return {{"Fill",
           {{"Colour", {spec(kc::ColourButton{{0.15f, 0.16f, 0.37f, 1}}), spec(kc::ResetButton{})}},
            {"Gap", {spec(kc::StepDown{}), spec(kc::StepValue{"50%"}), spec(kc::StepUp{})}}},
           std::nullopt},
          {"Axis",
           {{"Side", {seg_a, seg_b}},
            {"Labels",
             {spec(kc::Dropdown{"Outside"}),
              spec(kc::IconToggle{ic::Icon::of(ic::IconKind::Bold)}, true)}},
            {"Scale", {spec(kc::Exponent{"3"}), spec(kc::Checkbox{}, true)}}},
           std::nullopt}};
}

TEST(KitGoldens, ToolbarCard) {
  const auto groups = card_groups();
  // The layout is made anew for each look because it depends on the scale. A missing golden ends
  // only that one check, so the remaining looks are still compared.
  for (const Look& look : looks()) {
    const auto layout = kc::card(groups, measure, look.s);
    check("card_" + std::string(look.name),
          lines_of(kc::ops(groups, layout, look.palette, 4, 5, look.s, 20, 30)));
  }
}

TEST(KitGoldens, SidePanel) {
  // Covers controls the card lacks: the font dropdown, size steps, swatches with an empty slot,
  // and the slider. Rows have empty labels, and only the colours section has the extra text in its
  // last field.
  std::vector<kc::Group> sections = {
      {"Font", {{"", {spec(kc::FontDropdown{"DejaVu Serif"})}}}, std::nullopt},
      {"Size",
       {{"", {spec(kc::SizeStep{true, "Smaller"}), spec(kc::SizeStep{false, "Larger"})}}},
       std::nullopt},
      {"Colours",
       {{"",
         {spec(kc::Swatch{{0.35f, 0.44f, 0.86f, 1}}, true),
          spec(kc::Swatch{{0.71f, 0.74f, 0.88f, 1}}), spec(kc::SwatchSlot{})}}},
       std::string("2 of 8")},
      {"Opacity", {{"", {spec(kc::Slider{40, 0, 100})}}}, std::nullopt},
  };
  for (const Look& look : looks()) {
    const auto layout = kc::panel(std::string("Text style"), {}, sections, measure, look.s);
    check("side_" + std::string(look.name),
          lines_of(kc::ops(sections, layout, look.palette, 2, 3, look.s, 0, 0)));
  }
}

TEST(KitGoldens, TablePanel) {
  // Four columns, matched below by each row's name and its three controls; a column added here
  // needs a control in every row.
  const std::vector<kc::Column> columns = {{"Series", 1}, {"Show", 1}, {"Colour", 1}, {"Line", 1}};
  std::vector<kc::Group> rows;
  for (const char* name : {"Revenue", "Cost", "Margin"}) {
    // Compared as a string_view, since != between two char pointers would compare addresses. Cost
    // is the row drawn with its checkbox off.
    const bool shown = std::string_view(name) != "Cost";
    rows.push_back(
        {name,
         {{"",
           {spec(kc::Checkbox{}, shown), spec(kc::ColourButton{{0.1f, 0.45f, 0.91f, 1}}),
            spec(kc::LineStyleDropdown{ic::Icon::stroke(ic::Dash::Dashed, 15), "1.5px", ""})}}},
         std::nullopt});
  }
  for (const Look& look : looks()) {
    const auto layout = kc::panel(std::string("Series"), columns, rows, measure, look.s);
    check("table_" + std::string(look.name),
          lines_of(kc::ops(rows, layout, look.palette, 3, 1, look.s, 0, 0)));
  }
}

TEST(KitGoldens, DropdownWithPreviewsAndFonts) {
  std::vector<km::Item> items;
  const auto add = [&](km::Item i) { items.push_back(std::move(i)); };
  km::Item head;
  head.label = "Line width";
  head.kind = km::ItemKind::Header;
  add(head);
  for (const char* option : {"0|", "1|", "1.5|5,5", "2|2,2"}) {
    // The result is dereferenced unchecked, so each option listed has to be one that
    // stroke_preview accepts. These rows carry a preview and a caption but no label.
    auto preview = ic::stroke_preview(option);
    km::Item row;
    row.preview = preview->first;
    row.caption = preview->second;
    add(row);
  }
  km::Item fonts;
  fonts.label = "Font";
  fonts.kind = km::ItemKind::Header;
  add(fonts);
  for (const char* face : {"DejaVu Sans", "DejaVu Serif"}) {
    km::Item row;
    row.label = face;
    row.own_font = true;
    add(row);
  }
  // A disabled row, so the goldens hold its look beside the enabled ones.
  km::Item off;
  off.label = "Unavailable";
  off.enabled = false;
  add(off);
  for (const Look& look : looks()) {
    // The rectangles are the same for every look; only the scale passed at the end changes, so s2
    // places a larger menu at the same spot.
    const auto placed = km::place(items, {100, 100, 190, 126}, {0, 0, 1400, 900}, measure, look.s);
    check("dropdown_" + std::string(look.name),
          lines_of(km::ops(items, placed, 2, 6, look.palette, look.s)));
  }
}

TEST(KitGoldens, ContextMenu) {
  std::vector<km::Item> items;
  // Without an icon name the item's icon stays at its default, as for the headers, the separator
  // and Delete.
  const auto row = [&](std::string label, km::ItemKind kind, const char* icon = nullptr) {
    km::Item i;
    i.label = std::move(label);
    i.kind = kind;
    if (icon) i.icon = ic::named(icon);
    items.push_back(std::move(i));
  };
  row("Series 1", km::ItemKind::Header);
  row("Show data labels", km::ItemKind::Plain, "showDataLabel");
  row("Add CAGR arrow", km::ItemKind::Plain, "showCAGRArrow");
  row("", km::ItemKind::Separator);
  row("Chart", km::ItemKind::Header);
  row("Legend", km::ItemKind::Plain, "legend");
  // Changes the row added last, so this has to come straight after the Legend row; the same holds
  // for Delete below.
  items.back().checked = true;
  row("Delete", km::ItemKind::Plain);
  items.back().enabled = false;
  for (const Look& look : looks()) {
    // The point 250, 260 lies inside the rectangle to keep clear of, so the goldens cover a menu
    // asked for on top of it.
    const auto placed = kx::place_avoiding(items, {0, 0, 1400, 900}, km::Rect{200, 200, 400, 320},
                                           measure, 250, 260, look.s);
    check("context_" + std::string(look.name),
          lines_of(kx::ops(items, placed, 1, look.palette, look.s)));
  }
}

TEST(KitGoldens, SwatchPanel) {
  // The second section has no colours, so the goldens also hold how an empty one is drawn.
  const std::vector<ks::Section> sections = {
      {"Organization",
       {"#27295F", "#5A70DC", "#B5BCE1", "#DF9D29", "#E1A437", "#00B300", "#CC0000", "#333333",
        "#FFFFFF"}},
      {"Presentation colors", {}, false, true},
  };
  for (const Look& look : looks()) {
    const auto panel = ks::place(sections, {300, 80, 325, 105}, {0, 0, 1400, 900}, look.s);
    // The chosen colour is written in lower case while the section lists it as #5A70DC, so the
    // goldens also record how the two spellings are matched.
    check("swatches_" + std::string(look.name),
          lines_of(ks::ops(sections, panel, std::string("#5a70dc"), 2, 9, look.palette, look.s)));
  }
}

}  // namespace kit_goldens_test
