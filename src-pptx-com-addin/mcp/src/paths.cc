/*
 * Decides whether a path given to a tool may be used, and for what kind of use. check supplies the
 * home and temporary folders as roots, and check_in applies the tests in order: length, absolute
 * form, forbidden characters, dot parts, containment in a root, and finally extension and
 * existence. Containment is tested on the normalized text and again on the resolved path, and both
 * must hold. The result is the path exactly as given, or a path_refused or not_found error.
 */
#include "plv_pptx_mac_mcp/paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "plv_pptx_mac_mcp/platform.h"
#include "plv_pptx_mac_mcp/wire.h"
#include "plv_base/utf8.h"

namespace plv_pptx_mac_mcp::paths {
namespace fs = std::filesystem;
using bridge::BridgeError;

namespace {

// macOS volumes ignore case by default; Linux file systems do not, so folding
// there would let /HOME/me pass for /home/me while naming another folder.
#if defined(__APPLE__)
constexpr bool kFoldCase = true;
#else
constexpr bool kFoldCase = false;
#endif

// The lists are in lower case because extension_of lowers what it finds. A kind without a list
// gets the empty one, which no extension can match.
const std::vector<std::string>& extensions_of(std::uint8_t kind) {
  static const std::vector<std::string> k0{"pptx", "ppt",  "pptm", "potx",
                                           "pot",  "ppsx", "pps",  "odp"};
  static const std::vector<std::string> k1{"pptx"};
  static const std::vector<std::string> k2{"png", "jpg",  "jpeg", "gif", "bmp",
                                           "tif", "tiff", "svg",  "emf", "wmf"};
  static const std::vector<std::string> k3{"pdf"};
  static const std::vector<std::string> k5{"png"};
  static const std::vector<std::string> k6{"json"};
  static const std::vector<std::string> none;
  switch (kind) {
    case 0:
      return k0;
    case 1:
      return k1;
    case 2:
      return k2;
    case 3:
      return k3;
    case 5:
      return k5;
    case 6:
      return k6;
    default:
      return none;
  }
}

// The character after the root must be a slash, so /home/me2/x is not within /home/me. Roots
// shorter than two characters are refused; otherwise an empty root, which normal makes out of "/",
// would admit every absolute path.
bool within(const std::string& path_normal, const std::string& root_normal) {
  if (plv_base::utf8::char_count(root_normal) < 2) return false;
  if (path_normal == root_normal) return true;
  return path_normal.size() > root_normal.size() &&
         path_normal.compare(0, root_normal.size(), root_normal) == 0 &&
         path_normal[root_normal.size()] == '/';
}

// The path with its longest existing leading part resolved (links followed),
// the rest appended as written; nothing when no part resolves.
std::string resolved(const std::string& path) {
  fs::path p(path);
  fs::path rest;
  std::error_code ec;
  while (!p.empty()) {
    fs::path c = fs::canonical(p, ec);
    if (!ec) return (rest.empty() ? c : c / rest).string();
    rest = rest.empty() ? p.filename() : p.filename() / rest;
    fs::path parent = p.parent_path();
    // The parent of "/" is "/" itself, so without this test the loop would not end there.
    if (parent == p) break;
    p = parent;
  }
  return {};
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_of(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// Works on the last component only: /a/Deck.PPTX gives "pptx", while a name such as .png, whose
// only dot comes first, has no extension.
std::string extension_of(const std::string& path) {
  auto slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = last.substr(dot + 1);
  if (plv_base::utf8::lossy_subparts(ext) != ext) return {};
  return wire::lower(ext);
}

}  // namespace

// The temporary folder is listed both resolved and as written, because the text test compares
// against each root literally and the folder may be reached through a link, as /tmp is on macOS.
std::vector<std::string> roots() {
  std::vector<std::string> out;
  if (const char* h = std::getenv("HOME")) out.emplace_back(h);
  std::string tmp = platform::temp_dir();
  std::error_code ec;
  fs::path canon = fs::canonical(tmp, ec);
  if (!ec) out.push_back(canon.string());
  out.push_back(tmp);
  return out;
}

std::string normal(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p.back() == '/') p.pop_back();
  return kFoldCase ? wire::lower(p) : p;
}

bridge::Result<std::string> check(const std::string& path, std::uint8_t kind) {
  return check_in(path, kind, roots());
}

bridge::Result<std::string> check_in(const std::string& path, std::uint8_t kind,
                                     const std::vector<std::string>& roots) {
  // The repaired text serves the length count and the messages; the other tests and the return
  // value use the original bytes.
  const std::string text = plv_base::utf8::lossy_subparts(path);
  std::size_t chars = plv_base::utf8::char_count(text);
  if (chars < 1 || chars > 1024)
    return BridgeError("path_refused", "give a path of 1 to 1024 characters");
  if (path[0] != '/') {
    return BridgeError("path_refused", wire::quoted(text) +
                                           " is not an absolute path such as "
                                           "/Users/you/Documents/deck.pptx");
  }
  for (char c : path) {
    if (c == '\0' || c == '\n' || c == '\r' || c == '\t')
      return BridgeError("path_refused",
                         wire::quoted(text) + " has characters a file path may not have");
  }
  // This has to come before the containment test, since /home/me/../other begins with /home/me as
  // text. Only whole parts match: /a/..b passes, and so does the empty part in /a//b.
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "." || part == "..")
      return BridgeError("path_refused", "paths may not contain . or .. parts");
    if (slash == std::string::npos) break;
    start = slash + 1;
  }

  // Containment by the text, and again after resolving links in the part of
  // the path that exists, against the roots' canonical forms: a link under
  // the home folder must not lead out of it.
  const std::string mine = normal(path);
  bool inside_text = false;
  for (const auto& r : roots) inside_text = inside_text || within(mine, normal(r));
  bool inside_real = inside_text;
  if (inside_text) {
    // A new file has no canonical path yet, so its nearest existing folder is resolved. If
    // /home/me/link points to /etc, /home/me/link/new.pdf becomes /etc/new.pdf and is refused.
    std::string real = resolved(path);
    inside_real = false;
    if (!real.empty()) {
      const std::string real_n = normal(real);
      for (const auto& r : roots) {
        if (plv_base::utf8::char_count(normal(r)) < 2) continue;
        std::string rr = resolved(r);
        if (!rr.empty() && within(real_n, normal(rr))) inside_real = true;
      }
    }
  }
  if (!inside_text || !inside_real) {
    return BridgeError("path_refused", wire::quoted(text) +
                                           " is outside your folders; use a path under your "
                                           "home folder");
  }

  const std::string ext = extension_of(path);
  if (kind == kFolder) {
    // A folder that does not exist yet is accepted; only an existing regular file in its place is
    // refused.
    if (is_regular_file(path))
      return BridgeError("path_refused", text + " is a file; give a folder");
    return path;
  }
  const auto& allowed = extensions_of(kind);
  bool ext_ok = false;
  for (const auto& e : allowed) ext_ok = ext_ok || e == ext;
  if (!ext_ok) {
    std::string list;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      if (i) list += ", .";
      list += allowed[i];
    }
    return BridgeError("path_refused", wire::quoted(text) + " must end in ." + list);
  }
  // For these kinds the target may be absent or may already exist; only its parent folder has to
  // be there. The remaining kinds need an existing regular file.
  if (kind == kPresentationToWrite || kind == kPdfToWrite || kind == kPngToWrite) {
    if (!is_directory(parent_of(path)))
      return BridgeError("not_found", "the folder of " + text + " does not exist");
  } else if (!is_regular_file(path)) {
    return BridgeError("not_found", "no file at " + text);
  }
  return path;
}

}  // namespace plv_pptx_mac_mcp::paths
