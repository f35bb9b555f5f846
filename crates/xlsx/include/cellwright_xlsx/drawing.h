#pragma once
// A worksheet's drawing part: pictures, shapes, text boxes, ink strokes and chart frames read
// into the sheet's object lists with their anchors, and written back as two-cell anchors.
// Positions in the model are pixels at 96 dots per inch; the package measures in EMU.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/theme.h"
#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::drawing {

inline constexpr double kEmuPerPixel = 9525.0;
inline constexpr double kEmuPerPoint = 12700.0;
// Positions and sizes read from a package never pass this many pixels either way.
inline constexpr double kMaxPixels = 10000000.0;
inline constexpr std::uint32_t kSheetRows = 1048576;
inline constexpr std::uint32_t kSheetCols = 16384;

// An EMU value read as pixels: divided, clamped to +-kMaxPixels, negatives raised to 0.
float px_from_emu(std::int64_t emu);
// EMU text of a number: trimmed, optional sign, decimal digits; anything else reads as 0.
float px_from_emu_text(const std::string* text);
// v scaled by `unit` and rounded to the nearest integer, halves away from zero. Saturates at
// the 64-bit range and gives 0 for NaN, so no size reaches an undefined conversion.
std::int64_t round_emu(double v, double unit = kEmuPerPixel);

// Marker of a from/to element: row, column, column offset and row offset (pixels).
struct Marker {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  float col_off = 0;
  float row_off = 0;
};
Marker marker(const xml::El& el);
std::pair<float, float> ext_px(const xml::El* el);
// The colour of a fill element's first colour child; none when it has none that reads.
std::optional<cellwright_model::style::Color> dml_color(const xml::El* fill);

// Reads the drawing part into the sheet. Fails only for parts above the size limits, a
// relationships part that cannot be read, or a picture part whose bytes cannot be read.
Status read_drawing(read::Ctx& ctx, std::string_view part, cellwright_model::sheet::Sheet& sheet);

// The drawing part's text for the objects in list order (pictures, charts, shapes).
std::string write_drawing(const cellwright_model::sheet::Sheet& sheet,
                          const cellwright_model::style::Theme& theme,
                          const std::vector<write::DrawingObject>& objects);
// The opening of one two-cell anchor with its from and to markers, and its closing tag.
std::pair<std::string, std::string> anchor_open(const cellwright_model::sheet::Sheet& sheet,
                                                const cellwright_model::features::Anchor& anchor);
std::string xfrm(const cellwright_model::features::Anchor& anchor, std::string_view tag);
// `<a:srgbClr val="RRGGBB"/>`, or none for a colour that does not resolve.
std::optional<std::string> srgb(const cellwright_model::style::Color& colour,
                                const cellwright_model::style::Theme& theme);
std::string image_ext(std::string_view mime, const std::vector<std::uint8_t>& data);
std::string image_content_type(std::string_view ext);
// The mime type of a picture part from its name's extension.
std::string mime_of_part(std::string_view part);

}  // namespace cellwright_xlsx::drawing

// Ink strokes: a Shape of kind Ink whose text holds its points ("x,y;x,y", pixels from the
// anchor box's corner), whose line is the stroke colour and whose fill's red byte is the pen
// width. Written as one open custom-geometry path; read back only from exactly that form.
namespace cellwright_xlsx::drawing::ink {

std::optional<std::string> write(const cellwright_model::features::Shape& shape,
                                 const cellwright_model::style::Theme& theme, std::uint64_t id);
std::optional<cellwright_model::features::Shape> read(
    const xml::El& el, const cellwright_model::features::Anchor& anchor);
// The child of that name when there is exactly one.
const xml::El* one(const xml::El& el, std::string_view name);
bool only_attrs(const xml::El& el, std::initializer_list<std::string_view> names);
bool only_children(const xml::El& el, std::initializer_list<std::string_view> names);

}  // namespace cellwright_xlsx::drawing::ink
