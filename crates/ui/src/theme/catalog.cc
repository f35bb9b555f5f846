// The catalogue of installed faces and the families bound to them.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "cellwright_ui/fonts.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::fonts {

namespace {

// Keeps two process-wide records: the installed faces, stored once by load_catalog, and the set of
// family names offered by the font definitions, replaced as a whole by set_bound. The queries
// families, installed_among and faces_of read the first record and give a fixed or empty answer
// until it is loaded. bind_family passes the sorted faces of one family to bind_faces, which adds
// their data and up to four style families to the caller's definitions. Binding does not touch the
// second record: is_bound knows a name only after set_bound has been given it.
struct Catalog {
  std::once_flag once;
  bool loaded = false;
  std::vector<Face> faces;
};
Catalog& catalog() {
  static Catalog c;
  return c;
}

// The lock guards the names; the counter is atomic so that it can be read without taking the lock.
struct Bound {
  std::shared_mutex lock;
  std::set<std::string> names;
  std::atomic<std::uint64_t> changes{0};
};
Bound& bound() {
  static Bound b;
  return b;
}

std::string lower(std::string_view s) {
  std::string o(s);
  // Without the cast to unsigned char, a byte above 0x7F could reach std::tolower as a negative
  // value, which is undefined behaviour.
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

}  // namespace

void load_catalog(std::vector<Face> faces) {
  Catalog& c = catalog();
  // Only the first call stores its list; later calls leave the catalogue unchanged.
  std::call_once(c.once, [&] {
    c.faces = std::move(faces);
    c.loaded = true;
  });
}

bool catalog_loaded() { return catalog().loaded; }

std::vector<std::string> families() {
  std::vector<std::string> out = {
      "Aptos",    "Aptos Narrow", "Arial",           "Calibri",      "Cambria",   "Candara",
      "Consolas", "Courier New",  "Garamond",        "Georgia",      "Helvetica", "Helvetica Neue",
      "Segoe UI", "Tahoma",       "Times New Roman", "Trebuchet MS", "Verdana"};
  if (!catalog_loaded()) return out;
  std::set<std::string> have;
  for (const auto& n : out) have.insert(lower(n));
  std::vector<std::string> names;
  for (const auto& f : catalog().faces) names.push_back(f.family);
  // The sort is stable, so of spellings that differ only in case the one that comes first in the
  // catalogue is kept below.
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return lower(a) < lower(b); });
  std::string prev;
  for (const auto& n : names) {
    const std::string l = lower(n);
    if (l == prev) continue;
    prev = l;
    // Names of the fixed list are not repeated: faces named "arial", "Zapfino" and "zapfino" add
    // just "Zapfino".
    if (have.insert(l).second) out.push_back(n);
  }
  return out;
}

std::vector<std::string> installed_among(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  if (!catalog_loaded() || catalog().faces.empty()) return out;
  std::set<std::string> seen;
  for (const auto& n : names) {
    const std::string l = lower(n);
    if (!seen.insert(l).second) continue;
    for (const auto& f : catalog().faces) {
      if (lower(f.family) == l) {
        // Returns the catalogue's spelling rather than the caller's, and one entry however many
        // faces the family has.
        out.push_back(f.family);
        break;
      }
    }
  }
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return lower(a) < lower(b); });
  return out;
}

std::vector<Face> faces_of(const std::string& family) {
  std::vector<Face> out;
  if (!catalog_loaded()) return out;
  const std::string l = lower(family);
  for (const auto& f : catalog().faces) {
    if (lower(f.family) == l) out.push_back(f);
  }
  // bind_faces takes the first face that fits, so this order decides its choice: of upright faces
  // with weights 600 and 700, the 600 one becomes bold.
  std::stable_sort(out.begin(), out.end(), [](const Face& a, const Face& b) {
    if (a.weight != b.weight) return a.weight < b.weight;
    if (a.italic != b.italic) return !a.italic;
    return a.index < b.index;
  });
  return out;
}

std::vector<std::string> bind_faces(tk::FontDefinitions& defs, const std::string& family,
                                    const std::vector<Face>& faces) {
  std::vector<std::string> out;
  if (faces.empty()) return out;
  auto first = [&](auto pred) -> const Face* {
    for (const auto& f : faces) {
      if (pred(f)) return &f;
    }
    return nullptr;
  };
  const Face* regular =
      first([](const Face& f) { return !f.italic && std::abs(f.weight - 400) <= 1; });
  // A family with only weights 300 and 700 has no face near 400, so the front of the sorted list,
  // 300, serves as regular.
  if (!regular) regular = &faces.front();
  const Face* bold = first([](const Face& f) { return !f.italic && f.weight >= 600; });
  if (!bold) bold = regular;
  const Face* italic = first([](const Face& f) { return f.italic && f.weight < 600; });
  if (!italic) italic = regular;
  const Face* bold_italic = first([](const Face& f) { return f.italic && f.weight >= 600; });
  // Without a bold italic face the weight is kept before the slant: upright bold first, then a
  // lighter italic, then regular.
  if (!bold_italic) bold_italic = first([](const Face& f) { return !f.italic && f.weight >= 600; });
  if (!bold_italic) bold_italic = first([](const Face& f) { return f.italic && f.weight < 600; });
  if (!bold_italic) bold_italic = regular;
  const std::vector<std::string> prop = defs.families["proportional"];
  const std::pair<const Face*, const char*> styles[] = {
      {regular, "nn"}, {bold, "bn"}, {italic, "ni"}, {bold_italic, "bi"}};
  for (auto [face, letters] : styles) {
    std::vector<std::string> list;
    // The regular face follows the styled one in the search list and replaces it if its file
    // cannot be mapped. For the "nn" style both are the same face, and the name check below drops
    // the second.
    for (const Face* f : {face, regular}) {
      const std::size_t slash = f->path.find_last_of('/');
      const std::string file = slash == std::string::npos ? f->path : f->path.substr(slash + 1);
      const std::string name = "fnt-src:" + family + ":" + (file.empty() ? "font" : file) + ":" +
                               std::to_string(f->index);
      if (std::find(list.begin(), list.end(), name) != list.end()) continue;
      // Styles that share a face share its data entry, so the file is mapped once.
      if (!defs.data.count(name)) {
        auto bytes = tk::FontBytes::map_file(f->path, theme::kMaxFontBytes);
        if (!bytes) continue;
        defs.data[name] = tk::FontData{std::move(bytes), f->index};
      }
      list.push_back(name);
    }
    if (list.empty()) continue;
    list.insert(list.end(), prop.begin(), prop.end());
    const std::string fam = "fnt:" + family + ":" + letters;
    defs.families[fam] = list;
    out.push_back(fam);
  }
  return out;
}

std::vector<std::string> bind_family(tk::FontDefinitions& defs, const std::string& family) {
  return bind_faces(defs, family, faces_of(family));
}

bool is_bound(const std::string& family) {
  Bound& b = bound();
  std::shared_lock g(b.lock);
  return b.names.count(family) > 0;
}

void set_bound(const std::vector<std::string>& families) {
  Bound& b = bound();
  std::unique_lock g(b.lock);
  b.names = std::set<std::string>(families.begin(), families.end());
  // Counts every call, even one that sets the same names again.
  b.changes.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t bound_changes() { return bound().changes.load(std::memory_order_relaxed); }

}  // namespace cellwright_ui::fonts
