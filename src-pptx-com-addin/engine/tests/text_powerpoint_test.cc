/*
 * Checks three stages that turn text into a PowerPoint text box. A paragraph is cut into segments
 * at the places where a line may break, the segments are packed greedily into lines through a
 * caller-supplied fit check, and the line widths become a width, a height and a line count. The
 * fit checks here count characters or bytes, so the expected lines do not depend on any installed
 * font. A fit check can also return an error, which then replaces the whole list of lines.
 */
#include "plv_pptx_engine/text/powerpoint.h"

#include <cmath>

#include <gtest/gtest.h>

#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/utf8.h"

namespace plv_pptx_engine::text::powerpoint {
namespace text_powerpoint_test {

// Copies the views into owning strings so that they compare with the expected vectors. The views
// point into the paragraph, which must still be alive here.
std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

// Joined together, the segments of a row give back the paragraph, spaces included. A hyphen that
// starts a word splits off before a digit but not before a letter: "a -5" gives "-" and "5", while
// "a -b" keeps "-b" whole.
TEST(SegmentsTest, BreakOpportunities) {
  struct Case {
    const char* paragraph;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"well-known", {"well-", "known"}},
      {"a -5", {"a ", "-", "5"}},
      {"a -b", {"a ", "-b"}},
      {"-5", {"-", "5"}},
      {"-b", {"-b"}},
      {"x - y", {"x ", "- ", "y"}},
      {"a  b", {"a  ", "b"}},
      {"", {""}},
      {"a", {"a"}},
      {"a ", {"a "}},  // never a break after the last character
      {"a-", {"a-"}},
      {"1-2", {"1-", "2"}},
      {"a- b", {"a- ", "b"}},
      {"a \u00a0b", {"a \u00a0b"}},  // a space before a no-break space
      {"a\u00a0b", {"a\u00a0b"}},
      {"a\tb", {"a\tb"}},
      {"a\u2013b a\u2212b", {"a\u2013b ", "a\u2212b"}},  // dashes other than "-" do not break
      {"  ab", {"  ", "ab"}},
      {"one two three", {"one ", "two ", "three"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strings(segments(c.paragraph)), c.want) << c.paragraph;
  }
}

// Fits when the piece has at most `limit` characters.
Fits by_chars(std::size_t limit, std::vector<std::string>* asked = nullptr) {
  // The lambda keeps the raw pointer, so the log must outlive the returned check.
  return [limit, asked](std::string_view s) -> FitResult {
    // Logged before the verdict, so refused candidates appear in the log too.
    if (asked) asked->emplace_back(s);
    std::size_t n = 0, pos = 0;
    while (pos < s.size()) {
      std::size_t len = 0;
      // decode_at reports the byte length of the character through len, and the loop advances by
      // it. Five two-byte letters therefore count as 5, not 10.
      plv_base::utf8::decode_at(s, pos, len);
      pos += len;
      ++n;
    }
    return n <= limit;
  };
}

std::vector<std::string> lines_of(const LinesResult& r) {
  const auto* lines = std::get_if<std::vector<std::string>>(&r);
  // A non-fatal check, because gtest's ASSERT macros need a function that returns void. The empty
  // list returned below then makes the caller's comparison fail as well.
  EXPECT_NE(lines, nullptr);
  return lines ? *lines : std::vector<std::string>{};
}

TEST(PowerPointWrapTest, Lines) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t limit;
    std::vector<std::string> want;
  };
  // With limit 4, "   abcdefgh" first puts the spaces on a line of their own, which trims to "",
  // and then cuts the word into "abcd" and "efgh". With limit 0 each line still takes one
  // character, so wrapping always moves forward.
  const Case cases[] = {
      {"empty text", "", 10, {""}},
      {"trailing line feed", "a\n", 10, {"a", ""}},
      {"blank paragraphs", "\n\n", 10, {"", "", ""}},
      {"paragraphs wrap apart", "ab cd\nef", 10, {"ab cd", "ef"}},
      {"only the first word fits", "hello world", 5, {"hello", "world"}},
      {"long word broken by characters", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"word after a break is broken too", "a bcdefg", 4, {"a", "bcde", "fg"}},
      {"characters, not bytes",
       "\u00e9\u00e9\u00e9\u00e9\u00e9",
       2,
       {"\u00e9\u00e9", "\u00e9\u00e9", "\u00e9"}},
      {"a character too wide stays whole", "ab", 0, {"a", "b"}},
      {"leading spaces stay", "  ab", 10, {"  ab"}},
      {"leading spaces before a long word", "   abcdefgh", 4, {"", "abcd", "efgh"}},
      {"trailing spaces trimmed", "ab   ", 10, {"ab"}},
      {"pieces of a broken word keep their spaces",
       "ab \u00a0cdefg",
       4,
       {"ab \u00a0", "cdef", "g"}},
      {"hyphen breaks", "well-known fact", 6, {"well-", "known", "fact"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines_of(wrap_lines(c.text, by_chars(c.limit))), c.want) << c.name;
  }
}

TEST(PowerPointWrapTest, CandidatesAreTestedWithoutTrailingSpaces) {
  std::vector<std::string> asked;
  EXPECT_EQ(lines_of(wrap_lines("ab  cd ", by_chars(10, &asked))),
            (std::vector<std::string>{"ab  cd"}));
  // The first segment is taken without a test, then checked on its own;
  // the candidate is tested trimmed, then checked again as the current line.
  EXPECT_EQ(asked, (std::vector<std::string>{"ab", "ab  cd", "ab  cd"}));
}

TEST(PowerPointWrapTest, FirstErrorEndsWrapping) {
  int calls = 0;
  const Fits failing = [&calls](std::string_view s) -> FitResult {
    ++calls;
    if (s == "cd") return Unmeasurable::missing_face("Futura bold");
    // Counting bytes is enough because the text is plain ASCII: "ab" fits, "ab cd" with 5 does
    // not.
    return s.size() <= 2;
  };
  const LinesResult r = wrap_lines("ab cd ef", failing);
  // The result holds either lines or an error, so the line "ab" finished before the failure is not
  // returned.
  const auto* err = std::get_if<Unmeasurable>(&r);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(*err, Unmeasurable::missing_face("Futura bold"));
  EXPECT_EQ(calls, 3);  // "ab", "ab cd", then the failing "cd"
}

TEST(TextBoxTest, WidestLineAndLineHeights) {
  struct Case {
    std::vector<double> widths;
    double size;
    TextBox want;
  };
  // Width is the widest line times 1.009765625, and height is size x lines x 1.2 x the same
  // factor: 10 x 1.2 x 1.009765625 = 12.1171875. An empty list counts as one line, and a negative
  // width gives 0.
  const Case cases[] = {
      {{}, 10, {0, 12.1171875, 1}},
      {{100, 50}, 10, {100.9765625, 24.234375, 2}},
      {{std::nan(""), 5}, 10, {5 * 1.009765625, 24.234375, 2}},  // NaN ignored, still a line
      {{-3}, 10, {0, 12.1171875, 1}},
      {{0, 0, 0}, 20, {0, 20 * (3 * 1.2) * 1.009765625, 3}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const TextBox got = text_box(c.widths, c.size);
    // Compared exactly, so regrouping the factors in the implementation can fail a row through
    // rounding alone.
    EXPECT_EQ(got.width, c.want.width) << i;
    EXPECT_EQ(got.height, c.want.height) << i;
    EXPECT_EQ(got.lines, c.want.lines) << i;
  }
}

}  // namespace text_powerpoint_test
}  // namespace plv_pptx_engine::text::powerpoint
