// The attribute walk over a kept part's text: where its style ids and its cache id stand, so
// that a save can give them the ids of the package it writes without parsing the part again.
#include "common.h"

namespace cellwright_xlsx::pivot::detail {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void each_attr(std::string_view text, const std::function<void(const AttrAt&)>& visit) {
  std::size_t depth = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skip_past = [&](std::string_view end) {
    const std::size_t at = text.find(end, i);
    i = at == std::string_view::npos ? n : at + end.size();
  };
  while (i < n) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) return;
    i = lt + 1;
    if (text.substr(lt, 4) == "<!--") {
      skip_past("-->");
      continue;
    }
    if (text.substr(lt, 9) == "<![CDATA[") {
      skip_past("]]>");
      continue;
    }
    if (i < n && (text[i] == '?' || text[i] == '!')) {
      skip_past(">");
      continue;
    }
    if (i < n && text[i] == '/') {
      if (depth > 0) --depth;
      skip_past(">");
      continue;
    }
    // A start tag: its name, then its attributes up to ">" or "/>".
    while (i < n && !is_space(text[i]) && text[i] != '>' && text[i] != '/') ++i;
    while (true) {
      while (i < n && is_space(text[i])) ++i;
      if (i >= n) return;
      if (text[i] == '>') {
        ++depth;
        ++i;
        break;
      }
      if (text[i] == '/') {
        i = i + 1 < n && text[i + 1] == '>' ? i + 2 : i + 1;
        break;
      }
      const std::size_t name_at = i;
      while (i < n && text[i] != '=' && !is_space(text[i]) && text[i] != '>' && text[i] != '/') ++i;
      const std::string_view name = text.substr(name_at, i - name_at);
      while (i < n && is_space(text[i])) ++i;
      if (i >= n || text[i] != '=') continue;  // not well formed: taken as a bare name
      ++i;
      while (i < n && is_space(text[i])) ++i;
      if (i >= n) return;
      const char quote = text[i];
      if (quote != '"' && quote != '\'') continue;
      const std::size_t close = text.find(quote, i + 1);
      if (close == std::string_view::npos) return;
      visit(AttrAt{name, i + 1, close, depth});
      i = close + 1;
    }
  }
}

std::string replace_attrs(std::string_view text,
                          const std::function<std::optional<std::string>(const AttrAt&)>& replace) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  each_attr(text, [&](const AttrAt& a) {
    auto value = replace(a);
    if (!value) return;
    out.append(text.substr(copied, a.from - copied));
    out += *value;
    copied = a.to;
  });
  out.append(text.substr(copied));
  return out;
}

std::string with_root_attr(std::string_view text, std::string_view name, std::string_view value) {
  bool found = false;
  std::string out = replace_attrs(text, [&](const AttrAt& a) -> std::optional<std::string> {
    if (a.depth != 0 || a.name != name) return std::nullopt;
    found = true;
    return std::string(value);
  });
  if (found) return out;
  // The root's start tag is the first tag that is no declaration, instruction or comment.
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    if (text.substr(i, 4) == "<!--") {
      const std::size_t end = text.find("-->", i);
      if (end == std::string_view::npos) return std::string(text);
      i = end + 3;
      continue;
    }
    if (i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '!')) {
      ++i;
      continue;
    }
    break;
  }
  if (i == std::string_view::npos) return std::string(text);
  std::size_t at = i + 1;
  while (at < text.size() && !is_space(text[at]) && text[at] != '>' && text[at] != '/') ++at;
  if (at >= text.size()) return std::string(text);
  std::string added(text.substr(0, at));
  added += " ";
  added += name;
  added += "=\"";
  added += value;
  added += "\"";
  added += text.substr(at);
  return added;
}

}  // namespace cellwright_xlsx::pivot::detail
