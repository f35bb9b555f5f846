#pragma once
// Pictures inside cells, stored as rich values: a cell's value-metadata index leads through
// the metadata part to a rich value naming a local image, whose relationship points at a PNG
// or JPEG part. `read` gives one optional picture per value-metadata record; `write` stores
// the pictures the sheet writers gathered.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cellwright_model/cell.h"
#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"

namespace cellwright_xlsx::richdata {

inline constexpr std::size_t kMaxRecords = 100000;
inline constexpr std::uint64_t kMaxPartBytes = 16777216;    // one rich-data part, one picture
inline constexpr std::uint64_t kMaxTotalBytes = 134217728;  // all pictures of a workbook
inline constexpr std::uint32_t kMaxSide = 8192;
inline constexpr std::uint64_t kMaxPixels = 16000000;

using Pictures = std::vector<std::shared_ptr<const cellwright_model::cell::CellPicture>>;

// One picture per "bk" record of the value metadata, in record order (none where a record
// leads to no usable picture). Fails only at the limits; other faults are warnings.
Result<Pictures> read(read::Ctx& ctx, const std::vector<package::Rel>& workbook_rels);
// Writes the gathered pictures and empties them; fails at the limits or on a picture that is
// not a PNG or JPEG within the pixel bounds.
Status write(write::Out& out, write::Rels& workbook_rels);

struct ImageType {
  std::string_view content_type;
  std::string_view ext;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// A PNG or JPEG within the pixel bounds, from its header.
std::optional<ImageType> image_type(std::span<const std::uint8_t> bytes);

}  // namespace cellwright_xlsx::richdata
