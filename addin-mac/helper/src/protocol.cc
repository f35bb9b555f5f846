/*
 * Answers the helper's tab-separated request lines. Helper::handle splits a line with fields,
 * picks the handler by the first field and returns either the answer text or an Error with a code
 * and a message. The measure request goes on to the text measurer held in the chart context, which
 * may be absent.
 */
#include "plv_pptx_mac_helper/protocol.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace plv_pptx_mac_helper::protocol {

// An empty line still gives one empty field, so callers may take front() unchecked; "a\t\tb" gives
// "a", "" and "b". The views point into the line, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

namespace {

// A field read as a number: trimmed, then parsed whole as a decimal.
std::optional<double> number_field(std::string_view field) {
  while (!field.empty() && std::isspace(static_cast<unsigned char>(field.front()))) field.remove_prefix(1);
  while (!field.empty() && std::isspace(static_cast<unsigned char>(field.back()))) field.remove_suffix(1);
  if (field.empty() || field.size() > 64) return std::nullopt;
  const std::string text(field);
  for (char c : text) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The character filter lets "1.5e" through, but strtod stops after 1.5, so the end test refuses
  // it.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

std::string four(double v) {
  // The largest double has 309 digits before the point; with sign, point and four decimals it
  // fits.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

Handled measure(const chart::Cx& cx, const std::vector<std::string_view>& f) {
  if (f.size() < 2) return Error{"bad_request", "measure needs argument 1"};
  std::string family(f[1]);
  if (f.size() < 3) return Error{"bad_request", "measure needs argument 2"};
  const auto size = number_field(f[2]);
  if (!size) return Error{"bad_request", "argument 2 of measure is not a number"};
  if (f.size() < 4) return Error{"bad_request", "measure needs argument 3"};
  const bool bold = f[3] == "1";
  std::string text;
  // The text is the last argument and may hold tabs itself, so the split fields are joined again.
  for (std::size_t i = 4; i < f.size(); ++i) {
    if (i > 4) text += '\t';
    text += f[i];
  }
  if (!cx.measurer) return Error{"measure", "no measurer (--no-fonts)"};
  const auto result = cx.measurer->measure(text, plv_pptx_engine::text::Font{std::move(family), *size, bold, false});
  if (const auto* bad = std::get_if<plv_pptx_engine::text::Unmeasurable>(&result)) return Error{"measure", bad->debug()};
  const auto& box = std::get<plv_pptx_engine::text::TextBox>(result);
  return "W\t" + four(box.width) + "\t" + four(box.height) + "\t" + std::to_string(box.lines) + "\n";
}

}  // namespace

Helper::Helper(chart::Cx cx, IdSource ids) : cx_(std::move(cx)), ids_(std::make_shared<IdSource>(std::move(ids))) {}

Handled Helper::handle(std::string_view line) {
  settle();
  const auto f = fields(line);
  const std::string_view word = f.front();
  if (word == "hello") {
    // The handshake: protocol number and version, whatever fields follow.
    return "ok\t" + std::to_string(kProtocol) + "\t" + std::string(kVersion) + "\n";
  }
  if (word == "measure") return measure(cx_, f);
  return Error{"bad_request", "unknown request " + std::string(word)};
}

}  // namespace plv_pptx_mac_helper::protocol
