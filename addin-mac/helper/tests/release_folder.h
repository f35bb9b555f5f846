// A release folder as a build makes one, for installation tests: every file
// of the release set (text naming the file and the version), VERSION, and
// the parts of the add-in package (a base package zipped by the real zip,
// the VBA module with its library placeholder, the project's streams).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/update/root.h"

namespace release_folder {

// Writes the release into `dir`; VERSION holds `version_text` as it is.
inline bool make(const std::filesystem::path& dir, const std::string& version_text,
                 const std::string& version) {
  std::filesystem::create_directories(dir / "ppam/base/ppt");
  std::ofstream(dir / "VERSION") << version_text;
  for (auto name : plv_pptx_mac_helper::update::kReleaseFiles)
    if (name != "Plotvane.ppam") std::ofstream(dir / std::string(name)) << name << " of " << version;
  std::ofstream(dir / "ppam/base/ppt/presentation.xml") << "<p/>";
  plv_pptx_mac_helper::child::Limits in_base;
  in_base.working_directory = (dir / "ppam/base").string();
  auto zipped = plv_pptx_mac_helper::child::run(
      "/usr/bin/zip", {"-q", "-r", "-D", "-X", "../base.ppam", "."}, "", in_base);
  std::ofstream(dir / "ppam/Plotvane.bas") << "Declare Function f Lib \"@DYLIB@\" () As Long\n";
  for (const char* part : {"PROJECT", "PROJECTwm", "dir.bin", "Class1.bin"})
    std::ofstream(dir / "ppam" / part) << part;
  return zipped && zipped.value().status == 0;
}

}  // namespace release_folder
