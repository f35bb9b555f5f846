// Reading a whole small file that comes from outside (a configuration, a
// settings file, a part of a release) with a bound on its size, so a huge
// or endless file is refused instead of read into memory.
#pragma once

#include <cstddef>
#include <string>

#include "plv_base/result.h"

namespace plv_base {

struct ReadError {
  int code = 0;         // the errno value; EFBIG when the file is over the bound
  std::string message;  // the system's text, or "larger than {n} bytes"
};

Result<std::string, ReadError> read_file(const std::string& path, std::size_t max_bytes);

// The same for a path that must name a regular file (a link to one counts):
// a FIFO, a device, a socket or a folder is refused at once with EINVAL and
// "not a regular file", without waiting for a writer that may never come.
// The open itself does not block, and the type is that of the file opened,
// so nothing can be swapped in between the test and the read.
Result<std::string, ReadError> read_regular_file(const std::string& path, std::size_t max_bytes);

// The same read of the file `name` of the open folder `folder_fd`, for files
// that must be files of their own: a link there is not followed but refused
// (ELOOP, "a link, not a file"), as is anything but a regular file (EINVAL,
// "not a regular file"), so no other file of the machine is read in its
// place, nor does a FIFO hold the reader.
Result<std::string, ReadError> read_file_in(int folder_fd, const std::string& name,
                                            std::size_t max_bytes);

}  // namespace plv_base
