// The writes of the small toolbar shown beside a chart text edited in place,
// and how collected writes are applied to the chart document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::text_toolbar {

struct Button {
  enum class Kind { Bold, Italic, Smaller, Larger, Colour, Align };
  Kind kind = Kind::Bold;
  std::uint32_t value = 0;  // the 0xRRGGBB colour, or the alignment 1 left, 2 center, 3 right
  friend bool operator==(const Button&, const Button&) = default;
};

struct EditStyle {
  std::optional<std::uint32_t> colour;
  std::uint32_t align = 0;
  bool bold = false;
  bool italic = false;
};

// One pending write to the edited text's object.
struct StyleWrite {
  // A static key: "fontWeight", "fontStyle", "fontSize", "fontColor", "textAlign"
  // (and, for formats read back from PowerPoint, "fontFamily", "textDecoration").
  std::string_view key;
  plv_json::Value value;
};

// A button with its rectangle in overlay coordinates.
struct Placed {
  Button button;
  paint::Box box;
};

struct TextToolbarLayout {
  paint::Box box;
  std::vector<Placed> buttons;
};

// Bold, italic, smaller, larger and four colours; text boxes add the three
// alignments.
std::vector<Button> buttons(std::string_view key);
// The toolbar 6 units above the text's box, or below it when above would
// cross `top_limit`; one unit is `zoom`.
TextToolbarLayout layout(std::string_view key, const paint::Box& text, double zoom,
                         float top_limit);
// The first button whose rectangle holds the point, edges included.
std::optional<Button> hit(const std::vector<Placed>& buttons, float x, float y);
// The paint operations of the toolbar, the style's active buttons lit.
std::vector<paint::Op> ops(const paint::Box& box, const std::vector<Placed>& buttons,
                           const EditStyle& style, double zoom);

StyleWrite write_for(const Button& button, const EditStyle& style, double font_size);

// Applies the writes in order to the text object of `key`. A key that is no
// editable text, or whose object is missing, stops with "the chart document
// has no {key}"; writes made before stay made.
plv_base::Status apply(plv_json::Value& document, std::string_view key,
                       const std::vector<StyleWrite>& writes);

// The HTML text with its inline colours removed, so that a new font colour
// shows.
std::string strip_colours(std::string_view html);

}  // namespace plv_pptx_ui::text_toolbar
