#include "plv_base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

namespace plv_base::atomic_file {

namespace {

std::string error_text(std::string_view path, int err) {
  return std::string(path) + ": " + std::strerror(err);
}

// The folder part of a path ("." for a bare name) and the name part.
std::pair<std::string, std::string> split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Whether `name` is a temporary that `infix` marks: anything, the infix and
// the six characters a unique name adds.
bool temporary_name(std::string_view name, std::string_view infix) {
  const std::size_t at = name.rfind(infix);
  return at != std::string_view::npos && at > 0 && name.size() == at + infix.size() + 6;
}

// Creates the temporary `tmp` names (its last six characters "XXXXXX" become a unique
// suffix) with `mode`, which the kernel masks with the umask itself: the umask can
// only be read by setting it, and threads writing at the same time (a plan of many
// charts) would read each other's zero mask for a moment and leave it set for the whole
// process, so every file and folder made later is writable by everyone.
int create_temporary(std::string& tmp, mode_t mode) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::size_t at = tmp.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = at; i < tmp.size(); ++i) tmp[i] = kLetters[pick(random)];
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporaries an earlier, killed write left in `folder`: ours
// (same owner), regular files, and old enough that no write is still busy
// with them.
void sweep(const std::string& folder, const Options& options) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dfd = ::dirfd(dir);
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!temporary_name(name, options.infix)) continue;
    struct stat st {};
    if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (now - st.st_mtime < options.stale_after_seconds) continue;
    stale.emplace_back(name);
  }
  for (const std::string& name : stale) (void)::unlinkat(dfd, name.c_str(), 0);
  ::closedir(dir);
}

}  // namespace

Result<std::string, std::string> final_target(const std::string& path) {
  std::string at = path;
  // The kernel's own bound on a chain of links.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    // The links are read here, not by the kernel, so its guard for shared sticky folders
    // (the system's temporary folder) is ours to keep: there a link another user planted
    // would point the save at any file of the saver's. As the kernel does, a link is
    // followed only when the saver owns it, when its folder's owner does, or when the
    // folder is not both sticky and writable by everyone.
    if (st.st_uid != ::geteuid()) {
      struct stat folder {};
      const std::string where = split(at).first;
      if (::stat(where.c_str(), &folder) != 0) return plv_base::fail(error_text(path, errno));
      if ((folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0 &&
          folder.st_uid != st.st_uid) {
        return plv_base::fail(std::string(path) +
                              ": not saved through a link that another user placed in the "
                              "shared folder " +
                              where + "; save under the file's own path instead");
      }
    }
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size());
    if (n < 0) return plv_base::fail(error_text(path, errno));
    std::string link(buf.data(), static_cast<std::size_t>(n));
    if (link.empty()) return plv_base::fail(error_text(path, ENOENT));
    if (link.front() != '/') {
      const std::size_t slash = at.rfind('/');
      if (slash != std::string::npos) link = at.substr(0, slash + 1) + link;
    }
    at = std::move(link);
  }
  return plv_base::fail(error_text(path, ELOOP));
}

Result<Stream, std::string> Stream::open(const std::string& path, const Options& options) {
  PLV_TRY(target, final_target(path));
  auto [folder, name] = split(target);
  if (name.empty()) return plv_base::fail(error_text(path, EISDIR));

  struct stat st {};
  // The existing file's own mode, set as it is; otherwise the options' mode under the umask.
  std::optional<mode_t> mode;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return plv_base::fail(error_text(path, EISDIR));
    // Without a write bit the user has said the file is not to change;
    // replacing it by rename would need only the folder's permission.
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      return plv_base::fail(error_text(path, EACCES));
    }
    mode = st.st_mode & 07777;
  }
  if (!options.keep_mode || !S_ISREG(st.st_mode)) mode.reset();

  sweep(folder, options);

  std::string tmp = target + std::string(options.infix) + "XXXXXX";
  const int fd = create_temporary(tmp, mode.value_or(static_cast<mode_t>(options.mode)));
  if (fd < 0) return plv_base::fail(error_text(path, errno));
  Stream stream(path, std::move(target), std::move(folder), std::move(tmp), fd);
  // The umask took bits from an existing file's mode at creation; it keeps them.
  if (mode && ::fchmod(fd, *mode) != 0) return plv_base::fail(stream.fail(errno, true).error());
  return stream;
}

Stream::Stream(std::string path, std::string target, std::string folder, std::string temporary,
               int fd)
    : path_(std::move(path)),
      target_(std::move(target)),
      folder_(std::move(folder)),
      temporary_(std::move(temporary)),
      fd_(fd) {}

Stream::Stream(Stream&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      folder_(std::move(other.folder_)),
      temporary_(std::move(other.temporary_)),
      fd_(other.fd_),
      done_(other.done_),
      flushed_(other.flushed_) {
  other.fd_ = -1;
  other.done_ = true;
}

Stream::~Stream() {
  if (done_) return;
  if (fd_ >= 0) ::close(fd_);
  ::unlink(temporary_.c_str());
}

Status Stream::fail(int err, bool close_fd) {
  if (close_fd && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  done_ = true;
  return plv_base::fail(error_text(path_, err));
}

Status Stream::append(std::string_view bytes) {
  if (done_) return plv_base::fail(error_text(path_, EBADF));
  flushed_ = false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno, true);
    }
    written += static_cast<std::size_t>(n);
  }
  return {};
}

Status Stream::flush() {
  if (done_) return plv_base::fail(error_text(path_, EBADF));
  if (::fsync(fd_) != 0) return fail(errno, true);
  flushed_ = true;
  return {};
}

Status Stream::commit() {
  if (done_) return plv_base::fail(error_text(path_, EBADF));
  if (!flushed_ && ::fsync(fd_) != 0) return fail(errno, true);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(errno, false);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno, false);
  done_ = true;
  // The rename is only durable once the folder's entry is on the disk.
  const int dfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

Status write(const std::string& path, std::string_view bytes, const Options& options) {
  PLV_TRY(stream, Stream::open(path, options));
  PLV_TRY(stream.append(bytes));
  return stream.commit();
}

}  // namespace plv_base::atomic_file
