// Reading parts through libzip, straight from the caller's buffer.

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "cellwright_xlsx/package.h"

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

// The entry count the end records declare, read before the ZIP library sizes its tables by
// it; none when no end record is found (the library then reports the damage itself).
std::optional<std::uint64_t> declared_entries(std::span<const std::uint8_t> b) {
  if (b.size() < 22) return std::nullopt;
  std::size_t lowest = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
  for (std::size_t p = b.size() - 22 + 1; p-- > lowest;) {
    if (b[p] != 0x50 || b[p + 1] != 0x4B || b[p + 2] != 0x05 || b[p + 3] != 0x06) continue;
    std::uint64_t total = le(b, p + 10, 2);
    if (p >= 20 && le(b, p - 20, 4) == 0x07064B50) {
      std::uint64_t z64 = le(b, p - 20 + 8, 8);
      if (z64 + 56 <= b.size() && le(b, static_cast<std::size_t>(z64), 4) == 0x06064B50) {
        total = std::max(total, le(b, static_cast<std::size_t>(z64) + 32, 8));
      } else if (total == 0xFFFF) {
        return std::nullopt;
      }
    }
    return total;
  }
  return std::nullopt;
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

Result<std::optional<Bytes>> Package::read_limited(std::string_view name, std::uint64_t limit) {
  const Limits& lim = impl_->limits;
  limit = std::min(limit, lim.part_bytes);
  auto it = impl_->index.find(normalize(name));
  if (it == impl_->index.end()) return std::optional<Bytes>();
  const std::string sname(name);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->archive, it->second, 0, &st) != 0)
    return IoError::zip(sname + ": " + zip_strerror(impl_->archive));
  std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
  if (declared > limit)
    return IoError::too_large(sname + " expands to " + std::to_string(declared) + " bytes");
  zip_file_t* f = zip_fopen_index(impl_->archive, it->second, 0);
  if (!f) return IoError::zip(sname + ": " + zip_strerror(impl_->archive));
  std::uint64_t remaining =
      impl_->bytes_read > lim.package_bytes ? 0 : lim.package_bytes - impl_->bytes_read;
  std::uint64_t allowed = std::min(remaining, limit);
  Bytes out;
  out.reserve(static_cast<std::size_t>(std::min(declared, kMaxFirstBuffer)));
  std::uint64_t want = allowed + 1;
  // Reads fill the reserved room in one go; past it (the end check, or a size the headers
  // understate) the buffer doubles, so a part costs few library calls and little zeroing.
  while (out.size() < want) {
    std::size_t at = out.size();
    std::size_t room = out.capacity() > at ? out.capacity() - at : 0;
    std::size_t grow = room > 0 ? room : std::max<std::size_t>(at, 4096);
    std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(grow, want - at));
    out.resize(at + step);
    zip_int64_t got = zip_fread(f, out.data() + at, step);
    if (got < 0) {
      std::string m = zip_file_strerror(f);
      zip_fclose(f);
      return IoError::zip(sname + ": " + m);
    }
    out.resize(at + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  zip_fclose(f);
  if (out.size() > allowed) {
    if (remaining < limit)
      return IoError::too_large("package expands to more than " + size_text(lim.package_bytes));
    return IoError::too_large(sname + " expands to more than " + std::to_string(limit) + " bytes");
  }
  impl_->bytes_read += out.size();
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
