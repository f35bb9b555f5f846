#pragma once
// Kept external links whose targets are paths relative to the folder a workbook was read from:
// when the workbook is saved into another folder, those targets are re-expressed relative to
// the new folder so that they still name the same files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_model/workbook.h"

namespace cellwright_xlsx::passthrough {

// An absolute folder as its root and its components, "." and ".." already applied.
struct Folder {
  std::string root;
  std::vector<std::string> components;

  // The folder of an absolute path; none when the path does not begin with "/". Components
  // that are not UTF-8 are read with U+FFFD for each ill-formed byte.
  static std::optional<Folder> of(std::string_view path);
  friend bool operator==(const Folder&, const Folder&) = default;
};

// One folder component percent-encoded for a link target: ASCII letters and digits, the marks
// "-._~!$&'()+,;=@" and every character outside ASCII stay; any other byte becomes "%XX".
std::string encode_name(std::string_view text);

// A copy of the workbook whose kept parts' relative "externalLinkPath" targets are rewritten
// for a file saved in `folder`; none when nothing needs to change (no kept content, no source
// folder, a folder that cannot be read, the same folder, or no such link). The workbook given
// is never changed.
std::optional<cellwright_model::workbook::Workbook> rebase_links(
    const cellwright_model::workbook::Workbook& workbook, std::string_view folder);

}  // namespace cellwright_xlsx::passthrough
