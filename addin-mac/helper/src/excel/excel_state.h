#pragma once
// What the Excel link keeps between requests, on the helper's main thread for the
// process's life: staged copies, the files to ask for, and the watch's marks and caches.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_excel_link/watch.h"

namespace plv_pptx_mac_helper::excel {

struct StagedFile {
  std::string key;
  std::optional<std::vector<std::uint8_t>> bytes;
  bool fresh = false;
  std::uint64_t order = 0;  // when it was last staged or confirmed
};

struct Need {
  std::string path;
  std::string key;
};

// The caches (HOLDS, OPEN, FILES) keep at most this many entries each; past it a cache
// starts again empty, which costs only reading or mapping a range once more.
inline constexpr std::size_t kMaxCacheEntries = 4096;
template <class Map>
void bound_cache(Map& cache) {
  if (cache.size() >= kMaxCacheEntries) cache.clear();
}

struct ExcelState {
  std::map<std::string, StagedFile> staged;
  std::uint64_t order = 0;
  std::vector<Need> need;
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> holds;
  std::map<std::string, plv_pptx_excel_link::watch::Mark> marks;
  // link id -> (values hash, fingerprint), for ranges Excel reported
  std::map<std::string, std::pair<std::uint64_t, std::string>> open;
  // (path, link id) -> (stamp, fingerprint), for ranges read from files
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> files;
  std::set<std::string> declined;
};

ExcelState& excel_state();

}  // namespace plv_pptx_mac_helper::excel
