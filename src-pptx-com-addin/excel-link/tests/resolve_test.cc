#include "plv_pptx_excel_link/resolve.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "plv_pptx_excel_link/watch.h"

namespace plv_pptx_excel_link::resolve {
namespace {

// Files as the test says they are: path → the link ids the workbook there holds.
struct FakeFiles : Files {
  std::map<std::string, std::set<std::string>> on_disk;
  bool exists(const std::string& path) override { return on_disk.count(path) > 0; }
  bool holds(const std::string& path, const std::string& id) override {
    auto it = on_disk.find(path);
    return it != on_disk.end() && it->second.count(id) > 0;
  }
};

link::Link sales_link() {
  link::Link l = link::Link::make("k1", "", "/Users/me/Data/Sales.xlsx", "S", "$A$1:$B$3",
                                  link::Orientation::Rows);
  l.relative_path = "..\\Data\\Sales.xlsx";
  l.fingerprint = "fnv64:0000000000000001";
  return l;
}

TEST(SourceResolution, SameIgnoresSlashKindAndAsciiCaseOnly) {
  EXPECT_TRUE(same("/Users/Me/Book.xlsx", "/users/me/book.XLSX"));
  EXPECT_TRUE(same("C:\\a\\b.xlsx", "C:/a/b.xlsx"));
  EXPECT_FALSE(same("/a/./b.xlsx", "/a/b.xlsx"));
  EXPECT_FALSE(same("/Ä.xlsx", "/ä.xlsx"));
}

TEST(SourceResolution, OpenWorkbooksFilesAndTheDeckFolder) {
  const link::Link l = sales_link();
  FakeFiles files;
  const OpenBook elsewhere{"/Users/me/Downloads/Sales (1).xlsx", {"k1"}, std::nullopt};
  const OpenBook other{"/tmp/Other.xlsx", {"k1"}, std::nullopt};

  // Two holders: nobody can say which.
  EXPECT_EQ(resolve(l, std::nullopt, {elsewhere, other}, files),
            Resolution(found::Ambiguous{{elsewhere.path, other.path}}));
  // One holder elsewhere while the stored file is gone: it moved.
  EXPECT_EQ(resolve(l, std::nullopt, {elsewhere}, files),
            Resolution(found::Open{elsewhere.path, true}));
  // The linked file itself is open.
  EXPECT_EQ(resolve(l, std::nullopt, {{"/users/me/data/SALES.xlsx", {"k1"}, std::nullopt}}, files),
            Resolution(found::Open{"/users/me/data/SALES.xlsx", false}));
  // The stored file still holds the link: it wins over an open copy.
  files.on_disk[l.path] = {"k1"};
  EXPECT_EQ(resolve(l, std::nullopt, {elsewhere}, files),
            Resolution(found::File{l.path, Step::Stored}));
  // Workbook ids tell copies apart.
  link::Link with_id = l;
  with_id.workbook_id = "wb-a";
  files.on_disk.clear();
  EXPECT_EQ(resolve(with_id, std::nullopt,
                    {{"/x/A.xlsx", {"k1"}, std::string("wb-a")},
                     {"/x/B.xlsx", {"k1"}, std::string("wb-b")}},
                    files),
            Resolution(found::Open{"/x/A.xlsx", true}));

  // The deck and its workbook moved together: the relative path finds it.
  files.on_disk["/Volumes/USB/Data/Sales.xlsx"] = {"k1"};
  EXPECT_EQ(resolve(l, std::string("/Volumes/USB/Decks"), {}, files),
            Resolution(found::File{"/Volumes/USB/Data/Sales.xlsx", Step::Relative}));
  // A copy beside the deck under the same name.
  files.on_disk.clear();
  files.on_disk["/Volumes/USB/Decks/Sales.xlsx"] = {"k1"};
  EXPECT_EQ(resolve(l, std::string("/Volumes/USB/Decks"), {}, files),
            Resolution(found::File{"/Volumes/USB/Decks/Sales.xlsx", Step::DeckFolder}));
  // Without the deck's folder only the stored path is tried.
  EXPECT_EQ(resolve(l, std::nullopt, {}, files), Resolution(found::Missing{}));
}

TEST(WatchMarks, MarksAndTheirTexts) {
  using watch::Mark;
  const link::Link l = sales_link();
  FakeFiles files;
  const auto never = [](const std::string&) { return false; };
  std::optional<std::string> fingerprint = l.fingerprint;
  const watch::Read read =
      [&](const watch::Source&) -> std::variant<std::optional<std::string>, xlsx::ReadError> {
    return fingerprint;
  };

  EXPECT_EQ(watch::mark(l, std::nullopt, {}, files, never, read),
            watch::Check(Mark{Mark::Kind::Missing, "Sales.xlsx"}));
  files.on_disk[l.path] = {};  // there, but without the link
  const watch::Check broken = watch::mark(l, std::nullopt, {}, files, never, read);
  EXPECT_EQ(std::get<Mark>(broken).text(),
            "Sales.xlsx no longer holds this chart's link (it was removed in Excel, or this is "
            "another file) \u00b7 "
            "Relink\u2026");
  files.on_disk[l.path] = {"k1"};
  EXPECT_EQ(watch::mark(l, std::nullopt, {}, files, never, read), watch::Check(watch::Current{}));
  fingerprint = "fnv64:0000000000000002";
  EXPECT_EQ(watch::mark(l, std::nullopt, {}, files, never, read),
            watch::Check(Mark{Mark::Kind::Update, {}}));
  fingerprint.reset();
  EXPECT_EQ(watch::mark(l, std::nullopt, {}, files, never, read), watch::Check(watch::Undecided{}));

  // An open copy while the source exists, unless the user said no to it.
  const OpenBook copy{"/Users/me/Downloads/Q3 (1).xlsx", {"k1"}, std::nullopt};
  const watch::Check open_copy = watch::mark(l, std::nullopt, {copy}, files, never, read);
  EXPECT_EQ(std::get<Mark>(open_copy).text(),
            "A copy of the source is open: Q3 (1).xlsx \u00b7 Update from it?");
  const auto declined = [&](const std::string& p) { return p == copy.path; };
  EXPECT_EQ(watch::mark(l, std::nullopt, {copy}, files, declined, read),
            watch::Check(watch::Undecided{}));

  const watch::Read unreadable =
      [](const watch::Source&) -> std::variant<std::optional<std::string>, xlsx::ReadError> {
    return xlsx::ReadError{xlsx::ReadError::Kind::Unreadable, "zip error"};
  };
  EXPECT_EQ(std::get<Mark>(watch::mark(l, std::nullopt, {}, files, never, unreadable)).text(),
            "Can't read Sales.xlsx: zip error \u00b7 Relink\u2026");
  EXPECT_EQ((Mark{Mark::Kind::Missing, "Q3.xlsx"}.text()),
            "Can't find Q3.xlsx \u00b7 Relink\u2026");
  EXPECT_EQ((xlsx::ReadError{xlsx::ReadError::Kind::RangeDeleted, {}}.message("Sales.xlsx")),
            "The linked range in Sales.xlsx was deleted.");
}

}  // namespace
}  // namespace plv_pptx_excel_link::resolve
