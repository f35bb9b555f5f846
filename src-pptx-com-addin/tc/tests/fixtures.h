/*
 * Builds ZIP archives and compound files in memory as byte strings, with integers written low byte
 * first. The add functions append a field and the put functions overwrite one in place, which
 * suits the ZIP writer's growing output and the compound-file writer's buffer of fixed size. The
 * compound-file writer plans sector numbers and chains first and fills in the bytes afterwards,
 * and its result carries the offsets a test needs to patch single entries.
 */
#pragma once
// Test decks built byte by byte: a ZIP writer (stored or deflated entries,
// with the directory's size claims open to tampering) and a compound-file
// writer of any sector size, so every reader is checked on files whose each
// byte the test controls.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tc_fixtures {

// Overwrites without growing: the string must already reach past at + 1. Bits above the low 16 are
// dropped.
inline void put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
inline void add16(std::string& b, std::uint32_t v) {
  b.append(2, '\0');
  put16(b, b.size() - 2, v);
}
inline void add32(std::string& b, std::uint32_t v) {
  b.append(4, '\0');
  put32(b, b.size() - 4, v);
}

inline std::string deflate_raw(const std::string& in) {
  z_stream z{};
  // Negative window bits give a bare deflate stream without zlib's header and trailer, the form
  // ZIP entries of method 8 hold.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  // Sized from deflateBound so that a single deflate call with Z_FINISH can complete; the string
  // is cut to total_out afterwards.
  std::string out(deflateBound(&z, in.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = true;
  // The uncompressed size the directory claims (the true one when unset).
  std::int64_t claimed_size = -1;
};

// Local headers and bodies grow in one string and the directory in another, because the directory
// must follow the last body yet needs each entry's offset.
inline std::string zip_of(const std::vector<ZipEntry>& entries, const std::string& comment = "") {
  std::string out, dir;
  for (const ZipEntry& e : entries) {
    const std::string body = e.deflate ? deflate_raw(e.data) : e.data;
    // A claim of 0 or more replaces the true size in the local header as well as in the directory;
    // the compressed size stays the real one.
    const std::uint32_t size = e.claimed_size >= 0 ? static_cast<std::uint32_t>(e.claimed_size)
                                                   : static_cast<std::uint32_t>(e.data.size());
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    add32(out, 0x04034b50);
    add16(out, 20), add16(out, 0), add16(out, e.deflate ? 8 : 0), add16(out, 0), add16(out, 0);
    add32(out, 0), add32(out, static_cast<std::uint32_t>(body.size())), add32(out, size);
    add16(out, static_cast<std::uint32_t>(e.name.size())), add16(out, 0);
    out += e.name;
    out += body;
    add32(dir, 0x02014b50);
    add16(dir, 20), add16(dir, 20), add16(dir, 0), add16(dir, e.deflate ? 8 : 0), add16(dir, 0),
        add16(dir, 0);
    add32(dir, 0), add32(dir, static_cast<std::uint32_t>(body.size())), add32(dir, size);
    add16(dir, static_cast<std::uint32_t>(e.name.size())), add16(dir, 0), add16(dir, 0),
        add16(dir, 0), add16(dir, 0);
    add32(dir, 0), add32(dir, offset);
    dir += e.name;
  }
  const std::uint32_t dir_at = static_cast<std::uint32_t>(out.size());
  out += dir;
  add32(out, 0x06054b50);
  add16(out, 0), add16(out, 0);
  add16(out, static_cast<std::uint32_t>(entries.size())),
      add16(out, static_cast<std::uint32_t>(entries.size()));
  add32(out, static_cast<std::uint32_t>(dir.size())), add32(out, dir_at);
  // A comment moves the end record away from the end of the file, so a reader has to search
  // backwards for it.
  add16(out, static_cast<std::uint32_t>(comment.size()));
  out += comment;
  return out;
}

struct CfbStream {
  std::string name;
  std::string data;
};

// A compound file: header in the first sector, then the FAT, the directory,
// the mini FAT, the mini stream and the large streams, each in one run of
// sectors. `fat_at(n)` is where the FAT entry of sector n lies.
struct Cfb {
  std::string bytes;
  std::size_t sector = 512;
  // The FAT starts at sector 0, right behind the header, and its sectors are contiguous, so this
  // holds past the first one too: with 512-byte sectors entry 130 lies at 512 + 520 = 1032.
  std::size_t fat_at(std::uint32_t n) const { return sector + 4 * n; }
  // The directory entry k's byte offset.
  std::size_t dir_sector = 0;
  // The added 1 skips the header, which sector numbers do not count. With one FAT sector of 512
  // bytes the directory is sector 1, so entry 1 lies at 1024 + 128 = 1152.
  std::size_t entry_at(std::size_t k) const { return (dir_sector + 1) * sector + 128 * k; }
};

inline Cfb cfb_of(const std::vector<CfbStream>& streams, unsigned shift = 9,
                  std::uint32_t cutoff = 4096) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
  Cfb c;
  const std::size_t S = std::size_t{1} << shift;
  c.sector = S;
  auto sectors_for = [&](std::size_t n) { return (n + S - 1) / S; };
  std::string mini;
  std::vector<std::uint32_t> mini_fat, starts(streams.size(), kEnd);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const auto& s = streams[i];
    // Streams of at least cutoff bytes get full sectors in the second pass below. An empty stream
    // owns no sector and keeps the end mark as its start.
    if (s.data.size() >= cutoff || s.data.empty()) continue;
    // Mini sectors hold 64 bytes: a first stream of 100 bytes takes two, with the mini FAT entries
    // 1 and kEnd, and is padded to 128 so that the next starts on a boundary.
    const std::size_t n = (s.data.size() + 63) / 64;
    starts[i] = static_cast<std::uint32_t>(mini_fat.size());
    for (std::size_t k = 0; k < n; ++k)
      mini_fat.push_back(k + 1 < n ? static_cast<std::uint32_t>(mini_fat.size() + 1) : kEnd);
    std::string padded = s.data;
    padded.resize(n * 64, '\0');
    mini += padded;
  }
  const std::size_t dir_n = sectors_for((streams.size() + 1) * 128);
  const std::size_t minifat_n = sectors_for(mini_fat.size() * 4);
  const std::size_t mini_n = sectors_for(mini.size());
  std::size_t body = dir_n + minifat_n + mini_n;
  for (const auto& s : streams)
    if (s.data.size() >= cutoff) body += sectors_for(s.data.size());
  // The FAT also has to describe its own sectors, so it grows until both fit. At 128 entries a
  // sector, a body of 127 sectors needs one FAT sector, and a body of 128 needs two.
  std::size_t fat_n = 1;
  while (body + fat_n > fat_n * (S / 4)) ++fat_n;
  std::vector<std::uint32_t> fat(fat_n * (S / 4), kFree);
  for (std::size_t i = 0; i < fat_n; ++i) fat[i] = kFatSect;
  auto run = [&](std::size_t first, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
      fat[first + k] = k + 1 < n ? static_cast<std::uint32_t>(first + k + 1) : kEnd;
  };
  const std::size_t dir_at = fat_n, minifat_at = dir_at + dir_n, mini_at = minifat_at + minifat_n;
  run(dir_at, dir_n), run(minifat_at, minifat_n), run(mini_at, mini_n);
  std::size_t next = mini_at + mini_n;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (streams[i].data.size() < cutoff) continue;
    starts[i] = static_cast<std::uint32_t>(next);
    run(next, sectors_for(streams[i].data.size()));
    next += sectors_for(streams[i].data.size());
  }
  // Must be set before the entry lambda runs, since entry_at computes from it.
  c.dir_sector = dir_at;
  std::string& b = c.bytes;
  b.assign((next + 1) * S, '\0');
  b.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  put16(b, 24, 0x3E), put16(b, 26, shift == 9 ? 3 : 4), put16(b, 28, 0xFFFE);
  put16(b, 30, shift), put16(b, 32, 6);
  put32(b, 44, static_cast<std::uint32_t>(fat_n));
  put32(b, 48, static_cast<std::uint32_t>(dir_at));
  put32(b, 56, cutoff);
  put32(b, 60, minifat_n ? static_cast<std::uint32_t>(minifat_at) : kEnd);
  put32(b, 64, static_cast<std::uint32_t>(minifat_n));
  put32(b, 68, kEnd);
  // The header lists at most 109 FAT sectors and no continuation is written, so the streams must
  // fit in what those describe: 109 × 128 sectors at 512 bytes.
  for (std::size_t i = 0; i < 109; ++i)
    put32(b, 76 + 4 * i, i < fat_n ? static_cast<std::uint32_t>(i) : kFree);
  for (std::size_t i = 0; i < fat.size(); ++i)
    put32(b, (1 + i / (S / 4)) * S + 4 * (i % (S / 4)), fat[i]);
  auto entry = [&](std::size_t k, const std::string& name, std::uint8_t kind, std::uint32_t child,
                   std::uint32_t right, std::uint32_t start, std::uint32_t size) {
    const std::size_t at = c.entry_at(k);
    for (std::size_t i = 0; i < name.size(); ++i)
      put16(b, at + 2 * i, static_cast<unsigned char>(name[i]));
    // The length counts bytes including the two of the terminator: "Root Entry" gives 22. The name
    // field has 64 bytes, so names may have up to 31 characters.
    put16(b, at + 64, static_cast<std::uint32_t>(2 * name.size() + 2));
    b[at + 66] = static_cast<char>(kind);
    put32(b, at + 68, kFree), put32(b, at + 72, right), put32(b, at + 76, child);
    put32(b, at + 116, start), put32(b, at + 120, size);
  };
  // The root's start and size locate the mini stream, not data of its own.
  entry(0, "Root Entry", 5, streams.empty() ? kFree : 1, kFree,
        mini_n ? static_cast<std::uint32_t>(mini_at) : kEnd,
        static_cast<std::uint32_t>(mini.size()));
  // The streams form a chain through their right siblings, in the order given and not sorted by
  // name: with three, the root's child is 1, then 1 leads to 2 and 2 to 3.
  for (std::size_t i = 0; i < streams.size(); ++i)
    entry(i + 1, streams[i].name, 2, kFree,
          i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kFree, starts[i],
          static_cast<std::uint32_t>(streams[i].data.size()));
  for (std::size_t i = 0; i < mini_fat.size(); ++i)
    put32(b, (minifat_at + 1) * S + 4 * i, mini_fat[i]);
  b.replace((mini_at + 1) * S, mini.size(), mini);
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (streams[i].data.size() >= cutoff)
      b.replace((starts[i] + 1) * S, streams[i].data.size(), streams[i].data);
  return c;
}

}  // namespace tc_fixtures
