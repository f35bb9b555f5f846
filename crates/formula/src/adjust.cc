/*
 * Rewrites the references in a formula tree when cells or sheets are inserted, deleted, moved or
 * renamed, or when a formula is copied elsewhere. Tree functions walk the expression through
 * map_refs or Expr::map, and a reference that has lost its cells becomes a #REF! literal in place
 * while the rest of the formula stays. Structural edits go through adjust, which picks the
 * references on the changed sheet, and adjust_ref, which does the index arithmetic on one of them.
 * Copies go through shift, which moves relative parts and leaves absolute ones. Indices are
 * zero-based, and no state is kept between calls.
 */
#include "cellwright_formula/adjust.h"

#include <algorithm>
#include <limits>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "plv_base/ascii.h"

namespace cellwright_formula::adjust {
namespace {

using ast::Expr;
using ast::Kind;
using ast::RefArea;
using ast::Reference;
using cellwright_core::addr::kColCount;
using cellwright_core::addr::kRowCount;

constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Caps the sum at the largest 32-bit value. A plain sum could wrap to a small number, and a
// deletion's end would then fall before its start.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  return a > kU32Max - b ? kU32Max : a + b;
}

std::uint32_t limit_of(Axis axis) { return axis == Axis::Rows ? kRowCount : kColCount; }

Expr ref_error() { return Expr::make_error(ast::CellError::Ref); }

// One index through an insertion or deletion; nothing when it is lost.
std::optional<std::uint32_t> map_index(std::uint32_t v, const Change& c, bool insert) {
  // An index before the change keeps its value; one equal to c.at already counts as behind the
  // insertion or inside the deletion.
  if (v < c.at) return v;
  if (insert) {
    // Added in 64 bits so that a large count cannot wrap round and pass the limit test below.
    std::uint64_t moved = std::uint64_t{v} + c.count;
    if (moved >= limit_of(c.axis)) return std::nullopt;
    return static_cast<std::uint32_t>(moved);
  }
  std::uint32_t end = saturating_add(c.at, c.count);
  // With at 3 and count 4, end is 7: index 5 is lost and index 8 becomes 4.
  if (v < end) return std::nullopt;
  return v - c.count;
}

// Absolute and relative parts are treated alike, since the cells themselves move; the flags are
// carried over in the copy.
std::optional<Reference> insert_or_delete(const Reference& r, const Change& c, bool insert) {
  Reference out = r;
  RefArea& a = out.area;
  bool rows = c.axis == Axis::Rows;
  switch (a.kind) {
    case RefArea::Kind::Cell: {
      // A reference into the copy, so writing v changes the result and leaves r alone.
      std::uint32_t& v = rows ? a.a.row : a.a.col;
      auto m = map_index(v, c, insert);
      if (!m) return std::nullopt;
      v = *m;
      return out;
    }
    case RefArea::Kind::Area: {
      std::uint32_t& x = rows ? a.a.row : a.a.col;
      std::uint32_t& y = rows ? a.b.row : a.b.col;
      // map_span needs its ends in ascending order, but the corners may be stored either way
      // round. The result is written back ascending along this axis.
      auto span = map_span(std::min(x, y), std::max(x, y), c.at, c.count, insert, limit_of(c.axis));
      if (!span) return std::nullopt;
      x = span->first;
      y = span->second;
      return out;
    }
    case RefArea::Kind::Rows:
    case RefArea::Kind::Cols: {
      bool acts = (a.kind == RefArea::Kind::Rows) == rows;
      // Inserting or deleting rows does not touch a whole-column reference, nor columns a
      // whole-row one. The unchanged copy is returned, because nothing would mean a lost
      // reference.
      if (!acts) return out;
      auto span = map_span(std::min(a.first, a.last), std::max(a.first, a.last), c.at, c.count, insert,
                           limit_of(c.axis));
      if (!span) return std::nullopt;
      a.first = span->first;
      a.last = span->second;
      return out;
    }
  }
  return out;
}

// Moves a reference along with the cells it names, so absolute parts move too, unlike in shift.
// Nothing is returned if any resulting index leaves the sheet.
std::optional<Reference> move_by(const Reference& r, std::int64_t dr, std::int64_t dc) {
  Reference out = r;
  RefArea& a = out.area;
  auto row_ok = [](std::int64_t v) { return v >= 0 && v < kRowCount; };
  auto col_ok = [](std::int64_t v) { return v >= 0 && v < kColCount; };
  auto anchor = [&](ast::Anchor& x) {
    std::int64_t nr = std::int64_t{x.row} + dr;
    std::int64_t nc = std::int64_t{x.col} + dc;
    // Both coordinates are tested before either is stored; the signed 64-bit values let a result
    // below zero be seen instead of wrapping.
    if (!row_ok(nr) || !col_ok(nc)) return false;
    x.row = static_cast<std::uint32_t>(nr);
    x.col = static_cast<std::uint32_t>(nc);
    return true;
  };
  switch (a.kind) {
    case RefArea::Kind::Cell:
      if (!anchor(a.a)) return std::nullopt;
      break;
    case RefArea::Kind::Area:
      if (!anchor(a.a) || !anchor(a.b)) return std::nullopt;
      break;
    case RefArea::Kind::Rows: {
      std::int64_t f = std::int64_t{a.first} + dr, l = std::int64_t{a.last} + dr;
      if (!row_ok(f) || !row_ok(l)) return std::nullopt;
      a.first = static_cast<std::uint32_t>(f);
      a.last = static_cast<std::uint32_t>(l);
      break;
    }
    case RefArea::Kind::Cols: {
      std::int64_t f = std::int64_t{a.first} + dc, l = std::int64_t{a.last} + dc;
      if (!col_ok(f) || !col_ok(l)) return std::nullopt;
      a.first = static_cast<std::uint32_t>(f);
      a.last = static_cast<std::uint32_t>(l);
      break;
    }
  }
  return out;
}

// Shifts the relative parts; `wrap` takes each result modulo the sheet size.
std::optional<Reference> shift(const Reference& r, std::int64_t dr, std::int64_t dc, bool wrap) {
  Reference out = r;
  RefArea& a = out.area;
  auto part = [&](std::uint32_t& v, bool absolute, std::int64_t d, bool is_row) {
    // An absolute part succeeds without a range check, so it cannot turn the reference into an
    // error.
    if (absolute) return true;
    if (wrap) {
      // The low 32 bits of a negative distance act as its two's complement, and the masks work
      // because both sheet sizes are powers of two dividing 2^32. Row index 0 moved by -1 gives
      // 0xFFFFFFFF, masked to 1048575, the last row.
      std::uint32_t low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(d));
      v = (v + low) & (is_row ? 0xFFFFFu : 0x3FFFu);
      return true;
    }
    std::int64_t n = std::int64_t{v} + d;
    if (n < 0 || n >= (is_row ? std::int64_t{kRowCount} : std::int64_t{kColCount})) return false;
    v = static_cast<std::uint32_t>(n);
    return true;
  };
  auto anchor = [&](ast::Anchor& x) {
    return part(x.row, x.row_abs, dr, true) && part(x.col, x.col_abs, dc, false);
  };
  bool ok = true;
  switch (a.kind) {
    case RefArea::Kind::Cell:
      ok = anchor(a.a);
      break;
    case RefArea::Kind::Area:
      // Corners shift independently and are not put back in order: B5:B$7 moved down four rows
      // becomes B9:B$7.
      ok = anchor(a.a) && anchor(a.b);
      break;
    case RefArea::Kind::Rows:
      ok = part(a.first, a.first_abs, dr, true) && part(a.last, a.last_abs, dr, true);
      break;
    case RefArea::Kind::Cols:
      ok = part(a.first, a.first_abs, dc, false) && part(a.last, a.last_abs, dc, false);
      break;
  }
  if (!ok) return std::nullopt;
  return out;
}

// Applies f to the reference nodes and hands other nodes back untouched. Names and structured
// references therefore pass through adjust, delete_sheet and the shifts as they are.
template <typename F>
Expr map_refs(Expr expr, F&& f) {
  return Expr::map(std::move(expr), [&](Expr node) -> Expr {
    if (node.kind != Kind::Ref) return node;
    return f(std::move(node));
  });
}

}  // namespace

Change Change::insert(std::uint32_t at, std::uint32_t count, Axis axis) {
  Change c;
  c.kind = Kind::Insert;
  c.at = at;
  c.count = count;
  c.axis = axis;
  return c;
}
Change Change::remove(std::uint32_t at, std::uint32_t count, Axis axis) {
  Change c = insert(at, count, axis);
  c.kind = Kind::Delete;
  return c;
}
// dest is where the top left cell of src lands; the distance is worked out later, in adjust_ref.
Change Change::move(cellwright_core::addr::RangeRef src, cellwright_core::addr::CellRef dest) {
  Change c;
  c.kind = Kind::Move;
  c.src = src;
  c.dest = dest;
  return c;
}
// The axis is the direction in which cells slide: with Axis::Cols those beside the band move
// sideways within its rows, with Axis::Rows they move up or down within its columns.
Change Change::insert_cells(cellwright_core::addr::RangeRef band, Axis axis) {
  Change c;
  c.kind = Kind::InsertCells;
  c.band = band;
  c.axis = axis;
  return c;
}
Change Change::delete_cells(cellwright_core::addr::RangeRef band, Axis axis) {
  Change c = insert_cells(band, axis);
  c.kind = Kind::DeleteCells;
  return c;
}
Change Change::move_to_sheet(std::string sheet, cellwright_core::addr::RangeRef src,
                             cellwright_core::addr::CellRef dest) {
  Change c = move(src, dest);
  c.kind = Kind::MoveToSheet;
  c.sheet = std::move(sheet);
  return c;
}

// Maps an inclusive span through an insertion or deletion, or gives nothing when no part of it is
// left. Needs lo <= hi and a limit above zero.
std::optional<std::pair<std::uint32_t, std::uint32_t>> map_span(std::uint32_t lo, std::uint32_t hi,
                                                                std::uint32_t at, std::uint32_t count,
                                                                bool insert, std::uint32_t limit) {
  if (insert) {
    std::uint64_t nlo = lo < at ? lo : std::uint64_t{lo} + count;
    std::uint64_t nhi = hi < at ? hi : std::uint64_t{hi} + count;
    // The far end is cut at the sheet's edge instead of being lost, so a span survives as long as
    // its start stays on the sheet. Inserting 2 at 7 turns 5..9 into 5..11.
    nhi = std::min<std::uint64_t>(nhi, limit - 1);
    if (nlo > nhi) return std::nullopt;
    return std::make_pair(static_cast<std::uint32_t>(nlo), static_cast<std::uint32_t>(nhi));
  }
  std::uint32_t end = saturating_add(at, count);
  if (lo >= at && hi < end) return std::nullopt;
  // A start inside the deleted part moves to the first index behind it, which now sits at `at`.
  // Deleting 4 at 3 turns 5..9 into 3..5.
  std::uint32_t nlo = lo < at ? lo : lo < end ? at : lo - count;
  // An end inside the deleted part falls back to the index just before it: the same deletion turns
  // 1..5 into 1..2. This branch needs lo < at, as the test above has returned otherwise, so at - 1
  // cannot wrap below zero.
  std::uint32_t nhi = hi < at ? hi : hi >= end ? hi - count : at - 1;
  return std::make_pair(nlo, std::max(nlo, nhi));
}

std::optional<Reference> adjust_ref(const Reference& r, const Change& c) {
  switch (c.kind) {
    case Change::Kind::Insert:
      return insert_or_delete(r, c, true);
    case Change::Kind::Delete:
      return insert_or_delete(r, c, false);
    case Change::Kind::Move:
    case Change::Kind::MoveToSheet: {
      // The reference follows the move only when it lies wholly inside the source; one that
      // overlaps it partly keeps naming the same addresses.
      if (!c.src.contains_range(r.range())) return r;
      std::int64_t dr = std::int64_t{c.dest.row} - c.src.start.row;
      std::int64_t dc = std::int64_t{c.dest.col} - c.src.start.col;
      auto moved = move_by(r, dr, dc);
      // The sheet is written out even where the reference had none, since its cells are now on the
      // named sheet.
      if (moved && c.kind == Change::Kind::MoveToSheet) moved->sheet = ast::SheetSel::one(c.sheet);
      return moved;
    }
    case Change::Kind::InsertCells:
    case Change::Kind::DeleteCells: {
      auto range = r.range();
      bool insert = c.kind == Change::Kind::InsertCells;
      if (c.axis == Axis::Cols) {
        // A reference reaching outside the band's rows would be torn apart by the slide, so it
        // stays as it is. Otherwise the edit acts like whole columns: inserting cells at B2:C5
        // sideways turns D3 into F3, while D3:D9 is unchanged.
        if (range.start.row < c.band.start.row || range.end.row > c.band.end.row) return r;
        return adjust_ref(r, insert ? Change::insert(c.band.start.col, c.band.end.col - c.band.start.col + 1, Axis::Cols)
                                    : Change::remove(c.band.start.col, c.band.end.col - c.band.start.col + 1, Axis::Cols));
      }
      if (range.start.col < c.band.start.col || range.end.col > c.band.end.col) return r;
      return adjust_ref(r, insert ? Change::insert(c.band.start.row, c.band.end.row - c.band.start.row + 1, Axis::Rows)
                                  : Change::remove(c.band.start.row, c.band.end.row - c.band.start.row + 1, Axis::Rows));
    }
  }
  return r;
}

// `sheet` is the one holding the formula and decides for references that name no sheet;
// `changed_sheet` is where the edit happened, the source sheet for a move.
Expr adjust(Expr expr, std::string_view sheet, std::string_view changed_sheet, const Change& change) {
  return map_refs(std::move(expr), [&](Expr node) {
    const Reference& r = *node.ref;
    bool touched = false;
    switch (r.sheet.kind) {
      case ast::SheetSel::Kind::Current:
        touched = plv_base::ascii::iequal(sheet, changed_sheet);
        break;
      case ast::SheetSel::Kind::One:
        touched = plv_base::ascii::iequal(r.sheet.first, changed_sheet);
        break;
      case ast::SheetSel::Kind::Span:
        // A span of several sheets keeps its addresses, even when the changed sheet is among them.
        touched = false;
        break;
    }
    if (!touched) return node;
    auto adjusted = adjust_ref(r, change);
    if (!adjusted) return ref_error();
    return Expr::make_ref(std::move(*adjusted));
  });
}

// `names` is the sheet order with the deleted sheet still in it; without it the position of a
// deleted span end is not found and the span is left as it was.
Expr delete_sheet(Expr expr, std::string_view deleted, const std::vector<std::string>& names) {
  auto position = [&](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (plv_base::ascii::iequal(names[i], name)) return i;
    }
    return std::nullopt;
  };
  return map_refs(std::move(expr), [&](Expr node) {
    Reference& r = *node.ref;
    switch (r.sheet.kind) {
      case ast::SheetSel::Kind::Current:
        return node;
      case ast::SheetSel::Kind::One:
        return plv_base::ascii::iequal(r.sheet.first, deleted) ? ref_error() : std::move(node);
      case ast::SheetSel::Kind::Span:
        break;
    }
    bool first_deleted = plv_base::ascii::iequal(r.sheet.first, deleted);
    bool last_deleted = plv_base::ascii::iequal(r.sheet.last, deleted);
    // Deleting a sheet between the ends needs no rewrite, because the span is held by its end
    // names.
    if (!first_deleted && !last_deleted) return node;
    auto j0 = position(r.sheet.first);
    auto k0 = position(r.sheet.last);
    if (!j0 || !k0) return node;
    std::int64_t j = static_cast<std::int64_t>(*j0), k = static_cast<std::int64_t>(*k0);
    // Both ends are the deleted sheet, so no sheet is left to name.
    if (j == k) return ref_error();
    if (first_deleted) {
      // The deleted end steps one sheet towards the other, whichever way round the span is
      // written. With Jan, Feb, Mar, deleting Jan turns Jan:Mar into Feb:Mar, and Jan:Feb into Feb
      // alone.
      j = j < k ? j + 1 : j - 1;
    } else {
      k = k >= j ? k - 1 : k + 1;
    }
    auto n = static_cast<std::int64_t>(names.size());
    if (j < 0 || j >= n || k < 0 || k >= n) return ref_error();
    const std::string& a = names[static_cast<std::size_t>(j)];
    const std::string& b = names[static_cast<std::size_t>(k)];
    r.sheet = a == b ? ast::SheetSel::one(a) : ast::SheetSel::span(a, b);
    return node;
  });
}

Expr rename_sheet(Expr expr, std::string_view old_name, std::string_view new_name) {
  return Expr::map(std::move(expr), [&](Expr node) -> Expr {
    if (node.kind == Kind::Ref) {
      auto& s = node.ref->sheet;
      if (s.kind == ast::SheetSel::Kind::One && plv_base::ascii::iequal(s.first, old_name)) {
        s.first = std::string(new_name);
      } else if (s.kind == ast::SheetSel::Kind::Span) {
        if (plv_base::ascii::iequal(s.first, old_name)) s.first = std::string(new_name);
        if (plv_base::ascii::iequal(s.last, old_name)) s.last = std::string(new_name);
      }
      return node;
    }
    if (node.kind == Kind::Name) {
      std::string_view text = node.text_view();
      // A sheet-qualified name is held as one text, so its prefix is replaced here: renaming Data
      // to Costs turns data!Rate into Costs!Rate. The length test must come first, as it keeps the
      // index within the text.
      if (text.size() > old_name.size() && text[old_name.size()] == '!' &&
          plv_base::ascii::iequal(text.substr(0, old_name.size()), old_name)) {
        return Expr::make_name(std::string(new_name) + std::string(text.substr(old_name.size())));
      }
    }
    return node;
  });
}

// A reference pushed off the sheet becomes #REF! on its own; the other references still shift.
Expr shift_relative(Expr expr, std::int64_t dr, std::int64_t dc) {
  return map_refs(std::move(expr), [&](Expr node) {
    auto shifted = shift(*node.ref, dr, dc, false);
    if (!shifted) return ref_error();
    return Expr::make_ref(std::move(*shifted));
  });
}

std::optional<Reference> shift_reference(const Reference& reference, std::int64_t dr,
                                         std::int64_t dc) {
  return shift(reference, dr, dc, false);
}

Expr shift_relative_wrapping(Expr expr, std::int64_t dr, std::int64_t dc) {
  return map_refs(std::move(expr), [&](Expr node) {
    // With wrapping no part can fail, so shift returns a value here and it is taken without a
    // test.
    return Expr::make_ref(std::move(*shift(*node.ref, dr, dc, true)));
  });
}

// One relative part is enough: $A1 counts, $A$1 does not. If this is false, the shifts above leave
// the formula's references unchanged.
bool has_relative_refs(const Expr& expr) {
  for (const Reference* r : expr.references()) {
    const RefArea& a = r->area;
    switch (a.kind) {
      case RefArea::Kind::Cell:
        if (!a.a.row_abs || !a.a.col_abs) return true;
        break;
      case RefArea::Kind::Area:
        if (!a.a.row_abs || !a.a.col_abs || !a.b.row_abs || !a.b.col_abs) return true;
        break;
      case RefArea::Kind::Rows:
      case RefArea::Kind::Cols:
        if (!a.first_abs || !a.last_abs) return true;
        break;
    }
  }
  return false;
}

std::optional<std::string> shift_relative_text(std::string_view formula, std::int64_t row_offset,
                                               std::int64_t col_offset) {
  while (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  // The parser expects text without its "=", and the result has none either: "=A1" moved down two
  // rows gives "A3". Text that does not parse gives nothing, whereas a reference leaving the sheet
  // still gives text, with the error in it.
  auto parsed = parser::parse_syntax(formula, false);
  if (!std::holds_alternative<Expr>(parsed)) return std::nullopt;
  return printer::print(shift_relative(std::get<Expr>(std::move(parsed)), row_offset, col_offset));
}

}  // namespace cellwright_formula::adjust
