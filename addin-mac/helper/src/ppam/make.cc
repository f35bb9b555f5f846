#include <system_error>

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

plv_base::Result<std::string, std::string> read_part(const fs::path& p) {
  auto bytes = plv_base::read_file(p.string(), kMaxPart);
  if (!bytes) return plv_base::fail(bytes.error().message);
  return std::move(bytes).value();
}

void replace_all(std::string& s, std::string_view what, std::string_view with) {
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

plv_base::Status make(const fs::path& source_folder, std::string_view library_path,
                      const fs::path& destination) {
  auto bas = read_part(source_folder / "Plotvane.bas");
  if (!bas) return plv_base::fail("Plotvane.bas: " + bas.error());
  std::string module = bas.value();
  replace_all(module, "@DYLIB@", plv_base::utf8::lossy(library_path));
  replace_all(module, "\r\n", "\n");
  module = "Attribute VB_Name = \"Module1\"\n" + module;
  for (unsigned char c : module)
    if (c >= 0x80) return plv_base::fail(std::string("the module is not ASCII"));
  std::vector<std::string> parts;
  for (const char* name : {"PROJECT", "PROJECTwm", "dir.bin", "Class1.bin"}) {
    auto part = read_part(source_folder / name);
    if (!part) return plv_base::fail(std::string(name) + ": " + part.error());
    parts.push_back(std::move(part).value());
  }
  const std::string project =
      write_cfb({{"PROJECT", parts[0]},
                 {"PROJECTwm", parts[1]},
                 {"VBA/_VBA_PROJECT", std::string("\xCC\x61\xFF\xFF\x00\x00\x00", 7)},
                 {"VBA/dir", parts[2]},
                 {"VBA/Module1", compress(module)},
                 {"VBA/Class1", parts[3]}});

  fs::path work = destination, tmp = destination;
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
  fs::copy_file(source_folder / "base.ppam", tmp, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove_all(work, ec);
    return plv_base::fail("base.ppam: " + why);
  }
  // zip runs in the work folder so the member keeps its name in the package.
  child::Limits limits;
  limits.working_directory = work.string();
  limits.deadline = std::chrono::seconds(60);
  auto zipped = child::run(
      "/usr/bin/zip", {"-q", "-X", fs::absolute(tmp).string(), "ppt/vbaProject.bin"}, "", limits);
  fs::remove_all(work, ec);
  if (!zipped || zipped.value().status != 0 || zipped.value().timed_out) {
    fs::remove(tmp, ec);
    return plv_base::fail(std::string("zip could not put the VBA project into the package"));
  }
  fs::rename(tmp, destination, ec);
  if (ec) return plv_base::fail(ec.message());
  return {};
}

}  // namespace plv_pptx_mac_helper::ppam
