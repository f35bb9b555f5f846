// The add-in package PowerPoint loads ("Plotvane.ppam"): the release's base
// package with its VBA project written anew, so the module that declares the
// bridge library names the library where this installation keeps it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::ppam {

// The release's package folder ("ppam"): the VBA module with its library
// placeholder, the project's streams and the base package. Each is a
// regular file of the folder itself, read without following a link.
struct Folder {
  std::string module;      // Plotvane.bas
  std::string project;     // PROJECT
  std::string project_wm;  // PROJECTwm
  std::string dir;         // dir.bin
  std::string class1;      // Class1.bin
  std::string base;        // base.ppam
};
// The parts, each at most 64 MiB; "{name}: {reason}" for the first that fails.
plv_base::Result<Folder, std::string> read_folder(const std::filesystem::path& source_folder);
// The VBA project (a compound file) whose module declares the bridge
// library at `library_path`; the module must come out ASCII.
plv_base::Result<std::string, std::string> vba_project(const Folder& folder,
                                                       std::string_view library_path);

// Builds the package at `destination` from the release's folder of VBA
// parts; a package already there is replaced by one rename, and stays as it
// was on any failure.
plv_base::Status make(const std::filesystem::path& source_folder, std::string_view library_path,
                      const std::filesystem::path& destination);

// VBA's compressed container of `data` (the signature, then 4 KiB chunks).
std::string compress(std::string_view data);

// One directory entry of a compound file being written.
struct Node {
  std::string name;
  std::vector<std::uint32_t> children;  // in creation order
  std::string data;
  std::uint32_t start = 0, size = 0;
  std::uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
  std::uint8_t kind = 2;  // 5 root, 1 storage, 2 stream
};

// A compound file (version 3, 512-byte sectors) holding the streams at
// their paths ("VBA/dir"), storages made as the paths need them.
std::string write_cfb(const std::vector<std::pair<std::string, std::string>>& streams);

namespace tree {
// Links `sorted[low, high)` into a balanced tree through the entries' left
// and right fields; the subtree's root, or 0xFFFFFFFF when empty.
std::uint32_t build(std::vector<Node>& nodes, const std::vector<std::uint32_t>& sorted,
                    std::size_t low, std::size_t high);
}  // namespace tree

}  // namespace plv_pptx_mac_helper::ppam
