// Writing a whole file so that a reader, a crash or a kill at any moment
// sees either the old contents or the new ones, never a mix or nothing.
// Both wings write their files through this one helper.
#pragma once

#include <string>
#include <string_view>

#include "plv_base/result.h"

namespace plv_base::atomic_file {

struct Options {
  // The temporary is "<name><infix>XXXXXX" beside the target: a unique
  // name made with exclusive creation, so no link or other writer can hold
  // it, and locked while it is written. Temporaries of the same file that
  // an earlier writer of this user's left behind (killed before its
  // rename) are removed by the next write of the file; one a live writer
  // holds stays.
  std::string_view infix = ".plvtmp.";
  // The mode of a new file before the umask; an existing file keeps its own unless
  // `keep_mode` is false (files that must stay the user's alone).
  unsigned mode = 0666;
  bool keep_mode = true;
  // How old a temporary caught in the instant between its making and its
  // lock must be before it counts as abandoned.
  long stale_after_seconds = 600;
};

// Writes `bytes` to `path`: to a unique temporary beside the file, flushed
// to the disk, renamed over the file, and the folder flushed after the
// rename. A symbolic link, as the file or as any folder of the path, is
// followed and its final target written (the link stays a link). Once the
// way has passed through a folder others may write, every later folder or
// link of it must be the user's own or root's: another user's, even in a
// folder of his own there, is refused with the reason, so that no one can
// point a save in a shared folder at a file of the user's. A file that
// exists without write permission is refused, as the permission the user
// gave it says. Errors are "{path}: {reason}".
Status write(const std::string& path, std::string_view bytes, const Options& options = {});

// The same write for contents made piece by piece, so a long file need not
// be held whole in memory first: `open` makes the temporary, `append` adds
// bytes to it, `commit` flushes it and renames it over the file. A stream
// dropped before its commit (or after a failed append) removes its
// temporary and leaves the file as it was.
class Stream {
 public:
  static Result<Stream, std::string> open(const std::string& path, const Options& options = {});
  Stream(Stream&& other) noexcept;
  Stream& operator=(Stream&&) = delete;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream();

  Status append(std::string_view bytes);
  // Puts what was appended on the disk, so that a commit after it has only
  // the rename left; a commit flushes by itself when this was not called.
  Status flush();
  Status commit();

 private:
  Stream(std::string path, int folder_fd, std::string folder, std::string name,
         std::string temporary, int fd);
  Status fail(int err, bool close_fd);

  // The folder is held open from the walk that checked its path, so the
  // temporary and the rename land in that very folder.
  std::string path_, folder_, name_, temporary_;
  int folder_fd_ = -1;
  int fd_ = -1;
  bool done_ = false;
  bool flushed_ = false;
};

// The file a write to `path` replaces: `path` with every link on its way
// (as a folder or as the file) replaced by what it names; the file need
// not exist yet. An error when the chain is too long or holds a link the
// guard above does not follow.
Result<std::string, std::string> final_target(const std::string& path);

// Removes what writes of the file at `path` that were killed before their
// rename left behind, as a write does first: for a reader that opens the
// file. Nothing happens when the path cannot be followed.
void remove_stale_temporaries(const std::string& path, const Options& options = {});

}  // namespace plv_base::atomic_file
