/*
 * Writes single values into a JSON chart document through dotted paths and checks either the exact
 * refusal text or the whole resulting document. Tables of JSON text feed put_path, which changes
 * the document in place and reports through ok() and error().message. The later tests pin down the
 * pieces such a write depends on: edit distance for key suggestions, list index parsing, stepping
 * through schema nodes and naming types. Expected texts quote key names and limits of the real
 * schema, so a schema change can alter them even when the path code stays the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/schema/schema.h"

namespace plv_pptx_engine::schema {
namespace schema_paths_test {

using plv_json::Value;

// Test values are JSON text, so a string needs its own quotes inside the literal: R"("top")" is a
// string, while "1" is a number.
Value json(const char* text) { return plv_json::parse_or(text); }

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns one. The empty object keeps a failed lookup from dereferencing an empty optional.
Value base_document() {
  auto doc = document::document_for("stackedBar");
  EXPECT_TRUE(doc.has_value());
  return doc ? *doc : Value::object();
}

// The value is JSON text still to be parsed, and the message is compared in full, including the
// order of any suggested keys.
struct Refusal {
  const char* path;
  const char* value;
  const char* message;
};

// Each refusal names the place and what would be accepted, and leaves the
// document unchanged.
TEST(PutPath, RefusesWithActionableMessages) {
  // The rows cover separate reasons for refusal: unknown keys, wrong type, value out of range, a
  // value outside a fixed set, a step below a scalar, and an empty path segment. For bar.padding,
  // 1.5 has the right type but breaks the range, while "0.3" already fails on type. The
  // suggestions for lin run by distance: line is 1 edit away, id and pie 2, scaleLink 6 and
  // multilines 7.
  const Refusal cases[] = {
      {"legend.positon", R"("top")",
       "legend.positon: legend has no property positon; nearest valid keys: position"},
      {"foo", "1", "foo: the chart document has no property foo; nearest valid keys: footnote"},
      {"lin", "1",
       "lin: the chart document has no property lin; nearest valid keys: line, id, pie, scaleLink, multilines"},
      {"bar.padding", "1.5", "bar.padding takes 0 to 1"},
      {"bar.padding", R"("0.3")", "bar.padding takes number, not string"},
      {"orientation", R"("diagonal")", R"(orientation takes one of "vertical", "horizontal")"},
      {"title.fontSize", "-1", "title.fontSize takes a number of at least 0"},
      {"legend.entryGap", "6.5", "legend.entryGap takes 0 to 6"},
      {"legend.colors.5", R"("#000000")",
       "legend.colors.5: legend.colors has no item 5; set the whole list legend.colors"},
      {"axes.left.breaks.5", "{}", "axes.left.breaks.5: axes.left.breaks has no property 5"},
      {"title.text.x", "1", "title.text.x: title.text has no property x"},
      {"title.fontSize.x", "1", "title.fontSize.x: title.fontSize has no property x"},
      {"origin.name.x", "1", "origin.name.x: origin.name is a string, not an object"},
      // Below a listed scalar the schema speaks first ...
      {"canvas.width.x", "1", "canvas.width.x: canvas.width has no property x"},
      // ... below an open object the document does.
      {"origin.autoUpdate.x", "1", "origin.autoUpdate.x: origin.autoUpdate is a boolean, not an object"},
      {"axes.left.labels.fontSize.x", "1",
       "axes.left.labels.fontSize.x: axes.left.labels.fontSize is a integer, not an object"},
      {"axes.middle.visible", R"("yes")", "axes.middle.visible takes boolean, not string"},
      {"annotations.totals.visible", R"("yes")",
       "annotations.totals.visible takes boolean or array, not string"},
      {"combo.baseChartType", R"("line")",
       R"(combo.baseChartType takes one of "clusteredBar", "stackedBar", null)"},
      {"legend.frame", "3", "legend.frame takes object or null, not integer"},
      {"a..b", "1", "bad property path 'a..b'"},
      {".a", "1", "bad property path '.a'"},
      {"a.", "1", "bad property path 'a.'"},
      {"", "1", "bad property path ''"},
  };
  for (const Refusal& c : cases) {
    // A fresh document per row keeps one row's outcome from leaking into the next, and the copy
    // below is the reference for the unchanged check.
    Value doc = base_document();
    Value before = doc;
    auto error = put_path(doc, c.path, json(c.value));
    // Must be an ASSERT, since the next line reads the error and there is none after a success. It
    // also ends the test at the first row that is wrongly accepted.
    ASSERT_FALSE(error.ok()) << c.path;
    EXPECT_EQ(error.error().message, c.message) << c.path;
    EXPECT_TRUE(plv_json::equal(doc, before)) << c.path;
  }
}

// A missing object on the way whose schema forbids objects is refused before
// anything is created.
TEST(PutPath, NamesTheScalarInTheWay) {
  // Both members are floats in the text, but 2.0 is reported as an integer and 2.5 as a number,
  // because the type name goes by value and not by spelling.
  Value doc = json(R"({"origin": {"k": 2.5, "w": 2.0}})");
  auto error = put_path(doc, "origin.k.x", json("1"));
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().message, "origin.k.x: origin.k is a number, not an object");
  error = put_path(doc, "origin.w.x", json("1"));
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().message, "origin.w.x: origin.w is a integer, not an object");
}

// Here title holds no fontSize, so the schema's type is what stands in the way. The wording "is
// number" marks that case, against "is a number" when the document holds the scalar. The final
// comparison proves that no empty fontSize object was left behind in title.
TEST(PutPath, RefusesToCreateThroughNonObjectSchema) {
  Value doc = json(R"({"title": {}})");
  auto error = put_path(doc, "title.fontSize.x", json("1"));
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().message, "title.fontSize.x: title.fontSize is number, not an object");
  EXPECT_TRUE(plv_json::equal(doc, json(R"({"title": {}})")));
}

// Comparing the whole document, not just the written member, also catches stray writes and lost
// neighbours.
struct Write {
  const char* start;  // the document before the write
  const char* path;
  const char* value;
  const char* after;  // the whole document after it
};

TEST(PutPath, WritesAcceptedValues) {
  // What the document holds decides how a numeric segment is read. With visible as [true], segment
  // 0 replaces the list item; with overrides missing, the containers are created as objects and
  // "0" becomes a key. A null on the way, as in legend.frame or the null root document, is
  // replaced by an object. An index may carry a plus sign, so colors.+0 writes the first item.
  const Write cases[] = {
      {R"({"bar": {"padding": 0.3}})", "bar.padding", "1", R"({"bar": {"padding": 1}})"},
      {R"({})", "bar.padding", "0.5", R"({"bar": {"padding": 0.5}})"},
      {R"({"legend": {"colors": ["#a", "#b"]}})", "legend.colors.1", R"("#c")",
       R"({"legend": {"colors": ["#a", "#c"]}})"},
      {R"({"legend": {"colors": ["#a", "#b"]}})", "legend.colors.+0", R"("#c")",
       R"({"legend": {"colors": ["#c", "#b"]}})"},
      {R"({"legend": {}})", "legend.frame.fill", R"("#eeeeee")",
       R"({"legend": {"frame": {"fill": "#eeeeee"}}})"},
      {R"({"legend": {"frame": null}})", "legend.frame.stroke", R"("#111111")",
       R"({"legend": {"frame": {"stroke": "#111111"}}})"},
      {R"({})", "origin.anything.deeper", "[1, 2]",
       R"({"origin": {"anything": {"deeper": [1, 2]}}})"},
      {R"({"axes": {"left": {"breaks": [{"domainStart": 1}]}}})", "axes.left.breaks.0.gapPixels",
       R"("any")", R"({"axes": {"left": {"breaks": [{"domainStart": 1, "gapPixels": "any"}]}}})"},
      {R"({"axes": {}})", "axes.middle.visible", "true",
       R"({"axes": {"middle": {"visible": true}}})"},
      {R"({"seriesVisibility": {}})", "seriesVisibility.overrides.0", "false",
       R"({"seriesVisibility": {"overrides": {"0": false}}})"},
      {R"({"annotations": {"totals": {"visible": [true]}}})", "annotations.totals.visible.0",
       "false", R"({"annotations": {"totals": {"visible": [false]}}})"},
      {R"({"title": {"fontSize": 11}})", "title.fontSize", "12.5",
       R"({"title": {"fontSize": 12.5}})"},
      {R"({"orientation": "vertical"})", "orientation", R"("horizontal")",
       R"({"orientation": "horizontal"})"},
      {R"({})", "combo.baseChartType", "null", R"({"combo": {"baseChartType": null}})"},
      {R"({"annotations": {}})", "annotations.levelLines.line-1.value", "12",
       R"({"annotations": {"levelLines": {"line-1": {"value": 12}}}})"},
      {R"({"waterfall": {"columns": {}}})", "waterfall.columns.3.isTotal", "true",
       R"({"waterfall": {"columns": {"3": {"isTotal": true}}}})"},
      {R"(null)", "legend.visible", "true", R"({"legend": {"visible": true}})"},
      {R"({"legend": {"spacing": {}}})", "legend.spacing.edge", "6",
       R"({"legend": {"spacing": {"edge": 6}}})"},
  };
  // EXPECT lets the remaining rows run after a failure. The conditional in the message is needed
  // because a successful result has no error to read.
  for (const Write& c : cases) {
    Value doc = json(c.start);
    auto error = put_path(doc, c.path, json(c.value));
    EXPECT_TRUE(error.ok()) << c.path << ": " << (error.ok() ? "" : error.error().message);
    EXPECT_TRUE(plv_json::equal(doc, json(c.after))) << c.path << " gave " << plv_json::dump(doc);
  }
}

// Keys the schema does not list can be written below only when the document
// already holds them.
TEST(PutPath, UnlistedRootKeyNeedsTheDocumentToHoldIt) {
  // The same path and value are accepted in the table above, where the document starts with an
  // empty seriesVisibility object. The stock document lacks that key, so the write is refused at
  // the root.
  Value doc = base_document();
  auto error = put_path(doc, "seriesVisibility.overrides.0", json("false"));
  ASSERT_FALSE(error.ok());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // list of suggestions after the prefix is left open, as it depends on the schema's other root
  // keys.
  EXPECT_EQ(error.error().message.rfind(
                "seriesVisibility.overrides.0: the chart document has no property "
                "seriesVisibility",
                0),
            0u)
      << error.error().message;
}

// Unknown keys elsewhere in the document survive a write.
TEST(PutPath, KeepsUnknownKeys) {
  // Unknown keys sit both at the root and right beside the written member, so rebuilding either
  // object from the listed keys alone would fail here.
  Value doc = json(R"({"zz": {"a": 1}, "legend": {"custom": [1.0], "visible": false}})");
  ASSERT_TRUE(put_path(doc, "legend.visible", json("true")).ok());
  EXPECT_TRUE(plv_json::equal(
      doc, json(R"({"zz": {"a": 1}, "legend": {"custom": [1.0], "visible": true}})")));
}

// The suggestions take at most eight keys, nearest first, and the document's
// own keys take part.
TEST(PutPath, SuggestionsAreRankedAndCapped) {
  // The key pos exists only in the document, yet it comes first: po is 1 edit from pos, 2 from x
  // and y, and 6 from position.
  Value doc = json(R"({"legend": {"pos": 1}})");
  auto error = put_path(doc, "legend.po", json("1"));
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error().message,
            "legend.po: legend has no property po; nearest valid keys: pos, x, y, position");

  // An empty document leaves the schema as the only source of candidates, and a single letter
  // gives enough of them to reach the cap.
  Value open = Value::object();
  auto many = put_path(open, "s", json("1"));
  ASSERT_FALSE(many.ok());
  // The offset 6 is the length of "keys: ". Keys are separated by commas, so 7 commas mean 8 keys.
  std::string list = many.error().message.substr(many.error().message.find("keys: ") + 6);
  EXPECT_EQ(std::count(list.begin(), list.end(), ',') + 1, 8) << many.error().message;
}

// Long keys are ranked by containment alone; a long key that holds the
// asked one is suggested at the distance of the extra characters.
TEST(PutPath, LongKeysAreSuggestedByContainment) {
  // Containment runs the other way here: the asked key has 5001 characters and holds the stored
  // one of 5000, so they differ by one character. The key of 6000 c's shares nothing with it and
  // must not be listed.
  std::string held(5000, 'a');
  Value doc = Value::object();
  doc["legend"] = Value::object();
  doc["legend"][held] = 1;
  doc["legend"][std::string(6000, 'c')] = 2;
  auto error = put_path(doc, "legend." + held + "b", json("1"));
  ASSERT_FALSE(error.ok());
  // The offset 22 is the length of the searched text. Equality with the rest shows that the held
  // key is the only suggestion.
  EXPECT_EQ(error.error().message.substr(error.error().message.find("; nearest valid keys: ") + 22),
            held);

  // With no candidate related to the asked key, the whole suggestion clause is dropped and no
  // empty list is printed.
  auto none = put_path(doc, "legend." + std::string(6000, 'd'), json("1"));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message.find("nearest"), std::string::npos);
}

struct Distance {
  const char* a;
  const char* b;
  std::size_t expected;
};

TEST(Distance, LevenshteinOverLowerCasedScalars) {
  // Lengths count Unicode scalars, not bytes: adding 語 is 1 edit although it takes 3 bytes in
  // UTF-8. Lower-casing is not full case folding, so ß stays one character and needs a replacement
  // plus an insertion to become ss. İ lower-cases to i followed by a combining dot, which leaves
  // it 1 away from a plain i.
  const Distance cases[] = {
      {"kitten", "sitting", 3}, {"", "abc", 3},        {"abc", "", 3},
      {"ABC", "abc", 0},        {"position", "positon", 1},
      {"ÄÖÜ", "äöü", 0},        {"Σ", "σ", 0},         {"Straße", "STRASSE", 2},
      {"İ", "i", 1},            {"日本", "日本語", 1}, {"legendX", "LEGENDy", 1},
  };
  for (const Distance& c : cases) {
    EXPECT_EQ(distance(c.a, c.b), c.expected) << c.a << " / " << c.b;
  }
}

TEST(IndexOf, DecimalUnsignedWithOptionalPlus) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> expected;
  };
  // The largest 64-bit value is still accepted and the next one gives no index instead of wrapping
  // to 0. Leading zeros are fine, but one plus sign is the only sign allowed and it needs a digit
  // after it.
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"+7", 7},
      {"007", 7},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"1a", std::nullopt},
      {"", std::nullopt},
      {"++1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(index_of(c.text), c.expected) << c.text;
}

TEST(SchemaNodes, UncheckedTypesAndChild) {
  struct Open {
    const char* node;
    bool expected;
  };
  // A node is unchecked when it has no constraints, or when it is an object type whose
  // additionalProperties is literally true. An empty schema there does not count, and the presence
  // of properties, even empty, makes the node checked. A description changes nothing.
  const Open opens[] = {
      {R"({})", true},
      {R"({"description": "free"})", true},
      {R"({"type": "object", "additionalProperties": true})", true},
      {R"({"type": "object"})", false},
      {R"({"type": "object", "additionalProperties": {}})", false},
      {R"({"properties": {}, "additionalProperties": true})", false},
      {R"({"anyOf": []})", false},
      {R"({"items": {}})", false},
      {R"("string")", false},
  };
  for (const Open& c : opens) EXPECT_EQ(unchecked(json(c.node)), c.expected) << c.node;

  EXPECT_EQ(types(json(R"({"type": "string"})")), (std::vector<std::string>{"string"}));
  EXPECT_EQ(types(json(R"({"type": ["object", "null"]})")),
            (std::vector<std::string>{"object", "null"}));
  // Alternatives are flattened into one list in the order they are written, with nested type lists
  // spliced in.
  EXPECT_EQ(types(json(R"({"anyOf": [{"type": "boolean"}, {"type": ["array", "null"]}]})")),
            (std::vector<std::string>{"boolean", "array", "null"}));
  EXPECT_TRUE(types(json("{}")).empty());

  // A listed property wins: a resolves to string, while the unlisted b falls back to the
  // additionalProperties schema and gives number.
  Value node = json(R"({"properties": {"a": {"type": "string"}},
                        "additionalProperties": {"type": "number"},
                        "items": {"type": "boolean"}})");
  ASSERT_NE(child(node, "a"), nullptr);
  EXPECT_EQ(types(*child(node, "a")), (std::vector<std::string>{"string"}));
  EXPECT_EQ(types(*child(node, "b")), (std::vector<std::string>{"number"}));
  // With only items to go by, the segment must parse as an index. So 3 finds the item schema and x
  // finds nothing.
  Value list = json(R"({"items": {"type": "boolean"}})");
  ASSERT_NE(child(list, "3"), nullptr);
  EXPECT_EQ(child(list, "x"), nullptr);
  // The lookup goes on past alternatives that lack the key: the boolean has no k, the second one
  // does. A key found in none of them gives null.
  Value any = json(R"({"anyOf": [{"type": "boolean"}, {"properties": {"k": {"type": "null"}}}]})");
  ASSERT_NE(child(any, "k"), nullptr);
  EXPECT_EQ(types(*child(any, "k")), (std::vector<std::string>{"null"}));
  EXPECT_EQ(child(any, "j"), nullptr);
}

TEST(TypeName, MessagesCallWholeFloatsIntegers) {
  EXPECT_EQ(type_name(json("2.0")), "integer");
  EXPECT_EQ(type_name(json("2.5")), "number");
  EXPECT_EQ(type_name(json("-3")), "integer");
  EXPECT_EQ(type_name(json("null")), "null");
  EXPECT_EQ(type_name(json("[]")), "array");
  EXPECT_EQ(type_name(json("{}")), "object");
  EXPECT_EQ(type_name(json("false")), "boolean");
  EXPECT_EQ(type_name(json(R"("")")), "string");
}

}  // namespace schema_paths_test
}  // namespace plv_pptx_engine::schema
