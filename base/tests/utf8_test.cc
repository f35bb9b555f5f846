/*
 * Pins down how UTF-8 text is decoded, encoded, measured and trimmed, above all when bytes are
 * ill-formed. Two readings of bad input are kept apart: decode_at and lossy give one replacement
 * character per bad byte, while decode_subpart_at and lossy_subparts give one for the longest
 * start of a valid sequence. Callers step through a string by the size a decode reports, so the
 * tests check sizes as well as codes. Trimming comes last, where the end must step back over whole
 * characters without taking stray bytes for spaces.
 */
#include "plv_base/utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace plv_base::utf8;
namespace utf8 = plv_base::utf8;

TEST(Utf8, DecodesEachLength) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::size_t pos = 0;
  // Each call moves pos past what it read, so the order matters: pos becomes 1, 3, 6 and then 10.
  EXPECT_EQ(decode(s, pos), U'a');
  EXPECT_EQ(decode(s, pos), U'\u00E9');
  EXPECT_EQ(decode(s, pos), U'\u20AC');
  EXPECT_EQ(decode(s, pos), U'\U0001F600');
  EXPECT_EQ(pos, s.size());
}

TEST(Utf8, IllFormedBytesReadAsOneReplacementEach) {
  // In order: a lone continuation byte, three overlong forms, a surrogate, a value above 0x10FFFF,
  // two bytes that can start no sequence, and two sequences cut short.
  for (std::string_view bad :
       {"\x80", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80", "\xFF", "\xE2\x82", "\xC3"}) {
    const Decoded d = decode_at(bad, 0);
    EXPECT_EQ(d.code, kReplacement) << bad;
    EXPECT_EQ(d.size, 1u) << bad;
    EXPECT_FALSE(d.valid) << bad;
    EXPECT_FALSE(valid(bad)) << bad;
  }
  // A replacement character really present in the text has the same code as an error; size and
  // valid tell them apart.
  const Decoded literal = decode_at("\xEF\xBF\xBD", 0);
  EXPECT_EQ(literal.code, kReplacement);
  EXPECT_EQ(literal.size, 3u);
  EXPECT_TRUE(literal.valid);
}

TEST(Utf8, SubpartReadingTakesTheLongestStartAsOne) {
  const std::string_view s = "\xE2\x82(\xF0\x9F\x98\xE0\x80\xC3\xA9";
  std::u32string got;
  for (std::size_t pos = 0; pos < s.size();) {
    const Decoded d = decode_subpart_at(s, pos);
    got.push_back(d.code);
    pos += d.size;
  }
  // E2 82 is one cut sequence and F0 9F 98 another. E0 cannot be followed by 80, so those two
  // bytes count separately, which makes three replacements after the parenthesis.
  EXPECT_EQ(got,
            (std::u32string{kReplacement, U'(', kReplacement, kReplacement, kReplacement, 0xE9}));
  EXPECT_EQ(decode_subpart_at("\xF4\x8F\xBF\xBF", 0).code, 0x10FFFFu);
  // After ED the second byte may go no higher than 9F, so the valid start is ED alone.
  EXPECT_EQ(decode_subpart_at("\xED\xA0\x80", 0).size, 1u);
  EXPECT_EQ(lossy_subparts("a\xE2\x82(\xC3\xA9"), "a\xEF\xBF\xBD(\xC3\xA9");
}

TEST(Utf8, EncodesAndRoundTrips) {
  EXPECT_EQ(encode(U'A'), "A");
  EXPECT_EQ(encode(0xE9), "\xC3\xA9");
  EXPECT_EQ(encode(0x20AC), "\xE2\x82\xAC");
  EXPECT_EQ(encode(0x1F600), "\xF0\x9F\x98\x80");
  // Surrogates and values above 0x10FFFF have no encoding and are written as the replacement
  // character, whose three bytes match the size given for 0xDC00 below.
  EXPECT_EQ(encode(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(encode(0x110000), "\xEF\xBF\xBD");
  EXPECT_EQ(encoded_size(0x7F), 1u);
  EXPECT_EQ(encoded_size(0x7FF), 2u);
  EXPECT_EQ(encoded_size(0xFFFF), 3u);
  EXPECT_EQ(encoded_size(0x10FFFF), 4u);
  EXPECT_EQ(encoded_size(0xDC00), 3u);
  const std::string s = "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(encode_all(decode_all(s)), s);
  // The literal is split because a hex escape would otherwise take the b as another digit.
  EXPECT_EQ(decode_all("a\xFF"
                       "b"),
            (std::u32string{U'a', kReplacement, U'b'}));
  EXPECT_TRUE(valid(s));
  EXPECT_TRUE(valid(""));
  // C3 at offset 2 lacks its continuation byte, so the answer is its offset, not that of the later
  // FF.
  EXPECT_EQ(first_invalid("ab\xC3(\xFF"), 2u);
  EXPECT_EQ(first_invalid(s), std::string_view::npos);
  // Two replacements for E2 82, where lossy_subparts gives one for the same input.
  EXPECT_EQ(lossy("a\xE2\x82(\xC3\xA9"), "a\xEF\xBF\xBD\xEF\xBF\xBD(\xC3\xA9");
  EXPECT_EQ(char_count(s), 4u);
  EXPECT_EQ(char_count("\x80\x80"), 2u);
  // A character past U+FFFF takes two UTF-16 units, an ill-formed byte one.
  EXPECT_EQ(utf16_length(s), 5u);
  EXPECT_EQ(utf16_length(""), 0u);
  // One unit for the letter and one for each of the two bytes of the cut sequence.
  EXPECT_EQ(utf16_length("a\xF0\x9F"), 3u);
  EXPECT_EQ(utf16_length("\xEF\xBF\xBF\xF4\x8F\xBF\xBF"), 3u);
  // x takes one byte and the next character two, so the third starts at 3. A count past the end
  // gives the full size.
  EXPECT_EQ(byte_offset(s, 2), 3u);
  EXPECT_EQ(byte_offset(s, 9), s.size());
  EXPECT_EQ(prefix(s, 2), "x\xC3\xA9");
}

// Long ASCII stretches are passed over a word at a time: an ill-formed byte or a character
// beyond ASCII is still found at every offset within and after such a stretch.
TEST(Utf8, FindsEachPieceAtEveryOffsetOfAnAsciiRun) {
  // Lengths 0 to 19 put the piece at every position within an 8-byte word and after two full
  // words.
  for (std::size_t k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    const std::string head(k, 'a');
    // Nine letters after the bad byte make a second run longer than 8 bytes, so the scan must also
    // resume correctly.
    const std::string bad = head + "\xFF" + std::string(9, 'b') + "\xC3\xA9" + "\xE2\x82";
    EXPECT_EQ(first_invalid(bad), k);
    EXPECT_FALSE(valid(bad));
    EXPECT_EQ(lossy(bad), head + "\xEF\xBF\xBD" + std::string(9, 'b') + "\xC3\xA9" +
                              "\xEF\xBF\xBD\xEF\xBF\xBD");
    const std::string good = head + "\xF0\x9F\x98\x80" + std::string(k, 'c');
    EXPECT_TRUE(valid(good));
    EXPECT_EQ(lossy(good), good);
    const std::string cut = head + "\xF0\x9F\x98";
    EXPECT_EQ(first_invalid(cut), k);
    EXPECT_EQ(lossy(cut), head + "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  }
}

TEST(Utf8, TrimsWhiteSpaceOfWholeCharacters) {
  EXPECT_EQ(trim_white_space(" \t\xC2\xA0x y\xE3\x80\x80\n"), "x y");
  EXPECT_EQ(trim_white_space_start("\xE2\x80\x83x "), "x ");
  EXPECT_EQ(trim_white_space_end(" x\xE2\x80\xA9"), " x");
  // C2 begins a no-break space but is not one by itself, so it stays.
  EXPECT_EQ(trim_white_space("\xC2"), "\xC2");
  // Stray and truncated bytes are no white space, wherever the end steps back to.
  EXPECT_EQ(trim_white_space_end("x\xE2\x80\xA8\x80"), "x\xE2\x80\xA8\x80");
  EXPECT_EQ(trim_white_space_end("\x80\x80\x80\x80 \xE2\x80\xA8"), "\x80\x80\x80\x80");
  // The line separator at the end goes; the stray E2 before it is not part of that character and
  // stays.
  EXPECT_EQ(trim_white_space_end("\xE2\xE2\x80\xA8"), "\xE2");
  EXPECT_EQ(trim_white_space_end("\x80 "), "\x80");
  EXPECT_EQ(trim_white_space("   "), "");
  EXPECT_EQ(trim_white_space(std::u32string_view(U"\u3000a b\u2029")), U"a b");
  // The byte-order mark trims with White_Space only in the set named for it,
  // wherever it stands among the spaces.
  EXPECT_EQ(trim_white_space("\xEF\xBB\xBF 1"), "\xEF\xBB\xBF 1");
  EXPECT_EQ(trim_white_space_or_bom("\xEF\xBB\xBF \xC2\xA0"
                                    "12\xE2\x80\x83\xEF\xBB\xBF"),
            "12");
  EXPECT_EQ(trim_white_space_or_bom_start(" \xEF\xBB\xBF"
                                          "1 "),
            "1 ");
  EXPECT_EQ(trim_white_space_or_bom("\xEF\xBB"), "\xEF\xBB");
  EXPECT_TRUE(is_white_space(0x85));
  // The zero width space and the byte-order mark lack the White_Space property, hence the separate
  // functions that also trim the mark.
  EXPECT_FALSE(is_white_space(0x200B));
  EXPECT_FALSE(is_white_space(0xFEFF));
  EXPECT_EQ(utf8::trim_if("\xEF\xBB\xBFx\xEF\xBB\xBF", [](char32_t c) { return c == 0xFEFF; }),
            "x");
}

}  // namespace
