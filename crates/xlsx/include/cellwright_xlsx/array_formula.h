#pragma once
// Whether a formula must be written as an array formula: a static scan of its tree that
// tells, per node, whether it may yield several values and whether its evaluation needs
// element-wise evaluation where a single value is taken.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cellwright_formula/ast.h"
#include "cellwright_model/cell.h"
#include "cellwright_model/workbook.h"

namespace cellwright_xlsx::array_formula {

// Lookups of defined names, tables and sheets by name, and the parsed trees of defined
// names, built once per workbook so that scanning many formulas stays linear.
class NameCache {
 public:
  explicit NameCache(const cellwright_model::workbook::Workbook& wb);
  // Sheet-scoped name first, then the workbook-wide one; null when none.
  const cellwright_model::workbook::DefinedName* name(std::string_view name,
                                                      std::size_t sheet) const;
  bool has_table(std::string_view name) const;
  const cellwright_model::features::Table* table(std::string_view name) const;
  std::optional<std::size_t> sheet(std::string_view name) const;
  // The parsed formula of a defined name; null when it does not parse. Threads writing one
  // sheet's rows may ask at once.
  const cellwright_formula::ast::Expr* parsed(const cellwright_model::workbook::DefinedName& d);

 private:
  std::unordered_map<std::string, std::vector<const cellwright_model::workbook::DefinedName*>>
      names_;
  std::unordered_map<std::string, const cellwright_model::features::Table*> tables_;
  std::unordered_map<std::string, std::size_t> sheets_;
  std::unordered_map<const cellwright_model::workbook::DefinedName*,
                     std::unique_ptr<cellwright_formula::ast::Expr>>
      parsed_;
  std::mutex parsing_;
};

struct Flags {
  bool multi = false;
  bool needs = false;
};

class Scan {
 public:
  static constexpr int kMaxDepth = 63;
  static constexpr int kBudget = 4096;

  Scan(const cellwright_model::workbook::Workbook& wb, NameCache& names, std::uint32_t row,
       std::uint32_t col)
      : wb_(wb), names_(names), row_(row), col_(col) {}
  Flags expr(const cellwright_formula::ast::Expr& node, std::size_t sheet, bool context, int depth);

 private:
  Flags call(const cellwright_formula::ast::Expr& node, std::size_t sheet, bool c, int depth);
  Flags name(const cellwright_formula::ast::Expr& node, std::size_t sheet, bool c, int depth);
  Flags struct_ref(const cellwright_formula::ast::Expr& node, std::size_t sheet);

  struct Binding {
    std::string name;
    Flags flags;
  };
  const cellwright_model::workbook::Workbook& wb_;
  NameCache& names_;
  std::uint32_t row_, col_;
  std::vector<Binding> scope_;
  int budget_ = kBudget;
};

// A formula a file stores plain (no array, no dynamic-array metadata) intersects implicitly
// wherever a range or an array meets a place that takes one value: an operator's operand, an
// argument a function applies element by element, the formula's own result. This gives the
// tree with those intersections written as "@", or none when it needs none. Operands inside
// the arguments of array functions (SUMPRODUCT, MMULT, ...) are left as they are.
std::optional<cellwright_formula::ast::Expr> legacy_intersections(
    const cellwright_model::workbook::Workbook& wb, NameCache& names, std::size_t sheet,
    std::uint32_t row, std::uint32_t col, const cellwright_formula::ast::Expr& expr);
// The reverse, for writing such a formula plain again: the tree without its "@"s when the
// plain form intersects at exactly those places; none otherwise (or when it has none).
std::optional<cellwright_formula::ast::Expr> without_implicit_intersections(
    const cellwright_model::workbook::Workbook& wb, NameCache& names, std::size_t sheet,
    std::uint32_t row, std::uint32_t col, const cellwright_formula::ast::Expr& expr);
// Writes those intersections into every plain formula read from a file (see FileForm), the
// cells of a large sheet looked at on up to `threads` threads; the result is the same on any
// number.
void mark_legacy_intersections(cellwright_model::workbook::Workbook& wb, unsigned threads = 1);

// Whether a formula's tree spills or needs array evaluation for what it holds besides its
// "@"s (which intersect, giving one value): the scan `needs_array` starts with.
bool spills_or_needs_array(const cellwright_model::workbook::Workbook& wb, NameCache& names,
                           std::size_t sheet, std::uint32_t row, std::uint32_t col,
                           const cellwright_formula::ast::Expr& expr);
bool needs_array(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                 std::uint32_t row, std::uint32_t col, const cellwright_model::cell::Formula& f);
// The same with the caller's lookups (the worksheet writer keeps one per save).
bool needs_array(const cellwright_model::workbook::Workbook& wb, NameCache& names,
                 std::size_t sheet, std::uint32_t row, std::uint32_t col,
                 const cellwright_model::cell::Formula& f);

}  // namespace cellwright_xlsx::array_formula
