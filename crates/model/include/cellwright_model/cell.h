#pragma once
// What one stored cell holds: a value, an optional shared formula and a style id.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_model/formula_syntax.h"
#include "cellwright_model/shared.h"
#include "cellwright_model/style.h"

namespace cellwright_model::cell {

using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;

// How a formula read from a file was stored there. None for a formula typed or made here: a
// writer then decides its form from the formula itself. A read formula is written back in its
// own form, since the file, not a guess from the formula, says what it computes.
enum class FileForm : std::uint8_t { None, Plain, DynamicArray };

// A formula: its text (no leading "="), the parsed tree when there is one, the block a
// legacy array formula covers and the form it was read in. Immutable once made; cells share
// it.
class Formula {
 public:
  // From typed or stored text: one leading "=" is removed and the rest parsed in the standard
  // syntax. When it parses the text is the canonical printed form and the tree is kept (as
  // the shared tree of its group when the syntax keeps those);
  // otherwise the text is kept as given and the tree is left absent, to be parsed on demand.
  // A syntax must be installed first (`install_formula_syntax`): in builds with assertions a
  // formula made without one stops the process; without them its text is kept unparsed.
  static Formula create(std::string_view input);
  // A formula printed from a tree (after a rewrite of the tree).
  static Formula from_expr(ExprHandle expr);
  // A formula keeping a shared tree at its origin, as create() keeps a text
  // that parses; its text is printed when first asked.
  static Formula from_shared(SharedParse shared);
  // A formula as the JSON workbook format reads it: text and block, no tree.
  static Formula stored(std::string text, std::optional<RangeRef> array = std::nullopt);

  // A formula that keeps a shared tree prints its text when first asked.
  const std::string& text() const { return shared_ ? printed() : text_; }
  // The formula's own kept tree; null for a formula that keeps only a shared tree.
  const ExprHandle& cached_expr() const { return expr_; }
  // The tree shared with every formula that is a translation of this one (its
  // references in shared form), and the origin they count from; null when the
  // formula keeps its own tree or none.
  const ExprHandle& shared_expr() const { return shared_; }
  std::uint32_t origin_row() const { return origin_row_; }
  std::uint32_t origin_col() const { return origin_col_; }
  const std::optional<RangeRef>& array() const { return array_; }
  // The same formula covering `block` as a legacy array formula.
  Formula with_array(std::optional<RangeRef> block) const;
  FileForm file_form() const { return file_form_; }
  Formula with_file_form(FileForm form) const&;
  Formula with_file_form(FileForm form) &&;
  // A rewrite of this formula's tree (references moved, names renamed): the new tree with
  // this formula's block and file form.
  Formula rewritten(ExprHandle expr) const;

  // The tree: the cached one, else the shared one at its origin, else the text parsed afresh
  // (which may fail).
  ParseResult expr() const;
  // The cached tree, else the shared one at its origin or a fresh parse of the text (not
  // kept); null when it does not parse.
  ExprHandle expr_arc() const;

  // Equal text, equal trees (both absent, or both present and structurally equal), equal
  // blocks and equal file forms.
  friend bool operator==(const Formula& a, const Formula& b);

  Formula() = default;
  Formula(const Formula& o);
  Formula(Formula&& o) noexcept;
  Formula& operator=(const Formula& o);
  Formula& operator=(Formula&& o) noexcept;
  ~Formula();

 private:
  const std::string& printed() const;

  std::string text_;  // empty for a formula that keeps a shared tree
  // The shared tree's text at the origin, once printed; set at most once.
  mutable std::atomic<const std::string*> printed_{nullptr};
  ExprHandle expr_;
  std::optional<RangeRef> array_;
  ExprHandle shared_;
  std::uint32_t origin_row_ = 0;
  std::uint32_t origin_col_ = 0;
  FileForm file_form_ = FileForm::None;
};

using FormulaRef = Shared<Formula>;

struct Cell {
  Value value;
  FormulaRef formula;
  style::StyleId style = 0;

  Cell() = default;
  Cell(Value v, FormulaRef f = {}, style::StyleId s = 0)
      : value(std::move(v)), formula(std::move(f)), style(s) {}

  // A cell holding `formula`, with value Empty and style 0.
  static Cell with_formula(Formula formula);

  // Empty value, no formula, style 0. The store never keeps such a cell.
  bool is_empty() const { return value.is_empty() && !formula && style == 0; }
  // What the cell editor shows: "=" and the formula text, a text as is, else the value's
  // display text.
  std::string input_text() const;

  // Values compare structurally (numbers by ==, so 0 equals -0 and NaN equals nothing).
  friend bool operator==(const Cell& a, const Cell& b);
};

// An image placed in a cell.
struct CellPicture {
  std::vector<std::uint8_t> data;
  std::string mime;
  std::string alt;
  friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

}  // namespace cellwright_model::cell
