/*
 * Builds a PowerPoint add-in package from a folder of release parts. read_folder loads the parts
 * into memory, vba_project fills the library path into the module text and packs the parts as a
 * compound file, and make has zip add that file to a copy of the base package. Both reading and
 * packing finish before anything is written, so a part that fails leaves the disk as it was. The
 * package is assembled under temporary names beside the destination and renamed into place last.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "plv_base/atomic_file.h"
#include "plv_base/read_file.h"
#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/ppam.h"

namespace plv_pptx_mac_helper::ppam {
namespace fs = std::filesystem;
namespace {

// The release's VBA parts are a few kilobytes; the base package a few
// hundred. Anything far larger is no part of a release.
constexpr std::size_t kMaxPart = 64u << 20;

// The search resumes after the inserted text, so a replacement that holds the pattern is not
// expanded again. The pattern must not be empty: it would match everywhere and the loop would not
// end.
void replace_all(std::string& s, std::string_view what, std::string_view with) {
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

plv_base::Result<Folder, std::string> read_folder(const fs::path& source_folder) {
  // The folder and every part in it are read without following a link: a release's files are
  // never links, and one would carry another file of this Mac (one only its owner may read)
  // into the package.
  const int dir = ::open(source_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0)
    return plv_base::fail(source_folder.filename().string() + ": " +
                          (errno == ELOOP || errno == ENOTDIR
                               ? std::string("not a folder of its own")
                               : std::strerror(errno)));
  Folder folder;
  std::string failed;
  const std::pair<const char*, std::string*> parts[] = {
      {"Plotvane.bas", &folder.module},  {"PROJECT", &folder.project},
      {"PROJECTwm", &folder.project_wm}, {"dir.bin", &folder.dir},
      {"Class1.bin", &folder.class1},    {"base.ppam", &folder.base}};
  for (const auto& [name, part] : parts) {
    auto bytes = plv_base::read_file_in(dir, name, kMaxPart);
    if (!bytes) {
      // Kept and not returned at once, so that the one close after the loop runs on failure too.
      failed = std::string(name) + ": " + bytes.error().message;
      break;
    }
    *part = std::move(bytes).value();
  }
  ::close(dir);
  if (!failed.empty()) return plv_base::fail(failed);
  return folder;
}

plv_base::Result<std::string, std::string> vba_project(const Folder& folder,
                                                       std::string_view library_path) {
  std::string module = folder.module;
  replace_all(module, "@DYLIB@", plv_base::utf8::lossy(library_path));
  replace_all(module, "\r\n", "\n");
  module = "Attribute VB_Name = \"Module1\"\n" + module;
  // Checked after the path is filled in, so a library path with an accented letter is refused here
  // as well.
  for (unsigned char c : module)
    if (c >= 0x80) return plv_base::fail(std::string("the module is not ASCII"));
  // The length 7 is explicit because the bytes hold zeros: read as a C string they would end after
  // four.
  return write_cfb({{"PROJECT", folder.project},
                    {"PROJECTwm", folder.project_wm},
                    {"VBA/_VBA_PROJECT", std::string("\xCC\x61\xFF\xFF\x00\x00\x00", 7)},
                    {"VBA/dir", folder.dir},
                    {"VBA/Module1", compress(module)},
                    {"VBA/Class1", folder.class1}});
}

plv_base::Status make(const fs::path& source_folder, std::string_view library_path,
                      const fs::path& destination) {
  PLV_TRY(folder, read_folder(source_folder));
  PLV_TRY(project, vba_project(folder, library_path));

  fs::path work = destination, tmp = destination;
  // For a destination x.ppam these are x.work and x.ppam.tmp in the same folder, so the final
  // rename stays on one volume.
  work.replace_extension("work");
  tmp.replace_extension("ppam.tmp");
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work / "ppt", ec);
  if (ec) return plv_base::fail(ec.message());
  plv_base::atomic_file::Options options;
  options.mode = 0644;
  if (auto w =
          plv_base::atomic_file::write((work / "ppt/vbaProject.bin").string(), project, options);
      !w)
    return plv_base::fail(w.error());
  if (auto w = plv_base::atomic_file::write(tmp.string(), folder.base, options); !w) {
    fs::remove_all(work, ec);
    return plv_base::fail("base.ppam: " + w.error());
  }
  // zip runs in the work folder so the member keeps its name in the package.
  child::Limits limits;
  limits.working_directory = work.string();
  limits.deadline = std::chrono::seconds(60);
  // The package path is made absolute because zip resolves it from the work folder.
  auto zipped = child::run(
      "/usr/bin/zip", {"-q", "-X", fs::absolute(tmp).string(), "ppt/vbaProject.bin"}, "", limits);
  fs::remove_all(work, ec);
  if (!zipped || zipped.value().status != 0 || zipped.value().timed_out) {
    fs::remove(tmp, ec);
    return plv_base::fail(std::string("zip could not put the VBA project into the package"));
  }
  // The rename replaces an older package in one step.
  fs::rename(tmp, destination, ec);
  if (ec) return plv_base::fail(ec.message());
  return {};
}

}  // namespace plv_pptx_mac_helper::ppam
