#include "plv_base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

namespace plv_base::atomic_file {

namespace {

constexpr std::size_t kUniqueLength = 6;

std::string error_text(std::string_view path, int err) {
  return std::string(path) + ": " + std::strerror(err);
}

// Whether `name` is a temporary of the file `target` (a bare name): the name, the infix and
// the six characters a unique name adds.
bool temporary_of(std::string_view name, std::string_view target, std::string_view infix) {
  return name.size() == target.size() + infix.size() + kUniqueLength &&
         name.substr(0, target.size()) == target &&
         name.substr(target.size(), infix.size()) == infix;
}

// A folder below `at` (a descriptor) opened without following a link; a folder the user may
// search but not list is opened for the walk alone where the system can.
int open_folder(int at, const char* name) {
  int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES)
    fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#endif
  return fd;
}

// The names of a path between its slashes, in order ("." and ".." kept).
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) out.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

// Others than the folder's owner may add names to it (or rename the ones it holds).
bool shared(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// The links are read here, not by the kernel, so the guard the kernel keeps for shared sticky
// folders (the system's temporary folder) is ours to keep, and for every folder of the path,
// not only the file's own. Stricter than the kernel: once the way has passed through a folder
// others may write (sticky or not: without the sticky bit they could rename the saver's own
// link away and put theirs in its place), every later folder or link of it must be the
// saver's or root's. Trusting a link because the owner of its folder placed it, as the kernel
// does, lets another user get round the guard with one folder of his own in the shared one,
// holding a link to any folder or file of the saver's.
bool trusted(const struct stat& component) {
  return component.st_uid == ::geteuid() || component.st_uid == 0;
}

std::string untrusted(const std::string& path, const std::string& folder_text) {
  return path + ": not saved through a link that another user placed in the shared folder " +
         folder_text + "; save under the file's own path instead";
}

// Where a write to a path lands: the folder holding the file, open, the text that names it,
// and the file's name in it. Every folder of the way was opened without following a link, so
// a link swapped in after the checks is not followed either.
struct Place {
  int folder_fd = -1;
  std::string folder, name;

  Place() = default;
  Place(Place&& other) noexcept
      : folder_fd(std::exchange(other.folder_fd, -1)),
        folder(std::move(other.folder)),
        name(std::move(other.name)) {}
  Place& operator=(Place&& other) noexcept {
    std::swap(folder_fd, other.folder_fd);
    folder = std::move(other.folder);
    name = std::move(other.name);
    return *this;
  }
  ~Place() {
    if (folder_fd >= 0) ::close(folder_fd);
  }
  std::string target() const {
    return folder == "." ? name : folder.ends_with('/') ? folder + name : folder + "/" + name;
  }
};

// Walks `path` a name at a time as the kernel would, reading every link on the way itself
// (at most 40, the kernel's own bound) and checking each folder and link with `trusted`.
Result<Place, std::string> resolve(const std::string& path) {
  if (path.empty()) return plv_base::fail(error_text(path, ENOENT));
  bool absolute = path.front() == '/';
  std::vector<std::string> folders;  // the folder's names from the start, for messages
  const auto folder_text = [&] {
    std::string text = absolute ? "/" : "";
    for (std::size_t i = 0; i < folders.size(); ++i) text += (i ? "/" : "") + folders[i];
    return text.empty() ? std::string(".") : text;
  };
  Place place;
  place.folder_fd = open_folder(AT_FDCWD, absolute ? "/" : ".");
  if (place.folder_fd < 0) return plv_base::fail(error_text(path, errno));
  // For each folder of the way from the start, whether it or one before it may be written by
  // others: a name looked up in a guarded folder must be trusted.
  std::vector<bool> guarded;
  const auto guard_start = [&]() -> Status {
    struct stat start {};
    if (::fstat(place.folder_fd, &start) != 0) return plv_base::fail(error_text(path, errno));
    guarded.assign(1, shared(start));
    return {};
  };
  PLV_TRY(guard_start());
  const std::vector<std::string> given = components(path);
  std::deque<std::string> rest(given.begin(), given.end());
  int hops = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    if (name == ".") {
      if (rest.empty()) return plv_base::fail(error_text(path, EISDIR));
      continue;
    }
    struct stat st {};
    if (::fstatat(place.folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // The file itself need not exist yet; a folder of the way must.
      if (errno == ENOENT && rest.empty()) {
        place.folder = folder_text();
        place.name = name;
        return place;
      }
      return plv_base::fail(error_text(path, errno));
    }
    if (S_ISLNK(st.st_mode)) {
      if (++hops > 40) return plv_base::fail(error_text(path, ELOOP));
      if (guarded.back() && !trusted(st)) return plv_base::fail(untrusted(path, folder_text()));
      std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
      const ssize_t n = ::readlinkat(place.folder_fd, name.c_str(), buf.data(), buf.size());
      if (n < 0) return plv_base::fail(error_text(path, errno));
      const std::string_view link(buf.data(), static_cast<std::size_t>(n));
      if (link.empty()) return plv_base::fail(error_text(path, ENOENT));
      const std::vector<std::string> more = components(link);
      rest.insert(rest.begin(), more.begin(), more.end());
      if (link.front() == '/') {
        const int root = open_folder(AT_FDCWD, "/");
        if (root < 0) return plv_base::fail(error_text(path, errno));
        ::close(std::exchange(place.folder_fd, root));
        absolute = true;
        folders.clear();
        PLV_TRY(guard_start());
      }
      // A link to "/" names the root folder itself, no file in it.
      if (rest.empty()) return plv_base::fail(error_text(path, EISDIR));
      continue;
    }
    if (rest.empty()) {
      place.folder = folder_text();
      place.name = name;
      return place;
    }
    if (!S_ISDIR(st.st_mode)) return plv_base::fail(error_text(path, ENOTDIR));
    const int next = open_folder(place.folder_fd, name.c_str());
    if (next < 0) return plv_base::fail(error_text(path, errno));
    // The folder as opened, not as looked up: one swapped in between is the one checked.
    struct stat opened {};
    if (::fstat(next, &opened) != 0) {
      const int err = errno;
      ::close(next);
      return plv_base::fail(error_text(path, err));
    }
    if (name != ".." && guarded.back() && !trusted(opened)) {
      ::close(next);
      return plv_base::fail(untrusted(path, folder_text()));
    }
    ::close(std::exchange(place.folder_fd, next));
    if (name != "..") {
      guarded.push_back(guarded.back() || shared(opened));
      folders.push_back(name);
      continue;
    }
    if (guarded.size() > 1) {
      guarded.pop_back();
    } else {
      // Above where the walk started: what lies before this folder is not known, so the
      // guard stays as strict as it was.
      guarded.back() = guarded.back() || shared(opened);
    }
    if (!folders.empty() && folders.back() != "..") {
      folders.pop_back();
    } else if (!absolute) {
      folders.push_back(name);
    }
  }
  return plv_base::fail(error_text(path, EISDIR));
}

// Removes the temporaries an earlier, killed write of the file `name` left in the folder:
// regular files of this user's that no live write holds. A write locks its temporary from
// the moment it made it until its rename, and the lock ends with the writer's process, so a
// free lock means no one is writing there any more. A temporary is made without permission
// bits and given its mode only once locked: one still without them may be in the instant
// before its lock, and goes only when old.
void sweep(int folder_fd, const std::string& name, const Options& options) {
  const int list_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir)) {
    if (temporary_of(entry->d_name, name, options.infix)) candidates.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& temporary : candidates) {
    struct stat st {};
    if (::fstatat(folder_fd, temporary.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if ((st.st_mode & 07777) == 0) {
      // Not yet locked: young, it may be a live write's in its first instant; old, it is not.
      if (now - st.st_mtime >= options.stale_after_seconds)
        (void)::unlinkat(folder_fd, temporary.c_str(), 0);
      continue;
    }
    const int fd = ::openat(folder_fd, temporary.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      (void)::unlinkat(folder_fd, temporary.c_str(), 0);
    }
    ::close(fd);
  }
}

// A fresh name for a temporary: the six characters of the unique part.
std::string unique_part() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string out;
  for (std::size_t i = 0; i < kUniqueLength; ++i) out += kLetters[random() % (sizeof kLetters - 1)];
  return out;
}

}  // namespace

Result<std::string, std::string> final_target(const std::string& path) {
  PLV_TRY(place, resolve(path));
  return place.target();
}

namespace {

// The process's umask, read without changing it. The call that reads it also sets it, so
// reading it by setting 0 and back would, for that moment, leave a write on another thread
// (a plan of many charts writes on several) to make its file, and read the zero as the mask
// it then sets back for the whole process: every file and folder made later would be
// writable by everyone. Linux gives the mask in /proc/self/status; elsewhere it is read the
// old way, one reader at a time.
mode_t current_umask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "Umask:", 6) == 0) {
        std::fclose(f);
        return static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
      }
    }
    std::fclose(f);
  }
  static std::mutex reading;
  const std::lock_guard<std::mutex> lock(reading);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

void remove_stale_temporaries(const std::string& path, const Options& options) {
  auto place = resolve(path);
  if (!place || place->name.empty()) return;
  sweep(place->folder_fd, place->name, options);
}

Result<Stream, std::string> Stream::open(const std::string& path, const Options& options) {
  PLV_TRY(place, resolve(path));
  const int dir = place.folder_fd;
  const std::string& name = place.name;
  if (name.empty() || name == "..") return plv_base::fail(error_text(path, EISDIR));

  struct stat st {};
  mode_t mode = 0;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) return plv_base::fail(error_text(path, EISDIR));
    // Without a write bit the user has said the file is not to change;
    // replacing it by rename would need only the folder's permission.
    if ((st.st_mode & 0222) == 0 || ::faccessat(dir, name.c_str(), W_OK, 0) != 0) {
      return plv_base::fail(error_text(path, EACCES));
    }
    mode = st.st_mode & 07777;
  }
  if (!options.keep_mode || !S_ISREG(st.st_mode))
    mode = static_cast<mode_t>(options.mode) & ~current_umask();

  sweep(dir, name, options);

  // Made with no permission bits and exclusively, locked, and only then given its mode: see
  // `sweep` for why.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = name + std::string(options.infix) + unique_part();
    fd = ::openat(dir, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0 && errno != EEXIST) return plv_base::fail(error_text(path, errno));
  }
  if (fd < 0) return plv_base::fail(error_text(path, EEXIST));
  const int lock_error = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  Stream stream(path, std::exchange(place.folder_fd, -1), std::move(place.folder),
                std::move(place.name), std::move(temporary), fd);
  if (lock_error != 0) return plv_base::fail(stream.fail(lock_error, true).error());
  if (::fchmod(fd, mode) != 0) return plv_base::fail(stream.fail(errno, true).error());
  return stream;
}

Stream::Stream(std::string path, int folder_fd, std::string folder, std::string name,
               std::string temporary, int fd)
    : path_(std::move(path)),
      folder_(std::move(folder)),
      name_(std::move(name)),
      temporary_(std::move(temporary)),
      folder_fd_(folder_fd),
      fd_(fd) {}

Stream::Stream(Stream&& other) noexcept
    : path_(std::move(other.path_)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temporary_(std::move(other.temporary_)),
      folder_fd_(std::exchange(other.folder_fd_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      done_(std::exchange(other.done_, true)),
      flushed_(other.flushed_) {}

Stream::~Stream() {
  if (!done_) {
    if (fd_ >= 0) ::close(fd_);
    (void)::unlinkat(folder_fd_, temporary_.c_str(), 0);
  }
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

Status Stream::fail(int err, bool close_fd) {
  // The temporary goes while its lock is still held, so no sweep meets it half gone.
  (void)::unlinkat(folder_fd_, temporary_.c_str(), 0);
  if (close_fd && fd_ >= 0) ::close(fd_);
  fd_ = -1;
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
  // Renamed while the temporary is still open and locked: a sweep by another save of the
  // file would otherwise take it for abandoned in the moment between.
  if (::renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) != 0)
    return fail(errno, true);
  done_ = true;
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return plv_base::fail(error_text(path_, errno));
  // The rename is only durable once the folder's entry is on the disk.
  (void)::fsync(folder_fd_);
  return {};
}

Status write(const std::string& path, std::string_view bytes, const Options& options) {
  PLV_TRY(stream, Stream::open(path, options));
  PLV_TRY(stream.append(bytes));
  return stream.commit();
}

}  // namespace plv_base::atomic_file
