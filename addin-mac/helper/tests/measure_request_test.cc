/*
 * Sends measure lines to a protocol helper whose context holds a recording measurer, then checks
 * the reply or error. The measurer computes its box from the text's byte count and the font size,
 * so the expected numbers show which fields reached it.
 */
#include <gtest/gtest.h>

#include "plv_pptx_mac_helper/protocol.h"

namespace measure_request_test {

namespace h = plv_pptx_mac_helper;
namespace text = plv_pptx_engine::text;

class Echo final : public text::MeasureText {
 public:
  text::Font last;
  std::string last_text;
  text::MeasureResult measure(std::string_view t, const text::Font& font) override {
    last = font;
    last_text = std::string(t);
    // This family name selects the failure path, which the last row of the error table expects
    // back as a measure error.
    if (font.family == "None") return text::Unmeasurable::missing_face("None bold");
    return text::TextBox{static_cast<double>(t.size()) * 2.5, font.size * 1.2, 1};
  }
  text::WrapResult wrap(std::string_view, const text::Font&, double) override {
    return text::Unmeasurable::failed("unused");
  }
  bool has_face(const text::Font&) override { return true; }
};

TEST(MeasureRequest, MeasuresWithTheContextsMeasurer) {
  Echo echo;
  h::protocol::Helper helper(h::chart::Cx{{}, &echo}, [] { return std::string("id"); });
  // Three bytes, tab included, give 3 * 2.5 = 7.5 wide; size 10, accepted despite its spaces,
  // gives 12 high.
  EXPECT_EQ(helper.handle("measure\tArial\t 10 \t1\ta\tb"), h::protocol::Handled("W\t7.5000\t12.0000\t1\n"));
  EXPECT_EQ(echo.last_text, "a\tb");  // the rest of the line, tabs kept
  EXPECT_TRUE(echo.last.bold);
  EXPECT_FALSE(echo.last.italic);
  // Leaving out the text measures an empty string, whereas leaving out argument 3 is an error.
  EXPECT_EQ(helper.handle("measure\tArial\t10\t0"), h::protocol::Handled("W\t0.0000\t12.0000\t1\n"));
  EXPECT_FALSE(echo.last.bold);

  using E = h::protocol::Error;
  const std::vector<std::pair<std::string, E>> errors{
      {"measure", E{"bad_request", "measure needs argument 1"}},
      {"measure\tArial", E{"bad_request", "measure needs argument 2"}},
      {"measure\tArial\tbig\t1\tx", E{"bad_request", "argument 2 of measure is not a number"}},
      {"measure\tArial\t10", E{"bad_request", "measure needs argument 3"}},
      {"measure\tNone\t10\t1\tx", E{"measure", "MissingFace(\"None bold\")"}},
  };
  for (const auto& [line, error] : errors) EXPECT_EQ(helper.handle(line), h::protocol::Handled(error)) << line;

  // Without a measurer, even a well-formed line gets a measure error, not bad_request.
  h::protocol::Helper no_fonts(h::chart::Cx{}, [] { return std::string("id"); });
  EXPECT_EQ(no_fonts.handle("measure\tArial\t10\t1\tx"), h::protocol::Handled(E{"measure", "no measurer (--no-fonts)"}));
}

}  // namespace measure_request_test
