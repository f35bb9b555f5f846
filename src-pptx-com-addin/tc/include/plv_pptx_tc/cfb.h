#pragma once
// The compound file (Compound File Binary) of the other add-in's data object,
// read from memory: the allocation tables and the directory when it is
// opened, streams by path on demand. Version 3 and 4 files alike; any sector
// shift from 7 to 16. Every position is checked against the buffer, and a
// chain that comes back to a sector it has read is a loop at once, so a
// damaged table never costs more than one pass over the file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_tc::cfb {

inline constexpr std::uint32_t kNone = 0xFFFFFFFF;
// Numbers from here up mark chain ends, free sectors and table sectors.
inline constexpr std::uint32_t kFirstMarker = 0xFFFFFFFA;

struct DirEntry {
  std::string name;
  std::uint8_t kind = 0;  // 1 storage, 2 stream, 5 root storage
  std::uint32_t left = kNone;
  std::uint32_t right = kNone;
  std::uint32_t child = kNone;
  std::uint32_t start = kFirstMarker;
  std::uint64_t size = 0;
};

// One directory entry from its bytes (128 in a whole file; a shorter piece
// takes the defaults for what it lacks).
DirEntry dir_entry(std::string_view bytes);

class Cfb {
 public:
  static plv_base::Result<Cfb, std::string> open(std::string_view bytes);

  // The stream at a path of names from the root storage; nothing when the
  // path names no stream.
  plv_base::Result<std::optional<std::string>, std::string> stream(
      const std::vector<std::string>& path) const;

  std::optional<std::size_t> resolve(const std::vector<std::string>& path) const;
  static std::vector<std::size_t> children(const std::vector<DirEntry>& entries, std::size_t index);
  plv_base::Result<std::string, std::string> chain_bytes(std::uint32_t start,
                                                         std::optional<std::uint64_t> limit) const;

  const std::vector<DirEntry>& entries() const { return entries_; }
  std::uint32_t mini_cutoff() const { return mini_cutoff_; }

 private:
  std::string_view data_;
  std::uint16_t sector_shift_ = 9;
  std::uint16_t mini_shift_ = 6;
  std::uint32_t mini_cutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<DirEntry> entries_;
  std::string mini_stream_;
};

}  // namespace plv_pptx_tc::cfb
