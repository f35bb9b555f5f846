#pragma once
// What the record readers and writers of the model share: the field-list machinery of
// cellwright_core::json and the forms of values that only the model's records use.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/json.h"
#include "cellwright_core/json/fields.h"
#include "cellwright_core/json/forms.h"
#include "cellwright_model/b64.h"
#include "cellwright_model/features.h"

namespace cellwright_model::json_common {

using cellwright_core::json::defaulted;
using cellwright_core::json::Form;
using cellwright_core::json::nullable;
using cellwright_core::json::omitted_when_empty;
using cellwright_core::json::payload;
using cellwright_core::json::Reader;
using cellwright_core::json::Tok;
using cellwright_core::json::Writer;

// Bytes as one Base64 string.
struct Base64 {
  static bool read(Reader& r, std::vector<std::uint8_t>& x) {
    std::string_view text;
    if (!r.read_string_view(text)) return false;
    auto bytes = b64::decode(text);
    if (!bytes) return r.fail("invalid base64");
    x = std::move(*bytes);
    return true;
  }
  static void write(Writer& w, const std::vector<std::uint8_t>& x) { w.string(b64::encode(x)); }
  static bool read(Reader& r, features::PictureBytes& x) {
    std::vector<std::uint8_t> bytes;
    if (!read(r, bytes)) return false;
    x = features::PictureBytes(std::move(bytes));
    return true;
  }
  static void write(Writer& w, const features::PictureBytes& x) { write(w, x.get()); }
};
inline constexpr Base64 base64{};

// A character as its byte ("u8").
struct AsByte {
  static bool read(Reader& r, char& x) {
    std::uint8_t b = 0;
    if (!r.read_u(b, "u8")) return false;
    x = static_cast<char>(b);
    return true;
  }
  static void write(Writer& w, char x) { w.uint(static_cast<unsigned char>(x)); }
};
inline constexpr AsByte as_byte{};

// A cell as the tuple [row, col].
struct RowCol {
  static bool read(Reader& r, cellwright_core::addr::CellRef& c) {
    std::pair<std::uint32_t, std::uint32_t> p;
    if (!Form<decltype(p)>::read(r, p)) return false;
    c = cellwright_core::addr::CellRef(p.first, p.second);
    return true;
  }
  static void write(Writer& w, const cellwright_core::addr::CellRef& c) {
    Form<std::pair<std::uint32_t, std::uint32_t>>::write(w, {c.row, c.col});
  }
};
inline constexpr RowCol row_col{};

}  // namespace cellwright_model::json_common

// The reader and the writer of a record with a field list, under the record's type name.
#define CW_JSON_RECORD(T)                                      \
  void write(::cellwright_core::json::Writer& w, const T& x) { \
    ::cellwright_core::json::write_record(w, x);               \
  }                                                            \
  bool read(::cellwright_core::json::Reader& r, T& x) {        \
    return ::cellwright_core::json::read_record(r, #T, x);     \
  }
