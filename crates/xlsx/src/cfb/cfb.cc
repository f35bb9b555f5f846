/*
 * Reads compound files (the OLE container format) from a byte span in two independent ways. The
 * encryption check walks just enough of the structure to see directory names, and falls back to a
 * plain byte search when that walk gives no answer. Opening is strict instead: it gathers the FAT,
 * then the directory, then the mini FAT, in that order, because the later two are themselves
 * sector chains followed through the FAT. Looking up a root stream then relies on all three
 * tables. Failures travel as message strings in the result, in place of the value.
 */
#include "cellwright_xlsx/cfb.h"

#include <algorithm>
#include <cstring>

#include "cellwright_xlsx/xml.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::cfb {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Values from here up are chain markers, not sector numbers. Ruling them out first also keeps the
// 32-bit `n + 1` in the offset calculations from wrapping to 0.
bool special(std::uint32_t v) { return v >= 0xFFFFFFFA; }

// Little-endian, with no bounds check: the caller must know that `at + 2` bytes exist.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool has_signature(std::span<const std::uint8_t> b) {
  return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

// The UTF-16LE name of a 128-byte directory entry; unpaired surrogates become U+FFFD.
std::string entry_name(std::span<const std::uint8_t> e) {
  // The length field counts bytes including the two-byte terminator, and is capped at the 64 bytes
  // the name field has. A length of 18 gives 8 units; 0 or 1 gives an empty name.
  std::size_t len = std::min<std::size_t>(u16(e, 64), 64);
  std::size_t units = len < 2 ? 0 : (len - 2) / 2;
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = u16(e, 2 * i);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < units) {
        char32_t lo = u16(e, 2 * (i + 1));
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          // For example D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
          plv_base::utf8::append(out, 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00));
          ++i;
          continue;
        }
      }
      c = 0xFFFD;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    plv_base::utf8::append(out, c);
  }
  return out;
}

// Whether sector n lies wholly inside the file.
bool sector_inside(std::uint64_t n, std::uint64_t sector, std::uint64_t length) {
  // The header takes the first sector-sized slot, so sector n ends at (n + 2) * sector. In a
  // 2048-byte file with 512-byte sectors, 2 is the last sector inside; with one byte less it is 1.
  return (n + 2) <= length / sector;
}

// The header's FAT sector numbers: its 109 DIFAT entries without special values and without
// sectors past the end of the file.
std::vector<std::uint32_t> header_fat_sectors(std::span<const std::uint8_t> b,
                                              std::uint64_t sector) {
  std::vector<std::uint32_t> out;
  for (std::size_t k = 0; k < 109; ++k) {
    std::size_t at = 76 + 4 * k;
    if (at + 4 > b.size()) break;
    std::uint32_t v = u32(b, at);
    if (special(v)) continue;
    // Only the start of the sector is tested here. One that is cut off by the end of the file
    // stays in the list, and callers test it with sector_inside before reading it.
    if ((static_cast<std::uint64_t>(v) + 1) * sector >= b.size()) continue;
    out.push_back(v);
  }
  return out;
}

bool matches_target(std::string_view name) {
  return plv_base::ascii::iequal(name, "EncryptedPackage") ||
         plv_base::ascii::iequal(name, "EncryptionInfo");
}

// Directory names are stored as UTF-16LE, so the pattern has a zero after each character. This
// needs no valid header, but unlike matches_target it is case-sensitive.
bool fallback_scan(std::span<const std::uint8_t> b) {
  for (std::string_view target : {std::string_view("EncryptedPackage"),
                                  std::string_view("EncryptionInfo")}) {
    std::vector<std::uint8_t> pattern;
    for (char c : target) {
      pattern.push_back(static_cast<std::uint8_t>(c));
      pattern.push_back(0);
    }
    if (std::search(b.begin(), b.end(), pattern.begin(), pattern.end()) != b.end()) return true;
  }
  return false;
}

std::string damaged(std::string_view why) { return "damaged compound file: " + std::string(why); }

}  // namespace

bool is_encrypted(std::span<const std::uint8_t> b) {
  // An empty optional means the structure could not be followed, which is different from false:
  // false is a real answer and skips the byte search.
  auto structured = [&]() -> std::optional<bool> {
    if (b.size() < 32 || !has_signature(b)) return std::nullopt;
    const std::uint16_t shift = u16(b, 30);
    if (shift != 9 && shift != 12) return std::nullopt;
    const std::uint64_t sector = std::uint64_t{1} << shift;
    std::vector<std::uint32_t> fat_sectors = header_fat_sectors(b, sector);
    if (b.size() < 72) return std::nullopt;
    std::uint32_t difat = u32(b, 68);
    // The count bounds a chain that loops; on reaching it, the walk goes on with the FAT sectors
    // gathered so far.
    for (int count = 0; !special(difat) && count < 1024; ++count) {
      if (!sector_inside(difat, sector, b.size())) return std::nullopt;
      const std::size_t base = (difat + 1) * sector;
      const std::size_t per = sector / 4;
      // The last four bytes of a DIFAT sector link to the next one, so a 512-byte sector lists 127
      // FAT sectors, not 128.
      for (std::size_t k = 0; k + 1 < per; ++k) {
        std::uint32_t v = u32(b, base + 4 * k);
        if (!special(v)) fat_sectors.push_back(v);
      }
      difat = u32(b, base + sector - 4);
    }
    bool found = false;
    std::uint32_t dir = b.size() >= 52 ? u32(b, 48) : kEndOfChain;
    for (int count = 0; count < 1024; ++count) {
      if (dir == kEndOfChain) break;
      // A break in the chain discards even a match already found, and leaves the decision to the
      // byte search.
      if (special(dir) || !sector_inside(dir, sector, b.size())) return std::nullopt;
      const std::size_t base = (dir + 1) * sector;
      for (std::size_t e = 0; e + 128 <= sector; e += 128) {
        auto entry = b.subspan(base + e, 128);
        std::uint16_t len = u16(entry, 64);
        if (len >= 2 && len <= 64 && matches_target(entry_name(entry))) found = true;
      }
      // A FAT sector holds sector / 4 links, so the high bits of `dir` choose the FAT sector and
      // the low bits the link in it. With 512-byte sectors, 300 gives index 2 and link 44, as 300
      // = 2 * 128 + 44.
      const std::size_t index = dir >> (shift - 2);
      if (index >= fat_sectors.size()) return std::nullopt;
      const std::uint32_t fs = fat_sectors[index];
      if (!sector_inside(fs, sector, b.size())) return std::nullopt;
      dir = u32(b, (fs + 1) * sector + 4 * (dir & (sector / 4 - 1)));
    }
    return found;
  };
  if (auto answer = structured()) return *answer;
  return fallback_scan(b);
}

Opened<Compound> Compound::open(std::span<const std::uint8_t> b) {
  if (!has_signature(b)) return damaged("missing signature");
  if (b.size() < 32) return damaged("truncated header");
  const std::uint16_t major = u16(b, 26);
  const std::uint16_t shift = u16(b, 30);
  if (shift != 9 && shift != 12) return damaged("unsupported sector size");
  if (b.size() < 34) return damaged("truncated header");
  // 6 means mini sectors of 64 bytes, the size root_stream has built in.
  if (u16(b, 32) != 6) return damaged("unsupported mini sector size");
  Compound c;
  c.bytes_ = b;
  c.sector_ = std::uint64_t{1} << shift;
  const std::uint64_t S = c.sector_;
  std::vector<std::uint32_t> fat_sectors = header_fat_sectors(b, S);
  if (b.size() < 72) return damaged("truncated header");
  // Whole sectors after the header slot; a partial one at the end is not counted. This bounds both
  // the DIFAT chain and the FAT list below.
  const std::uint64_t whole = b.size() < S ? 0 : b.size() / S - 1;
  const std::uint64_t max_difat = std::min<std::uint64_t>(whole, 65536);
  std::uint32_t difat = u32(b, 68);
  std::uint64_t count = 0;
  while (!special(difat)) {
    if (++count > max_difat) return damaged("DIFAT chain loops");
    if (!sector_inside(difat, S, b.size())) return damaged("DIFAT sector out of range");
    const std::size_t base = (difat + 1) * S;
    for (std::size_t k = 0; k + 1 < S / 4; ++k) {
      std::uint32_t v = u32(b, base + 4 * k);
      if (!special(v)) fat_sectors.push_back(v);
    }
    difat = u32(b, base + S - 4);
  }
  // Must come before the reserve, so that a damaged list cannot ask for far more memory than the
  // file's size warrants.
  if (fat_sectors.size() > whole) return damaged("more FAT sectors than the file holds");
  c.fat_.reserve(fat_sectors.size() * (S / 4));
  for (std::uint32_t fs : fat_sectors) {
    if (!sector_inside(fs, S, b.size())) return damaged("FAT sector out of range");
    const std::size_t base = (fs + 1) * S;
    for (std::size_t k = 0; k < S / 4; ++k) c.fat_.push_back(u32(b, base + 4 * k));
  }
  c.mini_cutoff_ = b.size() >= 60 ? u32(b, 56) : 4096;
  // read_chain uses `bytes_`, `sector_` and `fat_`, so all three must be filled by now. The limit
  // leaves only kMaxStream as a bound.
  auto dir = c.read_chain(u32(b, 48), UINT64_MAX);
  if (auto* e = std::get_if<std::string>(&dir)) return std::move(*e);
  const Bytes& d = std::get<Bytes>(dir);
  for (std::size_t at = 0; at + 128 <= d.size(); at += 128) {
    std::span<const std::uint8_t> e(d.data() + at, 128);
    DirEntry entry;
    entry.name = entry_name(e);
    entry.type = e[66];
    entry.left = u32(e, 68);
    entry.right = u32(e, 72);
    entry.child = u32(e, 76);
    entry.start = u32(e, 116);
    entry.size = u32(e, 120);
    // Below major version 4 the upper half of the size is ignored, whatever those bytes hold.
    if (major >= 4) entry.size |= static_cast<std::uint64_t>(u32(e, 124)) << 32;
    c.dir_.push_back(std::move(entry));
  }
  // Entry 0 must be the root: root_stream takes from it both the top of the directory tree and the
  // chain that holds the mini stream.
  if (c.dir_.empty() || c.dir_[0].type != 5) return damaged("missing root entry");
  const std::uint32_t mini = u32(b, 60);
  if (!special(mini)) {
    auto m = c.read_chain(mini, UINT64_MAX);
    if (auto* e = std::get_if<std::string>(&m)) return std::move(*e);
    const Bytes& mb = std::get<Bytes>(m);
    for (std::size_t at = 0; at + 4 <= mb.size(); at += 4)
      c.mini_fat_.push_back(u32(std::span<const std::uint8_t>(mb), at));
  }
  return c;
}

// Copies whole sectors until `limit` is reached or the chain ends, so the result may be longer
// than `limit` or shorter, and the caller must check. A limit of 1000 with 512-byte sectors yields
// 1024 bytes if the chain goes that far.
Opened<Bytes> Compound::read_chain(std::uint32_t start, std::uint64_t limit) const {
  const std::uint64_t cap = std::min<std::uint64_t>(limit, kMaxStream);
  Bytes out;
  if (start == kEndOfChain) return out;
  std::vector<bool> visited(fat_.size(), false);
  std::uint32_t n = start;
  bool short_sector = false;
  while (out.size() < cap) {
    // A sector cut off by the end of the file is accepted as the last one; it is an error only
    // when more bytes are still wanted and the chain goes on.
    if (short_sector) return damaged("sector out of range (the file may be truncated)");
    if (special(n)) return damaged("broken sector chain");
    if (n >= fat_.size()) return damaged("sector missing from the FAT");
    if (visited[n]) return damaged("sector chain loops");
    visited[n] = true;
    const std::uint64_t from = (static_cast<std::uint64_t>(n) + 1) * sector_;
    if (from > bytes_.size()) return damaged("sector out of range (the file may be truncated)");
    const std::uint64_t to = std::min<std::uint64_t>(from + sector_, bytes_.size());
    out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(from),
               bytes_.begin() + static_cast<std::ptrdiff_t>(to));
    short_sector = to - from < sector_;
    n = fat_[n];
    if (n == kEndOfChain) break;
  }
  return out;
}

// Three outcomes: an error message, an empty optional when the root has no such stream, or exactly
// the declared number of bytes.
Opened<std::optional<Bytes>> Compound::root_stream(std::string_view name) const {
  if (dir_.empty()) return std::optional<Bytes>();
  std::vector<std::uint32_t> stack{dir_[0].child};
  std::size_t visits = 0;
  const DirEntry* match = nullptr;
  while (!stack.empty()) {
    const std::uint32_t id = stack.back();
    stack.pop_back();
    if (id == kNoStream) continue;
    // In a sound tree each entry is reached once, so more visits than entries proves a loop.
    if (++visits > dir_.size()) return damaged("directory tree loops");
    if (id >= dir_.size()) continue;
    const DirEntry& e = dir_[id];
    if (e.type == 2 && plv_base::ascii::iequal(e.name, name)) {
      match = &e;
      break;
    }
    // Both siblings are followed whatever the names' order, so a badly sorted tree is still
    // searched in full. Children are not followed, which keeps the search to the root's own
    // entries.
    stack.push_back(e.left);
    stack.push_back(e.right);
  }
  if (match == nullptr) return std::optional<Bytes>();
  if (match->size > kMaxStream) return std::string("the workbook stream is larger than 1 GiB");
  Bytes out;
  // Streams below the cutoff live in 64-byte pieces inside the root entry's chain. With a cutoff
  // of 4096, a size of 4095 is read there and 4096 through the FAT.
  if (match->size < mini_cutoff_) {
    auto ms = read_chain(dir_[0].start, dir_[0].size);
    if (auto* e = std::get_if<std::string>(&ms)) return std::move(*e);
    const Bytes& mini = std::get<Bytes>(ms);
    std::vector<bool> visited(mini_fat_.size(), false);
    std::uint32_t m = match->start;
    bool short_sector = false;
    while (out.size() < match->size) {
      if (short_sector) return damaged("mini sector out of range");
      if (special(m)) return damaged("broken mini sector chain");
      if (m >= mini_fat_.size()) return damaged("mini sector missing from the mini FAT");
      if (visited[m]) return damaged("mini sector chain loops");
      visited[m] = true;
      // Offsets count from the start of the mini stream, with no header slot to skip: mini sector
      // 3 begins at 192.
      const std::uint64_t from = static_cast<std::uint64_t>(m) * 64;
      if (from > mini.size()) return damaged("mini sector out of range");
      const std::uint64_t to = std::min<std::uint64_t>(from + 64, mini.size());
      out.insert(out.end(), mini.begin() + static_cast<std::ptrdiff_t>(from),
                 mini.begin() + static_cast<std::ptrdiff_t>(to));
      short_sector = to - from < 64;
      m = mini_fat_[m];
      if (m == kEndOfChain) break;
    }
  } else {
    auto r = read_chain(match->start, match->size);
    if (auto* e = std::get_if<std::string>(&r)) return std::move(*e);
    out = std::move(std::get<Bytes>(r));
  }
  if (out.size() < match->size)
    return damaged("a stream is shorter than its declared size (the file may be truncated)");
  // Drops the padding of the last sector: a 100-byte stream arrives as two mini sectors, 128
  // bytes, and is cut to 100.
  out.resize(static_cast<std::size_t>(match->size));
  return std::optional<Bytes>(std::move(out));
}

}  // namespace cellwright_xlsx::cfb
