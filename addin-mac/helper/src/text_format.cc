/*
 * Reads the text formats that follow a text as separated records, and works out which of them
 * differ from the style a chart shows. split() cuts the input and parses each record, leaving
 * unreadable attributes unset or Mixed. writes() then compares one record with the shown style,
 * returning document changes for real differences and names for attributes without a single usable
 * value. keys() lists the text keys a document can have.
 */
#include "plv_pptx_mac_helper/text_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/fields.h"

namespace plv_pptx_mac_helper::text_format {
namespace {


// U+001E in UTF-8 is the single byte 0x1E.
constexpr char kRecordSeparator = '\x1E';

// Keeps empty fields, so positions stay fixed: "a\t\tb" gives three fields and an empty input
// gives one. The views point into the input and must not outlive it.
std::vector<std::string_view> tab_fields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = s.find('\t', start);
    out.push_back(s.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return out;
}

// Trimmed, decimal commas read as points, parsed whole; none otherwise.
std::optional<double> number(std::string_view field) {
  return fields::number(field, fields::NumberRules{64, /*words=*/false, /*decimal_comma=*/true});
}

// Follows the VBA convention of -1 for true and 0 for false, after cutting off any fraction.
// Anything else, including an empty or unreadable field, becomes Mixed.
Tri flag(std::string_view field) {
  const auto v = number(field);
  if (!v || !std::isfinite(*v)) return Tri::Mixed;
  const double t = std::trunc(*v);
  if (t == -1) return Tri::True;
  if (t == 0) return Tri::False;
  return Tri::Mixed;
}

std::optional<Record> record(std::string_view r) {
  while (!r.empty() && (r.back() == '\r' || r.back() == '\n')) r.remove_suffix(1);
  const auto f = tab_fields(r);
  // All eight fields are required even of a key-only record, since this test comes first. Extra
  // fields are ignored.
  if (f.size() < 8 || f[0].empty()) return std::nullopt;
  Record out;
  out.key = std::string(f[0]);
  if (f[1] == "1") {
    out.key_only = true;
    return out;
  }
  // An empty font stays unset, which writes() later reports as mixed instead of as a change.
  if (!f[2].empty()) out.font = chart::from_vba(f[2]);
  if (auto size = number(f[3]); size && *size > 0) out.size = *size;
  out.bold = flag(f[4]);
  out.italic = flag(f[5]);
  out.underline = flag(f[6]);
  if (auto c = number(f[7]); c && std::isfinite(*c)) {
    const double t = std::trunc(*c);
    // Only 0 to 0xFFFFFF is a colour. The range is checked before the cast, because converting an
    // out-of-range double to an integer is undefined.
    if (t >= 0 && t <= 16777215) out.colour = static_cast<std::uint32_t>(t);
  }
  return out;
}

}  // namespace

// Everything before the first separator is the text, or the whole input if there is none. Records
// that fail to parse are skipped without a report, so the result can hold fewer records than the
// input had.
Split split(std::string_view text) {
  Split out;
  auto first = text.find(kRecordSeparator);
  out.text = std::string(text.substr(0, first));
  while (first != std::string_view::npos) {
    const auto next = text.find(kRecordSeparator, first + 1);
    const auto piece = text.substr(first + 1, next == std::string_view::npos ? std::string_view::npos : next - first - 1);
    if (auto r = record(piece)) out.records.push_back(std::move(*r));
    first = next;
  }
  return out;
}

// The seven fixed keys are returned even if the document lacks those texts. Entries of
// "multilines" add "textBox-" plus their id; those without a string id are passed over, and
// repeated ids are kept.
std::vector<std::string> keys(const plv_json::Value& document) {
  std::vector<std::string> out = {"title",          "subtitle",        "footnote",      "axisTitle-left",
                                  "axisTitle-right", "axisTitle-bottom", "axisTitle-top"};
  const plv_json::Value* lines = plv_json::find(document, "multilines");
  if (!lines || !lines->is_array()) return out;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const auto& entry = (*lines)[i];
    const plv_json::Value* id = entry.is_object() ? plv_json::find(entry, "id") : nullptr;
    if (id && id->is_string()) out.push_back("textBox-" + id->get<std::string>());
  }
  return out;
}

namespace {

// Font names differing only in ASCII letter case count as equal, so "arial" against "Arial" causes
// no write.
bool same_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// Each attribute ends in one of three ways: listed as mixed, written because it differs, or left
// out because it matches. The record's key and key_only are not looked at here, so the caller has
// to handle them.
Compared writes(const plv_pptx_ui::plan::TextStyle& shown, const Record& record,
                std::optional<double> document_size) {
  Compared out;
  auto write = [&](std::string_view key, plv_json::Value value) { out.writes.push_back({key, std::move(value)}); };
  if (!record.font) {
    out.mixed.emplace_back("font");
  } else if (!same_ascii(*record.font, shown.font)) {
    write("fontFamily", plv_json::Value(*record.font));
  }
  if (!record.size) {
    out.mixed.emplace_back("size");
  } else if (shown.size > 0 && std::fabs(*record.size - shown.size) > 0.3 + 1e-9) {
    // The margin keeps a difference of exactly 0.3 (12.3 against 12, which
    // subtracts to a hair above 0.3) from counting as a change.
    // The document's size is scaled by what PowerPoint changed, so a chart
    // drawn smaller than its document keeps its proportions.
    const double base = document_size.value_or(shown.size);
    // A size of 18 where 12 was shown, with 24 in the document, writes 18 * 24 / 12 = 36, rounded
    // to two decimals. The check that the shown size is above 0 protects this division.
    write("fontSize", plv_json::Value(std::round(*record.size * base / shown.size * 100) / 100));
  }
  auto flag = [&](Tri t, bool shown_flag, const char* name, std::string_view key, const char* on, const char* off) {
    if (t == Tri::Mixed) {
      out.mixed.emplace_back(name);
    } else if ((t == Tri::True) != shown_flag) {
      write(key, plv_json::Value(t == Tri::True ? on : off));
    }
  };
  flag(record.bold, shown.bold, "bold", "fontWeight", "bold", "normal");
  flag(record.italic, shown.italic, "italic", "fontStyle", "italic", "normal");
  flag(record.underline, shown.underline, "underline", "textDecoration", "underline", "none");
  if (!record.colour) {
    out.mixed.emplace_back("colour");
  } else if (*record.colour != shown.colour) {
    // Red sits in the lowest byte, so the bytes are taken out from low to high: 255 becomes
    // "#FF0000" and 16711680 becomes "#0000FF".
    const std::uint32_t c = *record.colour;
    // Exactly enough for "#", six digits and the closing null; the masks keep each part to two
    // digits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    write("fontColor", plv_json::Value(hex));
  }
  return out;
}

}  // namespace plv_pptx_mac_helper::text_format
