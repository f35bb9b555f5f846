// The data tools rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/data/filter.h"
#include "cmd/data/outline.h"
#include "cmd/data/sort.h"
#include "cmd/data/tools.h"
#include "cmd/data/validation.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::data {

// Builds the rows that tie each Data command's id to the function that runs it, along with its
// shortcut, label, menu path, parameter sketch and flags. Control reaches the sort, filter,
// outline, validation and other tool handlers through the function stored in a row, and each
// handler takes the session and the JSON parameters and reads the latter itself. The sketches are
// plain text that nothing here parses, so a change to what a handler accepts has to be made in its
// sketch by hand. The function keeps no state: each call returns a new vector owned by the caller.
std::vector<CommandSpec> specs() {
  // Position alone gives the strings their meaning, so a label and an id swapped by mistake would
  // still compile. Two pairs of commands share one handler and differ only in the bool their
  // lambda passes: group gets true for data.group and false for data.ungroup, detail gets true to
  // hide and false to show. The unary plus turns such a captureless lambda into a plain function
  // pointer, the same kind of argument as a named handler like sort. Flags differ by row: most
  // combine kJournal and kHistory, data.circleInvalid has kJournal alone, and data.validate, which
  // answers with ok and a message, has 0. In the raw strings a backslash stays as typed, so "\t"
  // reads as a backslash and a t.
  return {
      row(kNone, "data.sortAscending", "Sort A to Z", {"Data", "Sort & Filter"},
          R"~({range?, column?: "B"})~", has_doc, sort_ascending, kJournal | kHistory),
      row(kNone, "data.sortDescending", "Sort Z to A", {"Data", "Sort & Filter"},
          R"~({range?, column?})~", has_doc, sort_descending, kJournal | kHistory),
      row(kNone, "data.sort", "Sort…", {"Data", "Sort & Filter"},
          R"~({range?, header?: bool, keys: [{column: "B", order: asc|desc, by?: values|cellColor|fontColor, customList?: [..]}], orientation?: rows|columns, matchCase?})~",
          has_doc, sort, kJournal | kHistory),
      row("Ctrl+Shift+L", "data.filter", "Filter", {"Data", "Sort & Filter"},
          R"~({range?} toggles AutoFilter on the current region)~", has_doc, toggle_filter,
          kJournal | kHistory),
      row(kNone, "data.filterBy", "Filter Column", {},
          R"~({column: "B" (or 0-based offset), values?: [..], blanks?: bool, custom?: {op: ">", value: "10", op2?, value2?, and?}, top?: {count, bottom?, percent?}, aboveAverage?: bool, clear?: bool})~",
          has_doc, filter_by, kJournal | kHistory),
      row(kNone, "data.clearFilter", "Clear", {"Data", "Sort & Filter"}, R"~({})~", has_doc,
          clear_filter, kJournal | kHistory),
      row(kNone, "data.reapply", "Reapply", {"Data", "Sort & Filter"}, R"~({})~", has_doc, reapply,
          kJournal | kHistory),
      row(kNone, "data.removeDuplicates", "Remove Duplicates", {"Data", "Data Tools"},
          R"~({range?, columns?: ["A","C"], header?: bool})~", has_doc, remove_duplicates,
          kJournal | kHistory),
      row(kNone, "data.textToColumns", "Text to Columns", {"Data", "Data Tools"},
          R"~({range?, delimiters?: [",", "\t", " ", ";"], other?: "|", fixedWidths?: [5, 10], treatConsecutive?: bool, textQualifier?: "\"", destination?: "B1"})~",
          has_doc, text_to_columns, kJournal | kHistory),
      row(kNone, "data.validation", "Data Validation…", {"Data", "Data Tools"},
          R"~({range?, type: any|whole|decimal|list|date|time|textLength|custom, operator?: between|notBetween|equal|notEqual|greater|less|greaterOrEqual|lessOrEqual, formula1, formula2?, ignoreBlank?, dropdown?, inputTitle?, inputMessage?, errorStyle?: stop|warning|information, errorTitle?, errorMessage?, clear?: bool})~",
          has_doc, validation, kJournal | kHistory),
      row(kNone, "data.validate", "Check Value Against Validation", {},
          R"~({cell?, input} → {ok, message?})~", has_doc, validate_cmd, 0),
      row(kNone, "data.circleInvalid", "Circle Invalid Data",
          {"Data", "Data Tools", "Data Validation"}, R"~({} → invalid cells)~", has_doc,
          circle_invalid, kJournal),
      row("Alt+Shift+Right", "data.group", "Group", {"Data", "Outline"},
          R"~({rows?: "2:5" | cols?: "B:C" | by?: rows|cols (the selection's rows or columns; a block of cells groups rows by default)})~",
          has_doc, +[](Session& s, const Json& p) { return group(s, p, true); }, kJournal | kHistory),
      row("Alt+Shift+Left", "data.ungroup", "Ungroup", {"Data", "Outline"},
          R"~({rows? | cols? | by?: rows|cols})~", has_doc, +[](Session& s, const Json& p) { return group(s, p, false); }, kJournal | kHistory),
      row(kNone, "data.hideDetail", "Hide Detail", {"Data", "Outline"},
          R"~({rows? | cols? | by?, level?: 1-7} (the innermost group, or the one at `level`, holding the lines or summarised by them))~",
          has_doc, +[](Session& s, const Json& p) { return detail(s, p, true); }, kJournal | kHistory),
      row(kNone, "data.showDetail", "Show Detail", {"Data", "Outline"},
          R"~({rows? | cols? | by?, level?: 1-7})~", has_doc, +[](Session& s, const Json& p) { return detail(s, p, false); }, kJournal | kHistory),
      row(kNone, "data.showLevels", "Show Outline Levels", {},
          R"~({rows?: 1-8, cols?: 1-8} (1 shows only the top-level summaries, as the outline's level buttons))~",
          has_doc, show_levels, kJournal | kHistory),
      row(kNone, "data.subtotal", "Subtotal", {"Data", "Outline"},
          R"~({range?, groupBy: "A", function?: sum|count|average|max|min|product, columns: ["C"], header?: true})~",
          has_doc, subtotal, kJournal | kHistory),
      row(kNone, "data.flashFill", "Flash Fill", {"Data", "Data Tools"}, R"~({range?})~", has_doc,
          flash_fill, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::data
