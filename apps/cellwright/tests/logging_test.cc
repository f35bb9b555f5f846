/*
 * Checks the logging library from the filter inwards to the file: pattern matching, parsing of
 * filter specifications, line layout, and then whole loggers writing to a real folder. The logger
 * tests follow one path: a record passes the filter, goes to the descriptor given as standard
 * error, and is held in memory until attach_dir opens a file or no_file gives up on one. What
 * reached the disk or the pipe is read back and split into lines. The folder tests share a fixture
 * that names a scratch folder without creating it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plotvane_data/logging.h"

namespace fs = std::filesystem;
using namespace plotvane_data::logging;

namespace {

// Binary mode keeps sizes exact for the limit test. A file that cannot be opened also yields an
// empty string, so an empty result alone does not show that the file exists.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The newline ending the last record adds no empty element: "a\nb\n" gives two entries, so the
// size equals the number of lines written.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

}  // namespace

class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests running at the same time out of each other's
    // folders. The folder is only cleared here, not created, because some tests check that
    // attach_dir creates it or that nothing does.
    dir = fs::temp_directory_path() /
          ("cw-log-" + std::to_string(::getpid()) +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  void TearDown() override {
    ::close(devnull);
    fs::remove_all(dir);
  }
  fs::path dir;
  // Stands in for standard error so that the records do not clutter the test output. Loggers are
  // locals of the test bodies, so they are gone before TearDown closes it.
  int devnull = -1;
};

// A plain pattern covers the target itself and whatever follows a full "::", so neither "_x" nor a
// single ":" extends it. A trailing "*" turns it into a bare prefix test.
TEST(LogFilter, Matching) {
  struct Case {
    const char* pattern;
    const char* target;
    bool match;
  };
  for (const Case c : {Case{"plotvane_data", "plotvane_data", true},
                       Case{"plotvane_data", "plotvane_data::print", true},
                       Case{"plotvane_data", "plotvane_data_x", false},
                       Case{"plotvane_data*", "plotvane_data_x", true}, Case{"*", "anything", true},
                       Case{"plotvane_data::print", "plotvane_data", false},
                       Case{"plotvane_data", "plotvane_data:", false}})
    EXPECT_EQ(matches(c.pattern, c.target), c.match) << c.pattern << " " << c.target;
}

TEST(LogFilter, Specifications) {
  using L = Level;
  struct Case {
    const char* spec;
    L level;
    const char* target;
    bool pass;
  };
  // A target without a level means everything down to Trace for it, while targets that no entry
  // covers still pass at Error. When the same pattern is repeated, the later entry decides:
  // "a=info,a=error" rejects Info.
  const Case cases[] = {
      {"warn,cellwright*=info", L::Warn, "plotvane_data", true},
      {"warn,cellwright*=info", L::Info, "plotvane_data", false},
      {"warn,cellwright*=info", L::Info, "cellwright_engine::cmd", true},
      {"warn,cellwright*=info", L::Debug, "cellwright_engine::cmd", false},
      {"info,plotvane_data::print=off", L::Error, "plotvane_data::print", false},
      {"info,plotvane_data::print=off", L::Info, "plotvane_data::control_server", true},
      {"plotvane_data::print", L::Trace, "plotvane_data::print", true},
      {"plotvane_data::print", L::Warn, "plotvane_data", false},
      {"plotvane_data::print", L::Error, "plotvane_data", true},
      {"cellwright*=warn,cellwright_engine=debug", L::Debug, "cellwright_engine::pivot", true},
      {"cellwright*=warn,cellwright_engine=debug", L::Debug, "cellwright_ui", false},
      {" , =info, x=loud, ,WARN ", L::Warn, "x", true},
      {" , =info, x=loud, ,WARN ", L::Info, "x", false},
      {"off", L::Error, "a", false},
      {"a=info,a=error", L::Info, "a", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Filter::parse(c.spec).enabled(c.level, c.target), c.pass)
        << c.spec << " " << c.target;
  // The maximum is the most verbose level that any entry lets through, here Info from the second
  // entry although the general level is Warn.
  EXPECT_EQ(Filter::parse("warn,cellwright*=info").max_level(),
            static_cast<LevelFilter>(Level::Info));
  EXPECT_EQ(Filter::parse("off").max_level(), 0);
  const auto f = Filter::parse(" , =info, x=loud, ,WARN ");
  // Empty pieces, a missing target and an unknown level are skipped without failing the rest. The
  // bare "WARN" is read in any case and sets the general level, so it leaves no directive behind.
  EXPECT_TRUE(f.directives.empty());
}

TEST(LogLine, Format) {
  EXPECT_EQ(utc_time(0), "1970-01-01T00:00:00.000Z");
  // Times before the epoch are clamped to it.
  EXPECT_EQ(utc_time(-5), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(utc_time(1767225600123), "2026-01-01T00:00:00.123Z");
  // The level is padded to five characters, and a message that already ends in a newline does not
  // get another.
  EXPECT_EQ(format_line("T", Level::Info, "main", "plotvane_data", "hello\n"),
            "T INFO  [main] plotvane_data: hello\n");
  EXPECT_EQ(format_line("T", Level::Error, "control", "x", "a\n\n"), "T ERROR [control] x: a\n\n");
  EXPECT_EQ(thread_name(), "main");
  std::string named, unnamed;
  std::thread([&] {
    pthread_setname_np(pthread_self(), "print-submit");
    named = thread_name();
  }).join();
  std::thread([&] { unnamed = thread_name(); }).join();
  EXPECT_EQ(named, "print-submit");
  EXPECT_EQ(unnamed, "?");
}

// The first 512 records are kept and later ones only counted: 600 - 512 = 88. The Debug record is
// filtered before that count, or it would be 89. The file then holds 512 records, the notice and
// one later record, 514 lines.
TEST_F(LogFolder, EarlyRecordsMoveIntoTheFileWithTheDroppedCount) {
  AppLogger log(Filter::parse("info"), devnull);
  for (int i = 0; i < 600; ++i)
    log.log(Level::Info, "plotvane_data", "record " + std::to_string(i));
  log.log(Level::Debug, "plotvane_data", "filtered out");
  const auto attached = log.attach_dir(dir / "logs");
  ASSERT_TRUE(std::holds_alternative<fs::path>(attached));
  EXPECT_EQ(std::get<fs::path>(attached), dir / "logs" / "cellwright.log");
  log.log(Level::Warn, "plotvane_data::print", "after");
  const auto lines = lines_of(slurp(dir / "logs" / "cellwright.log"));
  ASSERT_EQ(lines.size(), 514u);
  EXPECT_TRUE(lines[0].ends_with(" INFO  [main] plotvane_data: record 0"));
  EXPECT_TRUE(lines[511].ends_with("record 511"));
  EXPECT_EQ(lines[512], "88 earlier log lines were dropped before the log file was opened");
  EXPECT_TRUE(lines[513].ends_with(" WARN  [main] plotvane_data::print: after"));
}

TEST_F(LogFolder, RotationKeepsTwoOlderFiles) {
  fs::create_directories(dir);
  // Each file has its own text so that the shifts can be told apart: "previous" moves to 1,
  // "before" to 2, and "oldest" is dropped.
  std::ofstream(dir / "cellwright.log") << "previous\n";
  std::ofstream(dir / "cellwright.1.log") << "before\n";
  std::ofstream(dir / "cellwright.2.log") << "oldest\n";
  AppLogger log(Filter::parse("warn"), devnull);
  ASSERT_TRUE(std::holds_alternative<fs::path>(log.attach_dir(dir)));
  EXPECT_EQ(slurp(dir / "cellwright.1.log"), "previous\n");
  EXPECT_EQ(slurp(dir / "cellwright.2.log"), "before\n");
  EXPECT_EQ(slurp(dir / "cellwright.log"), "");
  EXPECT_FALSE(fs::exists(dir / "cellwright.3.log"));
  // The log is the user's alone, the older runs' files too.
  for (const char* name : {"cellwright.log", "cellwright.1.log", "cellwright.2.log"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
    // The mask removes the file type bits, leaving permissions only. The older files were created
    // above with the default mode, so attaching must tighten existing files too.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  struct stat folder {};
  ASSERT_EQ(::stat(dir.c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

TEST_F(LogFolder, FileStopsAtItsLimit) {
  AppLogger log(Filter::parse("info"), devnull);
  ASSERT_TRUE(std::holds_alternative<fs::path>(log.attach_dir(dir)));
  const std::string chunk(1 << 16, 'x');
  // 300 chunks of 65536 bytes make 19660800, past the limit of 16777216. The 256th record would
  // cross it because of its prefix.
  for (int i = 0; i < 300; ++i) log.log(Level::Info, "t", chunk);
  const std::string file = slurp(dir / "cellwright.log");
  // The 100 bytes leave room for the closing notice but not for the 64 KiB record that would have
  // crossed the limit.
  EXPECT_LE(file.size(), kFileLimit + 100);
  EXPECT_TRUE(
      file.ends_with("log file reached 16777216 bytes; later records go to standard error only\n"));
  // Records after the notice reach standard error only.
  log.log(Level::Info, "t", "late");
  EXPECT_EQ(slurp(dir / "cellwright.log").size(), file.size());
}

TEST_F(LogFolder, FailedAttachAndNoFileStopKeeping) {
  // A regular file where a parent folder is needed makes creating "logs" below it fail, whatever
  // the user's rights.
  std::ofstream(dir.string() + "-file") << "x";
  AppLogger log(Filter::parse("info"), devnull);
  log.log(Level::Info, "t", "early");
  const auto failed = log.attach_dir(fs::path(dir.string() + "-file") / "logs");
  ASSERT_TRUE(std::holds_alternative<std::string>(failed));
  EXPECT_TRUE(std::get<std::string>(failed).starts_with(dir.string() + "-file/logs: "));
  // This file lies beside the fixture's folder, not in it, so TearDown would leave it behind.
  fs::remove(dir.string() + "-file");
  // Once decided, there is no way back to a file.
  AppLogger off(Filter::parse("info"), devnull);
  off.log(Level::Info, "t", "early");
  off.no_file();
  EXPECT_FALSE(fs::exists(dir));
}

// No file is attached or refused here, which shows that records go to standard error at once and
// do not wait for that decision. The three short messages fit in the pipe's buffer, so writing
// before anyone reads does not block.
TEST_F(LogFolder, StandardErrorGetsEveryAcceptedRecord) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  AppLogger log(Filter::parse(std::string(kDefaultSpec)), fds[1]);
  log.log(Level::Info, "plotvane_data", "not written");
  log.log(Level::Warn, "plotvane_data", "written");
  log.log(Level::Info, "cellwright_engine::cmd", "also written");
  ::close(fds[1]);
  std::string got;
  char buf[512];
  // Reading ends at end of file, which comes only because the write end was closed first; with it
  // open, read would wait forever.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  const auto lines = lines_of(got);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(" WARN  [main] plotvane_data: written"));
  EXPECT_TRUE(lines[1].ends_with(" INFO  [main] cellwright_engine::cmd: also written"));
  // The time differs on each run but its width is fixed, so comparing lengths checks the layout of
  // the whole line.
  EXPECT_EQ(lines[0].size(),
            std::string("2026-01-01T00:00:00.000Z WARN  [main] plotvane_data: written").size());
}
