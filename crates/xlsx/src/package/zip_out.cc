// The ZIP writer: our own, over libdeflate's raw deflate, so that equal parts in equal order
// always give equal bytes.

#include <libdeflate.h>

#include <string>

#include "cellwright_xlsx/package.h"

namespace cellwright_xlsx::package {
namespace {

void put(Bytes& b, std::uint64_t v, int n) {
  for (int k = 0; k < n; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

constexpr std::uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr std::uint16_t kDosTime0 = 0;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFull;

}  // namespace

void ZipOut::FreeCompressor::operator()(void* c) const {
  libdeflate_free_compressor(static_cast<libdeflate_compressor*>(c));
}

Status ZipOut::add(std::string_view name, std::span<const std::uint8_t> bytes) {
  // Whole-buffer deflate at level 6: the same bytes always give the same output, and it is
  // several times faster than a streaming deflate of the same level.
  if (!compressor_) compressor_.reset(libdeflate_alloc_compressor(6));
  auto* c = static_cast<libdeflate_compressor*>(compressor_.get());
  if (!c) return IoError::zip("deflate could not start");
  Bytes packed(libdeflate_deflate_compress_bound(c, bytes.size()));
  std::size_t csize =
      libdeflate_deflate_compress(c, bytes.data(), bytes.size(), packed.data(), packed.size());
  if (csize == 0) return IoError::zip("deflate failed");
  packed.resize(csize);
  std::uint32_t crc = libdeflate_crc32(0, bytes.data(), bytes.size());

  Entry e;
  e.name = std::string(name);
  e.crc = static_cast<std::uint32_t>(crc);
  e.compressed = csize;
  e.size = bytes.size();
  e.offset = out_.size();
  const bool z64 = e.size > kZip64Above;
  put(out_, 0x04034B50, 4);
  put(out_, z64 ? 45 : 20, 2);  // version needed
  put(out_, 0x0800, 2);         // names are UTF-8
  put(out_, 8, 2);              // deflate
  put(out_, kDosTime0, 2);
  put(out_, kDosDate1980, 2);
  put(out_, e.crc, 4);
  put(out_, z64 ? kMax32 : e.compressed, 4);
  put(out_, z64 ? kMax32 : e.size, 4);
  put(out_, e.name.size(), 2);
  put(out_, z64 ? 20 : 0, 2);
  out_.insert(out_.end(), e.name.begin(), e.name.end());
  if (z64) {
    put(out_, 0x0001, 2);
    put(out_, 16, 2);
    put(out_, e.size, 8);
    put(out_, e.compressed, 8);
  }
  out_.insert(out_.end(), packed.begin(), packed.end());
  entries_.push_back(std::move(e));
  return ok_status();
}

Result<Bytes> ZipOut::finish() && {
  const std::uint64_t cd_start = out_.size();
  for (const Entry& e : entries_) {
    const bool big = e.size > kZip64Above;
    const bool far = e.offset >= kMax32;
    std::uint16_t extra = (big ? 16 : 0) + (far ? 8 : 0);
    put(out_, 0x02014B50, 4);
    put(out_, big || far ? 45 : 20, 2);  // made by: MS-DOS, so no permission bits
    put(out_, big || far ? 45 : 20, 2);
    put(out_, 0x0800, 2);
    put(out_, 8, 2);
    put(out_, kDosTime0, 2);
    put(out_, kDosDate1980, 2);
    put(out_, e.crc, 4);
    put(out_, big ? kMax32 : e.compressed, 4);
    put(out_, big ? kMax32 : e.size, 4);
    put(out_, e.name.size(), 2);
    put(out_, extra ? extra + 4 : 0, 2);
    put(out_, 0, 2);  // comment
    put(out_, 0, 2);  // disk
    put(out_, 0, 2);  // internal attributes
    put(out_, 0, 4);  // external attributes: none
    put(out_, far ? kMax32 : e.offset, 4);
    out_.insert(out_.end(), e.name.begin(), e.name.end());
    if (extra) {
      put(out_, 0x0001, 2);
      put(out_, extra, 2);
      if (big) {
        put(out_, e.size, 8);
        put(out_, e.compressed, 8);
      }
      if (far) put(out_, e.offset, 8);
    }
  }
  const std::uint64_t cd_size = out_.size() - cd_start;
  const std::uint64_t n = entries_.size();
  if (n >= 0xFFFF || cd_start >= kMax32 || cd_size >= kMax32) {
    const std::uint64_t z64_at = out_.size();
    put(out_, 0x06064B50, 4);
    put(out_, 44, 8);
    put(out_, 45, 2);
    put(out_, 45, 2);
    put(out_, 0, 4);
    put(out_, 0, 4);
    put(out_, n, 8);
    put(out_, n, 8);
    put(out_, cd_size, 8);
    put(out_, cd_start, 8);
    put(out_, 0x07064B50, 4);
    put(out_, 0, 4);
    put(out_, z64_at, 8);
    put(out_, 1, 4);
  }
  put(out_, 0x06054B50, 4);
  put(out_, 0, 2);
  put(out_, 0, 2);
  put(out_, std::min<std::uint64_t>(n, 0xFFFF), 2);
  put(out_, std::min<std::uint64_t>(n, 0xFFFF), 2);
  put(out_, std::min(cd_size, kMax32), 4);
  put(out_, std::min(cd_start, kMax32), 4);
  put(out_, 0, 2);
  return std::move(out_);
}

}  // namespace cellwright_xlsx::package
