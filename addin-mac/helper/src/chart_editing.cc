// The chart session's side of in-place text editing: what PowerPoint's text
// shape starts with, checkpoints of the typed text and the live re-layout
// of a docked text while it is typed.
#include <algorithm>
#include <cmath>

#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/ascii_json.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_ui/text_edit.h"

namespace plv_pptx_mac_helper::chart {

namespace {

namespace te = plv_pptx_ui::text_edit;
namespace tt = plv_pptx_ui::text_toolbar;

// The document with the style writes applied and the typed text stored, in
// the order the text toolbar's presses came before the last keys.
std::variant<plv_json::Value, std::string> typed_copy(const plv_json::Value& document,
                                                      std::string_view key, std::string_view html,
                                                      const Chart::StyleWrites& writes) {
  // Works on a copy, so a refused style or text leaves the session's document as it was.
  plv_json::Value copy = document;
  if (!writes.empty()) {
    if (auto applied = tt::apply(copy, key, writes); !applied.ok()) return applied.error();
  }
  if (auto stored = te::store(copy, key, html); !stored.ok()) return stored.error();
  return copy;
}

}  // namespace

// Answers "N" when the typed copy serializes to the same text as the last checkpoint, otherwise
// "K" with the new JSON. The document itself is not changed here; only the text last sent is
// remembered.
plv_base::Status Chart::checkpoint(std::string_view key, std::string_view html,
                                   const StyleWrites& writes, std::string& out) {
  auto copy = typed_copy(document, key, html, writes);
  if (auto* e = std::get_if<std::string>(&copy)) return *e;
  std::string text = ascii_json(std::get<plv_json::Value>(copy));
  if (text == written) {
    out += "N\n";
    return {};
  }
  out += "K\t" + text + "\n";
  written = std::move(text);
  mark_checkpoint(id);
  return {};
}

// Gives the full text of an element whose drawn text differs from the stored one, with a caret map
// between them. Empty when the key has no stored text, no text shape of that name is drawn, or
// te::redrawn() says no.
std::optional<Chart::Unclipped> Chart::unclipped(std::string_view key, const Cx& cx) {
  const auto stored = te::stored_html(document, key);
  if (!stored) return std::nullopt;
  const auto specs = specs_for(scene, cx, anchor_left, anchor_top);
  const auto shape = std::find_if(
      specs.begin(), specs.end(),
      [&](const plv_pptx_ui::plan::ShapeSpec& s) { return s.name == key && s.text.has_value(); });
  if (shape == specs.end()) return std::nullopt;
  const std::string& shown = shape->text->text;
  if (!te::redrawn(shown, *stored)) return std::nullopt;
  mark_checkpoint(id);
  Unclipped out;
  out.text = te::plain_of(*stored);
  const std::size_t length = plv_base::utf8::utf16_length(shown);
  out.carets.reserve(length + 1);
  // Carets sit between UTF-16 units, hence one more than the length: a shown text of 5 units has
  // entries 0 to 5. A character outside the basic plane counts as two.
  for (std::size_t i = 0; i <= length; ++i)
    out.carets.push_back(te::caret_in_full(shown, *stored, i));
  return out;
}

// Lays out a trial copy to learn where the text would land, leaving the session untouched. Empty
// when the text cannot be stored, the layout fails or no text element has that id.
std::optional<plv_pptx_scene::Rect> Chart::laid_box(std::string_view key, std::string_view html,
                                                    const StyleWrites& writes, const Cx& cx) const {
  auto copy = typed_copy(document, key, html, writes);
  if (!std::holds_alternative<plv_json::Value>(copy)) return std::nullopt;
  auto laid = lay_out(std::get<plv_json::Value>(copy), cx);
  const auto* laid_scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  if (!laid_scene) return std::nullopt;
  for (const auto& element : laid_scene->elements) {
    if (element.id == key && element.text) return element.bounds;
  }
  return std::nullopt;
}

// Redraws only when the typed text has moved or resized its box. The first call has no box to
// compare with, so it records one and answers "N"; a failed layout answers "N" too and keeps the
// last box.
plv_base::Status Chart::relayout_editing(std::string_view key, std::string_view html,
                                         const StyleWrites& writes,
                                         std::optional<plv_pptx_scene::Rect>& last_box,
                                         const Cx& cx, std::string& out) {
  const auto box = laid_box(key, html, writes, cx);
  const auto moved = [](const plv_pptx_scene::Rect& a, const plv_pptx_scene::Rect& b) {
    // A width going from 80 to 80.05 is ignored, while 80 to 80.2 counts as a move.
    return std::abs(a.x - b.x) > 0.1 || std::abs(a.y - b.y) > 0.1 || std::abs(a.w - b.w) > 0.1 ||
           std::abs(a.h - b.h) > 0.1;
  };
  if (!box || !last_box || !moved(*last_box, *box)) {
    if (box) last_box = box;
    out += "N\n";
    return {};
  }
  last_box = box;
  // Built again because laid_box() returns only the rectangle, not the copy it laid out.
  auto copy = typed_copy(document, key, html, writes);
  if (auto* e = std::get_if<std::string>(&copy)) return *e;
  // Comes before write_shapes(), so a refused document returns with no shapes added to the output.
  PLV_TRY(replace_document(std::get<plv_json::Value>(std::move(copy)), cx));
  write_shapes(out, false, std::string(key), cx);
  mark_checkpoint(id);
  return {};
}

}  // namespace plv_pptx_mac_helper::chart
