/*
 * Writes JSON values as compact text, with no blanks between tokens, and offers the quoting and
 * lower-casing that go with it. write() starts an empty string and write_to() appends to it,
 * calling itself for list elements and object members.
 */
#include "plv_pptx_mac_mcp/wire.h"

#include "plv_json/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include "plv_base/number_text.h"

namespace plv_pptx_mac_mcp::wire {
namespace {

// Escaped as plv_json::dump escapes strings; bytes from 0x20 up pass as they are.
void write_string(std::string_view s, std::string& out) { plv_json::append_quoted(out, s); }

void write_number(const plv_json::Value& v, std::string& out) {
  // Unsigned comes first because a value above INT64_MAX would not fit the signed read below.
  if (v.is_number_unsigned()) {
    out += std::to_string(v.get<std::uint64_t>());
  } else if (v.is_number_integer()) {
    out += std::to_string(v.get<std::int64_t>());
  } else {
    out += float_text(v.get<double>());
  }
}

}  // namespace

// Appends to out and never clears it, which lets the nested calls share one buffer.
void write_to(const plv_json::Value& v, std::string& out) {
  if (v.is_null()) {
    out += "null";
  } else if (v.is_boolean()) {
    out += v.get<bool>() ? "true" : "false";
  } else if (v.is_number()) {
    write_number(v, out);
  } else if (v.is_string()) {
    write_string(v.get_ref<const std::string&>(), out);
  } else if (v.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      write_to(v[i], out);
    }
    out += ']';
  } else if (v.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& item : v.items()) {
      if (!first) out += ',';
      first = false;
      write_string(item.key(), out);
      out += ':';
      write_to(item.value(), out);
    }
    out += '}';
  } else {
    // A value of no JSON kind still yields a token, so the text around it stays well formed.
    out += "null";
  }
}

std::string write(const plv_json::Value& v) {
  std::string out;
  write_to(v, out);
  return out;
}

std::string float_text(double d) { return plv_base::number_text::serde(d); }

std::string quoted(std::string_view text) {
  std::string out;
  write_string(text, out);
  return out;
}

// Plain ASCII is lowered byte by byte; other text goes through ICU.
std::string lower(std::string_view text) {
  bool ascii = true;
  for (unsigned char c : text)
    if (c >= 0x80) ascii = false;
  if (ascii) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace plv_pptx_mac_mcp::wire
