#pragma once
// A linked workbook read from its file: opening it from its bytes, finding a link's
// defined name, reading a range with values, number formats and fill colours, and why a
// linked range cannot be read, with the user's text for it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_pptx_excel_link/a1.h"
#include "plv_pptx_excel_link/link.h"
#include "plv_pptx_excel_link/range.h"

namespace plv_pptx_excel_link::xlsx {

struct ReadError {
  enum class Kind : unsigned char { NotFound, Unreadable, NoLink, RangeDeleted, NotARange };
  Kind kind = Kind::NotFound;
  std::string reason;  // the reader's own words, for Unreadable

  // The message for the file `name` ("Can't find Q3.xlsx.").
  std::string message(std::string_view name) const;
  friend bool operator==(const ReadError&, const ReadError&) = default;
};

// The most bytes a linked range may be read from: the file itself, and what its parts
// inflate to. A linked workbook is a chart's data, not a warehouse.
inline constexpr std::uint64_t kMaxWorkbookBytes = 64ull << 20;

// An opened workbook with its defined names (name, formula text).
class XlsxFile {
 public:
  XlsxFile(XlsxFile&&) noexcept;
  XlsxFile& operator=(XlsxFile&&) noexcept;
  ~XlsxFile();

  // The ids of the workbook's "_plvLink_" names in the names' order, duplicates kept.
  std::vector<std::string> link_ids() const;
  // The range the first "_plvLink_" + id name refers to.
  plv_base::Result<a1::Area, ReadError> link_area(std::string_view id) const;
  // The orientation the first "_plvOrient_" + id name stores, when it is readable.
  std::optional<link::Orientation> orientation(std::string_view id) const;
  // The cells of the area; positions outside the stored cells read as empty.
  plv_base::Result<range::RangeData, ReadError> read(const a1::Area& area) const;
  plv_base::Result<std::pair<a1::Area, range::RangeData>, ReadError> read_link(
      std::string_view id) const;

  const std::vector<std::pair<std::string, std::string>>& names() const;

  struct Impl;
  explicit XlsxFile(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

// Opens a workbook from its whole content; the format is told from the content. The error
// is the reader's own text.
plv_base::Result<XlsxFile, std::string> open_bytes(std::span<const std::uint8_t> bytes);

}  // namespace plv_pptx_excel_link::xlsx
