/*
 * Lists or unpacks a gzip-compressed tar held in memory, and gives up on the whole archive at the
 * first member that breaks a rule. Both ways in send every header through walk_members, which has
 * check_member turn it into a Member and keeps running counts against the Bounds. Unpacking takes
 * two passes with a reader each: the first only checks, the second writes below an open folder
 * descriptor. Member paths are never handed to the system whole, but split into names and followed
 * one folder at a time.
 */
#include "plv_pptx_mac_helper/update/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_pptx_mac_helper::update::archive {
namespace {

constexpr std::uint64_t kMiB = 1u << 20;
constexpr std::size_t kMaxNames = 32;
constexpr std::size_t kMaxPath = 1024;
// What a member may add to the stream beyond its contents: its header, a long
// name or an extended header, and the padding to whole blocks.
constexpr std::uint64_t kMemberOverhead = 4096;

// Quotes a name for an error text. It is made valid UTF-8 first, as it may hold stray bytes or be
// cut in the middle of a character, and the JSON form escapes control characters.
std::string named(std::string_view name) {
  return plv_json::dump(plv_json::Value(plv_base::utf8::lossy(name)));
}

plv_base::Err<std::string> refused(std::string_view path, std::string_view why) {
  return plv_base::fail("its member " + named(path) + " " + std::string(why));
}

// Owns the libarchive handle, so every early return frees it. The handle can be null after a
// failed allocation, which open_archive checks before using it.
struct Reader {
  ::archive* a = ::archive_read_new();
  ~Reader() { ::archive_read_free(a); }
  std::string error() const {
    const char* e = ::archive_error_string(a);
    return e && *e ? e : "it is not a gzip-compressed tar file";
  }
};

// Opens the archive in memory for reading: gzip over tar (ustar, pax or GNU), nothing else.
plv_base::Result<std::unique_ptr<Reader>, std::string> open_archive(std::string_view archive) {
  auto r = std::make_unique<Reader>();
  if (r->a == nullptr) return plv_base::fail(std::string("out of memory"));
  // libarchive reads straight from the given bytes without copying them, so they must outlive the
  // reader.
  if (::archive_read_support_filter_gzip(r->a) != ARCHIVE_OK ||
      ::archive_read_support_format_tar(r->a) != ARCHIVE_OK ||
      ::archive_read_open_memory(r->a, archive.data(), archive.size()) != ARCHIVE_OK)
    return plv_base::fail(r->error());
  return r;
}

Type member_type(::archive_entry* e) {
  // Asked first, because a hard link can carry the file type of a regular file and would otherwise
  // pass as one.
  if (::archive_entry_hardlink(e) != nullptr) return Type::HardLink;
  switch (::archive_entry_filetype(e)) {
    case AE_IFREG:
      return Type::File;
    case AE_IFDIR:
      return Type::Folder;
    case AE_IFLNK:
      return Type::Link;
    case AE_IFCHR:
    case AE_IFBLK:
      return Type::Device;
    default:
      return Type::Other;
  }
}

// Walks every member's header in order, each checked, the stream's and the members' bounds
// kept from the first header on; `each` gets the member with the reader at its contents.
plv_base::Status walk_members(::archive* a, const Bounds& bounds,
                      const std::function<plv_base::Status(const Member&)>& each) {
  std::uint64_t members = 0, total = 0;
  while (true) {
    ::archive_entry* entry = nullptr;
    // This also skips whatever `each` left unread of the previous member, so a walk that only
    // lists still decompresses the contents.
    const int got = ::archive_read_next_header(a, &entry);
    // How far the decompression has gone, checked before anything of the member is used: a
    // bomb is stopped here, a bounded step past the bound at most.
    const auto decompressed =
        static_cast<std::uint64_t>(std::max<la_int64_t>(0, ::archive_filter_bytes(a, 0)));
    if (decompressed > bounds.stream)
      return plv_base::fail("it unpacks to over " + std::to_string(bounds.stream) + " bytes");
    // The end is looked for only after the byte count, so what was decompressed to reach it is
    // counted as well.
    if (got == ARCHIVE_EOF) break;
    // Anything but ARCHIVE_OK ends the walk, libarchive's warnings included, so a header that is
    // only partly understood is not used.
    if (got != ARCHIVE_OK) {
      const char* e = ::archive_error_string(a);
      return plv_base::fail(std::string("it is not a readable tar file: ") +
                            (e && *e ? e : "a damaged header"));
    }
    if (++members > bounds.members)
      return plv_base::fail("it has over " + std::to_string(bounds.members) + " members");
    const char* path = ::archive_entry_pathname(entry);
    Header header;
    header.path = path ? std::string_view(path) : std::string_view();
    header.type = member_type(entry);
    header.size = ::archive_entry_size_is_set(entry) ? ::archive_entry_size(entry) : 0;
    header.sparse = ::archive_entry_sparse_count(entry) > 0;
    header.mode = static_cast<unsigned>(::archive_entry_perm(entry));
    PLV_TRY(member, check_member(header, bounds));
    // Adds the size the header states, before any contents are read; write_member later holds the
    // contents to that size. With bounds_for's limits the sum cannot wrap, as 4096 members of 1
    // GiB come to 2^42.
    total += member.size;
    if (total > bounds.total)
      return plv_base::fail("its files hold over " + std::to_string(bounds.total) +
                            " bytes together");
    PLV_TRY(each(member));
  }
  return {};
}

// A descriptor closed when it goes.
struct OwnedFd {
  int fd = -1;
  explicit OwnedFd(int f = -1) : fd(f) {}
  OwnedFd(OwnedFd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  OwnedFd& operator=(OwnedFd&& o) noexcept {
    // The swap leaves the old descriptor with the source, whose destructor closes it.
    std::swap(fd, o.fd);
    return *this;
  }
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
};

// Takes the error number as an argument so that errno is read before the string work here can
// change it.
std::string member_error(const Member& m, int err) {
  std::string path;
  for (const auto& n : m.names) path += (path.empty() ? "" : "/") + n;
  return named(path) + ": " + std::strerror(err);
}

// The folder `names` below `root`, made where missing, each step opened without following a
// link: a folder is never entered through one, whatever the archive or anyone else put there.
plv_base::Result<OwnedFd, std::string> made_folder(int root, const Member& m, std::size_t count) {
  // A duplicate, so that closing it on the way down leaves the caller's root open.
  OwnedFd at(::dup(root));
  if (at.fd < 0) return plv_base::fail(member_error(m, errno));
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = m.names[i].c_str();
    // An existing name is accepted here; the open that follows fails if it is a file or a link and
    // not a folder.
    if (::mkdirat(at.fd, name, 0755) != 0 && errno != EEXIST)
      return plv_base::fail(member_error(m, errno));
    OwnedFd next(::openat(at.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.fd < 0) return plv_base::fail(member_error(m, errno));
    at = std::move(next);
  }
  return at;
}

plv_base::Status write_member(::archive* a, int root, const Member& m) {
  // A file has at least one name, since check_member refuses it otherwise, so the subtraction
  // cannot wrap.
  PLV_TRY(parent, made_folder(root, m, m.names.size() - 1));
  // O_EXCL makes an existing name an error, so a second member with the same path fails and does
  // not overwrite the first.
  OwnedFd out(::openat(parent.fd, m.names.back().c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(m.mode)));
  if (out.fd < 0) return plv_base::fail(member_error(m, errno));
  std::uint64_t written = 0;
  char buf[65536];
  while (true) {
    const la_ssize_t n = ::archive_read_data(a, buf, sizeof buf);
    if (n < 0) {
      const char* e = ::archive_error_string(a);
      return plv_base::fail(member_error(m, EIO) + (e && *e ? std::string(" (") + e + ")" : ""));
    }
    if (n == 0) break;
    written += static_cast<std::uint64_t>(n);
    // Checked before the block is written, so the file on disk never exceeds the stated size.
    if (written > m.size) return plv_base::fail(member_error(m, EFBIG));
    // A write may take only part of the block, so the rest is offered again from where it stopped;
    // an interrupted call is simply repeated.
    for (la_ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out.fd, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return plv_base::fail(member_error(m, errno));
      done += w;
    }
  }
  // Contents that end early are an error too, so success means exactly the stated number of bytes.
  if (written != m.size) return plv_base::fail(member_error(m, EIO));
  return {};
}

}  // namespace

Bounds bounds_for(std::uint64_t archive_bytes) {
  Bounds b;
  // Above 1 TiB a fixed huge value stands in for the product, which could overflow; the clamp
  // brings it down anyway.
  const std::uint64_t scaled =
      archive_bytes > (std::uint64_t{1} << 40) ? ~std::uint64_t{0} >> 1 : archive_bytes * 16;
  // Sixteen times the archive, but between 64 MiB and 2 GiB: 1 MiB gives 64 MiB, and 10 MiB gives
  // 160 MiB with a stream bound of 176 MiB, as the overhead of 4096 members adds 16 MiB.
  b.total = std::clamp<std::uint64_t>(scaled, 64 * kMiB, 2048 * kMiB);
  b.each = std::min<std::uint64_t>(b.total, 1024 * kMiB);
  b.members = 4096;
  b.stream = b.total + b.members * kMemberOverhead;
  return b;
}

plv_base::Result<Member, std::string> check_member(const Header& header, const Bounds& bounds) {
  const std::string_view path = header.path;
  switch (header.type) {
    case Type::File:
    case Type::Folder:
      break;
    case Type::Link:
      return refused(path, "is a link; release files are never links");
    case Type::HardLink:
      return refused(path, "is a hard link; release files are never links");
    case Type::Device:
      return refused(path, "is a device");
    case Type::Other:
      return refused(path, "is neither a file nor a folder");
  }
  if (path.empty()) return plv_base::fail(std::string("a member has no name"));
  if (path.size() > kMaxPath)
    return refused(path.substr(0, 64), "has a name over " + std::to_string(kMaxPath) + " bytes");
  if (!plv_base::utf8::valid(path)) return refused(path, "has a name that is not UTF-8");
  if (path.front() == '/') return refused(path, "has an absolute path");
  Member m;
  m.folder = header.type == Type::Folder;
  // Splits at slashes and drops empty and "." parts: "./bin//tool" gives "bin" and "tool". A ".."
  // is refused wherever it stands, even if the path would stay inside the folder.
  for (std::string_view rest = path; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") return refused(path, "goes up out of the release with \"..\"");
    if (m.names.size() == kMaxNames)
      return refused(path, "lies over " + std::to_string(kMaxNames) + " folders deep");
    m.names.emplace_back(name);
  }
  // A folder may end up without names, as "./" does, and then means the root itself.
  if (m.names.empty() && !m.folder) return refused(path, "is a file without a name");
  if (header.size < 0) return refused(path, "has a negative size");
  if (!m.folder) {
    m.size = static_cast<std::uint64_t>(header.size);
    // Keeps no write right for group or others and no set-user-ID bit, and lets the owner read and
    // write: 0777 becomes 0755, and 0444 becomes 0644.
    m.mode = (header.mode & 0755) | 0600;
    if (m.size > bounds.each)
      return refused(path, "is larger than " + std::to_string(bounds.each) + " bytes");
  }
  if (header.sparse) return refused(path, "is a sparse file");
  return m;
}

plv_base::Result<std::vector<Member>, std::string> list(std::string_view archive,
                                                        const Bounds& bounds) {
  PLV_TRY(reader, open_archive(archive));
  std::vector<Member> members;
  PLV_TRY(walk_members(reader->a, bounds, [&](const Member& m) -> plv_base::Status {
    members.push_back(m);
    return {};
  }));
  return members;
}

plv_base::Status unpack(std::string_view archive, const std::filesystem::path& folder,
                        const Bounds& bounds) {
  // Every header is checked before the first file is made, so a bad member at the end leaves
  // nothing behind. Contents that fail in the second pass can still leave earlier files in the
  // folder.
  PLV_TRY(list(archive, bounds));
  OwnedFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (root.fd < 0) return plv_base::fail(folder.string() + ": " + std::strerror(errno));
  // A reader only moves forward, so the second pass needs a new one.
  PLV_TRY(reader, open_archive(archive));
  return walk_members(reader->a, bounds, [&](const Member& m) -> plv_base::Status {
    if (!m.folder) return write_member(reader->a, root.fd, m);
    auto made = made_folder(root.fd, m, m.names.size());
    if (!made) return plv_base::fail(made.error());
    return {};
  });
}

}  // namespace plv_pptx_mac_helper::update::archive
