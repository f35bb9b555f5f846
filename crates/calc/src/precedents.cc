/*
 * Works out which cell ranges a formula tree reads when it sits at a given origin, and whether it
 * also depends on inputs that the tree alone cannot tell. One walk, scan, sorts the nodes and
 * passes references and computed boxes to callbacks, so the direct path and the planned path
 * follow the same rules. The direct path turns references into ranges during the walk; a plan
 * stores the references with their sheets once and only redoes the range arithmetic for each
 * origin. The cache asks for a plan first and falls back to the direct walk for trees that need a
 * box.
 */
#include "cellwright_calc/precedents.h"

#include <algorithm>
#include <array>

#include "cellwright_functions/function.h"
#include "cellwright_model/workbook.h"

namespace cellwright_calc::eval {
namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_formula::ast::Expr;
using cellwright_formula::ast::Kind;
using cellwright_formula::ast::Reference;
using cellwright_formula::ast::SheetSel;

// The sheets a reference's sheet part resolves to; empty when a name is missing.
std::vector<std::uint64_t> sheets_of(const cellwright_model::workbook::Workbook& wb,
                                     std::size_t sheet, const SheetSel& sel) {
  switch (sel.kind) {
    case SheetSel::Kind::Current:
      return {sheet};
    case SheetSel::Kind::One:
      // An unknown sheet name gives an empty list, so the reference adds no precedent and does not
      // make the tree volatile.
      if (auto i = wb.sheet_index(sel.first)) return {*i};
      return {};
    case SheetSel::Kind::Span: {
      auto a = wb.sheet_index(sel.first);
      auto b = wb.sheet_index(sel.last);
      if (!a || !b) return {};
      std::vector<std::uint64_t> out;
      // The two ends may be named in either order: sheets at 4 and 2 give 2, 3, 4.
      for (std::size_t i = std::min(*a, *b); i <= std::max(*a, *b); ++i) out.push_back(i);
      return out;
    }
  }
  return {};
}

bool is_plain_ref(const Expr& e) { return e.kind == Kind::Ref; }

// These kinds name no cells, so a sum argument of such a kind needs neither a box nor the volatile
// flag.
bool is_literal_or_missing(const Expr& e) {
  switch (e.kind) {
    case Kind::Number:
    case Kind::Text:
    case Kind::Bool:
    case Kind::Error:
    case Kind::Array:
    case Kind::Missing:
      return true;
    default:
      return false;
  }
}

// Calls to these make the tree volatile whatever their arguments are. The match is exact, and the
// array size must grow with the list.
constexpr std::array<std::string_view, 9> kVolatile = {
    "NOW", "RAND", "CELL", "INFO", "TODAY", "OFFSET", "INDIRECT", "RANDARRAY", "RANDBETWEEN"};

}  // namespace

// Names that scan accepts without finding them in the function table. CELL, OFFSET and INDIRECT
// are also in kVolatile, which scan tests first, so they still count as volatile.
bool is_special(std::string_view name) {
  static constexpr std::array<std::string_view, 33> kSpecial = {
      "IF",        "IFS",       "ROW",       "LET",       "MAP",        "IFNA",     "ROWS",
      "CELL",      "TEXT",      "SCAN",      "AREAS",     "ISREF",      "SHEET",    "INDEX",
      "BYROW",     "BYCOL",     "CHOOSE",    "SWITCH",    "COLUMN",     "SHEETS",   "OFFSET",
      "LAMBDA",    "REDUCE",    "IFERROR",   "COLUMNS",   "INDIRECT",   "SUBTOTAL", "ISFORMULA",
      "TRIMRANGE", "AGGREGATE", "ISOMITTED", "MAKEARRAY", "FORMULATEXT"};
  return std::find(kSpecial.begin(), kSpecial.end(), name) != kSpecial.end();
}

// With two arguments there is no separate sum range to resize, so only the three-argument form
// counts.
bool resizes_sum_range(std::string_view name, std::size_t argc) {
  return argc == 3 && (name == "SUMIF" || name == "AVERAGEIF");
}

namespace {

// Walks a tree as its precedents are read: `on_ref` gets each reference with the sheets it
// resolves to, in tree order, and `on_moved_box` each node whose precedent is a box worked
// out from the ranges at the origin (a range operator over computed ends, a resized sum
// range), which takes the place of the references below it that the walk would not see
// otherwise. Gives whether the tree reads inputs no walk can know.
template <typename OnRef, typename OnMovedBox>
bool scan(const cellwright_model::workbook::Workbook& wb, std::size_t sheet, const Expr& expr,
          OnRef&& on_ref, OnMovedBox&& on_moved_box) {
  bool vol = false;
  expr.walk([&](const Expr& node) {
    switch (node.kind) {
      case Kind::Ref:
        if (node.ref->sheet.kind == SheetSel::Kind::Current) {
          on_ref(*node.ref, nullptr);  // the common case, without a sheet list
        } else {
          // The list lives only for this callback, so a callback must copy the indexes out and not
          // keep the pointer.
          const auto sheets = sheets_of(wb, sheet, node.ref->sheet);
          on_ref(*node.ref, &sheets);
        }
        break;
      case Kind::Name:
      // What a name or structured reference stands for is not resolved here, so the whole tree is
      // marked volatile instead.
      case Kind::StructRef:
        vol = true;
        break;
      case Kind::Binary:
        if (node.binop != cellwright_formula::ast::BinOp::Range) break;
        if (is_plain_ref(node.children[0]) && is_plain_ref(node.children[1])) break;
        // The callback stands left of the || because it has effects: with vol first, an earlier
        // volatile node would short-circuit it and its box would be lost.
        vol = on_moved_box(node) || vol;
        break;
      case Kind::Call: {
        std::string_view name = node.text_view();
        std::size_t argc = node.children.size();
        if (resizes_sum_range(name, argc)) {
          const Expr& crit = node.children[0];
          const Expr& sum = node.children[2];
          if (is_plain_ref(crit) && is_plain_ref(sum)) {
            vol = on_moved_box(node) || vol;
          } else if (!is_literal_or_missing(sum)) {
            // The box needs both ranges before evaluation. If the sum argument is computed, or the
            // criteria range is, its place or size is unknown, so the tree becomes volatile.
            vol = true;
          }
        } else if (std::find(kVolatile.begin(), kVolatile.end(), name) != kVolatile.end()) {
          vol = true;
        } else if (!is_special(name) && cellwright_functions::lookup(name) == nullptr) {
          // A function that is neither special nor in the table has unknown behaviour, so it is
          // treated as volatile.
          vol = true;
        }
        break;
      }
      default:
        break;
    }
  });
  return vol;
}

}  // namespace

std::pair<PrecedentList, bool> precedents(const cellwright_model::workbook::Workbook& wb,
                                          std::size_t sheet, const Expr& expr,
                                          cellwright_formula::shared_tree::Origin origin) {
  using cellwright_formula::shared_tree::range_at;
  PrecedentList out;
  const auto on_ref = [&](const Reference& ref, const std::vector<std::uint64_t>* sheets) {
    const RangeRef r = range_at(ref, origin);
    if (sheets == nullptr) {
      out.push_back({r, sheet});
      return;
    }
    for (auto s : *sheets) out.push_back({r, s});
  };
  const auto on_moved_box = [&](const Expr& node) {
    if (node.kind == Kind::Binary) {
      // Each end is resolved by a full recursive call, so ends that are themselves computed ranges
      // work too, and either end being volatile makes this node volatile.
      auto left = precedents(wb, sheet, node.children[0], origin);
      auto right = precedents(wb, sheet, node.children[1], origin);
      PrecedentList both = std::move(left.first);
      both.insert(both.end(), right.first.begin(), right.first.end());
      PrecedentList boxes;
      for (const auto& p : both) {
        auto it = std::find_if(boxes.begin(), boxes.end(),
                               [&](const Precedent& b) { return b.sheet == p.sheet; });
        // One box is kept per sheet, since a range cannot cross sheets here. Later ranges on that
        // sheet stretch it: rows 2 to 4 and rows 7 to 9 become rows 2 to 9, gap included.
        if (it == boxes.end()) {
          boxes.push_back(p);
          continue;
        }
        it->range.start.row = std::min(it->range.start.row, p.range.start.row);
        it->range.start.col = std::min(it->range.start.col, p.range.start.col);
        it->range.end.row = std::max(it->range.end.row, p.range.end.row);
        it->range.end.col = std::max(it->range.end.col, p.range.end.col);
      }
      out.insert(out.end(), boxes.begin(), boxes.end());
      return left.second || right.second;
    }
    // SUMIF or AVERAGEIF: the sum range takes the criteria range's size.
    const Expr& crit = node.children[0];
    const Expr& sum = node.children[2];
    RangeRef r = range_at(*crit.ref, origin);
    RangeRef s = range_at(*sum.ref, origin);
    auto sat_end = [](std::uint32_t start, std::uint32_t extent, std::uint32_t max) {
      // The sum is done in 64 bits so that a large start plus extent cannot wrap before it is
      // capped at the sheet limit. Start 10 with extent 4 ends at 13.
      std::uint64_t e = std::uint64_t{start} + extent - 1;
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(e, max));
    };
    // Both ends are inclusive, hence the + 1: rows 2 to 5 give a height of 4.
    std::uint32_t h = r.end.row - r.start.row + 1;
    std::uint32_t w = r.end.col - r.start.col + 1;
    CellRef end(sat_end(s.start.row, h, cellwright_core::addr::kMaxRow),
                sat_end(s.start.col, w, cellwright_core::addr::kMaxCol));
    // Only the start of the sum range matters; its own end is ignored. Criteria rows 2 to 5 with a
    // sum range starting at row 10 read rows 10 to 13.
    RangeRef box(CellRef(std::min(s.start.row, end.row), std::min(s.start.col, end.col)),
                 CellRef(std::max(s.start.row, end.row), std::max(s.start.col, end.col)));
    for (auto sh : sheets_of(wb, sheet, sum.ref->sheet)) out.push_back({box, sh});
    return false;
  };
  const bool vol = scan(wb, sheet, expr, on_ref, on_moved_box);
  return {std::move(out), vol};
}

// Walks the tree once and keeps pointers to its references, so the tree must outlive the plan and
// stay unchanged. Sheet names are turned into indexes now and at() does not resolve them again, so
// a plan reflects the workbook's sheets as they were when it was made.
std::optional<PrecedentPlan> PrecedentPlan::make(const cellwright_model::workbook::Workbook& wb,
                                                 std::size_t sheet, const Expr& expr) {
  PrecedentPlan plan;
  bool boxed = false;
  plan.volatile_ = scan(
      wb, sheet, expr,
      [&](const Reference& ref, const std::vector<std::uint64_t>* sheets) {
        if (sheets == nullptr) {
          plan.reads_.push_back({&ref, sheet});
          return;
        }
        for (auto s : *sheets) plan.reads_.push_back({&ref, s});
      },
      [&](const Expr&) {
        // The returned flag does not matter, because a boxed tree ends up with no plan at all.
        boxed = true;
        return false;
      });
  // A box is merged or resized from ranges at the origin, which a flat list of references cannot
  // express.
  if (boxed) return std::nullopt;
  return plan;
}

// Gives the ranges in the order the walk met them, with the volatile flag found when the plan was
// made, as it does not depend on the origin.
std::pair<PrecedentList, bool> PrecedentPlan::at(
    cellwright_formula::shared_tree::Origin origin) const {
  PrecedentList out;
  out.reserve(reads_.size());
  for (const auto& [ref, sheet] : reads_)
    out.push_back({cellwright_formula::shared_tree::range_at(*ref, origin), sheet});
  return {std::move(out), volatile_};
}

std::pair<PrecedentList, bool> PrecedentCache::precedents(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, const Expr& expr,
    cellwright_formula::shared_tree::Origin origin) {
  if (const PrecedentPlan* p = plan(wb, sheet, expr)) return p->at(origin);
  return eval::precedents(wb, sheet, expr, origin);
}

// Plans are keyed by the tree's address and the sheet, not by the tree's content, so a tree must
// not be changed or replaced at the same address while its entry is in use. A null result means
// the tree has no plan and must be walked for each origin.
const PrecedentPlan* PrecedentCache::plan(const cellwright_model::workbook::Workbook& wb,
                                          std::size_t sheet, const Expr& expr) {
  // Cells of one tree come in runs (a filled column, a block read from a
  // file): the last tree asked for is asked again without a look-up.
  if (last_ != nullptr && last_key_.first == &expr && last_key_.second == sheet)
    return *last_ ? &**last_ : nullptr;
  // A new entry starts as an empty optional and is filled once. A tree without a plan keeps that
  // empty entry, so later requests do not walk it again just to learn the same.
  auto [it, fresh] = plans_.try_emplace({&expr, sheet});
  if (fresh) it->second = PrecedentPlan::make(wb, sheet, expr);
  // The key and the pointer are set together, since the shortcut above trusts that they describe
  // the same entry.
  last_key_ = it->first;
  last_ = &it->second;
  return it->second ? &*it->second : nullptr;
}

}  // namespace cellwright_calc::eval
