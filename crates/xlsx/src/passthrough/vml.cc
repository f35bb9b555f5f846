// The legacy (VML) drawing of a sheet holds the shapes of its notes, embedded documents and form
// controls side by side. The model writes the notes' shapes itself; the others are kept as text
// and written back into the sheet's drawing, beside the notes or alone.
//
// Such drawings are not always well-formed XML (older writers leave tags like <br> open), so
// they are cut into top-level shapes as text rather than parsed.

#include <algorithm>
#include <array>

#include "cellwright_core/cell_ref.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::passthrough {

namespace {

using cellwright_model::preserved::PreservedVml;
using cellwright_model::preserved::PreservedXml;

constexpr std::string_view kVmlNs = "urn:schemas-microsoft-com:vml";
constexpr std::string_view kOfficeNs = "urn:schemas-microsoft-com:office:office";
constexpr std::string_view kExcelNs = "urn:schemas-microsoft-com:office:excel";
// Shape ids come in blocks of 1,024; a block number above this is not one a writer uses.
constexpr std::uint64_t kMaxBlock = 1u << 20;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The position just after the ">" that ends the tag opened at `at`, quotes respected; npos
// when the tag does not end.
std::size_t tag_end(std::string_view s, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The element's name: the text after "<" up to white space, "/" or ">".
std::string_view name_at(std::string_view s, std::size_t at) {
  std::size_t e = at + 1;
  while (e < s.size() && !is_space(s[e]) && s[e] != '/' && s[e] != '>') ++e;
  return s.substr(at + 1, e - at - 1);
}

// Whether the tag's text declares `prefix` for `ns`, in either quote.
bool declares(std::string_view tag, std::string_view prefix, std::string_view ns) {
  for (char q : {'"', '\''}) {
    std::string d = "xmlns:" + std::string(prefix) + "=" + q + std::string(ns) + q;
    if (tag.find(d) != std::string_view::npos) return true;
  }
  return false;
}

bool holds_attr(std::string_view text, std::string_view name, std::string_view value) {
  for (char q : {'"', '\''}) {
    std::string a = std::string(name) + "=" + q + std::string(value) + q;
    if (text.find(a) != std::string_view::npos) return true;
  }
  return false;
}

// The value of attribute `name` in a start tag, as written.
std::optional<std::string_view> attr_in(std::string_view tag, std::string_view name) {
  std::size_t from = 0;
  while (true) {
    const std::size_t at = tag.find(name, from);
    if (at == std::string_view::npos) return std::nullopt;
    from = at + name.size();
    if (at == 0 || !is_space(tag[at - 1])) continue;
    std::size_t i = from;
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const char q = tag[i];
    const std::size_t end = tag.find(q, i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return tag.substr(i + 1, end - i - 1);
  }
}

// The shape-id block of a shape id "_x0000_s1025" (1025 / 1024 = 1).
std::optional<std::uint32_t> block_of(std::string_view id) {
  constexpr std::string_view kHead = "_x0000_s";
  if (!id.starts_with(kHead)) return std::nullopt;
  id.remove_prefix(kHead.size());
  if (id.empty() || id.size() > 12) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n / 1024 > kMaxBlock) return std::nullopt;
  return static_cast<std::uint32_t>(n / 1024);
}

// The end of the element whose start tag begins at `at`: after its start tag when it is empty,
// else after the first "</name>" that follows.
std::size_t element_end(std::string_view s, std::size_t at) {
  const std::size_t head = tag_end(s, at);
  if (head == std::string_view::npos) return head;
  if (s[head - 2] == '/') return head;
  const std::string close = "</" + std::string(name_at(s, at)) + ">";
  const std::size_t c = s.find(close, head);
  return c == std::string_view::npos ? c : c + close.size();
}

}  // namespace

std::optional<PreservedVml> vml_shapes(std::string_view s) {
  if (!plv_base::utf8::valid(s)) return std::nullopt;
  std::size_t root = s.find("<xml");
  while (root != std::string_view::npos && root + 4 < s.size() && !is_space(s[root + 4]) &&
         s[root + 4] != '>')
    root = s.find("<xml", root + 4);
  if (root == std::string_view::npos) return std::nullopt;
  const std::size_t root_end = tag_end(s, root);
  if (root_end == std::string_view::npos) return std::nullopt;
  const std::string_view root_tag = s.substr(root, root_end - root);
  if (!declares(root_tag, "v", kVmlNs) || !declares(root_tag, "o", kOfficeNs) ||
      !declares(root_tag, "x", kExcelNs))
    return std::nullopt;

  PreservedVml out;
  std::size_t i = root_end;
  while (true) {
    i = s.find('<', i);
    if (i == std::string_view::npos) return std::nullopt;  // the root never closed
    if (s.substr(i).starts_with("<!--")) {
      const std::size_t e = s.find("-->", i);
      if (e == std::string_view::npos) return std::nullopt;
      i = e + 3;
      continue;
    }
    if (s.substr(i).starts_with("</xml")) break;
    if (i + 1 < s.size() && (s[i + 1] == '/' || s[i + 1] == '?' || s[i + 1] == '!'))
      return std::nullopt;
    const std::string_view name = name_at(s, i);
    const std::size_t end = element_end(s, i);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view text = s.substr(i, end - i);
    const std::string_view head = s.substr(i, tag_end(s, i) - i);
    if (name == "v:shapetype") {
      const auto id = attr_in(head, "id");
      out.types.push_back(PreservedXml{std::string(id.value_or("")), std::string(text)});
    } else if (name != "o:shapelayout" && !holds_attr(text, "ObjectType", "Note")) {
      // Every other shape (a group too) is one the model does not draw.
      for (std::string_view a : {"id", "o:spid"})
        if (auto id = attr_in(head, a))
          if (auto b = block_of(*id))
            if (std::find(out.blocks.begin(), out.blocks.end(), *b) == out.blocks.end())
              out.blocks.push_back(*b);
      out.shapes += text;
    }
    i = end;
  }
  return out;
}

std::pair<std::uint32_t, std::uint32_t> vml_extent(std::string_view shapes) {
  std::uint32_t row = 0, col = 0;
  constexpr std::string_view kOpen = "<x:Anchor>";
  std::size_t at = shapes.find(kOpen);
  while (at != std::string_view::npos) {
    const std::size_t from = at + kOpen.size();
    const std::size_t to = shapes.find('<', from);
    if (to == std::string_view::npos) break;
    // "left column, offset, top row, offset, right column, offset, bottom row, offset".
    std::array<std::uint64_t, 8> v{};
    std::size_t k = 0;
    bool digits = false;
    for (std::size_t i = from; i < to && k < v.size(); ++i) {
      const char c = shapes[i];
      if (c >= '0' && c <= '9') {
        v[k] = std::min<std::uint64_t>(v[k] * 10 + static_cast<std::uint64_t>(c - '0'), 1u << 30);
        digits = true;
      } else if (c == ',') {
        ++k;
        digits = false;
      }
    }
    if (k == 7 && digits) {
      col = std::max<std::uint32_t>(col, static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                             v[4], cellwright_core::addr::kMaxCol)));
      row = std::max<std::uint32_t>(row, static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                             v[6], cellwright_core::addr::kMaxRow)));
    }
    at = shapes.find(kOpen, to);
  }
  return {row, col};
}

std::string vml_drawing(const PreservedVml& vml) {
  std::string s = "<xml xmlns:v=\"" + std::string(kVmlNs) + "\" xmlns:o=\"" +
                  std::string(kOfficeNs) + "\" xmlns:x=\"" + std::string(kExcelNs) + "\">";
  if (!vml.blocks.empty()) {
    s += "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"";
    for (std::size_t i = 0; i < vml.blocks.size(); ++i)
      s += (i ? "," : "") + std::to_string(vml.blocks[i]);
    s += "\"/></o:shapelayout>";
  }
  for (const PreservedXml& t : vml.types) s += t.xml;
  return s + vml.shapes + "</xml>";
}

std::string merge_vml(std::string notes, const PreservedVml& vml) {
  constexpr std::string_view kIdmap = "<o:idmap v:ext=\"edit\" data=\"";
  if (const std::size_t at = notes.find(kIdmap); at != std::string::npos) {
    const std::size_t close = notes.find('"', at + kIdmap.size());
    if (close != std::string::npos) {
      std::string added;
      for (std::uint32_t b : vml.blocks) added += "," + std::to_string(b);
      notes.insert(close, added);
    }
  }
  std::string extra;
  for (const PreservedXml& t : vml.types)
    if (t.name.empty() || !holds_attr(notes, "id", t.name)) extra += t.xml;
  extra += vml.shapes;
  const std::size_t end = notes.rfind("</xml>");
  notes.insert(end == std::string::npos ? notes.size() : end, extra);
  return notes;
}

}  // namespace cellwright_xlsx::passthrough
