/*
 * Reads a whole file into a string, up to a byte limit, and reports failure as an errno value with
 * a message. The three entry points differ in how they open the file and what kinds they accept;
 * each then hands its descriptor to read_all, which closes it on every path.
 */
#include "plv_base/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plv_base {

namespace {

// Reads `fd` to its end (and closes it), refusing more than `max_bytes`.
Result<std::string, ReadError> read_all(int fd, std::size_t max_bytes) {
  std::string text;
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close() may overwrite errno, so it is saved first.
      const int err = errno;
      ::close(fd);
      return fail(ReadError{err, std::strerror(err)});
    }
    if (n == 0) break;
    // Checked before appending, so the text never outgrows the limit: with a limit of 10, ten
    // bytes pass and an eleventh gives EFBIG.
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
      ::close(fd);
      return fail(ReadError{EFBIG, "larger than " + std::to_string(max_bytes) + " bytes"});
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

Result<std::string, ReadError> read_file(const std::string& path, std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(ReadError{errno, std::strerror(errno)});
  return read_all(fd, max_bytes);
}

Result<std::string, ReadError> read_regular_file(const std::string& path, std::size_t max_bytes) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(ReadError{errno, std::strerror(errno)});
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(ReadError{err, std::strerror(err)});
  }
  // The check is made on the open descriptor, so it describes the very file that is read, even if
  // the path is replaced meanwhile.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ReadError{EINVAL, "not a regular file"});
  }
  // A regular file never blocks a read; the flag is dropped all the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return read_all(fd, max_bytes);
}

Result<std::string, ReadError> read_file_in(int folder_fd, const std::string& name,
                                            std::size_t max_bytes) {
  // O_NOFOLLOW refuses a link only as the last component, O_NONBLOCK keeps a FIFO from stalling
  // the open, and O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd =
      ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP) return fail(ReadError{ELOOP, "a link, not a file"});
  if (fd < 0) return fail(ReadError{errno, std::strerror(errno)});
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ReadError{EINVAL, "not a regular file"});
  }
  return read_all(fd, max_bytes);
}

}  // namespace plv_base
