/*
 * Reads the first non-empty table of an HTML text into rows of cells, each with its text and,
 * where an attribute gives one, a number; it also works out a number format for a shown text.
 * table_cells goes once through the markup and gathers raw text in at most one open cell. Each tag
 * that ends a cell calls finish, which decodes the references, folds white space, stores the cell
 * and pads for its column span. The running total passed to finish bounds the padding over the
 * whole table. format_for stands apart and tests its guess by formatting the number again.
 */
#include "cellwright_engine/clip_html.h"

#include <charconv>
#include <cmath>

#include "cellwright_core/value.h"
#include "cellwright_numfmt/value_format.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::clip_html {

namespace {

// The byte length of a white space character at `i` (no-break space U+00A0 excluded), or 0.
std::size_t space_at(std::string_view s, std::size_t i) {
  const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(s, i);
  // U+00A0 counts as white space in Unicode, so it needs its own exclusion; an invalid sequence
  // gives 0 and is kept as text.
  return d.valid && d.code != 0xA0 && plv_base::utf8::is_white_space(d.code) ? d.size : 0;
}

// Runs of white space as one space, the ends trimmed; `nbsp_is_space` also folds U+00A0.
std::string collapse(std::string_view s, bool nbsp_is_space) {
  std::string out;
  out.reserve(s.size());
  bool pending = false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = space_at(s, i);
    // U+00A0 is the byte pair C2 A0 in UTF-8, matched here because space_at refuses it.
    if (n == 0 && nbsp_is_space && i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0xC2 &&
        static_cast<unsigned char>(s[i + 1]) == 0xA0)
      n = 2;
    if (n > 0) {
      // A space is only noted here and written before the next kept byte, so leading and trailing
      // runs vanish: "  a \n b " gives "a b".
      pending = !out.empty();
      i += n;
      continue;
    }
    if (pending) out.push_back(' ');
    pending = false;
    out.push_back(s[i++]);
  }
  return out;
}

// Decimal, or hexadecimal after an x: "x41" gives 4 * 16 + 1 = 65, the letter A. No digits, a
// foreign character or a code outside Unicode gives nothing, and the caller then keeps the
// reference as text.
std::optional<char32_t> numeric_reference(std::string_view body) {
  // body is what stands between "&#" and ";"
  int base = 10;
  if (!body.empty() && (body[0] == 'x' || body[0] == 'X')) {
    base = 16;
    body.remove_prefix(1);
  }
  if (!body.empty() && body[0] == '+') body.remove_prefix(1);
  if (body.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : body) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    // Testing after each digit also keeps the 32-bit product from wrapping, however long the
    // digits run.
    if (v > 0x10FFFF) return std::nullopt;
  }
  // Surrogates are not characters and have no valid UTF-8 form.
  if (v >= 0xD800 && v <= 0xDFFF) return std::nullopt;
  return static_cast<char32_t>(v);
}

// Goes through the text once and never reads its own output again, so "&amp;lt;" becomes "&lt;"
// and not "<". Names must match in case and end in a semicolon.
std::string decode_references(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out.push_back(s[i]);
      continue;
    }
    // The position is relative to the byte after "&", and the window allows a body of at most ten
    // bytes; this bounds the search at each stray "&".
    const std::size_t semi = s.substr(i + 1, 11).find(';');
    if (semi == std::string_view::npos) {
      out.push_back('&');
      continue;
    }
    const std::string_view body = s.substr(i + 1, semi);
    std::optional<std::string> text;
    if (body == "lt") {
      text = "<";
    } else if (body == "gt") {
      text = ">";
    } else if (body == "amp") {
      text = "&";
    } else if (body == "quot") {
      text = "\"";
    } else if (body == "apos") {
      text = "'";
    } else if (body == "nbsp") {
      text = "\xC2\xA0";
    } else if (!body.empty() && body[0] == '#') {
      if (auto c = numeric_reference(body.substr(1))) {
        text.emplace();
        plv_base::utf8::append(*text, *c);
      }
    }
    // Only the "&" is written for an unknown reference; the bytes after it are read as ordinary
    // text in the next turns.
    if (!text) {
      out.push_back('&');
      continue;
    }
    out += *text;
    // This lands on the semicolon and the loop's own step passes it: for "&lt;" at 0, semi is 2
    // and i becomes 3.
    i += semi + 1;
  }
  return out;
}

// A decimal number in the usual programming notation, finite.
std::optional<double> read_number(std::string_view s) {
  // The form is checked by hand first because from_chars would also take "inf" and "nan" and stop
  // quietly before trailing text. The sign is taken off here since from_chars refuses a leading
  // "+". " -1.5e3 " gives -1500.
  s = plv_base::ascii::trim_c_space(s);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  std::string body(s.substr(start));
  if (body.front() == '.') body.insert(body.begin(), '0');
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

// Whatever is not a positive whole number counts as 1, so a cell always takes at least its own
// column; large spans are cut to kMaxRowCells.
std::size_t colspan_of(std::string_view attributes) {
  auto v = attr(attributes, "colspan");
  if (!v) return 1;
  std::string_view t = plv_base::ascii::trim_c_space(*v);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return 1;
  std::size_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 1;
    n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > 1000000000) return 1;  // an overflowing value is no value
  }
  if (n == 0) return 1;
  return std::min(n, kMaxRowCells);
}

}  // namespace

// The first attribute of that name wins, whatever its case. A name without "=" returns nothing,
// just like a missing one, while name="" returns an empty string. References inside the value stay
// undecoded.
std::optional<std::string> attr(std::string_view a, std::string_view name) {
  std::size_t i = 0;
  while (i < a.size()) {
    while (i < a.size() && plv_base::ascii::is_c_space(a[i])) ++i;
    if (i >= a.size()) break;
    const std::size_t ns = i;
    while (i < a.size() && !plv_base::ascii::is_c_space(a[i]) && a[i] != '/' && a[i] != '=') ++i;
    const std::string_view n = a.substr(ns, i - ns);
    // j looks past white space for an "=", and i follows only if one is found. In "nowrap
    // colspan=2" the scan therefore goes on right after "nowrap" and still sees the next name.
    std::size_t j = i;
    while (j < a.size() && plv_base::ascii::is_c_space(a[j])) ++j;
    std::optional<std::string> value;
    if (j < a.size() && a[j] == '=') {
      ++j;
      while (j < a.size() && plv_base::ascii::is_c_space(a[j])) ++j;
      if (j < a.size() && (a[j] == '"' || a[j] == '\'')) {
        const char q = a[j++];
        const std::size_t vs = j;
        while (j < a.size() && a[j] != q) ++j;
        value = std::string(a.substr(vs, j - vs));
        if (j < a.size()) ++j;
      } else {
        const std::size_t vs = j;
        while (j < a.size() && !plv_base::ascii::is_c_space(a[j])) ++j;
        value = std::string(a.substr(vs, j - vs));
      }
      i = j;
    }
    // Nothing has moved i past a lone "/", so without the extra step the loop would never end.
    if (n.empty()) {
      // A stray character (a "/", or an "=" with no name) forms neither a name nor a value.
      if (i == ns) ++i;
      continue;
    }
    if (plv_base::ascii::iequal(n, name)) return value;
  }
  return std::nullopt;
}

// Folding U+00A0 as well lets format_for treat a no-break space and a plain space as equal.
std::string normalized(std::string_view text) { return collapse(text, true); }

// Does nothing when no cell is open, so table_cells can call it at every tag that might end one.
void finish(Rows& rows, std::optional<OpenCell>& open, Shape shape, std::size_t& total) {
  if (!open) return;
  OpenCell c = std::move(*open);
  open.reset();
  // Decoding comes first so that white space written as a reference, such as "&#10;", is folded
  // too; U+00A0 stays in the text.
  c.cell.text = collapse(decode_references(c.buffer), false);
  if (rows.empty()) rows.emplace_back();
  auto& row = rows.back();
  const std::size_t cap = std::min(shape.cols, kMaxRowCells);
  // A cell beyond the column limit is dropped with its padding.
  if (row.size() >= cap) return;
  row.push_back(std::move(c.cell));
  ++total;
  // A colspan of 3 adds two empty cells. Real cells raise the total too, but only padding stops at
  // kMaxPaddedCells.
  for (std::size_t k = 1; k < c.colspan && row.size() < cap && total < kMaxPaddedCells; ++k) {
    row.emplace_back();
    ++total;
  }
}

// Too large an input gives no rows. Markup that breaks off inside a comment or tag ends the
// reading, and the rows gathered so far are returned.
Rows table_cells(std::string_view html, Shape shape) {
  Rows rows;
  if (html.size() > kMaxHtmlBytes) return rows;
  std::optional<OpenCell> open;
  std::size_t total = 0;
  bool in_table = false;
  // Text outside a cell is dropped.
  const auto text = [&](std::string_view t) {
    if (open) open->buffer.append(t);
  };
  const auto new_row = [&]() {
    if (rows.size() >= shape.rows) return false;
    rows.emplace_back();
    return true;
  };
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) {
      text(html.substr(i));
      break;
    }
    text(html.substr(i, lt - i));
    if (html.substr(lt + 1, 3) == "!--") {
      const std::size_t end = html.find("-->", lt + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    // Quotes are tracked so that a ">" inside an attribute value does not end the tag.
    std::size_t gt = lt + 1;
    char quote = 0;
    for (; gt < html.size(); ++gt) {
      const char c = html[gt];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (gt >= html.size()) break;
    std::string_view tag = html.substr(lt + 1, gt - lt - 1);
    i = gt + 1;
    const bool end_tag = !tag.empty() && tag[0] == '/';
    while (!tag.empty() && tag[0] == '/') tag.remove_prefix(1);
    std::size_t name_end = 0;
    while (name_end < tag.size() && !plv_base::ascii::is_c_space(tag[name_end]) &&
           tag[name_end] != '/')
      ++name_end;
    std::string name(tag.substr(0, name_end));
    for (auto& c : name) c = plv_base::ascii::lower(c);
    const std::string_view attributes = tag.substr(name_end);
    bool stop = false;
    if (!end_tag) {
      if (name == "table") {
        // A table nested in another ends the reading; the outer cell keeps the text before it.
        if (in_table) break;
        in_table = true;
      } else if ((name == "tr") && in_table) {
        finish(rows, open, shape, total);
        if (!new_row()) break;
      } else if ((name == "td" || name == "th") && in_table) {
        // A cell may start without an end tag for the one before, and without a row tag at the
        // start of the table.
        finish(rows, open, shape, total);
        if (rows.empty() && !new_row()) break;
        OpenCell c;
        // sdval is asked only when x:num has no value at all; an x:num that is present but
        // unreadable leaves the cell without a number.
        std::optional<std::string> num = attr(attributes, "x:num");
        if (!num) num = attr(attributes, "sdval");
        if (num) {
          if (auto v = read_number(*num)) {
            c.cell.has_number = true;
            c.cell.number = *v;
          }
        }
        c.colspan = colspan_of(attributes);
        open = std::move(c);
      } else if (name == "br") {
        text(" ");
      } else if (name == "style" || name == "script") {
        // Skip to "</" and the same name; the end tag itself is read as usual.
        std::size_t k = i;
        // The content is jumped over so that a "<" in it is not taken for a tag.
        std::optional<std::size_t> found;
        while ((k = html.find("</", k)) != std::string_view::npos) {
          if (plv_base::ascii::iequal(html.substr(k + 2, name.size()), name)) {
            found = k;
            break;
          }
          k += 2;
        }
        if (!found) break;
        i = *found;
      }
    } else {
      if (name == "td" || name == "th" || name == "tr") {
        finish(rows, open, shape, total);
      } else if (name == "table") {
        finish(rows, open, shape, total);
        // A table without rows does not end the search, so a later one can still supply them.
        if (!rows.empty()) stop = true;
        in_table = false;
      } else if (name == "br") {
        text(" ");
      }
    }
    if (stop) break;
  }
  // Closes the cell that the end of the input or a break left open.
  finish(rows, open, shape, total);
  return rows;
}

// "$1,234.50" with 1234.5 splits into the prefix "$" and the core "1,234.50", which gives
// "$"#,##0.00 with the prefix quoted.
std::optional<std::string> format_for(std::string_view text, double number) {
  const std::string t = normalized(text);
  const std::size_t first = t.find_first_of("0123456789");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = t.find_last_of("0123456789");
  std::string prefix = t.substr(0, first);
  const std::string core = t.substr(first, last - first + 1);
  const std::string suffix = t.substr(last + 1);
  // Anything but digits, commas and dots between the first and last digit, as in "1/2/2024", is
  // refused.
  if (core.find_first_not_of("0123456789,.") != std::string::npos) return std::nullopt;
  if (number < 0) {
    // The minus is taken out of the prefix because the formatter writes it for a negative number.
    if (prefix.empty() || prefix[0] != '-') return std::nullopt;
    prefix.erase(0, 1);
  }
  const auto quoted = [](std::string s) {
    std::erase(s, '"');
    return s.empty() ? s : "\"" + s + "\"";
  };
  std::string code = quoted(prefix);
  code += core.find(',') != std::string::npos ? "#,##0" : "0";
  if (const auto dot = core.find('.'); dot != std::string::npos) {
    code += '.';
    code.append(std::min<std::size_t>(core.size() - dot - 1, 30), '0');
  }
  code += quoted(suffix);
  auto shown =
      cellwright_numfmt::text_function(cellwright_core::value::Value::number(number), code, false);
  auto* out = std::get_if<std::string>(&shown);
  // The code counts only if it shows the number exactly as the text did, white space aside; this
  // catches wrong guesses about grouping or decimals.
  if (out == nullptr || normalized(*out) != t) return std::nullopt;
  return code;
}

}  // namespace cellwright_engine::clip_html
