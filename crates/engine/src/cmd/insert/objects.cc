// Deleting, moving and re-anchoring the floating objects of the active sheet.

#include <algorithm>

#include "cmd/frame.h"
#include "cmd/insert/insert.h"

namespace cellwright_engine::cmd::insert {

using cellwright_core::addr::CellRef;
using cellwright_model::features::Anchor;

namespace {

// The anchor of the first object with the id in the list the exact kind word names; null for
// another word or no such object.
Anchor* anchor_in(Sheet& sheet, std::string_view kind, std::uint32_t id) {
  // One generic lambda serves all four lists, as their elements each have an id and an anchor. The
  // pointer it returns leads into the list itself, so it must not be kept once objects are added
  // or removed.
  const auto find = [&](auto& list) -> Anchor* {
    for (auto& o : list)
      if (o.id == id) return &o.anchor;
    return nullptr;
  };
  if (kind == "slicer") return find(sheet.slicers);
  if (kind == "chart") return find(sheet.charts);
  if (kind == "image") return find(sheet.images);
  if (kind == "shape") return find(sheet.shapes);
  return nullptr;
}

}  // namespace

// The words match the ones set_anchor_mode names in its error message, and that command sends the
// word back as its result. MoveAndSize is covered by the default case.
std::string_view anchor_mode_name(AnchorMode m) {
  switch (m) {
    case AnchorMode::MoveOnly:
      return "moveOnly";
    case AnchorMode::Absolute:
      return "absolute";
    default:
      return "moveAndSize";
  }
}

// Looks for the object in the unchanged workbook first and opens a transaction only when there is
// something to delete. A missing id is an error, but an id that matches nothing is a quiet
// success.
Result delete_object(Session& session, const Json& params) {
  const auto id = u32_param(params, "id");
  if (!id) return bad("object.delete", std::string_view("missing `id`"));
  const std::string kind(str_param(params, "kind").value_or(""));
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const Workbook& wb = *std::get<const DocState*>(doc_r)->workbook;
  const std::size_t si = wb.active_sheet;
  const auto* current = wb.sheet(si);
  // Nothing to remove is not a failure, and leaves no undo step behind.
  const auto has = [&](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& o) { return o.id == *id; });
  };
  if (current == nullptr) return Json();
  // Any word other than slicer, chart or image, the empty one included, means the shapes list. The
  // chain inside the transaction has the same fallback, and the two must stay in step so that the
  // list searched is the list erased from.
  const bool found = kind == "slicer"  ? has(current->slicers)
                     : kind == "chart" ? has(current->charts)
                     : kind == "image" ? has(current->images)
                                       : has(current->shapes);
  if (!found) return Json();
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet& s = *std::get<Sheet*>(sh);
    const auto drop = [&](auto& list) {
      std::erase_if(list, [&](const auto& o) { return o.id == *id; });
    };
    // The id may be given again to the next object made, which belongs on top, not here.
    std::erase(s.stacking, *id);
    if (kind == "slicer") {
      drop(s.slicers);
    } else if (kind == "chart") {
      drop(s.charts);
    } else if (kind == "image") {
      drop(s.images);
    } else {
      drop(s.shapes);
    }
    return Json();
  });
}

// Changes only the anchor fields that were given and leaves the others alone. Unlike
// delete_object, it reports an error for an unknown kind or id, because anchor_in returns null for
// both.
Result move_object(Session& session, const Json& params) {
  const auto id = u32_param(params, "id");
  if (!id) return bad("object.move", std::string_view("missing `id`"));
  // The address is parsed before the transaction starts, so a bad one is reported with nothing
  // touched.
  auto at_r = cell_param(session, params, "at");
  if (auto* e = error_of(at_r)) return *e;
  const auto at = std::get<std::optional<CellRef>>(at_r);
  const std::string kind(str_param(params, "kind").value_or(""));
  const auto dx = f64_param(params, "dx");
  const auto dy = f64_param(params, "dy");
  const auto width = f64_param(params, "width");
  const auto height = f64_param(params, "height");
  const std::size_t si = session.active_doc()->workbook->active_sheet;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    // The lookup runs on the sheet that sheet_mut returned, so writes through this pointer land in
    // the sheet being edited.
    Anchor* a = anchor_in(*std::get<Sheet*>(sh), kind, *id);
    if (a == nullptr) return bad("object.move", std::string_view("no such object"));
    // Offsets are held like sizes: an object pushed millions of pixels off its cell cannot be
    // drawn, printed or saved sensibly.
    const auto offset = [](double v) {
      // The range is the same on both sides of zero, so an object may sit left of or above its
      // cell's origin as well as past it.
      return static_cast<float>(std::clamp(v, -kMaxObjectOffset, kMaxObjectOffset));
    };
    // Only the cell changes here. The old dx and dy stay unless new ones come along, so an object
    // 10 pixels into A1 moved to C3 is 10 pixels into C3.
    if (at) a->cell = *at;
    if (dx) a->dx = offset(*dx);
    if (dy) a->dy = offset(*dy);
    // Width stops at 1 but height may go down to 0, which is the height insert_shape gives a line
    // by default. A request for 0 by 0 ends as 1 by 0.
    if (width) a->width = static_cast<float>(std::clamp(*width, 1.0, kMaxObjectSide));
    if (height) a->height = static_cast<float>(std::clamp(*height, 0.0, kMaxObjectSide));
    return Json();
  });
}

Result set_anchor_mode(Session& session, const Json& params) {
  const auto id = u32_param(params, "id");
  if (!id) return bad("object.setAnchorMode", std::string_view("missing `id`"));
  const std::string kind(str_param(params, "kind").value_or(""));
  // Slicers are turned away here although anchor_in can find them, so this test has to come before
  // the lookup.
  if (kind != "chart" && kind != "image" && kind != "shape")
    return bad("object.setAnchorMode", std::string_view("kind must be chart, image or shape"));
  const auto mode = anchor_mode_param(params);
  // A mode that is missing or not understood is an error here, while the insert commands fall back
  // to a default of their own.
  if (!mode)
    return bad("object.setAnchorMode",
               std::string_view("mode must be moveAndSize, moveOnly or absolute"));
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const std::size_t si = std::get<const DocState*>(doc_r)->workbook->active_sheet;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Anchor* a = anchor_in(*std::get<Sheet*>(sh), kind, *id);
    if (a == nullptr) return bad("object.setAnchorMode", std::string_view("no such object"));
    a->mode = *mode;
    return Json{{"mode", anchor_mode_name(*mode)}};
  });
}

}  // namespace cellwright_engine::cmd::insert
