// The text measuring interface the layout engine calls and the host implements.
//
// Sizes are in typographic points here; the engine works in pixels and converts
// (1 px = 0.75 pt). A host measurer wraps and boxes text with the presentation
// wrapper of text_powerpoint.h so that its answers match what the slide will use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_engine::text {

// The font a text is measured in.
struct Font {
  std::string family;  // as written in the document ("Arial", "Segoe UI")
  double size = 0;     // points
  bool bold = false;
  bool italic = false;
};

// The box a text occupies, in points.
struct TextBox {
  double width = 0;
  double height = 0;
  std::uint64_t lines = 1;  // at least 1
};

// A text wrapped to a width: the lines in order and the box they occupy.
struct Wrapped {
  std::vector<std::string> lines;
  double width = 0;
  double height = 0;
  std::uint64_t line_count = 1;

  TextBox box() const { return TextBox{width, height, line_count}; }
};

// Why a live measurement could not be made. The engine treats every one of
// these as "no live measurement" and falls back; it never shows the message.
struct Unmeasurable {
  enum class Kind { MissingFace, Failed };

  Kind kind = Kind::Failed;
  std::string message;

  // The platform has no face for the family in the wanted weight and slant;
  // `face` is the family followed by " bold" and/or " italic".
  static Unmeasurable missing_face(std::string face) {
    return Unmeasurable{Kind::MissingFace, std::move(face)};
  }
  static Unmeasurable failed(std::string message) {
    return Unmeasurable{Kind::Failed, std::move(message)};
  }

  // Tuple-style debug text: the variant name and the message as a quoted,
  // escaped string, e.g. MissingFace("Arial bold"). Layout comparison records
  // carry this form.
  std::string debug() const;

  friend bool operator==(const Unmeasurable&, const Unmeasurable&) = default;
};

using MeasureResult = std::variant<TextBox, Unmeasurable>;
using WrapResult = std::variant<Wrapped, Unmeasurable>;

// The live measurer. Implementations may cache internally, so the operations
// are not const; a measurer is used from the layout's thread only.
class MeasureText {
 public:
  virtual ~MeasureText() = default;

  // The box of the text set in the font without wrapping: lines split at every
  // line feed, boxed as text::powerpoint::text_box does.
  virtual MeasureResult measure(std::string_view text, const Font& font) = 0;

  // The text wrapped to `max_width` points by text::powerpoint::wrap_lines
  // (a piece fits when its one-line width is at most max_width + 0.000001).
  virtual WrapResult wrap(std::string_view text, const Font& font, double max_width) = 0;

  // Whether a face for the family with the wanted bold and italic can be opened.
  virtual bool has_face(const Font& font) = 0;
};

// The refusal every measurer gives for a size that is not a positive finite
// number: Failed with "font size " and the size in its shortest exact decimal
// form ("font size 0", "font size -1.5", "font size NaN", "font size inf").
// Done when the size is usable.
plv_base::Result<void, Unmeasurable> check_font_size(double size);

// The face name a MissingFace error carries: family, then " bold", " italic".
std::string face_name(const Font& font);

// Whether a font name is a theme font token ("+mn-lt", "theme") rather than a
// family: non-empty and beginning with "+", or exactly "theme" in any case.
bool is_theme_token(std::string_view name);

// The font a text is written and measured with: `font` with its family kept
// when it is non-empty, no theme token and a face the measurer has; otherwise
// the family becomes "Arial". has_face is not asked for empty or theme names.
Font written_font(const Font& font, MeasureText& measurer);

}  // namespace plv_pptx_engine::text
