// Delimiter matching and the functions that cut texts at delimiters:
// TEXTBEFORE, TEXTAFTER and TEXTSPLIT.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "text_functions.h"
#include "text_internal.h"

namespace cellwright_functions::text {

using namespace detail;

namespace {

// Folding works character by character, so the result keeps the input's length and offsets found
// in the folded text are valid in the original one.
Chars folded(const Chars& c) {
  Chars out(c.size());
  std::transform(c.begin(), c.end(), out.begin(), fold_char);
  return out;
}

// False for an empty list and for a list of empty texts alike. The splitting code asks this first,
// because find_matches reads such a list as a match at every position.
bool any_non_empty(const Delimiters& d) {
  return std::any_of(d.begin(), d.end(), [](const Chars& x) { return !x.empty(); });
}

// An optional argument counts as given when it holds a value or was written
// as a reference (an empty cell is given, a bare comma is not).
bool given(Args args, std::size_t i) {
  return i < args.size() && (!args[i].value.is_empty() || args[i].from_ref);
}

// An omitted argument takes its default like an absent one; an empty cell
// given by reference still reads as 0.
Res<std::int64_t> int_or(Args args, std::size_t i, std::int64_t fallback) {
  if (!given(args, i)) return fallback;
  return util::integer(args, i);
}

// The instance number rounds down, as Excel's does: -1.6 is the second match
// from the end, 1.6 the first.
Res<std::int64_t> instance_or(Args args, std::size_t i, std::int64_t fallback) {
  if (!given(args, i)) return fallback;
  auto n = util::num(args, i);
  if (failed(n)) return err(n);
  // Flooring happens here because util::integer truncates toward zero and would turn -1.6 into -1.
  const double x = std::floor(std::get<0>(n));
  if (!std::isfinite(x) || std::fabs(x) > 9007199254740992.0) return CellError::Num;
  return static_cast<std::int64_t>(x);
}


}  // namespace

// Each element of an array is a delimiter of its own, and a single value is wrapped as an array of
// one. The first element that fails to convert to text ends the call with its error; empty texts
// stay in the list.
Res<Delimiters> delimiters(const Value& arg) {
  Delimiters out;
  const auto elements = util::as_array(arg);
  for (const auto& e : elements->data) {
    auto t = e.to_text();
    if (!t) return t.error();
    out.push_back(to_chars(*t));
  }
  return out;
}

// Returns half-open ranges that do not overlap, in ascending order for both directions. The
// direction only decides which of several overlapping candidates wins: for "aaa" and the delimiter
// "aa", the forward search gives {0, 2} and the backward one {1, 3}.
std::vector<Match> find_matches(const Chars& text_in, const Delimiters& delims_in, bool ignore_case,
                                bool backward) {
  const Chars text = ignore_case ? folded(text_in) : text_in;
  Delimiters delims;
  for (const auto& d : delims_in) {
    if (!d.empty()) delims.push_back(ignore_case ? folded(d) : d);
  }
  const std::size_t n = text.size();
  std::vector<Match> out;
  // Without a usable delimiter, each gap is a match of length zero: "abc" gives positions 0, 1, 2
  // and 3. The first match then puts nothing before it and the whole text after it.
  if (delims.empty()) {
    for (std::size_t p = 0; p <= n; ++p) out.push_back({p, p});
    return out;
  }
  // The longest delimiter that occurs at [from, from + len) in the text.
  auto longest_at = [&](std::size_t p, bool ending) -> std::size_t {
    std::size_t best = 0;
    for (const auto& d : delims) {
      if (d.size() <= best) continue;
      // The size test must come before the subtraction below, which would wrap around for a
      // delimiter longer than the p characters available.
      if (ending ? d.size() > p : p + d.size() > n) continue;
      const std::size_t from = ending ? p - d.size() : p;
      if (std::equal(d.begin(), d.end(), text.begin() + static_cast<std::ptrdiff_t>(from))) best = d.size();
    }
    return best;
  };
  if (!backward) {
    for (std::size_t p = 0; p < n;) {
      const std::size_t len = longest_at(p, false);
      if (len == 0) {
        ++p;
        continue;
      }
      out.push_back({p, p + len});
      // Jumping past the whole match keeps matches apart; len is above zero here, so the loop
      // moves on.
      p += len;
    }
    return out;
  }
  for (std::size_t e = n; e > 0;) {
    const std::size_t len = longest_at(e, true);
    if (len == 0) {
      --e;
      continue;
    }
    out.push_back({e - len, e});
    e -= len;
  }
  // Matches were collected from the end, while callers index them from the front of the text.
  std::reverse(out.begin(), out.end());
  return out;
}

// Cuts at n matches into n + 1 pieces, so neighbouring delimiters leave an empty piece between
// them: "a,,b" gives "a", "" and "b". An empty text gives one empty piece, so the result has at
// least one element.
std::vector<Chars> split_by(const Chars& text, const Delimiters& delims, bool ignore_case) {
  if (!any_non_empty(delims)) return {text};
  std::vector<Chars> pieces;
  std::size_t from = 0;
  for (const Match& m : find_matches(text, delims, ignore_case, false)) {
    pieces.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(from),
                        text.begin() + static_cast<std::ptrdiff_t>(m.start));
    from = m.end;
  }
  pieces.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(from), text.end());
  return pieces;
}

Res<Value> text_before_after(Args args, bool before) {
  auto t = util::text(args, 0);
  if (failed(t)) return err(t);
  const Chars text = to_chars(std::get<0>(t));
  const std::size_t n = text.size();
  auto d = delimiters(args[1].value);
  if (failed(d)) return err(d);
  auto inst = instance_or(args, 2, 1);
  if (failed(inst)) return err(inst);
  auto mode = int_or(args, 3, 0);
  if (failed(mode)) return err(mode);
  auto me = util::opt_bool(args, 4, false);
  if (failed(me)) return err(me);
  const std::int64_t instance = std::get<0>(inst);
  const std::int64_t match_mode = std::get<0>(mode);
  if (instance == 0 || (match_mode != 0 && match_mode != 1)) return CellError::Value;
  const auto magnitude = static_cast<std::size_t>(std::llabs(instance));
  // This limit is checked before any search, so the if_not_found argument does not apply to it:
  // instance 3 of the text "ab" is an error even with a fallback given. An empty text still allows
  // instance 1 or -1.
  if (magnitude > std::max<std::size_t>(n, 1)) return CellError::Value;
  auto matches = find_matches(text, std::get<0>(d), match_mode == 1, instance < 0);
  // The far edge of the text counts as one more match of length zero: the end for a positive
  // instance, the start for a negative one. For "abc" with the delimiter "-", {3, 3} is added, so
  // the text before it is "abc" and the text after it is empty.
  if (std::get<0>(me)) {
    if (instance > 0 && (matches.empty() || matches.back().start != n)) matches.push_back({n, n});
    if (instance < 0 && (matches.empty() || matches.front().start != 0)) {
      matches.insert(matches.begin(), Match{0, 0});
    }
  }
  if (matches.size() < magnitude) {
    if (given(args, 5)) return args[5].value.scalar();
    return CellError::NA;
  }
  // The size check above keeps both indexes in range. With three matches, instance -1 picks index
  // 2.
  const Match& m = instance > 0 ? matches[magnitude - 1] : matches[matches.size() - magnitude];
  if (before) return Value::text(to_utf8(text.data(), text.data() + m.start));
  return Value::text(to_utf8(text.data() + m.end, text.data() + n));
}

namespace fn {

Value textbefore(Args args, Ctx&) { return done(text_before_after(args, true)); }
Value textafter(Args args, Ctx&) { return done(text_before_after(args, false)); }

Value textsplit(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  Delimiters cols, rows;
  if (given(args, 1)) {
    auto d = delimiters(args[1].value);
    if (failed(d)) return done(err(d));
    cols = std::move(std::get<0>(d));
  }
  if (given(args, 2)) {
    auto d = delimiters(args[2].value);
    if (failed(d)) return done(err(d));
    rows = std::move(std::get<0>(d));
  }
  if (!any_non_empty(cols) && !any_non_empty(rows)) return done(CellError::Value);
  auto ig = util::opt_bool(args, 3, false);
  if (failed(ig)) return done(err(ig));
  const bool ignore_empty = std::get<0>(ig);
  auto mode = int_or(args, 4, 0);
  if (failed(mode)) return done(err(mode));
  if (std::get<0>(mode) != 0 && std::get<0>(mode) != 1) return done(CellError::Value);
  const bool ic = std::get<0>(mode) == 1;
  const Value pad = given(args, 5) ? args[5].value.scalar() : Value(CellError::NA);

  std::vector<std::vector<Chars>> kept;
  // Rows are cut first and each is then cut into columns, so a column match cannot reach across a
  // row delimiter.
  for (const Chars& row : split_by(to_chars(std::get<0>(t)), rows, ic)) {
    if (ignore_empty && row.empty()) continue;
    auto pieces = split_by(row, cols, ic);
    if (ignore_empty) {
      std::erase_if(pieces, [](const Chars& p) { return p.empty(); });
      // A row made up of column delimiters alone is not empty itself, but loses all its pieces
      // here and is dropped too.
      if (pieces.empty()) continue;
    }
    kept.push_back(std::move(pieces));
  }
  // Only ignore_empty can lead here, since split_by returns at least one piece.
  if (kept.empty()) return done(CellError::Calc);
  std::size_t width = 1;
  for (const auto& r : kept) width = std::max(width, r.size());
  // Dividing avoids an overflow in the product, and a grid that is too large is refused before
  // memory is reserved.
  if (kept.size() > util::kMaxElements / width) return done(CellError::Num);
  std::vector<Value> cells;
  cells.reserve(kept.size() * width);
  for (const auto& r : kept) {
    for (const auto& p : r) cells.push_back(Value::text(to_utf8(p)));
    // Short rows are filled up so that the row-major list is a full rectangle: "a,b;c" becomes a,
    // b, c and the pad value.
    for (std::size_t i = r.size(); i < width; ++i) cells.push_back(pad);
  }
  return done(util::array_val(kept.size(), width, std::move(cells)));
}

}  // namespace fn
}  // namespace cellwright_functions::text
