/*
 * Checks the spelling commands at two levels. The fixture suites put text into cells and call the
 * review commands through a session, which reads one word list shared by the process, so the paths
 * must be set before a command loads it. The plain WordLists tests build lists of their own with
 * the reader and pass them to the check, lookup and suggestion functions, leaving the shared list
 * alone. Exact suggestions are expected only from the small test list; against the system
 * dictionary the tests check bounds and prefixes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cmd/spelling/spelling.h"
#include "engine_fixture.h"

namespace spelling_test {

using namespace cellwright_engine;
namespace sp = cellwright_engine::cmd::spelling;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

// The commands read the process-wide list, which is built once per process from the files
// named before its first use. ctest runs each suite in a process of its own, so each suite
// names its files first; a suite run after another in one process is skipped.
template <const char* const* Paths, std::size_t N>
struct ListedBook : Book {
  // Runs once before the suite's first test, ahead of any command that could load the list. The
  // result is kept because a refusal must skip each test of the suite, not just the first.
  static void SetUpTestSuite() { listed = sp::set_word_list_paths({Paths, Paths + N}); }
  void SetUp() override {
    // The skip macro returns from SetUp at once, so Book::SetUp does not run and the test body is
    // not entered.
    if (!listed) GTEST_SKIP() << "the word list of this process was built by another suite";
    Book::SetUp();
  }
  // Each instantiation of the template has its own flag, so one suite's refusal does not mark
  // another as refused.
  static inline bool listed = false;
};

// The array below keeps a pointer into this string's buffer, so the string must be defined first
// and stay unchanged while tests run.
inline const std::string kShippedPath = std::string(PLV_TEST_DATA_DIR) + "/spelling_words.txt";
inline const char* const kShipped[] = {kShippedPath.c_str()};
inline const char* const kDebian[] = {"/usr/share/dict/american-english"};
inline const char* const kNowhere[] = {"/nonexistent/words", "/nonexistent/american-english"};

using Spelling = ListedBook<kShipped, 1>;
using DebianSpelling = ListedBook<kDebian, 1>;
using NoDictionary = ListedBook<kNowhere, 2>;

// Of all these words only "Teh" and "teh" are reported. The all-capitals "TEH" passes, and the
// "tehx" that a formula produces is not reported. Suggestions take the case of the word's first
// letter, so the same five come back once as "Tea" and once as "tea". Digits split a word and
// enclosing quotes fall away, while the apostrophe inside "don't" stays.
TEST_F(Spelling, IssuesSuggestionsAndAcceptedForms) {
  set("A1", "Teh boxes and parties of John's");
  set("A2", "teh TEH café abc123def 'word' don't runs");
  set("A3", "=\"tehx\"");
  auto r = ok(s, "review.spelling");
  EXPECT_EQ(r["done"], false);
  const Json& issues = r["issues"];
  ASSERT_EQ(issues.size(), 2u) << issues.dump();
  EXPECT_EQ(issues[0]["cell"], "A1");
  EXPECT_EQ(issues[0]["word"], "Teh");
  EXPECT_EQ(issues[0]["suggestions"], Json::parse(R"(["Tea","Tech","Tee","Ten","The"])"));
  EXPECT_EQ(issues[1]["word"], "teh");
  EXPECT_EQ(issues[1]["suggestions"], Json::parse(R"(["tea","tech","tee","ten","the"])"));
  EXPECT_EQ(sp::words_of("abc123def 'word' don't"),
            (std::vector<std::string>{"abc", "def", "word", "don't"}));
}

// Words are compared without regard to case but stored as first typed: adding "Zorblax" after
// "zORBLAX" leaves one entry, and that entry accepts the cell's "Zorblax".
TEST_F(Spelling, UserDictionaryAndStopAfterFiveHundred) {
  set("A1", "Zorblax");
  ok(s, "review.addToDictionary", R"({"word":"zORBLAX"})");
  ok(s, "review.addToDictionary", R"({"word":"Zorblax"})");
  EXPECT_EQ(s.prefs.user_dictionary, (std::vector<std::string>{"zORBLAX"}));
  EXPECT_EQ(ok(s, "review.spelling"), Json::parse(R"({"done":true,"issues":[]})"));
  EXPECT_EQ(fails(s, "review.addToDictionary"),
            "invalid parameters for `review.addToDictionary`: missing `word`");
  // 300 rows of two unknown words make 600 possible issues, so exactly 500 shows that the check
  // stopped at its limit and did not run out of text.
  Json rows = Json::array();
  for (int i = 0; i < 300; ++i) rows.push_back(Json::array({"qzx qzy"}));
  ok(s, "range.setValues", Json{{"range", "B1"}, {"values", rows}}.dump());
  auto r = ok(s, "review.spelling", R"({"range":"B1:B300"})");
  EXPECT_EQ(r["issues"].size(), 500u);
  EXPECT_EQ(r["done"], false);
}

// Matching is by exact case. The single change replaces just the first "teh" of A1, which leaves
// one there and one in A2 for the change of all, hence 2; the capitalised "Teh" stays. However
// many cells a change touches, it adds one undo step and one journal entry under its own command
// id.
TEST_F(Spelling, ChangeOneCellOrAllIsOneUndoStep) {
  set("A1", "teh cat teh");
  set("A2", "Teh teh");
  const std::size_t undo = doc().undo.size();
  const std::size_t journal = s.journal.size();
  ok(s, "review.changeSpelling", R"({"cell":"A1","word":"teh","to":"the"})");
  EXPECT_EQ(sheet().value(0, 0).display(), "the cat teh");
  EXPECT_EQ(doc().undo.size(), undo + 1);
  EXPECT_EQ(s.journal.size(), journal + 1);
  EXPECT_EQ(s.journal.back().id, "review.changeSpelling");
  auto all = ok(s, "review.changeSpelling", R"({"word":"teh","to":"the","all":true})");
  EXPECT_EQ(all["replaced"], 2);
  EXPECT_EQ(sheet().value(1, 0).display(), "Teh the");
  EXPECT_EQ(doc().undo.size(), undo + 2);
  ASSERT_EQ(s.journal.size(), journal + 2);
  EXPECT_EQ(s.journal.back().id, "review.changeSpelling");
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().value(1, 0).display(), "Teh teh");
  EXPECT_EQ(fails(s, "review.changeSpelling", R"({"word":"a","to":"b"})"),
            "invalid parameters for `review.changeSpelling`: missing `cell`");
  // Both `to` and `cell` are absent here, and `to` is the one reported.
  EXPECT_EQ(fails(s, "review.changeSpelling", R"({"word":"a"})"),
            "invalid parameters for `review.changeSpelling`: missing `to`");
}

// The answers are list words that share the first three letters of the word asked for, without the
// word itself. "ox" is shorter than that prefix and gives an empty array, not an error.
TEST_F(Spelling, Thesaurus) {
  EXPECT_EQ(ok(s, "review.thesaurus", R"({"word":"happy"})"),
            Json::parse(R"(["hapless","haply","happen","happier","happily","happiness"])"));
  EXPECT_EQ(ok(s, "review.thesaurus", R"({"word":"ox"})"), Json::array());
}

TEST(WordLists, MissingBinaryHugeAndDebian) {
  // An unreadable path yields an empty list without an error; it is the check that turns an empty
  // list into the message for the user.
  const sp::WordList none = sp::read_word_list({"/nonexistent/words"});
  EXPECT_TRUE(none.words.empty());
  cellwright_model::sheet::Sheet sheet("S");
  auto r = sp::check(none, {}, sheet, cellwright_core::addr::RangeRef());
  ASSERT_TRUE(std::holds_alternative<EngineError>(r));
  EXPECT_EQ(std::get<EngineError>(r).message,
            "No dictionary is available on this system (Cellwright uses the system word list).");

  // Named for this process: test runs of other build folders share the temp folder.
  const std::string own = testing::TempDir() + "/spelling_" + std::to_string(::getpid());
  const std::string bin = own + "_binary.txt";
  {
    std::FILE* f = std::fopen(bin.c_str(), "wb");
    // The bytes 0xff and 0xfe cannot occur in UTF-8. The valid line "ok" before them shows that
    // the whole file is rejected, not only its bad line.
    const unsigned char bytes[] = {'o', 'k', '\n', 0xff, 0xfe, '\n'};
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
  }
  const std::string big = own + "_big.txt";
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    const std::string line(1 << 20, 'x');
    for (int i = 0; i < 80; ++i) std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
  // A list that is not UTF-8 is passed over in favour of the next one.
  const sp::WordList next = sp::read_word_list({bin, kShipped[0]});
  EXPECT_TRUE(next.contains("happy"));
  EXPECT_FALSE(next.contains("ok"));
  const sp::WordList huge = sp::read_word_list({big});
  // The 80 lines are identical and duplicates count once, so one entry is the most that can
  // remain.
  EXPECT_LE(huge.words.size(), 1u);
  std::remove(bin.c_str());
  std::remove(big.c_str());

  const sp::WordList debian = sp::read_word_list({"/usr/share/dict/american-english"});
  ASSERT_GT(debian.words.size(), 50000u) << "wamerican is not installed";
  EXPECT_TRUE(sp::spelled_right(debian, {}, "boxes"));
  EXPECT_TRUE(sp::spelled_right(debian, {}, "parties"));
  EXPECT_TRUE(sp::spelled_right(debian, {}, "Spreadsheet") ||
              sp::spelled_right(debian, {}, "sheet"));
  EXPECT_FALSE(sp::spelled_right(debian, {}, "qzxv"));
  const auto sugg = sp::suggestions(debian, "Teh");
  EXPECT_FALSE(sugg.empty());
  // The cast matters because isupper is undefined for a negative char, which a non-ASCII byte can
  // be.
  for (const auto& w : sugg) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(w[0]))) << w;
  EXPECT_TRUE(sp::suggestions(debian, std::string(65, 'a')).empty());
}

TEST(WordLists, OneSuffixIsStrippedFromAStemOfThreeBytes) {
  const sp::WordList list = sp::read_word_list({kShipped[0]});
  struct Case {
    const char* word;
    bool right;
  };
  // "catses" fails because taking off "es" leaves "cats", which would need a second strip. "ies"
  // fails because no stem remains. "dogly" passes as "dog" plus a suffix: the rule does not ask
  // whether the result is a real word.
  const std::vector<Case> cases = {
      {"boxes", true},    {"parties", true}, {"John's", true}, {"runs", true},
      {"running", false}, {"runner", false}, {"happen", true}, {"happens", true},
      {"happened", true}, {"ABC", true},     {"cats", true},   {"catses", false},
      {"dogly", true},    {"ies", false},    {"worlds", true}, {"Hello", true},
  };
  for (const auto& c : cases) EXPECT_EQ(sp::spelled_right(list, {}, c.word), c.right) << c.word;
  EXPECT_TRUE(sp::spelled_right(list, {"Running"}, "running"));
}

TEST(WordLists, ALineCutByTheByteBoundIsDropped) {
  // 63 lines of 1 MiB of "x", then a line of two-byte letters that the bound cuts in the
  // middle of a letter: the list keeps the complete lines.
  const std::string path = testing::TempDir() + "/spelling_cut.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // With their newlines the 63 lines take 66,060,351 bytes and the accented line adds 1,200,000,
    // so the bound has to fall between those totals. To split a letter it must leave an odd number
    // of bytes: 64 MiB, for example, would leave 1,048,513.
    const std::string line(std::size_t{1} << 20, 'x');
    for (int i = 0; i < 63; ++i) std::fputs((line + "\n").c_str(), f);
    std::string wide;
    for (int i = 0; i < 600000; ++i) wide += "\xC3\xA9";
    std::fputs((wide + "\n").c_str(), f);
    std::fclose(f);
  }
  const sp::WordList cut = sp::read_word_list({path});
  EXPECT_EQ(cut.words.size(), 1u);
  EXPECT_TRUE(cut.contains(std::string(std::size_t{1} << 20, 'x')));
  std::remove(path.c_str());
}

TEST_F(DebianSpelling, ACheckThroughTheSessionOnDebiansList) {
  // Asserted first, so a missing dictionary shows up as such and not as puzzling spelling results
  // further down.
  ASSERT_GT(sp::system_words().words.size(), 50000u) << "wamerican is not installed";
  set("A1", "The quick brown fox jumps over teh lazy dogs");
  set("A2", "Boxes, parties and running NASA");
  auto r = ok(s, "review.spelling");
  ASSERT_EQ(r["issues"].size(), 1u) << r.dump();
  EXPECT_EQ(r["issues"][0]["cell"], "A1");
  EXPECT_EQ(r["issues"][0]["word"], "teh");
  const Json& sugg = r["issues"][0]["suggestions"];
  EXPECT_GE(sugg.size(), 1u);
  EXPECT_LE(sugg.size(), 6u);
  EXPECT_FALSE(r["done"]);
  for (const auto& w : ok(s, "review.thesaurus", R"({"word":"happy"})"))
    EXPECT_EQ(w.get<std::string>().substr(0, 3), "hap");
}

// With neither path readable the two commands differ: the check reports an error, while the
// thesaurus succeeds with an empty array.
TEST_F(NoDictionary, CheckFailsAndTheThesaurusIsEmpty) {
  set("A1", "teh");
  EXPECT_EQ(fails(s, "review.spelling"),
            "No dictionary is available on this system (Cellwright uses the system word list).");
  EXPECT_EQ(ok(s, "review.thesaurus", R"({"word":"happy"})"), Json::array());
}

}  // namespace spelling_test
