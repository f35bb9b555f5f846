/*
 * Checks the conversion of cell values, error codes, references and date systems to nlohmann JSON
 * trees and back. Writing is compared as compact dumped text, which fixes the order of members
 * too. Reading returns a variant in which index 0 holds the result and index 1 the error, so the
 * tests check the index before they take either side.
 */
#include "cellwright_core/json_forms.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace json_forms_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::date::DateSystem;
using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
namespace jf = cellwright_core::json_forms;
using nlohmann::json;

TEST(JsonFormsTest, WritesMembersInTheirOrder) {
  // Infinity, in the last row, has no JSON number; it is written as the error Num and would be
  // read back as an error value.
  const std::pair<Value, const char*> rows[] = {
      {Value(), R"({"t":"Empty"})"},
      {Value::number(1.5), R"({"t":"Number","v":1.5})"},
      {Value::text("a\"b"), R"({"t":"Text","v":"a\"b"})"},
      {Value::boolean(false), R"({"t":"Bool","v":false})"},
      {Value(CellError::Div0), R"({"t":"Error","v":"Div0"})"},
      {Value(CellError::GettingData), R"({"t":"Error","v":"GettingData"})"},
      {Value(Array::row({Value::number(1), Value()})),
       R"({"t":"Array","v":{"rows":1,"cols":2,"data":[{"t":"Number","v":1.0},{"t":"Empty"}]}})"},
      {Value::number(std::numeric_limits<double>::infinity()), R"({"t":"Error","v":"Num"})"},
  };
  for (const auto& [v, want] : rows) EXPECT_EQ(jf::to_json(v).dump(), want);

  // `row` before `col` is not alphabetical, so a tree that sorts its keys would fail here.
  EXPECT_EQ(jf::to_json(CellRef(4, 2)).dump(), R"({"row":4,"col":2})");
  EXPECT_EQ(jf::to_json(RangeRef(CellRef(0, 1), CellRef(2, 3))).dump(),
            R"({"start":{"row":0,"col":1},"end":{"row":2,"col":3}})");
  EXPECT_EQ(jf::to_json(DateSystem::D1904).dump(), R"("D1904")");
}

TEST(JsonFormsTest, ValuesRoundTrip) {
  // The numbers are finite, because infinity turns into an error and would not come back equal.
  const Value values[] = {
      Value(),
      Value::number(-0.1),
      Value::number(1e300),
      Value::text("Grüße"),
      Value::boolean(true),
      Value(CellError::Circ),
      Value(Array({Value::number(1), Value::text("x"), Value(CellError::NA), Value::boolean(false)},
                  2, 2)),
  };
  for (const Value& v : values) {
    const std::string text = jf::to_json(v).dump();
    SCOPED_TRACE(text);
    // Parsing the dumped text, instead of passing the tree on, puts the printing and reading of
    // numbers such as -0.1 under test as well.
    const auto back = jf::value_from_json(json::parse(text));
    // std::get throws on the wrong index, so this must stop the test before the result is taken.
    // The streamed error is evaluated only on failure.
    ASSERT_EQ(back.index(), 0u) << std::get<1>(back);
    EXPECT_EQ(std::get<0>(back), v);
  }
}

TEST(JsonFormsTest, ErrorCodeForms) {
  const auto a = jf::cell_error_from_json(json::parse(R"("Spill")"));
  ASSERT_EQ(a.index(), 0u);
  EXPECT_EQ(std::get<0>(a), CellError::Spill);
  const auto b = jf::cell_error_from_json(json::parse(R"({"NA":null})"));
  ASSERT_EQ(b.index(), 0u);
  EXPECT_EQ(std::get<0>(b), CellError::NA);

  // The display text and lower case are refused, and the object form needs exactly one key, so
  // both two keys and none fail.
  for (const char* bad : {R"("#N/A")", R"("na")", R"({"NA":1,"Ref":2})", R"(3)", R"({})"}) {
    const auto r = jf::cell_error_from_json(json::parse(bad));
    EXPECT_EQ(r.index(), 1u) << bad;
  }
  const auto unknown = jf::cell_error_from_json(json::parse(R"("Oops")"));
  ASSERT_EQ(unknown.index(), 1u);
  // rfind with position 0 is a prefix test; the list of expected names after it stays open.
  EXPECT_EQ(std::get<1>(unknown).rfind("unknown variant `Oops`", 0), 0u) << std::get<1>(unknown);
}

TEST(JsonFormsTest, RefusesMalformedValues) {
  // In the row with 4294967296 twice, the product is 2^64, which wraps to 0 in 64 bits and would
  // then match the empty `data`. The count has to be checked for overflow, not just compared.
  const char* rows[] = {
      R"([])",
      R"({"v":1})",
      R"({"t":"Number"})",
      R"({"t":"Number","v":"1"})",
      R"({"t":"Text","v":1})",
      R"({"t":"Bool","v":0})",
      R"({"t":"Error","v":"Bad"})",
      R"({"t":"Blank"})",
      R"({"t":"Array","v":{"rows":2,"cols":2,"data":[{"t":"Empty"}]}})",
      R"({"t":"Array","v":{"rows":0,"cols":0,"data":[]}})",
      R"({"t":"Array","v":{"rows":-1,"cols":1,"data":[{"t":"Empty"}]}})",
      R"({"t":"Array","v":{"rows":4294967296,"cols":4294967296,"data":[]}})",
      R"({"t":"Array","v":{"rows":1,"cols":1}})",
      R"({"t":"Array","v":{"rows":1,"cols":1,"data":[{"t":"Nope"}]}})",
  };
  for (const char* text : rows) {
    const auto r = jf::value_from_json(json::parse(text));
    EXPECT_EQ(r.index(), 1u) << text;
  }
  // Arrays nested inside arrays are bounded.
  std::string nested = R"({"t":"Empty"})";
  // Each layer is a correct 1 by 1 array, so depth is the only ground for refusing the result.
  for (int i = 0; i < 20; ++i) {
    nested = R"({"t":"Array","v":{"rows":1,"cols":1,"data":[)" + nested + "]}}";
  }
  EXPECT_EQ(jf::value_from_json(json::parse(nested)).index(), 1u);
}

TEST(JsonFormsTest, ReferencesAndDateSystems) {
  const auto c = jf::cell_ref_from_json(json::parse(R"({"col":3,"row":7})"));
  ASSERT_EQ(c.index(), 0u);
  EXPECT_EQ(std::get<0>(c), CellRef(7, 3));
  // Indexes are zero-based and A1 text is one-based: row 1048575 prints as 1048576, column 16383
  // as XFD. One more in either is refused below.
  const auto r = jf::range_ref_from_json(
      json::parse(R"({"start":{"row":0,"col":0},"end":{"row":1048575,"col":16383}})"));
  ASSERT_EQ(r.index(), 0u);
  EXPECT_EQ(std::get<0>(r).a1(), "A1:XFD1048576");
  for (const char* bad : {R"({"row":1048576,"col":0})", R"({"row":0,"col":16384})", R"({"row":0})",
                          R"({"row":1.5,"col":0})", R"([0,0])"}) {
    EXPECT_EQ(jf::cell_ref_from_json(json::parse(bad)).index(), 1u) << bad;
  }
  EXPECT_EQ(jf::range_ref_from_json(json::parse(R"({"start":{"row":0,"col":0}})")).index(), 1u);
  const auto sys = jf::date_system_from_json(json::parse(R"("D1904")"));
  ASSERT_EQ(sys.index(), 0u);
  EXPECT_EQ(std::get<0>(sys), DateSystem::D1904);
  EXPECT_EQ(jf::date_system_from_json(json::parse(R"("D2000")")).index(), 1u);
}

}  // namespace
