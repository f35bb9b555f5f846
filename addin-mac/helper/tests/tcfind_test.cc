// "tcfind" reads only the saved copy in the add-in's folder, whatever path
// the request names, and refuses links and oversized files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace tcfind_test {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;

TEST(Tcfind, OnlyTheSavedCopyInTheAddInFolderIsRead) {
  const fs::path dir = fs::temp_directory_path() / ("plv-tcfind-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  h::protocol::Helper helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("id"); });
  helper.set_state_dir(dir);
  auto error = [&](const std::string& path) {
    auto r = helper.handle("tcfind\t1\t5 6\t" + path);
    EXPECT_EQ(r.index(), 1u) << path;
    return r.index() == 1 ? std::get<h::protocol::Error>(r) : h::protocol::Error{};
  };
  const std::string prefix = "could not read the presentation to convert the chart: ";
  // The copy is read, and found to be no deck.
  const h::protocol::Error missing_reader{"unreadable_deck",
                                          "not a zip file: no end of central directory"};

  EXPECT_EQ(error((dir / "tc-copy.pptx").string()),
            (h::protocol::Error{"save_copy", prefix + "tc-copy.pptx is not a file"}));
  { std::ofstream(dir / "tc-copy.pptx") << "PK"; }
  EXPECT_EQ(error((dir / "tc-copy.pptx").string()), missing_reader);
  EXPECT_EQ(error((dir / "sub" / ".." / "tc-copy.pptx").string()), missing_reader);
  for (const std::string& other :
       {std::string("/etc/passwd"), (dir / "other.pptx").string(), std::string("tc-copy.pptx")}) {
    EXPECT_EQ(error(other),
              (h::protocol::Error{"save_copy",
                                  prefix + "only tc-copy.pptx in the add-in's folder is read"}))
        << other;
  }
  // A link in the copy's place is not followed.
  fs::remove(dir / "tc-copy.pptx");
  fs::create_symlink("/etc/passwd", dir / "tc-copy.pptx");
  EXPECT_EQ(error((dir / "tc-copy.pptx").string()).code, "save_copy");
  fs::remove_all(dir);
}

}  // namespace tcfind_test
