// The print and PDF rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/print/print.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::print {

// Each call builds the rows anew and returns them by value. The order written here is the order
// the caller gets, so a new row belongs at its place in the table, not simply at the end.
std::vector<CommandSpec> specs() {
  // Every row here is guarded by has_doc and names a handler. The flags differ: the preview passes
  // 0, and page setup alone adds kHistory to kJournal. The argument texts are raw strings closed
  // only by a parenthesis, a tilde and a quote in that order, so quoted examples such as "A1:F40"
  // need no escapes.
  return {
      row(kNone, "file.exportPdf", "Export as PDF", {"File", "Export"},
          R"~({path?, sheets?: active|all, range?: "A1:F40" (active sheet), fitToPage?: bool} → {pages, bytes, path} or {pages, bytes, base64} when no path. Honours each sheet's Page Setup.)~",
          has_doc, &export_pdf, kJournal),
      row("Cmd+P", "file.print", "Print…", {"File"},
          R"~({path?, sheets?: active|all, range?, fitToPage?: bool} → {pages, bytes, base64} — the PDF the UI hands to the system print dialog)~",
          has_doc, &print, kJournal),
      row(kNone, "file.printPreview", "Print Preview", {"File"},
          R"~({page? (1-based), sheets?: active|all, range?, fitToPage?} → {pages, pageList: [{page, sheet, range, rows, columns, scale, paper, orientation, width, height}]})~",
          has_doc, &print_preview, 0),
      row(kNone, "pageLayout.pageSetup", "Page Setup…", {"Page Layout", "Page Setup"},
          R"~({sheet?, orientation?: portrait|landscape, paper?: Letter|Legal|A4|A3|A5|Tabloid|Executive|Ledger|B5, margins?: {left,right,top,bottom,header,footer} (inches; also accepted as top-level keys), scale?: 10..400, fitWidth?, fitHeight? (pages; 0 = automatic), fitToPage?: bool, centerH?, centerV?, gridlines?, headings?, header?: "&L&A&RPage &P of &N", footer?, printArea?: "A1:F50" ("" clears), titleRows?: "1:2", titleCols?: "A:A", rowBreaks?: [46, 91], colBreaks?: ["K"]} → the sheet's print settings)~",
          has_doc, &page_setup, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::print
