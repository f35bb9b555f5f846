// The ribbon modes and the end with PowerPoint, run as the real program in
// child processes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plv_pptx_mac_helper/exit_watch.h"
#include "plv_pptx_mac_helper/ribbon.h"

namespace ribbon_test {

namespace h = plv_pptx_mac_helper;

// Binary mode keeps the comparison with the golden text byte for byte. A file that can't be opened
// reads as an empty string.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the helper with the arguments; its exit status and standard output.
std::pair<int, std::string> run(const std::string& args) {
  // The shell splits the arguments at spaces, so "--ribbon-images /tmp/x" reaches the helper as
  // two. Its error output is dropped and can't mix into the text under test.
  const std::string cmd = std::string(PLV_HELPER_EXE) + " " + args + " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = ::pclose(p);
  // A helper ended by a signal gives -1, which no exit status can equal, so a crash is never taken
  // for success.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Ribbon, DescriptionMatchesItsGoldenText) {
  const auto [status, out] = run("--ribbon");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, read_file(std::string(PLV_TEST_DATA_DIR) + "/ribbon.xml"));
  // The program prints the document plus one line feed, and the golden file must hold that line
  // feed too.
  EXPECT_EQ(out, h::ribbon::document() + "\n");
  EXPECT_NE(out.find("id=\"plvInsertChartHome\""), std::string::npos);
  EXPECT_NE(out.find("id=\"plvInsertChart_BarCharts\" title=\"Bar Charts\""), std::string::npos);
  EXPECT_NE(out.find("id=\"plvInsertChart_LineCharts\""), std::string::npos);
  EXPECT_NE(out.find("id=\"plvInsertChart_Other\""), std::string::npos);
  EXPECT_NE(out.find("a chart's shapes act as ordinary shapes"), std::string::npos);
  // The apostrophe stays as it is, and the ampersands that escaping adds are not escaped again.
  EXPECT_EQ(h::ribbon::escape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d'");
}

TEST(Ribbon, ImagesAreTwentyPngsAtTheirSizes) {
  const auto dir = std::filesystem::temp_directory_path() / ("plv-ribbon-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // This creates the outer folder as well, which the two files written next need.
  std::filesystem::create_directories(dir / "keep");
  { std::ofstream(dir / "notes.txt") << "mine"; }
  { std::ofstream(dir / "plvType_line.png") << "stale"; }
  EXPECT_EQ(run("--ribbon-images " + dir.string()).first, 0);
  int pngs = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) pngs += e.path().extension() == ".png";
  // The stale plvType_line.png bears one of the ribbon's own names. Had it been left beside a full
  // new set under other names, the count would be 21.
  EXPECT_EQ(pngs, 20);
  // Only the ribbon's own pictures are replaced.
  EXPECT_EQ(read_file(dir / "notes.txt"), "mine");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "keep"));
  struct Size {
    const char* id;
    int w, h;
  };
  for (const Size& s : {Size{"plvType_stackedBar", 20, 16}, Size{"plvType_bubble", 20, 16},
                        Size{"plvConnectAiImage", 64, 64}, Size{"plvXlOpenImage", 32, 32}}) {
    const auto path = dir / (std::string(s.id) + ".png");
    cairo_surface_t* img = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a missing or broken file through the surface's status, not a null pointer, so
    // this must hold before the size and pixels are read.
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS) << s.id;
    EXPECT_EQ(cairo_image_surface_get_width(img), s.w) << s.id;
    EXPECT_EQ(cairo_image_surface_get_height(img), s.h) << s.id;
    // The artwork is drawn: some pixels are not transparent.
    cairo_surface_flush(img);
    const unsigned char* data = cairo_image_surface_get_data(img);
    int opaque = 0;
    // A pixel takes four bytes, with alpha in the fourth on a little-endian machine. The stride is
    // the row length in bytes, including any padding.
    for (int i = 0; i < cairo_image_surface_get_stride(img) * s.h; i += 4) opaque += data[i + 3] > 0;
    // More than a tenth of the pixels must show: for 20 by 16 that is more than 32 of 320.
    EXPECT_GT(opaque, s.w * s.h / 10) << s.id;
    cairo_surface_destroy(img);
  }
  std::filesystem::remove_all(dir);
}

// A run killed at any moment leaves all twenty pictures, each whole: old or
// new, never removed or cut off.
TEST(Ribbon, AKilledRunLeavesEveryPictureWhole) {
  const auto dir = std::filesystem::temp_directory_path() / ("plv-ribbon-kill-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // A complete set must exist before the first kill, or an early one would leave fewer than twenty
  // pictures through no fault of the replacing.
  ASSERT_TRUE(h::ribbon::write_images(dir).ok());
  // The delay before the kill grows from nothing in round 0 to 1,200,000 calls in round 4, so the
  // kills land at different points of the writing.
  for (int round = 0; round < 5; ++round) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[0]);
      (void)::write(go[1], "g", 1);
      // Many repeats keep the child writing until the kill arrives.
      for (int i = 0; i < 1000; ++i) (void)h::ribbon::write_images(dir);
      ::_exit(0);
    }
    ::close(go[1]);
    char c;
    // Blocks until the child is about to write pictures. If the child died first, the read returns
    // 0 instead of hanging, because the parent has closed its own writing end.
    ASSERT_EQ(::read(go[0], &c, 1), 1);
    ::close(go[0]);
    // Kill after a varying amount of our own work, not after a time.
    for (int spin = 0; spin < round * 300000; ++spin) (void)::getppid();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    int pngs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      // Files with other extensions are not counted, but an unfinished one named .png would fail
      // the decoding or the count.
      if (e.path().extension() != ".png") continue;
      ++pngs;
      cairo_surface_t* img = cairo_image_surface_create_from_png(e.path().c_str());
      EXPECT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS) << e.path() << " round " << round;
      cairo_surface_destroy(img);
    }
    EXPECT_EQ(pngs, 20) << "round " << round;
  }
  std::filesystem::remove_all(dir);
}

TEST(ExitWatch, TheHelperEndsWithPowerPoint) {
  EXPECT_EQ(h::exit_watch::parse_pid("123"), std::optional<std::int32_t>(123));
  // The last value is past the largest 32-bit number, 2147483647. Zero and negative numbers name
  // process groups in kill, not a single process.
  for (const char* bad : {"", "0", "-5", "12x", "99999999999"}) EXPECT_FALSE(h::exit_watch::parse_pid(bad)) << bad;
  EXPECT_TRUE(h::exit_watch::alive(::getpid()));
  EXPECT_TRUE(h::exit_watch::alive(1));  // not ours to signal: counts as alive

  const auto dir = std::filesystem::temp_directory_path() / ("plv-exit-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // A stand-in for PowerPoint, and the helper told to end with it.
  const pid_t powerpoint = ::fork();
  if (powerpoint == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string err = (dir / "err.txt").string();
  // The folder must exist before the second fork, since that child opens its log in it.
  std::filesystem::create_directories(dir);
  const pid_t helper = ::fork();
  if (helper == 0) {
    ::setenv("PLV_EXIT_WITH", std::to_string(powerpoint).c_str(), 1);
    // The redirection outlasts execl, so the helper's own messages land in the file read at the
    // end.
    std::freopen(err.c_str(), "w", stderr);
    const std::string sock = (dir / "helper.sock").string();
    ::execl(PLV_HELPER_EXE, PLV_HELPER_EXE, "--no-fonts", sock.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Wait until the helper listens, then end "PowerPoint".
  for (int i = 0; i < 200 && !std::filesystem::exists(dir / "helper.sock"); ++i) {
    // At most 200 waits of 50 ms, ten seconds in all.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "helper.sock"));
  int status = 0;
  // Without this check, a helper that had stopped by itself could pass for one that followed
  // PowerPoint.
  EXPECT_EQ(::waitpid(helper, &status, WNOHANG), 0);  // still running
  ::kill(powerpoint, SIGKILL);
  ::waitpid(powerpoint, &status, 0);
  // Within a second the helper has ended with status 0.
  pid_t ended = 0;
  for (int i = 0; i < 100 && ended == 0; ++i) {
    // Gives 0 while the helper runs and its process id once it has ended, which also stops the
    // loop.
    ended = ::waitpid(helper, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // FAIL returns from the test at once, so the helper is killed and reaped first.
  if (ended == 0) {
    ::kill(helper, SIGKILL);
    ::waitpid(helper, &status, 0);
    FAIL() << "the helper outlived PowerPoint";
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Read only after the helper has been reaped, when its log is complete.
  const std::string log = read_file(err);
  EXPECT_NE(log.find("PowerPoint ended; the helper ends with it\n"), std::string::npos) << log;
  std::filesystem::remove_all(dir);
}

}  // namespace ribbon_test
