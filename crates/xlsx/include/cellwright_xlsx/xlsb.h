#pragma once
// Binary workbooks: recognition of the package, the strict readers of its metadata parts and
// the data-only import of its record streams.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"

namespace cellwright_xlsx::xlsb {

// One child of a metadata part's root: its local name and unprefixed attributes in order.
struct Entry {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::optional<std::string_view> attr(std::string_view key) const;
};

inline constexpr std::string_view kContentTypesNs =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// The children of the root `root` in namespace `ns`; refuses a document type before any entity
// could expand.
Result<std::vector<Entry>> metadata(std::span<const std::uint8_t> bytes, std::string_view ns,
                                    std::string_view root);
Result<std::vector<Entry>> content_types(package::Package& pkg);
Result<std::vector<package::Rel>> relationships(package::Package& pkg, std::string_view source);
Status check_type(const std::vector<Entry>& types, std::string_view part,
                  std::string_view expected);

// The data of a binary workbook: the sheet list with visibility, the date system, cell values
// (formula cells as their saved results) and merged ranges, with the read's warnings.
Result<read::ReadResult> read_xlsb(std::span<const std::uint8_t> bytes);

// Whether the bytes are a binary workbook package. Never fails.
bool is_xlsb(std::span<const std::uint8_t> bytes);

}  // namespace cellwright_xlsx::xlsb
