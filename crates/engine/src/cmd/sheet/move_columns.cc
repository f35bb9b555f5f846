// Moving a band of whole columns before another column: an insertion, a block move and a
// deletion in one transaction, each followed by the workbook.
#include <algorithm>

#include "cmd/params.h"
#include "cmd/sheet/sheet.h"

namespace cellwright_engine::cmd::sheet {

using cellwright_core::addr::kColCount;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_model::features::AnchorMode;

namespace {

constexpr std::string_view kSubject = "sheet.moveColumns";

// Needs `count` of at least 1, since the last column is `first + count - 1` in unsigned
// arithmetic; 0 would end the range one column before `first`.
std::string cols_a1(std::uint32_t first, std::uint32_t count) {
  return RangeRef({0, first}, {kMaxRow, first + count - 1}).a1();
}

}  // namespace

// Every check runs on the workbook as it stands, before the transaction opens. `b` and `g` are
// columns of the sheet before the move, `f` is the source once room has been made at `g`, and
// `final_col` is where the band ends up.
Result move_columns(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // The source band, read as a column insertion reads it.
  RangeRef src;
  if (auto t = str_param(params, "cols") ? str_param(params, "cols") : str_param(params, "range")) {
    auto r = RangeRef::parse(split_sheet(*t).rest);
    if (!r) return bad("cols", "not a range: " + std::string(*t));
    src = *r;
  } else if (!doc->selection.ranges.empty()) {
    // With several ranges selected, only the last one is moved.
    src = doc->selection.ranges.back();
  } else {
    src = RangeRef::single(doc->selection.active);
  }
  const std::uint32_t b = src.start.col;
  // An explicit `count` replaces the width of the range but keeps its first column. Zero is raised
  // to one, so the `c - 1` terms below cannot wrap.
  std::uint32_t c = u32_param(params, "count").value_or(src.end.col - src.start.col + 1);
  if (c == 0) c = 1;
  auto g_p = u32_param(params, "before");
  if (!g_p) return bad(kSubject, std::string_view("missing `before`"));
  const std::uint32_t g = *g_p;
  // The sums are taken in 64 bits, so a huge `count` or `before` is refused instead of wrapping
  // round to a small column.
  if (std::uint64_t{b} + c > kColCount)
    return bad(kSubject, std::string_view("source columns are outside the worksheet"));
  if (g > kMaxCol || std::uint64_t{g} + c > kColCount)
    return bad(kSubject, std::string_view("destination columns are outside the worksheet"));
  // A destination inside the band or at either edge of it changes nothing. With C:E (b = 2, c =
  // 3), any g from 2 to 5 returns C:E without a transaction.
  if (b <= g && std::uint64_t{g} <= std::uint64_t{b} + c) return Json{{"cols", cols_a1(b, c)}};

  auto si_r = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  const Sheet* before = doc->workbook->sheet(si);
  if (before == nullptr) return EngineError::failed("no such sheet");
  // The insertion briefly pushes everything from `g` on right by `c`, so the last used column must
  // have room for that, even though the later deletion gives the space back.
  if (auto used = before->used_range();
      used && used->end.col >= g && std::uint64_t{used->end.col} + c >= kColCount) {
    return EngineError::failed(
        "To prevent possible loss of data, columns cannot be shifted off of the worksheet.");
  }
  if (const auto& p = before->protection) {
    const std::string msg = "The cell or chart you're trying to change is on a protected sheet.";
    if (!p->insert_columns || !p->delete_columns) return EngineError::failed(msg);
    // Column styles are checked as well as stored cells, because the empty cells of a column have
    // only its style to say whether they are locked.
    for (std::uint32_t col = b; col < b + c; ++col) {
      auto it = before->cols.find(col);
      const auto style = (it != before->cols.end() && it->second.style) ? *it->second.style : 0;
      if (doc->workbook->styles.get(style).protection.locked) return EngineError::failed(msg);
    }
    const RangeRef band({0, b}, {kMaxRow, b + c - 1});
    for (auto it = before->cells.iter_range(band).begin(); it != std::default_sentinel; ++it) {
      if (doc->workbook->styles.get((*it).cell.style).protection.locked)
        return EngineError::failed(msg);
    }
  }
  // Moving B:C before F (b = 1, c = 2, g = 5) leaves the source at f = 1, and closing it brings
  // the band from 5 to 3, D:E. Moving F:G before B (b = 5, g = 1) pushes the source to f = 7, and
  // the band stays at 1.
  const std::uint32_t f = b < g ? b : b + c;
  if (std::uint64_t{f} + c > kColCount)
    return bad(kSubject, std::string_view("the move is too close to the worksheet boundary"));
  const std::uint32_t final_col = b < g ? g - c : g;
  const std::uint32_t active_row = doc->selection.active.row;

  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sheet = *std::get<Sheet*>(s);
    const std::string name = sheet.name;
    // Room at g.
    sheet.cells.shift_cols(g, c);
    shift_sheet_features(sheet, true, g, c, true);
    // The three rewrites must keep this order: each edit is stated in the columns left by the one
    // before it.
    rewrite(ctx.workbook, name, Edit::insert(g, c, Axis::Cols));
    // The source, now at f, moves into the room.
    const std::int64_t d = std::int64_t{g} - f;
    const RangeRef from({0, f}, {kMaxRow, f + c - 1});
    std::vector<std::pair<CellRef, std::shared_ptr<const cellwright_model::cell::CellPicture>>> pictures;
    for (auto it = sheet.cell_pictures.lower_bound(CellRef(0, 0)); it != sheet.cell_pictures.end();) {
      if (it->first.col >= f && it->first.col < f + c) {
        pictures.emplace_back(it->first, it->second);
        it = sheet.cell_pictures.erase(it);
      } else {
        ++it;
      }
    }
    auto cells = sheet.cells.take_range(from);
    std::vector<cellwright_model::features::LineInfo> infos;
    std::vector<bool> has_info;
    // `has_info` tells a column without an entry from one with default settings, so no entry is
    // made for it at the destination.
    for (std::uint32_t i = 0; i < c; ++i) {
      auto it = sheet.cols.find(f + i);
      has_info.push_back(it != sheet.cols.end());
      infos.push_back(it != sheet.cols.end() ? it->second : cellwright_model::features::LineInfo{});
      if (it != sheet.cols.end()) sheet.cols.erase(it);
    }
    const Edit move = Edit::move(from, CellRef(0, g));
    shift_cell_features(sheet, move);
    auto follow = [&](cellwright_model::features::Anchor& a) {
      if (a.mode != AnchorMode::Absolute && a.cell.col >= f && a.cell.col < f + c)
        a.cell.col = static_cast<std::uint32_t>(a.cell.col + d);
    };
    for (auto& ch : sheet.charts) follow(ch.anchor);
    for (auto& im : sheet.images) follow(im.anchor);
    for (auto& sh : sheet.shapes) follow(sh.anchor);
    for (auto& [at, cell] : cells) {
      const std::uint32_t col = static_cast<std::uint32_t>(at.col + d);
      sheet.cells.set(at.row, col, std::move(cell));
      ctx.changed.push_back(Changed{si, at.row, col});
    }
    for (auto& [at, pic] : pictures) sheet.cell_pictures[CellRef(at.row, static_cast<std::uint32_t>(at.col + d))] = pic;
    for (std::uint32_t i = 0; i < c; ++i) {
      if (has_info[i]) sheet.cols[g + i] = infos[i];
    }
    // This must precede the removal below, or formulas would still name the source columns when
    // these are deleted.
    rewrite(ctx.workbook, name, move);
    // The emptied source band closes.
    if (f + c <= kMaxCol) sheet.cells.shift_cols(f + c, -static_cast<std::int64_t>(c));
    shift_sheet_features(sheet, true, f, c, false);
    rewrite(ctx.workbook, name, Edit::remove(f, c, Axis::Cols));
    Selection sel = Selection::range(RangeRef({0, final_col}, {kMaxRow, final_col + c - 1}));
    sel.active = CellRef(active_row, final_col);
    sel.anchor = sel.active;
    ctx.selection = sel;
    ctx.full_recalc = true;
    ctx.skip_protection = true;
    return Json{{"cols", cols_a1(final_col, c)}};
  });
  // A refused or failed move leaves the clipboard as it was.
  if (std::holds_alternative<Json>(r)) cancel_copy_mode(session);
  return r;
}

}  // namespace cellwright_engine::cmd::sheet
