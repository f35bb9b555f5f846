// Shapes, icons and text boxes on the active sheet. Unknown kind words, icon names and
// colours fall back to defaults; sizes are held to what a drawing can hold, and text to the
// one cap every shape command shares.

#include <algorithm>

#include "cmd/format/format.h"
#include "cmd/frame.h"
#include "cmd/insert/insert.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::insert {

using cellwright_core::addr::CellRef;
using cellwright_model::features::Shape;
using cellwright_model::features::ShapeKind;
using cellwright_model::style::Color;

namespace {

// The match is exact, case included. Both "ellipse" and "oval" give the same kind; icons have no
// word here because insert_icon makes them.
ShapeKind shape_kind_word(std::string_view word) {
  static constexpr std::pair<std::string_view, ShapeKind> kKinds[] = {
      {"rectangle", ShapeKind::Rectangle}, {"roundedRectangle", ShapeKind::RoundedRectangle},
      {"ellipse", ShapeKind::Ellipse},     {"oval", ShapeKind::Ellipse},
      {"triangle", ShapeKind::Triangle},   {"line", ShapeKind::Line},
      {"arrow", ShapeKind::Arrow},         {"textBox", ShapeKind::TextBox}};
  for (const auto& [w, k] : kKinds)
    if (w == word) return k;
  return ShapeKind::Rectangle;
}

// Only a given size is clamped; the fallback is returned as it is, so callers must pass one
// already in range.
float object_side(std::optional<double> v, float fallback) {
  if (!v) return fallback;
  return static_cast<float>(std::clamp(*v, 0.0, kMaxObjectSide));
}

Or<std::string> shape_text(const Json& params, std::string_view command) {
  std::string text(str_param(params, "text").value_or(""));
  // The cap counts characters, not bytes, so an accented letter that takes two bytes in UTF-8
  // counts once. Text of exactly the cap passes.
  if (plv_base::utf8::char_count(text) > kMaxShapeText)
    return bad(command, std::string_view("`text` is longer than 32,767 characters"));
  return text;
}

// The last step shared by insert_shape and insert_icon. It checks nothing about the shape, so the
// callers must have finished the id, anchor and text before they call it. The new shape goes to
// the end of the active sheet's list.
Result append_shape(Session& session, Shape shape) {
  const std::size_t si = session.active_doc()->workbook->active_sheet;
  const std::uint32_t id = shape.id;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    std::get<Sheet*>(sh)->shapes.push_back(shape);
    return Json{{"shape", id}};
  });
}

}  // namespace

std::string_view shape_kind_name(ShapeKind kind) {
  // The enum's value is the index, so the names must stay in the enum's order and a new kind needs
  // its name at the same position.
  static constexpr std::string_view kNames[] = {
      "Rectangle", "RoundedRectangle", "Ellipse", "Triangle", "Line",
      "Arrow",     "TextBox",          "Icon",    "Ink"};
  return kNames[static_cast<std::size_t>(kind)];
}

// Builds the whole shape outside the transaction, so a bad cell address or an overlong text
// returns with the sheet untouched.
Result insert_shape(Session& session, const Json& params) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const DocState* doc = std::get<const DocState*>(doc_r);
  Shape shape;
  shape.kind = shape_kind_word(str_param(params, "kind").value_or("rectangle"));
  shape.id = doc->workbook->next_object_id();
  auto at_r = cell_param(session, params, "at");
  if (auto* e = error_of(at_r)) return *e;
  shape.anchor.cell = std::get<std::optional<CellRef>>(at_r).value_or(doc->selection.active);
  const bool box = shape.kind == ShapeKind::TextBox;
  // A text box starts white with a grey outline, other kinds with theme colours. The default also
  // applies when a colour is given but not understood.
  shape.fill = format::color_param(member(params, "fill"))
                   .value_or(box ? Color::rgb(0xFFFFFF) : Color::theme(4, 0));
  shape.line = format::color_param(member(params, "line"))
                   .value_or(box ? Color::rgb(0x808080) : Color::theme(4, -250));
  shape.anchor.width = object_side(f64_param(params, "width"), 144);
  // A line defaults to 144 by 0, which makes it horizontal; the other kinds default to 144 by 96.
  shape.anchor.height =
      object_side(f64_param(params, "height"), shape.kind == ShapeKind::Line ? 0 : 96);
  shape.anchor.mode = anchor_mode_param(params).value_or(AnchorMode::MoveAndSize);
  auto text = shape_text(params, "insert.shape");
  if (auto* e = error_of(text)) return *e;
  shape.text = std::get<std::string>(std::move(text));
  return append_shape(session, std::move(shape));
}

Result insert_text_box(Session& session, const Json& params) {
  // Works on a copy, and on an empty object when params is null or not an object, since setting a
  // key on an array or a string would throw. A "kind" sent by the caller is overwritten.
  Json p = params.is_object() ? params : Json::object();
  p["kind"] = "textBox";
  return insert_shape(session, p);
}

Result insert_icon(Session& session, const Json& params) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const DocState* doc = std::get<const DocState*>(doc_r);
  Shape shape;
  shape.kind = ShapeKind::Icon;
  shape.id = doc->workbook->next_object_id();
  // An icon keeps its name in the text field, which is why the shape text cap applies to it. The
  // name is not checked against a list of icons here.
  shape.text = std::string(str_param(params, "name").value_or("check"));
  if (plv_base::utf8::char_count(shape.text) > kMaxShapeText)
    return bad("insert.icons", std::string_view("`name` is longer than 32,767 characters"));
  // One size serves both sides, so icons start square. It is held between 8 and 1000: a request
  // for 5 gives 8.
  const double size = std::clamp(f64_param(params, "size").value_or(48), 8.0, 1000.0);
  shape.fill = format::color_param(member(params, "color")).value_or(Color::theme(1, 0));
  shape.line = Color::automatic();
  auto at_r = cell_param(session, params, "at");
  if (auto* e = error_of(at_r)) return *e;
  shape.anchor.cell = std::get<std::optional<CellRef>>(at_r).value_or(doc->selection.active);
  shape.anchor.dx = 4;
  shape.anchor.dy = 4;
  shape.anchor.width = static_cast<float>(size);
  shape.anchor.height = static_cast<float>(size);
  shape.anchor.mode = anchor_mode_param(params).value_or(AnchorMode::MoveAndSize);
  return append_shape(session, std::move(shape));
}

// Replaces the text of one text box on the active sheet. Everything is checked against the
// unchanged workbook first, and the transaction opens only when the text really differs.
Result shape_set_text(Session& session, const Json& params) {
  const Json* id_v = member(params, "id");
  // The unsigned test turns away negative numbers, fractions and ids sent as strings.
  if (id_v == nullptr || !id_v->is_number_unsigned())
    return bad("shape.setText", std::string_view("`id` must be a text box id"));
  const std::uint64_t id64 = id_v->get<std::uint64_t>();
  // Without this test the cast below would wrap: 4294967297 would become 1 and could pick out a
  // different shape.
  if (id64 > 0xFFFFFFFFull)
    return bad("shape.setText", std::string_view("`id` must be a text box id"));
  const auto id = static_cast<std::uint32_t>(id64);
  const Json* text_v = member(params, "text");
  // Missing text is an error and does not clear the box; an empty string does clear it.
  if (text_v == nullptr || !text_v->is_string())
    return bad("shape.setText", std::string_view("`text` must be a string"));
  const std::string text = text_v->get<std::string>();
  if (plv_base::utf8::char_count(text) > kMaxShapeText)
    return bad("shape.setText", std::string_view("`text` is longer than 32,767 characters"));
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const Workbook& wb = *std::get<const DocState*>(doc_r)->workbook;
  const std::size_t si = wb.active_sheet;
  const auto* sheet = wb.sheet(si);
  const Shape* found = nullptr;
  if (sheet != nullptr) {
    for (const auto& s : sheet->shapes)
      if (s.id == id) {
        found = &s;
        break;
      }
  }
  // This also covers a sheet that was not found, so the code below can use the sheet pointer
  // without testing it again.
  if (found == nullptr) return bad("shape.setText", std::string_view("no such text box"));
  if (found->kind != ShapeKind::TextBox)
    return bad("shape.setText", std::string_view("the shape is not a text box"));
  if (sheet_protected(*sheet))
    return EngineError::failed(
        "The cell or chart you're trying to change is on a protected sheet.");
  // Sending the same text again succeeds without opening a transaction.
  if (found->text == text) return Json();
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    // The shape is looked up again by id because found points to the read-only sheet, while the
    // change has to go into the one sheet_mut returned.
    for (auto& s : std::get<Sheet*>(sh)->shapes)
      if (s.id == id) {
        s.text = text;
        return Json();
      }
    return bad("shape.setText", std::string_view("no such text box"));
  });
}

}  // namespace cellwright_engine::cmd::insert
