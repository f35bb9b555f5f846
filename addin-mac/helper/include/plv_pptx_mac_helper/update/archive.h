// The per-user release archive (a gzip-compressed tar file) read by the
// helper itself rather than by a tar program: every member is listed and
// checked before anything is written, and the unpacking follows no link.
// A release holds regular files and folders only, under relative names; the
// bounds come from the size of the signed archive, so that a small archive
// cannot unpack into gigabytes (a gzip bomb is stopped while it is being
// decompressed, not after it filled the disk).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::update::archive {

struct Bounds {
  std::uint64_t each = 0;     // bytes of one file
  std::uint64_t total = 0;    // bytes of all files together
  std::uint64_t stream = 0;   // bytes of the decompressed tar stream, headers included
  std::uint64_t members = 0;  // members of the archive
};

// The bounds for an archive of `archive_bytes` bytes: sixteen times its
// size (a release's programs shrink to about a third), at least 64 MiB for
// small releases and at most 2 GiB; a file at most 1 GiB; 4096 members.
Bounds bounds_for(std::uint64_t archive_bytes);

// What a member's header says, as the checks need it.
enum class Type { File, Folder, Link, HardLink, Device, Other };
struct Header {
  std::string_view path;  // as the archive spells it
  Type type = Type::Other;
  std::int64_t size = 0;  // bytes of the file's contents
  bool sparse = false;
  unsigned mode = 0644;  // permission bits
};

// A member that passed: its names from the unpacking folder down ("./" and
// "." dropped), whether it is a folder, and its size.
struct Member {
  std::vector<std::string> names;
  bool folder = false;
  std::uint64_t size = 0;
  unsigned mode = 0644;  // a file's: its own read and execute bits, always the owner's writable
};

// One member's checks: a regular file or a folder, not sparse, a relative
// UTF-8 name with no ".." and at most 32 names and 1024 bytes, a file within
// `bounds.each`. The refusal names the member: "its member {} is a link".
plv_base::Result<Member, std::string> check_member(const Header& header, const Bounds& bounds);

// Lists the archive's members, every one checked and all of them together
// within the bounds; nothing is written.
plv_base::Result<std::vector<Member>, std::string> list(std::string_view archive,
                                                        const Bounds& bounds);

// Lists the archive and, only when every member passed, unpacks it into
// `folder`, which must exist and be empty: each folder made and opened
// without following a link, each file made new (never over a name that is
// there already) and written to its stated size.
plv_base::Status unpack(std::string_view archive, const std::filesystem::path& folder,
                        const Bounds& bounds);

}  // namespace plv_pptx_mac_helper::update::archive
