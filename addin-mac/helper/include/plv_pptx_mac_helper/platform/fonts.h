// What the text measurer needs of the platform's font engine: the faces of a
// font file, an opened face that sets one line of text, and the system's
// user-interface font. On the Mac this is Core Text; on Linux it is FreeType
// for the files and tables and HarfBuzz for setting lines.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_mac_helper::platform {

// One face of a font file, in the file's own order.
struct FileFace {
  std::optional<std::string> family;  // none: the face is skipped
  bool created = false;               // a font could be made from it
  std::vector<std::uint8_t> os2;      // the 'OS/2' table, possibly empty
  bool bold_trait = false;
  bool italic_trait = false;
};

// A glyph of a set line.
struct Glyph {
  std::uint16_t id = 0;
  double advance = 0;  // points, unrounded
  // Where the glyph sits against its pen position (marks over letters,
  // joined script), points, y upwards.
  double x_offset = 0, y_offset = 0;
};

// Consecutive glyphs set in one font, in the order they stand from left to
// right (a right-to-left piece is already turned).
struct Run {
  std::vector<Glyph> glyphs;
  bool in_face = true;  // false: a substitute font drew these characters
  // The font file and face the glyph ids belong to, so that a drawer sets
  // the very glyphs that were measured.
  std::string path;
  std::uint64_t face_index = 0;
};

class OpenFace {
 public:
  virtual ~OpenFace() = default;
  virtual std::optional<std::string> postscript_name() const = 0;
  virtual std::uint32_t units_per_em() const = 0;
  // The face's 'kern' table, or none.
  virtual std::optional<std::vector<std::uint8_t>> kern_table() const = 0;
  // The text set on one line at `size` points, ligatures and automatic
  // kerning off; none when no line could be made.
  virtual std::optional<std::vector<Run>> line(std::string_view text, double size) const = 0;
};

// The faces of a font file; empty when it cannot be read.
std::vector<FileFace> file_faces(const std::string& path);
// The face at `index` of the file; null when it cannot be opened. Characters
// the face lacks are set in the first installed font that has them, as the
// Mac's text engine substitutes a font that has them.
std::shared_ptr<const OpenFace> open_face(const std::string& path, std::uint64_t index);

// The folders searched for fonts, in the order that decides which of two
// like faces wins.
std::vector<std::string> font_folders(const std::string& home);

// The family whose faces stand in for `family` (lower case) on this platform
// when it has no faces of its own; none when there is no such family.
std::optional<std::string> substitute_family(std::string_view family_lower);

// The typographic width of the text in the user-interface font; none when the
// font or the line cannot be made.
std::optional<double> ui_line_width(std::string_view text, bool emphasized, double size);

}  // namespace plv_pptx_mac_helper::platform
