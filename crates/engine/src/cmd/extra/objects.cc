// The Arrange and Format commands of floating objects: the selection pane's listing, the
// sheet background, stacking order, alignment, quarter turns and shape colours.

#include <algorithm>
#include <map>

#include "cellwright_model/line_index.h"
#include "cmd/extra/extra.h"
#include "cmd/format/format.h"
#include "cmd/frame.h"
#include "cmd/insert/insert.h"

namespace cellwright_engine::cmd::extra {

using cellwright_model::features::Anchor;
using cellwright_model::features::ShapeKind;
using cellwright_model::style::Color;

namespace {

// Edits and lists the floating objects of the active sheet, which are held in three lists: shapes,
// images and charts. A command first checks that a document is active, then notes the sheet's
// index, and its edit fetches the sheet again through that index inside transact, so an edit works
// on the transaction's sheet and not on the one read before. Colour and rotation edits share
// on_shape, stacking goes through reorder, and alignment reaches the objects through the anchor
// pointers of anchors_of. Where a kind is given as text, an unknown one mostly means shapes;
// shape_fill is the exception and passes whatever is not a shape to the chart command.
constexpr std::uint32_t kSheetRows = 1048576;
constexpr std::uint32_t kSheetCols = 16384;

// Dereferences the active document without a check, so call it only after active(session) has
// returned without an error.
std::size_t active_sheet_of(const Session& session) {
  return session.active_doc()->workbook->active_sheet;
}

// Runs `change` on the shape with "id" (first match), else on the last shape.
template <class F>
Result on_shape(Session& session, const Json& params, F&& change) {
  // An id that matches no shape is an error; only a call without an id falls back to the last
  // shape in the list.
  const auto id = u32_param(params, "id");
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const std::size_t si = active_sheet_of(session);
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    auto& shapes = std::get<Sheet*>(sh)->shapes;
    cellwright_model::features::Shape* target = nullptr;
    if (id) {
      for (auto& s : shapes)
        if (s.id == *id) {
          target = &s;
          break;
        }
    } else if (!shapes.empty()) {
      target = &shapes.back();
    }
    // Returning the error from inside the transaction leaves the shapes untouched, since `change`
    // runs only once a target is known.
    if (target == nullptr) return bad("shape", std::string_view("no such shape"));
    change(*target);
    return Json();
  });
}

// Never fails: a missing colour and a text that from_hex can't read both give the automatic
// colour, so a command with a bad colour resets the shape to automatic.
Color hex_color(const Json& params) {
  const auto text = str_param(params, "color");
  return text ? Color::from_hex(*text).value_or(Color::automatic()) : Color::automatic();
}

// Moves the object with `id` one place or to an end of its own list, where the back of the list is
// the front of the stack. In [a, b, c, d], b has index 1; once it is taken out, forward inserts at
// 2 and gives [a, c, b, d], while backward inserts at 0 and gives [b, a, c, d]. An unknown id
// changes nothing.
template <class List>
void reorder(List& list, std::uint32_t id, bool forward, bool all_the_way) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.id == id; });
  if (it == list.end()) return;
  const std::size_t i = static_cast<std::size_t>(it - list.begin());
  // The item is moved out before the erase, which destroys its slot and invalidates the iterator;
  // from here on only the index is used.
  auto item = std::move(*it);
  list.erase(it);
  std::size_t to = 0;
  if (forward) {
    // The size is already one smaller here, so the former last item has i equal to list.size() and
    // goes back to the end instead of past it.
    to = (all_the_way || i >= list.size()) ? list.size() : i + 1;
  } else {
    to = (all_the_way || i == 0) ? 0 : i - 1;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
}

}  // namespace

// Pairs each id with a pointer to the anchor inside the sheet's own list, so writing through it
// edits the sheet. The pointers hold only while that list isn't resized or reordered.
std::vector<std::pair<std::uint32_t, Anchor*>> anchors_of(Sheet& sheet, std::string_view kind) {
  std::vector<std::pair<std::uint32_t, Anchor*>> out;
  const auto add = [&](auto& list) {
    for (auto& o : list) out.emplace_back(o.id, &o.anchor);
  };
  if (kind == "chart") {
    add(sheet.charts);
  } else if (kind == "image") {
    add(sheet.images);
  } else {
    add(sheet.shapes);
  }
  return out;
}

// Reads without a transaction. The order is shapes, images, then charts, each in its list's order,
// and not the drawing order across kinds. Names are built from the kind and id; a chart's title is
// a separate field, null when it has none.
Result selection_pane(Session& session, const Json&) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const Workbook& wb = *std::get<const DocState*>(doc_r)->workbook;
  const auto* sheet = wb.sheet(wb.active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();
  Json out = Json::array();
  for (const auto& s : sheet->shapes)
    out.push_back(
        {{"kind", "shape"},
         {"id", s.id},
         {"name", std::string(insert::shape_kind_name(s.kind)) + " " + std::to_string(s.id)},
         {"at", s.anchor.cell.a1()},
         {"anchorMode", insert::anchor_mode_name(s.anchor.mode)}});
  for (const auto& p : sheet->images)
    out.push_back({{"kind", "image"},
                   {"id", p.id},
                   {"name", "Picture " + std::to_string(p.id)},
                   {"at", p.anchor.cell.a1()},
                   {"anchorMode", insert::anchor_mode_name(p.anchor.mode)}});
  for (const auto& c : sheet->charts)
    out.push_back({{"kind", "chart"},
                   {"id", c.id},
                   {"name", "Chart " + std::to_string(c.id)},
                   {"title", c.title ? Json(*c.title) : Json(nullptr)},
                   {"at", c.anchor.cell.a1()},
                   {"anchorMode", insert::anchor_mode_name(c.anchor.mode)}});
  return out;
}

Result background(Session& session, const Json& params) {
  // The alternative text is the only mark of a background picture: clearing removes every image on
  // the active sheet that carries exactly this text.
  constexpr std::string_view kAlt = "Sheet background";
  if (bool_param(params, "clear").value_or(false)) {
    auto doc_r = active(session);
    if (auto* e = error_of(doc_r)) return *e;
    const std::size_t si = active_sheet_of(session);
    return transact(session, [&](Ctx& ctx) -> Result {
      auto sh = ctx.sheet_mut(si);
      if (auto* e = error_of(sh)) return *e;
      std::erase_if(std::get<Sheet*>(sh)->images, [&](const auto& p) { return p.alt == kAlt; });
      return Json();
    });
  }
  // Anything but an object is replaced by an empty one, because keys can't be set on an array or a
  // number. The two assignments below override an `alt` or `at` from the caller.
  Json p = params.is_object() ? params : Json::object();
  p["alt"] = kAlt;
  p["at"] = "A1";
  return execute(session, "insert.picture", std::move(p));
}

Result arrange(Session& session, const Json& params, bool forward) {
  const auto id = u32_param(params, "id");
  if (!id) return bad("arrange", std::string_view("missing `id`"));
  // Either flag only means "as far as it goes"; the direction comes from `forward` alone. `toBack`
  // counts only when `toFront` is absent.
  const bool all_the_way =
      bool_param(params, "toFront").value_or(bool_param(params, "toBack").value_or(false));
  const std::string kind(str_param(params, "kind").value_or("shape"));
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const std::size_t si = active_sheet_of(session);
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet& s = *std::get<Sheet*>(sh);
    // The move is made in the sheet's one drawing order, over or under the next object of
    // any kind, so a text box brought forward comes over the chart beside it; the kind's own
    // list keeps the same relative order for those that read it.
    using cellwright_model::sheet::ObjectKind;
    if (kind == "chart") {
      reorder(s.charts, *id, forward, all_the_way);
      s.restack(ObjectKind::Chart, *id, forward, all_the_way);
    } else if (kind == "image") {
      reorder(s.images, *id, forward, all_the_way);
      s.restack(ObjectKind::Image, *id, forward, all_the_way);
    } else {
      reorder(s.shapes, *id, forward, all_the_way);
      s.restack(ObjectKind::Shape, *id, forward, all_the_way);
    }
    return Json();
  });
}

// Moves the chosen objects of one kind to a common edge or centre line, measured over the box that
// encloses them all. Sizes stay as they are; only the anchor's cell and its offsets change.
Result align(Session& session, const Json& params) {
  const std::string kind(str_param(params, "kind").value_or("shape"));
  const std::string how(str_param(params, "align").value_or("left"));
  std::vector<std::uint32_t> ids;
  if (const Json* list = member(params, "ids"); list != nullptr && list->is_array()) {
    // Entries that are not unsigned whole numbers of 32 bits, such as -1, 2.5 or a string, are
    // skipped without an error.
    for (const auto& v : *list)
      if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFFFFFFull)
        ids.push_back(static_cast<std::uint32_t>(v.get<std::uint64_t>()));
  }
  // The binary searches here and in the transaction need sorted ids. Duplicates do no harm, as
  // objects are counted and not ids: [3, 3] with one object 3 counts as one.
  std::sort(ids.begin(), ids.end());
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const std::size_t si = active_sheet_of(session);
  const auto* before = std::get<const DocState*>(doc_r)->workbook->sheet(si);
  if (before == nullptr) return EngineError::failed("no such sheet");
  // Fewer than two objects to line up: nothing to do, and no undo step.
  const auto count_in = [&](const auto& list) {
    std::size_t n = 0;
    for (const auto& o : list) n += std::binary_search(ids.begin(), ids.end(), o.id) ? 1 : 0;
    return n;
  };
  const std::size_t matching = kind == "chart"   ? count_in(before->charts)
                               : kind == "image" ? count_in(before->images)
                                                 : count_in(before->shapes);
  // This also guarantees that `boxes` isn't empty when its front is read below.
  if (matching < 2) return Json();
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet& s = *std::get<Sheet*>(sh);
    // The geometry is read once; every lookup after is a binary search.
    const cellwright_model::sheet::LineIndex rows(s.rows, kSheetRows, s.default_row_height);
    const cellwright_model::sheet::LineIndex cols(s.cols, kSheetCols, s.default_col_width);
    // An object's place in sheet coordinates: the start of its anchor cell plus the offset within
    // it. The anchor pointer is kept to write the result back.
    struct Box {
      Anchor* anchor;
      double x, y, w, h;
    };
    std::vector<Box> boxes;
    for (auto& [oid, a] : anchors_of(s, kind)) {
      if (!std::binary_search(ids.begin(), ids.end(), oid)) continue;
      boxes.push_back(Box{a, cols.start(a->cell.col) + a->dx, rows.start(a->cell.row) + a->dy,
                          a->width, a->height});
    }
    // The enclosing box starts as the first object and grows. Objects at x 10 with width 20 and x
    // 50 with width 40 give l = 10 and r = 90; "right" then puts them at 70 and 50, "center" at 40
    // and 30.
    double l = boxes.front().x, r = l + boxes.front().w, t = boxes.front().y,
           b = t + boxes.front().h;
    for (const auto& bx : boxes) {
      l = std::min(l, bx.x);
      r = std::max(r, bx.x + bx.w);
      t = std::min(t, bx.y);
      b = std::max(b, bx.y + bx.h);
    }
    // All target lines are fixed before the first object moves, so the outcome doesn't depend on
    // the order of the boxes.
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    for (auto& bx : boxes) {
      double x = bx.x, y = bx.y;
      if (how == "left") {
        x = l;
      } else if (how == "right") {
        x = r - bx.w;
      } else if (how == "center") {
        x = cx - bx.w / 2;
      } else if (how == "top") {
        y = t;
      } else if (how == "bottom") {
        y = b - bx.h;
      } else {
        // The last branch takes every other value of `align`, which centres the objects
        // vertically.
        y = cy - bx.h / 2;
      }
      // Turns the position back into a cell and a remainder. With columns 64 wide, x = 150 falls
      // in column 2, which starts at 128, so dx becomes 22.
      const std::uint32_t row = rows.at(y);
      const std::uint32_t col = cols.at(x);
      bx.anchor->cell = cellwright_core::addr::CellRef(row, col);
      bx.anchor->dx = static_cast<float>(x - cols.start(col));
      bx.anchor->dy = static_cast<float>(y - rows.start(row));
    }
    return Json();
  });
}

// Works entirely through align, so fewer than two matching ids change nothing.
Result group(Session& session, const Json& params) {
  return align(session, format::merge_json(params, Json{{"align", "left"}}));
}

// A quarter turn is a swap of the anchor's sides: 100 by 40 becomes 40 by 100, and a second turn
// restores it. The anchor cell and offsets stay, so the top left corner doesn't move.
Result rotate(Session& session, const Json& params) {
  return on_shape(session, params,
                  [](auto& shape) { std::swap(shape.anchor.width, shape.anchor.height); });
}

Result shape_fill(Session& session, const Json& params) {
  // A missing `kind` differs from "shape" too, so such a call also goes to the chart command.
  if (str_param(params, "kind") != std::optional<std::string_view>("shape"))
    return execute(session, "chart.formatSelection", params);
  const Color color = hex_color(params);
  return on_shape(session, params, [&](auto& shape) { shape.fill = color; });
}

Result shape_outline(Session& session, const Json& params) {
  const Color color = hex_color(params);
  return on_shape(session, params, [&](auto& shape) { shape.line = color; });
}

}  // namespace cellwright_engine::cmd::extra
