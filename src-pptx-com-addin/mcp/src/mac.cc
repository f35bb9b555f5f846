/*
 * Relays one operation at a time to a helper over a Unix socket and carries files between the
 * add-in's folder and the user's. Helper::call runs stage, ask and unstage in that order: stage
 * swaps a user path for one in the staging folder, ask sends the request line and reads a
 * length-prefixed reply, and unstage moves results out, puts the user's paths back in the answer
 * and cleans up. The Staged variant that stage returns tells unstage which of these steps apply. A
 * process-wide counter keeps staging and temporary names apart.
 */
#include "plv_pptx_mac_mcp/mac.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "plv_pptx_mac_mcp/platform.h"
#include "plv_pptx_mac_mcp/wire.h"
#include "plv_base/utf8.h"

namespace plv_pptx_mac_mcp::mac {
namespace fs = std::filesystem;
using plv_json::Value;

namespace {

// Shared by staging and move_file, so two names made in the same nanosecond on different threads
// still differ.
std::atomic<std::uint64_t> g_stage_counter{0};

// Marks failures to reach or keep the helper, such as a refused connection, a timeout or a reply
// cut short. A reply that arrives but makes no sense gets addin_error instead.
BridgeError unavailable(std::string_view why) {
  return BridgeError("powerpoint_unavailable", "the Plotvane add-in's helper is not running (" +
                                                   std::string(why) +
                                                   "); open PowerPoint with the add-in");
}

std::string errno_text(int e) { return std::strerror(e); }

// Owns one descriptor and closes it on each way out of ask. A negative value, as from a failed
// socket call, may be held and is not closed. Copying is deleted because two owners would close
// the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  std::size_t off = 0;
  while (off < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it the
    // default SIGPIPE would end the process. A partial send moves off forward and the loop sends
    // the rest.
    ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads what is there before the deadline; 0 at end of input, -1 with errno.
ssize_t read_some(int fd, char* buf, std::size_t n,
                  std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    pollfd p{fd, POLLIN, 0};
    // The cap of 1 << 30 milliseconds keeps the cast to int in range for a very distant deadline.
    int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) continue;  // the loop re-checks the deadline
    ssize_t got = ::recv(fd, buf, n, 0);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

// Keeps the case of the name: photo.PNG gives "PNG", and a.tar.gz gives "gz". An extension that is
// not valid UTF-8 gives an empty string, as does a name without one.
std::string file_extension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (plv_base::utf8::lossy_subparts(ext) != ext) return {};
  return ext;
}

// Compares whole path components, not characters, so /a/bc is not inside /a/b. A path equal to the
// folder counts as inside.
bool inside(const fs::path& file, const fs::path& folder) {
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *d) return false;
  }
  return true;
}

void remove_quietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void remove_all_quietly(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

Status copy_file(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return BridgeError("io", errno_text(errno));
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return BridgeError("io", errno_text(errno));
  out << in.rdbuf();
  // Buffered write errors, such as a full disk, show up at this flush; left to the destructor they
  // would go unnoticed.
  out.flush();
  if (!out) return BridgeError("io", errno_text(errno ? errno : EIO));
  return bridge::ok_status();
}

// A rendered file the add-in names is taken only when it is a .png inside the
// add-in's own folder: the helper's answer alone must not move user files.
bool render_file_acceptable(const std::string& path, const std::string& addin_folder) {
  std::error_code ec;
  // The comparison is exact, so a name ending in .PNG is refused.
  if (file_extension(path) != "png") return false;
  struct stat st {};
  // lstat looks at the last component itself, so a symbolic link fails the regular-file test.
  // Links in the folders above it are resolved by the canonical paths compared below.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  fs::path canon_file = fs::canonical(path, ec);
  if (ec) return false;
  fs::path canon_folder = fs::canonical(addin_folder, ec);
  if (ec) return false;
  return inside(canon_file, canon_folder);
}

}  // namespace

std::string addin_folder(std::string_view home) {
  return std::string(home) + "/Library/Containers/com.microsoft.Powerpoint/Data/Plotvane";
}

std::string render_folder() { return platform::temp_dir() + "/plv-pptx-mcp"; }

Helper Helper::make() { return Helper(addin_folder(platform::home().value_or(""))); }

Helper::Helper(std::string folder, Limits limits) : folder_(std::move(folder)), limits_(limits) {}

// Accepts surrounding white space and one leading plus, so "+42\r" gives 42. The limit of 19
// digits is what prevents overflow: the largest such number, 9999999999999999999, still fits in 64
// unsigned bits. On false, *out is left untouched.
bool parse_length(std::string_view line, std::size_t* out) {
  std::string_view t = plv_base::utf8::trim_white_space(line);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.size() > 19) return false;
  std::uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *out = static_cast<std::size_t>(n);
  return true;
}

// The first line that starts with J or E and a tab decides the answer; lines of another form
// before it are skipped and whatever follows is ignored.
Result<Value> parse_reply(std::string_view body) {
  std::size_t pos = 0;
  while (pos < body.size()) {
    std::size_t nl = body.find('\n', pos);
    std::string_view line =
        body.substr(pos, nl == std::string_view::npos ? body.size() - pos : nl - pos);
    pos = nl == std::string_view::npos ? body.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (plv_base::utf8::char_count(line) < 2) continue;
    if (line.substr(0, 2) == "J\t") {
      plv_json::Limits lim;
      // The line is always shorter than this, so size is not refused here; ask has already held
      // the body to max_reply. Depth is the limit that can still trip.
      lim.max_bytes = body.size() + 1;
      lim.max_depth = 128;
      auto parsed = plv_json::parse(line.substr(2), lim);
      if (auto* v = std::get_if<Value>(&parsed)) return std::move(*v);
      return BridgeError("addin_error", std::get<plv_json::ParseError>(parsed).message);
    }
    if (line.substr(0, 2) == "E\t") {
      std::string_view rest = line.substr(2);
      std::size_t tab = rest.find('\t');
      std::string code(rest.substr(0, tab));
      std::string message = tab == std::string_view::npos ? "" : std::string(rest.substr(tab + 1));
      // A refusal by the add-in is a successful Result whose object has ok false, which unstage
      // reads as failure. "E\tbusy\ttry later" becomes code "busy" and message "try later";
      // without a second tab the whole rest is the code and the message is empty.
      Value answer = Value::object();
      answer["ok"] = false;
      Value err = Value::object();
      err["code"] = code;
      err["message"] = message;
      answer["error"] = std::move(err);
      return answer;
    }
  }
  return BridgeError("addin_error", "the helper answered nothing usable");
}

// One connection serves one request. The peer's user is checked before the first byte goes out,
// and errno is turned into text while the return value is built, before Fd closes the socket and
// could change it.
Result<Value> Helper::ask(std::string_view operation, const Value& arguments) {
  const std::string path = socket_path();
  sockaddr_un addr{};
  // Equality is refused too, because the copy below also takes the terminating null byte.
  if (path.size() >= sizeof addr.sun_path) {
    return unavailable("its socket path is " + std::to_string(path.size()) +
                       " bytes, longer than the " + std::to_string(sizeof addr.sun_path - 1) +
                       " a socket address holds");
  }
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return unavailable(errno_text(errno));
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return unavailable(errno_text(errno));

  // Whoever listens on the socket gets our arguments and names files we move:
  // only a helper of this user is trusted.
  uid_t peer_uid = 0;
#if defined(__APPLE__)
  gid_t peer_gid = 0;
  if (::getpeereid(fd.get(), &peer_uid, &peer_gid) != 0) return unavailable(errno_text(errno));
#else
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
    return unavailable(errno_text(errno));
  peer_uid = cred.uid;
#endif
  if (peer_uid != ::geteuid()) {
    return unavailable("the process on " + path + " belongs to another user (uid " +
                       std::to_string(peer_uid) + ")");
  }

  // The request is a single line of three tab-separated fields: op, the operation and its
  // arguments. The newline ends it.
  std::string line = "op\t";
  line += operation;
  line += '\t';
  wire::write_to(arguments, line);
  line += '\n';
  if (!write_all(fd.get(), line)) return unavailable(errno_text(errno));

  // One deadline covers the length line and the body together; later reads do not extend it, so a
  // helper that trickles bytes cannot hold the call open.
  auto deadline = std::chrono::steady_clock::now() +
                  (operation == "ExcelLink" ? limits_.excel_reply_time : limits_.reply_time);
  std::string head;
  char buf[8192];
  std::size_t nl = std::string::npos;
  for (;;) {
    ssize_t n = read_some(fd.get(), buf, sizeof buf, deadline);
    if (n < 0) return unavailable(errno_text(errno));
    if (n == 0) break;
    head.append(buf, static_cast<std::size_t>(n));
    nl = head.find('\n');
    // Past 8192 bytes without a line end the reading stops, so the head cannot grow without bound.
    if (nl != std::string::npos || head.size() > sizeof buf) break;
  }
  std::size_t want = 0;
  std::string_view len_line(head.data(), nl == std::string::npos ? head.size() : nl);
  if (!parse_length(len_line, &want))
    return BridgeError("addin_error", "the helper answered without a length");
  // Checked before the reserve below, so an announced length cannot cause an allocation above
  // max_reply.
  if (want > limits_.max_reply) {
    return BridgeError("addin_error", "the helper announced a reply of " + std::to_string(want) +
                                          " bytes; the limit is " +
                                          std::to_string(limits_.max_reply));
  }
  // The read that brought the length line may have brought body bytes as well. With "5\nJ\t{}\n"
  // all five body bytes are here already and the loop below does not run; bytes beyond the
  // announced length are cut off.
  std::string body = nl == std::string::npos ? std::string() : head.substr(nl + 1);
  if (body.size() > want) body.resize(want);
  body.reserve(want);
  while (body.size() < want) {
    ssize_t n = read_some(fd.get(), buf, std::min(sizeof buf, want - body.size()), deadline);
    if (n < 0) return unavailable(errno_text(errno));
    if (n == 0) {
      return unavailable("the helper closed the connection after " + std::to_string(body.size()) +
                         " of " + std::to_string(want) + " bytes");
    }
    body.append(buf, static_cast<std::size_t>(n));
  }
  // Invalid UTF-8 is replaced only once the body is complete, since one character may be split
  // between two reads.
  return parse_reply(plv_base::utf8::lossy_subparts(body));
}

// After a successful stage, unstage must run even when ask failed, because it also removes what
// was staged.
Result<Value> Helper::call(std::string_view operation, const Value& arguments) {
  auto staged = stage(operation, arguments, folder_);
  if (!staged.ok()) return staged.error();
  auto result = ask(operation, staged.value().first);
  return unstage(std::move(result), staged.value().second, render_folder(), folder_);
}

BridgeError io(std::string_view what, std::string_view system_error) {
  return BridgeError("io", std::string(what) + ": " + std::string(system_error));
}

// Creates the stage folder but not the returned path itself. With a clock of 1000 ns, a counter of
// 3 and a user path ending in Pic.png, the name is 1000-3.png. Without user_path the name has no
// extension.
Result<std::string> staging(const std::string& addin_folder, const std::string* user_path) {
  const std::string folder = addin_folder + "/stage";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return io("the add-in's staging folder", ec.message());
  auto now = std::chrono::system_clock::now().time_since_epoch();
  long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  if (ns < 0) ns = 0;
  std::string name = std::to_string(ns) + "-" + std::to_string(g_stage_counter.fetch_add(1));
  if (user_path) {
    std::string ext = file_extension(*user_path);
    if (!ext.empty()) name += "." + ext;
  }
  return folder + "/" + name;
}

// Returns the arguments to send, with path replaced where a file has to cross over, together with
// the record unstage needs. The user's own path stays in that record and is not sent for staged
// operations.
Result<std::pair<Value, Staged>> stage(std::string_view operation, const Value& arguments,
                                       const std::string& addin_folder) {
  using Out = std::pair<Value, Staged>;
  const Value* path_v = nullptr;
  if (arguments.is_object()) {
    auto it = arguments.find("path");
    if (it != arguments.end() && it->is_string()) path_v = &*it;
  }
  // Tested before the path, so a path given with RenderSlide does not change how its result is
  // collected.
  if (operation == "RenderSlide") return Out(arguments, StagedRender{});
  if (!path_v) {
    // Without a path the add-in writes the chart picture where it likes; it is
    // taken into the render folder like a slide render, so an inline preview
    // can read it from there.
    if (operation == "ExportChartPng") return Out(arguments, StagedRender{});
    return Out(arguments, StagedNothing{});
  }
  const std::string user = path_v->get<std::string>();
  if (operation == "InsertPicture") {
    auto target = staging(addin_folder, &user);
    if (!target.ok()) return target.error();
    auto copied = copy_file(user, target.value());
    if (!copied.ok()) {
      remove_quietly(target.value());
      return BridgeError("io", "could not read " + user + ": " + copied.error().message);
    }
    Value args = arguments;
    args["path"] = target.value();
    return Out(std::move(args), StagedInput{target.value()});
  }
  bool png_export = false;
  if (operation == "Export") {
    auto f = arguments.find("format");
    // A missing format, or one that is not the string "png", falls through to the single-file case
    // below.
    png_export = f != arguments.end() && f->is_string() && f->get<std::string>() == "png";
  }
  if (operation == "Export" && png_export) {
    auto target = staging(addin_folder, nullptr);
    if (!target.ok()) return target.error();
    std::error_code ec;
    // A png export writes several files, so its target must exist as a folder beforehand. A single
    // output file is left for the add-in to create.
    fs::create_directories(target.value(), ec);
    if (ec) return io("the add-in's staging folder", ec.message());
    Value args = arguments;
    args["path"] = target.value();
    return Out(std::move(args), StagedOutputFolder{target.value(), user});
  }
  if (operation == "Export" || operation == "ExportChartPng") {
    auto target = staging(addin_folder, &user);
    if (!target.ok()) return target.error();
    Value args = arguments;
    args["path"] = target.value();
    return Out(std::move(args), StagedOutputFile{target.value(), user});
  }
  return Out(arguments, StagedNothing{});
}

// Replaces an existing file at the target. When it fails, the source is still in place, as it is
// removed only after the copy has its final name.
Status move_file(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return bridge::ok_status();
  // Across file systems: copy beside the target and rename it into place, so
  // the target is never seen half written.
  fs::path dest(to);
  // The temporary file sits in the target's folder so that the second rename stays within one file
  // system. For /u/deck.pdf with process 41 and counter 7 it is /u/.deck.pdf.plv-41-7.
  std::string part =
      (dest.parent_path() / ("." + dest.filename().string() + ".plv-" + std::to_string(::getpid()) +
                             "-" + std::to_string(g_stage_counter.fetch_add(1))))
          .string();
  auto copied = copy_file(from, part);
  if (copied.ok()) {
    fs::rename(part, to, ec);
    if (!ec) {
      remove_quietly(from);
      return bridge::ok_status();
    }
    remove_quietly(part);
    return BridgeError("io", "could not write " + to + ": " + ec.message());
  }
  remove_quietly(part);
  return BridgeError("io", "could not write " + to + ": " + copied.error().message);
}

Status ensure_private_folder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return io("the render folder", ec.message());
  struct stat st {};
  // lstat shows a symbolic link as itself where stat would describe its target. Type and owner are
  // tested before the chmod below, which would follow a link.
  if (::lstat(folder.c_str(), &st) != 0) return io("the render folder", errno_text(errno));
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
    return io("the render folder", folder + " is not a plain folder");
  if (st.st_uid != ::geteuid()) return io("the render folder", folder + " belongs to another user");
  if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
    return io("the render folder", errno_text(errno));
  return bridge::ok_status();
}

// Success needs a boolean ok that is true; an error, a non-object or a missing ok counts as
// failure. Then the staged input or output is deleted and the result goes back unchanged.
Result<Value> unstage(Result<Value> result, const Staged& staged, const std::string& render,
                      const std::string& addin) {
  bool good = false;
  if (result.ok() && result.value().is_object()) {
    auto ok = result.value().find("ok");
    good = ok != result.value().end() && ok->is_boolean() && ok->get<bool>();
  }
  if (!good) {
    if (auto* s = std::get_if<StagedInput>(&staged)) remove_quietly(s->stage_path);
    if (auto* s = std::get_if<StagedOutputFile>(&staged)) remove_quietly(s->stage_path);
    if (auto* s = std::get_if<StagedOutputFolder>(&staged)) remove_all_quietly(s->stage_path);
    return result;
  }
  Value& answer = result.value();
  if (auto* s = std::get_if<StagedInput>(&staged)) {
    remove_quietly(s->stage_path);
  } else if (auto* s = std::get_if<StagedOutputFile>(&staged)) {
    auto moved = move_file(s->stage_path, s->user_path);
    if (!moved.ok()) return moved.error();
    answer["path"] = s->user_path;
  } else if (auto* s = std::get_if<StagedOutputFolder>(&staged)) {
    std::error_code ec;
    fs::create_directories(s->user_folder, ec);
    if (ec) return BridgeError("io", "could not create " + s->user_folder + ": " + ec.message());
    Value files = Value::array();
    auto f = answer.find("files");
    if (f != answer.end() && f->is_array()) {
      for (const auto& item : *f) {
        if (!item.is_string()) continue;
        // Only the last component of a reported name is used, so "../x.png" is looked up as x.png
        // in the staging folder. Files the answer does not list are deleted with that folder at
        // the end.
        fs::path name = fs::path(item.get<std::string>()).filename();
        if (name.empty() || name == "." || name == "..") continue;
        std::string to = (fs::path(s->user_folder) / name).string();
        auto moved = move_file((fs::path(s->stage_path) / name).string(), to);
        if (!moved.ok()) return moved.error();
        files.push_back(Value(to));
      }
    }
    answer["files"] = std::move(files);
    answer["path"] = s->user_folder;
    remove_all_quietly(s->stage_path);
  } else if (std::holds_alternative<StagedRender>(staged)) {
    auto p = answer.find("path");
    if (p != answer.end() && p->is_string()) {
      std::string from = p->get<std::string>();
      // A path that does not pass is left in the answer as it stands, and its file is not moved.
      if (render_file_acceptable(from, addin)) {
        auto made = ensure_private_folder(render);
        if (!made.ok()) return made.error();
        std::string to = (fs::path(render) / fs::path(from).filename()).string();
        auto moved = move_file(from, to);
        if (!moved.ok()) return moved.error();
        answer["path"] = to;
      }
    }
  }
  return result;
}

}  // namespace plv_pptx_mac_mcp::mac
