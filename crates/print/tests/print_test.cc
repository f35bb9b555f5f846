/*
 * Checks the printing code at two levels: the functions that parse lpstat text, build lp arguments
 * and clean lp's message are called directly, while printers() and submit() start real child
 * processes. For the latter, the fixture puts a fresh folder at the front of PATH, so a shell
 * script written there is found before an installed command. The scripts save what they received
 * in that folder, and the tests read it back once the call has returned. PATH belongs to the whole
 * process, so TearDown must put it back before the next test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellwright_print/print.h"

namespace fs = std::filesystem;
using namespace cellwright_print;

namespace {

// Binary mode keeps every byte for the document comparison. A missing file reads as an empty
// string, so a fake that never ran shows up as a mismatch.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// A folder first on the search path holding recording fakes of `lpstat` and `lp`.
class FakeSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test runs in parallel processes from sharing recordings.
    dir = fs::temp_directory_path() /
          ("cw-print-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, and a leftover .argv file would be appended to, not replaced.
    fs::remove_all(dir);
    fs::create_directories(dir);
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(dir);
  }
  void script(const std::string& name, const std::string& body) {
    const fs::path p = dir / name;
    // The temporary stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when it is executed.
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all);
  }
  // A fake that records its arguments (one a line), a few variables and its input.
  void recording(const std::string& name, const std::string& answer) {
    // Arguments are appended across calls, while variables and input keep the last call only. The
    // cat returns once the caller closes the pipe, so the answer comes after the whole document
    // and its last command sets the exit status. The paths sit in single quotes and must contain
    // none themselves.
    script(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                     (dir / (name + ".argv")).string() + "'\necho \"$LC_ALL|$LANG|$SOFTWARE\" > '" +
                     (dir / (name + ".env")).string() + "'\ncat > '" +
                     (dir / (name + ".stdin")).string() + "'\n" + answer);
  }
  fs::path dir;
  std::string old_path;
};

TEST(PrinterText, ReadsPrintersAndTheDefault) {
  const std::string text =
      "printer Office is idle.  enabled since Mon 01 Jan 2024\r\n"
      "printer Lab now printing Lab-12.\n"
      "printer \n"
      " printer Indented is not a printer line\n"
      "system default destination: Office  \n";
  EXPECT_EQ(default_destination(text), "Office");
  // The nameless "printer " line and the indented one yield no entry.
  EXPECT_EQ(parse_lpstat(text), (std::vector<Printer>{{"Office", true}, {"Lab", false}}));
  EXPECT_EQ(parse_lpstat("printer Office is idle.\nno system default destination\n"),
            (std::vector<Printer>{{"Office", false}}));
  EXPECT_EQ(default_destination("System default destination: X\n"), std::nullopt);
  // Repeated lines are kept as they come; nothing is merged at this stage.
  EXPECT_EQ(parse_lpstat("printer A idle\nprinter A idle\n").size(), 2u);
}

TEST(PrinterText, AddsDestinationsOnlyTheSecondRunLists) {
  const std::string printers = "printer A is idle.\nsystem default destination: B\n";
  // " A " is trimmed and already known, so it is not added twice. B has no printer line, yet it
  // still gets the default mark from the first text.
  EXPECT_EQ(printers_parsed(printers, std::string_view(" A \n\nB\r\nC\n")),
            (std::vector<Printer>{{"A", false}, {"B", true}, {"C", false}}));
  // Without a second list, B stays out although it is named as the default.
  EXPECT_EQ(printers_parsed(printers, std::nullopt), (std::vector<Printer>{{"A", false}}));
}

TEST(LpArgs, DefaultsAndBounds) {
  EXPECT_EQ(lp_args(Job{}), (std::vector<std::string>{"-n", "1", "-t", "Cellwright", "-o",
                                                      "collate=true", "-o", "fit-to-page=false"}));
  struct Case {
    std::uint32_t copies;
    const char* sent;
  };
  // Copies are held to 1 through 999, so 0 is sent as 1 and 1500 as 999.
  for (const Case c : {Case{0, "1"}, Case{1, "1"}, Case{999, "999"}, Case{1500, "999"}}) {
    Job j;
    j.copies = c.copies;
    // Index 1 is the count only because a job without a printer has no leading -d pair.
    EXPECT_EQ(lp_args(j)[1], c.sent) << c.copies;
  }
  Job j;
  j.printer = "Office";
  j.collate = false;
  j.sides = Sides::ShortEdge;
  j.grayscale = true;
  j.fit_to_page = true;
  // Only media=A4 and duplex=ok come through, in this order. A space, a quote or nothing in the
  // value drops the option, as does a slash or a 65-character key.
  j.options = {
      {"media", "A4"}, {"Duplex", "None"},          {"a", "b c"},    {"k", ""}, {"x/y", "1"},
      {"q", "\"v\""},  {std::string(65, 'k'), "1"}, {"duplex", "ok"}};
  EXPECT_EQ(lp_args(j), (std::vector<std::string>{
                            "-d", "Office", "-n", "1", "-t", "Cellwright", "-o", "collate=false",
                            "-o", "sides=two-sided-short-edge", "-o", "print-color-mode=monochrome",
                            "-o", "print-scaling=auto-fit", "-o", "media=A4", "-o", "duplex=ok"}));
  j.sides = Sides::OneSided;
  EXPECT_EQ(lp_args(j)[9], "sides=one-sided");
  j.sides = Sides::LongEdge;
  EXPECT_EQ(lp_args(j)[9], "sides=two-sided-long-edge");
}

TEST(LpOutput, MessageDropsTheFileCount) {
  EXPECT_EQ(job_message("request id is Office-7 (0 file(s))\n"), "request id is Office-7");
  EXPECT_EQ(job_message("  (0 file(s))"), "");
  EXPECT_EQ(job_message("request id is X-1\n"), "request id is X-1");
  // The lone byte 0xFF is not valid UTF-8 and becomes U+FFFD, three bytes long.
  EXPECT_EQ(job_message("bad \xff byte"), "bad \xEF\xBF\xBD byte");
}

TEST_F(FakeSpooler, DiscoveryRunsBothLpstatPassesInTheCLocale) {
  script("lpstat", "echo \"$LC_ALL|$LANG|$SOFTWARE|$*\" >> '" + (dir / "calls").string() +
                       "'\ncase \"$1\" in -p) printf 'printer Office is idle.\\nsystem default "
                       "destination: Office\\n';;"
                       " -e) printf 'Office\\nRemote\\n';; esac\n");
  EXPECT_EQ(printers(), (std::vector<Printer>{{"Office", true}, {"Remote", false}}));
  // The C locale matters because the parser matches English wording.
  EXPECT_EQ(slurp(dir / "calls"), "C|C|Cellwright|-p -d\nC|C|Cellwright|-e\n");
}

TEST_F(FakeSpooler, DiscoveryWithoutLpstatFindsNothing) {
  ::setenv("PATH", dir.c_str(), 1);
  EXPECT_TRUE(printers().empty());
}

TEST_F(FakeSpooler, SubmitFeedsTheDocumentAndReportsTheRequest) {
  recording("lp", "echo 'request id is Office-12 (0 file(s))'\n");
  std::vector<std::uint8_t> doc(300000);
  // As 7 is odd, the pattern runs through all 256 byte values, zero and newline included; i = 37
  // gives 259, stored as 3.
  for (std::size_t i = 0; i < doc.size(); ++i) doc[i] = static_cast<std::uint8_t>(i * 7);
  Job job;
  job.printer = "Office";
  job.copies = 2;
  const auto r = submit(doc, job);
  ASSERT_TRUE(std::holds_alternative<Submitted>(r)) << std::get<std::string>(r);
  EXPECT_EQ(std::get<Submitted>(r).message, "request id is Office-12");
  // Since the fake appends, an exact match also proves that lp ran once.
  EXPECT_EQ(slurp(dir / "lp.argv"),
            "-d\nOffice\n-n\n2\n-t\nCellwright\n-o\ncollate=true\n-o\nfit-to-page=false\n");
  EXPECT_EQ(slurp(dir / "lp.stdin"), std::string(doc.begin(), doc.end()));
}

TEST_F(FakeSpooler, SubmitFailures) {
  struct Case {
    const char* answer;
    const char* error;
  };
  for (const Case c :
       {Case{"cat >/dev/null; echo '  lp: The printer or class does not exist.  ' >&2; exit 1\n",
             "lp: The printer or class does not exist."},
        Case{"cat >/dev/null; exit 1\n", "the print job was refused"},
        // A spooler that stops reading at once must not take the caller down.
        Case{"exit 3\n", "the print job was refused"}}) {
    script("lp", c.answer);
    // One MiB exceeds a default Linux pipe buffer, so with "exit 3" the write meets a closed pipe,
    // whose SIGPIPE would by default end the test process.
    const std::vector<std::uint8_t> doc(1 << 20, 'x');
    const auto r = submit(doc, Job{});
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.answer;
    EXPECT_EQ(std::get<std::string>(r), c.error);
  }
  ::setenv("PATH", dir.c_str(), 1);
  fs::remove(dir / "lp");
  const auto r = submit(std::vector<std::uint8_t>{1}, Job{});
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_TRUE(std::get<std::string>(r).starts_with("the print spooler is not available: "));
}

TEST_F(FakeSpooler, ASpoolerThatReadsNothingButSucceedsIsAWriteFailure) {
  // Closing stdin first makes the write fail while the script lives on and exits with 0, so
  // neither the status nor the request id may count as success.
  script("lp", "exec 0<&-; sleep 0.2; echo 'request id is P-1 (0 file(s))'\n");
  const std::vector<std::uint8_t> doc(4 << 20, 'x');
  const auto r = submit(doc, Job{});
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_TRUE(
      std::get<std::string>(r).starts_with("the print job could not be sent to the spooler: "))
      << std::get<std::string>(r);
}
