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

std::optional<double> number_field(const std::vector<std::string>& fields, std::size_t i) {
  if (i >= fields.size()) return std::nullopt;
  const std::string text(plv_base::utf8::trim_white_space(fields[i]));
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

float KitPainter::thin() const { return std::max(std::round(scale), 1.f); }

void KitPainter::round(double x0, double y0, double x1, double y1, double radius,
                       std::optional<plv_pptx_ui::paint::Rgba> fill,
                       std::optional<plv_pptx_ui::paint::Rgba> line, float line_pixels) {
  plv_pptx_ui::paint::RoundRect rr;
  rr.box = {static_cast<float>(x0) * scale, static_cast<float>(y0) * scale,
            static_cast<float>(x1) * scale, static_cast<float>(y1) * scale};
  rr.radius = static_cast<float>(radius) * scale;
  rr.fill = fill;
  if (line) rr.stroke = std::pair{*line, line_pixels};
  ops.push_back(rr);
}

void KitPainter::text(std::string t, double x, double y, double box, double size, int weight,
                      plv_pptx_ui::paint::Rgba colour, bool centred) {
  plv_pptx_ui::paint::Text tx;
  tx.x = static_cast<float>(x) * scale;
  tx.y = static_cast<float>(y) * scale;
  tx.box_height = static_cast<float>(box) * scale;
  tx.size = static_cast<float>(size) * scale;
  tx.weight = weight;
  tx.colour = colour;
  tx.centred = centred;
  tx.text = std::move(t);
  ops.push_back(std::move(tx));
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
