// The lenient XML tokenizer and tree builder. Hand-written because the format's files in the
// wild need what strict parsers refuse: mismatched and stray end tags, unclosed elements, a
// lone ampersand and unknown entity names all read on.

#include <algorithm>
#include <cstring>
#include <string>

#include "cellwright_xlsx/xml.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::xml {
namespace {

inline bool name_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
inline bool ref_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' ||
         c == '_' || c == '-' || c == '.' || c == ':' || c >= 0x80;
}

// The character a reference body (between "&" and ";") stands for, or 0 when it is not one
// the parser resolves.
char32_t resolve_ref(std::string_view body) {
  if (body.size() >= 2 && body[0] == '#') {
    char32_t v = 0;
    std::size_t i = 1;
    int base = 10;
    if (body[1] == 'x') base = 16, i = 2;
    if (i >= body.size()) return 0;
    for (; i < body.size(); ++i) {
      char c = body[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return 0;
      v = v * base + d;
      if (v > 0x10FFFF) return 0;
    }
    if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    return v;
  }
  if (body == "lt") return '<';
  if (body == "gt") return '>';
  if (body == "amp") return '&';
  if (body == "quot") return '"';
  if (body == "apos") return '\'';
  return 0;
}

// Appends `raw` with references resolved; `attr` turns tabs and line ends into spaces, text
// turns CR LF and lone CR into LF.
void decode_into(std::string& out, std::string_view raw, bool attr) {
  std::size_t i = 0, n = raw.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && raw[j] != '&' && raw[j] != '\r' &&
           !(attr && (raw[j] == '\n' || raw[j] == '\t')))
      ++j;
    out.append(raw.data() + i, j - i);
    if (j >= n) break;
    char c = raw[j];
    if (c == '\r') {
      out.push_back(attr ? ' ' : '\n');
      i = j + 1;
      if (i < n && raw[i] == '\n') ++i;
      continue;
    }
    if (c != '&') {
      out.push_back(' ');
      i = j + 1;
      continue;
    }
    std::size_t k = j + 1;
    while (k < n && k - j <= 64 && ref_char(static_cast<unsigned char>(raw[k]))) ++k;
    if (k < n && raw[k] == ';' && k > j + 1) {
      char32_t v = resolve_ref(raw.substr(j + 1, k - j - 1));
      if (v) {
        plv_base::utf8::append(out, v);
      } else {
        out.append(raw.data() + j, k + 1 - j);
      }
      i = k + 1;
    } else {
      out.push_back('&');
      i = j + 1;
    }
  }
}

class Parser {
 public:
  Parser(std::string_view doc, const std::vector<std::string_view>& stream, const Callback& cb,
         const RawHandler& raw, const ItemCallback* items = nullptr)
      : s_(doc), stream_(stream), cb_(cb), raw_(raw), items_(items) {}

  Result<El> run();

  // Fed in pieces: parses what `doc` completes and gives how many of its bytes it used (a
  // construct cut off at the end is left for the next piece, which must begin with the bytes
  // not used). `base` is the offset of doc's first byte in the whole document.
  Result<std::size_t> step(std::string_view doc, std::size_t base) {
    s_ = doc;
    base_ = base;
    final_ = false;
    resume_ = 0;
    auto r = scan();
    if (!r) return r.error();
    return resume_;
  }
  // The last piece: everything left must complete the document.
  Result<El> finish(std::string_view doc, std::size_t base) {
    s_ = doc;
    base_ = base;
    final_ = true;
    auto r = scan();
    if (!r) return r.error();
    return end();
  }

 private:
  IoError fail(const std::string& what, std::size_t at) const {
    return IoError::xml(what + " at byte " + std::to_string(base_ + at));
  }
  // A construct runs past the bytes at hand: an error at the document's end, else a pause
  // at `at` until the next piece.
  IoError cut(const std::string& what, std::size_t at, std::size_t reported) {
    if (!final_) {
      paused_ = true;
      resume_ = at;
    }
    return fail(what, reported);
  }
  Status scan();
  Result<El> end();
  bool streamed(std::string_view name) const {
    for (std::string_view n : stream_)
      if (n == name) return true;
    return false;
  }
  Status open(El&& el, std::size_t nodes, bool empty);
  Status close();
  Status add_text(std::string_view raw, std::size_t at);
  Result<std::size_t> start_tag(std::size_t lt);
  Status count(std::size_t n) {
    live_ += n;
    if (live_ > kMaxLiveNodes)
      return IoError::too_large("an XML part holds more than " + std::to_string(kMaxLiveNodes) +
                                " elements and attributes");
    return ok_status();
  }

  std::string_view s_;
  std::size_t base_ = 0;    // offset of s_ in the whole document
  bool final_ = true;       // s_ ends the document
  bool paused_ = false;     // the scan stopped at a construct s_ cuts off
  std::size_t resume_ = 0;  // where the next piece begins, in s_
  const std::vector<std::string_view>& stream_;
  const Callback& cb_;
  const RawHandler& raw_;
  const ItemCallback* items_;
  std::vector<El> stack_;
  std::vector<std::size_t> nodes_;  // subtree node counts, parallel to stack_
  El spare_;                        // a handed-out element kept for its buffers
  bool has_spare_ = false;
  El root_;
  bool has_root_ = false;
  std::size_t live_ = 0;
};

Status Parser::open(El&& el, std::size_t nodes, bool empty) {
  stack_.push_back(std::move(el));
  nodes_.push_back(nodes);
  if (empty) return close();
  return ok_status();
}

Status Parser::close() {
  std::size_t nodes = nodes_.back();
  nodes_.pop_back();
  if (stack_.size() >= 2) {
    El& top = stack_.back();
    const bool item = items_ != nullptr && stack_.size() == 3;
    if (item || (!stream_.empty() && streamed(top.name))) {
      // The root's children are never handed out, so the one open now takes the next place.
      Status st = item ? (*items_)(stack_[1], stack_[0].children.size(), top) : cb_(top);
      live_ -= nodes;
      // Keep the element's buffers for the next one.
      spare_ = std::move(top);
      has_spare_ = true;
      stack_.pop_back();
      return st;
    }
    El done = std::move(top);
    stack_.pop_back();
    stack_.back().children.push_back(std::move(done));
    nodes_.back() += nodes;
    return ok_status();
  }
  if (!has_root_) {
    root_ = std::move(stack_.back());
    has_root_ = true;
  } else {
    live_ -= nodes;
  }
  stack_.pop_back();
  return ok_status();
}

Status Parser::add_text(std::string_view raw, std::size_t at) {
  if (stack_.empty() || raw.empty()) return ok_status();
  if (std::size_t bad = plv_base::utf8::first_invalid(raw); bad != std::string_view::npos) {
    return IoError::xml("cannot decode input using UTF-8: invalid UTF-8 sequence at byte " +
                        std::to_string(base_ + at + bad));
  }
  std::string& t = stack_.back().text;
  if (raw.find_first_of("&\r") == std::string_view::npos) {
    t.append(raw);
  } else {
    decode_into(t, raw, false);
  }
  return ok_status();
}

// Reads the start or empty-element tag at `lt` and gives the position after it.
Result<std::size_t> Parser::start_tag(std::size_t lt) {
  const std::size_t n = s_.size();
  std::size_t i = lt + 1;
  std::size_t nb = i;
  while (i < n && !plv_base::ascii::is_xml_space(s_[i]) && s_[i] != '>' && s_[i] != '/') ++i;
  if (i >= n) return cut("unexpected end of input in a start tag", lt, n);

  El el;
  if (has_spare_) {
    el = std::move(spare_);
    has_spare_ = false;
    el.name.clear();
    el.attrs.clear();
    el.children.clear();
    el.text.clear();
  }
  std::string_view qname = s_.substr(nb, i - nb);
  std::size_t colon = qname.rfind(':');
  std::string_view lname = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  if (plv_base::utf8::valid(lname))
    el.name.assign(lname);
  else
    el.name = plv_base::utf8::lossy(lname);
  std::size_t nodes = 1;

  while (true) {
    while (i < n && plv_base::ascii::is_xml_space(s_[i])) ++i;
    if (i >= n) return cut("unexpected end of input in a start tag", lt, n);
    char c = s_[i];
    if (c == '>') {
      // An empty element inside the deepest open one is still allowed.
      if (stack_.size() >= kMaxDepth) return IoError::xml("XML nested too deeply");
      if (Status st = count(nodes); !st) return st.error();
      if (Status st = open(std::move(el), nodes, false); !st) return st.error();
      return i + 1;
    }
    if (c == '/') {
      if (i + 1 >= n && !final_) return cut("unexpected end of input in a start tag", lt, n);
      if (i + 1 < n && s_[i + 1] == '>') {
        if (Status st = count(nodes); !st) return st.error();
        if (Status st = open(std::move(el), nodes, true); !st) return st.error();
        return i + 2;
      }
      ++i;  // a stray slash: skipped
      continue;
    }
    std::size_t ab = i;
    while (i < n && !plv_base::ascii::is_xml_space(s_[i]) && s_[i] != '=' && s_[i] != '>' &&
           s_[i] != '/')
      ++i;
    std::string_view aname = s_.substr(ab, i - ab);
    while (i < n && plv_base::ascii::is_xml_space(s_[i])) ++i;
    if (i >= n) return cut("unexpected end of input in a start tag", lt, n);
    if (s_[i] != '=') continue;  // an attribute without a value: malformed, skipped
    ++i;
    while (i < n && plv_base::ascii::is_xml_space(s_[i])) ++i;
    if (i >= n) return cut("unexpected end of input in a start tag", lt, n);
    char q = s_[i];
    if (q != '"' && q != '\'') {
      // An unquoted value: malformed, skipped up to the next space or tag end.
      while (i < n && !plv_base::ascii::is_xml_space(s_[i]) && s_[i] != '>' && s_[i] != '/') ++i;
      if (i >= n && !final_) return cut("unexpected end of input in a start tag", lt, n);
      continue;
    }
    std::size_t vb = ++i;
    const void* e = std::memchr(s_.data() + vb, q, n - vb);
    if (!e) return cut("unterminated attribute value", lt, vb);
    std::size_t ve = static_cast<const char*>(e) - s_.data();
    i = ve + 1;
    if (aname.empty()) continue;
    if (aname == "xmlns" || aname.substr(0, 6) == "xmlns:") continue;
    std::string_view raw = s_.substr(vb, ve - vb);
    std::size_t acolon = aname.rfind(':');
    std::string_view alocal = acolon == std::string_view::npos ? aname : aname.substr(acolon + 1);
    std::string key =
        plv_base::utf8::valid(alocal) ? std::string(alocal) : plv_base::utf8::lossy(alocal);
    std::string val;
    if (!plv_base::utf8::valid(raw)) {
      val = plv_base::utf8::lossy(raw);
    } else if (raw.find_first_of("&\r\n\t") == std::string_view::npos) {
      val.assign(raw);
    } else {
      decode_into(val, raw, true);
    }
    el.attrs.emplace_back(std::move(key), std::move(val));
    ++nodes;
  }
}

Status Parser::scan() {
  const std::size_t n = s_.size();
  std::size_t i = 0;
  paused_ = false;
  // Each construct that the piece cuts off pauses the scan at its start.
  const auto pause = [&](std::size_t at) -> Status {
    paused_ = true;
    resume_ = at;
    return ok_status();
  };
  while (i < n) {
    const void* lt = std::memchr(s_.data() + i, '<', n - i);
    std::size_t p = lt ? static_cast<const char*>(lt) - s_.data() : n;
    // Text is added once its end is seen: a later piece may continue it.
    if (p >= n && !final_) return pause(i);
    if (p > i) {
      if (Status st = add_text(s_.substr(i, p - i), i); !st) return st.error();
    }
    if (p >= n) break;
    if (p + 1 >= n) {
      if (!final_) return pause(p);
      return fail("unexpected end of input after '<'", n);
    }
    char c = s_[p + 1];
    if (c == '/') {
      std::size_t k = p + 2;
      const void* gt = std::memchr(s_.data() + k, '>', n - k);
      if (!gt) {
        if (!final_) return pause(p);
        return fail("unexpected end of input in an end tag", n);
      }
      i = static_cast<const char*>(gt) - s_.data() + 1;
      if (!stack_.empty()) {
        if (Status st = close(); !st) return st.error();
      }
      continue;
    }
    if (c == '?') {
      std::size_t e = s_.find("?>", p + 2);
      if (e == std::string_view::npos) {
        if (!final_) return pause(p);
        return fail("unterminated processing instruction", p);
      }
      i = e + 2;
      continue;
    }
    if (c == '!') {
      // Too short yet to tell a comment or CDATA section from a declaration.
      if (!final_ && n - p < 9) return pause(p);
      if (s_.substr(p, 4) == "<!--") {
        std::size_t e = s_.find("-->", p + 4);
        if (e == std::string_view::npos) {
          if (!final_) return pause(p);
          return fail("unterminated comment", p);
        }
        i = e + 3;
        continue;
      }
      if (s_.substr(p, 9) == "<![CDATA[") {
        std::size_t e = s_.find("]]>", p + 9);
        if (e == std::string_view::npos) {
          if (!final_) return pause(p);
          return fail("unterminated CDATA section", p);
        }
        if (!stack_.empty())
          stack_.back().text += plv_base::utf8::lossy(s_.substr(p + 9, e - p - 9));
        i = e + 3;
        continue;
      }
      // A document type or other declaration: skipped with its internal subset.
      std::size_t k = p + 2;
      int depth = 0;
      char quote = 0;
      for (; k < n; ++k) {
        char d = s_[k];
        if (quote) {
          if (d == quote) quote = 0;
        } else if (d == '"' || d == '\'') {
          quote = d;
        } else if (d == '[') {
          ++depth;
        } else if (d == ']') {
          --depth;
        } else if (d == '>' && depth <= 0) {
          break;
        }
      }
      if (k >= n) {
        if (!final_) return pause(p);
        return fail("unterminated declaration", p);
      }
      i = k + 1;
      continue;
    }
    if (!name_start(static_cast<unsigned char>(c)))
      return fail("invalid character after '<'", p + 1);
    if (raw_ && !stack_.empty()) {
      auto step = raw_(RawOffer{s_.substr(p), final_, kMaxDepth - stack_.size(),
                                live_ < kMaxLiveNodes ? kMaxLiveNodes - live_ : 0, base_ + p});
      if (!step) return step.error();
      if (step->kind == RawStep::Kind::Taken) {
        i = p + step->used;
        continue;
      }
      if (step->kind == RawStep::Kind::More && !final_) return pause(p);
    }
    Result<std::size_t> next = start_tag(p);
    if (!next) {
      if (paused_) return ok_status();
      return next.error();
    }
    i = *next;
  }
  resume_ = n;
  return ok_status();
}

Result<El> Parser::end() {
  while (!stack_.empty()) {
    if (Status st = close(); !st) return st.error();
  }
  if (!has_root_) return IoError::xml("no root element");
  return std::move(root_);
}

Result<El> Parser::run() {
  if (Status st = scan(); !st) return st.error();
  return end();
}

}  // namespace

namespace {

Result<El> parse_bytes(std::span<const std::uint8_t> bytes,
                       const std::vector<std::string_view>& stream, const Callback& on_element,
                       const RawHandler& raw, const ItemCallback* items) {
  // UTF-8 input without a mark is read in place; anything else is converted first.
  std::string converted;
  std::string_view doc(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  bool plain = true;
  if (bytes.size() >= 2) {
    bool bom8 = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    bool bom16 = (bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF);
    bool bare16 = bytes.size() >= 4 && ((bytes[1] == 0 && bytes[3] == 0 && bytes[0] != 0) ||
                                        (bytes[0] == 0 && bytes[2] == 0 && bytes[1] != 0));
    if (bom8)
      doc.remove_prefix(3);
    else if (bom16 || bare16)
      plain = false;
  }
  if (!plain) {
    converted = to_utf8(bytes);
    doc = converted;
  }
  Parser p(doc, stream, on_element, raw, items);
  return p.run();
}

Result<El> parse_pieces(const PieceReader& read, const std::vector<std::string_view>& stream,
                        const Callback& on_element, const RawHandler& raw, std::size_t piece,
                        const ItemCallback* items) {
  const std::size_t kPiece = std::max<std::size_t>(piece, 4);
  std::string buf;
  const auto more = [&]() -> Result<std::size_t> {
    const std::size_t at = buf.size();
    buf.resize(at + kPiece);
    auto got =
        read(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buf.data() + at), kPiece));
    if (!got) return got.error();
    buf.resize(at + *got);
    return *got;
  };
  // Enough of the start to see a byte-order mark or UTF-16 without one.
  std::size_t got = 1;
  while (buf.size() < 4 && got > 0) {
    auto r = more();
    if (!r) return r.error();
    got = *r;
  }
  const auto* b = reinterpret_cast<const std::uint8_t*>(buf.data());
  const std::size_t size = buf.size();
  const bool bom16 =
      size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
  const bool bare16 =
      size >= 4 && ((b[1] == 0 && b[3] == 0 && b[0] != 0) || (b[0] == 0 && b[2] == 0 && b[1] != 0));
  if (bom16 || bare16) {
    // Converted as a whole; such parts are rare and small.
    while (got > 0) {
      auto r = more();
      if (!r) return r.error();
      got = *r;
    }
    // Reading on moved the buffer: the start is taken again.
    return parse_bytes(std::span<const std::uint8_t>(
                           reinterpret_cast<const std::uint8_t*>(buf.data()), buf.size()),
                       stream, on_element, raw, items);
  }
  if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) buf.erase(0, 3);
  Parser p(std::string_view(), stream, on_element, raw, items);
  std::size_t base = 0;
  while (got > 0) {
    auto used = p.step(buf, base);
    if (!used) return used.error();
    buf.erase(0, *used);
    base += *used;
    auto r = more();
    if (!r) return r.error();
    got = *r;
  }
  return p.finish(buf, base);
}

}  // namespace

Result<El> parse_streaming(std::span<const std::uint8_t> bytes,
                           const std::vector<std::string_view>& stream, const Callback& on_element,
                           const RawHandler& raw) {
  return parse_bytes(bytes, stream, on_element, raw, nullptr);
}

Result<El> parse_streaming_from(const PieceReader& read,
                                const std::vector<std::string_view>& stream,
                                const Callback& on_element, const RawHandler& raw,
                                std::size_t piece) {
  return parse_pieces(read, stream, on_element, raw, piece, nullptr);
}

Result<El> parse_items_from(const PieceReader& read, const ItemCallback& on_item,
                            std::size_t piece) {
  static const std::vector<std::string_view> kNone;
  static const Callback kDiscard = [](El&) { return ok_status(); };
  return parse_pieces(read, kNone, kDiscard, {}, piece, &on_item);
}

void decode_text_into(std::string& out, std::string_view raw) { decode_into(out, raw, false); }

Result<El> parse(std::span<const std::uint8_t> bytes) {
  static const std::vector<std::string_view> kNone;
  static const Callback kDiscard = [](El&) { return ok_status(); };
  return parse_streaming(bytes, kNone, kDiscard);
}

Result<El> parse(std::string_view text) {
  return parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()));
}

}  // namespace cellwright_xlsx::xml
