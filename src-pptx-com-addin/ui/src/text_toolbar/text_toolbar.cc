#include "plv_pptx_ui/text_toolbar.h"

#include <algorithm>
#include <cstdio>

#include "plv_pptx_ui/text_edit.h"

namespace plv_pptx_ui::text_toolbar {
namespace {

bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t find_color(std::string_view s) {
  constexpr std::string_view kWord = "color";
  for (std::size_t i = 0; i + kWord.size() <= s.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < kWord.size() && same; ++k) same = lower(s[i + k]) == kWord[k];
    if (same) return i;
  }
  return std::string_view::npos;
}

// A "<" with no ">" after it.
bool open_tag(std::string_view s) {
  const auto lt = s.rfind('<');
  return lt != std::string_view::npos && s.find('>', lt) == std::string_view::npos;
}

std::string_view skip_white(std::string_view s) {
  while (!s.empty() && white(s.front())) s.remove_prefix(1);
  return s;
}

}  // namespace

StyleWrite write_for(const Button& button, const EditStyle& style, double font_size) {
  using K = Button::Kind;
  switch (button.kind) {
    case K::Bold: return {"fontWeight", plv_json::Value(style.bold ? "normal" : "bold")};
    case K::Italic: return {"fontStyle", plv_json::Value(style.italic ? "normal" : "italic")};
    case K::Smaller: return {"fontSize", plv_json::Value(std::max(font_size - 1, 6.0))};
    case K::Larger: return {"fontSize", plv_json::Value(std::min(font_size + 1, 96.0))};
    case K::Colour: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(button.value & 0xFFFFFFu));
      return {"fontColor", plv_json::Value(hex)};
    }
    case K::Align:
      return {"textAlign", plv_json::Value(button.value == 2 ? "center" : button.value == 3 ? "right" : "left")};
  }
  return {"fontWeight", plv_json::Value("bold")};
}

std::string strip_colours(std::string_view html) {
  std::string_view rest = html;
  std::string out;
  while (true) {
    const std::size_t p = find_color(rest);
    if (p == std::string_view::npos) {
      out += rest;
      return out;
    }
    const bool in_tag = open_tag(rest.substr(0, p)) || (rest.substr(0, p).find('<') == std::string_view::npos &&
                                                        rest.substr(0, p).find('>') == std::string_view::npos &&
                                                        open_tag(out));
    const std::string_view after = skip_white(rest.substr(p + 5));
    std::optional<std::size_t> end;  // the end of the span to remove, in `rest`
    if (in_tag && !after.empty()) {
      const std::size_t a = rest.size() - after.size();
      if (after.front() == ':') {
        const auto stop = rest.find_first_of("\"';", a);
        end = stop == std::string_view::npos ? rest.size() : rest[stop] == ';' ? stop + 1 : stop;
      } else if (after.front() == '=') {
        const std::string_view value = skip_white(after.substr(1));
        const std::size_t b = rest.size() - value.size();
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
          const auto close = rest.find(value.front(), b + 1);
          if (close != std::string_view::npos) end = close + 1;
        } else {
          const auto stop = rest.find_first_of(" >", b);
          end = stop == std::string_view::npos ? rest.size() : stop;
        }
      }
    }
    if (!end) {
      out += rest.substr(0, p + 5);
      rest.remove_prefix(p + 5);
      continue;
    }
    std::size_t keep = p;
    while (keep > 0 && rest[keep - 1] == ' ') --keep;
    out += rest.substr(0, keep);
    rest.remove_prefix(*end);
  }
}

plv_base::Status apply(plv_json::Value& document, std::string_view key,
                       const std::vector<StyleWrite>& writes) {
  for (const auto& w : writes) {
    plv_json::Value* object = text_edit::element_mut(document, key);
    if (!object) return "the chart document has no " + std::string(key);
    (*object)[w.key] = w.value;
    if (w.key != "fontColor") continue;
    const plv_json::Value* text = plv_json::find(*object, "text");
    if (text && text->is_string()) (*object)["text"] = plv_json::Value(strip_colours(text->get_ref<const std::string&>()));
  }
  return {};
}

}  // namespace plv_pptx_ui::text_toolbar
