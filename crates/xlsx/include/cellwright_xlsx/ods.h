#pragma once
// OpenDocument spreadsheets: recognition of the package by its mimetype entry.

#include <cstdint>
#include <span>

namespace cellwright_xlsx::ods {

// Whether the bytes are a ZIP archive whose "mimetype" entry holds exactly
// "application/vnd.oasis.opendocument.spreadsheet". Never fails.
bool has_mimetype(std::span<const std::uint8_t> bytes);

}  // namespace cellwright_xlsx::ods
