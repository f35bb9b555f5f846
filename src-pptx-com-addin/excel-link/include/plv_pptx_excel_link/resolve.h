#pragma once
// Where a link's workbook is: open in Excel, at its stored path, beside the presentation
// (by its relative path or its file name), or nowhere. The caller answers the file
// questions and lists what Excel has open, so the decision itself reads nothing.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_pptx_excel_link/link.h"

namespace plv_pptx_excel_link::resolve {

class Files {
 public:
  virtual ~Files() = default;
  virtual bool exists(const std::string& path) = 0;
  // Whether the workbook file at the path has the defined name "_plvLink_" + id.
  virtual bool holds(const std::string& path, const std::string& link_id) = 0;
};

struct OpenBook {
  std::string path;
  std::vector<std::string> link_ids;
  std::optional<std::string> workbook_id;
};

enum class Step : unsigned char { Stored, Relative, DeckFolder };

namespace found {
struct Open {
  std::string path;
  bool moved = false;
  friend bool operator==(const Open&, const Open&) = default;
};
struct File {
  std::string path;
  Step step = Step::Stored;
  friend bool operator==(const File&, const File&) = default;
};
struct Ambiguous {
  std::vector<std::string> paths;
  friend bool operator==(const Ambiguous&, const Ambiguous&) = default;
};
struct Missing {
  friend bool operator==(const Missing&, const Missing&) = default;
};
}  // namespace found

using Resolution = std::variant<found::Open, found::File, found::Ambiguous, found::Missing>;

// The same file as the Mac's file system sees it: "/" and "\" alike and ASCII letters in
// either case, nothing else normalised. (A Linux file system tells case apart, so two
// such paths are still taken for one file here.)
bool same(std::string_view a, std::string_view b);

Resolution resolve(const link::Link& link, const std::optional<std::string>& folder,
                   const std::vector<OpenBook>& books, Files& files);

enum class Copy : unsigned char { NotACopy, CopyWhileSourceExists, CopyWhileSourceGone };
Copy classify(const link::Link& link, const OpenBook& book, Files& files);

}  // namespace plv_pptx_excel_link::resolve
