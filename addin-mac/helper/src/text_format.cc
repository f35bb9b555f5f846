#include "plv_pptx_mac_helper/text_format.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "plv_pptx_mac_helper/chart_text.h"

namespace plv_pptx_mac_helper::text_format {
namespace {


// U+001E in UTF-8 is the single byte 0x1E.
constexpr char kRecordSeparator = '\x1E';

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
  while (!field.empty() && std::isspace(static_cast<unsigned char>(field.front()))) field.remove_prefix(1);
  while (!field.empty() && std::isspace(static_cast<unsigned char>(field.back()))) field.remove_suffix(1);
  if (field.empty() || field.size() > 64) return std::nullopt;
  std::string s(field);
  for (char& c : s)
    if (c == ',') c = '.';
  // Only plain decimal forms: no hex floats, and no words such as "nan".
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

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
  if (f.size() < 8 || f[0].empty()) return std::nullopt;
  Record out;
  out.key = std::string(f[0]);
  if (f[1] == "1") {
    out.key_only = true;
    return out;
  }
  if (!f[2].empty()) out.font = chart::from_vba(f[2]);
  if (auto size = number(f[3]); size && *size > 0) out.size = *size;
  out.bold = flag(f[4]);
  out.italic = flag(f[5]);
  out.underline = flag(f[6]);
  if (auto c = number(f[7]); c && std::isfinite(*c)) {
    const double t = std::trunc(*c);
    if (t >= 0 && t <= 16777215) out.colour = static_cast<std::uint32_t>(t);
  }
  return out;
}

}  // namespace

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

}  // namespace plv_pptx_mac_helper::text_format
