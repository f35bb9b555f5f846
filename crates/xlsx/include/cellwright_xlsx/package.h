#pragma once
// The ZIP container of package formats: parts found by case-insensitive name under size
// limits, their relationships, and ZipOut, the package being written. The ZIP library stays
// in the implementation.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::package {

inline constexpr std::uint64_t kMaxEntries = 200000;
inline constexpr std::uint64_t kMaxPartBytes = 536870912;      // 512 MiB
inline constexpr std::uint64_t kMaxPackageBytes = 1073741824;  // 1 GiB
inline constexpr std::uint64_t kMaxFirstBuffer = 16777216;     // 16 MiB
inline constexpr std::uint64_t kZip64Above = 4294967294;
// Deflate cannot compress better than about 1032 to 1; real parts stay far below this ratio,
// which is checked once a part has inflated past the free bytes.
inline constexpr std::uint64_t kMaxRatio = 256;
inline constexpr std::uint64_t kRatioFreeBytes = 16777216;  // 16 MiB

struct Rel {
  std::string id;
  std::string type;    // the last segment of the type URI
  std::string target;  // a part name, or the target as written when external
  bool external = false;
  friend bool operator==(const Rel&, const Rel&) = default;
};

using Bytes = std::vector<std::uint8_t>;

// How much one package may hold and inflate; readers keep the defaults, tests lower them.
struct Limits {
  std::uint64_t entries = kMaxEntries;
  std::uint64_t part_bytes = kMaxPartBytes;
  std::uint64_t package_bytes = kMaxPackageBytes;
};

class Package;

// One part read piece by piece under the limits of Package::read_limited, counted against the
// package as it is inflated, so a reader can parse a large part without holding all of it.
// It borrows its package, which must outlive it.
class PartReader {
 public:
  PartReader(PartReader&&) noexcept;
  PartReader& operator=(PartReader&&) noexcept;
  ~PartReader();

  // Fills `out` as far as the part goes; 0 at its end. Fails once the part passes its limit
  // or the package its total, whatever its headers said.
  Result<std::size_t> read(std::span<std::uint8_t> out);
  // The size the part's header declares (0 when it declares none).
  std::uint64_t declared() const;
  // The most bytes the part may inflate to under its own and the package's limits.
  std::uint64_t allowance() const;

 private:
  friend class Package;
  struct State;
  explicit PartReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class Package {
 public:
  // Opens the archive over `bytes`, which must outlive the package (they are not copied).
  static Result<Package> open(std::span<const std::uint8_t> bytes, const Limits& limits = {});

  Package(Package&&) noexcept;
  Package& operator=(Package&&) noexcept;
  ~Package();

  bool has(std::string_view name) const;
  // None when no entry has the name. `limit` is lowered to the package's part limit.
  Result<std::optional<Bytes>> read_limited(std::string_view name, std::uint64_t limit);
  // The same part as a reader of pieces; none when no entry has the name.
  Result<std::optional<PartReader>> open_limited(std::string_view name, std::uint64_t limit);
  Result<std::optional<xml::El>> read_xml(std::string_view name);
  Result<std::vector<Rel>> rels(std::string_view name);

  // Entry names in central-directory order.
  std::vector<std::string> names() const;
  std::uint64_t bytes_read() const;
  const Limits& limits() const;

 private:
  friend class PartReader;
  struct Impl;
  explicit Package(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A size as messages name it: "1 GB", "16 MB", else "N bytes".
std::string size_text(std::uint64_t n);
std::string resolve(std::string_view base, std::string_view target);
std::string normalize(std::string_view name);
std::pair<std::string, std::string> split_dir(std::string_view name);
// The relationships of one "Relationships" root, resolved against the folder `base`.
std::vector<Rel> rels_from(const xml::El& root, std::string_view base);

// A ZIP archive being built in memory: deflate level 6, entries dated 1980-01-01 00:00:00,
// no permission bits, ZIP64 only where sizes or offsets need it.
//
// A part longer than one deflate block is cut into blocks of kDeflateBlock bytes that deflate
// on `threads` threads at once and join into one deflate stream; the cut points depend on the
// part alone, so the archive's bytes are the same on any number of threads.
inline constexpr std::size_t kDeflateBlock = 262144;  // 256 KiB

class ZipOut {
 public:
  ZipOut() = default;
  explicit ZipOut(unsigned threads) : threads_(threads == 0 ? 1 : threads) {}
  Status add(std::string_view name, std::span<const std::uint8_t> bytes);
  Status add(std::string_view name, std::string_view text) {
    return add(name, std::span<const std::uint8_t>(
                         reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  Result<Bytes> finish() &&;

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
  };
  // One deflate state for every entry: it is large, and allocating it per entry made
  // archives of many small parts slow.
  struct FreeCompressor {
    void operator()(void* c) const;
  };
  Bytes out_;
  std::vector<Entry> entries_;
  std::unique_ptr<void, FreeCompressor> compressor_;
  unsigned threads_ = 1;
};

}  // namespace cellwright_xlsx::package
