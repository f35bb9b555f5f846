#pragma once
// The compound-file (structured storage) container, read just far enough to find the two
// streams of a password-encrypted OOXML package. Only streams directly in the root storage
// are reachable; the file is borrowed, never copied.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "plv_base/result.h"

namespace cellwright_xlsx::cfb {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
inline constexpr std::uint64_t kMaxStream = 1073741824;  // 1 GiB

// Whether the bytes are an encrypted OOXML package (a compound file naming the streams
// "EncryptionInfo" or "EncryptedPackage"). Never fails and builds no FAT.
bool is_encrypted(std::span<const std::uint8_t> bytes);

struct DirEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t left = kNoStream;
  std::uint32_t right = kNoStream;
  std::uint32_t child = kNoStream;
  std::uint32_t start = kEndOfChain;
  std::uint8_t type = 0;  // 2 stream, 5 root storage
};

// A value or the plain text of what is damaged.
template <class T>
using Opened = plv_base::Result<T, std::string>;

class Compound {
 public:
  // Opens the header, DIFAT, FAT, directory and mini FAT; the bytes must outlive the result.
  static Opened<Compound> open(std::span<const std::uint8_t> bytes);

  // The bytes of a regular-sector chain, whole sectors, until at least min(limit, 1 GiB)
  // are collected or the chain ends.
  Opened<Bytes> read_chain(std::uint32_t start, std::uint64_t limit) const;
  // The exact bytes of the root storage's stream of that name (ASCII case-insensitive),
  // or nothing when there is none.
  Opened<std::optional<Bytes>> root_stream(std::string_view name) const;

  const std::vector<DirEntry>& directory() const { return dir_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<DirEntry> dir_;
  std::uint64_t sector_ = 512;
  std::uint32_t mini_cutoff_ = 4096;
};

}  // namespace cellwright_xlsx::cfb
