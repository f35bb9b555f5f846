// Rebasing kept relative link targets from the folder a workbook was read from onto the
// folder it is saved into.

#include "cellwright_xlsx/passthrough/links.h"

#include <memory>

#include "cellwright_model/preserved.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::passthrough {

namespace {

using cellwright_model::preserved::Preserved;
using cellwright_model::preserved::PreservedRel;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hexadecimal digits become that byte; anything else stays as written.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the text, so a "%" with fewer than two characters after it is
    // copied as it stands. "%20" gives 2 * 16 + 0 = 32, a space.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_digit(s[i + 1]);
      const int lo = hex_digit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// A first ":" after a letter and then only letters, digits, "+", "-" and ".".
bool has_scheme(std::string_view t) {
  const auto colon = t.find(':');
  // A drive path such as "C:\data" also counts as having a scheme, so rebased leaves it alone. In
  // "a/b:c" the slash before the colon rules a scheme out.
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!plv_base::ascii::is_alpha(t[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = t[i];
    if (!plv_base::ascii::is_alpha(c) && !plv_base::ascii::is_digit(c) && c != '+' && c != '-' &&
        c != '.')
      return false;
  }
  return true;
}

// One step of a path in two spellings: compare is decoded and is matched against folder names,
// write is what goes into the new target. Keeping both lets a segment of the old target go out
// exactly as it was spelled.
struct Component {
  std::string compare;
  std::string write;
};

// The target for a file saved in `to`, or none when the relationship stays as it is.
std::optional<std::string> rebased(std::string_view t, const Folder& from, const Folder& to) {
  // Only relative targets depend on the folder of the workbook; rooted ones and those with a
  // scheme mean the same from anywhere.
  if (t.empty() || t.front() == '/' || t.front() == '\\' || has_scheme(t)) return std::nullopt;
  std::vector<Component> resolved;
  resolved.reserve(from.components.size() + 4);
  for (const std::string& c : from.components) resolved.push_back({c, encode_name(c)});
  std::size_t start = 0;
  // Resolves the target against the old folder. Both kinds of slash separate segments on reading,
  // while the result is written with "/" only.
  while (start <= t.size()) {
    std::size_t end = t.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = t.size();
    const std::string_view segment = t.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // Climbing above the root has no meaningful result, so the target is left as it was.
      if (resolved.empty()) return std::nullopt;
      resolved.pop_back();
      continue;
    }
    std::string decoded = percent_decode(segment);
    // A segment that does not decode to valid UTF-8 is compared in its written form.
    if (!plv_base::utf8::valid(decoded)) decoded = std::string(segment);
    resolved.push_back({std::move(decoded), std::string(segment)});
  }
  if (resolved.empty()) return std::nullopt;
  // The file name itself is never a shared folder.
  const std::size_t limit = std::min(resolved.size() - 1, to.components.size());
  // With from "/a/b", to "/a/c/d" and the target "data.xlsx", the resolved path is a, b,
  // data.xlsx. Only "a" is shared, so two "../" climb out of "d" and "c" and the result is
  // "../../b/data.xlsx".
  std::size_t common = 0;
  while (common < limit && resolved[common].compare == to.components[common]) ++common;
  std::string out;
  for (std::size_t i = common; i < to.components.size(); ++i) out += "../";
  for (std::size_t i = common; i < resolved.size(); ++i) {
    if (i > common) out += '/';
    out += resolved[i].write;
  }
  return out;
}

}  // namespace

// Accepts absolute paths only. Empty and "." steps vanish and ".." removes the step before it, so
// "/a/./b/../c/" gives the components a and c, and two spellings of one folder compare equal.
std::optional<Folder> Folder::of(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  Folder f{"/", {}};
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view c = path.substr(start, end - start);
    start = end + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      // At the root ".." has no effect, whereas in rebased it gives up on the target.
      if (!f.components.empty()) f.components.pop_back();
      continue;
    }
    f.components.push_back(plv_base::utf8::lossy(c));
  }
  return f;
}

// Percent-encodes a folder name for use in a target. Bytes from 0x80 up are written as they are,
// so non-ASCII letters stay readable. "%" is not in the kept set and becomes "%25", which stops a
// literal "%20" in a name from being read back as a space.
std::string encode_name(std::string_view text) {
  static constexpr std::string_view kKept = "-._~!$&'()+,;=@";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 || plv_base::ascii::is_alpha(ch) || plv_base::ascii::is_digit(ch) ||
        kKept.find(ch) != std::string_view::npos) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

// Returns a changed copy of the workbook, or none when there is nothing to rebase, in which case
// the caller goes on with the original. Neither the workbook passed in nor its kept content is
// modified.
std::optional<cellwright_model::workbook::Workbook> rebase_links(
    const cellwright_model::workbook::Workbook& workbook, std::string_view folder) {
  if (!workbook.kept || !workbook.source_dir) return std::nullopt;
  const auto from = Folder::of(*workbook.source_dir);
  const auto to = Folder::of(folder);
  if (!from || !to || *from == *to) return std::nullopt;
  // The edits go to a copy of the parts because the kept content is held through a shared pointer
  // that other workbooks may hold too.
  auto parts = workbook.kept->parts;
  bool changed = false;
  for (auto& part : parts) {
    for (PreservedRel& rel : part.rels) {
      if (!rel.external || !plv_base::ascii::iequal(kind(rel.rel_type), "externalLinkPath"))
        continue;
      if (auto target = rebased(rel.target, *from, *to)) {
        rel.target = std::move(*target);
        changed = true;
      }
    }
  }
  if (!changed) return std::nullopt;
  // Copying the workbook copies only the pointer to its kept content, so the copy needs a new
  // object of its own to carry the changed parts.
  auto kept = std::make_shared<Preserved>(*workbook.kept);
  kept->parts = std::move(parts);
  cellwright_model::workbook::Workbook copy = workbook;
  copy.kept = std::move(kept);
  return copy;
}

}  // namespace cellwright_xlsx::passthrough
