#include "plv_base/bidi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plv_base::bidi::Run;

// The pieces of a line as "text>" (left to right) or "text<" (right to
// left), in the order they stand.
std::string shown(const std::string& line) {
  std::string out;
  for (const Run& r : plv_base::bidi::visual_runs(line)) {
    if (!out.empty()) out += '|';
    out += line.substr(r.start, r.end - r.start) + (r.rtl ? "<" : ">");
  }
  return out;
}

TEST(Bidi, ALineStandsInPiecesOfOneDirectionEach) {
  struct Case {
    const char* line;
    const char* pieces;
  };
  const Case cases[] = {
      {"Sales 2024", "Sales 2024>"},
      {"", ">"},
      // Arabic in a Latin line: the line runs left to right around it.
      {"as \u0645\u0631\u062d\u0628\u0627 \u0633\u0627\u0631\u0629 (ann)",
       "as >|\u0645\u0631\u062d\u0628\u0627 \u0633\u0627\u0631\u0629<| (ann)>"},
      // A line whose first strong letter is Arabic runs right to left: its
      // Latin word stands left of the Arabic one.
      {"\u0645\u0631\u062d\u0628\u0627 Sara", "Sara>|\u0645\u0631\u062d\u0628\u0627 <"},
      {"\u05e9\u05dc\u05d5\u05dd", "\u05e9\u05dc\u05d5\u05dd<"},
      // An ill-formed byte is one character and keeps the line whole.
      {"a\xff\u0633", "a\xff>|\u0633<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(shown(c.line), c.pieces);
  }
}

TEST(Bidi, RightToLeftLettersAreThoseOfTheRightToLeftScripts) {
  for (std::uint32_t c : {0x05D0u, 0x0627u, 0x0710u, 0xFB50u, 0xFE8Du, 0x10800u})
    EXPECT_TRUE(plv_base::bidi::right_to_left_letter(c)) << c;
  for (std::uint32_t c : {0x41u, 0x0391u, 0x6771u, 0x2603u, 0x1F389u})
    EXPECT_FALSE(plv_base::bidi::right_to_left_letter(c)) << c;
}

}  // namespace
