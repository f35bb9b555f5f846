/*
 * Decides the state of a linked chart: mark returns a Mark to show, Current or Undecided, and
 * Mark::text words the Mark. An open copy that hasn't been declined comes first; otherwise the
 * link is resolved, its source read, and the fingerprint compared with the one stored in the link.
 */
#include "plv_pptx_excel_link/watch.h"

namespace plv_pptx_excel_link::watch {

std::string Mark::text() const {
  constexpr std::string_view kDot = " \u00b7 ";
  switch (kind) {
    case Kind::Update:
      return "Update";
    case Kind::Missing:
      return "Can't find " + payload + std::string(kDot) + "Relink\u2026";
    case Kind::Broken: {
      // A full stop at the end of a ReadError message would stand right before the separator: "...
      // was deleted." becomes "... was deleted · Relink…".
      std::string m = payload;
      while (!m.empty() && m.back() == '.') m.pop_back();
      return m + std::string(kDot) + "Relink\u2026";
    }
    case Kind::OpenCopy:
      break;
  }
  return "A copy of the source is open: " + link::file_name(payload) + std::string(kDot) +
         "Update from it?";
}

Check mark(const link::Link& link, const std::optional<std::string>& folder,
           const std::vector<resolve::OpenBook>& books, resolve::Files& files,
           const std::function<bool(const std::string&)>& declined, const Read& read) {
  for (const auto& b : books) {
    if (resolve::classify(link, b, files) == resolve::Copy::CopyWhileSourceExists &&
        !declined(b.path))
      return Mark{Mark::Kind::OpenCopy, b.path};
  }
  const resolve::Resolution r = resolve::resolve(link, folder, books, files);
  if (std::holds_alternative<resolve::found::Ambiguous>(r)) return Undecided{};
  if (std::holds_alternative<resolve::found::Missing>(r)) {
    const std::string name = link::file_name(link.path);
    // resolve also gives Missing when the stored file exists but doesn't hold the link; that case
    // is reported as Broken.
    if (!link.path.empty() && files.exists(link.path))
      return Mark{Mark::Kind::Broken,
                  xlsx::ReadError{xlsx::ReadError::Kind::NoLink, {}}.message(name)};
    return Mark{Mark::Kind::Missing, name};
  }
  Source source;
  if (const auto* open = std::get_if<resolve::found::Open>(&r)) {
    source = {SourceKind::OpenWorkbook, open->path};
  } else {
    source = {SourceKind::File, std::get<resolve::found::File>(r).path};
  }
  const std::string name = link::file_name(source.path);
  const auto got = read(source);
  if (const auto* e = std::get_if<xlsx::ReadError>(&got)) {
    // The source can disappear between resolve and read, so this ends in the same mark as a
    // missing file.
    if (e->kind == xlsx::ReadError::Kind::NotFound) return Mark{Mark::Kind::Missing, name};
    return Mark{Mark::Kind::Broken, e->message(name)};
  }
  const auto& fp = std::get<std::optional<std::string>>(got);
  // Without a fingerprint there is nothing to compare, so no Update is claimed.
  if (!fp) return Undecided{};
  if (*fp == link.fingerprint) return Current{};
  return Mark{Mark::Kind::Update, {}};
}

}  // namespace plv_pptx_excel_link::watch
