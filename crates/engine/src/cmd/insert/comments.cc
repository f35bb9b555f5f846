// Notes and threaded comments: one per cell, told apart by the threaded flag.

#include "cmd/frame.h"
#include "cmd/insert/insert.h"

namespace cellwright_engine::cmd::insert {

using cellwright_core::addr::CellRef;
using cellwright_model::features::Comment;

namespace {

// Where a comment command acts, settled before its transaction opens.
struct CommentAt {
  std::size_t sheet;
  CellRef cell;
};

// The sheet comes first because "cell" is read against it. Without "cell", the active cell of the
// selection is taken.
Or<CommentAt> comment_cell(const Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  auto cell_r = cell_param_on(session, params, "cell", si);
  if (auto* e = error_of(cell_r)) return *e;
  return CommentAt{si, std::get<std::optional<CellRef>>(cell_r).value_or(
                           session.active_doc()->selection.active)};
}

// Runs `change` on the cell's comment inside the transaction; null when the cell has none.
template <class F>
Result on_comment(Session& session, const Json& params, F&& change) {
  auto at_r = comment_cell(session, params);
  if (auto* e = error_of(at_r)) return *e;
  const CommentAt at = std::get<CommentAt>(at_r);
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(at.sheet);
    if (auto* e = error_of(sh)) return *e;
    auto& comments = std::get<Sheet*>(sh)->comments;
    // Uses find, not the subscript operator, which would leave an empty comment in a cell that had
    // none. The pointer given to `change` points into the map and is good only during that call.
    auto it = comments.find(at.cell);
    return change(it == comments.end() ? nullptr : &it->second);
  });
}

// An "author" parameter wins over the user name in the preferences.
std::string author_of(const Session& session, const Json& params) {
  return std::string(str_param(params, "author").value_or(session.prefs.user_name));
}

}  // namespace

Result comment(Session& session, const Json& params, bool threaded) {
  auto at_r = comment_cell(session, params);
  if (auto* e = error_of(at_r)) return *e;
  const CommentAt at = std::get<CommentAt>(at_r);
  Comment c;
  c.author = author_of(session, params);
  c.text = std::string(str_param(params, "text").value_or(""));
  c.threaded = threaded;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(at.sheet);
    if (auto* e = error_of(sh)) return *e;
    // Assigns a whole new Comment, so whatever the cell held is replaced with its replies,
    // resolved mark and visibility. A note put on a cell with a threaded comment takes its place.
    std::get<Sheet*>(sh)->comments[at.cell] = c;
    return Json{{"cell", at.cell.a1()}};
  });
}

// A cell without a comment is an error here, while resolve_comment and show_note let it pass and
// change nothing. A missing "text" adds an empty reply.
Result reply_comment(Session& session, const Json& params) {
  const std::string author = author_of(session, params);
  const std::string text(str_param(params, "text").value_or(""));
  return on_comment(session, params, [&](Comment* c) -> Result {
    if (c == nullptr) return EngineError::failed("There's no comment in this cell.");
    c->replies.emplace_back(author, text);
    return Json();
  });
}

Result resolve_comment(Session& session, const Json& params) {
  // Without the parameter the comment is resolved; passing false opens it again.
  const bool resolved = bool_param(params, "resolved").value_or(true);
  return on_comment(session, params, [&](Comment* c) -> Result {
    if (c != nullptr) c->resolved = resolved;
    return Json();
  });
}

Result show_note(Session& session, const Json& params) {
  return on_comment(session, params, [&](Comment* c) -> Result {
    // Flips the current state, so a second call undoes the first.
    if (c != nullptr) c->visible = !c->visible;
    return Json();
  });
}

// Unlike the other comment commands, this one works on ranges, not on one cell. With ranges A1:B2
// and D4, comments in A1, B2 and D4 go and one in C3 stays. Ranges without comments still succeed.
Result delete_comment(Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  auto ranges_r = target_ranges(session, params);
  if (auto* e = error_of(ranges_r)) return *e;
  const auto ranges = std::get<std::vector<RangeRef>>(ranges_r);
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    // erase_if removes entries while walking the map; erasing by hand in a range-for loop would
    // invalidate the iterator in use.
    std::erase_if(std::get<Sheet*>(sh)->comments, [&](const auto& entry) {
      return std::any_of(ranges.begin(), ranges.end(),
                         [&](const RangeRef& r) { return r.contains(entry.first); });
    });
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::insert
