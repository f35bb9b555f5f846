/*
 * Exercises a type that holds a value or an error, and the macro that hands an error on to the
 * caller. The small functions build on each other: quarter calls half twice, answer calls quarter,
 * and through_variant unwraps a bare std::variant. The tests then pick inputs that fail at a known
 * step and compare the value or error that arrives at the outermost call.
 */
#include "plv_base/result.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plv_base::Result;
using plv_base::Status;

enum class Code { bad, worse };

Result<int, Code> half(int x) {
  if (x % 2 != 0) return Code::bad;
  return x / 2;
}

Result<int, Code> quarter(int x) {
  // PLV_TRY binds the value to the name, or returns the error from this function at once. 12 goes
  // to 6, then 3; 6 goes to 3 and fails in the second step; 7 fails in the first.
  PLV_TRY(h, half(x));
  PLV_TRY(q, half(h));
  return q;
}

Status check(bool good) {
  if (!good) return "not good";
  return {};
}

Status both(bool a, bool b) {
  // With no name there is no value to bind, only a failure to pass on; b is not checked once a has
  // failed.
  PLV_TRY(check(a));
  PLV_TRY(check(b));
  return {};
}

Result<std::string, std::string> same_types(bool good) {
  // Value and error are both std::string, so a bare return could not say which is meant; fail
  // marks the error.
  if (!good) return plv_base::fail(std::string("failed"));
  return std::string("value");
}

// A function whose failures are plain values.
struct Answer {
  // Not explicit, so a Code error leaving PLV_TRY in answer can become an Answer.
  Answer(Code c) : text(c == Code::bad ? "bad" : "worse") {}
  Answer(std::string t) : text(std::move(t)) {}
  std::string text;
};

Answer answer(int x) {
  PLV_TRY(q, quarter(x));
  return Answer(std::to_string(q));
}

std::variant<int, Code> plain(int x) {
  if (x < 0) return Code::worse;
  return x;
}

Result<int, Code> through_variant(int x) {
  // The first alternative is taken as the value, the second as the error.
  PLV_TRY(v, plain(x));
  return v + 1;
}

TEST(Result, ValueOrError) {
  const auto ok = half(8);
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(static_cast<bool>(ok));
  EXPECT_EQ(ok.value(), 4);
  EXPECT_EQ(*ok, 4);
  const auto bad = half(3);
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), Code::bad);
  EXPECT_EQ(bad.value_or(-1), -1);
  // Still a variant for the standard tools.
  EXPECT_NE(std::get_if<Code>(&bad), nullptr);
  EXPECT_EQ(std::get<0>(ok), 4);
}

TEST(Result, TryPassesTheErrorOn) {
  EXPECT_EQ(quarter(12).value(), 3);
  EXPECT_EQ(quarter(6).error(), Code::bad);
  EXPECT_EQ(quarter(7).error(), Code::bad);
  EXPECT_EQ(through_variant(1).value(), 2);
  EXPECT_EQ(through_variant(-1).error(), Code::worse);
}

TEST(Result, StatusIsDoneOrError) {
  EXPECT_TRUE(check(true).ok());
  EXPECT_EQ(check(false).error(), "not good");
  EXPECT_TRUE(both(true, true).ok());
  EXPECT_EQ(both(true, false).error(), "not good");
}

TEST(Result, ErrorOfGivesTheErrorOrNone) {
  EXPECT_EQ(plv_base::error_of(Status()), std::nullopt);
  EXPECT_EQ(plv_base::error_of(Status("no such key")), "no such key");
  EXPECT_EQ(plv_base::error_of(Result<int, std::string>(3)), std::nullopt);
  EXPECT_EQ(plv_base::error_of(Result<int, std::string>(plv_base::fail(std::string("bad")))),
            "bad");
}

TEST(Result, FailWhereValueAndErrorShareATypeAndIntoPlainValues) {
  EXPECT_EQ(same_types(true).value(), "value");
  EXPECT_EQ(same_types(false).error(), "failed");
  EXPECT_EQ(answer(8).text, "2");
  // 2 halves to 1, which is odd, so quarter fails and the Code turns into text.
  EXPECT_EQ(answer(2).text, "bad");
}

TEST(Result, MovesOutTheValue) {
  Result<std::string, Code> r = std::string(100, 'x');
  std::string taken = std::move(r).value();
  EXPECT_EQ(taken.size(), 100u);
  Result<std::string, Code> e = Code::worse;
  EXPECT_EQ(e.error(), Code::worse);
}

}  // namespace
