/*
 * Parses XML leniently into a tree of Element values and offers lookups over it. The parser
 * replaces invalid UTF-8, then goes through the text once with a stack of open elements whose
 * bottom entry is a nameless holder. Start tags go through open_tag, text and attribute values
 * through unescape, and closing an element moves it into its parent. Missing and mismatched end
 * tags are tolerated; an unterminated start tag or the lack of a root fails. Lookups return
 * pointers and views into the tree, which must outlive them unchanged.
 */
#include "plv_pptx_tc/xml.h"

#include <cstdint>

#include "plv_base/utf8.h"

namespace plv_pptx_tc::xml {

namespace u8 = plv_base::utf8;

// Takes the tree apart with a list on the heap, because destroying nested vectors the ordinary way
// recurses once per level and could exhaust the stack on a deep document.
Element::~Element() {
  if (children.empty()) return;
  std::vector<Element> pending = std::move(children);
  while (!pending.empty()) {
    Element e = std::move(pending.back());
    pending.pop_back();
    for (auto& c : e.children) pending.push_back(std::move(c));
    // Leaves e childless, so its own destructor returns at the first test when the loop body ends.
    e.children.clear();
  }
}

// The first of several equal names wins. An attribute that is present but empty gives an empty
// view, which differs from nullopt.
std::optional<std::string_view> Element::attr(std::string_view n) const {
  for (const auto& [k, v] : attrs)
    if (k == n) return std::string_view(v);
  return std::nullopt;
}

const Element* Element::child(std::string_view n) const {
  for (const auto& c : children)
    if (c.name == n) return &c;
  return nullptr;
}

std::vector<const Element*> Element::children_named(std::string_view n) const {
  std::vector<const Element*> out;
  for (const auto& c : children)
    if (c.name == n) out.push_back(&c);
  return out;
}

const Element* Element::find(std::string_view n) const {
  const Element* hit = nullptr;
  preorder(*this, [&](const Element& e) {
    if (e.name != n) return true;
    hit = &e;
    // Returning false ends the walk, so hit stays at the first match in document order.
    return false;
  });
  return hit;
}

void Element::find_all(std::string_view n, std::vector<const Element*>& out) const {
  preorder(*this, [&](const Element& e) {
    if (e.name == n) out.push_back(&e);
    return true;
  });
}

namespace {

bool hex_value(char c, std::uint32_t& v) {
  if (c >= '0' && c <= '9')
    v = static_cast<std::uint32_t>(c - '0');
  else if (c >= 'a' && c <= 'f')
    v = static_cast<std::uint32_t>(c - 'a' + 10);
  else if (c >= 'A' && c <= 'F')
    v = static_cast<std::uint32_t>(c - 'A' + 10);
  else
    return false;
  return true;
}

// A numeric reference's digits (after "#" or "#x"), one optional "+" first.
std::optional<char32_t> code_point(std::string_view digits, std::uint32_t base) {
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : digits) {
    std::uint32_t d = 0;
    if (base == 16 ? !hex_value(c, d) : !(c >= '0' && c <= '9')) return std::nullopt;
    if (base == 10) d = static_cast<std::uint32_t>(c - '0');
    v = v * base + d;
    // Tested after each digit, so v cannot overflow however many digits follow.
    if (v > 0x10FFFF) return std::nullopt;
  }
  // Surrogates are not characters of their own and have no valid UTF-8 form.
  if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;
  return static_cast<char32_t>(v);
}

std::optional<std::string> reference(std::string_view name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  // Hexadecimal drops "#x" and decimal just "#": "#x41" and "#65" both give "A". The length test
  // above makes name[1] readable.
  std::optional<char32_t> c = (name[1] == 'x' || name[1] == 'X') ? code_point(name.substr(2), 16)
                                                                 : code_point(name.substr(1), 10);
  if (!c) return std::nullopt;
  std::string out;
  u8::append(out, *c);
  return out;
}

bool is_space_at(std::string_view s, std::size_t pos, std::size_t& size) {
  const u8::Decoded d = u8::decode_at(s, pos);
  // Set whether or not the character is white space, because open_tag steps over the name by this
  // size and must not stop inside a multi-byte character.
  size = d.size;
  return d.valid && u8::is_white_space(d.code);
}

std::size_t skip_space(std::string_view s, std::size_t pos) {
  std::size_t size = 0;
  while (pos < s.size() && is_space_at(s, pos, size)) pos += size;
  return pos;
}

}  // namespace

std::string unescape(std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (amp != std::string_view::npos) {
    out.append(text.substr(pos, amp - pos));
    const std::size_t semi = text.find(';', amp + 1);
    std::optional<std::string> resolved;
    // Allows nine characters between "&" and ";", so a stray ampersand does not swallow text up to
    // a distant semicolon. "#x10FFFF" needs eight.
    if (semi != std::string_view::npos && semi - amp <= 10)
      resolved = reference(text.substr(amp + 1, semi - amp - 1));
    if (resolved) {
      out += *resolved;
      pos = semi + 1;
    } else {
      // The ampersand stays as text and the search resumes right after it, so a reference that
      // follows is still found: "&a&amp;" gives "&a&".
      out += '&';
      pos = amp + 1;
    }
    amp = text.find('&', pos);
  }
  out.append(text.substr(pos));
  return out;
}

Element open_tag(std::string_view tag) {
  Element e;
  tag = u8::trim_white_space(tag);
  std::size_t end = 0, size = 0;
  while (end < tag.size() && !is_space_at(tag, end, size)) end += size;
  e.name = std::string(tag.substr(0, end));
  std::string_view rest = tag.substr(end);
  std::size_t pos = 0;
  while (true) {
    pos = skip_space(rest, pos);
    const std::size_t eq = rest.find('=', pos);
    if (eq == std::string_view::npos) break;
    const std::string_view name = u8::trim_white_space(rest.substr(pos, eq - pos));
    std::size_t at = skip_space(rest, eq + 1);
    // An unquoted value ends the reading but keeps the attributes found so far: a tag with x="1"
    // y=2 keeps x alone.
    if (at >= rest.size() || (rest[at] != '"' && rest[at] != '\'')) break;
    const std::size_t close = rest.find(rest[at], at + 1);
    if (close == std::string_view::npos) break;
    e.attrs.emplace_back(std::string(name), unescape(rest.substr(at + 1, close - at - 1)));
    pos = close + 1;
  }
  return e;
}

namespace {

void push_text(std::vector<Element>& stack, std::string_view piece) {
  if (piece.empty()) return;
  // Appends, so text interrupted by comments or child elements ends up in one string. Text outside
  // the root lands on the holder.
  stack.back().text += unescape(piece);
}

// Needs at least two entries on the stack, since the one below the top receives the closed
// element.
void close_top(std::vector<Element>& stack) {
  Element top = std::move(stack.back());
  stack.pop_back();
  stack.back().children.push_back(std::move(top));
}

// The ">" that ends a start tag beginning at `from` (just after its "<"),
// skipping quoted runs; npos when there is none.
std::size_t tag_end(std::string_view s, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

plv_base::Result<Element, std::string> parse(std::string_view bytes) {
  std::string decoded;
  std::string_view s = bytes;
  if (!u8::valid(bytes)) {
    // decoded is declared outside this block because s views it for the rest of the parse.
    decoded = u8::lossy_subparts(bytes);
    s = decoded;
  }
  while (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  if (s.empty()) return plv_base::fail(std::string("no root element"));

  std::vector<Element> stack(1);
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t lt = s.find('<', pos);
    if (lt == std::string_view::npos) {
      push_text(stack, s.substr(pos));
      break;
    }
    push_text(stack, s.substr(pos, lt - pos));
    const std::string_view at = s.substr(lt);
    if (at.size() >= 4 && at.substr(0, 4) == "<!--") {
      const std::size_t end = s.find("-->", lt + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
    } else if (at.size() >= 9 && at.substr(0, 9) == "<![CDATA[") {
      const std::size_t end = s.find("]]>", lt + 9);
      if (end == std::string_view::npos) {
        // CDATA is taken literally, without unescape. When its end is missing, the rest of the
        // input belongs to it.
        stack.back().text.append(s.substr(lt + 9));
        break;
      }
      stack.back().text.append(s.substr(lt + 9, end - lt - 9));
      pos = end + 3;
    } else if (at.substr(0, 2) == "<?" || at.substr(0, 2) == "<!") {
      const std::size_t end = s.find('>', lt + 2);
      if (end == std::string_view::npos) break;
      pos = end + 1;
    } else if (at.substr(0, 2) == "</") {
      const std::size_t end = s.find('>', lt + 2);
      // The name in the end tag is not compared; it closes whichever element is open. The size
      // test keeps the holder on the stack when there are too many end tags.
      if (stack.size() > 1) close_top(stack);
      if (end == std::string_view::npos) break;
      pos = end + 1;
    } else {
      const std::size_t end = tag_end(s, lt + 1);
      if (end == std::string_view::npos) return plv_base::fail(std::string("an unterminated tag"));
      const std::string_view tag = s.substr(lt + 1, end - lt - 1);
      if (!tag.empty() && tag.back() == '/') {
        // A self-closing tag never goes onto the stack, so no end tag is expected for it.
        stack.back().children.push_back(open_tag(tag.substr(0, tag.size() - 1)));
      } else {
        stack.push_back(open_tag(tag));
      }
      pos = end + 1;
    }
  }
  while (stack.size() > 1) close_top(stack);
  // The first named top-level element is the root and later ones are dropped. An empty tag "<>"
  // produces a nameless element, which is passed over.
  for (auto& c : stack[0].children)
    if (!c.name.empty()) return std::move(c);
  return plv_base::fail(std::string("no root element"));
}

}  // namespace plv_pptx_tc::xml
