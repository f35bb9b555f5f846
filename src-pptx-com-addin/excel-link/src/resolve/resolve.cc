/*
 * Finds which workbook a link now refers to, first among the open books and then on disk, and
 * tells whether an open book is a copy of the link's source. Both resolve and classify match a
 * book by the link id it holds and, when both sides have one, by the workbook id. Questions about
 * the disk go through the Files object.
 */
#include "plv_pptx_excel_link/resolve.h"

#include <algorithm>

#include "plv_base/ascii.h"

namespace plv_pptx_excel_link::resolve {

namespace {

bool holds_id(const OpenBook& book, const std::string& id) {
  return std::find(book.link_ids.begin(), book.link_ids.end(), id) != book.link_ids.end();
}

}  // namespace

// Compares by text alone: "C:/Decks/A.xlsx" equals "c:\decks\a.xlsx", but ".." is not resolved.
bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '/' ? '\\' : plv_base::ascii::lower(a[i]);
    const char y = b[i] == '/' ? '\\' : plv_base::ascii::lower(b[i]);
    if (x != y) return false;
  }
  return true;
}

Resolution resolve(const link::Link& link, const std::optional<std::string>& folder,
                   const std::vector<OpenBook>& books, Files& files) {
  std::vector<const OpenBook*> holders;
  for (const OpenBook& b : books) {
    if (!holds_id(b, link.link_id)) continue;
    if (link.workbook_id.empty() || !b.workbook_id || *b.workbook_id == link.workbook_id)
      holders.push_back(&b);
  }
  if (holders.size() >= 2) {
    found::Ambiguous out;
    for (const OpenBook* b : holders) out.paths.push_back(b->path);
    return out;
  }
  const std::string& stored = link.path;
  const bool exists = !stored.empty() && files.exists(stored);
  if (holders.size() == 1) {
    const OpenBook& h = *holders.front();
    if (same(h.path, stored)) return found::Open{h.path, false};
    // While the stored file still exists, an open book at another path doesn't replace it, and the
    // search goes on to disk.
    if (!exists) return found::Open{h.path, true};
  }
  if (exists && files.holds(stored, link.link_id)) return found::File{stored, Step::Stored};
  if (folder) {
    std::vector<std::pair<std::string, Step>> candidates;
    if (link.relative_path && !link.relative_path->empty())
      candidates.emplace_back(link::join_relative(*folder, *link.relative_path).string(),
                              Step::Relative);
    if (const std::string name = link::file_name(stored); !name.empty())
      candidates.emplace_back((std::filesystem::path(*folder) / name).string(), Step::DeckFolder);
    for (const auto& [path, step] : candidates) {
      // The stored path was already tried above, so a candidate that equals it can't succeed.
      if (same(path, stored)) continue;
      if (files.exists(path) && files.holds(path, link.link_id)) return found::File{path, step};
    }
  }
  return found::Missing{};
}

Copy classify(const link::Link& link, const OpenBook& book, Files& files) {
  if (!holds_id(book, link.link_id) || same(book.path, link.path)) return Copy::NotACopy;
  if (!link.workbook_id.empty() && book.workbook_id && *book.workbook_id != link.workbook_id)
    return Copy::NotACopy;
  return !link.path.empty() && files.exists(link.path) ? Copy::CopyWhileSourceExists
                                                       : Copy::CopyWhileSourceGone;
}

}  // namespace plv_pptx_excel_link::resolve
