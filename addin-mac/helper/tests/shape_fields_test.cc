// The fields a difference write reports as changed are worked out from the
// shape specs' values; they must be exactly those in which the two shapes'
// lines differ as text, numbers rounded to the places the line writes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_mac_helper/shape_line.h"

namespace {

using plv_pptx_mac_helper::chart::changed_fields;
using plv_pptx_mac_helper::chart::shape_line;
using plv_pptx_scene::PathSeg;
using plv_pptx_ui::plan::ShapeKind;
using plv_pptx_ui::plan::ShapeSpec;

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

// The fields in which the two lines differ as text.
std::string by_text(const ShapeSpec& before, const ShapeSpec& after, bool edited) {
  const std::string b = shape_line(before);
  const std::string a = shape_line(after);
  const auto bf = fields_of(b);
  const auto af = fields_of(a);
  std::string numbers;
  for (std::size_t i = 1; i < af.size(); ++i) {
    if (edited && (i < 3 || i > 6)) continue;
    if (i >= bf.size() || bf[i] != af[i]) {
      if (!numbers.empty()) numbers += ",";
      numbers += std::to_string(i);
    }
  }
  return numbers;
}

ShapeSpec rect() {
  ShapeSpec s;
  s.name = "segment-0-1";
  s.kind = ShapeKind::Rect;
  s.x = 10.25;
  s.y = 0;
  s.w = 30;
  s.h = 42.125;
  s.fill = 0x336699;
  s.line = std::pair<plv_pptx_ui::plan::Colour, double>{0x101010, 0.75};
  return s;
}

ShapeSpec text() {
  ShapeSpec s;
  s.name = "dataLabel-0-1";
  s.kind = ShapeKind::Text;
  s.x = 5;
  s.y = 6;
  s.w = 40;
  s.h = 12;
  plv_pptx_ui::plan::TextStyle t;
  t.text = "12.5\nk";
  t.font = "Arial";
  t.size = 11;
  s.text = t;
  return s;
}

ShapeSpec rounded() {
  ShapeSpec s = rect();
  s.name = "legend-frame";
  s.kind = ShapeKind::Rounded;
  s.adjust = std::pair<double, double>{0.1, 0.25};
  return s;
}

ShapeSpec freeform() {
  ShapeSpec s = rect();
  s.name = "series-0";
  s.kind = ShapeKind::Freeform;
  s.path = std::vector<PathSeg>{PathSeg::move(0, 0), PathSeg::line(10.5, 20),
                                PathSeg::quad(12, 4, 20.125, 8), PathSeg::close()};
  return s;
}

TEST(ShapeFields, ValuesGiveTheFieldsTheLinesGive) {
  struct Case {
    const char* name;
    std::function<ShapeSpec()> base;
    std::function<void(ShapeSpec&)> change;
    bool edited;
    const char* expected;
  };
  const Case cases[] = {
      {"unchanged", rect, [](ShapeSpec&) {}, false, ""},
      {"moved below the places written", rect, [](ShapeSpec& s) { s.x += 1e-6; }, false, ""},
      {"moved visibly", rect, [](ShapeSpec& s) { s.x += 0.001; }, false, "3"},
      {"zero of the other sign", rect, [](ShapeSpec& s) { s.y = -0.0; }, false, "4"},
      {"a small negative reads as minus zero", rect, [](ShapeSpec& s) { s.y = -1e-7; }, false, "4"},
      {"height rounds to the same places", rect, [](ShapeSpec& s) { s.h = 42.12504; }, false, ""},
      {"another fill", rect, [](ShapeSpec& s) { s.fill = 0x336698; }, false, "7"},
      {"no fill", rect, [](ShapeSpec& s) { s.fill.reset(); }, false, "7"},
      {"no outline", rect, [](ShapeSpec& s) { s.line.reset(); }, false, "8,9"},
      {"an outline too thin to write", rect, [](ShapeSpec& s) { s.line->second = 0.0004; }, false,
       "9"},
      {"dash and transparency", rect,
       [](ShapeSpec& s) {
         s.dash = 4;
         s.opacity = 0.5;
       },
       false, "10,11"},
      {"transparency below the places written", rect, [](ShapeSpec& s) { s.opacity = 1 - 1e-8; },
       false, ""},
      {"another name", rect, [](ShapeSpec& s) { s.name = "segment-0-2"; }, false, "1"},
      {"another text", text, [](ShapeSpec& s) { s.text->text = "12.6\nk"; }, false, "12"},
      {"a carriage return the line does not carry", text,
       [](ShapeSpec& s) { s.text->text = "12.5\r\nk"; }, false, ""},
      {"font size below the places written", text, [](ShapeSpec& s) { s.text->size = 11.0004; },
       false, ""},
      {"font and style", text,
       [](ShapeSpec& s) {
         s.text->font = "Calibri";
         s.text->bold = true;
         s.text->underline = true;
       },
       false, "13,15,21"},
      {"a turn that rounds up to 360", text, [](ShapeSpec& s) { s.text->rotation = 359.9999; },
       false, "19"},
      {"edited in place: only the frame counts", text,
       [](ShapeSpec& s) {
         s.x = 7;
         s.fill = 0xFFFFFF;
         s.text->text = "13";
       },
       true, "3"},
      {"adjustments", rounded,
       [](ShapeSpec& s) {
         s.adjust = std::pair<double, double>{0.1004, 0.3};
       },
       false, "13"},
      {"a point moved below the places written", freeform,
       [](ShapeSpec& s) { (*s.path)[1].x += 1e-5; }, false, ""},
      {"a control point moved", freeform, [](ShapeSpec& s) { (*s.path)[2].cy = 4.01; }, false,
       "12"},
      {"a segment more", freeform, [](ShapeSpec& s) { s.path->push_back(PathSeg::line(1, 1)); },
       false, "12"},
      {"a path and a frame", freeform,
       [](ShapeSpec& s) {
         (*s.path)[0] = PathSeg::line(0, 0);
         s.w = 31;
       },
       false, "5,12"},
  };
  for (const Case& c : cases) {
    const ShapeSpec before = c.base();
    ShapeSpec after = before;
    c.change(after);
    const auto compared = changed_fields(before, after, c.edited);
    ASSERT_TRUE(compared.has_value()) << c.name;
    EXPECT_EQ(*compared, c.expected) << c.name;
    EXPECT_EQ(*compared, by_text(before, after, c.edited)) << c.name;
  }
}

TEST(ShapeFields, ShapesOfOtherKindsOrWithoutTheirExtrasAreLeftToTheirLines) {
  // Their lines have fields of other meanings at the same places.
  ShapeSpec as_text = text();
  as_text.name = rect().name;
  EXPECT_FALSE(changed_fields(rect(), as_text, false).has_value());
  ShapeSpec bare = rounded();
  bare.adjust.reset();
  EXPECT_FALSE(changed_fields(rounded(), bare, false).has_value());
  ShapeSpec open = freeform();
  open.path.reset();
  EXPECT_FALSE(changed_fields(open, freeform(), false).has_value());
}

TEST(ShapeFields, TheLookIsTheLinesOwnFields) {
  for (const ShapeSpec& s : {rect(), text(), rounded(), freeform()}) {
    ShapeSpec bare = s;
    bare.line.reset();
    for (const ShapeSpec& spec : {s, bare}) {
      const std::string line = shape_line(spec);
      const auto f = fields_of(line);
      std::string look;
      plv_pptx_mac_helper::chart::append_look(look, spec);
      EXPECT_EQ(look, "\t" + std::string(f[2]) + "\t" + std::string(f[7]) + "\t" +
                          std::string(f[8]) + "\t" + std::string(f[9]) + "\t" + std::string(f[11]))
          << spec.name;
    }
  }
}

}  // namespace
