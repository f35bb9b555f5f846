/*
 * Checks the JSON reader, the writers and the lookups through their public functions, mostly by
 * comparing exact output text. Reading yields a variant holding either a Value or a ParseError, so
 * each test first settles which one it got. The number and quoting tests need no document, while
 * the others parse a text and then compare, write or search it. Numbers keep their kind when read,
 * but the writer drops a zero fraction, and several expectations rest on that difference.
 */
#include "plv_json/json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"
#include "plv_json/text.h"

namespace json_test {

using plv_json::Value;

// On a failed parse the EXPECT records the text first, then std::get throws
// std::bad_variant_access, which ends the calling test.
Value parsed(std::string_view text) {
  auto r = plv_json::parse(text);
  EXPECT_TRUE(std::holds_alternative<Value>(r)) << text;
  return std::get<Value>(r);
}

// The table pins both places where the notation changes: 1e20 is written in full but 1e21 with an
// exponent, and 1e-6 as 0.000001 but 1e-7 with an exponent. Negative zero loses its sign.
TEST(JsNumberText, MatchesEcmascriptToString) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123456789.0, "123456789"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {2.5e25, "2.5e+25"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {110.365, "110.365"},
      {685.635, "685.635"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(plv_base::number_text::js(c.x), c.text) << c.text;
}

// Every byte value at every place of texts one to twenty bytes long (so on
// both sides of each eight-byte word the quoting scans at once), amid plain
// text and after another escape: each is written as the one-byte-at-a-time
// rule says, by both the appending and the buffer form.
TEST(JsonQuoting, EveryByteAtEveryPlaceOfAWord) {
  auto by_rule = [](std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
      // Where char is signed, 0xe9 would be negative and pass the test for c < 0x20, so the
      // comparison needs the unsigned value.
      const auto c = static_cast<unsigned char>(ch);
      const char* named = c == '"'    ? "\\\""
                          : c == '\\' ? "\\\\"
                          : c == '\b' ? "\\b"
                          : c == '\f' ? "\\f"
                          : c == '\n' ? "\\n"
                          : c == '\r' ? "\\r"
                          : c == '\t' ? "\\t"
                                      : nullptr;
      if (named) {
        out += named;
      } else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += ch;
      }
    }
    return out + "\"";
  };
  for (std::size_t size = 1; size <= 20; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        // The fillers surround the tested byte with plain ASCII, with bytes whose high bit is set,
        // and with bytes that need an escape themselves.
        for (const char filler : {'a', '\xe9', '\n'}) {
          std::string s(size, filler);
          s[at] = static_cast<char>(byte);
          // The text already in the string must survive, since the function appends.
          std::string appended = "<";
          plv_json::append_quoted(appended, s);
          // quoted_room has to cover the worst case, because write_quoted gets a bare pointer and
          // no size. It returns the end of what it wrote, and resize cuts the buffer there.
          std::string buffer(plv_json::quoted_room(s.size()) + 1, '?');
          buffer.resize(
              static_cast<std::size_t>(plv_json::write_quoted(buffer.data(), s) - buffer.data()));
          const std::string want = by_rule(s);
          ASSERT_EQ(appended, "<" + want) << size << " " << at << " " << byte;
          ASSERT_EQ(buffer, want) << size << " " << at << " " << byte;
        }
      }
    }
  }
  // A text past the stack buffer of the appending form.
  const std::string long_text = std::string(300, 'x') + "\"\x01" + std::string(700, '\\');
  std::string appended;
  plv_json::append_quoted(appended, long_text);
  EXPECT_EQ(appended, by_rule(long_text));
}

// plv_json::equal is stricter than operator== on Value, which takes 1 and 1.0 as the same. Signed
// and unsigned integers still match when their values do.
TEST(JsonEqual, KeepsIntegersAndFractionsApart) {
  EXPECT_FALSE(plv_json::equal(parsed("1"), parsed("1.0")));
  EXPECT_TRUE(plv_json::equal(parsed("1.0"), parsed("1.00")));
  EXPECT_TRUE(plv_json::equal(parsed("{\"a\":[1,2]}"), parsed("{ \"a\" : [1, 2] }")));
  EXPECT_FALSE(plv_json::equal(parsed("{\"a\":[1,2]}"), parsed("{\"a\":[1,2.0]}")));
  EXPECT_TRUE(plv_json::equal(Value(std::uint64_t{5}), Value(std::int64_t{5})));
  EXPECT_FALSE(plv_json::equal(Value(std::uint64_t{5}), Value(std::int64_t{-5})));
  EXPECT_FALSE(plv_json::equal(parsed("{\"a\":1}"), parsed("{\"b\":1}")));
  EXPECT_FALSE(plv_json::equal(parsed("null"), parsed("false")));
}

TEST(JsonDump, SortsKeysAndWritesJsNumbers) {
  EXPECT_EQ(plv_json::dump(parsed("{\"b\":1e21,\"a\":[1.0,2,\"x\\n\"],\"c\":null}")),
            "{\"a\":[1,2,\"x\\n\"],\"b\":1e+21,\"c\":null}");
  // JSON has no NaN, so the document writer gives null where number_text::js gives NaN.
  EXPECT_EQ(plv_json::dump(Value(std::numeric_limits<double>::quiet_NaN())), "null");
}

TEST(JsonDump, PrettyFormIndentsTwoSpacesAndKeepsEmptyContainersShort) {
  const struct {
    const char* json;
    const char* pretty;
  } cases[] = {
      {R"({"x":{"args":[],"command":"/a"}})",
       "{\n  \"x\": {\n    \"args\": [],\n    \"command\": \"/a\"\n  }\n}"},
      {R"([1,{},[2.5,null]])", "[\n  1,\n  {},\n  [\n    2.5,\n    null\n  ]\n]"},
      {R"("a\"b")", R"("a\"b")"},
  };
  for (const auto& c : cases) {
    const plv_json::Value v = plv_json::must_parse(c.json);
    EXPECT_EQ(plv_json::dump_pretty(v), c.pretty) << c.json;
    // Reading the pretty text back shows that the added line breaks and spaces change no value or
    // number kind.
    EXPECT_TRUE(plv_json::equal(plv_json::must_parse(plv_json::dump_pretty(v)), v)) << c.json;
  }
}

TEST(JsonParse, RefusesHostileInputWithAMessage) {
  std::string deep(100000, '[');
  auto r = plv_json::parse(deep);
  ASSERT_TRUE(std::holds_alternative<plv_json::ParseError>(r));
  // The unclosed brackets would be an error anyway; the word "nesting" shows that the depth limit
  // stopped the parse.
  EXPECT_NE(std::get<plv_json::ParseError>(r).message.find("nesting"), std::string::npos);

  auto bad = plv_json::parse("{\"a\": tru}");
  ASSERT_TRUE(std::holds_alternative<plv_json::ParseError>(bad));
  EXPECT_GT(std::get<plv_json::ParseError>(bad).offset, 0u);

  // The seven-byte text is valid JSON, so only the four-byte limit can refuse it.
  plv_json::Limits small;
  small.max_bytes = 4;
  EXPECT_TRUE(std::holds_alternative<plv_json::ParseError>(plv_json::parse("[1,2,3]", small)));
  // Brackets inside strings do not count as nesting.
  EXPECT_TRUE(std::holds_alternative<Value>(plv_json::parse("\"" + deep + "\"")));
}

// A parse error quotes what it read; bytes that are not UTF-8 come out
// escaped, so the message can go into an answer line or a JSON reply.
TEST(JsonParse, ErrorTextsStayValidUtf8) {
  // In turn: a byte that never occurs in UTF-8, a lead byte without its continuation, a three-byte
  // and a four-byte sequence cut short, and an encoded surrogate.
  for (const char* text :
       {"\xff", "[1, \xc3]", "\"ab\xe2\x82\"", "{\"a\": \xf0\x9f}", "[\"\xed\xa0\x80\"]"}) {
    auto r = plv_json::parse(text);
    ASSERT_TRUE(std::holds_alternative<plv_json::ParseError>(r)) << text;
    const std::string& message = std::get<plv_json::ParseError>(r).message;
    EXPECT_TRUE(plv_base::utf8::valid(message)) << message;
    EXPECT_NE(message.find("\\x"), std::string::npos) << message;
  }
  // Valid non-ASCII text in the quoted part is kept as it is.
  auto r = plv_json::parse("[\"\xc3\xa9\" x]");
  // The stray x after the string makes the parse fail. It cannot satisfy the search below, which
  // looks for a backslash followed by x.
  ASSERT_TRUE(std::holds_alternative<plv_json::ParseError>(r));
  EXPECT_EQ(std::get<plv_json::ParseError>(r).message.find("\\x"), std::string::npos);
}

// A lookup gives a null pointer both for an absent key and for a step into something that is no
// object, as with "x" under the number 3.
TEST(JsonFind, ToleratesMissingKeysAndWrongTypes) {
  Value doc = parsed("{\"axes\":{\"bottom\":{\"labels\":{\"position\":\"top\"}}},\"n\":3}");
  ASSERT_NE(plv_json::find_path(doc, {"axes", "bottom", "labels", "position"}), nullptr);
  EXPECT_EQ(plv_json::find_path(doc, {"axes", "left", "labels"}), nullptr);
  EXPECT_EQ(plv_json::find_path(doc, {"n", "x"}), nullptr);
}

}  // namespace json_test
