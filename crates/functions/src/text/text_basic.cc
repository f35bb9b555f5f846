// Joining, slicing, case, trimming, substitution, repetition, searching and
// the identity rows of the text module.
#include <algorithm>
#include <cmath>
#include <string>

#include <unicode/uchar.h>

#include "cellwright_functions/criteria.h"
#include "plv_base/utf8.h"
#include "text_functions.h"
#include "text_internal.h"

namespace cellwright_functions::text {

using namespace detail;

namespace {

// Appends a piece to a join, refusing once the join passes the byte bound.
bool append_bounded(std::string& out, std::string_view piece) {
  // The piece is added before the test, so on refusal the text already exceeds the bound and
  // callers discard it.
  out.append(piece);
  return out.size() <= kMaxJoinBytes;
}

// A start position argument of MID and REPLACE: NaN or below 1 #VALUE!; the
// characters to skip, capped.
Res<std::size_t> skip_arg(Args args, std::size_t i) {
  auto s = util::num(args, i);
  if (failed(s)) return err(s);
  const double x = std::get<0>(s);
  if (std::isnan(x) || x < 1) return CellError::Value;
  // The cap comes before the cast because converting a double beyond the range of size_t is
  // undefined. Below it, a start of 2.7 becomes 2 and skips one character.
  if (x > kMaxCount) return static_cast<std::size_t>(kMaxCount - 1);
  return static_cast<std::size_t>(std::trunc(x)) - 1;
}

}  // namespace

namespace fn {

// Takes one text from each argument, whereas concat goes through every stored element of each
// argument.
Value concatenate(Args args, Ctx&) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto t = util::text(args, i);
    if (failed(t)) return done(err(t));
    // Testing after each piece stops a huge join early, before check_len sees the finished string.
    if (!append_bounded(out, std::get<0>(t))) return done(CellError::Value);
  }
  return done(check_len(std::move(out)));
}

Value concat(Args args, Ctx&) {
  std::string out;
  for (const auto& a : args) {
    auto arr = util::as_array(a.value);
    for (const auto& e : arr->data) {
      auto t = e.to_text();
      // The first element that cannot become text ends the join with its own error.
      if (!t) return done(t.error());
      if (!append_bounded(out, *t)) return done(CellError::Value);
    }
  }
  return done(check_len(std::move(out)));
}

// The first argument may be an array of delimiters, which are used in turn. It is read without a
// size check, so the caller must supply it.
Value textjoin(Args args, Ctx&) {
  std::vector<std::string> delims;
  const auto delim_arr = util::as_array(args[0].value);
  for (const auto& e : delim_arr->data) {
    auto t = e.to_text();
    if (!t) return done(t.error());
    delims.push_back(*t);
  }
  auto ignore = util::boolean(args, 1);
  if (failed(ignore)) return done(err(ignore));
  const bool skip_empty = std::get<0>(ignore);
  std::string out;
  std::size_t items = 0;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const auto elements = util::as_array(args[i].value);
    for (const auto& e : elements->data) {
      auto t = e.to_text();
      if (!t) return done(t.error());
      // A skipped element does not raise items, so it neither leaves a doubled delimiter nor moves
      // on to the next one.
      if (skip_empty && t->empty()) continue;
      if (items > 0 && !delims.empty()) {
        // With delimiters "," and ";" the items a, b, c, d become "a,b;c,d". The emptiness test
        // above also keeps the remainder from dividing by zero.
        if (!append_bounded(out, delims[(items - 1) % delims.size()])) return done(CellError::Value);
      }
      if (!append_bounded(out, *t)) return done(CellError::Value);
      ++items;
    }
  }
  return done(check_len(std::move(out)));
}

// The text:: prefix is needed here and below, because inside fn the plain name would find the
// wrapper itself.
Value len(Args args, Ctx&) { return done(text::len(args)); }
Value left(Args args, Ctx&) { return done(text::left(args)); }
Value right(Args args, Ctx&) { return done(text::right(args)); }
Value mid(Args args, Ctx&) { return done(text::mid(args)); }
Value replace(Args args, Ctx&) { return done(text::replace(args)); }
Value find(Args args, Ctx&) { return done(find_impl(args, false)); }
Value search(Args args, Ctx&) { return done(find_impl(args, true)); }
Value identity(Args args, Ctx&) { return done(text::identity(args)); }

Value lower(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  return done(check_len(to_lower(std::get<0>(t))));
}

Value upper(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  return done(check_len(to_upper(std::get<0>(t))));
}

// Upper-cases the first letter of each run of letters and lower-cases the rest. Any other
// character ends a run, so "it's 3rd" becomes "It'S 3Rd".
Value proper(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  const std::string& s = std::get<0>(t);
  std::string out;
  out.reserve(s.size());
  bool after_letter = false;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t c = plv_base::utf8::decode(s, pos);
    const bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // U+00AA is the first alphabetic character beyond ASCII, so lower code points need no property
    // lookup.
    const bool letter = ascii_letter || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
    if (!letter) {
      plv_base::utf8::append(out, c);
      after_letter = false;
      continue;
    }
    if (ascii_letter) {
      const bool is_upper = c <= 'Z';
      char32_t m = c;
      // ASCII capitals lie 32 below their small letters: 'A' is 65 and 'a' is 97.
      if (after_letter && is_upper) m = c + 32;
      if (!after_letter && !is_upper) m = c - 32;
      out.push_back(static_cast<char>(m));
    } else {
      std::string one;
      plv_base::utf8::append(one, c);
      // Other letters go through the string functions, so a case form longer than one character
      // still fits.
      out += after_letter ? to_lower(one) : to_upper(one);
    }
    after_letter = true;
  }
  return done(check_len(std::move(out)));
}

// Drops leading and trailing spaces and reduces inner runs to one, so "  a   b " becomes "a b".
// Only the plain space counts, and tabs or no-break spaces stay.
Value trim(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  std::string_view s = std::get<0>(t);
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    // The separator is written in front of a later word, not after each one, so trailing spaces in
    // the input leave nothing behind.
    if (!out.empty()) out.push_back(' ');
    out.append(s.substr(i, j - i));
    i = j;
  }
  return done(check_len(std::move(out)));
}

Value clean(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  std::string out;
  for (char ch : std::get<0>(t)) {
    // Working on bytes cannot split a character, since every byte of a multi-byte UTF-8 sequence
    // is 0x80 or above. The cast matters where char is signed, because those bytes would compare
    // as negative and be dropped.
    if (static_cast<unsigned char>(ch) >= 0x20) out.push_back(ch);
  }
  return done(check_len(std::move(out)));
}

// Replaces every occurrence, or only the one numbered by the fourth argument. Matching runs on
// bytes from left to right without overlap.
Value substitute(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  auto o = util::text(args, 1);
  if (failed(o)) return done(err(o));
  auto n = util::text(args, 2);
  if (failed(n)) return done(err(n));
  const std::string& s = std::get<0>(t);
  const std::string& old = std::get<0>(o);
  const std::string& neu = std::get<0>(n);
  // An empty search text would match without moving forward, and the loops below would not end.
  if (old.empty()) return done(Value::text(s));
  // A blank typed as the fourth argument counts as left out, while a blank that came from a
  // reference counts as given.
  const bool has_instance = args.size() >= 4 && !(args[3].value.is_empty() && !args[3].from_ref);
  if (!has_instance) {
    std::size_t count = 0;
    // Moving on by the whole match means "aa" is counted once in "aaa".
    for (std::size_t p = s.find(old); p != std::string::npos; p = s.find(old, p + old.size())) ++count;
    if (neu.size() > old.size()) {
      // The final size is worked out before anything is built, in doubles so that the product
      // cannot wrap. Only a longer replacement can make the text grow.
      const double grown = static_cast<double>(s.size()) +
                           static_cast<double>(count) * static_cast<double>(neu.size() - old.size());
      if (grown > static_cast<double>(kMaxJoinBytes)) return done(CellError::Value);
    }
    if (old.size() == 1 && neu.size() == 1) {
      std::string out = s;
      std::replace(out.begin(), out.end(), old[0], neu[0]);
      return done(check_len(std::move(out)));
    }
    std::string out;
    out.reserve(s.size() + count * neu.size());
    std::size_t from = 0;
    for (std::size_t p = s.find(old); p != std::string::npos; p = s.find(old, from)) {
      // Copies the stretch between the previous match and this one. The tail after the last match
      // is added once the loop ends.
      out.append(s, from, p - from);
      out += neu;
      from = p + old.size();
    }
    out.append(s, from, std::string::npos);
    return done(check_len(std::move(out)));
  }
  auto inst = util::num(args, 3);
  if (failed(inst)) return done(err(inst));
  const double k = std::get<0>(inst);
  if (std::isnan(k) || k < 1) return done(CellError::Value);
  const double want = std::trunc(k);
  double seen = 0;
  for (std::size_t p = s.find(old); p != std::string::npos; p = s.find(old, p + old.size())) {
    // Counting in double lets any instance number be compared without a cast. With "a-b-c" and
    // instance 2 only the second dash changes, and a number beyond the last match leaves the text
    // as it was.
    if (++seen == want) {
      std::string out = s.substr(0, p) + neu + s.substr(p + old.size());
      return done(check_len(std::move(out)));
    }
  }
  return done(Value::text(s));
}

Value rept(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  auto n = util::num(args, 1);
  if (failed(n)) return done(err(n));
  const double x = std::get<0>(n);
  if (std::isnan(x) || x < 0) return done(CellError::Value);
  const std::string& s = std::get<0>(t);
  // Empty text has to leave after the count is validated, so a negative count is still #VALUE!,
  // and before the length test, which zero characters would pass for any finite count.
  if (s.empty()) return done(Value::text(""));
  const double times = std::trunc(x);
  const double chars = static_cast<double>(plv_base::utf8::char_count(s));
  // The test runs in doubles ahead of the cast, so a huge or infinite count is refused before it
  // is converted or used to reserve memory.
  if (times * chars > static_cast<double>(util::kMaxTextChars)) return done(CellError::Value);
  const auto count = static_cast<std::size_t>(times);
  std::string out;
  out.reserve(s.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += s;
  return done(check_len(std::move(out)));
}

Value exact(Args args, Ctx&) {
  auto a = util::text(args, 0);
  if (failed(a)) return done(err(a));
  auto b = util::text(args, 1);
  if (failed(b)) return done(err(b));
  // Compares the two texts byte for byte, so case matters.
  return done(Value::boolean(std::get<0>(a) == std::get<0>(b)));
}

// Passes text and errors through and turns everything else into empty text.
Value t(Args args, Ctx&) {
  Value v = args[0].value.scalar();
  if (v.is_text() || v.is_error()) return done(std::move(v));
  return done(Value::text(""));
}

}  // namespace fn

Res<double> len(Args args) {
  auto t = util::text(args, 0);
  if (failed(t)) return err(t);
  return static_cast<double>(plv_base::utf8::char_count(std::get<0>(t)));
}

Res<Value> left(Args args) {
  auto t = util::text(args, 0);
  if (failed(t)) return err(t);
  auto n = count_arg(args, 1, 1);
  if (failed(n)) return err(n);
  const std::string& s = std::get<0>(t);
  // The count is in characters, and byte_offset converts it to the byte where the cut falls, so no
  // multi-byte character is split.
  return Value::text(s.substr(0, plv_base::utf8::byte_offset(s, std::get<0>(n))));
}

Res<Value> right(Args args) {
  auto t = util::text(args, 0);
  if (failed(t)) return err(t);
  auto n = count_arg(args, 1, 1);
  if (failed(n)) return err(n);
  const std::string& s = std::get<0>(t);
  const std::size_t total = plv_base::utf8::char_count(s);
  // Without the minimum, total - keep would wrap around: asking for 5 of 3 characters keeps 3 and
  // starts at 0.
  const std::size_t keep = std::min(total, std::get<0>(n));
  return Value::text(s.substr(plv_base::utf8::byte_offset(s, total - keep)));
}

Res<Value> mid(Args args) {
  auto t = util::text(args, 0);
  if (failed(t)) return err(t);
  auto skip = skip_arg(args, 1);
  if (failed(skip)) return err(skip);
  auto n = count_arg(args, 2, 0);
  if (failed(n)) return err(n);
  std::string_view s = std::get<0>(t);
  const std::size_t from = plv_base::utf8::byte_offset(s, std::get<0>(skip));
  std::string_view rest = s.substr(from);
  // The second offset is measured within rest, not from the start of the whole text.
  return Value::text(rest.substr(0, plv_base::utf8::byte_offset(rest, std::get<0>(n))));
}

Res<Value> replace(Args args) {
  auto t = util::text(args, 0);
  if (failed(t)) return err(t);
  auto skip = skip_arg(args, 1);
  if (failed(skip)) return err(skip);
  auto n = count_arg(args, 2, 0);
  if (failed(n)) return err(n);
  auto neu = util::text(args, 3);
  if (failed(neu)) return err(neu);
  const std::string& s = std::get<0>(t);
  const std::size_t total = plv_base::utf8::char_count(s);
  // A start beyond the end is pulled back to it, so the new text is then appended. For "abcdef",
  // start 3, count 2 and "X", p = 2 and q = 4 give "abXef".
  const std::size_t p = std::min(std::get<0>(skip), total);
  const std::size_t q = std::min(p + std::get<0>(n), total);  // both at most 2e9: no overflow
  std::string out = s.substr(0, plv_base::utf8::byte_offset(s, p));
  out += std::get<0>(neu);
  out += s.substr(plv_base::utf8::byte_offset(s, q));
  return check_len(std::move(out));
}

// Returns a position counted in characters from 1, measured from the beginning of the text even
// when the search starts later.
Res<double> find_impl(Args args, bool wildcards) {
  auto f = util::text(args, 0);
  if (failed(f)) return err(f);
  auto w = util::text(args, 1);
  if (failed(w)) return err(w);
  auto st = util::opt_num(args, 2, 1);
  if (failed(st)) return err(st);
  const double start = std::get<0>(st);
  const std::string& find = std::get<0>(f);
  const std::string& within = std::get<0>(w);
  if (std::isnan(start) || start < 1) return CellError::Value;
  const std::size_t total = plv_base::utf8::char_count(within);
  // The limit is at least 1, so searching empty text from position 1 is allowed. The start is
  // compared before truncation, so 3.5 is refused for three characters.
  if (start > static_cast<double>(std::max<std::size_t>(total, 1))) return CellError::Value;
  const double first = std::trunc(start);
  // An empty search text is found at the start position itself.
  if (find.empty()) return first;
  const auto from = static_cast<std::size_t>(first) - 1;
  if (wildcards) {
    auto [found, at] = criteria::wildcard_find(find, within, from);
    if (!found) return CellError::Value;
    return static_cast<double>(at) + 1;
  }
  // Decoding both texts makes iterator distances count characters instead of bytes. Looking for
  // "an" in "banana" from 3 begins at index 2, matches at index 3 and returns 4.
  const Chars hay = to_chars(within);
  const Chars needle = to_chars(find);
  auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(), needle.begin(),
                        needle.end());
  if (it == hay.end()) return CellError::Value;
  return static_cast<double>(it - hay.begin()) + 1;
}

Res<Value> identity(Args args) {
  auto t = util::text(args, 0);
  if (failed(t)) return err(t);
  return Value::text(std::move(std::get<0>(t)));
}

}  // namespace cellwright_functions::text
