// The workbook files of the Excel link: copies the add-in staged (it runs outside
// PowerPoint's sandbox and may read what the helper may not), then the disk, and the list
// of files the add-in is asked to stage when neither served.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "excel_state.h"
#include "plv_base/base64.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/excel.h"

namespace plv_pptx_mac_helper::excel {

namespace {

namespace xl = plv_pptx_excel_link::xlsx;
using plv_json::Value;

// All staged copies together; past it the copies no request confirmed lately go first.
constexpr std::size_t kMaxStagedBytes = 256u << 20;

}  // namespace

ExcelState& excel_state() {
  thread_local ExcelState state;
  return state;
}

namespace {

std::size_t staged_bytes(const ExcelState& s) {
  std::size_t n = 0;
  for (const auto& [path, f] : s.staged) n += f.bytes ? f.bytes->size() : 0;
  return n;
}

// Keeps the store within its bound by dropping the copies confirmed longest ago; the
// copies of the running request stay.
void bound_store(ExcelState& s) {
  std::size_t total = staged_bytes(s);
  while (total > kMaxStagedBytes) {
    auto oldest = s.staged.end();
    for (auto it = s.staged.begin(); it != s.staged.end(); ++it)
      if (!it->second.fresh && it->second.bytes &&
          (oldest == s.staged.end() || it->second.order < oldest->second.order))
        oldest = it;
    if (oldest == s.staged.end()) return;
    total -= oldest->second.bytes->size();
    s.staged.erase(oldest);
  }
}

void add_need(ExcelState& s, const std::string& path) {
  const std::filesystem::path p(path);
  for (const auto& n : s.need)
    if (std::filesystem::path(n.path) == p) return;
  auto it = s.staged.find(path);
  s.need.push_back({path, it == s.staged.end() ? std::string() : it->second.key});
}

std::string stamp_of(const struct stat& st) {
  return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
         std::to_string(st.st_size);
}

// Whether the error says the file is not there, rather than that it may not be read.
bool absent(int err) { return err == ENOENT || err == ENOTDIR; }

}  // namespace

std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
  std::string standard;
  standard.reserve(text.size());
  std::size_t symbols = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '=') continue;
    standard.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
    ++symbols;
  }
  // A lone symbol in the last group holds no whole byte: the text was cut.
  if (symbols % 4 == 1) return std::nullopt;
  return plv_base::base64::decode(standard);
}

void clear_need() { excel_state().need.clear(); }

void stage_files(const Value& args) {
  ExcelState& s = excel_state();
  for (auto& [path, f] : s.staged) f.fresh = false;
  const Value* files = plv_json::find(args, "files");
  if (!files || !files->is_object()) return;
  for (const auto& [path, value] : files->items()) {
    std::string_view text;
    if (value.is_string()) text = value.get_ref<const std::string&>();
    text = text.substr(0, text.find('\x1e'));
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
      const auto us = text.find('\x1f', at);
      fields.push_back(text.substr(at, us == std::string_view::npos ? us : us - at));
      if (us == std::string_view::npos) break;
      at = us + 1;
    }
    const bool ok = fields.size() == 3 && fields[0] == "ok";
    const std::string key = ok ? std::string(fields[1]) : std::string();
    if (ok && !fields[2].empty()) {
      auto bytes = base64(fields[2]);
      if (!bytes) continue;
      s.staged[path] = {key, std::move(bytes), true, ++s.order};
    } else if (ok) {
      auto it = s.staged.find(path);
      if (it == s.staged.end() || it->second.key != key) continue;
      it->second.fresh = true;
      it->second.order = ++s.order;
    } else {
      s.staged[path] = {"", std::nullopt, true, ++s.order};
    }
  }
  bound_store(s);
}

Value need_answer(Value answer) {
  const ExcelState& s = excel_state();
  if (s.need.empty()) return answer;
  Value list = Value::array();
  for (const Need& n : s.need) {
    Value e = Value::object();
    e["path"] = chart::clean_utf8(n.path);
    e["key"] = n.key;
    list.push_back(std::move(e));
  }
  Value out = Value::object();
  out["ok"] = true;
  out["need"] = std::move(list);
  return out;
}

std::optional<Stamped> staged_or_disk(const std::string& path, bool read) {
  ExcelState& s = excel_state();
  if (auto it = s.staged.find(path); it != s.staged.end() && it->second.fresh) {
    if (!it->second.bytes) return std::nullopt;
    return Stamped{it->second.key, it->second.bytes, {}};
  }
  if (path.empty()) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (!absent(errno)) add_need(s, path);
    return std::nullopt;
  }
  Stamped out{stamp_of(st), std::nullopt, {}};
  if (!read) return out;
  // Only a regular file of a workbook's size is read: a FIFO would block and a device or
  // a sparse giant would never end.
  if (!S_ISREG(st.st_mode)) {
    out.refused = "it is not a regular file";
    return out;
  }
  if (static_cast<std::uint64_t>(st.st_size) > xl::kMaxWorkbookBytes) {
    out.refused = "the file is larger than 64 MiB";
    return out;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (absent(errno)) return std::nullopt;
    add_need(s, path);
    return std::nullopt;
  }
  // The file may have been swapped for something else between the two looks.
  struct stat again {};
  if (::fstat(fd, &again) != 0 || !S_ISREG(again.st_mode) ||
      static_cast<std::uint64_t>(again.st_size) > xl::kMaxWorkbookBytes) {
    ::close(fd);
    out.refused = "it is not a regular file of a workbook's size";
    return out;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(again.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      add_need(s, path);
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > xl::kMaxWorkbookBytes) {
      ::close(fd);
      out.refused = "the file is larger than 64 MiB";
      return out;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  out.bytes = std::move(bytes);
  return out;
}

plv_base::Result<xl::XlsxFile, xl::ReadError> open_file(const std::string& path) {
  auto found = staged_or_disk(path, true);
  if (!found) return xl::ReadError{xl::ReadError::Kind::NotFound, {}};
  if (!found->refused.empty())
    return xl::ReadError{xl::ReadError::Kind::Unreadable, found->refused};
  const std::vector<std::uint8_t> none;
  auto opened = xl::open_bytes(found->bytes ? *found->bytes : none);
  if (!opened.ok()) return xl::ReadError{xl::ReadError::Kind::Unreadable, opened.error()};
  return std::move(opened).value();
}

bool Staging::exists(const std::string& path) { return staged_or_disk(path, false).has_value(); }

bool Staging::holds(const std::string& path, const std::string& link_id) {
  auto found = staged_or_disk(path, false);
  if (!found) return false;
  ExcelState& s = excel_state();
  auto cached = s.holds.find(path);
  if (cached == s.holds.end() || cached->second.first != found->stamp) {
    auto opened = open_file(path);
    if (!opened.ok()) return false;
    if (!s.holds.count(path)) bound_cache(s.holds);
    cached = s.holds.insert_or_assign(path, std::pair{found->stamp, opened->link_ids()}).first;
  }
  for (const auto& id : cached->second.second)
    if (id == link_id) return true;
  return false;
}

void reset_state() { excel_state() = ExcelState{}; }

}  // namespace plv_pptx_mac_helper::excel
