// Reading parts through libzip, straight from the caller's buffer. A deflated part's data is
// read as libzip stores it and inflated with ISA-L, whose inflater (and the checksum it keeps
// on the way) runs several times as fast as zlib's: a large sheet's text arrives no slower
// than its rows are read on several threads.

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "cellwright_xlsx/package.h"
#include "plv_base/result.h"

namespace cellwright_xlsx::package {

struct Package::Impl {
  zip_t* archive = nullptr;
  std::unordered_map<std::string, zip_uint64_t> index;
  std::uint64_t bytes_read = 0;
  Limits limits;
  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

namespace {

std::uint64_t le(std::span<const std::uint8_t> b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int k = n - 1; k >= 0; --k) v = (v << 8) | b[at + k];
  return v;
}

// The end record's position, or none.
std::optional<std::size_t> end_record(std::span<const std::uint8_t> b) {
  if (b.size() < 22) return std::nullopt;
  std::size_t lowest = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
  for (std::size_t p = b.size() - 22 + 1; p-- > lowest;) {
    if (b[p] == 0x50 && b[p + 1] == 0x4B && b[p + 2] == 0x05 && b[p + 3] == 0x06) return p;
  }
  return std::nullopt;
}

// The entry count the end records declare, read before the ZIP library sizes its tables by
// it; none when no end record is found (the library then reports the damage itself).
std::optional<std::uint64_t> declared_entries(std::span<const std::uint8_t> b) {
  const auto eocd = end_record(b);
  if (!eocd) return std::nullopt;
  const std::size_t p = *eocd;
  std::uint64_t total = le(b, p + 10, 2);
  if (p >= 20 && le(b, p - 20, 4) == 0x07064B50) {
    std::uint64_t z64 = le(b, p - 20 + 8, 8);
    if (z64 <= b.size() && b.size() - z64 >= 56 &&
        le(b, static_cast<std::size_t>(z64), 4) == 0x06064B50) {
      total = std::max(total, le(b, static_cast<std::size_t>(z64) + 32, 8));
    } else if (total == 0xFFFF) {
      return std::nullopt;
    }
  }
  return total;
}

// Where each entry's stored data lies, from the central directory and the local headers.
struct Span {
  std::uint64_t begin = 0;  // the local header
  std::uint64_t end = 0;    // past the stored data
  std::string name;
};

// Entries whose stored data overlap another entry's, or run into the central directory: one
// stream of compressed data read again and again under many names costs its inflated size for
// each. Archives whose records this walk cannot follow are left to the ZIP library, which
// reports their damage itself.
plv_base::Status overlapping_entries(std::span<const std::uint8_t> b) {
  const auto eocd = end_record(b);
  if (!eocd) return {};
  const std::size_t p = *eocd;
  std::uint64_t count = le(b, p + 10, 2);
  std::uint64_t cd_size = le(b, p + 12, 4);
  std::uint64_t cd_at = le(b, p + 16, 4);
  if (p >= 20 && le(b, p - 20, 4) == 0x07064B50) {
    const std::uint64_t z64 = le(b, p - 20 + 8, 8);
    if (z64 > b.size() || b.size() - z64 < 56 ||
        le(b, static_cast<std::size_t>(z64), 4) != 0x06064B50)
      return {};
    count = le(b, static_cast<std::size_t>(z64) + 32, 8);
    cd_size = le(b, static_cast<std::size_t>(z64) + 40, 8);
    cd_at = le(b, static_cast<std::size_t>(z64) + 48, 8);
  }
  if (cd_at > b.size() || cd_size > b.size() - cd_at) return {};
  std::vector<Span> spans;
  spans.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, kMaxEntries)));
  std::size_t at = static_cast<std::size_t>(cd_at);
  const std::size_t cd_end = static_cast<std::size_t>(cd_at + cd_size);
  for (std::uint64_t i = 0; i < count && i < kMaxEntries; ++i) {
    if (cd_end - at < 46 || le(b, at, 4) != 0x02014B50) return {};
    std::uint64_t comp = le(b, at + 20, 4);
    const std::uint64_t usize = le(b, at + 24, 4);
    const std::size_t name_len = static_cast<std::size_t>(le(b, at + 28, 2));
    const std::size_t extra_len = static_cast<std::size_t>(le(b, at + 30, 2));
    const std::size_t comment_len = static_cast<std::size_t>(le(b, at + 32, 2));
    std::uint64_t local = le(b, at + 42, 4);
    if (cd_end - at - 46 < name_len + extra_len + comment_len) return {};
    // The ZIP64 extra field holds, in this order, the sizes and offset that did not fit.
    std::size_t x = at + 46 + name_len;
    const std::size_t x_end = x + extra_len;
    while (x_end - x >= 4) {
      const std::uint64_t id = le(b, x, 2);
      const std::size_t len = static_cast<std::size_t>(le(b, x + 2, 2));
      if (x_end - x - 4 < len) break;
      if (id == 0x0001) {
        std::size_t f = x + 4;
        const std::size_t f_end = f + len;
        if (usize == 0xFFFFFFFF && f_end - f >= 8) f += 8;
        if (comp == 0xFFFFFFFF && f_end - f >= 8) comp = le(b, f, 8), f += 8;
        if (local == 0xFFFFFFFF && f_end - f >= 8) local = le(b, f, 8);
      }
      x += 4 + len;
    }
    Span span;
    span.name.assign(reinterpret_cast<const char*>(b.data() + at + 46), name_len);
    at += 46 + name_len + extra_len + comment_len;
    if (local > b.size() || b.size() - local < 30 ||
        le(b, static_cast<std::size_t>(local), 4) != 0x04034B50)
      return {};
    const std::uint64_t data = local + 30 + le(b, static_cast<std::size_t>(local) + 26, 2) +
                               le(b, static_cast<std::size_t>(local) + 28, 2);
    span.begin = local;
    // Stored data cannot be longer than the file; a larger claim still runs past its end.
    span.end = data + std::min<std::uint64_t>(comp, b.size() + 1);
    spans.push_back(std::move(span));
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& c) { return a.begin < c.begin; });
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (i + 1 < spans.size() && spans[i + 1].begin < spans[i].end)
      return "entries " + spans[i].name + " and " + spans[i + 1].name + " overlap";
    if (spans[i].end > cd_at) return "entry " + spans[i].name + " runs into the central directory";
  }
  return {};
}

}  // namespace

std::string size_text(std::uint64_t n) {
  if (n != 0 && n % (1ull << 30) == 0) return std::to_string(n >> 30) + " GB";
  if (n != 0 && n % (1ull << 20) == 0) return std::to_string(n >> 20) + " MB";
  return std::to_string(n) + " bytes";
}

Package::Package(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Package::Package(Package&&) noexcept = default;
Package& Package::operator=(Package&&) noexcept = default;
Package::~Package() = default;

Result<Package> Package::open(std::span<const std::uint8_t> bytes, const Limits& limits) {
  if (auto n = declared_entries(bytes); n && *n > limits.entries)
    return IoError::too_large(std::to_string(*n) + " zip entries");
  if (auto overlap = overlapping_entries(bytes); !overlap.ok())
    return IoError::zip(overlap.error());
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) {
    std::string m = zip_error_strerror(&err);
    zip_error_fini(&err);
    return IoError::zip(m);
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!za) {
    std::string m = zip_error_strerror(&err);
    zip_error_fini(&err);
    zip_source_free(src);
    return IoError::zip(m);
  }
  zip_error_fini(&err);
  auto impl = std::make_unique<Impl>();
  impl->archive = za;
  impl->limits = limits;
  zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0) count = 0;
  if (static_cast<std::uint64_t>(count) > limits.entries)
    return IoError::too_large(std::to_string(count) + " zip entries");
  impl->index.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) continue;
    impl->index.emplace(normalize(name), static_cast<zip_uint64_t>(i));
  }
  return Package(std::move(impl));
}

bool Package::has(std::string_view name) const { return impl_->index.count(normalize(name)) > 0; }

std::vector<std::string> Package::names() const {
  std::vector<std::string> out;
  zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* n = zip_get_name(impl_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    out.push_back(n ? n : "");
  }
  return out;
}

std::uint64_t Package::bytes_read() const { return impl_->bytes_read; }
const Limits& Package::limits() const { return impl_->limits; }

// A raw deflate stream read from an entry's stored data and inflated piece by piece, its
// checksum kept as it goes and compared with the entry's at the stream's end.
class Inflater {
 public:
  Inflater(zip_file_t* stored, std::uint32_t crc) : stored_(stored), crc_(crc) {
    isal_inflate_init(&state_);
    state_.crc_flag = ISAL_GZIP_NO_HDR;
  }

  // Fills `out` as far as the stream goes (0 at its end); a damaged stream, one cut short or
  // one whose checksum differs gives the message libzip gives for it.
  plv_base::Result<std::size_t, std::string> read(std::span<std::uint8_t> out) {
    if (out.empty() || done_) return std::size_t{0};
    // A stream of empty blocks can take much input for no output: the loop reads on until
    // some output comes or the stream ends.
    for (;;) {
      if (state_.avail_in == 0 && !stored_end_) {
        const zip_int64_t n = zip_fread(stored_, input_.data(), input_.size());
        if (n < 0) return std::string(zip_file_strerror(stored_));
        stored_end_ = n == 0;
        state_.next_in = input_.data();
        state_.avail_in = static_cast<std::uint32_t>(n);
      }
      state_.next_out = out.data();
      state_.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(out.size(), 1u << 30));
      const int rc = isal_inflate(&state_);
      const std::size_t made = out.size() - state_.avail_out;
      if (rc < 0) return std::string("Compressed data invalid");
      if (state_.block_state == ISAL_BLOCK_FINISH) {
        done_ = true;
        if (state_.crc != crc_) return std::string("CRC error");
        return made;
      }
      if (made > 0) return made;
      if (stored_end_ && state_.avail_in == 0) return std::string("Premature end of file");
    }
  }

 private:
  zip_file_t* stored_;
  std::uint32_t crc_;
  inflate_state state_{};
  std::array<std::uint8_t, 64 << 10> input_{};
  bool stored_end_ = false;
  bool done_ = false;
};

struct PartReader::State {
  Package::Impl* impl = nullptr;
  zip_file_t* file = nullptr;
  // Set when the file gives the part's stored data, which it inflates.
  std::unique_ptr<Inflater> inflater;
  std::string name;
  std::uint64_t declared = 0;
  bool declares = false;         // whether the central directory states the size
  std::uint64_t compressed = 0;  // the stored size, when the directory states it
  std::uint64_t limit = 0;       // the part's own limit
  std::uint64_t remaining = 0;   // what the package may still inflate
  std::uint64_t allowed = 0;     // the smaller of the two
  std::uint64_t got = 0;
  bool counted = false;
  ~State() {
    if (file) zip_fclose(file);
  }
};

PartReader::PartReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
PartReader::PartReader(PartReader&&) noexcept = default;
PartReader& PartReader::operator=(PartReader&&) noexcept = default;
PartReader::~PartReader() = default;

std::uint64_t PartReader::declared() const { return state_->declared; }
std::uint64_t PartReader::allowance() const { return state_->allowed; }

Result<std::size_t> PartReader::read(std::span<std::uint8_t> out) {
  State& s = *state_;
  if (s.counted || out.empty()) return std::size_t{0};
  // One byte past the allowance is asked for, so that a part that passes it is seen.
  const std::uint64_t want = s.allowed + 1 - s.got;
  const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), want));
  zip_int64_t n = 0;
  if (s.inflater) {
    auto got = s.inflater->read(out.first(step));
    if (!got) return IoError::zip(s.name + ": " + got.error());
    n = static_cast<zip_int64_t>(*got);
  } else {
    n = zip_fread(s.file, out.data(), step);
    if (n < 0) return IoError::zip(s.name + ": " + zip_file_strerror(s.file));
  }
  s.got += static_cast<std::uint64_t>(n);
  // A part that inflates past what its header says was forged to pass the size check above;
  // one that inflates far beyond what any real part compresses to is a bomb. Both are stopped
  // as soon as they show it rather than at the package's whole budget.
  if (s.declares && s.got > s.declared)
    return IoError::too_large(s.name + " expands past the " + std::to_string(s.declared) +
                              " bytes its header declares");
  if (s.compressed > 0 && s.got > kRatioFreeBytes && s.got / s.compressed > kMaxRatio)
    return IoError::too_large(s.name + " expands more than " + std::to_string(kMaxRatio) +
                              " times its compressed size");
  if (s.got > s.allowed) {
    if (s.remaining < s.limit)
      return IoError::too_large("package expands to more than " +
                                size_text(s.impl->limits.package_bytes));
    return IoError::too_large(s.name + " expands to more than " + std::to_string(s.limit) +
                              " bytes");
  }
  if (n == 0) {
    // The part is counted against the package once, when it has been read to its end.
    s.impl->bytes_read += s.got;
    s.counted = true;
  }
  return static_cast<std::size_t>(n);
}

Result<std::optional<PartReader>> Package::open_limited(std::string_view name,
                                                        std::uint64_t limit) {
  const Limits& lim = impl_->limits;
  limit = std::min(limit, lim.part_bytes);
  auto it = impl_->index.find(normalize(name));
  if (it == impl_->index.end()) return std::optional<PartReader>();
  auto state = std::make_unique<PartReader::State>();
  state->impl = impl_.get();
  state->name = std::string(name);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, it->second, 0, &st) != 0)
    return IoError::zip(state->name + ": " + zip_strerror(impl_->archive));
  state->declares = (st.valid & ZIP_STAT_SIZE) != 0;
  state->declared = state->declares ? st.size : 0;
  state->compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  if (state->declared > limit)
    return IoError::too_large(state->name + " expands to " + std::to_string(state->declared) +
                              " bytes");
  // The reads below hold the part to the size its header states, so a header that states a
  // ratio no real part compresses to is refused before anything is inflated.
  if (state->compressed > 0 && state->declared > kRatioFreeBytes &&
      state->declared / state->compressed > kMaxRatio)
    return IoError::too_large(state->name + " expands more than " + std::to_string(kMaxRatio) +
                              " times its compressed size");
  // Deflated data without encryption is inflated here; anything else is libzip's to read.
  const bool deflated = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
                        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                        st.encryption_method == ZIP_EM_NONE && (st.valid & ZIP_STAT_CRC);
  state->file = zip_fopen_index(impl_->archive, it->second, deflated ? ZIP_FL_COMPRESSED : 0);
  if (!state->file) return IoError::zip(state->name + ": " + zip_strerror(impl_->archive));
  if (deflated) state->inflater = std::make_unique<Inflater>(state->file, st.crc);
  state->limit = limit;
  state->remaining =
      impl_->bytes_read > lim.package_bytes ? 0 : lim.package_bytes - impl_->bytes_read;
  state->allowed = std::min(state->remaining, limit);
  return std::optional<PartReader>(PartReader(std::move(state)));
}

Result<std::optional<Bytes>> Package::read_limited(std::string_view name, std::uint64_t limit) {
  auto reader = open_limited(name, limit);
  if (!reader) return reader.error();
  if (!*reader) return std::optional<Bytes>();
  PartReader& r = **reader;
  Bytes out;
  out.reserve(static_cast<std::size_t>(std::min(r.declared(), kMaxFirstBuffer)));
  // Reads fill the reserved room in one go; past it (the end check, or a size the headers
  // understate) the buffer doubles, so a part costs few library calls and little zeroing.
  for (;;) {
    const std::size_t at = out.size();
    const std::size_t room = out.capacity() > at ? out.capacity() - at : 0;
    // Growth stops at what the reader may still return (one byte past its allowance shows a
    // part that passes it), so a part just past its limit never doubles the buffer again.
    const std::size_t step =
        room > 0 ? room
                 : static_cast<std::size_t>(std::min<std::uint64_t>(
                       std::max<std::size_t>(at, 4096),
                       r.allowance() + 1 - std::min<std::uint64_t>(at, r.allowance())));
    out.resize(at + step);
    auto got = r.read(std::span<std::uint8_t>(out.data() + at, step));
    if (!got) return got.error();
    out.resize(at + *got);
    if (*got == 0) break;
  }
  return std::optional<Bytes>(std::move(out));
}

Result<std::optional<xml::El>> Package::read_xml(std::string_view name) {
  auto bytes = read_limited(name, kMaxPartBytes);
  if (!bytes) return bytes.error();
  if (!bytes->has_value()) return std::optional<xml::El>();
  auto tree = xml::parse(std::span<const std::uint8_t>(**bytes));
  if (!tree) {
    if (tree.error().kind() == IoError::Kind::Xml)
      return IoError::xml(std::string(name) + ": " + tree.error().message());
    return tree.error();
  }
  return std::optional<xml::El>(std::move(*tree));
}

Result<std::vector<Rel>> Package::rels(std::string_view name) {
  auto [dir, file] = split_dir(name);
  std::string rels_name =
      dir.empty() ? "_rels/" + file + ".rels" : dir + "/_rels/" + file + ".rels";
  auto bytes = read_limited(rels_name, kMaxPartBytes);
  if (!bytes) return bytes.error();
  if (!bytes->has_value()) return std::vector<Rel>();
  auto tree = xml::parse(std::span<const std::uint8_t>(**bytes));
  if (!tree) {
    if (tree.error().is_too_large()) return tree.error();
    return std::vector<Rel>();
  }
  return rels_from(*tree, dir);
}

}  // namespace cellwright_xlsx::package
