/*
 * Collects a selection's answer as raw bytes and turns it into UTF-8. A call to first() resets the
 * state and either completes at once or opens a transfer; chunk() then appends until an empty
 * piece closes it. The bytes stay undecoded until text() converts them by kind, so characters
 * split between chunks come out whole.
 */
#include "plotvane_data/clipboard.h"
#include "plv_base/utf8.h"

namespace plotvane_data::clipboard {

// The stored bytes never exceed kMaxBytes, so the subtraction cannot wrap. A failure drops
// everything gathered so far.
Transfer::Step Transfer::add(int format, std::string_view bytes) {
  // Text comes in 8-bit items; anything else is not an answer to a text request.
  if (format != 8 || bytes.size() > kMaxBytes - bytes_.size()) {
    open_ = false;
    bytes_.clear();
    return Step::Failed;
  }
  bytes_.append(bytes);
  return Step::More;
}

Transfer::Step Transfer::first(Kind kind, bool incremental, int format, std::string_view bytes) {
  kind_ = kind;
  bytes_.clear();
  open_ = false;
  if (kind == Kind::Other) return Step::Failed;
  if (incremental) {
    open_ = true;
    return Step::More;
  }
  return add(format, bytes) == Step::Failed ? Step::Failed : Step::Done;
}

Transfer::Step Transfer::chunk(int format, std::string_view bytes) {
  if (!open_) return Step::Failed;
  if (bytes.empty()) {
    open_ = false;
    return Step::Done;
  }
  return add(format, bytes);
}

namespace {

std::string from_utf16(std::string_view b, bool little) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(b[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(b[little ? i + 1 : i]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  // An odd last byte is dropped.
  const std::size_t n = b.size() / 2 * 2;
  for (std::size_t i = 0; i < n; i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < n) {
      const char32_t d = unit(i + 2);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone half of a pair
    plv_base::utf8::append(out, c);
  }
  return out;
}

}  // namespace

std::string Transfer::text() const {
  std::string_view b = bytes_;
  std::string out;
  if (kind_ == Kind::Latin1) {
    // Each Latin-1 byte value is its own code point, so E9 becomes the two bytes C3 A9.
    for (const char ch : b) plv_base::utf8::append(out, static_cast<unsigned char>(ch));
  } else if (kind_ == Kind::Html && b.size() >= 2 &&
             (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF")) {
    // FF FE marks little-endian units, FE FF big-endian; the mark itself is not decoded.
    out = from_utf16(b.substr(2), b[0] == '\xFF');
  } else {
    if (b.starts_with("\xEF\xBB\xBF")) b.remove_prefix(3);
    out = plv_base::utf8::lossy_subparts(b);
  }
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

}  // namespace plotvane_data::clipboard
