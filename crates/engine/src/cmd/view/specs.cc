// The view and page layout rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/table.h"
#include "cmd/view/view.h"

namespace cellwright_engine::cmd::view {

// Builds a new list on each call. The ids, labels, menu entries and parameter texts are views of
// string literals, so rows can be copied or moved freely; a view of a temporary string would
// dangle. Lookup is by exact id, and several handlers repeat their id in the errors they return
// ("pageLayout.margins", "view.zoom"), so renaming one means changing both places. The parameter
// text only describes the command: limits such as 10..400 for zoom and the list of theme names are
// enforced in the handlers and have to be kept in step by hand.
std::vector<CommandSpec> specs() {
  // `row` splits the flags into two booleans: `kJournal | kHistory` is 3, and both 3 & 1 and 3 & 2
  // are non-zero, so both are set. The formula bar is the exception with 0 and no document check,
  // because its handler writes a session preference and leaves the workbook alone. The other rows
  // ask for a document first, and handlers such as `freeze_panes` and `breaks` rely on it: they
  // read the active document's selection without a null test of their own. An empty menu list, as
  // for Show Zeros, gives the command no menu path.
  return {
      row(kNone, "view.freezePanes", "Freeze Panes", {"View", "Window", "Freeze Panes"},
          R"~({cell?: "B2" (rows above and columns left of it freeze)})~", has_doc, &freeze_panes,
          kJournal | kHistory),
      row(kNone, "view.freezeTopRow", "Freeze Top Row", {"View", "Window", "Freeze Panes"},
          R"~({})~", has_doc, &freeze_top_row, kJournal | kHistory),
      row(kNone, "view.freezeFirstColumn", "Freeze First Column",
          {"View", "Window", "Freeze Panes"}, R"~({})~", has_doc, &freeze_first_column,
          kJournal | kHistory),
      row(kNone, "view.unfreezePanes", "Unfreeze Panes", {"View", "Window", "Freeze Panes"},
          R"~({})~", has_doc, &unfreeze_panes, kJournal | kHistory),
      row(kNone, "view.gridlines", "Gridlines", {"View", "Show"}, R"~({on?})~", has_doc, &gridlines,
          kJournal | kHistory),
      row(kNone, "view.headings", "Headings", {"View", "Show"}, R"~({on?})~", has_doc, &headings,
          kJournal | kHistory),
      row(kNone, "view.showZeros", "Show Zeros", {}, R"~({on?})~", has_doc, &show_zeros,
          kJournal | kHistory),
      row(kNone, "view.rightToLeft", "Sheet Right-to-Left", {"Page Layout", "Sheet Options"},
          R"~({on?})~", has_doc, &right_to_left, kJournal | kHistory),
      row(kNone, "view.zoom", "Zoom", {"View", "Zoom"}, R"~({percent: 10..400})~", has_doc, &zoom,
          kJournal | kHistory),
      row(kNone, "view.zoom100", "100%", {"View", "Zoom"}, R"~({})~", has_doc, &zoom100,
          kJournal | kHistory),
      row(kNone, "view.formulaBar", "Formula Bar", {"View", "Show"}, R"~({on?: bool})~", always,
          &formula_bar, 0),
      row(kNone, "view.zoomToSelection", "Zoom to Selection", {"View", "Zoom"},
          R"~({viewWidth?, viewHeight?})~", has_doc, &zoom_to_selection, kJournal | kHistory),
      row(kNone, "pageLayout.orientation", "Orientation", {"Page Layout", "Page Setup"},
          R"~({orientation: portrait|landscape})~", has_doc, &orientation, kJournal | kHistory),
      row(kNone, "pageLayout.size", "Size", {"Page Layout", "Page Setup"},
          R"~({paper: Letter|Legal|A4|A3|A5|Tabloid|Executive})~", has_doc, &size,
          kJournal | kHistory),
      row(kNone, "pageLayout.margins", "Margins", {"Page Layout", "Page Setup"},
          R"~({preset?: normal|wide|narrow, left?, right?, top?, bottom?, header?, footer? (inches)})~",
          has_doc, &margins, kJournal | kHistory),
      row(kNone, "pageLayout.printArea", "Set Print Area",
          {"Page Layout", "Page Setup", "Print Area"}, R"~({range?, clear?: bool})~", has_doc,
          &print_area, kJournal | kHistory),
      row(kNone, "pageLayout.printTitles", "Print Titles", {"Page Layout", "Page Setup"},
          R"~({rows?: "1:1", cols?: "A:A"})~", has_doc, &print_titles, kJournal | kHistory),
      row(kNone, "pageLayout.scaleToFit", "Scale to Fit", {"Page Layout", "Scale to Fit"},
          R"~({scale?: 100, width?: pages, height?: pages})~", has_doc, &scale_to_fit,
          kJournal | kHistory),
      row(kNone, "pageLayout.printGridlines", "Print Gridlines", {"Page Layout", "Sheet Options"},
          R"~({on?})~", has_doc, &print_gridlines, kJournal | kHistory),
      row(kNone, "pageLayout.printHeadings", "Print Headings", {"Page Layout", "Sheet Options"},
          R"~({on?})~", has_doc, &print_headings, kJournal | kHistory),
      row(kNone, "pageLayout.breaks", "Breaks", {"Page Layout", "Page Setup"},
          R"~({insert?: bool, remove?: bool, reset?: bool, cell?})~", has_doc, &breaks,
          kJournal | kHistory),
      row(kNone, "pageLayout.headerFooter", "Header & Footer", {"Insert", "Text"},
          R"~({sheet?, header?: "&C&P", footer?: "&CPage &P of &N", differentFirst?: bool, differentOddEven?: bool, firstHeader?, firstFooter?, evenHeader?, evenFooter?} or one section: {sheet?, page?: odd|even|first, part: header|footer, section: left|center|right, text: "Page &[Page] of &[Pages]"} (field names or codes) → {header, footer, differentFirst, differentOddEven, firstHeader, firstFooter, evenHeader, evenFooter})~",
          has_doc, &header_footer, kJournal | kHistory),
      row(kNone, "pageLayout.theme", "Themes", {"Page Layout", "Themes"},
          R"~({name: Wright|Slate|Meadow|Ember|Ocean|Orchid|Graphite, colors?: [12 hex], majorFont?, minorFont?})~",
          has_doc, &theme, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::view
