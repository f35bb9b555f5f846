// Sheet and workbook protection and allow-edit ranges.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "cellwright_model/workbook.h"
#include "engine_fixture.h"

namespace protect_test {

using cellwright_model::password::Iterated;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

// The one refusal text that a missing or wrong password gets from the sheet, workbook and
// edit-range commands alike. The tests compare it whole, so a change of wording in one command
// shows here.
const std::string kWrong = "The password you supplied is not correct.";

// The iterated SHA-512 hash python3's hashlib computes for a password and a Base64 salt.
std::string python_hash(const std::string& password, const std::string& salt_b64) {
  // Both arguments sit between single quotes in the shell command, so neither may hold a single
  // quote; Base64 has none. The script hashes the salt followed by the password in UTF-16LE, then
  // hashes 100000 times more, appending the round number as four little-endian bytes.
  const std::string cmd =
      "python3 -c \"import hashlib,base64,sys,struct\n"
      "pw=sys.argv[1].encode('utf-16-le'); salt=base64.b64decode(sys.argv[2])\n"
      "h=hashlib.sha512(salt+pw).digest()\n"
      "for i in range(100000): h=hashlib.sha512(h+struct.pack('<I',i)).digest()\n"
      "print(base64.b64encode(h).decode())\" '" +
      password + "' '" + salt_b64 + "'";
  FILE* p = popen(cmd.c_str(), "r");
  // An empty result cannot equal the 88-character hash under test, so a shell that does not start
  // shows as a failed comparison.
  if (p == nullptr) return {};
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

struct Protect : engine_fixture::Book {
  const cellwright_model::sheet::Sheet& sh(std::size_t i = 0) { return *doc().workbook->sheet(i); }
  // The sheet must be protected with a password kept in the iterated form: the optionals are read
  // unchecked, and std::get throws for another form. The reference points into the current
  // workbook, so a caller that goes on editing needs a copy.
  const Iterated& iterated(std::size_t i) {
    return std::get<Iterated>(sh(i).protection->password->form);
  }
};

TEST_F(Protect, ProtectSheetSettingsAndRepeats) {
  ok(s, "review.protectSheet");
  ASSERT_TRUE(sh().protection.has_value());
  EXPECT_TRUE(sh().protection->select_locked);
  EXPECT_TRUE(sh().protection->select_unlocked);
  EXPECT_FALSE(sh().protection->sort);
  EXPECT_FALSE(sh().protection->password.has_value());
  // The valid `sort` comes before the bad `deleteRows`. The check after it that `sort` is still
  // false shows that a refused call applies none of its settings.
  EXPECT_EQ(fails(s, "review.protectSheet", R"({"sort":true,"deleteRows":"yes"})"),
            "invalid parameters for `review.protectSheet`: `deleteRows` must be true or false, not "
            "\"yes\"");  // a string is not a boolean
  EXPECT_FALSE(sh().protection->sort);
  // Protecting again is allowed while there is no password, and it replaces the settings.
  ok(s, "review.protectSheet", R"({"sort":true})");
  EXPECT_TRUE(sh().protection->sort);
  EXPECT_FALSE(sh().protection->delete_rows);
  ok(s, "review.protectSheet", R"({"password":"pw"})");
  // Once a password is set, even a repeat without parameters is refused, since it would replace
  // the protection without the password.
  EXPECT_EQ(fails(s, "review.protectSheet"),
            "The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA "
            "Unprotect Sheet).");
  // A password left out and one in the wrong case get the same answer, and the protection stays.
  EXPECT_EQ(fails(s, "review.unprotectSheet"), kWrong);
  EXPECT_EQ(fails(s, "review.unprotectSheet", R"({"password":"PW"})"), kWrong);
  EXPECT_TRUE(sh().protection.has_value());
  ok(s, "review.unprotectSheet", R"({"password":"pw"})");
  EXPECT_FALSE(sh().protection.has_value());
  // Unprotecting an unprotected sheet succeeds and changes nothing.
  const auto before = doc().workbook;
  ok(s, "review.unprotectSheet");
  // The serialized content is compared, not the pointer, so the command may install a new workbook
  // object as long as it holds the same.
  EXPECT_EQ(doc().workbook->serialize(), before->serialize());
  // The password never reaches the journal.
  for (const auto& e : s.journal) EXPECT_EQ(e.params.find("pw"), std::string::npos) << e.params;
}

// Two sheets get the same password, so a difference between their hashes can come from the salts
// alone. Python then recomputes both hashes independently.
TEST_F(Protect, HashesVerifyWithPythonAndSaltsDiffer) {
  ok(s, "home.insertSheet");
  ok(s, "review.protectSheet", R"({"sheet":0,"password":"s3cret"})");
  ok(s, "review.protectSheet", R"({"sheet":1,"password":"s3cret"})");
  const Iterated a = iterated(0), b = iterated(1);
  EXPECT_EQ(a.algorithm, "SHA-512");
  EXPECT_EQ(a.spin_count, 100000u);
  // 24 Base64 characters are what a 16-byte salt takes, and 88 are what the 64 bytes of SHA-512
  // take: 64 / 3 rounded up is 22 groups of four.
  EXPECT_EQ(a.salt.size(), 24u);
  EXPECT_EQ(a.hash.size(), 88u);
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.hash, b.hash);
  EXPECT_EQ(python_hash("s3cret", a.salt), a.hash);
  EXPECT_EQ(python_hash("s3cret", b.salt), b.hash);
}

TEST_F(Protect, WorkbookStructureToggles) {
  // Without `on` the command toggles, and the password given while turning it on is the one that
  // turning it off must match.
  EXPECT_EQ(ok(s, "review.protectWorkbook", R"({"password":"k"})"), Json::parse(R"({"on":true})"));
  EXPECT_TRUE(doc().workbook->protected_structure);
  const auto steps = doc().undo.size();
  // An explicit `on` equal to the present state does nothing: it asks for no password and adds no
  // undo step.
  EXPECT_EQ(ok(s, "review.protectWorkbook", R"({"on":true})"), Json::parse(R"({"on":true})"));
  EXPECT_EQ(doc().undo.size(), steps);
  EXPECT_EQ(fails(s, "review.protectWorkbook", R"({"password":"x"})"), kWrong);
  EXPECT_TRUE(doc().workbook->protected_structure);
  EXPECT_EQ(fails(s, "home.insertSheet"), "The workbook is protected and cannot be changed.");
  // The same call that turned protection on turns it off again, and the password goes with it.
  // Both directions carry the label "Protect Workbook" in the undo list.
  EXPECT_EQ(ok(s, "review.protectWorkbook", R"({"password":"k"})"), Json::parse(R"({"on":false})"));
  EXPECT_FALSE(doc().workbook->structure_password.has_value());
  EXPECT_EQ(doc().undo.back().label, "Protect Workbook");
}

TEST_F(Protect, AllowEditRanges) {
  // The answer to an action is the list of ranges after it, so the checks read the effect from the
  // answer and not from the sheet.
  auto list = [&](std::string_view params) { return ok(s, "review.allowEditRanges", params); };
  EXPECT_EQ(list("{}"), Json::array());
  list(R"({"action":"add","title":"range1","range":"A1"})");
  // No title is given, so the second range gets "Range2". Its range may hold several areas.
  Json r = list(R"({"action":"add","range":"B2:C4,E1"})");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1], Json::parse(
                      R"({"title":"Range2","range":"B2:C4,E1","password":false,"unlocked":true})"));
  // Titles are matched without regard to case, so RANGE1 collides with range1.
  EXPECT_EQ(
      fails(s, "review.allowEditRanges", R"({"action":"add","title":"RANGE1"})"),
      "invalid parameters for `review.allowEditRanges`: a range titled `RANGE1` already exists");
  EXPECT_EQ(fails(s, "review.allowEditRanges", R"({"action":"drop"})"),
            "invalid parameters for `review.allowEditRanges`: unknown action `drop`");
  EXPECT_EQ(fails(s, "review.allowEditRanges", R"({"action":"delete"})"),
            "invalid parameters for `review.allowEditRanges`: missing `title`");
  EXPECT_EQ(fails(s, "review.allowEditRanges", R"({"action":"delete","title":"nope"})"),
            "invalid parameters for `review.allowEditRanges`: no range titled `nope`");
  // The new title is trimmed. Setting a password locks the range at once, so `unlocked` turns
  // false although nobody had locked it.
  r = list(R"({"action":"modify","title":"range2","password":"open","newTitle":" Prices "})");
  EXPECT_EQ(r[1]["title"], "Prices");
  EXPECT_EQ(r[1]["password"], true);
  EXPECT_EQ(r[1]["unlocked"], false);
  ok(s, "review.protectSheet");
  EXPECT_EQ(fails(s, "review.allowEditRanges", R"({"action":"delete","title":"range1"})"),
            "Unprotect the sheet to change its edit ranges.");
  // B2 lies in Prices, which has a password, so the refusal names the range. D9 further down lies
  // in neither range and gets the general message of a protected sheet.
  EXPECT_EQ(fails(s, "cell.set", R"({"cell":"B2","input":"5"})"),
            "The range \"Prices\" needs its password before it can be changed (Review \xE2\x80\xBA "
            "Allow Edit Ranges).");
  ok(s, "cell.set", R"({"cell":"A1","input":"free"})");  // a range without a password
  EXPECT_EQ(
      fails(s, "review.allowEditRanges", R"({"action":"unlock","title":"prices","password":"x"})"),
      kWrong);
  // Unlocking lasts beyond the call: the edit of B2 that was refused above goes through next.
  r = list(R"({"action":"unlock","title":"prices","password":"open"})");
  EXPECT_EQ(r[1]["unlocked"], true);
  ok(s, "cell.set", R"({"cell":"B2","input":"5"})");
  EXPECT_EQ(fails(s, "cell.set", R"({"cell":"D9","input":"5"})"),
            "The cell or chart you're trying to change is on a protected sheet.");
  ok(s, "review.unprotectSheet");
  r = list(R"({"action":"modify","title":"prices","password":""})");
  EXPECT_EQ(r[1]["password"], false);
  r = list(R"({"action":"delete","title":"RANGE1"})");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["title"], "Prices");
}

}  // namespace protect_test
