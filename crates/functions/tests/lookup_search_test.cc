/*
 * Drives the list searches behind the lookup functions with plain vectors, outside any worksheet
 * call. Two table-driven tests give each case a name, a needle, a list and the expected position,
 * and print the name when a case fails. A position is zero-based and compared as a whole Found, so
 * a miss must equal the value-initialised one. The last test covers the scan for an exact match
 * and the step that turns a call's arguments into a needle.
 */
#include <gtest/gtest.h>

#include "cellwright_functions/lookup.h"
#include "lookup_test_util.h"

namespace lookup_search_test {

using namespace cellwright_functions;
using namespace cellwright_functions::testing;
using lookups::Found;

const Found kMiss{};
Found at(std::size_t p) { return Found{true, p}; }

// Among equal values the last one wins: 2 in {1,2,2,2,2,2,3} gives position 5. The mixed and
// unsorted lists pin down which elements the halving looks at, so a plain scan is no substitute.
// With needle 5 in {"x",5,"y",2} the answer stays at 1, although the 2 at position 3 is also not
// above 5.
TEST(LookupSearch, ApproximateSearch) {
  struct Case {
    const char* name;
    Value needle;
    std::vector<Value> values;
    bool descending;
    Found expected;
  } cases[] = {
      {"largest below", num(25), nums({10, 20, 30}), false, at(1)},
      {"last of run", num(2), nums({1, 2, 2, 2, 2, 2, 3}), false, at(5)},
      {"past the end", num(99), nums({10, 20, 30}), false, at(2)},
      {"below the start", num(5), nums({10, 20, 30}), false, kMiss},
      {"descending smallest above", num(25), nums({30, 20, 10}), true, at(0)},
      {"descending exact", num(20), nums({30, 20, 10}), true, at(1)},
      {"descending above all", num(40), nums({30, 20, 10}), true, kMiss},
      {"blanks stepped over", num(4), {num(1), Value(), Value(), Value(), num(3), Value(), num(5)}, false, at(4)},
      // Excel's halving steps over a stretch that holds only other types and
      // goes on to the right, unless the value it keeps equals the needle.
      {"equal kept, ends at a stretch of another type", num(4.1), {txt("c bau c"), num(4.1), txt("a"), num(1.1)},
       false, at(1)},
      {"equal kept, ends at a text past it", num(5), {txt("x"), num(5), txt("y"), num(2)}, false, at(1)},
      {"steps over a text to a larger number", num(5), {txt("a"), num(2.1), txt("c bau c"), num(4.1)}, false, at(3)},
      {"steps over a text to the last number", num(20), {txt("a"), num(2.1), txt("b"), num(4.1)}, false, at(3)},
      {"steps over numbers and logicals to a text", txt("c"), {kT, num(4.1), kF, txt("b")}, false, at(3)},
      {"steps over a text, then halves left", num(3), {txt("a"), num(2.1), txt("c"), num(4.1), num(5)}, false,
       at(1)},
      {"leading blanks send it right", num(2), {Value(), Value(), Value(), num(1), num(2)}, false, at(4)},
      {"texts among numbers", txt("b"), {num(1), txt("a"), num(2), txt("c")}, false, at(1)},
      {"text case ignored", txt("B"), {txt("a"), txt("b"), txt("c")}, false, at(1)},
      {"bool needle", kT, {num(1), kF, kT}, false, at(2)},
      {"error needle finds nothing", kNA, {kNA}, false, kMiss},
      {"no value of the kind", num(1), {txt("a"), txt("b")}, false, kMiss},
      {"empty list", num(1), {}, false, kMiss},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lookups::bsearch_last(c.needle, c.values, c.descending), c.expected) << c.name;
  }
}

TEST(LookupSearch, ExactAndModes) {
  std::vector<Value> asc = nums({10, 20, 20, 30});
  std::vector<Value> desc = nums({30, 20, 20, 10});
  struct Case {
    const char* name;
    Value needle;
    // Borrowed from asc and desc above, which have to outlive the table.
    const std::vector<Value>* values;
    // In match, 0 asks for an exact hit, -1 falls back to the next smaller value and 1 to the next
    // larger. In search, 1 and -1 scan from the front or the back, while 2 and -2 halve an
    // ascending or a descending list. Direction decides among duplicates: 25 with match -1 in
    // {10,20,20,30} gives 1 from the front but 2 from the back.
    std::int64_t match, search;
    Found expected;
  } cases[] = {
      {"binary exact first of run", num(20), &asc, 0, 2, at(1)},
      {"binary exact miss", num(25), &asc, 0, 2, kMiss},
      {"binary smaller", num(25), &asc, -1, 2, at(2)},
      {"binary larger", num(25), &asc, 1, 2, at(3)},
      {"binary smaller none", num(5), &asc, -1, 2, kMiss},
      {"binary desc exact", num(20), &desc, 0, -2, at(1)},
      {"binary desc smaller", num(25), &desc, -1, -2, at(1)},
      {"binary desc larger", num(25), &desc, 1, -2, at(0)},
      {"binary desc larger none", num(35), &desc, 1, -2, kMiss},
      {"linear first", num(20), &asc, 0, 1, at(1)},
      {"linear last", num(20), &asc, 0, -1, at(2)},
      {"linear next smaller", num(25), &asc, -1, 1, at(1)},
      {"linear next smaller backwards", num(25), &asc, -1, -1, at(2)},
      {"linear next larger", num(15), &desc, 1, 1, at(1)},
      {"linear next larger backwards", num(15), &desc, 1, -1, at(2)},
  };
  for (const auto& c : cases) {
    auto r = lookups::xsearch(c.needle, *c.values, c.match, c.search);
    // An ASSERT ends the test here, so the Found is not read out of a failed result.
    ASSERT_FALSE(util::failed(r)) << c.name;
    EXPECT_EQ(std::get<0>(r), c.expected) << c.name;
  }
  // Each call has one unsupported mode, first match 3 and then search 0, and a valid value for the
  // other.
  EXPECT_EQ(std::get<1>(lookups::xsearch(num(1), asc, 3, 1)), CellError::Value);
  EXPECT_EQ(std::get<1>(lookups::xsearch(num(1), asc, 0, 0)), CellError::Value);
  std::vector<Value> with_blank = {num(10), Value(), num(30)};
  // Unlike bsearch_last, the exact search does not step over the blank in the middle: 30 is missed
  // although it stands at position 2, while 10 to the left is found.
  EXPECT_EQ(lookups::bsearch_exact(num(30), with_blank, false), kMiss);
  EXPECT_EQ(lookups::bsearch_exact(num(10), with_blank, false), at(0));
}

TEST(LookupSearch, FindExactAndNeedle) {
  // The two flags turn on wildcards and searching from the back. As a pattern "a*" matches "apple"
  // first and "Apricot" last, ignoring case; as plain text, or escaped as "a~*", it matches just
  // the literal "a*" at 2.
  std::vector<Value> v = {txt("apple"), num(0), txt("a*"), txt("Apricot")};
  EXPECT_EQ(lookups::find_exact(txt("a*"), v, true, false), at(0));
  EXPECT_EQ(lookups::find_exact(txt("a*"), v, false, false), at(2));
  EXPECT_EQ(lookups::find_exact(txt("a*"), v, true, true), at(3));
  EXPECT_EQ(lookups::find_exact(txt("a~*"), v, true, false), at(2));
  EXPECT_EQ(lookups::find_exact(num(0), v, true, false), at(1));
  // Kinds are not converted, so the text "0" does not match the number 0.
  EXPECT_EQ(lookups::find_exact(txt("0"), v, true, false), kMiss);

  // A blank needle becomes the number 0, a range gives its first element, an error is passed on,
  // and no arguments at all give Value.
  std::vector<Arg> blank{ref(Value())};
  EXPECT_EQ(show_value(std::get<0>(lookups::needle(blank))), "0");
  std::vector<Arg> ranged{ref(rowv({4, 5}))};
  EXPECT_EQ(show_value(std::get<0>(lookups::needle(ranged))), "4");
  std::vector<Arg> bad{typed(kDiv0)};
  EXPECT_EQ(std::get<1>(lookups::needle(bad)), CellError::Div0);
  EXPECT_EQ(std::get<1>(lookups::needle({})), CellError::Value);
}

}  // namespace
