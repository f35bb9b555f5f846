// Fonts for the text boxes of the slide, from the same font files the
// helper's text measurer picks for a family, weight and slant. A line is set
// by that measurer, glyph by glyph, characters the face lacks in the font
// that has them, so the ink falls where the width was measured.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "plv_pptx_mac_helper/coretext.h"

namespace plvmac_sim {

class Faces {
 public:
  static Faces& shared();
  // Null when no face at all can be opened.
  cairo_font_face_t* face(const std::string& family, bool bold, bool italic);
  // The face of one font file, for the glyphs a laid line names; null when
  // the file cannot be opened.
  cairo_font_face_t* file_face(const std::string& path, std::uint64_t index);
  // A line of text set in the family (or the nearest face the measurer has
  // for it, Arial standing in for a family it lacks), at `size` points;
  // none when no face can set it.
  std::optional<plv_pptx_mac_helper::coretext::LaidLine> line(std::string_view text,
                                                              const std::string& family, bool bold,
                                                              bool italic, double size);
  // Draws a laid line with its pen at (x, y) on the baseline, in the
  // context's source colour: each run in the font file that set it.
  void show(cairo_t* cr, const plv_pptx_mac_helper::coretext::LaidLine& line, double x, double y,
            double size);

 private:
  Faces();
  ~Faces();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> cache_;
  std::map<std::pair<std::string, std::uint64_t>, cairo_font_face_t*> files_;
};

}  // namespace plvmac_sim
