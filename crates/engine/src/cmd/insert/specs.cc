// The insert, table, chart and comment rows of the command table, in table order. A row whose
// handler is null is listed, checked and described like the others but refuses to run.
#include "cmd/insert/chart.h"
#include "cmd/insert/insert.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::insert {

namespace {
// The style option rows share one handler, each with its flag word.
template <const char* Word>
Result flag_row(Session& s, const Json& p) {
  // Word is a template argument, so each flag word yields a separate plain function with the
  // handler signature that row() takes, and nothing has to be captured or looked up when the
  // command runs. table_flag receives the word as a string view and chooses the table field by
  // comparing it, so the spelling of the constants below is part of the contract between the two
  // files.
  return table_flag(s, p, Word);
}
// A string literal cannot be a template argument, while an array at namespace scope has a fixed
// address and can, which is why the words are named arrays. "totals" is the word table_flag tests
// first. It takes a path of its own there: the range grows or shrinks by a row, cells are written
// and a full recalculation is asked for, whereas the other words only change a field of the table.
constexpr char kWordTotals[] = "totals";
// Must match the word compared in table_flag. A word that matches none of the comparisons raises
// no error there but lands on the last choice, the filter button, so a misspelling here would
// quietly switch the wrong option.
constexpr char kWordBandedRows[] = "bandedRows";
// The command is called table.bandedColumns but the word is the shorter "bandedCols". Only the
// word reaches table_flag, so the two can differ, and renaming the command does not call for a
// change here.
constexpr char kWordBandedCols[] = "bandedCols";
constexpr char kWordHeader[] = "header";
// Pairs with table.firstColumn. As with the other flag words, leaving out `on` flips the present
// setting, so running the command twice without it ends where it began.
constexpr char kWordFirstCol[] = "firstCol";
// Pairs with table.lastColumn and sets last_col, which is separate from first_col, so both can be
// on at once.
constexpr char kWordLastCol[] = "lastCol";
// Notes and comments share one handler, and the last argument is all that tells them apart: false
// here, true in new_comment. A change to how `cell`, `text` or `author` is read therefore belongs
// in comment() and reaches both commands.
Result new_note(Session& s, const Json& p) { return comment(s, p, false); }
Result new_comment(Session& s, const Json& p) { return comment(s, p, true); }
}  // namespace

// Builds the rows anew on each call and returns them by value, so a caller owns its copy. The
// order of the rows is the order of the table. Two commands may name the same handler:
// insert.table and home.formatAsTable both run insert_table and differ only in shortcut, label,
// ribbon place and parameter text. Every row here asks for has_doc and has a handler, so none of
// them is of the kind that is listed but refuses to run.
std::vector<CommandSpec> specs() {
  // The parameter texts are raw strings closed only by `)~"`, so they can hold quotes and
  // parentheses unescaped. They describe and do not parse: each handler reads its own parameters,
  // so a new option has to be added in both places. For example, the nine function words of
  // table.totalFunction repeat the kWords list in table_total_fn. The last argument is kJournal |
  // kHistory on every row but insert.chartRecommendations, which passes 0 and, by its text,
  // answers with a list.
  return {
      row("Cmd+T", "insert.table", "Table", {"Insert", "Tables"},
          R"~({range?, header?: true, style?: "TableStyleMedium2", name?})~", has_doc, insert_table,
          kJournal | kHistory),
      row(kNone, "home.formatAsTable", "Format as Table", {"Home", "Styles"},
          R"~({range?, style: "TableStyleMedium2", header?})~", has_doc, insert_table,
          kJournal | kHistory),
      row(kNone, "table.totalRow", "Total Row", {"Table Design", "Table Style Options"},
          R"~({table?, on?: bool})~", has_doc, flag_row<kWordTotals>, kJournal | kHistory),
      row(kNone, "table.bandedRows", "Banded Rows", {"Table Design", "Table Style Options"},
          R"~({table?, on?})~", has_doc, flag_row<kWordBandedRows>, kJournal | kHistory),
      row(kNone, "table.bandedColumns", "Banded Columns", {"Table Design", "Table Style Options"},
          R"~({table?, on?})~", has_doc, flag_row<kWordBandedCols>, kJournal | kHistory),
      row(kNone, "table.headerRow", "Header Row", {"Table Design", "Table Style Options"},
          R"~({table?, on?})~", has_doc, flag_row<kWordHeader>, kJournal | kHistory),
      row(kNone, "table.firstColumn", "First Column", {"Table Design", "Table Style Options"},
          R"~({table?, on?})~", has_doc, flag_row<kWordFirstCol>, kJournal | kHistory),
      row(kNone, "table.lastColumn", "Last Column", {"Table Design", "Table Style Options"},
          R"~({table?, on?})~", has_doc, flag_row<kWordLastCol>, kJournal | kHistory),
      row(kNone, "table.style", "Table Styles", {"Table Design", "Table Styles"},
          R"~({table?, style})~", has_doc, table_style, kJournal | kHistory),
      row(kNone, "table.rename", "Table Name", {"Table Design", "Properties"},
          R"~({table?, name})~", has_doc, table_rename, kJournal | kHistory),
      row(kNone, "table.convertToRange", "Convert to Range", {"Table Design", "Tools"},
          R"~({table?})~", has_doc, table_convert, kJournal | kHistory),
      row(kNone, "table.totalFunction", "Totals Function", {},
          R"~({table?, column: "Sales", function: sum|average|count|countNums|max|min|stdDev|var|none})~",
          has_doc, table_total_fn, kJournal | kHistory),
      row(kNone, "insert.chart", "Insert Chart", {"Insert", "Charts"},
          R"~({range?, type?: column|bar|line|pie|doughnut|area|scatter|bubble|radar|combo|histogram|waterfall|funnel|treemap|sunburst|boxWhisker|stock, subtype?: clustered|stacked|stacked100|markers, title?, at?: "H2", width?, height?})~",
          has_doc, insert_chart, kJournal | kHistory),
      row(kNone, "insert.recommendedCharts", "Recommended Charts", {"Insert", "Charts"},
          R"~({range?, type?, subtype?} (no type: the first of insert.chartRecommendations; the ribbon button opens the dialog))~",
          has_doc, recommended_charts, kJournal | kHistory),
      row(kNone, "insert.chartRecommendations", "Chart Recommendations", {},
          R"~({range?} → [{type, subtype, label}] chart types that suit the data's shape, best first)~",
          has_doc, chart_recommendations, 0),
      row(kNone, "chart.set", "Chart Properties", {"Chart Design"},
          R"~({chart?: id, type?, title?, legend?: none|bottom|top|left|right, dataLabels?, gridlines?, style?, xTitle?, yTitle?, at?, width?, height?, dx?, dy?})~",
          has_doc, chart_set, kJournal | kHistory),
      row(kNone, "chart.switchRowColumn", "Switch Row/Column", {"Chart Design", "Data"},
          R"~({chart?})~", has_doc, chart_switch, kJournal | kHistory),
      row(kNone, "chart.delete", "Delete Chart", {}, R"~({chart?})~", has_doc, chart_delete,
          kJournal | kHistory),
      row(kNone, "insert.sparkline", "Sparklines", {"Insert", "Sparklines"},
          R"~({range: "B2:M2", location: "N2", type?: line|column|winLoss, markers?})~", has_doc,
          insert_sparkline, kJournal | kHistory),
      row(kNone, "insert.picture", "Picture", {"Insert", "Illustrations"},
          R"~({path? | base64?: "...", mime?, at?: "B2", width?, height?, alt?, mode?: moveOnly|moveAndSize|absolute, placement?: cell|overCells})~",
          has_doc, insert_picture, kJournal | kHistory),
      row(kNone, "insert.shape", "Shapes", {"Insert", "Illustrations"},
          R"~({kind: rectangle|roundedRectangle|ellipse|triangle|line|arrow|textBox, at?, width?, height?, text?, fill?, line?})~",
          has_doc, insert_shape, kJournal | kHistory),
      row(kNone, "insert.icons", "Icons", {"Insert", "Illustrations"},
          R"~({name: chart|table|sum|filter|lock|comment|picture|book|folder|search|calc|check|… , at?, size?: 48, color?: hex})~",
          has_doc, insert_icon, kJournal | kHistory),
      row(kNone, "insert.textBox", "Text Box", {"Insert", "Text"},
          R"~({at?, width?, height?, text?})~", has_doc, insert_text_box, kJournal | kHistory),
      row(kNone, "shape.setText", "Edit Text Box", {}, R"~({id: textBox id, text: string})~",
          has_doc, shape_set_text, kJournal | kHistory),
      row(kNone, "object.delete", "Delete Object", {}, R"~({kind: chart|image|shape, id})~",
          has_doc, delete_object, kJournal | kHistory),
      row(kNone, "object.move", "Move Object", {},
          R"~({kind: chart|image|shape, id, at?: "C3", dx?, dy?, width?, height?})~", has_doc,
          move_object, kJournal | kHistory),
      row(kNone, "object.setAnchorMode", "Object Properties", {},
          R"~({kind: chart|image|shape, id, mode: moveAndSize|moveOnly|absolute})~", has_doc,
          set_anchor_mode, kJournal | kHistory),
      row("Cmd+K", "insert.link", "Link", {"Insert", "Links"},
          R"~({cell?, target: "https://…" | "Book.xlsx" | "Sheet2!A1" | "mailto:…", text?, tooltip?, remove?: bool})~",
          has_doc, insert_link, kJournal | kHistory),
      row(kNone, "link.open", "Open Hyperlink", {},
          R"~({url?: "https://…" | "mailto:…" | "Sheet2!A1", cell?} (default: the cell's link); only http, https and mailto are opened, any other scheme is an error; the UI asks before opening)~",
          has_doc, open_link, kJournal | kHistory),
      row("Shift+F2", "review.newNote", "New Note", {"Review", "Notes"},
          R"~({cell?, text, author?})~", has_doc, new_note, kJournal | kHistory),
      row("Cmd+Shift+F2", "review.newComment", "New Comment", {"Review", "Comments"},
          R"~({cell?, text, author?})~", has_doc, new_comment, kJournal | kHistory),
      row(kNone, "review.replyComment", "Reply", {}, R"~({cell?, text, author?})~", has_doc,
          reply_comment, kJournal | kHistory),
      row(kNone, "review.resolveComment", "Resolve Thread", {}, R"~({cell?, resolved?: true})~",
          has_doc, resolve_comment, kJournal | kHistory),
      row(kNone, "review.deleteComment", "Delete Comment", {"Review", "Comments"}, R"~({cell?})~",
          has_doc, delete_comment, kJournal | kHistory),
      row(kNone, "review.showNote", "Show/Hide Note", {"Review", "Notes"}, R"~({cell?})~", has_doc,
          show_note, kJournal | kHistory),
      row(kNone, "insert.symbol", "Symbol", {"Insert", "Symbols"},
          R"~({char: "€"} (inserted at the end of the active cell's text))~", has_doc,
          insert_symbol, kJournal | kHistory),
      row(kNone, "home.conditionalFormat", "Conditional Formatting", {"Home", "Styles"},
          R"~({range?, rule: {type: cellIs|expression|containsText|beginsWith|endsWith|blanks|noBlanks|errors|noErrors|duplicate|unique|top10|aboveAverage|timePeriod|colorScale|dataBar|iconSet, operator?, value?, value2?, formula?, text?, rank?, bottom?, percent?, below?, period?, colors?: [..], color?, set?, style?: {font..fill..}|preset: lightRedFill|redText|yellowFill|greenFill|redBorder|lightRedFillDarkRedText…}})~",
          has_doc, add_cf, kJournal | kHistory),
      row(kNone, "home.clearRules", "Clear Rules", {"Home", "Styles", "Conditional Formatting"},
          R"~({range?|sheet: true})~", has_doc, clear_cf, kJournal | kHistory),
      row(kNone, "home.manageRules", "Manage Rules…", {"Home", "Styles", "Conditional Formatting"},
          R"~({delete?: index, moveUp?: index, moveDown?: index})~", has_doc, manage_cf,
          kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::insert
