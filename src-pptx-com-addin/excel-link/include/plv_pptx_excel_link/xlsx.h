#pragma once
// Why a linked range cannot be read from its workbook, with the user's text for it.

#include <string>
#include <string_view>

namespace plv_pptx_excel_link::xlsx {

struct ReadError {
  enum class Kind : unsigned char { NotFound, Unreadable, NoLink, RangeDeleted, NotARange };
  Kind kind = Kind::NotFound;
  std::string reason;  // the reader's own words, for Unreadable

  // The message for the file `name` ("Can't find Q3.xlsx.").
  std::string message(std::string_view name) const;
  friend bool operator==(const ReadError&, const ReadError&) = default;
};

}  // namespace plv_pptx_excel_link::xlsx
