/*
 * Supplies the information, logical and web functions, CHOOSE, HYPERLINK and the fixed answers of
 * the cube functions, and lists them in specs(). The simple tests look at one value through
 * first(). AND, OR and XOR share logicals(), which gathers truth values under different rules for
 * cells and typed arguments, and over_logicals(), which turns an error or an empty list into a
 * result. IF, IFS, IFERROR, IFNA, SWITCH and CHOOSE are split in two: a selector that picks from a
 * list of values, and a wrapper that runs it through drive(), once or once per element. No state
 * is kept between calls.
 */
#include "cellwright_functions/info.h"

#include <cmath>

#include "cellwright_core/compare.h"

namespace cellwright_functions::info {
namespace {

using cellwright_core::date::DateSystem;
using cellwright_core::value::Array;
using cellwright_core::value::Kind;
using util::finish;
using util::Res;

Value yes(bool b) { return Value::boolean(b); }

Value is_blank(Args a, Ctx&) { return yes(first(a).is_empty()); }
Value is_err(Args a, Ctx&) {
  Value v = first(a);
  // Together with is_na this splits the errors in two: any error makes exactly one of the two
  // tests TRUE.
  return yes(v.is_error() && !(v.as_error() == CellError::NA));
}
Value is_error(Args a, Ctx&) { return yes(first(a).is_error()); }
Value is_na(Args a, Ctx&) {
  Value v = first(a);
  // The kind is tested first, so as_error() is asked only of a value that is an error.
  return yes(v.is_error() && v.as_error() == CellError::NA);
}
Value is_number(Args a, Ctx&) { return yes(first(a).is_number()); }
Value is_text(Args a, Ctx&) { return yes(first(a).is_text()); }
// A plain negation, so blanks, numbers, logicals and errors all count as not being text.
Value is_nontext(Args a, Ctx&) { return yes(!first(a).is_text()); }
Value is_logical(Args a, Ctx&) { return yes(first(a).is_bool()); }
Value is_even(Args a, Ctx&) {
  // Unlike the other tests, ISEVEN and ISODD can fail: parity() refuses logicals and values it
  // can't read as a number, and that error becomes the result.
  auto p = parity(a);
  if (util::failed(p)) return finish(std::get<1>(p));
  return yes(std::get<0>(p) == 0);
}
Value is_odd(Args a, Ctx&) {
  auto p = parity(a);
  if (util::failed(p)) return finish(std::get<1>(p));
  return yes(std::get<0>(p) == 1);
}

// Maps a value's kind to the code that TYPE returns. An empty value counts as a number.
double type_code(const Value& v) {
  switch (v.kind()) {
    case Kind::Empty:
    case Kind::Number:
      return 1;
    case Kind::Text:
      return 2;
    case Kind::Bool:
      return 4;
    case Kind::Error:
      return 16;
    case Kind::Array:
      return 64;
  }
  return 1;
}

Value type_fn(Args a, Ctx&) {
  if (a.empty()) return finish(Value::number(1));
  const Arg& x = a[0];
  // A one-cell array that came from a reference stands for the cell, so TYPE reports what the cell
  // holds. The same 1 by 1 array typed in the formula has from_ref unset and falls through to the
  // code 64.
  if (x.from_ref && x.value.is_array() && x.value.as_array().rows == 1 && x.value.as_array().cols == 1) {
    const auto& d = x.value.as_array().data;
    // The storage can hold fewer elements than the dimensions promise; a missing element gets 1,
    // the same code as an empty one.
    return finish(Value::number(d.empty() ? 1 : type_code(d.front())));
  }
  return finish(Value::number(type_code(x.value)));
}

// A value that is not an error has no number, and the answer for it is itself the #N/A error.
Value error_type(Args a, Ctx&) {
  Value v = first(a);
  if (!v.is_error()) return finish(CellError::NA);
  return finish(Value::number(v.as_error().order_number()));
}

// Serves NA() and all the cube functions. The arguments are not looked at, so an error passed to a
// cube function still comes back as #N/A.
Value na(Args, Ctx&) { return finish(CellError::NA); }
Value not_available(Args, Ctx&) { return finish(CellError::Value); }

// Only numbers, logicals and errors keep their meaning. Text gives 0 even when it looks like a
// number: N("12") is 0, not 12.
Value n_fn(Args a, Ctx&) {
  Value v = first(a);
  switch (v.kind()) {
    case Kind::Number:
      return finish(v);
    case Kind::Bool:
      return finish(Value::number(v.as_bool() ? 1 : 0));
    case Kind::Error:
      return finish(v);
    default:
      return finish(Value::number(0));
  }
}

Value info_fn(Args a, Ctx&) {
  auto t = util::text(a, 0);
  if (util::failed(t)) return finish(std::get<1>(t));
  std::string s = std::get<0>(t);
  // Lowers ASCII capitals in place, 'A' (65) to 'a' (97), so that "System" and "SYSTEM" match the
  // lower-case names below. Other characters stay as they are.
  for (auto& c : s) {
    if (c >= 'A' && c <= 'Z') c += 32;
  }
  // The answers are constants and do not depend on the machine. A name that is not in this list
  // ends in #VALUE!.
  if (s == "directory") return finish(Value::text("/"));
  if (s == "numfile") return finish(Value::number(1));
  if (s == "origin") return finish(Value::text("$A:$A$1"));
  if (s == "osversion") return finish(Value::text("Spreadsheet editor"));
  if (s == "recalc") return finish(Value::text("Automatic"));
  if (s == "release") return finish(Value::text("16.0"));
  if (s == "system") return finish(Value::text("pcdos"));
  return finish(CellError::Value);
}

// The common frame of AND, OR and XOR. decide sees a list with at least one entry and no errors,
// so the lambdas below need no checks of their own.
template <typename F>
Value over_logicals(Args a, F decide) {
  // The whole list is gathered before any decision, so an error wins over an early answer:
  // AND(FALSE, #N/A) gives #N/A, not FALSE.
  auto l = logicals(a);
  if (util::failed(l)) return finish(std::get<1>(l));
  const auto& xs = std::get<0>(l);
  // Happens when each argument was passed over, for example a range that holds only text.
  if (xs.empty()) return finish(CellError::Value);
  return finish(yes(decide(xs)));
}

Value and_fn(Args a, Ctx&) {
  return over_logicals(a, [](const std::vector<bool>& xs) {
    for (bool x : xs) {
      if (!x) return false;
    }
    return true;
  });
}
Value or_fn(Args a, Ctx&) {
  return over_logicals(a, [](const std::vector<bool>& xs) {
    for (bool x : xs) {
      if (x) return true;
    }
    return false;
  });
}
Value xor_fn(Args a, Ctx&) {
  return over_logicals(a, [](const std::vector<bool>& xs) {
    std::size_t n = 0;
    for (bool x : xs) n += x ? 1 : 0;
    // Parity of the TRUE count: three TRUE values give 3 % 2 = 1 and so TRUE, two give FALSE.
    return n % 2 == 1;
  });
}
Value not_fn(Args a, Ctx&) {
  auto b = first(a).to_bool();
  if (!b) return finish(b.error());
  return finish(yes(!*b));
}
Value true_fn(Args, Ctx&) { return finish(yes(true)); }
Value false_fn(Args, Ctx&) { return finish(yes(false)); }

// These two tell drive() which argument positions decide the outcome. For IF, IFERROR, IFNA,
// SWITCH and CHOOSE that is the first; for IFS it is each condition, at positions 0, 2, 4 and so
// on.
bool first_only(std::size_t k) { return k == 0; }
bool even_positions(std::size_t k) { return k % 2 == 0; }

Value if_row(Args a, Ctx&) { return finish(drive(a, first_only, if_fn)); }
Value ifs_row(Args a, Ctx&) {
  // Conditions and results must come in pairs. Without this check ifs() would just ignore a last
  // condition that has no result.
  if (a.size() % 2 == 1) return finish(CellError::NA);
  return finish(drive(a, even_positions, ifs));
}
Value iferror_row(Args a, Ctx&) { return finish(drive(a, first_only, iferror)); }
Value ifna_row(Args a, Ctx&) { return finish(drive(a, first_only, ifna)); }
Value switch_row(Args a, Ctx&) { return finish(drive(a, first_only, switch_fn)); }
Value choose_row(Args a, Ctx&) { return finish(drive(a, first_only, choose)); }

Value hyperlink(Args a, Ctx&) {
  // A friendly name counts as given when it has a value or is a reference. HYPERLINK(link, A1)
  // with A1 empty therefore shows 0, while an empty slot typed after the comma falls back to the
  // link.
  if (a.size() == 2 && (!a[1].value.is_empty() || a[1].from_ref)) {
    Value v = a[1].value.scalar();
    return finish(v.is_empty() ? Value::number(0) : v);
  }
  return finish(first(a));
}

Value encode_url(Args a, Ctx&) {
  auto t = util::text(a, 0);
  if (util::failed(t)) return finish(std::get<1>(t));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Works on bytes, not characters: the UTF-8 letter é, bytes C3 and A9, becomes %C3%A9. The bytes
  // must be unsigned, or those above 127 would be negative and c >> 4 would index outside kHex.
  for (unsigned char c : std::get<0>(t)) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first, then the low four: a space is 0x20, so it is written as %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return finish(Value::text(std::move(out)));
}

// Builds a spec by field name, so it doesn't depend on the order of the members. The mask is a
// single number here and becomes a list with one entry, whatever the number of arguments.
FunctionSpec row(const char* name, const char* signature, std::size_t min, std::size_t max,
                 std::uint8_t mask, Category cat, const char* description, Func f) {
  FunctionSpec s;
  s.name = name;
  s.scalar = {mask};
  s.signature = signature;
  s.description = description;
  s.min_args = min;
  s.max_args = max;
  s.func = f;
  s.category = cat;
  return s;
}

}  // namespace

// Gives Empty for a call without arguments, so callers can test the result without checking the
// size.
Value first(Args args) { return args.empty() ? Value() : args[0].value.scalar(); }

// Returns 0 for even and 1 for odd, from the whole part of the number: 3.7 is cut to 3 and gives
// 1. Logicals are refused with #VALUE! before the conversion could turn them into numbers.
Res<double> parity(Args args) {
  Value v = first(args);
  if (v.is_bool()) return CellError::Value;
  auto c = v.to_number_in(DateSystem::D1900);
  if (!c) return c.error();
  // The sign is dropped first because fmod keeps it: fmod(-3, 2) is -1, which is_odd would not
  // recognise as 1.
  double m = std::fabs(*c);
  // The limit is 2 to the power 53. Above it neighbouring doubles are at least 2 apart, so the
  // last digit of a whole number is no longer held exactly. The limit itself still passes.
  if (m > 9007199254740992.0) return CellError::Num;
  return std::fmod(std::trunc(m), 2.0);
}

Res<std::vector<bool>> logicals(Args args) {
  std::vector<bool> out;
  // The rule for cells and array elements: numbers and logicals count, an error stops the
  // gathering, and text and blanks are passed over.
  auto element = [&](const Value& v) -> util::Status {
    switch (v.kind()) {
      case Kind::Number:
        out.push_back(v.as_number() != 0);
        return {};
      case Kind::Bool:
        out.push_back(v.as_bool());
        return {};
      case Kind::Error:
        return v.as_error();
      default:
        return {};
    }
  };
  for (const auto& a : args) {
    const Value& v = a.value;
    if (v.is_array()) {
      for (const auto& e : v.as_array().data) {
        PLV_TRY(element(e.scalar()));
      }
      continue;
    }
    // A single referenced cell follows the rule for ranges, so the text "TRUE" in a cell is
    // ignored, while the same text typed into the call goes on to to_bool() below.
    if (a.from_ref || v.is_number() || v.is_bool() || v.is_error()) {
      PLV_TRY(element(v));
      continue;
    }
    // Excel passes over a typed empty text, as over a text in a range, and
    // over a typed text that reads as a number: AND("0",TRUE) is TRUE.
    if (v.is_text() && (v.as_text().empty() || v.to_number_in(cellwright_core::date::DateSystem::D1900))) {
      continue;
    }
    auto b = v.to_bool();  // typed text and Empty
    if (!b) return b.error();
    out.push_back(*b);
  }
  return out;
}

// Runs a selector over the arguments. If no deciding argument is an array, it runs once on the
// values as they are, so IF(TRUE, A1:A3) hands back the whole range. Otherwise it runs once per
// position and the results form an array.
Value drive(Args args, const std::function<bool(std::size_t)>& lifted, const Select& select) {
  bool any = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (lifted(k) && args[k].value.is_array()) {
      any = true;
      break;
    }
  }
  if (!any) {
    std::vector<Value> values;
    values.reserve(args.size());
    for (const auto& a : args) values.push_back(a.value);
    auto r = select(values);
    if (util::failed(r)) return Value(std::get<1>(r));
    Value v = std::get<0>(std::move(r));
    // An empty result becomes 0 here. In the array case below, empty elements are kept as they
    // are.
    return v.is_empty() ? Value::number(0) : v;
  }
  std::size_t rows = 1, cols = 1;
  // The result takes the largest row and column counts among all array arguments, not only the
  // deciding ones: a 3 by 1 condition with a 1 by 4 value gives 3 by 4.
  for (const auto& a : args) {
    if (!a.value.is_array()) continue;
    rows = std::max(rows, a.value.as_array().rows);
    cols = std::max(cols, a.value.as_array().cols);
  }
  // Dividing instead of multiplying keeps the test from overflowing. cols starts at 1, so there is
  // no division by zero.
  if (rows > util::kMaxElements / cols) return Value(CellError::Num);
  std::vector<Value> results;
  results.reserve(rows * cols);
  std::vector<Value> values(args.size());
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      for (std::size_t k = 0; k < args.size(); ++k) {
        values[k] = args[k].value.is_array() ? args[k].value.as_array().get_broadcast(i, j) : args[k].value;
      }
      auto r = select(values);
      if (util::failed(r)) {
        // An error fills only its own position; the other positions are still worked out.
        results.push_back(Value(std::get<1>(r)));
        continue;
      }
      Value v = std::get<0>(std::move(r));
      // One position can hold only one value, so an array picked here is reduced to its first
      // element.
      if (v.is_array()) {
        const auto& d = v.as_array().data;
        v = d.empty() ? Value() : d.front();
      }
      results.push_back(std::move(v));
    }
  }
  if (results.size() != rows * cols) return Value(CellError::Calc);
  return Value(Array(std::move(results), rows, cols));
}

// A result that was left out defaults to the logical itself: without a third argument a false
// condition gives FALSE.
Res<Value> if_fn(const std::vector<Value>& v) {
  Value cond = v.empty() ? Value() : v[0];
  auto b = cond.to_bool();
  if (!b) return b.error();
  if (*b) return v.size() > 1 ? v[1] : Value::boolean(true);
  return v.size() > 2 ? v[2] : Value::boolean(false);
}

Res<Value> ifs(const std::vector<Value>& v) {
  // Stops at the first true condition, so an error in a later one has no effect, while a condition
  // before it that can't be read as a logical ends the search with its error. The bound i + 1
  // keeps the result within the list.
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    auto b = v[i].to_bool();
    if (!b) return b.error();
    if (*b) return v[i + 1];
  }
  return CellError::NA;
}

Res<Value> iferror(const std::vector<Value>& v) {
  if (v.empty()) return CellError::Value;
  if (v[0].is_error()) return v.size() > 1 ? v[1] : Value();
  return v[0];
}

Res<Value> ifna(const std::vector<Value>& v) {
  if (v.empty()) return CellError::Value;
  // Only #N/A is replaced; any other error is returned unchanged below.
  if (v[0].is_error() && v[0].as_error() == CellError::NA) return v.size() > 1 ? v[1] : Value();
  return v[0];
}

namespace {
// Compares within one kind, except that a blank equals 0 and the empty text. Logicals match only
// logicals, so SWITCH(TRUE, 1, ...) does not take the 1 as a match. An error or an array matches
// nothing.
bool switch_matches(const Value& e, const Value& c) {
  switch (e.kind()) {
    case Kind::Empty:
      return c.is_empty() || (c.is_number() && c.as_number() == 0) || (c.is_text() && c.as_text().empty());
    case Kind::Number:
      return (c.is_empty() && e.as_number() == 0) || (c.is_number() && c.as_number() == e.as_number());
    case Kind::Text:
      return (c.is_empty() && e.as_text().empty()) ||
             (c.is_text() && cellwright_core::value::compare_text(e.as_text(), c.as_text()) == 0);
    case Kind::Bool:
      return c.is_bool() && c.as_bool() == e.as_bool();
    default:
      return false;
  }
}
}  // namespace

Res<Value> switch_fn(const std::vector<Value>& v) {
  if (v.empty()) return CellError::Value;
  const Value& e = v[0];
  if (e.is_error()) return e.as_error();
  std::size_t i = 1;
  while (i < v.size()) {
    // A last entry without a partner is the default. In SWITCH(2, 1, "a", "b") the list has four
    // entries: 1 fails at i = 1, then i = 3 is the last one and "b" is returned.
    if (i + 1 == v.size()) return v[i];  // the default
    if (v[i].is_error()) return v[i].as_error();
    if (switch_matches(e, v[i])) return v[i + 1];
    i += 2;
  }
  return CellError::NA;
}

Res<Value> choose(const std::vector<Value>& v) {
  Value idx = v.empty() ? Value() : v[0];
  auto c = idx.to_number_in(DateSystem::D1900);
  if (!c) return c.error();
  double t = std::trunc(*c);
  // v[0] is the index itself, so the choices run from 1 to size - 1: CHOOSE(2.9, "a", "b") is cut
  // to 2 and gives "b", while 3 is refused. The negated test also catches NaN, so the cast below
  // gets a valid position.
  if (!(t >= 1) || t >= static_cast<double>(v.size())) return CellError::Value;
  return v[static_cast<std::size_t>(t)];
}

std::vector<FunctionSpec> specs() {
  using C = Category;
  constexpr auto any = kUnbounded;
  // The number after the two counts is the mask. The functions that walk through arrays
  // themselves, such as AND and those run by drive(), have 0.
  return {
      row("ISBLANK", "ISBLANK(value)", 1, 1, 1, C::Information, "TRUE when the value refers to an empty cell.", is_blank),
      row("ISERR", "ISERR(value)", 1, 1, 1, C::Information, "TRUE when the value is any error other than #N/A.", is_err),
      row("ISERROR", "ISERROR(value)", 1, 1, 1, C::Information, "TRUE when the value is any error.", is_error),
      row("ISNA", "ISNA(value)", 1, 1, 1, C::Information, "TRUE when the value is the #N/A error.", is_na),
      row("ISNUMBER", "ISNUMBER(value)", 1, 1, 1, C::Information, "TRUE when the value is a number.", is_number),
      row("ISTEXT", "ISTEXT(value)", 1, 1, 1, C::Information, "TRUE when the value is text.", is_text),
      row("ISNONTEXT", "ISNONTEXT(value)", 1, 1, 1, C::Information, "TRUE when the value is anything other than text.", is_nontext),
      row("ISLOGICAL", "ISLOGICAL(value)", 1, 1, 1, C::Information, "TRUE when the value is TRUE or FALSE.", is_logical),
      row("ISEVEN", "ISEVEN(number)", 1, 1, 1, C::Information, "TRUE when the integer part of a number is even.", is_even),
      row("ISODD", "ISODD(number)", 1, 1, 1, C::Information, "TRUE when the integer part of a number is odd.", is_odd),
      row("TYPE", "TYPE(value)", 1, 1, 0, C::Information, "Returns a code for the kind of value: 1 number, 2 text, 4 logical, 16 error, 64 array.", type_fn),
      row("ERROR.TYPE", "ERROR.TYPE(error_val)", 1, 1, 1, C::Information, "Returns the number identifying an error value, or #N/A if it is not an error.", error_type),
      row("NA", "NA()", 0, 0, 1, C::Information, "Returns the #N/A error value.", na),
      row("N", "N(value)", 1, 1, 0, C::Information, "Converts a value to a number: numbers stay, TRUE is 1, everything else is 0.", n_fn),
      row("INFO", "INFO(type_text)", 1, 1, 1, C::Information, "Returns information about the operating environment.", info_fn),
      row("AND", "AND(logical1, [logical2], ...)", 1, any, 0, C::Logical, "TRUE when every argument is TRUE.", and_fn),
      row("OR", "OR(logical1, [logical2], ...)", 1, any, 0, C::Logical, "TRUE when at least one argument is TRUE.", or_fn),
      row("XOR", "XOR(logical1, [logical2], ...)", 1, any, 0, C::Logical, "TRUE when an odd number of arguments are TRUE.", xor_fn),
      row("NOT", "NOT(logical)", 1, 1, 1, C::Logical, "Reverses a logical value.", not_fn),
      row("TRUE", "TRUE()", 0, 0, 1, C::Logical, "Returns the logical value TRUE.", true_fn),
      row("FALSE", "FALSE()", 0, 0, 1, C::Logical, "Returns the logical value FALSE.", false_fn),
      row("IF", "IF(logical_test, [value_if_true], [value_if_false])", 2, 3, 0, C::Logical, "Returns one value when a condition is TRUE and another when it is FALSE.", if_row),
      row("IFS", "IFS(logical_test1, value_if_true1, ...)", 2, any, 0, C::Logical, "Returns the value paired with the first condition that is TRUE.", ifs_row),
      row("IFERROR", "IFERROR(value, value_if_error)", 2, 2, 0, C::Logical, "Returns a fallback when the value is an error, otherwise the value.", iferror_row),
      row("IFNA", "IFNA(value, value_if_na)", 2, 2, 0, C::Logical, "Returns a fallback when the value is #N/A, otherwise the value.", ifna_row),
      row("SWITCH", "SWITCH(expression, value1, result1, [default_or_value2, result2], ...)", 3, any, 0, C::Logical, "Compares an expression with a list of values and returns the result paired with the first match.", switch_row),
      row("CHOOSE", "CHOOSE(index_num, value1, [value2], ...)", 2, any, 0, C::Lookup, "Picks a value from the list by its position.", choose_row),
      row("HYPERLINK", "HYPERLINK(link_location, [friendly_name])", 1, 2, 1, C::Information, "Creates a link; the cell shows the friendly name, or the link itself.", hyperlink),
      row("ENCODEURL", "ENCODEURL(text)", 1, 1, 1, C::Web, "Percent-encodes text for use in a URL.", encode_url),
      row("WEBSERVICE", "WEBSERVICE(url)", 1, 1, 1, C::Web, "Fetches data from a web service (not available; returns #VALUE!).", not_available),
      row("FILTERXML", "FILTERXML(xml, xpath)", 2, 2, 1, C::Web, "Extracts data from XML with an XPath (not available; returns #VALUE!).", not_available),
      row("CUBEKPIMEMBER", "CUBEKPIMEMBER(connection, kpi_name, kpi_property, [caption])", 3, 4, 0, C::Cube, "Returns a key performance indicator property from a cube (no cube connections; #N/A).", na),
      row("CUBEMEMBER", "CUBEMEMBER(connection, member_expression, [caption])", 2, 3, 0, C::Cube, "Returns a member or tuple from a cube (no cube connections; #N/A).", na),
      row("CUBEMEMBERPROPERTY", "CUBEMEMBERPROPERTY(connection, member_expression, property)", 3, 3, 0, C::Cube, "Returns a property of a cube member (no cube connections; #N/A).", na),
      row("CUBERANKEDMEMBER", "CUBERANKEDMEMBER(connection, set_expression, rank, [caption])", 3, 4, 0, C::Cube, "Returns the nth member of a cube set (no cube connections; #N/A).", na),
      row("CUBESET", "CUBESET(connection, set_expression, [caption], [sort_order], [sort_by])", 2, 5, 0, C::Cube, "Defines a set of cube members (no cube connections; #N/A).", na),
      row("CUBESETCOUNT", "CUBESETCOUNT(set)", 1, 1, 0, C::Cube, "Counts the items in a cube set (no cube connections; #N/A).", na),
      row("CUBEVALUE", "CUBEVALUE(connection, [member_expression1], ...)", 1, any, 0, C::Cube, "Returns an aggregated value from a cube (no cube connections; #N/A).", na),
  };
}

}  // namespace cellwright_functions::info
