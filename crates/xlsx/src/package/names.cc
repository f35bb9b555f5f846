/*
 * Turns the spellings of part names found in a package into forms that can be compared and looked
 * up. The package index stores and searches keys made by normalize, while split_dir gives the
 * directory that rels_from passes on to resolve as the base of relative targets. resolve keeps
 * letter case, so its result matches an index key only after normalize.
 */
#include <string>

#include "cellwright_xlsx/package.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::package {

std::string normalize(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  // Only leading slashes go, inner ones stay: "\XL\Book.xml" becomes "xl/book.xml".
  std::size_t b = out.find_first_not_of('/');
  out.erase(0, b == std::string::npos ? out.size() : b);
  plv_base::ascii::lower_in_place(out);
  return out;
}

std::pair<std::string, std::string> split_dir(std::string_view name) {
  std::size_t b = name.find_first_not_of('/');
  name.remove_prefix(b == std::string_view::npos ? name.size() : b);
  std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(name)};
  return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

std::string resolve(std::string_view base, std::string_view target_in) {
  std::string target(target_in);
  for (char& c : target)
    if (c == '\\') c = '/';
  if (std::size_t hash = target.find('#'); hash != std::string::npos) target.erase(hash);
  std::vector<std::string_view> path;
  // The segments are views into base and target, so neither string may change until out is built.
  auto push_segments = [&path](std::string_view s, bool dots) {
    std::size_t i = 0;
    while (i <= s.size()) {
      std::size_t j = s.find('/', i);
      if (j == std::string_view::npos) j = s.size();
      std::string_view seg = s.substr(i, j - i);
      if (seg.empty() || (dots && seg == ".")) {
      } else if (dots && seg == "..") {
        // A ".." with nothing left to drop is ignored, so a target cannot climb above the root:
        // base "xl/sheets" with "../../../a.xml" gives "a.xml".
        if (!path.empty()) path.pop_back();
      } else {
        path.push_back(seg);
      }
      i = j + 1;
    }
  };
  std::string_view t = target;
  if (t.empty() || t[0] != '/') push_segments(base, false);
  push_segments(t, true);
  std::string out;
  for (std::size_t k = 0; k < path.size(); ++k) {
    if (k) out.push_back('/');
    out.append(path[k]);
  }
  return out;
}

std::vector<Rel> rels_from(const xml::El& root, std::string_view base) {
  std::vector<Rel> out;
  for (const xml::El& c : root.children) {
    if (c.name != "Relationship") continue;
    const std::string* id = c.attr("Id");
    const std::string* target = c.attr("Target");
    if (!id || !target) continue;
    Rel r;
    r.id = *id;
    if (const std::string* type = c.attr("Type")) {
      std::size_t slash = type->rfind('/');
      // Keeps what follows the last slash, so types that differ only in their leading path compare
      // equal.
      r.type = slash == std::string::npos ? *type : type->substr(slash + 1);
    }
    const std::string* mode = c.attr("TargetMode");
    const bool external = mode && plv_base::ascii::iequal(*mode, "external");
    r.external = external;
    // An external target stays as written, since resolving would cut its fragment and merge its
    // double slashes.
    r.target = external ? *target : resolve(base, *target);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace cellwright_xlsx::package
