/*
 * Reads named streams out of a compound file held in memory. `open` works in a fixed order, since
 * each table is needed to find the next: header, list of FAT sectors, FAT, directory, mini FAT,
 * and last the mini stream, whose place the root entry gives. `stream` then walks a path of names
 * down the directory and gathers the bytes from ordinary sectors or from the mini stream,
 * depending on size. The links come from the file, so the walks remember what they have visited
 * and cannot run in circles.
 */
#include "plv_pptx_tc/cfb.h"

#include <algorithm>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_pptx_tc::cfb {

namespace {

std::uint16_t le16(std::string_view d, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                    (static_cast<unsigned char>(d[at + 1]) << 8));
}
std::uint32_t le32(std::string_view d, std::size_t at) {
  return static_cast<std::uint32_t>(le16(d, at)) |
         (static_cast<std::uint32_t>(le16(d, at + 2)) << 16);
}

bool valid_sector(std::uint32_t n) { return n < kFirstMarker; }

// The byte offset of sector n, when it starts inside a file of `size` bytes.
std::optional<std::size_t> sector_at(std::uint32_t n, std::uint16_t shift, std::size_t size) {
  // The header takes the place of one sector, hence the + 1: with a shift of 9, sector 0 starts at
  // byte 512 and sector 2 at 1536. The 64-bit sum keeps a large n from wrapping to a small offset.
  const std::uint64_t at = (static_cast<std::uint64_t>(n) + 1) << shift;
  if (at >= size) return std::nullopt;
  return static_cast<std::size_t>(at);
}

}  // namespace

// Takes a record shorter than 128 bytes too: a field that does not fit gets its fallback, so the
// links read as kNone and the start as a marker.
DirEntry dir_entry(std::string_view b) {
  DirEntry e;
  auto u32_or = [&](std::size_t at, std::uint32_t fallback) {
    return at + 4 <= b.size() ? le32(b, at) : fallback;
  };
  const std::size_t len = b.size() >= 66 ? le16(b, 64) : 0;
  const std::size_t used = std::min<std::size_t>(len, 64);
  if (used >= 2) {
    std::u32string chars;
    // The stored length counts bytes and includes the closing zero unit: 22 gives (22 - 2) / 2 =
    // 10 units.
    const std::size_t units = (used - 2) / 2;
    for (std::size_t i = 0; i < units && 2 * i + 1 < b.size(); ++i) {
      const char32_t u = le16(b, 2 * i);
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
        const char32_t lo = le16(b, 2 * i + 2);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
          // 0x200 = 0x1F600. A half without its partner falls through and is replaced.
          chars.push_back(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
          ++i;
          continue;
        }
      }
      chars.push_back(u >= 0xD800 && u <= 0xDFFF ? plv_base::utf8::kReplacement : u);
    }
    e.name = plv_base::utf8::encode_all(chars);
  }
  if (b.size() > 66) e.kind = static_cast<std::uint8_t>(b[66]);
  e.left = u32_or(68, kNone);
  e.right = u32_or(72, kNone);
  e.child = u32_or(76, kNone);
  e.start = u32_or(116, kFirstMarker);
  e.size = u32_or(120, 0);
  return e;
}

// Joins the sectors of a chain; a marker as `start` gives an empty string. With 512-byte sectors
// and a limit of 700, two sectors give 1024 bytes, cut to 700. A chain that ends before the limit
// gives fewer bytes and no error.
plv_base::Result<std::string, std::string> Cfb::chain_bytes(
    std::uint32_t start, std::optional<std::uint64_t> limit) const {
  std::string out;
  if (!valid_sector(start)) return out;
  const std::size_t sector = std::size_t{1} << sector_shift_;
  std::vector<bool> seen(fat_.size(), false);
  std::uint32_t n = start;
  while (true) {
    const auto at = sector_at(n, sector_shift_, data_.size());
    if (!at) return plv_base::fail(std::string("a sector chain points outside the file"));
    // Past the limit the walk goes on without copying, so damage further along the chain is still
    // reported. The file may end inside its last sector, hence the min.
    if (!limit || out.size() < *limit)
      out.append(data_.substr(*at, std::min(sector, data_.size() - *at)));
    if (n >= fat_.size()) return plv_base::fail(std::string("a sector chain is not in the FAT"));
    if (seen[n]) return plv_base::fail(std::string("a sector chain loops"));
    seen[n] = true;
    if (!valid_sector(fat_[n])) break;
    n = fat_[n];
  }
  if (limit && out.size() > *limit) out.resize(static_cast<std::size_t>(*limit));
  return out;
}

plv_base::Result<Cfb, std::string> Cfb::open(std::string_view bytes) {
  static constexpr std::string_view kMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  if (bytes.size() < 8 || bytes.substr(0, 8) != kMagic)
    return plv_base::fail(std::string("not a compound file"));
  Cfb c;
  c.data_ = bytes;
  const std::size_t n = bytes.size();
  c.sector_shift_ = n >= 32 ? le16(bytes, 30) : 9;
  c.mini_shift_ = n >= 34 ? le16(bytes, 32) : 6;
  // The bounds keep the later shifts defined and a sector at least 128 bytes long, the length of
  // one directory record.
  if (c.sector_shift_ < 7 || c.sector_shift_ > 16 || c.mini_shift_ >= c.sector_shift_)
    return plv_base::fail(std::string("damaged compound file header"));
  if (n < 60) return plv_base::fail(std::string("truncated compound file header"));
  c.mini_cutoff_ = le32(bytes, 56);

  std::vector<std::uint32_t> fat_sectors;
  for (std::size_t i = 0; i < 109; ++i) {
    const std::size_t at = 76 + 4 * i;
    if (at + 4 > n) break;
    if (const std::uint32_t s = le32(bytes, at); valid_sector(s)) fat_sectors.push_back(s);
  }
  if (n < 72) return plv_base::fail(std::string("truncated compound file header"));
  const std::size_t sector = std::size_t{1} << c.sector_shift_;
  std::uint32_t difat = le32(bytes, 68);
  // A DIFAT chain that comes back to a sector it read has nothing new to list.
  std::vector<bool> difat_seen(n / sector + 1, false);
  if (valid_sector(difat)) {
    for (std::size_t followed = 0;; ++followed) {
      if (difat < difat_seen.size()) {
        if (difat_seen[difat]) break;
        difat_seen[difat] = true;
      }
      const auto at = sector_at(difat, c.sector_shift_, n);
      if (!at) return plv_base::fail(std::string("damaged DIFAT"));
      // The last four bytes of a DIFAT sector link to the next one, the rest list FAT sectors: 512
      // bytes hold 127 numbers and the link at 508.
      for (std::size_t i = 0; i + 1 < sector / 4; ++i) {
        const std::size_t p = *at + 4 * i;
        if (p + 4 > n) break;
        if (const std::uint32_t s = le32(bytes, p); valid_sector(s)) fat_sectors.push_back(s);
      }
      const std::size_t last = *at + sector - 4;
      if (last + 4 > n || followed >= 65535) break;
      difat = le32(bytes, last);
      if (!valid_sector(difat)) break;
    }
  }
  const std::uint32_t declared = le32(bytes, 44);
  if (fat_sectors.size() > declared) fat_sectors.resize(declared);
  // Only sectors inside the file are ever looked up (a chain to one outside
  // stops before), so the table need not grow past one entry a sector of the
  // file: a damaged list naming one sector a million times costs no more.
  const std::size_t sectors_in_file = n / sector + 1;
  for (std::uint32_t s : fat_sectors) {
    const auto at = sector_at(s, c.sector_shift_, n);
    if (!at) return plv_base::fail(std::string("damaged FAT"));
    const std::size_t end = std::min(n, *at + sector);
    // A value's position in the table is the number of the sector it describes, so the FAT sectors
    // must be joined in list order.
    for (std::size_t p = *at; p + 4 <= end && c.fat_.size() < sectors_in_file; p += 4)
      c.fat_.push_back(le32(bytes, p));
  }

  PLV_TRY(dir, c.chain_bytes(le32(bytes, 48), std::nullopt));
  for (std::size_t p = 0; p + 128 <= dir.size(); p += 128)
    c.entries_.push_back(dir_entry(std::string_view(dir).substr(p, 128)));
  // Path searches start at entry 0, and its start and size locate the mini stream.
  if (c.entries_.empty() || c.entries_[0].kind != 5)
    return plv_base::fail(std::string("the compound file has no root entry"));

  PLV_TRY(minifat, c.chain_bytes(le32(bytes, 60), std::nullopt));
  for (std::size_t p = 0; p + 4 <= minifat.size(); p += 4) c.mini_fat_.push_back(le32(minifat, p));
  PLV_TRY(mini, c.chain_bytes(c.entries_[0].start, c.entries_[0].size));
  c.mini_stream_ = std::move(mini);
  return c;
}

// The children of an entry form a binary tree linked by left and right, with `child` at its top.
// They come back in walk order, not sorted, and an entry that damaged links reach twice is listed
// once.
std::vector<std::size_t> Cfb::children(const std::vector<DirEntry>& entries, std::size_t index) {
  std::vector<std::size_t> out;
  if (index >= entries.size()) return out;
  std::vector<bool> visited(entries.size(), false);
  std::vector<std::uint32_t> stack{entries[index].child};
  while (!stack.empty()) {
    const std::uint32_t e = stack.back();
    stack.pop_back();
    if (e == kNone || e >= entries.size() || visited[e]) continue;
    visited[e] = true;
    out.push_back(e);
    stack.push_back(entries[e].left);
    stack.push_back(entries[e].right);
  }
  return out;
}

std::optional<std::size_t> Cfb::resolve(const std::vector<std::string>& path) const {
  std::size_t at = 0;
  for (const std::string& name : path) {
    std::optional<std::size_t> next;
    for (std::size_t k : children(entries_, at)) {
      if (plv_base::ascii::iequal(entries_[k].name, name)) {
        next = k;
        break;
      }
    }
    if (!next) return std::nullopt;
    at = *next;
  }
  return at;
}

// A missing path or an entry that is not a stream gives an empty optional; a damaged chain is an
// error.
plv_base::Result<std::optional<std::string>, std::string> Cfb::stream(
    const std::vector<std::string>& path) const {
  const auto index = resolve(path);
  if (!index || entries_[*index].kind != 2) return std::optional<std::string>();
  const DirEntry& e = entries_[*index];
  if (e.size >= mini_cutoff_) {
    PLV_TRY(bytes, chain_bytes(e.start, e.size));
    return std::optional<std::string>(std::move(bytes));
  }
  std::string out;
  const std::size_t mini = std::size_t{1} << mini_shift_;
  std::vector<bool> seen(mini_fat_.size(), false);
  std::uint32_t n = e.start;
  while (valid_sector(n)) {
    // The mini stream has no header, so nothing is added to n: with 64-byte mini sectors, number 3
    // starts at 192. Comparing `at` first in the check below keeps the subtraction from wrapping.
    const std::uint64_t at = static_cast<std::uint64_t>(n) * mini;
    if (at > mini_stream_.size() || mini > mini_stream_.size() - at)
      return plv_base::fail(std::string("a mini sector is outside the mini stream"));
    if (out.size() < e.size) out.append(mini_stream_, static_cast<std::size_t>(at), mini);
    if (n >= mini_fat_.size())
      return plv_base::fail(std::string("a mini chain is not in the mini FAT"));
    if (seen[n]) return plv_base::fail(std::string("a mini sector chain loops"));
    seen[n] = true;
    n = mini_fat_[n];
  }
  if (out.size() > e.size) out.resize(static_cast<std::size_t>(e.size));
  return std::optional<std::string>(std::move(out));
}

}  // namespace plv_pptx_tc::cfb
