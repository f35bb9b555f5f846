// A live measurer for tests: every character of a line is `per_char` ems wide,
// faces exist only for the families listed, and it can be told to fail.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_engine/text/powerpoint.h"
#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/utf8.h"

namespace plv_pptx_engine::testing {

class FakeMeasurer : public text::MeasureText {
 public:
  // Assign a new set to change what has_face finds; measure and wrap don't consult it.
  std::set<std::string> faces{"Arial"};
  double per_char = 0.5;  // line width = characters x per_char x size (pt)
  bool fail = false;
  // Also holds fonts whose measurement was refused, since the entry is made before any check. wrap
  // adds nothing here.
  std::vector<text::Font> measured_fonts;  // fonts passed to measure, in order
  std::vector<std::string> face_queries;   // families passed to has_face

  // Counts decoded characters and not bytes, so an accented letter of two bytes is as wide as a
  // plain one: two characters at size 10 give 2 x 0.5 x 10 = 10. The loop advances by the length
  // decode_at reports.
  double line_width(std::string_view line, double size) const {
    std::size_t chars = 0, pos = 0;
    while (pos < line.size()) {
      std::size_t len = 0;
      plv_base::utf8::decode_at(line, pos, len);
      pos += len;
      ++chars;
    }
    return static_cast<double>(chars) * per_char * size;
  }

  text::MeasureResult measure(std::string_view t, const text::Font& font) override {
    measured_fonts.push_back(font);
    if (fail) return text::Unmeasurable::failed("refused");
    if (auto usable = text::check_font_size(font.size); !usable.ok()) return usable.error();
    std::vector<double> widths;
    std::size_t start = 0;
    // Runs at least once, so empty text is one line of width 0, and "a\n" gives two lines, the
    // second of them empty.
    while (true) {
      const std::size_t nl = t.find('\n', start);
      const std::size_t len = nl == std::string_view::npos ? std::string_view::npos : nl - start;
      widths.push_back(line_width(t.substr(start, len), font.size));
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
    return text::powerpoint::text_box(widths, font.size);
  }

  text::WrapResult wrap(std::string_view t, const text::Font& font, double max_width) override {
    if (fail) return text::Unmeasurable::failed("refused");
    auto lines =
        text::powerpoint::wrap_lines(t, [&](std::string_view s) -> text::powerpoint::FitResult {
          // The small slack keeps a line that exactly fills the limit from being wrapped by
          // floating-point rounding.
          return line_width(s, font.size) <= max_width + 0.000001;
        });
    if (auto* err = std::get_if<text::Unmeasurable>(&lines)) return *err;
    text::Wrapped w;
    w.lines = std::get<std::vector<std::string>>(lines);
    std::vector<double> widths;
    // The box is built from the wrapped lines, by the same text_box as in measure, so both methods
    // agree on the height of equal lines.
    for (const auto& l : w.lines) widths.push_back(line_width(l, font.size));
    const text::TextBox box = text::powerpoint::text_box(widths, font.size);
    w.width = box.width;
    w.height = box.height;
    w.line_count = box.lines;
    return w;
  }

  bool has_face(const text::Font& font) override {
    // Looks at the family alone; bold and italic make no difference.
    face_queries.push_back(font.family);
    return faces.count(font.family) > 0;
  }
};

}  // namespace plv_pptx_engine::testing
