// Relationship ids inside kept XML: collecting them when an element is kept and rewriting them
// when it is written back. Tags are cut from the text exactly as written (Expat gives each
// event's byte range) so that everything but the ids survives byte for byte.

#include <expat.h>

#include <climits>

#include "cellwright_xlsx/passthrough/kept.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::passthrough {

namespace {

constexpr std::size_t kMaxDepth = 256;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Both views point into the tag's text, so an Attr must not outlive the string it was cut from.
struct Attr {
  std::string_view key;
  std::string_view value;  // as written, between its quotes
};

struct Tag {
  std::string_view name;
  std::vector<Attr> attrs;
  bool empty = false;
};

// A start or empty-element tag as written; none when it is not one.
std::optional<Tag> cut_tag(std::string_view t) {
  if (t.size() < 3 || t.front() != '<' || t.back() != '>') return std::nullopt;
  Tag tag;
  std::size_t end = t.size() - 1;
  // The slash is left outside the range scanned below, so it can't end up in the name or be taken
  // for an attribute.
  if (t[end - 1] == '/') {
    tag.empty = true;
    --end;
  }
  std::size_t i = 1;
  while (i < end && !is_ws(t[i])) ++i;
  tag.name = t.substr(1, i - 1);
  if (tag.name.empty()) return std::nullopt;
  while (true) {
    while (i < end && is_ws(t[i])) ++i;
    if (i >= end) break;
    const std::size_t k0 = i;
    while (i < end && t[i] != '=' && !is_ws(t[i])) ++i;
    const std::string_view key = t.substr(k0, i - k0);
    while (i < end && is_ws(t[i])) ++i;
    // An attribute with no equals sign makes the whole tag unreadable; nothing is returned in
    // part.
    if (key.empty() || i >= end || t[i] != '=') return std::nullopt;
    ++i;
    while (i < end && is_ws(t[i])) ++i;
    if (i >= end || (t[i] != '"' && t[i] != '\'')) return std::nullopt;
    // Only the quote that opened the value closes it, so a single-quoted value may hold double
    // quotes; requote deals with those on writing.
    const char q = t[i++];
    const std::size_t v0 = i;
    while (i < end && t[i] != q) ++i;
    if (i >= end) return std::nullopt;
    tag.attrs.push_back({key, t.substr(v0, i - v0)});
    ++i;
  }
  return tag;
}

// For r:id this is r, for xmlns:r it is xmlns, and for a plain id it is empty.
std::string_view prefix_of(std::string_view key) {
  const auto c = key.find(':');
  return c == std::string_view::npos ? std::string_view() : key.substr(0, c);
}

bool has_prefix(const std::vector<std::string>& set, std::string_view p) {
  for (const auto& s : set)
    if (s == p) return true;
  return false;
}

// A value written between single quotes may hold a double quote; it must not end the value
// once the value is written between double quotes.
std::string requote(std::string_view v) {
  std::string s;
  for (char c : v) {
    if (c == '"')
      s += "&quot;";
    else
      s += c;
  }
  return s;
}

// What the three Expat handlers share during one map_rel_ids call. Prefixes are only ever added,
// so one declared on an inner element stays known for the rest of the fragment.
struct MapState {
  XML_Parser parser = nullptr;
  std::string_view input;
  std::string out;
  std::vector<std::string> prefixes;
  const IdCallback* callback = nullptr;
  std::size_t depth = 0;
  bool failed = false;

  std::string_view raw() const {
    const auto idx = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser));
    const auto n = static_cast<std::size_t>(XML_GetCurrentByteCount(parser));
    // An index of -1 from Expat becomes a huge number in the cast and is caught here. Comparing n
    // with what remains, and not idx + n with the size, keeps the sum from wrapping.
    if (idx > input.size() || n > input.size() - idx) return {};
    return input.substr(idx, n);
  }
  void fail() {
    failed = true;
    // Expat may still deliver a callback after being stopped, which is why each handler looks at
    // failed first.
    XML_StopParser(parser, XML_FALSE);
  }
};

void XMLCALL map_start_el(void* ud, const XML_Char*, const XML_Char**) {
  auto& st = *static_cast<MapState*>(ud);
  if (st.failed) return;
  const std::string_view raw = st.raw();
  // An empty-element tag does not add to the depth, because map_end_el returns before its
  // decrement for such a tag.
  const bool empty = raw.size() >= 2 && raw.substr(raw.size() - 2) == "/>";
  if (!empty) {
    if (st.depth + 1 > kMaxDepth) return st.fail();
    ++st.depth;
  }
  auto m = map_start(raw, st.prefixes, *st.callback);
  if (!m) return st.fail();
  st.out += *m;
}

void XMLCALL map_end_el(void* ud, const XML_Char*) {
  auto& st = *static_cast<MapState*>(ud);
  if (st.failed) return;
  const std::string_view raw = st.raw();
  if (raw.empty()) return;  // the end of an empty-element tag, already written
  if (st.depth > 0) --st.depth;
  st.out += raw;
}

// With no handler for text, comments or CDATA, Expat hands them all here as written, entity
// references unexpanded, so they can be copied straight through.
void XMLCALL map_default(void* ud, const XML_Char* s, int len) {
  auto& st = *static_cast<MapState*>(ud);
  if (st.failed || len <= 0) return;
  st.out.append(s, static_cast<std::size_t>(len));
}

struct ParserHandle {
  XML_Parser p;
  // Naming the encoding here overrides one declared in the text. The parser is null when it can't
  // be created, and both callers test for that.
  explicit ParserHandle() : p(XML_ParserCreate("UTF-8")) {}
  ~ParserHandle() {
    if (p) XML_ParserFree(p);
  }
  ParserHandle(const ParserHandle&) = delete;
  ParserHandle& operator=(const ParserHandle&) = delete;
};

}  // namespace

std::optional<std::string> map_start(std::string_view tag, std::vector<std::string>& prefixes,
                                     const IdCallback& callback) {
  auto t = cut_tag(tag);
  if (!t || !plv_base::utf8::valid(t->name)) return std::nullopt;
  // Declarations are gathered in a pass of their own, since a tag may use a prefix before the
  // attribute that declares it.
  for (const Attr& a : t->attrs) {
    if (!a.key.starts_with("xmlns:")) continue;
    if (a.value == kRelsNs || a.value == kStrictRelsNs) {
      std::string p(a.key.substr(6));
      if (!has_prefix(prefixes, p)) prefixes.push_back(std::move(p));
    }
  }
  std::string s = "<";
  s += t->name;
  for (const Attr& a : t->attrs) {
    s += ' ';
    s += a.key;
    s += "=\"";
    const std::string_view p = prefix_of(a.key);
    // Every attribute under a relationships prefix goes to the callback, so r:embed or r:link is
    // mapped just as r:id is.
    if (!a.key.starts_with("xmlns") && !p.empty() && has_prefix(prefixes, p)) {
      if (!plv_base::utf8::valid(a.value)) return std::nullopt;
      auto v = callback(a.value);
      if (!v) return std::nullopt;
      s += xml::esc_attr(*v);
    } else {
      s += requote(a.value);
    }
    s += '"';
  }
  s += t->empty ? "/>" : ">";
  return s;
}

// The fragment must declare its own prefixes: an id under an undeclared one is copied unchanged,
// which is why push_fragment adds the root's declarations. The result is none when the XML is
// malformed, nests more than 256 deep, or the callback returns none for an id.
std::optional<std::string> map_rel_ids(std::string_view fragment, const IdCallback& callback) {
  if (fragment.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  ParserHandle h;
  if (!h.p) return std::nullopt;
  MapState st;
  st.parser = h.p;
  st.input = fragment;
  st.callback = &callback;
  XML_SetUserData(h.p, &st);
  XML_SetElementHandler(h.p, map_start_el, map_end_el);
  XML_SetDefaultHandler(h.p, map_default);
  const auto status = XML_Parse(h.p, fragment.data(), static_cast<int>(fragment.size()), XML_TRUE);
  if (st.failed || status != XML_STATUS_OK) return std::nullopt;
  if (!plv_base::utf8::valid(st.out)) return std::nullopt;
  return std::move(st.out);
}

std::optional<std::string> rel_id_attr(std::string_view tag) {
  auto t = cut_tag(tag);
  if (!t) return std::nullopt;
  for (const Attr& a : t->attrs) {
    const std::string_view p = prefix_of(a.key);
    if (p.empty() || p == "xmlns") continue;
    // The prefix itself is not checked against a namespace: the first prefixed attribute with the
    // local name id wins, and an unprefixed id is passed over.
    if (a.key.substr(p.size() + 1) != "id") continue;
    if (!plv_base::utf8::valid(a.value)) return std::nullopt;
    return std::string(a.value);
  }
  return std::nullopt;
}

// The worksheet scan: the root's namespaces, its "pageSetup" id and its picture element.

namespace {

constexpr std::size_t kMaxFragment = 4194304;

// The child_ fields describe the direct child of the root that was opened last; scan_end needs
// them to cut the child out whole.
struct ScanState {
  XML_Parser parser = nullptr;
  std::string_view input;
  SheetScan scan;
  std::vector<std::pair<std::string, std::string>> root_ns;
  std::size_t depth = 0;
  bool done = false;
  std::size_t child_start = 0;
  std::size_t child_head = 0;  // length of the child's start tag
  std::string child_local;

  std::pair<std::size_t, std::size_t> range() const {
    return {static_cast<std::size_t>(XML_GetCurrentByteIndex(parser)),
            static_cast<std::size_t>(XML_GetCurrentByteCount(parser))};
  }
};

void XMLCALL scan_start(void* ud, const XML_Char*, const XML_Char**) {
  auto& st = *static_cast<ScanState*>(ud);
  if (st.done) return;
  auto [idx, n] = st.range();
  if (idx > st.input.size() || n > st.input.size() - idx) return;
  const std::string_view raw = st.input.substr(idx, n);
  if (st.depth == 0) {
    if (auto t = cut_tag(raw)) {
      for (const Attr& a : t->attrs) {
        if (!a.key.starts_with("xmlns:")) continue;
        const std::string_view p = a.key.substr(6);
        // push_fragment writes these values between double quotes, so one that contains a double
        // quote is left out.
        if (!plv_base::utf8::valid(p) || !plv_base::utf8::valid(a.value) ||
            a.value.find('"') != std::string_view::npos)
          continue;
        st.root_ns.emplace_back(std::string(p), std::string(a.value));
      }
    }
  } else if (st.depth == 1) {
    auto t = cut_tag(raw);
    const std::string name = t ? std::string(t->name) : std::string();
    st.child_local = xml::local(name);
    st.child_start = idx;
    st.child_head = n;
    if (st.child_local == "pageSetup") st.scan.page_setup = rel_id_attr(raw);
    if (st.child_local == "legacyDrawing") st.scan.legacy_drawing = rel_id_attr(raw);
  }
  ++st.depth;
}

void XMLCALL scan_end(void* ud, const XML_Char*) {
  auto& st = *static_cast<ScanState*>(ud);
  if (st.done) return;
  if (st.depth > 0) --st.depth;
  if (st.depth == 0) {
    // Nothing after the root's end is needed. Stopping makes XML_Parse report an error, so
    // scan_sheet accepts any status once done is set.
    st.done = true;
    XML_StopParser(st.parser, XML_FALSE);
    return;
  }
  if (st.depth != 1) return;
  auto [idx, n] = st.range();
  const bool empty = n == 0;
  // Expat reports no bytes for the end of an empty-element tag, so the end comes from the start
  // tag. A child at byte 100 with a 20-byte tag ends at 120; one closed by a 10-byte end tag at
  // 180 ends at 190.
  const std::size_t end = empty ? st.child_start + st.child_head : idx + n;
  if (end > st.input.size() || end < st.child_start) return;
  const bool wanted = st.child_local == "picture" || st.child_local == "legacyDrawingHF" ||
                      (!empty && (st.child_local == "AlternateContent" ||
                                  st.child_local == "oleObjects" || st.child_local == "controls"));
  if (!wanted || end - st.child_start > kMaxFragment) return;
  push_fragment(st.scan, st.input.substr(st.child_start, end - st.child_start), st.child_local,
                st.root_ns);
}

}  // namespace

std::optional<SheetScan> scan_sheet(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  ParserHandle h;
  if (!h.p) return std::nullopt;
  ScanState st;
  st.parser = h.p;
  st.input = text;
  XML_SetUserData(h.p, &st);
  XML_SetElementHandler(h.p, scan_start, scan_end);
  const auto status = XML_Parse(h.p, text.data(), static_cast<int>(text.size()), XML_TRUE);
  if (!st.done && status != XML_STATUS_OK) return std::nullopt;
  return std::move(st.scan);
}

// Turns a child of the root into text that stands alone, by adding the root's namespace
// declarations right after its name.
void push_fragment(SheetScan& scan, std::string_view text, std::string_view local_name,
                   const std::vector<std::pair<std::string, std::string>>& root_ns) {
  std::string s(text);
  std::size_t name_end = 1;
  while (name_end < s.size() && !is_ws(s[name_end]) && s[name_end] != '/' && s[name_end] != '>')
    ++name_end;
  if (name_end < s.size()) {
    // A prefix the child declares itself is skipped below, since a second declaration would be a
    // duplicate attribute. The view points into s, so the insertion has to wait until the loop is
    // done with it.
    const std::string_view head = std::string_view(s).substr(0, s.find('>'));
    std::string decls;
    for (const auto& [p, ns] : root_ns) {
      if (head.find("xmlns:" + p + "=") != std::string_view::npos) continue;
      decls += " xmlns:" + p + "=\"" + ns + "\"";
    }
    s.insert(name_end, decls);
  }
  std::string name(local_name);
  if (name == "AlternateContent") {
    auto tree = xml::parse(std::string_view(s));
    if (!tree) return;
    const xml::El* choice = tree->child("Choice");
    if (!choice || choice->children.empty()) return;
    // The fragment is filed under what its first choice holds, while the stored text stays the
    // whole AlternateContent element.
    name = choice->children.front().name;
  }
  if (name != "picture" && name != "legacyDrawingHF" && name != "oleObjects" && name != "controls")
    return;
  // The first fragment of each name is kept and later ones are dropped.
  for (const auto& f : scan.fragments)
    if (f.first == name) return;
  scan.fragments.emplace_back(std::move(name), std::move(s));
}

}  // namespace cellwright_xlsx::passthrough
