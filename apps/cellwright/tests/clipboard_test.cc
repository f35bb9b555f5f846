/*
 * Drives a Transfer the way a clipboard reader does: `first` takes the opening answer with its
 * kind, an incremental flag, the bits per item and the bytes, and `chunk` takes what follows an
 * incremental one. Each call returns a Step, and `text` gives the UTF-8 result once a call has
 * returned Done. After Done or Failed, further chunks are expected to fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plotvane_data/clipboard.h"

namespace plotvane_data::clipboard {
namespace {

using Kind = Transfer::Kind;
using Step = Transfer::Step;

// Whole answers of each kind another program may give.
TEST(ClipboardTransfer, AWholeAnswerReadsAsUtf8) {
  struct Case {
    const char* what;
    Kind kind;
    std::string bytes;
    Step step;
    std::string text;
  };
  // Lengths are given where the bytes hold a NUL, since a plain literal would be cut at the first
  // one. In the UTF-16LE row, 3D D8 00 DE is the pair D83D DE00, which is U+1F600, or F0 9F 98 80
  // in UTF-8.
  const std::vector<Case> cases = {
      {"UTF-8 text", Kind::Utf8, "East\t12 \xE2\x82\xAC\n", Step::Done, "East\t12 \xE2\x82\xAC\n"},
      {"Latin-1 STRING", Kind::Latin1, "caf\xE9", Step::Done, "caf\xC3\xA9"},
      {"UTF-16LE HTML, as browsers put it", Kind::Html,
       std::string("\xFF\xFE<\0b\0>\0\xAC\x20\x3D\xD8\x00\xDE", 14), Step::Done,
       "<b>\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"UTF-16BE HTML", Kind::Html, std::string("\xFE\xFF\0<\0p", 6), Step::Done, "<p"},
      {"a lone half of a pair", Kind::Html, std::string("\xFF\xFE\x3D\xD8x\0", 6), Step::Done,
       "\xEF\xBF\xBDx"},
      {"a byte order mark and a trailing NUL", Kind::Html, std::string("\xEF\xBB\xBF<i>\0", 7),
       Step::Done, "<i>"},
      {"ill-formed UTF-8", Kind::Utf8, "a\xE2\x82(", Step::Done, "a\xEF\xBF\xBD("},
      {"an answer of another type", Kind::Other, "\1\2\3\4", Step::Failed, ""},
  };
  for (const Case& c : cases) {
    Transfer t;
    EXPECT_EQ(t.first(c.kind, false, 8, c.bytes), c.step) << c.what;
    EXPECT_EQ(t.text(), c.text) << c.what;
    // A whole answer takes no chunks after it.
    EXPECT_EQ(t.chunk(8, "more"), Step::Failed) << c.what;
  }
  // The kind alone is not enough: Utf8 in 32-bit items is refused, while the table's Utf8 rows
  // pass with 8.
  Transfer atoms;
  EXPECT_EQ(atoms.first(Kind::Utf8, false, 32, "\1\0\0\0"), Step::Failed);
}

// A large answer comes as INCR and then chunks, ended by an empty one.
TEST(ClipboardTransfer, AnIncrementalAnswerJoinsItsChunks) {
  Transfer t;
  // These four bytes must not reach the text, which is compared below with the chunks alone.
  ASSERT_EQ(t.first(Kind::Utf8, true, 32, std::string("\0\0\x10\0", 4)), Step::More);
  std::string whole;
  for (int i = 0; i < 100; ++i) {
    const std::string piece = std::to_string(i) + "\tx\n";
    whole += piece;
    ASSERT_EQ(t.chunk(8, piece), Step::More);
  }
  EXPECT_EQ(t.chunk(8, ""), Step::Done);
  EXPECT_EQ(t.text(), whole);
  EXPECT_EQ(t.chunk(8, "late"), Step::Failed);
  // A chunk in other items than bytes refuses the whole answer.
  Transfer odd;
  ASSERT_EQ(odd.first(Kind::Html, true, 32, ""), Step::More);
  ASSERT_EQ(odd.chunk(8, "<p>"), Step::More);
  EXPECT_EQ(odd.chunk(16, "ab"), Step::Failed);
  // The "<p>" already taken is dropped too.
  EXPECT_EQ(odd.text(), "");
  // Nothing is held past the bound.
  Transfer big;
  ASSERT_EQ(big.first(Kind::Utf8, true, 32, ""), Step::More);
  const std::string mib(std::size_t{1} << 20, 'a');
  Step s = Step::More;
  std::size_t chunks = 0;
  // The second condition ends the loop even if no chunk is ever refused.
  while (s == Step::More && chunks <= Transfer::kMaxBytes / mib.size()) {
    s = big.chunk(8, mib);
    ++chunks;
  }
  EXPECT_EQ(s, Step::Failed);
  // With room for N whole pieces, N are taken and piece N + 1 is the first refused.
  EXPECT_EQ(chunks, Transfer::kMaxBytes / mib.size() + 1);
}

}  // namespace
}  // namespace plotvane_data::clipboard
