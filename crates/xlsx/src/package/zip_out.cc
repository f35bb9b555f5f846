// The ZIP writer: our own, over libdeflate's raw deflate, so that equal parts in equal order
// always give equal bytes.
//
// A large part deflates block by block on several threads. libdeflate compresses whole
// buffers only (no preset dictionary, no flush that leaves a stream open), so each block is
// deflated on its own and its stream is then made one that goes on: zlib's inflater, stopping
// at each deflate block boundary, finds where the block's last deflate block starts (its
// final flag is cleared) and where it ends (an empty stored block follows there, which ends on
// a byte boundary, where the next block's stream starts). The joined streams are one deflate
// stream, and the part's CRC is the blocks' CRCs combined.

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "cellwright_xlsx/package.h"
#include "parallel.h"

namespace cellwright_xlsx::package {
namespace {

void put(Bytes& b, std::uint64_t v, int n) {
  for (int k = 0; k < n; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

constexpr std::uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr std::uint16_t kDosTime0 = 0;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFull;
constexpr int kLevel = 6;

// An empty stored block after the last one needs at most a byte for its header and four for
// its lengths.
constexpr std::size_t kJoinBytes = 5;

// One worker's compressor and the inflater that walks its output.
class BlockDeflater {
 public:
  BlockDeflater() : c_(libdeflate_alloc_compressor(kLevel)) {
    inflating_ = inflateInit2(&z_, -15) == Z_OK;
    if (c_) packed_.resize(libdeflate_deflate_compress_bound(c_, kDeflateBlock) + kJoinBytes);
    walked_.resize(kDeflateBlock);
  }
  ~BlockDeflater() {
    if (inflating_) inflateEnd(&z_);
    libdeflate_free_compressor(c_);
  }
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  bool ok() const { return c_ && inflating_; }

  // The block's deflate stream; unless the block is the part's last, one that goes on.
  std::optional<std::string> deflate(std::span<const std::uint8_t> block, bool last, Bytes& out) {
    std::size_t n = libdeflate_deflate_compress(c_, block.data(), block.size(), packed_.data(),
                                                packed_.size() - kJoinBytes);
    if (n == 0) return "deflate failed";
    if (!last) {
      auto joined = join(n, block.size());
      if (!joined) return "deflate failed: its blocks do not join";
      n = *joined;
    }
    out.assign(packed_.begin(), packed_.begin() + static_cast<std::ptrdiff_t>(n));
    return std::nullopt;
  }

 private:
  // Clears the final flag of the stream's last deflate block and appends an empty stored
  // block; gives the stream's new length, or none when the stream does not walk as it must.
  std::optional<std::size_t> join(std::size_t n, std::size_t expected) {
    if (inflateReset(&z_) != Z_OK) return std::nullopt;
    z_.next_in = packed_.data();
    z_.avail_in = static_cast<uInt>(n);
    std::uint64_t last_start = 0;  // bit position of the last deflate block's header
    std::uint64_t end = 0;         // bit position just after the last deflate block
    for (;;) {
      z_.next_out = walked_.data();
      z_.avail_out = static_cast<uInt>(walked_.size());
      const int r = inflate(&z_, Z_BLOCK);
      if (r != Z_OK || z_.total_out > expected) return std::nullopt;
      // At a block boundary data_type holds 128, plus 64 once the final block has ended,
      // plus the bits of the last byte read that are still unused.
      const int unused = z_.data_type & 63;
      if (unused > 7) return std::nullopt;
      const std::uint64_t bit = static_cast<std::uint64_t>(z_.next_in - packed_.data()) * 8 -
                                static_cast<unsigned>(unused);
      if ((z_.data_type & 128) != 0) {
        if ((z_.data_type & 64) != 0) {
          end = bit;
          break;
        }
        last_start = bit;
      } else if (z_.avail_in == 0) {
        return std::nullopt;
      }
    }
    if (z_.total_out != expected) return std::nullopt;
    const auto flag = static_cast<std::uint8_t>(1u << (last_start % 8));
    if ((packed_[last_start / 8] & flag) == 0) return std::nullopt;
    packed_[last_start / 8] = static_cast<std::uint8_t>(packed_[last_start / 8] & ~flag);
    // The empty stored block: three zero header bits (not final, stored), zero bits to the
    // byte boundary, then LEN 0 and NLEN 0xFFFF.
    std::size_t size = static_cast<std::size_t>((end + 7) / 8);
    const unsigned used = static_cast<unsigned>(end % 8);
    if (used != 0)
      packed_[size - 1] = static_cast<std::uint8_t>(packed_[size - 1] & ((1u << used) - 1));
    if (used == 0 || used > 5) packed_[size++] = 0;
    packed_[size++] = 0;
    packed_[size++] = 0;
    packed_[size++] = 0xFF;
    packed_[size++] = 0xFF;
    return size;
  }

  libdeflate_compressor* c_;
  z_stream z_{};
  bool inflating_ = false;
  Bytes packed_;
  Bytes walked_;
};

struct Packed {
  std::vector<Bytes> pieces;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

// A part of more than one block, deflated block by block on up to `threads` threads.
Result<Packed> deflate_blocks(std::span<const std::uint8_t> bytes, unsigned threads) {
  const std::size_t blocks = (bytes.size() + kDeflateBlock - 1) / kDeflateBlock;
  Packed packed;
  packed.pieces.resize(blocks);
  std::vector<std::uint32_t> crcs(blocks);
  std::vector<std::optional<std::string>> errors(blocks);
  std::vector<std::unique_ptr<BlockDeflater>> deflaters(workers_for(blocks, threads));
  run_on_threads(blocks, threads, [&](std::size_t i, std::size_t worker) {
    auto& d = deflaters[worker];
    if (!d) d = std::make_unique<BlockDeflater>();
    if (!d->ok()) {
      errors[i] = "deflate could not start";
      return;
    }
    const std::size_t at = i * kDeflateBlock;
    const auto block = bytes.subspan(at, std::min(kDeflateBlock, bytes.size() - at));
    crcs[i] = static_cast<std::uint32_t>(libdeflate_crc32(0, block.data(), block.size()));
    errors[i] = d->deflate(block, i + 1 == blocks, packed.pieces[i]);
  });
  for (const auto& error : errors)
    if (error) return IoError::zip(*error);
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::size_t len = std::min(kDeflateBlock, bytes.size() - i * kDeflateBlock);
    crc = crc32_combine(crc, crcs[i], static_cast<z_off_t>(len));
    packed.size += packed.pieces[i].size();
  }
  packed.crc = static_cast<std::uint32_t>(crc);
  return packed;
}

}  // namespace

void ZipOut::FreeCompressor::operator()(void* c) const {
  libdeflate_free_compressor(static_cast<libdeflate_compressor*>(c));
}

Status ZipOut::add(std::string_view name, std::span<const std::uint8_t> bytes) {
  Packed packed;
  if (bytes.size() <= kDeflateBlock) {
    // Whole-buffer deflate at level 6: the same bytes always give the same output, and it is
    // several times faster than a streaming deflate of the same level.
    if (!compressor_) compressor_.reset(libdeflate_alloc_compressor(kLevel));
    auto* c = static_cast<libdeflate_compressor*>(compressor_.get());
    if (!c) return IoError::zip("deflate could not start");
    Bytes whole(libdeflate_deflate_compress_bound(c, bytes.size()));
    std::size_t csize =
        libdeflate_deflate_compress(c, bytes.data(), bytes.size(), whole.data(), whole.size());
    if (csize == 0) return IoError::zip("deflate failed");
    whole.resize(csize);
    packed.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, bytes.data(), bytes.size()));
    packed.size = csize;
    packed.pieces.push_back(std::move(whole));
  } else {
    auto blocks = deflate_blocks(bytes, threads_);
    if (!blocks) return blocks.error();
    packed = std::move(blocks).value();
  }

  Entry e;
  e.name = std::string(name);
  e.crc = packed.crc;
  e.compressed = packed.size;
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
  out_.reserve(out_.size() + packed.size);
  for (Bytes& piece : packed.pieces) {
    out_.insert(out_.end(), piece.begin(), piece.end());
    Bytes().swap(piece);
  }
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
