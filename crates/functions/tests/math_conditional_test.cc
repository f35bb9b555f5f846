#include <string>
#include <thread>

#include "cellwright_functions/shared_work.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace math_conditional_test {

using CE = CellError;

Arg col(std::vector<Value> v) {
  const std::size_t n = v.size();
  return RA(n, 1, std::move(v));
}

TEST(MathConditional, CountIfTestsEveryKindAndNeverFails) {
  const Arg cells = col({num(1), txt("a"), bl(true), err(CE::NA), blank(), num(7), txt("")});
  expect_exact({
      {"COUNTIF", {cells, T(">0")}, num(2)},
      {"COUNTIF", {cells, T("#N/A")}, num(1), "an error cell is only tested"},
      {"COUNTIF", {cells, T("")}, num(2), "blank and empty text"},
      {"COUNTIF", {cells, T("<>")}, num(6)},
      {"COUNTIF", {cells, T("*")}, num(2), "texts only"},
      {"COUNTIF", {RA(3, 1, {num(1)}), T("=")}, num(2), "absent elements are blanks"},
      {"COUNTIF", {N(5), N(5)}, num(1), "a single value is a 1 x 1 range"},
      {"COUNTIF", {cells, typed(txt(std::string(300, 'a').c_str()))}, err(CE::Value)},
      {"COUNTIF", {cells, A(1, 2, {txt(">1"), txt(">5")})}, nums(1, 2, {1, 1}), "criteria lifted"},
  });
}

TEST(MathConditional, SumIfAndAverageIf) {
  const Arg a4 = col({num(1), num(2), num(3), num(4)});
  expect_exact({
      {"SUMIF", {a4, T(">0"), col({num(10), num(20)})}, num(30), "sum range not extended"},
      {"SUMIF",
       {col({num(1), num(2)}), T(">0"), col({num(10), num(20), num(30), num(40)})},
       num(30)},
      {"SUMIF",
       {col({txt("y"), txt("x"), txt("y")}), T("x"), col({num(1), err(CE::Div0), num(3)})},
       err(CE::Div0)},
      {"SUMIF",
       {col({txt("x"), txt("y"), txt("x")}), T("x"), col({num(1), err(CE::Div0), num(3)})},
       num(4)},
      {"SUMIF",
       {col({num(1), num(1)}), N(1), col({txt("5"), bl(true)})},
       num(0),
       "only Number cells count"},
      {"SUMIF", {a4, T(">2")}, num(7), "no sum range sums the criteria range"},
      {"SUMIF", {a4, T(">2"), Omitted()}, num(7), "an omitted sum range is not given"},
      {"SUMIF", {a4, T(">2"), RefEmpty()}, num(0), "a referenced empty cell is given"},
      {"SUMIF",
       {col({num(1), err(CE::NA)}), T("#N/A")},
       err(CE::NA),
       "the matching error is aggregated"},
      {"SUMIF", {col({num(1), err(CE::NA)}), T(">0")}, num(1)},
      {"SUMIF", {a4, A(1, 2, {txt(">1"), txt(">3")})}, nums(1, 2, {9, 4})},
      {"SUMIF", {a4, T("x")}, num(0)},
      {"AVERAGEIF", {a4, T(">1")}, num(3)},
      {"AVERAGEIF", {a4, T(">9")}, err(CE::Div0)},
      {"AVERAGEIF",
       {col({txt("a"), txt("b"), txt("a")}), T("a"), col({num(2), num(100), num(5)})},
       num(3.5)},
  });
}

TEST(MathConditional, MultiCriteria) {
  const Arg c4 = col({num(10), num(20), num(30), num(40)});
  const Arg a4 = col({num(1), num(-1), num(3), num(4)});
  const Arg b4 = col({txt("y"), txt("y"), txt("n"), txt("Y")});
  expect_exact({
      {"SUMIFS", {c4, a4, T(">0"), b4, T("y")}, num(50)},
      {"SUMIFS", {c4, a4, T(">0"), col({txt("y"), txt("y"), txt("n")}), T("y")}, err(CE::Value)},
      {"SUMIFS", {c4, RA(1, 4, {num(1), num(2), num(3), num(4)}), T(">0")}, err(CE::Value)},
      {"SUMIFS", {c4, a4, T(">100")}, num(0)},
      {"SUMIFS",
       {col({num(1), err(CE::Ref), num(3), num(4)}), a4, T(">0")},
       num(8),
       "unselected error ignored"},
      {"SUMIFS", {col({num(1), num(2), err(CE::Ref), num(4)}), a4, T(">0")}, err(CE::Ref)},
      {"COUNTIFS", {a4, T(">0"), b4}, err(CE::Value), "odd number of criteria arguments"},
      {"COUNTIFS", {a4, T(">0"), b4, T("y")}, num(2)},
      {"COUNTIFS", {a4, T(">0")}, num(3)},
      {"AVERAGEIFS", {c4, b4, T("y")}, num(70.0 / 3)},
      {"AVERAGEIFS", {c4, b4, T("q")}, err(CE::Div0)},
      {"MAXIFS", {c4, b4, T("y")}, num(40)},
      {"MINIFS", {c4, b4, T("y")}, num(10)},
      {"MAXIFS", {c4, b4, T("q")}, num(0)},
      {"MINIFS", {c4, b4, T("q")}, num(0)},
      {"MAXIFS",
       {c4, b4, A(2, 1, {txt("y"), txt("n")})},
       nums(2, 1, {40, 30}),
       "criteria lifted into rows"},
      {"SUMIFS", {c4, a4, A(1, 2, {txt(">0"), txt(">3")}), b4, T("y")}, nums(1, 2, {50, 40})},
  });
}

TEST(MathConditional, LongCriteriaInMultiCriteriaCalls) {
  std::vector<Value> nine(9, txt("a"));
  const std::string long300(300, 'a');
  expect_exact({
      {"COUNTIFS",
       {RA(9, 1, nine), typed(txt(long300.c_str()))},
       err(CE::Value),
       "one pair: strict"},
      {"COUNTIFS",
       {RA(9, 1, nine), typed(txt(long300.c_str())), RA(9, 1, nine), T("*")},
       num(0),
       "two pairs: cut to 255 units"},
      {"COUNTIFS",
       {RA(1, 1, {txt(std::string(255, 'a').c_str())}), typed(txt(long300.c_str())),
        RA(1, 1, {num(1)}), N(1)},
       num(1)},
  });
}

TEST(MathConditional, EarlierFaultyPairWins) {
  const Arg a2 = col({num(1), num(2)});
  // The first pair's shape fault is met before the second pair's long criterion.
  expect_exact(
      {{"SUMIFS",
        {a2, col({num(1)}), T(">0"), a2, typed(txt(std::string(300, 'a').c_str()))},
        err(CE::Value)},
       {"AVERAGEIFS", {a2, a2, E(CE::NA)}, err(CE::Div0), "an error criterion matches no number"}});
}

TEST(MathConditional, SharedRoutines) {
  std::vector<Arg> args{col({num(1), num(5), num(9)}), T(">2"), col({txt("x"), txt("y"), txt("x")}),
                        T("x")};
  FixedCtx ctx;
  auto found = math::matching(args, 0, 3, 1, ctx);
  ASSERT_FALSE(util::failed(found));
  EXPECT_EQ(std::get<0>(found), (std::vector<std::size_t>{2}));
  auto bad = math::matching(args, 1, 3, 1, ctx);  // three criteria arguments
  ASSERT_TRUE(util::failed(bad));
  EXPECT_EQ(std::get<1>(bad), CellError::Value);
}

// A context that lends the conditional functions one shared index, as a
// recalculation pass does.
class SharingCtx : public FixedCtx {
 public:
  SharedWork* shared_work() override { return &work; }
  SharedWork work;
};

// Answers through the shared index must be the answers of a full scan, for
// every kind of key the index groups and every criterion it declines.
TEST(MathConditional, SharedIndexesGiveTheScannedAnswers) {
  std::vector<Value> keys, values;
  // Keys read from one shared string each, as a column of a file holds them,
  // beside keys of the same texts held apart.
  const Value apple = txt("Apple"), three = txt("0.3");
  for (int i = 0; i < 300; ++i) {
    switch (i % 10) {
      case 0:
        keys.push_back(i % 20 == 0 ? apple : txt("Apple"));
        break;
      case 1:
        keys.push_back(txt("APPLE"));
        break;
      case 2:
        keys.push_back(num(0.1 + 0.2));
        break;  // equals 0.3 to 15 digits
      case 3:
        keys.push_back(i % 20 == 3 ? three : txt("0.3"));
        break;  // text that reads as a number
      case 4:
        keys.push_back(num(-0.0));
        break;
      case 5:
        keys.push_back(blank());
        break;
      case 6:
        keys.push_back(txt("ap*le"));
        break;
      case 7:
        keys.push_back(bl(true));
        break;
      case 8:
        keys.push_back(txt("\xC3\x84pfel"));
        break;
      default:
        keys.push_back(num(i));
        break;
    }
    values.push_back(i % 17 == 0 ? txt("skip") : num(i * 1.5));
  }
  const Arg k = col(keys), v = col(values),
            k2 = col(std::vector<Value>(keys.rbegin(), keys.rend()));
  const std::vector<Arg> criteria{
      T("apple"), N(0.3), T("0.3"),     N(0),      T("=0"),           T("ap*le"), T("ap~*le"),
      T(">5"),    T(""),  T("<>apple"), T("TRUE"), T("\xC3\xA4PFEL"), N(299),     T("nothing")};
  for (const Arg& c : criteria) {
    const std::vector<std::vector<Arg>> calls{{v, k, c}, {v, k, c, k2, T("<>0")}, {k, c, k2, c}};
    const char* names[] = {"SUMIFS", "AVERAGEIFS", "COUNTIFS", "MAXIFS", "MINIFS"};
    for (const char* name : names) {
      for (const auto& args : calls) {
        if (std::string(name) == "COUNTIFS" && &args != &calls[2]) continue;
        if (std::string(name) != "COUNTIFS" && &args == &calls[2]) continue;
        FixedCtx plain;
        SharingCtx shared;
        const FunctionSpec* spec = lookup(name);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(call(*spec, args, shared), call(*spec, args, plain))
            << name << " " << show(c.value);
      }
    }
    for (const char* name : {"SUMIF", "COUNTIF", "AVERAGEIF"}) {
      std::vector<Arg> args{k, c};
      if (std::string(name) != "COUNTIF") args.push_back(v);
      FixedCtx plain;
      SharingCtx shared;
      EXPECT_EQ(call(*lookup(name), args, shared), call(*lookup(name), args, plain))
          << name << " " << show(c.value);
    }
  }
  // The index really is used: the shared answer counts every matching case variant.
  SharingCtx shared;
  EXPECT_EQ(call(*lookup("COUNTIF"), std::vector<Arg>{k, T("apple")}, shared), num(60));
  EXPECT_EQ(call(*lookup("COUNTIF"), std::vector<Arg>{k, N(0.3)}, shared), num(60));
}

// A date in a criterion, and a text cell holding a date, are dates of the
// workbook's system: in a 1904 workbook "1/2/1904" is serial 1, not 1463,
// whether the cells are scanned or answered from the pass's index.
TEST(MathConditional, CriteriaDatesAreDatesOfTheWorkbooksSystem) {
  using cellwright_core::date::DateSystem;
  class Plain1904 : public FixedCtx {
   public:
    DateSystem date_system() const override { return DateSystem::D1904; }
  };
  class Sharing1904 : public SharingCtx {
   public:
    DateSystem date_system() const override { return DateSystem::D1904; }
  };
  std::vector<Value> days{txt("Day")};
  for (int i = 0; i < 100; ++i) days.push_back(num(i));
  days.push_back(num(1463));
  days.push_back(txt("1/2/1904"));
  const Arg db = col(days);
  const Arg d = col(std::vector<Value>(days.begin() + 1, days.end()));
  const Arg crit = RA(2, 1, {txt("Day"), txt("1/2/1904")});
  struct Case {
    const char* fn;
    std::vector<Arg> args;
    Value in1904, in1900;
  } cases[] = {
      {"SUMIF", {d, T("1/2/1904")}, num(1), num(1463)},
      {"COUNTIF", {d, T("<1/2/1904")}, num(1), num(100)},
      {"COUNTIF", {d, N(1)}, num(2), num(1)},
      {"COUNTIFS", {d, T("1/2/1904"), d, T("<>x")}, num(2), num(2)},
      {"SUMIFS", {d, d, T(">=1/2/1904"), d, T("<=1/5/1904")}, num(1 + 2 + 3 + 4), num(1463)},
      {"MAXIFS", {d, d, T("<1/10/1904")}, num(8), num(1463)},
      {"DSUM", {db, T("Day"), crit}, num(1), num(1463)},
  };
  for (const auto& c : cases) {
    Plain1904 plain;
    Sharing1904 shared;
    FixedCtx plain1900;
    SharingCtx shared1900;
    const FunctionSpec* spec = lookup(c.fn);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(call(*spec, c.args, plain), c.in1904) << c.fn << " 1904";
    EXPECT_EQ(call(*spec, c.args, shared), c.in1904) << c.fn << " 1904, shared";
    EXPECT_EQ(call(*spec, c.args, plain1900), c.in1900) << c.fn << " 1900";
    EXPECT_EQ(call(*spec, c.args, shared1900), c.in1900) << c.fn << " 1900, shared";
  }
}

// One pass asks many questions: a question asked again (in another spelling
// of the same criterion too) gets the first answer, and questions about other
// arrays, other criteria or another function never do.
TEST(MathConditional, RepeatedQuestionsInAPassGiveTheScannedAnswers) {
  std::vector<Value> keys, values, others;
  for (int i = 0; i < 200; ++i) {
    keys.push_back(i % 4 == 0   ? txt("Apple")
                   : i % 4 == 1 ? num(7)
                   : i % 4 == 2 ? txt("7")
                                : blank());
    values.push_back(i == 150 ? Value(CellError::Div0) : num(i));
    others.push_back(num(1000 - i));
  }
  const Arg k = col(keys), v = col(values), w = col(others), v_copy = col(values);
  // A range too small for an index: never remembered, always scanned.
  const Arg small = col(std::vector<Value>(values.begin(), values.begin() + 10));
  const Arg small_keys = col(std::vector<Value>(keys.begin(), keys.begin() + 10));
  const std::vector<Arg> criteria{T("apple"), T("APPLE"), T("=Apple"), N(7),    T("7"),
                                  T("=7"),    T(""),      T("<>7"),    T("ap*")};
  SharingCtx pass;
  for (int round = 0; round < 2; ++round) {
    for (const Arg& c : criteria) {
      const std::vector<std::pair<const char*, std::vector<Arg>>> calls{
          {"SUMIFS", {v, k, c}},
          {"SUMIFS", {w, k, c}},
          {"SUMIFS", {v_copy, k, c}},
          {"AVERAGEIFS", {w, k, c}},
          {"MAXIFS", {w, k, c}},
          {"MINIFS", {w, k, c}},
          {"SUMIFS", {w, k, c, k, c}},
          {"COUNTIFS", {k, c}},
          {"COUNTIFS", {k, c, k, T("<>7")}},
          {"SUMIFS", {small, small_keys, c}},
      };
      for (const auto& [name, args] : calls) {
        FixedCtx plain;
        EXPECT_EQ(call(*lookup(name), args, pass), call(*lookup(name), args, plain))
            << name << " " << show(c.value) << " round " << round;
      }
    }
  }
}

// A column typed cell by cell holds its own copy of every key, and so does
// each formula's criterion: a pass knows a criterion by its characters, so a
// copy made for one question and dropped after it answers the next copy's,
// while an empty text and the number 0, or the text "7" and the number 7,
// stay apart.
TEST(MathConditional, CriteriaAskedByCopiesOfTheirTextGetTheScannedAnswers) {
  std::vector<Value> keys, values, rows;
  const char* spelled[] = {"k0", "K0", "7", "", "k3"};
  for (int i = 0; i < 250; ++i) {
    keys.push_back(i % 6 == 5 ? num(i % 12 == 5 ? 7 : 0) : txt(spelled[i % 6]));
    values.push_back(num(i * 0.5));
    rows.push_back(i % 6 == 5 ? num(i % 12 == 5 ? 7 : 0) : txt(spelled[i % 6]));
    rows.push_back(num(i));
  }
  const Arg k = col(keys), v = col(values), table = RA(250, 2, rows);
  SharingCtx pass;
  for (int round = 0; round < 3; ++round) {
    for (const char* text : {"k0", "K0", "7", "", "k3", "k9"}) {
      for (const bool as_number : {false, true}) {
        if (as_number && std::string(text) != "7" && std::string(text) != "") continue;
        const auto criterion = [&] {
          return as_number ? N(std::string(text) == "7" ? 7 : 0) : T(text);
        };
        const std::vector<std::pair<const char*, std::vector<Arg>>> calls{
            {"SUMIFS", {v, k, criterion()}},
            {"COUNTIFS", {k, criterion()}},
            {"VLOOKUP", {criterion(), table, N(2), N(0)}},
        };
        for (const auto& [name, args] : calls) {
          FixedCtx plain;
          const Value want = call(*lookup(name), args, plain);
          EXPECT_EQ(call(*lookup(name), args, pass), want)
              << name << " \"" << text << "\"" << (as_number ? " as a number" : "") << " round "
              << round;
        }
      }
    }
  }
}

// The threads of a pass each ask through a SharedWork of their own in
// front of one they share: every answer must be the scan's, whichever thread
// built an index or remembered an answer first, and a criterion value asked
// again (one key's shared string, a number) must keep its own answer.
TEST(MathConditional, ThreadsBehindOneSharedWorkGetTheScannedAnswers) {
  const std::vector<Value> spelled{txt("k0"), txt("K1"), txt("12"), num(12), txt("k3"), blank()};
  std::vector<Value> keys, values, rows;
  for (int i = 0; i < 400; ++i) {
    keys.push_back(spelled[static_cast<std::size_t>(i * 7) % spelled.size()]);
    values.push_back(i == 333 ? Value(CellError::Div0) : num(i * 0.25));
    rows.push_back(spelled[static_cast<std::size_t>(i) % spelled.size()]);
    rows.push_back(num(i));
  }
  const Arg k = col(keys), v = col(values), table = RA(400, 2, rows);
  std::vector<Arg> criteria{T(">k0"), T("k*")};
  for (const Value& c : spelled) criteria.push_back(Arg{c, false});
  struct Question {
    const char* name;
    std::vector<Arg> args;
  };
  std::vector<Question> questions;
  for (const Arg& c : criteria) {
    questions.push_back({"SUMIFS", {v, k, c}});
    questions.push_back({"COUNTIFS", {k, c}});
    questions.push_back({"AVERAGEIFS", {v, k, c, k, T("<>k3")}});
    questions.push_back({"VLOOKUP", {c, table, N(2), N(0)}});
  }
  std::vector<Value> want;
  for (const auto& q : questions) {
    FixedCtx plain;
    want.push_back(call(*lookup(q.name), q.args, plain));
  }
  class FrontCtx : public FixedCtx {
   public:
    explicit FrontCtx(SharedWork& backing) : work(&backing) {}
    SharedWork* shared_work() override { return &work; }
    SharedWork work;
  };
  // Shared by the threads as a pass shares it: made for threads, with its locks.
  SharedWork backing{SharedWork::ForThreads{}};
  constexpr std::size_t kThreads = 4;
  // Each thread asks every question twice, starting at a place of its own.
  const auto asked = [&](std::size_t t, std::size_t n) { return (n + t * 5) % questions.size(); };
  std::vector<std::vector<Value>> got(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      FrontCtx ctx(backing);
      for (std::size_t n = 0; n < 2 * questions.size(); ++n) {
        const auto& q = questions[asked(t, n)];
        got[t].push_back(call(*lookup(q.name), q.args, ctx));
      }
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t t = 0; t < kThreads; ++t) {
    for (std::size_t n = 0; n < 2 * questions.size(); ++n)
      EXPECT_EQ(got[t][n], want[asked(t, n)]) << "thread " << t << ", question " << asked(t, n);
  }
}

}  // namespace math_conditional_test
}  // namespace cellwright_functions::testing
