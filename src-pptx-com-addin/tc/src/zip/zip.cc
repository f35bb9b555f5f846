/*
 * Opens a zip archive held in memory and hands out its parts by name. Zip::open finds the end
 * record, then walks the central directory into a list of entries without touching their data.
 * Zip::read looks a name up in that list, follows the entry to its local header, and returns the
 * stored bytes or passes them to inflate_raw. Offsets and lengths come from the input, so within
 * has to approve a range before u16, u32 or substr reads it. Reads share the running total
 * inflated_, which kMaxTotalBytes bounds.
 */
#include "plv_pptx_tc/zip.h"

#include <zlib.h>

#include <algorithm>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_pptx_tc::zip {

namespace {

// Little-endian, with no bounds check of its own. The casts to unsigned char keep a byte such as
// 0x80 from being sign-extended into the high bits.
std::uint16_t u16(std::string_view d, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                    (static_cast<unsigned char>(d[at + 1]) << 8));
}
std::uint32_t u32(std::string_view d, std::size_t at) {
  return static_cast<std::uint32_t>(u16(d, at)) |
         (static_cast<std::uint32_t>(u16(d, at + 2)) << 16);
}

// Whether [at, at + n) lies within a buffer of `size` bytes, without overflow.
bool within(std::size_t size, std::uint64_t at, std::uint64_t n) {
  // The order matters: once at <= size holds, size - at can't wrap, whereas at + n could. With
  // size 10, at 8 and n 3, the test is 3 <= 2 and fails.
  return at <= size && n <= size - at;
}

std::string fail_text(const std::string& name, std::string_view what) {
  return name + ": " + std::string(what);
}

// Raw deflate into at most `limit` bytes.
plv_base::Result<std::string, std::string> inflate_raw(std::string_view in, std::uint64_t limit) {
  z_stream z{};
  // Negative window bits select raw deflate, with no zlib header or checksum, which is how zip
  // entries are stored.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
    return plv_base::fail(std::string("the inflater did not start"));
  std::string out;
  // The buffer starts at 64 KiB or less and doubles as output arrives, so a large limit costs no
  // memory until the data fills it.
  out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, 1u << 16)));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::size_t produced = 0;
  std::string error;
  while (true) {
    if (produced == out.size()) {
      if (out.size() >= limit) {
        // A full buffer at the limit: the stream must end without one more byte.
        char probe = 0;
        z.next_out = reinterpret_cast<Bytef*>(&probe);
        z.avail_out = 1;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END && z.avail_out == 1) break;
        error = "more than " + std::to_string(limit) + " bytes";
        break;
      }
      out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, out.size() * 2)));
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    z.avail_out = static_cast<uInt>(out.size() - produced);
    const int rc = inflate(&z, Z_NO_FLUSH);
    produced = out.size() - z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    // With output room left, no progress means the input has run out. With a full buffer the next
    // pass grows it or probes the limit.
    if (rc == Z_BUF_ERROR && z.avail_out != 0) {
      error = "the data ends before the stream does";
      break;
    }
    if (rc == Z_BUF_ERROR) continue;
    error = z.msg != nullptr ? z.msg : "invalid deflate data";
    break;
  }
  inflateEnd(&z);
  if (!error.empty()) return plv_base::fail(std::move(error));
  out.resize(produced);
  return out;
}

}  // namespace

plv_base::Result<Zip, std::string> Zip::open(std::string_view bytes) {
  const std::size_t n = bytes.size();
  std::optional<std::size_t> eocd;
  if (n < 22) {
    if (n >= 4 && u32(bytes, 0) == 0x06054b50) eocd = 0;
  } else {
    // 65557 is the 22-byte end record plus the longest comment, 65535 bytes. The search runs
    // backwards from n - 22, so the last signature wins.
    const std::size_t lowest = n > 65557 ? n - 65557 : 0;
    for (std::size_t at = n - 22 + 1; at-- > lowest;) {
      if (u32(bytes, at) == 0x06054b50) {
        eocd = at;
        break;
      }
    }
  }
  if (!eocd) return plv_base::fail(std::string("not a zip file: no end of central directory"));
  if (!within(n, *eocd, 20)) return plv_base::fail(std::string("truncated zip"));
  Zip z;
  z.data_ = bytes;
  const std::uint16_t count = u16(bytes, *eocd + 10);
  std::uint64_t at = u32(bytes, *eocd + 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!within(n, at, 4) || u32(bytes, at) != 0x02014b50)
      return plv_base::fail(std::string("damaged zip central directory"));
    if (!within(n, at, 46)) return plv_base::fail(std::string("truncated zip"));
    const std::size_t h = static_cast<std::size_t>(at);
    Entry e;
    e.method = u16(bytes, h + 10);
    e.compressed_size = u32(bytes, h + 20);
    e.size = u32(bytes, h + 24);
    e.offset = u32(bytes, h + 42);
    const std::uint16_t name_len = u16(bytes, h + 28);
    const std::uint16_t extra_len = u16(bytes, h + 30);
    const std::uint16_t comment_len = u16(bytes, h + 32);
    if (!within(n, at + 46, name_len)) return plv_base::fail(std::string("truncated zip"));
    e.name = plv_base::utf8::lossy_subparts(bytes.substr(h + 46, name_len));
    z.entries_.push_back(std::move(e));
    // The 46 fixed bytes and three variable fields lead to the next record: an 8-byte name alone
    // moves on by 54. The next pass checks the new position.
    at += 46ull + name_len + extra_len + comment_len;
  }
  return z;
}

// A name that isn't in the archive is a success holding an empty optional; errors are for entries
// that exist but can't be read. Names match without letter case, and the first of several matches
// is used.
plv_base::Result<std::optional<std::string>, std::string> Zip::read(std::string_view name) const {
  const Entry* e = nullptr;
  for (const auto& entry : entries_) {
    if (plv_base::ascii::iequal(entry.name, name)) {
      e = &entry;
      break;
    }
  }
  if (e == nullptr) return std::optional<std::string>();
  const std::size_t n = data_.size();
  if (!within(n, e->offset, 4) || u32(data_, e->offset) != 0x04034b50)
    return plv_base::fail(fail_text(e->name, "damaged local header"));
  // The local header has its own name and extra lengths, which may differ from the directory's. A
  // length field past the end counts as 0, and the range check on start then refuses the entry.
  const std::uint64_t name_len = within(n, e->offset + 26ull, 2) ? u16(data_, e->offset + 26) : 0;
  const std::uint64_t extra_len = within(n, e->offset + 28ull, 2) ? u16(data_, e->offset + 28) : 0;
  const std::uint64_t start = e->offset + 30ull + name_len + extra_len;
  if (!within(n, start, e->compressed_size)) return plv_base::fail(fail_text(e->name, "truncated"));
  const std::string_view raw = data_.substr(static_cast<std::size_t>(start), e->compressed_size);
  if (e->method == 0) {
    if (raw.size() > kMaxTotalBytes - std::min(inflated_, kMaxTotalBytes))
      return plv_base::fail(fail_text(e->name, "the deck's parts hold more than 512 MiB together"));
    inflated_ += raw.size();
    return std::optional<std::string>(std::string(raw));
  }
  if (e->method != 8)
    return plv_base::fail(fail_text(
        e->name, "compression method " + std::to_string(e->method) + " is not supported"));
  // The directory's size may lie: the part's own cap and what is left of the
  // deck's budget bound the output too.
  const std::uint64_t left = kMaxTotalBytes - std::min(inflated_, kMaxTotalBytes);
  // A declared size of 1000 allows 3024 bytes and a declared 0 allows 1026, unless the part cap or
  // the remaining budget is smaller.
  const std::uint64_t limit = std::min<std::uint64_t>(
      {2 * std::max<std::uint64_t>(e->size, 1) + 1024, kMaxPartBytes, left});
  auto out = inflate_raw(raw, limit);
  if (!out.ok()) return plv_base::fail(fail_text(e->name, "does not inflate: " + out.error()));
  inflated_ += out->size();
  return std::optional<std::string>(std::move(out.value()));
}

}  // namespace plv_pptx_tc::zip
