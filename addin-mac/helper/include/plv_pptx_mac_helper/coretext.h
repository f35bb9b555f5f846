// The helper's text measurer: finds fonts in the folders the presentation
// program reads, keeps an index of every face on disk in a cache file, opens
// the face the presentation program would pick for a family, weight and
// slant, and measures lines as it sets them (no ligatures, no automatic
// kerning, advances in eighths of a point, the font's kerning pairs from 12
// points up).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_mac_helper/platform/fonts.h"

namespace plv_pptx_mac_helper::coretext {

struct FaceEntry {
  std::string path;
  std::uint64_t index = 0;  // the face's position among the file's faces
  std::uint16_t weight = 400;
  std::uint16_t width_class = 5;
  bool italic = false;

  friend bool operator==(const FaceEntry&, const FaceEntry&) = default;
};

// Lower-case family name to its faces, in the order they were found.
using FaceIndex = std::unordered_map<std::string, std::vector<FaceEntry>>;

struct OpenedFace {
  std::shared_ptr<const platform::OpenFace> face;
  std::optional<std::string> postscript_name;
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::int16_t> kerning;
  std::uint32_t units_per_em = 1;
};

// The index file: in PLV_CACHE_DIR when set, else
// Library/Caches/Plotvane/pptx-fonts.tsv under HOME (relative when unset).
std::string index_file();

// The pairs of a 'kern' table of the version-0 form: horizontal, not minimum,
// not cross-stream format-0 subtables; a pair keeps its first value.
std::map<std::pair<std::uint16_t, std::uint16_t>, std::int16_t> kerning_pairs(
    const std::vector<std::uint8_t>& table);

// The face chosen for a request among a family's entries, or none when no
// entry is acceptable (bold wanted and the best is lighter than 600, or the
// slant differs).
std::optional<FaceEntry> choose_face(const std::vector<FaceEntry>& entries, bool bold, bool italic);

// The index file's text for an index and header, and the index read back
// from such a text (none when its first line is not `header`).
std::string index_text(const std::string& header, const FaceIndex& index);
std::optional<FaceIndex> parse_index(std::string_view text, const std::string& header);

// One line as it is drawn: every glyph at the pen position the measure
// gave it (rounded advances and kerning pairs included), in the face that
// set it, so a drawer puts ink exactly where the width was measured.
struct PlacedGlyph {
  std::uint16_t id = 0;
  double x = 0, y = 0;  // points from the line's start on its baseline, y upwards
};
struct PlacedRun {
  std::string path;  // the font file and face of the glyph ids
  std::uint64_t face_index = 0;
  std::vector<PlacedGlyph> glyphs;
};
struct LaidLine {
  std::vector<PlacedRun> runs;
  double width = 0;  // the same as `CoreText::line_width`
};

class CoreText final : public plv_pptx_engine::text::MeasureText {
 public:
  // Builds the index from the font folders, or loads it from the index file
  // when the file's header matches the folders. Never fails.
  CoreText();
  // An index given directly (tests, and callers that built one already).
  explicit CoreText(FaceIndex index);

  plv_pptx_engine::text::MeasureResult measure(std::string_view text,
                                               const plv_pptx_engine::text::Font& font) override;
  plv_pptx_engine::text::WrapResult wrap(std::string_view text,
                                         const plv_pptx_engine::text::Font& font,
                                         double max_width) override;
  bool has_face(const plv_pptx_engine::text::Font& font) override;

  std::variant<double, plv_pptx_engine::text::Unmeasurable> line_width(
      std::string_view text, const plv_pptx_engine::text::Font& font);
  // The line laid out glyph by glyph; a line feed is not expected.
  std::variant<LaidLine, plv_pptx_engine::text::Unmeasurable> layout(
      std::string_view text, const plv_pptx_engine::text::Font& font);
  std::variant<std::shared_ptr<const OpenedFace>, plv_pptx_engine::text::Unmeasurable> opened(
      const plv_pptx_engine::text::Font& font);

  const FaceIndex& index() const { return index_; }

 private:
  std::variant<double, plv_pptx_engine::text::Unmeasurable> set_line(
      std::string_view text, const plv_pptx_engine::text::Font& font, LaidLine* laid);
  FaceIndex index_;
  std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const OpenedFace>> faces_;
  // The face of the last font asked for, as the caller spelled its family:
  // a layout asks for one or two fonts tens of thousands of times.
  struct LastFace {
    std::string family;
    bool bold = false, italic = false;
    std::shared_ptr<const OpenedFace> face;
  } last_face_;
  // Measured boxes by font and text: the key is the font's number in
  // `box_fonts_` (lower-case family, size bits, style) in four bytes, then
  // the text, so a short label's key needs no allocation of its own.
  // `key_` is the buffer a look-up builds its key in.
  std::uint32_t box_font(const plv_pptx_engine::text::Font& font);
  std::map<std::tuple<std::string, std::uint64_t, bool, bool>, std::uint32_t> box_fonts_;
  struct LastBoxFont {
    std::string family;
    std::uint64_t size_bits = 0;
    bool bold = false, italic = false;
    std::uint32_t number = 0;
    bool known = false;
  } last_box_font_;
  std::unordered_map<std::string, plv_pptx_engine::text::TextBox> boxes_;
  std::string key_;
};

// Width in points of a text in the system's user-interface font, for the
// overlay's own labels: emphasized from weight 600 up.
double ui_text_width(std::string_view text, std::uint16_t weight, double size);

}  // namespace plv_pptx_mac_helper::coretext
