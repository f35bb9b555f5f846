#pragma once
// OpenDocument spreadsheets: recognition of the package by its mimetype entry, and the
// data-only import of its content.

#include <cstdint>
#include <span>

#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/read.h"

namespace cellwright_xlsx::ods {

// Whether the bytes are a ZIP archive whose "mimetype" entry holds exactly
// "application/vnd.oasis.opendocument.spreadsheet". Never fails.
bool has_mimetype(std::span<const std::uint8_t> bytes);

// The data of an OpenDocument spreadsheet: sheets, cell values (formula cells as their saved
// results) and merged cells, with the read's warnings. Nothing else is imported.
Result<read::ReadResult> read_ods(std::span<const std::uint8_t> bytes);

}  // namespace cellwright_xlsx::ods
