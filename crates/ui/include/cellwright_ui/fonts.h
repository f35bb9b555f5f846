#pragma once
// Installed workbook fonts: the catalogue of faces (unloaded unless a scan fills it), the
// binding of their faces to families, and the names offered by font pickers.

#include <cstdint>
#include <string>
#include <vector>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::fonts {

struct Face {
  std::string family;
  std::string path;
  std::uint32_t index = 0;
  float weight = 400;
  bool italic = false;
};

// Fills the process-wide catalogue once; later calls change nothing.
void load_catalog(std::vector<Face> faces);
bool catalog_loaded();

std::vector<std::string> families();
std::vector<std::string> installed_among(const std::vector<std::string>& names);
std::vector<Face> faces_of(const std::string& family);
std::vector<std::string> bind_family(tk::FontDefinitions& defs, const std::string& family);
std::vector<std::string> bind_faces(tk::FontDefinitions& defs, const std::string& family,
                                    const std::vector<Face>& faces);
bool is_bound(const std::string& family);
void set_bound(const std::vector<std::string>& families);
// Counts the calls of set_bound: a family worked out from the bound names before may differ.
std::uint64_t bound_changes();

}  // namespace cellwright_ui::fonts
