#pragma once
// The saved presentation's ZIP container, read from memory: the central
// directory once, each entry inflated only when read. Every position is
// checked against the buffer before it is read.
//
// Sizes in the directory are the file's own claims, so a read trusts none of
// them for memory: one part inflates to at most kMaxPartBytes and all parts
// read through one Zip to at most kMaxTotalBytes together, whatever their
// headers say.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_tc::zip {

inline constexpr std::uint64_t kMaxPartBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxTotalBytes = 512ull << 20;

struct Entry {
  std::string name;
  std::uint32_t compressed_size = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
  std::uint16_t method = 0;
};

class Zip {
 public:
  // Borrows `bytes` for the reader's life.
  static plv_base::Result<Zip, std::string> open(std::string_view bytes);

  // The first entry of that name (ASCII letters compared without case):
  // nothing when there is none.
  plv_base::Result<std::optional<std::string>, std::string> read(std::string_view name) const;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::string_view data_;
  std::vector<Entry> entries_;
  mutable std::uint64_t inflated_ = 0;
};

}  // namespace plv_pptx_tc::zip
