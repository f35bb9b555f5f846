#pragma once
// What a path's extension says a file is.

#include <cstdint>
#include <string_view>

namespace cellwright_engine::io {

struct FileKind {
  enum Kind : std::uint8_t { Xlsx, Xls, Xlsb, Ods, Csv, Tsv, Json, Html, Unknown };
  Kind kind = Unknown;

  // From the text after the last dot of the path's last component, ASCII case-insensitively;
  // Unknown without an extension or for one that is not valid UTF-8.
  static FileKind from_path(std::string_view path);

  friend bool operator==(const FileKind&, const FileKind&) = default;
  friend bool operator==(const FileKind& a, Kind b) { return a.kind == b; }
};

}  // namespace cellwright_engine::io
