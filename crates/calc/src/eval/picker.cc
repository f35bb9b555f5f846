/*
 * Holds a fixed table of function descriptions and hands it out as a read-only view. Each row
 * joins a name, a call signature, a one-line summary and a category. Nothing here evaluates a
 * formula: a row only describes a function, and functions such as LET, MAP and MAKEARRAY do their
 * work in lambda.cc. A change to the arguments one of them accepts therefore needs its row changed
 * by hand.
 */
#include "cellwright_calc/picker.h"

#include <array>

namespace cellwright_calc::eval {

namespace {

using C = cellwright_functions::Category;

// The size is written out and must follow the rows. Too many rows do not compile, but with too few
// the array is filled up with value-initialized rows at the end, which callers would receive as
// entries. In signatures, square brackets mark arguments that may be left out and "..." marks a
// repeating group. The array is constexpr, so each field has to be a constant expression.
constexpr std::array<PickerRow, 33> kRows = {{
    {"IF", "IF(logical_test, [value_if_true], [value_if_false])",
     "Returns one value if a condition is true and another if it's false.", C::Logical},
    {"IFS", "IFS(test1, value1, ...)", "Returns the value of the first true condition.", C::Logical},
    {"IFERROR", "IFERROR(value, value_if_error)", "Returns a fallback when a value is an error.", C::Logical},
    {"IFNA", "IFNA(value, value_if_na)", "Returns a fallback when a value is #N/A.", C::Logical},
    {"CHOOSE", "CHOOSE(index_num, value1, [value2], ...)", "Picks a value from a list by position.", C::Lookup},
    {"SWITCH", "SWITCH(expression, value1, result1, ..., [default])", "Matches a value against a list of cases.",
     C::Logical},
    {"ROW", "ROW([reference])", "Row number of a reference.", C::Lookup},
    {"COLUMN", "COLUMN([reference])", "Column number of a reference.", C::Lookup},
    {"ROWS", "ROWS(array)", "Number of rows in a reference or array.", C::Lookup},
    {"COLUMNS", "COLUMNS(array)", "Number of columns in a reference or array.", C::Lookup},
    {"OFFSET", "OFFSET(reference, rows, cols, [height], [width])", "A reference shifted from a starting point.",
     C::Lookup},
    {"INDIRECT", "INDIRECT(ref_text, [a1])", "The reference named by a text string.", C::Lookup},
    {"INDEX", "INDEX(array, row_num, [column_num], [area_num])", "The value or reference at a position.",
     C::Lookup},
    {"SUBTOTAL", "SUBTOTAL(function_num, ref1, ...)", "A subtotal that can skip hidden rows.", C::MathTrig},
    {"AGGREGATE", "AGGREGATE(function_num, options, ref1, ...)",
     "An aggregate that can skip hidden rows and errors.", C::MathTrig},
    {"TEXT", "TEXT(value, format_text)", "Formats a number as text.", C::Text},
    {"LET", "LET(name1, value1, ..., calculation)", "Names intermediate results.", C::Logical},
    {"LAMBDA", "LAMBDA([parameter1, ...], calculation)", "Creates a reusable custom function.", C::Logical},
    {"MAP", "MAP(array1, ..., lambda)", "Applies a LAMBDA to each value.", C::Logical},
    {"REDUCE", "REDUCE(initial_value, array, lambda)", "Accumulates an array into one value.", C::Logical},
    {"SCAN", "SCAN(initial_value, array, lambda)", "Running accumulation of an array.", C::Logical},
    {"BYROW", "BYROW(array, lambda)", "Applies a LAMBDA to each row.", C::Logical},
    {"BYCOL", "BYCOL(array, lambda)", "Applies a LAMBDA to each column.", C::Logical},
    {"MAKEARRAY", "MAKEARRAY(rows, cols, lambda)", "Builds an array from a LAMBDA.", C::Logical},
    {"CELL", "CELL(info_type, [reference])", "Information about a cell.", C::Information},
    {"ISREF", "ISREF(value)", "TRUE for references.", C::Information},
    {"ISFORMULA", "ISFORMULA(reference)", "TRUE when the cell has a formula.", C::Information},
    {"FORMULATEXT", "FORMULATEXT(reference)", "The formula of a cell as text.", C::Lookup},
    {"SHEET", "SHEET([value])", "Sheet number.", C::Information},
    {"SHEETS", "SHEETS([reference])", "Number of sheets.", C::Information},
    {"AREAS", "AREAS(reference)", "Number of areas in a reference.", C::Lookup},
    {"TRIMRANGE", "TRIMRANGE(range, [trim_rows], [trim_cols])",
     "A range or array without its blank outer rows and columns.", C::Lookup},
    {"ISOMITTED", "ISOMITTED(argument)", "TRUE when a LAMBDA argument was left out.", C::Information},
}};

}  // namespace

// The span points at the table itself, which has static storage, so it stays valid for the whole
// run and nothing is copied. Callers get the rows in the order written above, which is neither
// alphabetical nor grouped by category, so one that needs another order has to sort its own copy.
std::span<const PickerRow> picker_rows() { return kRows; }

}  // namespace cellwright_calc::eval
