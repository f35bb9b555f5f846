#pragma once
// The engine's file layer: whole-file reads under a size cap, writes that never leave a
// half-written target, workbook bytes turned into a workbook (reader chosen by content first
// and by extension second, encrypted packages opened by password) and back, and the small
// helpers other subsystems share: base64, the folder of a path and the size of an image.
// Every operation is a function of its arguments.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_engine/error.h"
#include "cellwright_engine/io/file_kind.h"
#include "cellwright_model/workbook.h"
#include "plv_base/result.h"

namespace cellwright_engine::io {

using cellwright_model::workbook::Workbook;
using Bytes = std::vector<std::uint8_t>;

template <class T>
using Or = plv_base::Result<T, EngineError>;

struct Opened {
  Workbook workbook;
  std::vector<std::string> warnings;
  // The objects of the file the read did not keep ("2 charts and 1 picture"); empty for none.
  std::string lost_objects;
};

// Files above this size are refused; one of exactly this size is read.
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t{2} << 30;

inline constexpr std::string_view kPasswordNotice =
    "This workbook was password-protected. Cellwright saves it without the password.";

// The whole regular file at `path` (links followed). Devices, FIFOs and folders are refused,
// and the read stops at the cap whatever the file's size said.
Or<Bytes> read_file(const std::string& path);
// read_file with a smaller cap, refused with `too_large_message` before anything is read when
// the file says it is larger (and as soon as a growing file passes the cap).
Or<Bytes> read_file_within(const std::string& path, std::uint64_t cap,
                           const std::string& too_large_message);
// Writes the bytes to a new private file beside the target, flushes it and renames it over the
// target, so the target is either the old file or the whole new one.
Done write_file(const std::string& path, std::span<const std::uint8_t> bytes);
// Removes the temporaries that saves of the file at `path`, killed before they ended, left
// beside it (this user's, and none a live save still writes); opening the file does it.
void remove_stale_temporaries(const std::string& path);

// `name` supplies the extension, the first sheet's name for delimited text and the name in
// messages. `csv_as_text` keeps every field of delimited text as text.
Or<Opened> open_bytes_with(std::string_view name, std::span<const std::uint8_t> bytes,
                           const std::optional<std::string>& password, bool csv_as_text);
// The reader choice for bytes that are not an encrypted package.
Or<Opened> open_plain(std::string_view name, std::span<const std::uint8_t> bytes, bool csv_as_text);

// Rows given a height in the file keep it unless fitting makes them taller (or at most half a
// point lower).
void fit_imported_rows(Workbook& workbook);
// The first sheet takes the file's stem as its name, when that makes a usable sheet name.
void rename_first_sheet(Workbook& workbook, std::string_view name);
// The sheet name a file stem gives: without the characters sheet names refuse, at most 31
// characters, apostrophes trimmed; none when that is empty or "History".
std::optional<std::string> sheet_name_for_stem(std::string_view stem);

Or<Bytes> save_bytes(const Workbook& workbook, std::string_view path);
Or<Bytes> save_bytes_as(const Workbook& workbook, std::string_view path, FileKind kind);

// The parent folder of the path made absolute against the current folder (links not resolved).
std::optional<std::string> source_dir(std::string_view path);

std::string base64_encode(std::span<const std::uint8_t> bytes);
// Lenient: a data URL's header is dropped, white space and "=" are skipped, leftover bits are
// dropped; any character outside the standard alphabet fails the whole decode.
std::optional<Bytes> base64_decode(std::string_view text);

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};
// The pixel size of a PNG or JPEG from its header alone.
std::optional<ImageSize> image_size(std::span<const std::uint8_t> bytes);

// The last component of a path without its extension, when there is one.
std::optional<std::string> file_stem(std::string_view path);
// The last component of a path, when there is one.
std::optional<std::string> file_name(std::string_view path);

}  // namespace cellwright_engine::io
