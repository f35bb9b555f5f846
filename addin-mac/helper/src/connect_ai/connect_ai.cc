#include "plv_pptx_mac_helper/connect_ai.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plv_base/utf8.h"

#include "plv_pptx_mac_helper/overlay/lines.h"

namespace plv_pptx_mac_helper::connect_ai {
namespace {

std::string whole(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// Unicode's White_Space characters.
bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::vector<std::string> wrap(std::string_view text, std::size_t width, std::size_t max_lines) {
  std::vector<std::u32string> words(1);
  for (char32_t c : plv_base::utf8::decode_all(text)) {
    if (white_space(c)) {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty()) words.pop_back();
  std::vector<std::u32string> lines;
  std::u32string line;
  for (std::u32string word : words) {
    while (true) {
      const std::size_t need = line.size() + (line.empty() ? 0 : 1) + word.size();
      if (width >= need) {
        if (!line.empty()) line += U' ';
        line += word;
        break;
      }
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
        continue;
      }
      const std::size_t cut = std::max<std::size_t>(width, 1);
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
      if (word.empty()) break;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  if (lines.size() > max_lines) {
    lines.resize(max_lines);
    if (!lines.empty()) {
      std::u32string& last = lines.back();
      last = last.substr(0, width == 0 ? 0 : width - 1) + U'\u2026';
    }
  }
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(plv_base::utf8::encode_all(l));
  return out;
}

std::optional<std::filesystem::path> state_dir() {
  const char* state = std::getenv("PLV_STATE_DIR");
  if (state && *state) return std::filesystem::path(state);
  const char* home = std::getenv("HOME");
  if (!home) return std::nullopt;
  return std::filesystem::path(home) / "Library/Application Support/Plotvane/PowerPoint add-in";
}

void frame(std::string& out, bool animate, bool close, std::optional<std::size_t> focus,
           const std::vector<Node>& nodes, const std::vector<plv_pptx_ui::paint::Op>& ops,
           double width, double height, double scale) {
  out += "A\t" + whole(std::ceil(width * scale)) + "\t" + whole(std::ceil(height * scale)) + "\t" +
         (animate ? "1" : "0") + "\t" + (close ? "1" : "0") + "\t" +
         (focus ? std::to_string(*focus) : std::string("-1")) + "\t" + whole(52 * scale) + "\n";
  for (const Node& n : nodes) {
    out += "a\t" + n.role + "\t" + whole(n.left * scale) + "\t" + whole(n.top * scale) + "\t" +
           whole(n.right * scale) + "\t" + whole(n.bottom * scale) + "\t" +
           overlay::field_text(n.label) + "\n";
  }
  for (const auto& op : ops) overlay::op_line(out, op);
}

}  // namespace plv_pptx_mac_helper::connect_ai
