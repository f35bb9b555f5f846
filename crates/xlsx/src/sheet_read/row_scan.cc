// Row elements read straight from the worksheet's text. A sheet of a million cells spends most
// of its reading building and freeing the element trees of its rows; the scanner reads the
// spelling that writers produce without them and declines everything else, which the element
// parser then reads exactly as before. Declining is always safe, so the scanner never has to
// mimic the lenient parser's mending of damaged markup: it only takes what both read alike.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "cellwright_xlsx/sheet_read.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::sheet_read {

namespace {

// A row cut off by the end of the text at hand waits for more only up to this length; a
// longer one is read by the element parser, which holds its tree instead of rescanning it.
constexpr std::size_t kMaxWaitBytes = 4 << 20;
// The depth a row needs: row, c, is, t.
constexpr std::size_t kRowDepth = 4;

using Kind = xml::RawStep::Kind;

// The outcome of one construct: read, not in the scanner's spelling, or cut off.
enum class Got { Ok, No, Cut };

bool space(char c) { return plv_base::ascii::is_xml_space(c); }

std::string_view local_name(std::string_view q) {
  std::size_t colon = q.rfind(':');
  return colon == std::string_view::npos ? q : q.substr(colon + 1);
}

// The end of the name at s[k]: the first white space, '>' or '/' (in an attribute's name, or
// '='). On the way it notes the name's last colon (npos for none) and whether the name is all
// ASCII, which the scanner otherwise found in two more passes over every name.
template <bool kAttribute>
std::size_t name_end(std::string_view s, std::size_t k, std::size_t& colon, bool& ascii) {
  colon = std::string_view::npos;
  unsigned char bits = 0;
  for (; k < s.size(); ++k) {
    const char c = s[k];
    if (space(c) || c == '>' || c == '/' || (kAttribute && c == '=')) break;
    if (c == ':') colon = k;
    bits |= static_cast<unsigned char>(c);
  }
  ascii = bits < 0x80;
  return k;
}

// The local part of the name s[start..end) whose last colon name_end found.
std::string_view local_part(std::string_view s, std::size_t start, std::size_t colon,
                            std::size_t end) {
  const std::size_t from = colon == std::string_view::npos ? start : colon + 1;
  return std::string_view(s.data() + from, end - from);
}

// A cell attribute the row reader reads; the first of each name counts. Told apart by length
// and letter rather than by comparing texts, since every attribute of every cell comes here.
void cell_attr_into(CellView& c, std::string_view k, std::string_view v) {
  if (k.size() == 1) {
    switch (k[0]) {
      case 'r':
        if (!c.r) c.r = v;
        break;
      case 's':
        if (!c.s) c.s = v;
        break;
      case 't':
        if (!c.t) c.t = v;
        break;
      default:
        break;
    }
  } else if (k.size() == 2 && k[1] == 'm') {
    if (k[0] == 'v') {
      if (!c.vm) c.vm = v;
    } else if (k[0] == 'c') {
      c.cm = true;
    }
  }
}

}  // namespace

// The scan of one row over the text at hand.
struct RowScan {
  RowScanner& sc;
  std::string_view s;
  RowView& r;
  std::size_t i = 0;
  std::size_t nodes = 0;

  struct Tag {
    std::string_view qname;
    std::string_view name;  // without its prefix
    bool empty = false;
  };

  // A start tag at s[i] == '<'; `attr` gets each attribute but namespace declarations, by its
  // local name, its value kept as written (values needing any decoding are declined).
  template <class Attr>
  Got tag(Tag& t, Attr&& attr) {
    const std::size_t n = s.size();
    std::size_t k = i + 1;
    if (k >= n) return Got::Cut;
    const char c0 = s[k];
    if (!((c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z') || c0 == '_' || c0 == ':'))
      return Got::No;
    std::size_t colon;
    bool ascii;
    k = name_end<false>(s, k, colon, ascii);
    if (k >= n) return Got::Cut;
    t.qname = std::string_view(s.data() + i + 1, k - i - 1);
    if (!ascii) return Got::No;
    t.name = local_part(s, i + 1, colon, k);
    ++nodes;
    while (true) {
      if (k < n && !space(s[k]) && s[k] != '>' && s[k] != '/') return Got::No;
      while (k < n && space(s[k])) ++k;
      if (k >= n) return Got::Cut;
      if (s[k] == '>') {
        t.empty = false;
        i = k + 1;
        return Got::Ok;
      }
      if (s[k] == '/') {
        if (k + 1 >= n) return Got::Cut;
        if (s[k + 1] != '>') return Got::No;
        t.empty = true;
        i = k + 2;
        return Got::Ok;
      }
      const std::size_t ab = k;
      std::size_t acolon;
      bool aascii;
      k = name_end<true>(s, k, acolon, aascii);
      if (k >= n) return Got::Cut;
      if (s[k] != '=' || k == ab) return Got::No;
      const std::string_view aname(s.data() + ab, k - ab);
      ++k;
      if (k >= n) return Got::Cut;
      const char q = s[k];
      if (q != '"' && q != '\'') return Got::No;
      // The value up to its quote, noting on the way whether it needs any decoding: a
      // position or a style is a few bytes, over which one pass does both.
      const std::size_t vb = k + 1;
      std::size_t ve = vb;
      bool plain = true;
      for (; ve < n && s[ve] != q; ++ve) {
        const char c = s[ve];
        plain &=
            c != '&' && c != '\r' && c != '\n' && c != '\t' && static_cast<unsigned char>(c) < 0x80;
      }
      if (ve >= n) return Got::Cut;
      const std::string_view value(s.data() + vb, ve - vb);
      k = ve + 1;
      if (!aascii || !plain) return Got::No;
      if (aname == "xmlns" || aname.starts_with("xmlns:")) continue;
      ++nodes;
      attr(local_part(s, ab, acolon, ab + aname.size()), value);
    }
  }

  // The end tag of `qname` at s[i], spelled exactly.
  Got end_tag(std::string_view qname) {
    const std::size_t need = qname.size() + 3;
    if (s.size() - i < need) {
      // Cut off, unless what is there already differs.
      std::string_view have = s.substr(i);
      std::string want = "</" + std::string(qname) + ">";
      return want.compare(0, have.size(), have) == 0 ? Got::Cut : Got::No;
    }
    if (s[i] != '<' || s[i + 1] != '/' || s[i + 2 + qname.size()] != '>') return Got::No;
    // The names of a row's elements are a few bytes long: compared in line, where a library
    // compare of every cell's two or three end tags was a call each.
    const char* name = s.data() + i + 2;
    for (std::size_t k = 0; k < qname.size(); ++k)
      if (name[k] != qname[k]) return Got::No;
    i += need;
    return Got::Ok;
  }

  // Text up to the next "<", which must be valid UTF-8 (else the element parser gives its
  // error); with `keep`, it is decoded into a text of the scanner's and given back.
  Got text(std::string_view* keep) {
    // One pass finds the text's end, whether it needs decoding and whether it holds bytes
    // past ASCII, which alone need the UTF-8 check.
    std::size_t e = i;
    bool plain = true, ascii = true;
    for (; e < s.size() && s[e] != '<'; ++e) {
      const char c = s[e];
      ascii &= static_cast<unsigned char>(c) < 0x80;
      plain &= c != '&' && c != '\r';
    }
    if (e >= s.size()) return Got::Cut;
    const std::string_view raw(s.data() + i, e - i);
    i = e;
    if (!ascii && plv_base::utf8::first_invalid(raw) != std::string_view::npos) return Got::No;
    if (!keep) return Got::Ok;
    if (plain) {
      *keep = raw;
      return Got::Ok;
    }
    std::string& slot = sc.text_slot();
    xml::decode_text_into(slot, raw);
    *keep = slot;
    return Got::Ok;
  }

  // Text between elements, which the row reader does not look at.
  Got between() { return text(nullptr); }

  // An element holding text alone (`v`, `f`, `t`), its start tag read.
  Got text_element(const Tag& t, std::string_view& out) {
    if (t.empty) {
      out = std::string_view();
      return Got::Ok;
    }
    if (Got g = text(&out); g != Got::Ok) return g;
    return end_tag(t.qname);
  }

  // The `is` element: `t` children only, their texts joined and unescaped as rich text is.
  Got inline_string(const Tag& t, std::string_view& out) {
    std::string joined;
    if (!t.empty) {
      while (true) {
        if (Got g = between(); g != Got::Ok) return g;
        if (i + 1 >= s.size()) return Got::Cut;
        if (s[i + 1] == '/') {
          if (Got g = end_tag(t.qname); g != Got::Ok) return g;
          break;
        }
        Tag child;
        if (Got g = tag(child, [](std::string_view, std::string_view) {}); g != Got::Ok) return g;
        if (child.name != "t") return Got::No;
        std::string_view piece;
        if (Got g = text_element(child, piece); g != Got::Ok) return g;
        joined += piece;
      }
    }
    std::string& slot = sc.text_slot();
    slot = xml::decode_xstring(joined);
    out = slot;
    return Got::Ok;
  }

  Got cell(const Tag& t, CellView& c) {
    if (t.empty) return Got::Ok;
    while (true) {
      if (Got g = between(); g != Got::Ok) return g;
      if (i + 1 >= s.size()) return Got::Cut;
      if (s[i + 1] == '/') return end_tag(t.qname);
      Tag child;
      std::optional<std::string_view> ft, fref, fsi;
      const auto f_attr = [&](std::string_view k, std::string_view v) {
        if (k == "t" && !ft)
          ft = v;
        else if (k == "ref" && !fref)
          fref = v;
        else if (k == "si" && !fsi)
          fsi = v;
      };
      if (Got g = tag(child, f_attr); g != Got::Ok) return g;
      std::string_view body;
      if (child.name == "v") {
        if (Got g = text_element(child, body); g != Got::Ok) return g;
        if (!c.v) c.v = body;
      } else if (child.name == "f") {
        if (Got g = text_element(child, body); g != Got::Ok) return g;
        if (!c.has_f) {
          c.has_f = true;
          c.f = body;
          c.f_t = ft, c.f_ref = fref, c.f_si = fsi;
        }
      } else if (child.name == "is") {
        if (Got g = inline_string(child, body); g != Got::Ok) return g;
        if (!c.is) c.is = body;
      } else {
        return Got::No;
      }
    }
  }

  Got row() {
    RowView& view = r;
    Tag t;
    const auto row_attr = [&r = view](std::string_view k, std::string_view v) {
      std::optional<std::string_view>* slot = nullptr;
      if (k == "r")
        slot = &r.r;
      else if (k == "ht")
        slot = &r.ht;
      else if (k == "customHeight")
        slot = &r.custom_height;
      else if (k == "hidden")
        slot = &r.hidden;
      else if (k == "collapsed")
        slot = &r.collapsed;
      else if (k == "outlineLevel")
        slot = &r.outline_level;
      else if (k == "customFormat")
        slot = &r.custom_format;
      else if (k == "s")
        slot = &r.s;
      if (slot && !*slot) *slot = v;
    };
    if (Got g = tag(t, row_attr); g != Got::Ok) return g;
    if (t.name != "row") return Got::No;
    if (t.empty) return Got::Ok;
    while (true) {
      if (Got g = between(); g != Got::Ok) return g;
      if (i + 1 >= s.size()) return Got::Cut;
      if (s[i + 1] == '/') return end_tag(t.qname);
      CellView& c = r.cells.emplace_back();
      Tag ct;
      const auto cell_attr = [&c](std::string_view k, std::string_view v) {
        cell_attr_into(c, k, v);
      };
      if (Got g = tag(ct, cell_attr); g != Got::Ok) return g;
      if (ct.name != "c") return Got::No;
      if (Got g = cell(ct, c); g != Got::Ok) return g;
    }
  }
};

std::string& RowScanner::text_slot() {
  if (texts_used_ == texts_.size()) texts_.emplace_back();
  std::string& slot = texts_[texts_used_++];
  slot.clear();
  return slot;
}

// Clearing a row's cells then costs nothing per cell.
static_assert(std::is_trivially_destructible_v<CellView>);

RowView& RowScanner::next_row() {
  // The views keep their cell lists' room from scan to scan.
  if (rows_used_ == rows_.size()) rows_.emplace_back();
  RowView& row = rows_[rows_used_++];
  std::vector<CellView> cells = std::move(row.cells);
  std::vector<ParsedFormula> formulas = std::move(row.formulas);
  cells.clear();
  formulas.clear();
  row = RowView();
  row.cells = std::move(cells);
  row.formulas = std::move(formulas);
  return row;
}

bool RowScanner::starts_row(std::string_view s) {
  std::size_t k = 1;
  while (k < s.size() && !space(s[k]) && s[k] != '>' && s[k] != '/') ++k;
  return k < s.size() && local_name(s.substr(1, k - 1)) == "row";
}

xml::RawStep RowScanner::scan(const xml::RawOffer& offer) {
  const std::string_view s = offer.from;
  rows_used_ = 0;
  texts_used_ = 0;
  // Only start tags of rows are worth a look: anything else is the element parser's.
  std::size_t k = 1;
  while (k < s.size() && !space(s[k]) && s[k] != '>' && s[k] != '/') ++k;
  // A name cut off by the end of the text may still be a row's; the tag waits either way.
  if (k >= s.size() && !offer.final) return {Kind::More, 0};
  if (local_name(s.substr(1, k - 1)) != "row" || offer.depth_room < kRowDepth) return {};
  RowScan scan{*this, s, next_row()};
  const Got got = scan.row();
  if (got == Got::Cut && !offer.final && s.size() < kMaxWaitBytes) return {Kind::More, 0};
  // Past the parse's bound on what it holds, the element parser gives its error.
  if (got != Got::Ok || scan.nodes > offer.node_room) {
    rows_used_ = 0;
    return {};
  }
  nodes_ = scan.nodes;
  return {Kind::Taken, scan.i};
}

std::size_t RowScanner::scan_run(const xml::RawOffer& offer, std::size_t stop, bool& reached) {
  const std::string_view s = offer.from;
  rows_used_ = 0;
  texts_used_ = 0;
  reached = false;
  if (offer.depth_room < kRowDepth) return 0;
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < s.size() && at < stop && starts_row(s.substr(at))) {
    RowScan scan{*this, s.substr(at), next_row()};
    // A row cut off, declined or past the bound ends the run; the parser takes it from there.
    if (scan.row() != Got::Ok || scan.nodes > offer.node_room) {
      --rows_used_;
      return used;
    }
    used = at + scan.i;
    at = used;
    while (at < s.size() && space(s[at])) ++at;
  }
  reached = at == stop;
  return used;
}

void view_row(const xml::El& row, RowView& out, std::vector<std::string>& texts) {
  out = RowView();
  texts.clear();
  const auto attr = [&row](std::string_view name) -> std::optional<std::string_view> {
    if (const std::string* a = row.attr(name)) return std::string_view(*a);
    return std::nullopt;
  };
  out.r = attr("r");
  out.ht = attr("ht");
  out.custom_height = attr("customHeight");
  out.hidden = attr("hidden");
  out.collapsed = attr("collapsed");
  out.outline_level = attr("outlineLevel");
  out.custom_format = attr("customFormat");
  out.s = attr("s");
  std::size_t inline_texts = 0;
  for (const xml::El& c : row.children)
    if (c.name == "c")
      for (const xml::El& ch : c.children) inline_texts += ch.name == "is";
  // Reserved whole, so that the views into them stay put.
  texts.reserve(inline_texts);
  for (const xml::El& c : row.children) {
    if (c.name != "c") continue;
    CellView& v = out.cells.emplace_back();
    for (const auto& [k, val] : c.attrs) cell_attr_into(v, k, val);
    for (const xml::El& ch : c.children) {
      if (ch.name == "v") {
        if (!v.v) v.v = ch.text;
      } else if (ch.name == "f") {
        if (v.has_f) continue;
        v.has_f = true;
        v.f = ch.text;
        if (const std::string* a = ch.attr("t")) v.f_t = *a;
        if (const std::string* a = ch.attr("ref")) v.f_ref = *a;
        if (const std::string* a = ch.attr("si")) v.f_si = *a;
      } else if (ch.name == "is") {
        if (v.is) continue;
        texts.push_back(xml::rich_text(ch));
        v.is = texts.back();
      }
    }
  }
}

}  // namespace cellwright_xlsx::sheet_read
