/*
 * Pins down how a Value is built, converted, changed, walked, compared, copied and written. Most
 * tests parse a text, act on the result and compare its dump, which works as an exact check
 * because members come out in key order. Using a value as the wrong kind throws std::logic_error,
 * while a missing key or index throws std::out_of_range from at() and from const array indexing.
 * Null is the exception among the kinds: it turns into an object or array when first indexed for
 * writing.
 */
#include "plv_json/value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "plv_json/json.h"

namespace value_test {

using plv_json::Type;
using plv_json::Value;

// must_parse throws on bad text, so a mistyped literal ends the test instead of yielding some
// default value. Tests with a local variable named doc hide this helper and call must_parse
// directly.
Value doc(std::string_view text) { return plv_json::must_parse(text); }

// A C++ number gets its kind from its type, a parsed one from its spelling. A minus sign gives a
// signed integer, even for -0, and no sign an unsigned one. A fraction or exponent gives a float,
// so 1e2 is no integer. 18446744073709551615 is the largest unsigned value; one more falls back to
// a float.
TEST(JsonValue, KindsFromConstructionAndParse) {
  struct Case {
    Value v;
    Type type;
  } cases[] = {
      {Value(), Type::null},
      {Value(nullptr), Type::null},
      {Value(true), Type::boolean},
      {Value(-3), Type::number_integer},
      {Value(std::int64_t{-3}), Type::number_integer},
      {Value(3u), Type::number_unsigned},
      {Value(std::size_t{3}), Type::number_unsigned},
      {Value(2.5), Type::number_float},
      {Value(2.5f), Type::number_float},
      {Value("x"), Type::string},
      {Value(std::string("x")), Type::string},
      {Value(std::string_view("x")), Type::string},
      {Value::array(), Type::array},
      {Value::object(), Type::object},
      {doc("-3"), Type::number_integer},
      {doc("3"), Type::number_unsigned},
      {doc("18446744073709551615"), Type::number_unsigned},
      {doc("18446744073709551616"), Type::number_float},
      {doc("-0"), Type::number_integer},
      {doc("-0.0"), Type::number_float},
      {doc("1.0"), Type::number_float},
      {doc("1e2"), Type::number_float},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.type(), c.type) << c.v;
    EXPECT_EQ(c.v.is_number(), c.type == Type::number_integer || c.type == Type::number_unsigned ||
                                   c.type == Type::number_float)
        << c.v;
    EXPECT_EQ(c.v.is_structured(), c.type == Type::array || c.type == Type::object) << c.v;
    // NE on two booleans means that exactly one holds: a value is either primitive or structured,
    // and null counts as primitive.
    EXPECT_NE(c.v.is_primitive(), c.v.is_structured()) << c.v;
  }
  // Unsigned integers count as integers, as they do for the readers of documents.
  EXPECT_TRUE(doc("3").is_number_integer());
  EXPECT_FALSE(doc("3").is_number_float());
  EXPECT_FALSE(doc("-3").is_number_unsigned());
}

// Numbers convert as in a C++ cast, so 2.75 becomes 2, and true may be read as 1.0. The reverse is
// refused: 1 is no bool, and the string "1" is no number.
TEST(JsonValue, GetConvertsNumbersAndRefusesOtherKinds) {
  EXPECT_EQ(doc("2.75").get<int>(), 2);
  EXPECT_EQ(doc("-2").get<double>(), -2.0);
  EXPECT_EQ(doc("7").get<std::size_t>(), 7u);
  EXPECT_EQ(doc("true").get<double>(), 1.0);
  EXPECT_EQ(doc("\"a\"").get<std::string>(), "a");
  // The reference points into a temporary, which lives until the end of this statement. Keeping it
  // in a variable would leave it dangling.
  EXPECT_EQ(doc("\"a\"").get_ref<const std::string&>(), "a");
  // Each element is converted by itself, so an integer among fractions is fine.
  EXPECT_EQ(doc("[1,2.5]").get<std::vector<double>>(), (std::vector<double>{1, 2.5}));
  EXPECT_THROW(doc("1").get<bool>(), std::logic_error);
  EXPECT_THROW(doc("\"1\"").get<double>(), std::logic_error);
  EXPECT_THROW(doc("1").get<std::string>(), std::logic_error);
  EXPECT_THROW(doc("null").get_ref<const std::string&>(), std::logic_error);
}

TEST(JsonValue, MembersAndElements) {
  // Indexing a null value by name makes it an object. In the second assignment v["a"] is created
  // as null and then becomes an object in turn.
  Value v;
  v["b"] = 1;
  v["a"]["x"] = "deep";
  EXPECT_TRUE(v.is_object());
  EXPECT_EQ(plv_json::dump(v), R"({"a":{"x":"deep"},"b":1})");

  // The const reference selects the const operator[], which gives null for an absent key; the
  // other form would insert it.
  const Value& c = v;
  EXPECT_TRUE(c["missing"].is_null());
  EXPECT_FALSE(c.contains("missing"));  // the const form adds nothing
  EXPECT_EQ(c.count("b"), 1u);
  EXPECT_EQ(c.at("b"), 1);
  EXPECT_THROW(c.at("missing"), std::out_of_range);
  // Only null turns into an object; a number refuses to be indexed by name.
  EXPECT_THROW(Value(3)["a"], std::logic_error);
  // The default stands in for a missing key only. Asking a value that is no object throws, even
  // though a default was given.
  EXPECT_EQ(c.value("b", 0), 1);
  EXPECT_EQ(c.value("missing", 5.5), 5.5);
  EXPECT_EQ(c.value("missing", "text"), "text");
  EXPECT_THROW(Value(3).value("a", 0), std::logic_error);

  Value a;
  a[2] = true;  // null becomes an array padded with nulls
  EXPECT_EQ(plv_json::dump(a), "[null,null,true]");
  a.push_back("x");
  a.emplace_back(4.5);
  // Three elements from a[2], then one each from push_back and emplace_back.
  EXPECT_EQ(a.size(), 5u);
  EXPECT_EQ(a.front(), nullptr);
  EXPECT_EQ(a.back(), 4.5);
  // Through a const reference an index past the end cannot pad the array, so it throws.
  const Value& ca = a;
  EXPECT_THROW(ca[9], std::out_of_range);
  EXPECT_THROW(ca.at(9), std::out_of_range);
  EXPECT_THROW(Value("s").push_back(1), std::logic_error);
}

TEST(JsonValue, IterationFindAndErase) {
  Value v = doc(R"({"c":3,"a":1,"b":2})");
  std::string keys;
  // The walk follows key order, not the order in the text, hence a1b2c3 from c, a, b.
  for (auto it = v.begin(); it != v.end(); ++it)
    keys += it.key() + std::to_string(it.value().get<int>());
  EXPECT_EQ(keys, "a1b2c3");
  std::string items;
  for (const auto& [key, member] : v.items()) items += key + std::to_string(member.get<int>());
  for (const auto& item : v.items()) items += item.key();
  // The bound member refers to the stored value, so assigning to it changes v itself, as the dump
  // below shows.
  for (auto& [key, member] : v.items()) member = member.get<int>() * 10;
  EXPECT_EQ(items, "a1b2c3abc");
  EXPECT_EQ(plv_json::dump(v), R"({"a":10,"b":20,"c":30})");
  EXPECT_THROW(Value(1).items(), std::logic_error);
  // Start afresh, since the loop above multiplied the members by ten.
  v = doc(R"({"c":3,"a":1,"b":2})");
  int sum = 0;
  // A plain range-for yields the member values without their keys.
  for (const Value& member : v) sum += member.get<int>();
  EXPECT_EQ(sum, 6);

  auto it = v.find("b");
  ASSERT_NE(it, v.end());
  EXPECT_EQ(*it, 2);
  EXPECT_EQ(v.find("z"), v.end());
  // Searching a value that is no object finds nothing and does not throw, unlike items() on a
  // number.
  const Value number(1);
  EXPECT_EQ(number.find("b"), number.end());
  // Erasing by iterator removes "b"; erasing by name returns how many members went, so the second
  // try for "a" gives 0.
  v.erase(it);
  EXPECT_EQ(v.erase("a"), 1u);
  EXPECT_EQ(v.erase("a"), 0u);
  EXPECT_EQ(plv_json::dump(v), R"({"c":3})");

  Value arr = doc("[1,2,3,4]");
  // The explicit size_t marks this as an index, since a literal 0 is also a null pointer constant.
  // Step by step: [2,3,4] after this line, [2,4] after the next, then "first" goes in front.
  arr.erase(std::size_t{0});
  arr.erase(arr.begin() + 1);
  arr.insert(arr.begin(), "first");
  EXPECT_EQ(plv_json::dump(arr), R"(["first",2,4])");
  EXPECT_EQ(arr.end() - arr.begin(), 3);
  // Elements of an array have no name, so key() throws.
  EXPECT_THROW(arr.begin().key(), std::out_of_range);

  // A primitive is a range of one, null an empty one.
  Value one(7);
  EXPECT_EQ(std::distance(one.begin(), one.end()), 1);
  EXPECT_EQ(*one.begin(), 7);
  const Value null;
  EXPECT_EQ(null.begin(), null.end());
  EXPECT_TRUE(Value().items().empty());
  EXPECT_EQ(Value().size(), 0u);
  EXPECT_EQ(Value("x").size(), 1u);
  EXPECT_TRUE(Value().empty());
  // Emptiness is about the number of elements, not the value: the number 0 is still one element.
  EXPECT_FALSE(Value(0).empty());
}

TEST(JsonValue, ClearKeepsTheKind) {
  for (const char* text : {"true", "5", "-5", "2.5", "\"s\"", "[1]", "{\"a\":1}"}) {
    Value v = doc(text);
    const Type type = v.type();
    v.clear();
    EXPECT_EQ(v.type(), type) << text;
    EXPECT_EQ(v, Value(type)) << text;
  }
}

// An object patch is merged member by member, and null removes the member it names. Anything else
// replaces the target whole, arrays included. A target that is no object counts as an empty one,
// so ["a"] patched with {"a":"c"} gives {"a":"c"}. Nulls already in the target stay unless the
// patch names them, while nulls inside a newly added object are dropped.
TEST(JsonValue, MergePatchFollowsRfc7386) {
  struct Case {
    const char* target;
    const char* patch;
    const char* result;
  } cases[] = {
      {R"({"a":"b"})", R"({"a":"c"})", R"({"a":"c"})"},
      {R"({"a":"b"})", R"({"b":"c"})", R"({"a":"b","b":"c"})"},
      {R"({"a":"b"})", R"({"a":null})", R"({})"},
      {R"({"a":{"b":"c"}})", R"({"a":{"b":"d","c":null}})", R"({"a":{"b":"d"}})"},
      {R"({"a":[1]})", R"({"a":[2]})", R"({"a":[2]})"},
      {R"(["a"])", R"({"a":"c"})", R"({"a":"c"})"},
      {R"({"a":"foo"})", R"("bar")", R"("bar")"},
      {R"({"e":null})", R"({"a":1})", R"({"a":1,"e":null})"},
      {R"({})", R"({"a":{"bb":{"ccc":null}}})", R"({"a":{"bb":{}}})"},
  };
  for (const auto& c : cases) {
    Value v = doc(c.target);
    v.merge_patch(doc(c.patch));
    EXPECT_EQ(plv_json::dump(v), c.result) << c.target << " + " << c.patch;
  }
}

// Here 1 equals 1.0, at the top and inside containers, whereas plv_json::equal keeps them apart.
// Other kinds never mix: 0 is not false and "1" is not 1. NaN differs from itself, as in C++.
TEST(JsonValue, EqualityComparesNumbersByValue) {
  EXPECT_EQ(doc("1"), doc("1.0"));
  EXPECT_EQ(doc("-1"), Value(-1.0));
  EXPECT_EQ(Value(std::uint64_t{5}), Value(std::int64_t{5}));
  EXPECT_NE(doc("[1,2]"), doc("[2,1]"));
  EXPECT_EQ(doc(R"({"a":[1,{"b":null}]})"), doc(R"({ "a" : [1.0, {"b": null}] })"));
  EXPECT_NE(doc("null"), doc("false"));
  EXPECT_NE(doc("0"), doc("false"));
  EXPECT_NE(doc("\"1\""), doc("1"));
  EXPECT_EQ(doc("\"x\""), "x");
  EXPECT_NE(Value(std::numeric_limits<double>::quiet_NaN()),
            Value(std::numeric_limits<double>::quiet_NaN()));
  // Streaming gives the compact text with sorted keys, which is why failure messages can print
  // values directly.
  std::ostringstream os;
  os << doc(R"({"b":[true,null],"a":1.5})");
  EXPECT_EQ(os.str(), R"({"a":1.5,"b":[true,null]})");
}

// Broken UTF-8 is written as U+FFFD, the bytes ef bf bd. A sequence cut short, e2 82, gives one
// replacement, but c0 af gives two: c0 is never a lead byte and af is a continuation with nothing
// before it. The explicit lengths in the table keep an embedded NUL from ending the string.
TEST(JsonDump, EscapesStringsAndReplacesBrokenUtf8) {
  struct Case {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", R"("q\"b\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0in", 6), R"("nul\u0000in")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"bad\xff", "\"bad\xef\xbf\xbd\""},
      {"cut\xe2\x82", "\"cut\xef\xbf\xbd\""},
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plv_json::dump(Value(c.text)), c.json);
    // Member names go through the same escaping and repair as string values.
    Value o = Value::object();
    o[c.text] = 1;
    EXPECT_EQ(plv_json::dump(o), "{" + c.json + ":1}");
  }
}

// The text is ten bytes long, and the closing brace at column 10 is what breaks the literal
// "true". The offset counts that byte too, so it equals the column here.
TEST(JsonParse, ErrorsCarryTheReadersMessageAndOffset) {
  auto r = plv_json::parse("{\"a\": tru}");
  ASSERT_TRUE(std::holds_alternative<plv_json::ParseError>(r));
  const auto& e = std::get<plv_json::ParseError>(r);
  EXPECT_EQ(e.message,
            "[json.exception.parse_error.101] parse error at line 1, column 10: syntax error while "
            "parsing value - invalid literal; last read: '\"a\": tru}'");
  EXPECT_EQ(e.offset, 10u);

  // 1e999 is beyond the range of a double and is refused instead of becoming infinity.
  auto over = plv_json::parse("[1e999]");
  ASSERT_TRUE(std::holds_alternative<plv_json::ParseError>(over));
  EXPECT_NE(std::get<plv_json::ParseError>(over).message.find("number overflow"),
            std::string::npos);

  // In turn: no text, a trailing comma, a missing colon, text after the document, a lone surrogate
  // escape, a leading zero, and a trailing comma in an object.
  for (const char* bad : {"", "[1,]", "{\"a\" 1}", "[1] x", "\"\\ud800\"", "01", "{\"a\":1,}"}) {
    EXPECT_TRUE(std::holds_alternative<plv_json::ParseError>(plv_json::parse(bad))) << bad;
  }
  EXPECT_THROW(plv_json::must_parse("[1,"), std::invalid_argument);
}

// When a name repeats, the later value wins, whatever its kind and wherever the repeat stands.
// Braced lists in C++ do the opposite and keep the first.
TEST(JsonParse, RepeatedKeysKeepTheLastValue) {
  EXPECT_EQ(plv_json::dump(doc(R"({"a":1,"b":2,"a":[3]})")), R"({"a":[3],"b":2})");
  // Keys in order, the last one repeated at once, and keys out of order.
  EXPECT_EQ(plv_json::dump(doc(R"({"a":1,"b":2,"b":{"c":3}})")), R"({"a":1,"b":{"c":3}})");
  EXPECT_EQ(plv_json::dump(doc(R"({"c":1,"b":2,"a":3,"d":4})")), R"({"a":3,"b":2,"c":1,"d":4})");
}

TEST(JsonParse, DumpReadsBackAsTheSameValue) {
  // The numbers include the largest unsigned and the smallest signed 64-bit integers, which would
  // lose digits if they passed through a double.
  for (
      const char* text :
      {R"({"z":[1,-2,3.25,1e21,1e-7,-0.0,18446744073709551615,-9223372036854775808],"a":"\u00e9\n"})",
       R"([[],{},[{}],"",true,false,null,0.1,100.0,5e-324])"}) {
    Value first = doc(text);
    const std::string once = plv_json::dump(first);
    Value again = doc(once);
    // This needs the looser ==: 100.0 is written as 100 and comes back as an integer, which
    // plv_json::equal would tell apart. The second dump must then give the same text again.
    EXPECT_EQ(again, first) << once;
    EXPECT_EQ(plv_json::dump(again), once);
  }
}

}  // namespace value_test

namespace value_test {

// A list is an object when each of its elements is a pair starting with a string, and an array
// otherwise. So {1, {"x", 2}} is an array because 1 is no pair, and the inner list is one too,
// since "x" and 2 are no pairs. Empty braces give null. array() forces the other reading where the
// elements do look like pairs: [["a",1]]. With a repeated name the first value stays.
TEST(JsonValue, BracedListsReadAsObjectsOfPairsOrArrays) {
  const Value five(5);
  struct Case {
    Value v;
    const char* json;
  } cases[] = {
      {{{"a", 1}, {"b", {1, 2}}}, R"({"a":1,"b":[1,2]})"},
      {{{"a", {}}}, R"({"a":null})"},
      {Value::array({five}), "[5]"},
      {{{"", "A"}, {"S1", 1}}, R"({"":"A","S1":1})"},
      {{{"a", 1}, {"a", 2}}, R"({"a":1})"},
      {{1, {"x", 2}}, R"([1,["x",2]])"},
      {{{"k", {{"x", 1}}}, {"z", nullptr}}, R"({"k":{"x":1},"z":null})"},
      {Value::array({{"a", 1}}), R"([["a",1]])"},
      {Value::object({{"b", 2}, {"a", Value::array()}}), R"({"a":[],"b":2})"},
  };
  for (const auto& c : cases) EXPECT_EQ(plv_json::dump(c.v), c.json);
}

}  // namespace value_test

namespace value_test {

// A value owns its string, array or object: copies are deep, a move leaves
// null behind, and assigning a value to itself or to its own member is safe.
TEST(JsonValue, CopiesAreIndependentAndMovesLeaveNull) {
  // The string is longer than the fifteen characters that common std::string implementations keep
  // inside the object, so a shared buffer would show up when the copy is changed.
  Value doc = plv_json::must_parse(R"({"a":[1,{"b":"text"}],"s":"a string longer than fifteen"})");
  Value copy = doc;
  copy["a"][1]["b"] = "changed";
  // get_ref with a non-const type gives the stored string itself, so the append changes the copy
  // in place.
  copy["s"].get_ref<std::string&>() += "!";
  copy["a"].push_back(3);
  EXPECT_EQ(plv_json::dump(doc), R"({"a":[1,{"b":"text"}],"s":"a string longer than fifteen"})");
  EXPECT_EQ(plv_json::dump(copy),
            R"({"a":[1,{"b":"changed"},3],"s":"a string longer than fifteen!"})");

  Value moved = std::move(copy);
  // A promise beyond the usual "valid but unspecified" state: callers may rely on the source being
  // null.
  EXPECT_TRUE(copy.is_null());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved["a"].size(), 3u);

  Value& self = doc;
  // Both self-assignments must keep the content, although a move normally leaves its source null.
  doc = self;
  doc = std::move(self);
  EXPECT_EQ(doc["a"][1]["b"], "text");

  // The member is copied before the old object goes away.
  doc = doc["a"];
  EXPECT_EQ(plv_json::dump(doc), R"([1,{"b":"text"}])");
  // The source lives inside the array being replaced, so it has to be taken out before that array
  // is freed.
  doc = std::move(doc[1]);
  EXPECT_EQ(plv_json::dump(doc), R"({"b":"text"})");

  // Changing kind frees the old container and starts an empty one.
  doc = 2.5;
  EXPECT_EQ(doc.get<double>(), 2.5);
  doc = Value(Type::object);
  doc["k"] = Value(Type::array);
  EXPECT_EQ(plv_json::dump(doc), R"({"k":[]})");
}

// An object's members come out in std::string's own order (unsigned bytes,
// a prefix first), and each is found by its name and by no other.
TEST(JsonValue, MembersGoInByteOrderAndAreFoundByName) {
  const std::vector<std::string> keys = {
      "",    "a",  "ab", "abc",  "abd",        "b",      "B",           "ba",
      "Z",   "z",  "zz", "\x7f", "\xc3\xa9",   "\xc3",   "\xff",        "a\xff",
      "a b", "10", "9",  "-1",   "seriesData", "series", "seriesColors"};
  Value doc = Value::object();
  // Members go in from the end of the list, and each value is the length of its name, so landing
  // on a neighbour of another length is noticed.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) doc[*it] = Value(it->size());
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end(), std::less<std::string>());
  std::vector<std::string> walked;
  for (auto it = doc.begin(); it != doc.end(); ++it) walked.emplace_back(it.key());
  EXPECT_EQ(walked, sorted);
  for (const auto& k : keys) {
    const Value* found = plv_json::find(doc, k);
    ASSERT_NE(found, nullptr) << k;
    EXPECT_EQ(found->get<std::size_t>(), k.size()) << k;
  }
  // Near misses: a known name with a letter added, beginnings of known names, and names that
  // differ from a known one in a single byte, such as "\xc3\xa8" beside "\xc3\xa9".
  for (std::string_view absent : {"abcd", "aa", "A", "\xc3\xa8", "seriesD", "s"})
    EXPECT_EQ(plv_json::find(doc, absent), nullptr) << absent;
}

}  // namespace value_test
