// Hostile package folders of a release: the input's six parts (split at
// "\n--\n") become the folder's parts, each a file, a link to a private file
// or a FIFO as its first byte says. The reader takes files only, never what
// a link names, gives back exactly their bytes, and the project it builds
// from them either comes out or is refused with a line; never a crash or a
// hang.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plv_pptx_mac_helper/ppam.h"

namespace {

namespace fs = std::filesystem;
namespace ppam = plv_pptx_mac_helper::ppam;

constexpr const char* kNames[] = {"Plotvane.bas", "PROJECT",    "PROJECTwm",
                                  "dir.bin",      "Class1.bin", "base.ppam"};

struct PackageScratch {
  fs::path dir, folder, secret;
  PackageScratch() {
    std::string tmpl = (fs::temp_directory_path() / "plv-ppam-fuzz-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    folder = dir / "ppam";
    secret = dir / "secret";
    std::ofstream(secret) << "SECRET";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PackageScratch scratch;
  std::error_code ec;
  fs::remove_all(scratch.folder, ec);
  fs::create_directory(scratch.folder);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (int i = 0; i < 6; ++i) {
    const std::size_t cut = rest.find("\n--\n");
    parts.emplace_back(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 4);
  }
  int first_bad = -1;
  for (int i = 0; i < 6; ++i) {
    const fs::path at = scratch.folder / kNames[i];
    const unsigned kind = parts[i].empty() ? 0 : static_cast<unsigned char>(parts[i][0]) % 7;
    if (kind == 5) {
      fs::create_symlink(scratch.secret, at);
    } else if (kind == 6) {
      ::mkfifo(at.c_str(), 0600);
    } else {
      std::ofstream(at, std::ios::binary) << parts[i];
      continue;
    }
    if (first_bad < 0) first_bad = i;
  }
  auto read = ppam::read_folder(scratch.folder);
  if (first_bad >= 0) {
    if (read || read.error().rfind(std::string(kNames[first_bad]) + ": ", 0) != 0) std::abort();
    return 0;
  }
  if (!read) std::abort();
  const ppam::Folder& f = read.value();
  const std::string* got[] = {&f.module, &f.project, &f.project_wm, &f.dir, &f.class1, &f.base};
  for (int i = 0; i < 6; ++i)
    if (*got[i] != parts[i]) std::abort();
  auto project = ppam::vba_project(f, "/Users/me/plvmac.dylib");
  if (project ? project.value().empty() : project.error() != "the module is not ASCII")
    std::abort();
  return 0;
}
