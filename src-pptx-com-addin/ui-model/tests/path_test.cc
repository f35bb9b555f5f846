/*
 * Pins how dotted paths read, write and delete inside a JSON value. Set and remove edit the
 * document in place and report nothing back, so each test compares the whole dump afterwards, and
 * a refused write shows as an unchanged document.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/path.h"

namespace path_test {

using plv_json::Value;
namespace path = plv_pptx_ui_model::path;

Value doc(const char* text) { return plv_json::must_parse(text); }

TEST(Path, GetOnArraysAndObjects) {
  Value d = doc(R"({"legend":{"colors":["a","b","c"]},"w":{"columns":{"2":"two"}},"":"empty"})");
  struct Case {
    const char* path;
    const char* expected;  // dump, or nullptr for nothing
  };
  // In an array a segment must be a whole decimal index: a plus sign or leading zeros pass, while
  // a space, an exponent, a bare sign, a negative or an overlong number finds nothing. In an
  // object the same digits are an ordinary key. The empty path is one empty segment, so it finds
  // the member whose name is empty, not the root.
  const Case cases[] = {
      {"legend.colors.2", "\"c\""},   {"legend.colors.+2", "\"c\""},
      {"legend.colors.002", "\"c\""}, {"legend.colors.-1", nullptr},
      {"legend.colors.", nullptr},    {"legend.colors.x", nullptr},
      {"legend.colors.3", nullptr},   {"legend.colors. 1", nullptr},
      {"legend.colors.1e0", nullptr}, {"legend.colors.+", nullptr},
      {"w.columns.2", "\"two\""},     {"", "\"empty\""},
      {"legend.colors.0.x", nullptr}, {"legend.colors.99999999999999999999999", nullptr},
  };
  for (const Case& c : cases) {
    const Value* v = path::get(d, c.path);
    if (!c.expected) {
      EXPECT_EQ(v, nullptr) << c.path;
    } else {
      ASSERT_NE(v, nullptr) << c.path;
      EXPECT_EQ(plv_json::dump(*v), c.expected) << c.path;
    }
  }
  EXPECT_EQ(path::get(Value::array(), ""), nullptr);
}

TEST(Path, SetCreatesObjectsAndOverwritesScalars) {
  Value d = Value::object();
  path::set(d, "axes.left.labels.customMin", 5);
  EXPECT_EQ(plv_json::dump(d), R"({"axes":{"left":{"labels":{"customMin":5}}}})");
  Value s = doc(R"({"a":"text","n":null})");
  // A scalar or null in the way is replaced by an object, so the segment 0 becomes a key here and
  // no array is made.
  path::set(s, "a.0.b", true);
  path::set(s, "n.x", 1);
  EXPECT_EQ(plv_json::dump(s), R"({"a":{"0":{"b":true}},"n":{"x":1}})");
}

TEST(Path, SetOnArraysPadsAndRefusesNonIndexes) {
  Value d = doc(R"({"a":[1,2]})");
  // Length 2 and index 5: slots 2, 3 and 4 are filled with null.
  path::set(d, "a.5", "x");
  EXPECT_EQ(plv_json::dump(d), R"({"a":[1,2,null,null,null,"x"]})");
  Value e = doc(R"({"a":[1,2]})");
  path::set(e, "a.x", 1);
  path::set(e, "a.-1.b", 1);
  path::set(e, "a.q.b", 1);
  EXPECT_EQ(plv_json::dump(e), R"({"a":[1,2]})");
  // A scalar root stays as it is, unlike a scalar further down the path.
  Value root = Value(3);
  path::set(root, "a", 1);
  EXPECT_EQ(plv_json::dump(root), "3");
}

TEST(Path, SetBoundsArrayGrowth) {
  Value d = doc(R"({"bar":{"series":[]}})");
  // Padding up to such an index would take a huge array, so the write is dropped whole and the
  // empty series stays.
  path::set(d, "bar.series.4294967295.overrides.0", 1);
  path::set(d, "bar.series.100001", 1);
  EXPECT_EQ(plv_json::dump(d), R"({"bar":{"series":[]}})");
  path::set(d, "bar.series.2", 1);
  EXPECT_EQ(d["bar"]["series"].size(), 3u);
}

TEST(Path, DeleteKeepsArrayLengthAndIgnoresMissingParents) {
  Value d = doc(R"({"a":[1,2],"b":{"c":1},"top":1})");
  // An array element is set to null, not cut out, so later elements keep their indexes.
  path::remove(d, "a.0");
  path::remove(d, "x.y");
  path::remove(d, "a.9");
  path::remove(d, "top");
  path::remove(d, "b.c");
  EXPECT_EQ(plv_json::dump(d), R"({"a":[null,2],"b":{}})");
}

}  // namespace path_test
