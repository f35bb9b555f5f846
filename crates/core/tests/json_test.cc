/*
 * Checks the JSON writer and reader, and the forms of values, cell references and ranges built on
 * them. Writer tests compare exact layout; reader tests compare the exact message with line and
 * column. The value tests cover the accepted spellings, the refusals and the way back from written
 * text. The last tests feed cut-off and very large input, where the reader must end with an error
 * or a full result.
 */
#include "cellwright_core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cellwright_core/json/forms.h"

namespace json_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
namespace cj = cellwright_core::json;

// Reads one value from the whole text; the error text when it fails.
std::string read_value(std::string_view text, Value* out = nullptr) {
  // A local takes the result, so `out` changes only on success and may be left null when just the
  // message matters.
  Value v;
  cj::Error e;
  if (!cj::from_text(text, v, &e)) return e.text();
  if (out) *out = v;
  return "ok";
}

template <class T>
std::string read_whole(std::string_view text, T& out) {
  cj::Reader r(text);
  // The type of `out` picks the `read` overload. `finish` comes second, so text behind a good
  // value is still refused and an earlier error is reported first.
  if (cj::read(r, out) && r.finish()) return "ok";
  return r.error().text();
}

TEST(JsonWriter, PrettyLayout) {
  std::string out;
  cj::Writer w(out);
  // The calls give structure only; commas, line breaks and indents come from the writer. Inside an
  // object a key must precede each value, and each begin needs its end.
  w.begin_object();
  w.key("a");
  w.uint(1);
  w.key("b");
  w.begin_array();
  w.f64(64);
  // Shortest form for a float: widened to double, 0.7f would print as 0.699999988079071.
  w.f32(0.7f);
  // Empty containers close on the same line, with no break between the brackets.
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.end_array();
  w.key("c\"");
  w.string("x\n\x01\xc3\xa9");
  w.key("d");
  w.null();
  w.end_object();
  EXPECT_EQ(out,
            "{\n  \"a\": 1,\n  \"b\": [\n    64.0,\n    0.7,\n    {},\n    []\n  ],\n  \"c\\\"\": "
            "\"x\\n\\u0001\xc3\xa9\",\n  \"d\": null\n}");
}

TEST(JsonWriter, NumbersInShortestForm) {
  // Whole numbers keep `.0`, so they stay recognisable as floating point, and -0.0 keeps its sign.
  // Numbers that are not finite give null at this level, whereas the value form writes them as the
  // error Num.
  const std::pair<double, const char*> cases[] = {
      {64, "64.0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {123456789012345680.0, "123456789012345680.0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(cj::format_f64(x), text) << x;
  EXPECT_EQ(cj::format_f32(0.7f), "0.7");
  EXPECT_EQ(cj::format_f32(64.0f), "64.0");
}

TEST(JsonReader, SyntaxErrorsWithPosition) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{\"t\":\"Number\",\"v\":1", "EOF while parsing an object at line 1 column 19"},
      {"{\"t\" \"Number\"}", "expected `:` at line 1 column 6"},
      {"{\"t\":\"Number\",}", "trailing comma at line 1 column 15"},
      {"{\"t\":\"Number\" \"v\":1}", "expected `,` or `}` at line 1 column 15"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"t\":\"Te\\qt\"}", "invalid escape at line 1 column 10"},
      {"{\"t\":\"Te\nxt\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"{\"t\":\"Number\",\"v\":01}", "invalid number at line 1 column 20"},
      {"{\"t\":\"Number\",\"v\":1e999}", "number out of range at line 1 column 23"},
      {"{\"t\":\"Number\",\"v\":tru}", "expected ident at line 1 column 22"},
      {"{\"t\":\"Empty\"} x", "trailing characters at line 1 column 15"},
      {"{\"t\":\"Text\",\"v\":\"\\ud800x\"}", "unexpected end of hex escape at line 1 column 24"},
      {"{\"t\":\"Text\",\"v\":\"\\udc00\"}",
       "lone leading surrogate in hex escape at line 1 column 23"},
      {"{\"t\":\"Text\",\"v\":\"\xff\"}", "invalid unicode code point at line 1 column 18"},
      {"{\"t\":\"Text\",\"v\":\"abc", "EOF while parsing a string at line 1 column 20"},
  };
  for (const auto& [text, msg] : cases) EXPECT_EQ(read_value(text), msg) << text;
}

TEST(JsonReader, EscapesAndUnicode) {
  Value v;
  // In the raw string the backslashes reach the reader as they are. The last two escapes are a
  // surrogate pair and join into one code point: 0x10000 + 0xF400 + 0x200 = 0x1F600, four bytes in
  // UTF-8.
  ASSERT_EQ(read_value(R"({"t":"Text","v":"a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})", &v), "ok");
  EXPECT_EQ(v.as_text(), "a\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(JsonReader, DepthLimit) {
  // 128 levels of nesting read (the unknown key's value is skipped); 129 do not.
  auto nested = [](int n) {
    // The object is the first level, so n levels take n - 1 brackets. The skipped value comes
    // before `t`, which shows that skipping counts depth too.
    return "{\"x\":" + std::string(static_cast<std::size_t>(n - 1), '[') +
           std::string(static_cast<std::size_t>(n - 1), ']') + ",\"t\":\"Empty\"}";
  };
  EXPECT_EQ(read_value(nested(128)), "ok");
  // Column 133 is the 5 bytes of `{"x":` plus 128 brackets, the last of which opens level 129. The
  // 10000 brackets below stop at the same column.
  EXPECT_EQ(read_value(nested(129)), "recursion limit exceeded at line 1 column 133");
  // Deep hostile input fails at the limit without recursing through it.
  const std::string deep(10000, '[');
  EXPECT_EQ(read_value("{\"x\":" + deep), "recursion limit exceeded at line 1 column 133");
}

TEST(ValueForm, WritesEveryKind) {
  const std::pair<Value, const char*> rows[] = {
      {Value(), "{\n  \"t\": \"Empty\"\n}"},
      {Value::number(5), "{\n  \"t\": \"Number\",\n  \"v\": 5.0\n}"},
      {Value::text("a\"b"), "{\n  \"t\": \"Text\",\n  \"v\": \"a\\\"b\"\n}"},
      {Value::boolean(true), "{\n  \"t\": \"Bool\",\n  \"v\": true\n}"},
      {Value(CellError::Div0), "{\n  \"t\": \"Error\",\n  \"v\": \"Div0\"\n}"},
      {Value::number(std::numeric_limits<double>::quiet_NaN()),
       "{\n  \"t\": \"Error\",\n  \"v\": \"Num\"\n}"},
      {Value::number(-std::numeric_limits<double>::infinity()),
       "{\n  \"t\": \"Error\",\n  \"v\": \"Num\"\n}"},
  };
  for (const auto& [v, text] : rows) EXPECT_EQ(cj::to_text(v), text);
  // An array is written with exactly rows * cols values.
  const Value short_array(Array({Value::number(1)}, 1, 2));
  EXPECT_EQ(cj::to_text(short_array),
            "{\n  \"t\": \"Array\",\n  \"v\": {\n    \"rows\": 1,\n    \"cols\": 2,\n    \"data\": "
            "[\n      {\n"
            "        \"t\": \"Number\",\n        \"v\": 1.0\n      },\n      {\n        \"t\": "
            "\"Empty\"\n      }\n"
            "    ]\n  }\n}");
}

TEST(ValueForm, ReadsEveryAcceptedForm) {
  // `v` may come before `t`, when its type is not yet known, and must still be read correctly. The
  // two-element array form is positional, tag first. A tag or error code may also be an object
  // with null, and unknown keys are skipped. Zero rows of five columns is accepted, as 0 * 5
  // matches the empty data.
  const std::pair<const char*, Value> rows[] = {
      {R"({"t":"Empty"})", Value()},
      {R"({"t":"Empty","v":null})", Value()},
      {R"(["Empty",null])", Value()},
      {R"({"v":3,"t":"Number"})", Value::number(3)},
      {R"({"v":"abc","t":"Text"})", Value::text("abc")},
      {R"({"t":"Number","v":1,"note":{"deep":[1,2]}})", Value::number(1)},
      {R"({"t":"Error","v":"Div0"})", Value(CellError::Div0)},
      {R"({"t":"Error","v":{"Div0":null}})", Value(CellError::Div0)},
      {R"({"t":{"Text":null},"v":"a"})", Value::text("a")},
      {R"({"t":"Bool","v":false})", Value::boolean(false)},
      {R"(["Number",2.5])", Value::number(2.5)},
      {R"({"t":"Array","v":{"rows":1,"cols":2,"data":[{"t":"Number","v":1},{"t":"Bool","v":true}]}})",
       Value(Array::row({Value::number(1), Value::boolean(true)}))},
      {R"({"t":"Array","v":[1,2,[{"t":"Number","v":1},{"t":"Bool","v":true}]]})",
       Value(Array::row({Value::number(1), Value::boolean(true)}))},
      {R"({"v":{"rows":0,"cols":5,"data":[]},"t":"Array"})", Value(Array({}, 0, 5))},
  };
  for (const auto& [text, expected] : rows) {
    // A fresh value per row, so a result from the row before can't pass for this one.
    Value v;
    ASSERT_EQ(read_value(text, &v), "ok") << text;
    EXPECT_EQ(v, expected) << text;
  }
}

TEST(ValueForm, RefusalsNameTheirCause) {
  // The columns show when a fault is noticed. A second `v` is refused at its key, at column 10,
  // before any `t` has given the type. The array form takes exactly two elements: one is an
  // invalid length, a third counts as trailing characters. A 2 by 2 array needs 4 values, so empty
  // data fails once the object has been read to its end.
  const std::pair<const char*, const char*> rows[] = {
      {R"({"t":"Empty","v":0})", "invalid type: integer `0`, expected unit at line 1 column 18"},
      {R"({"t":"Number"})", "missing field `v` at line 1 column 13"},
      {R"({"v":3})", "missing field `t` at line 1 column 6"},
      {R"(5)",
       "invalid type: integer `5`, expected adjacently tagged enum Value at line 1 column 1"},
      {R"({"t":"Error","v":"#DIV/0!"})",
       "unknown variant `#DIV/0!`, expected one of `Null`, `Div0`, `Value`, `Ref`, `Name`, `Num`, "
       "`NA`, "
       "`GettingData`, `Spill`, `Calc`, `Circ` at line 1 column 26"},
      {R"({"t":"number","v":1})",
       "unknown variant `number`, expected one of `Empty`, `Number`, `Text`, `Bool`, `Error`, "
       "`Array` at line 1 "
       "column 13"},
      {R"({"t":"Number","v":1,"t":"Number"})", "duplicate field `t` at line 1 column 23"},
      {R"({"v":1,"v":2,"t":"Number"})", "duplicate field `v` at line 1 column 10"},
      {R"({"t":"Number","v":"1"})", "invalid type: string \"1\", expected f64 at line 1 column 21"},
      {R"({"t":"Number","v":null})", "invalid type: null, expected f64 at line 1 column 22"},
      {R"({"t":"Text","v":1.5})",
       "invalid type: floating point `1.5`, expected a string at line 1 column 19"},
      {R"([])", "invalid length 0, expected adjacently tagged enum Value at line 1 column 1"},
      {R"(["Number"])",
       "invalid length 1, expected adjacently tagged enum Value at line 1 column 9"},
      {R"(["Number",1,2])", "trailing characters at line 1 column 13"},
      {R"({"t":"Array","v":{"rows":2,"cols":2,"data":[]}})",
       "invalid length 0, expected 2 rows of 2 values at line 1 column 46"},
      {R"({"t":"Array","v":{"rows":18446744073709551615,"cols":18446744073709551615,"data":[]}})",
       "invalid length 0, expected 18446744073709551615 rows of 18446744073709551615 values at "
       "line 1 column 84"},
      {R"({"t":"Array","v":{"rows":1,"cols":1}})", "missing field `data` at line 1 column 35"},
      {R"({"t":"Array","v":[1,1]})",
       "invalid length 2, expected struct Array with 3 elements at line 1 column 21"},
  };
  for (const auto& [text, msg] : rows) EXPECT_EQ(read_value(text), msg) << text;
}

TEST(ValueForm, TextThatIsNotUtf8StillReopens) {
  // Three bytes are not valid UTF-8: the lone ff, and e2 82, a three-byte sequence cut short. Each
  // becomes its own U+FFFD, while the good pair c3 a9 between them survives. Such text reopens but
  // does not come back equal.
  const std::string text = cj::to_text(Value::text("a\xff\xc3\xa9\xe2\x82"));
  Value back;
  ASSERT_EQ(read_value(text, &back), "ok");
  EXPECT_EQ(back.as_text(), "a\xef\xbf\xbd\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(ValueForm, RoundTripKeepsEveryBit) {
  // Includes the smallest and the largest positive double, 5e-324 and 1.7976931348623157e308,
  // where a printer short of digits would show.
  const Value values[] = {
      Value::number(0.1),
      Value::number(-0.0),
      Value::number(5e-324),
      Value::number(1.7976931348623157e308),
      Value::text("\xe2\x82\xac \t\x1f"),
      Value(CellError::GettingData),
      Value(Array({Value::text("x"), Value(), Value(CellError::Circ), Value::number(2)}, 2, 2))};
  for (const Value& v : values) {
    Value back;
    ASSERT_EQ(read_value(cj::to_text(v), &back), "ok");
    EXPECT_EQ(back, v) << cj::to_text(v);
    if (v.is_number()) {
      // -0.0 == 0.0 holds for doubles, so the sign needs its own check.
      EXPECT_EQ(std::signbit(back.as_number()), std::signbit(v.as_number()));
    }
  }
}

TEST(AddressForm, CellsAndRanges) {
  CellRef c;
  // CellRef takes row first, then column. Keys may come in either order, but the array form below
  // is row, column.
  EXPECT_EQ(read_whole(R"({"col":2,"row":1})", c), "ok");
  EXPECT_EQ(c, CellRef(1, 2));
  EXPECT_EQ(read_whole(R"([3,4])", c), "ok");
  EXPECT_EQ(c, CellRef(3, 4));
  // 4294967296 is 2^32, the first number past u32. `1.0` is refused although it is whole, because
  // its text is that of a floating point number.
  const std::pair<const char*, const char*> refusals[] = {
      {R"({"row":1,"col":2,"row":3})", "duplicate field `row` at line 1 column 22"},
      {R"({"row":-1,"col":2})", "invalid value: integer `-1`, expected u32 at line 1 column 9"},
      {R"({"row":4294967296,"col":2})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {R"({"row":1.0,"col":2})",
       "invalid type: floating point `1.0`, expected u32 at line 1 column 10"},
      {R"({"row":1})", "missing field `col` at line 1 column 8"},
      {R"([1])", "invalid length 1, expected struct CellRef with 2 elements at line 1 column 2"},
      {R"("A1")", "invalid type: string \"A1\", expected struct CellRef at line 1 column 4"},
  };
  for (const auto& [text, msg] : refusals) EXPECT_EQ(read_whole(text, c), msg) << text;

  RangeRef r;
  EXPECT_EQ(read_whole(R"({"start":{"row":0,"col":0},"end":{"row":9,"col":3}})", r), "ok");
  EXPECT_EQ(r, RangeRef(CellRef(0, 0), CellRef(9, 3)));
  EXPECT_EQ(read_whole(R"({"start":{"row":0,"col":0}})", r),
            "missing field `end` at line 1 column 26");
  std::string out;
  cj::Writer w(out);
  // Ranges nest two cell objects, so this also fixes the deeper indent.
  cj::write(w, r);
  EXPECT_EQ(out,
            "{\n  \"start\": {\n    \"row\": 0,\n    \"col\": 0\n  },\n  \"end\": {\n    \"row\": "
            "9,\n    \"col\": 3\n  }\n}");
}

TEST(NameLists, SerdeWording) {
  // Two names are joined by "or"; "one of" starts at three.
  const std::string_view one[] = {"A"};
  const std::string_view two[] = {"A", "B"};
  const std::string_view three[] = {"A", "B", "C"};
  EXPECT_EQ(cj::expected_names(one), "`A`");
  EXPECT_EQ(cj::expected_names(two), "`A` or `B`");
  EXPECT_EQ(cj::expected_names(three), "one of `A`, `B`, `C`");
}

TEST(HostileInput, TruncatedAtEveryByteFailsCleanly) {
  const std::string text = cj::to_text(Value(Array(
      {Value::text("h\xc3\xa9llo \\ \"q\""), Value::number(-1.5e-7), Value(CellError::NA), Value()},
      2, 2)));
  // `n` stops short of the full size. The closing brace is the last byte, so no shorter cut is
  // complete, wherever it falls: inside é, an escape or a number.
  for (std::size_t n = 0; n < text.size(); ++n) {
    const std::string cut = text.substr(0, n);
    EXPECT_NE(read_value(cut), "ok") << n;
  }
  EXPECT_EQ(read_value(text), "ok");
}

TEST(HostileInput, LargeStringsAndCounts) {
  // 100u << 20 is 104857600 bytes of text behind a 17-byte opening.
  std::string big = "{\"t\":\"Text\",\"v\":\"" + std::string(100u << 20, 'a') + "\"}";
  Value v;
  ASSERT_EQ(read_value(big, &v), "ok");
  EXPECT_EQ(v.as_text().size(), 100u << 20);
  // Drops the brace and then the closing quote, so the string runs to the end and the error column
  // equals the remaining size, 104857617.
  big.pop_back();
  big.pop_back();
  EXPECT_EQ(read_value(big),
            "EOF while parsing a string at line 1 column " + std::to_string(big.size()));
}

}  // namespace json_test
