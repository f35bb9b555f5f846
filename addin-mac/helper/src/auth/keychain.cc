// The sign-in's secret store. On the Mac these are generic password items of
// the user's keychain; here each item is a file of its own, readable by the
// user alone, in a private folder of the user's data folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/auth.h"

namespace plv_pptx_mac_helper::auth {
namespace keychain {
namespace {

// 1 MiB; find refuses a larger file before it allocates memory for the contents.
constexpr std::size_t kMaxItemBytes = 1u << 20;

// Two digits per byte, high half first: the byte 79 (0x4f) gives "4f".
std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// A folder we may keep secrets in: ours, a real folder, not a link, and
// closed to everyone else.
bool private_folder(const std::string& folder) {
  struct stat st {};
  // lstat rather than stat, so that a link is judged as a link and fails the folder test below
  // instead of being followed.
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    // EEXIST is accepted because another process may have made the folder since the first lstat.
    // The second lstat then puts whatever stands there through the same checks. Only this last
    // folder is made with 0700; its parents get the default permissions.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(folder.c_str(), &st) != 0) return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // A folder of our own that group or others can enter is tightened, not refused: 0755 leaves 055
  // under the mask and becomes 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

// Each item is one file whose name is derived from service and account. find puts the file's path
// into Item::ref, and modify and remove work from that path alone, so an Item has to come from a
// find first.
class FileStore final : public SecretStore {
 public:
  explicit FileStore(std::string folder) : folder_(std::move(folder)) {}

  // With a null `data` the file is still opened and its kind, owner and size are checked, but
  // nothing is read. `item` is filled only on status 0.
  std::int32_t find(std::string_view service, std::string_view account, std::string* data,
                    Item* item) override {
    if (!private_folder(folder_)) return kAuthFailed;
    const std::string path = path_of(service, account);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW makes open fail with ELOOP when the item's name is a link, which is reported as a
    // refusal and not as a missing item.
    if (fd < 0) return errno == ENOENT ? kItemNotFound : errno == ELOOP ? kAuthFailed : kIoError;
    struct stat st {};
    std::int32_t status = 0;
    // The checks are made on the open descriptor, so they hold for the very file that is read,
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
      status = kIoError;
    } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
               static_cast<std::size_t>(st.st_size) > kMaxItemBytes) {
      status = kAuthFailed;
    } else if (data) {
      data->assign(static_cast<std::size_t>(st.st_size), '\0');
      std::size_t got = 0;
      // read may return fewer bytes than asked for, so it is repeated until the size from fstat is
      // reached.
      while (got < data->size()) {
        const ssize_t r = ::read(fd, data->data() + got, data->size() - got);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
      }
      data->resize(got);
    }
    ::close(fd);
    if (status == 0 && item) item->ref = path;
    return status;
  }

  std::int32_t add(std::string_view service, std::string_view account,
                   std::string_view data) override {
    if (!private_folder(folder_)) return kAuthFailed;
    return replace(path_of(service, account), data);
  }
  std::int32_t modify(const Item& item, std::string_view data) override {
    return replace(item.ref, data);
  }
  std::int32_t remove(const Item& item) override {
    // An item that is already gone counts as removed.
    return ::unlink(item.ref.c_str()) == 0 || errno == ENOENT ? 0 : kIoError;
  }

 private:
  // The NUL keeps the pair unambiguous: "ab" with "c" and "a" with "bc" hash differently. Hashing
  // also gives every name the same 64 digits, so a slash in an account, as in "session@/tmp/a",
  // cannot change the folder.
  std::string path_of(std::string_view service, std::string_view account) const {
    std::string key(service);
    key += '\0';
    key += account;
    return folder_ + "/" + hex(plv_pptx_ui::auth::sha256(key));
  }

  // Written beside the item and renamed over it, so a reader sees the old
  // data or the new, never a part.
  static std::int32_t replace(const std::string& path, std::string_view data) {
    const std::string temp = path + ".new-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    // O_EXCL insists on a new file, which is why a leftover of the same name is unlinked first.
    // Mode 0600 applies from the moment the file exists.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return kIoError;
    std::size_t put = 0;
    while (put < data.size()) {
      const ssize_t w = ::write(fd, data.data() + put, data.size() - put);
      if (w <= 0) break;
      put += static_cast<std::size_t>(w);
    }
    // The data is flushed to disk before the rename, so that the item's name is not moved to
    // contents that were never written out.
    const bool ok = put == data.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
      ::unlink(temp.c_str());
      return kIoError;
    }
    return 0;
  }

  std::string folder_;
};

// Guards the pointer below, not the store's own operations.
std::mutex g_store_lock;
std::shared_ptr<SecretStore> g_store;

// Builds the user's store on first use unless install set one before. The caller gets its own
// shared reference, so a store replaced by install lives on until a running call has ended.
std::shared_ptr<SecretStore> store() {
  std::lock_guard<std::mutex> lock(g_store_lock);
  if (!g_store) g_store = user_store();
  return g_store;
}

std::optional<std::size_t> nul_at(std::string_view s) {
  const auto at = s.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

}  // namespace

std::shared_ptr<SecretStore> file_store(std::string folder) {
  return std::make_shared<FileStore>(std::move(folder));
}

std::shared_ptr<SecretStore> user_store() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  // Only an absolute XDG_DATA_HOME is used; a relative, empty or unset one falls back to
  // .local/share under HOME.
  if (data && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.local/share";
  }
  return file_store(base + "/plotvane-keychain");
}

void install(std::shared_ptr<SecretStore> s) {
  std::lock_guard<std::mutex> lock(g_store_lock);
  // Installing a null pointer makes the next call of store() build the user's store again.
  g_store = std::move(s);
}

// None stands for a missing item as well as for a failed read; only the failure leaves a line on
// the error stream. Bytes that are not UTF-8 do not come back unchanged, since the text passes
// through a lossy conversion.
std::optional<std::pair<Item, std::optional<std::string>>> find(std::string_view account,
                                                                bool with_data) {
  if (nul_at(account)) return std::nullopt;
  Item item;
  std::string data;
  const std::int32_t status = store()->find(kService, account, with_data ? &data : nullptr, &item);
  if (status == kItemNotFound) return std::nullopt;
  if (status != 0) {
    std::cerr << "auth: keychain read " << status << "\n";
    return std::nullopt;
  }
  std::optional<std::string> text;
  if (with_data) text = plv_base::utf8::lossy(data);
  return std::make_pair(std::move(item), std::move(text));
}

// Looks the item up without its data, then modifies it or adds it. An empty Status means success.
plv_base::Status write(std::string_view account, std::string_view text) {
  if (auto at = nul_at(account))
    return "the account name holds a NUL byte at " + std::to_string(*at);
  auto found = find(account, false);
  const std::int32_t status =
      found ? store()->modify(found->first, text) : store()->add(kService, account, text);
  if (status != 0) return "status " + std::to_string(status);
  return {};
}

void remove(std::string_view account) {
  auto found = find(account, false);
  if (!found) return;
  const std::int32_t status = store()->remove(found->first);
  if (status != 0) std::cerr << "auth: keychain delete " << status << "\n";
}

}  // namespace keychain

// Gives each state folder a sign-in of its own: PLV_STATE_DIR set to "/tmp/a" gives
// "session@/tmp/a". An unset, blank or non-UTF-8 value gives plain "session".
std::string account() {
  const char* state = std::getenv("PLV_STATE_DIR");
  if (state && plv_base::utf8::valid(state)) {
    const std::string_view trimmed = plv_base::utf8::trim_white_space(state);
    if (!trimmed.empty()) return "session@" + std::string(trimmed);
  }
  return "session";
}

std::string revoke_account() {
  // Swaps the leading "session" for "revoke" and keeps the rest, so "session@/tmp/a" becomes
  // "revoke@/tmp/a". This relies on account() starting with that word.
  return "revoke" + account().substr(std::string_view("session").size());
}

}  // namespace plv_pptx_mac_helper::auth
