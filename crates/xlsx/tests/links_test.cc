// Rebasing kept relative link targets when a workbook is saved into another folder.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cellwright_model/preserved.h"
#include "cellwright_xlsx/passthrough/links.h"

namespace links_test {

using cellwright_model::preserved::Preserved;
using cellwright_model::preserved::PreservedPart;
using cellwright_model::preserved::PreservedRel;
using cellwright_model::workbook::Workbook;
namespace pt = cellwright_xlsx::passthrough;

// Checks that a save into another folder rewrites relative external link targets so they still
// reach the same file. The helpers build a workbook holding one kept part, pass it to rebase_links
// and read the target back from the copy. An empty result means no copy was made, which the tests
// treat differently from a copy with the same target. The remaining cases cover what a copy shares
// with its source, and how folders are split and names encoded.
constexpr const char* kLinkType =
    "http://schemas.microsoft.com/office/2006/relationships/xlExternalLinkPath/externalLinkPath";

// The defaults give a link that qualifies for rebasing, so a test can spoil just the type or just
// the external flag. The id is the same for each link, which is why the tests pick relationships
// by position.
PreservedRel link(std::string target, std::string type = kLinkType, bool external = true) {
  return PreservedRel{"rId1", std::move(type), std::move(target), external};
}

// A workbook read from `from` whose one kept part carries `rels`.
Workbook book(std::optional<std::string> from, std::vector<PreservedRel> rels) {
  Workbook wb;
  wb.source_dir = std::move(from);
  auto kept = std::make_shared<Preserved>();
  PreservedPart part;
  part.name = "customXml/item1.xml";
  part.content_type = "application/xml";
  part.rels = std::move(rels);
  // The bytes sit behind a shared pointer, so a later comparison of the pointers can tell sharing
  // from an equal duplicate.
  part.data = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'<'});
  kept->parts.push_back(std::move(part));
  wb.kept = std::move(kept);
  return wb;
}

// The first relationship's target after a save into `to`; none when no copy is made.
std::optional<std::string> rebased(const std::string& from, const std::string& target,
                                   const std::string& to) {
  auto copy = pt::rebase_links(book(from, {link(target)}), to);
  if (!copy) return std::nullopt;
  return copy->kept->parts.at(0).rels.at(0).target;
}

struct Case {
  const char* from;
  const char* target;
  const char* to;
  std::optional<std::string> expected;  // none: no copy
};

TEST(RebaseLinks, RewritesRelativeTargetsForTheNewFolder) {
  // Targets resolve against the source folder, then drop the folders shared with the destination
  // and climb out of the rest. From /srv/books/docs, data/prices.xlsx saved into /srv/books/backup
  // shares /srv/books, so one ".." precedes docs/data/prices.xlsx. Absolute and empty targets, an
  // unchanged folder, and paths that climb to the root or past it give no copy.
  const Case cases[] = {
      {"/srv/books/docs", "data/prices.xlsx", "/srv/books/backup", "../docs/data/prices.xlsx"},
      {"/srv/books/docs", "../prices.xlsx", "/srv/books/docs/sub", "../../prices.xlsx"},
      {"/srv/books/docs", "prices.xlsx", "/srv/books/docs", std::nullopt},
      {"/srv/books/docs", "prices.xlsx", "/srv/books/./docs/x/..", std::nullopt},
      {"/srv/books/docs", "file:///x/y.xlsx", "/tmp", std::nullopt},
      {"/srv/books/docs", "C:\\books\\y.xlsx", "/tmp", std::nullopt},
      {"/srv/books/docs", "/abs/y.xlsx", "/tmp", std::nullopt},
      {"/srv/books/docs", "\\\\server\\share\\y.xlsx", "/tmp", std::nullopt},
      {"/srv/books/docs", "", "/tmp", std::nullopt},
      {"/srv/books/docs", "my%20file.xlsx", "/srv", "books/docs/my%20file.xlsx"},
      {"/srv/my docs", "a.xlsx", "/srv/other", "../my%20docs/a.xlsx"},
      {"/srv/books", "../../../a.xlsx", "/tmp", std::nullopt},
      {"/srv/books", "..", "/tmp", "../srv"},
      {"/srv", "../..", "/tmp", std::nullopt},
      {"/srv", "..", "/tmp", std::nullopt},
      {"/srv/books", ".", "/tmp", "../srv/books"},
      {"/srv/books", "sub\\a.xlsx", "/srv", "books/sub/a.xlsx"},
      {"/srv/books", "./x//a.xlsx", "/", "srv/books/x/a.xlsx"},
      {"/a", "b/c.xlsx", "/a/b", "c.xlsx"},
      // The file name is never taken for a shared folder.
      {"/a", "b", "/a/b", "../b"},
      // A decoded segment compares with the folder's own name; it is still written as given.
      {"/srv", "my%20docs/a.xlsx", "/srv/my docs", "a.xlsx"},
      {"/srv", "%FF/a.xlsx", "/srv/other", "../%FF/a.xlsx"},
      {"/", "a.xlsx", "/x", "../a.xlsx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rebased(c.from, c.target, c.to), c.expected)
        << c.from << " | " << c.target << " -> " << c.to;
  }
}

// Each call breaks one condition and meets the others, so a failure points to the condition at
// fault.
TEST(RebaseLinks, AnswersNothingWithoutKeptContentFoldersOrLinks) {
  Workbook plain;
  plain.source_dir = "/srv/books";
  EXPECT_FALSE(pt::rebase_links(plain, "/tmp"));
  EXPECT_FALSE(pt::rebase_links(book(std::nullopt, {link("a.xlsx")}), "/tmp"));
  EXPECT_FALSE(pt::rebase_links(book("relative/dir", {link("a.xlsx")}), "/tmp"));
  EXPECT_FALSE(pt::rebase_links(book("/srv", {link("a.xlsx")}), "tmp"));
  // Internal relationships and other kinds stay, even when they look like links.
  EXPECT_FALSE(pt::rebase_links(book("/srv", {link("a.xlsx", kLinkType, false)}), "/tmp"));
  // The front of the type does not matter: the last case here passes with a host and path unlike
  // those of kLinkType.
  EXPECT_FALSE(pt::rebase_links(
      book("/srv", {link("a.xlsx", "http://schemas.x/relationships/hyperlink")}), "/tmp"));
  // The kind compares without regard to ASCII case.
  EXPECT_TRUE(
      pt::rebase_links(book("/srv", {link("a.xlsx", "http://x/EXTERNALLINKPATH")}), "/tmp"));
}

TEST(RebaseLinks, ChangesOnlyTheKeptPartsOfACopy) {
  // The first link forces a copy to be made, which lets the second show that an absolute target
  // passes through it unchanged.
  Workbook wb = book("/srv/books/docs", {link("data/prices.xlsx"), link("file:///x.xlsx")});
  auto kept = std::make_shared<Preserved>(*wb.kept);
  // These links would qualify inside a part, so their unchanged targets show that the lists
  // outside the parts are not rebased.
  kept->rels.push_back(link("own.xlsx"));
  kept->package_rels.push_back(link("pkg.xlsx"));
  wb.kept = kept;
  auto sheet_kept = std::make_shared<Preserved>();
  sheet_kept->rels.push_back(link("sheet.xlsx"));
  wb.sheets.at(0)->kept = sheet_kept;

  auto copy = pt::rebase_links(wb, "/srv/books/backup");
  ASSERT_TRUE(copy);
  const auto& rels = copy->kept->parts.at(0).rels;
  EXPECT_EQ(rels.at(0).target, "../docs/data/prices.xlsx");
  EXPECT_EQ(rels.at(1).target, "file:///x.xlsx");
  EXPECT_EQ(copy->kept->rels.at(0).target, "own.xlsx");
  EXPECT_EQ(copy->kept->package_rels.at(0).target, "pkg.xlsx");
  // Compares pointers, so the sheet must share its kept record with the original, not hold an
  // equal one.
  EXPECT_EQ(copy->sheets.at(0)->kept, sheet_kept);
  // The part bytes are shared, the source folder kept; the original is untouched.
  EXPECT_EQ(copy->kept->parts.at(0).data, wb.kept->parts.at(0).data);
  EXPECT_EQ(copy->source_dir, wb.source_dir);
  EXPECT_EQ(wb.kept->parts.at(0).rels.at(0).target, "data/prices.xlsx");
  // A later save into yet another folder starts again from the folder it was read from.
  auto again = pt::rebase_links(wb, "/srv");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->kept->parts.at(0).rels.at(0).target, "books/docs/data/prices.xlsx");
}

TEST(RebaseLinks, FoldersAndEncodedNames) {
  EXPECT_EQ(pt::Folder::of("relative"), std::nullopt);
  EXPECT_EQ(pt::Folder::of(""), std::nullopt);
  // Empty and "." segments vanish and ".." removes c, leaving a, b and d.
  const auto f = pt::Folder::of("/a/./b//c/../d/");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->root, "/");
  EXPECT_EQ(f->components, (std::vector<std::string>{"a", "b", "d"}));
  // A folder's ".." at the root is absorbed, whereas a link target that climbs past the root is
  // refused.
  EXPECT_EQ(pt::Folder::of("/..")->components, std::vector<std::string>{});
  // A byte that is not valid UTF-8 becomes U+FFFD, written as EF BF BD.
  EXPECT_EQ(pt::Folder::of("/x\xFFy")->components, std::vector<std::string>{"x\xEF\xBF\xBDy"});

  EXPECT_EQ(pt::encode_name("my docs"), "my%20docs");
  EXPECT_EQ(pt::encode_name("a-._~!$&'()+,;=@Z9"), "a-._~!$&'()+,;=@Z9");
  // The percent sign is escaped too, so the input must be a plain name: encoding my%20docs would
  // turn its % into %25.
  EXPECT_EQ(pt::encode_name("50%#?/\\\"<>"), "50%25%23%3F%2F%5C%22%3C%3E");
  EXPECT_EQ(pt::encode_name("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(pt::encode_name(std::string("\x01\x7F", 2)), "%01%7F");
}

}  // namespace links_test
