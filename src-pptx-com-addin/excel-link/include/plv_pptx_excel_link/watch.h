#pragma once
// The mark a linked chart shows when its source changed, moved or went away.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_excel_link/resolve.h"
#include "plv_pptx_excel_link/xlsx.h"

namespace plv_pptx_excel_link::watch {

struct Mark {
  enum class Kind : unsigned char { Update, Missing, Broken, OpenCopy };
  Kind kind = Kind::Update;
  std::string payload;  // the file name, the message or the copy's path

  // "Update", "Can't find Q3.xlsx · Relink…", "… · Relink…", "A copy of the source is
  // open: Q3 (1).xlsx · Update from it?".
  std::string text() const;
  friend bool operator==(const Mark&, const Mark&) = default;
};

struct Current {
  friend bool operator==(const Current&, const Current&) = default;
};
struct Undecided {
  friend bool operator==(const Undecided&, const Undecided&) = default;
};
using Check = std::variant<Mark, Current, Undecided>;

enum class SourceKind : unsigned char { OpenWorkbook, File };
struct Source {
  SourceKind kind = SourceKind::File;
  std::string path;
};
// The source's current fingerprint, none when it cannot be judged now, or why it cannot
// be read.
using Read =
    std::function<std::variant<std::optional<std::string>, xlsx::ReadError>(const Source&)>;

Check mark(const link::Link& link, const std::optional<std::string>& folder,
           const std::vector<resolve::OpenBook>& books, resolve::Files& files,
           const std::function<bool(const std::string&)>& declined, const Read& read);

}  // namespace plv_pptx_excel_link::watch
