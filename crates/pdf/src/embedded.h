#pragma once
// Faces embedded for the characters the standard fonts cannot print (Cyrillic, Greek, CJK,
// "ř"...): the face the grid draws a character with is found through fontconfig, FreeType
// reads its glyph and width, and at the end of the document HarfBuzz's subsetter cuts the
// glyphs the pages used into the font program the file carries.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "cellwright_pdf/pdf.h"

namespace cellwright_pdf::embedded {

struct Glyph {
  std::uint32_t face = 0;  // the face's number in this process
  std::uint16_t code = 0;  // the two-byte code the page writes (Identity-H)
  EmbeddedGlyph glyph;
};

// Whether the standard fonts in WinAnsiEncoding lack `c` (a printable character beyond
// code page 1252); control characters are not among them.
bool beyond_win_ansi(char32_t c);

// The glyph of `c` in the face that stands in for `font`'s family, weight and slant, or none
// when no installed face has it. Answers are kept for the process.
std::optional<Glyph> glyph_for(Font font, char32_t c);

// Four upper-case hexadecimal digits: how a code is written in strings and maps.
std::string hex4(std::uint32_t v);

// The resource name of a face on the pages ("E" and eight hexadecimal digits), the same in
// every process on one machine.
std::string resource_name(std::uint32_t face);

// The five objects of a face's subset, numbered from `first`: the Type0 font, its CIDFont,
// the font descriptor, the font program and the ToUnicode map.
struct Objects {
  std::string type0;
  std::string cid_font;
  std::string descriptor;
  std::string program_head;  // the font program's dictionary entries before /Length
  std::string program;
  std::string to_unicode;
};
Objects objects(std::uint32_t face, const std::map<std::uint16_t, EmbeddedGlyph>& glyphs,
                std::uint32_t first);

}  // namespace cellwright_pdf::embedded
