/*
 * Describes the dynamic-array functions to the rest of the program as a list of FunctionSpec
 * records. A local table holds one row per function, with its name, argument limits, category,
 * volatile flag, help texts and handler, and a loop copies each row into a record. The handlers
 * are the wrappers declared in dynamic_internal.h.
 */
#include "dynamic_internal.h"

namespace cellwright_functions::dynamic {

// Builds a new vector on each call, in table order. The texts are string literals, which last for
// the whole program, so they remain valid after the local table is gone.
std::vector<FunctionSpec> specs() {
  // The rows below fill these members by position, so a change of member order here must be made
  // in each row as well.
  struct Row {
    const char* name;
    std::size_t min, max;
    Category cat;
    bool vol;
    const char* sig;
    const char* desc;
    Func f;
  };
  const auto L = Category::Lookup;
  const auto M = Category::MathTrig;
  // Marks functions that take a repeating argument, such as VSTACK or SORTBY, as having no fixed
  // maximum.
  const std::size_t U = kUnbounded;
  // The limits agree with the signature text: SORT shows one required and three bracketed
  // arguments, hence 1 and 4. RANDARRAY is the only row marked volatile, and the only one that may
  // be called with no arguments. The fn qualifier matters for sort, because the enclosing
  // namespace has a helper of the same name that orders row indexes.
  const Row rows[] = {
      {"FILTER", 2, 3, L, false, "FILTER(array, include, [if_empty])",
       "Keeps the rows or columns of an array whose include flag is TRUE.", fn::filter},
      {"SORT", 1, 4, L, false, "SORT(array, [sort_index], [sort_order], [by_col])",
       "Sorts the rows (or columns) of an array by one or more of its columns.", fn::sort},
      {"SORTBY", 2, U, L, false, "SORTBY(array, by_array1, [sort_order1], ...)",
       "Sorts an array by the values of other arrays of matching size.", fn::sortby},
      {"UNIQUE", 1, 3, L, false, "UNIQUE(array, [by_col], [exactly_once])",
       "Returns the distinct rows or columns of an array.", fn::unique},
      {"SEQUENCE", 1, 4, M, false, "SEQUENCE(rows, [columns], [start], [step])",
       "Builds an array of evenly stepped numbers.", fn::sequence},
      {"RANDARRAY", 0, 5, M, true, "RANDARRAY([rows], [columns], [min], [max], [whole_number])",
       "Builds an array of random numbers in a range.", fn::randarray},
      {"VSTACK", 1, U, L, false, "VSTACK(array1, [array2], ...)", "Stacks arrays on top of each other.", fn::vstack},
      {"HSTACK", 1, U, L, false, "HSTACK(array1, [array2], ...)", "Places arrays side by side.", fn::hstack},
      {"TOROW", 1, 3, L, false, "TOROW(array, [ignore], [scan_by_column])",
       "Flattens an array into a single row, optionally skipping blanks or errors.", fn::torow},
      {"TOCOL", 1, 3, L, false, "TOCOL(array, [ignore], [scan_by_column])",
       "Flattens an array into a single column, optionally skipping blanks or errors.", fn::tocol},
      {"WRAPROWS", 2, 3, L, false, "WRAPROWS(vector, wrap_count, [pad_with])",
       "Breaks a row or column into rows of the given length.", fn::wraprows},
      {"WRAPCOLS", 2, 3, L, false, "WRAPCOLS(vector, wrap_count, [pad_with])",
       "Breaks a row or column into columns of the given length.", fn::wrapcols},
      {"TAKE", 2, 3, L, false, "TAKE(array, rows, [columns])",
       "Keeps rows or columns from the start (or end) of an array.", fn::take},
      {"DROP", 2, 3, L, false, "DROP(array, rows, [columns])",
       "Removes rows or columns from the start (or end) of an array.", fn::drop},
      {"CHOOSEROWS", 2, U, L, false, "CHOOSEROWS(array, row_num1, [row_num2], ...)",
       "Picks rows of an array by position (negative counts from the end).", fn::chooserows},
      {"CHOOSECOLS", 2, U, L, false, "CHOOSECOLS(array, col_num1, [col_num2], ...)",
       "Picks columns of an array by position (negative counts from the end).", fn::choosecols},
      {"EXPAND", 2, 4, L, false, "EXPAND(array, rows, [columns], [pad_with])",
       "Grows an array to the given size, filling new cells with a pad value.", fn::expand},
      {"GROUPBY", 3, 8, L, false,
       "GROUPBY(row_fields, values, function, [field_headers], [total_depth], [sort_order], [filter_array], "
       "[field_relationship])",
       "Groups rows by key fields and aggregates the values of each group.", fn::groupby},
      {"PIVOTBY", 4, 11, L, false,
       "PIVOTBY(row_fields, col_fields, values, function, [field_headers], [row_total_depth], [row_sort_order], "
       "[col_total_depth], [col_sort_order], [filter_array], [relative_to])",
       "Builds a summary table grouping values by row and column fields.", fn::pivotby},
  };
  std::vector<FunctionSpec> out;
  out.reserve(std::size(rows));
  // The record takes its members in a different order from the table row, with the texts ahead of
  // the limits and the handler ahead of the category.
  for (const auto& r : rows) out.push_back(FunctionSpec{r.name, {0}, r.sig, r.desc, r.min, r.max, r.f, r.cat, r.vol});
  return out;
}

}  // namespace cellwright_functions::dynamic
