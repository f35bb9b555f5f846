// Font files mapped rather than read: the system's fallback faces for other scripts run to
// tens of megabytes, of which a window reads a few pages (the tables and the glyphs it
// shows), while reading them whole costs a fresh page for every 4 KiB at each start.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::tk {

std::shared_ptr<const FontBytes> FontBytes::map_file(const std::string& path,
                                                     std::size_t max_size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* at = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<std::size_t>(st.st_size) <= max_size)
    at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (at == MAP_FAILED) return nullptr;
  std::shared_ptr<FontBytes> b(new FontBytes());
  b->data_ = static_cast<const std::uint8_t*>(at);
  b->size_ = static_cast<std::size_t>(st.st_size);
  return b;
}

FontBytes::~FontBytes() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace cellwright_ui::tk
