/*
 * Defines the JSON form of cell values, arrays, cell and range references and date systems, as
 * pairs of write and read overloads over Writer and Reader. A value is an object with its kind
 * under "t" and its content under "v". Values and arrays call each other, so nested arrays
 * recurse, and on reading the Reader's depth limit bounds that. Enum-like types are matched by
 * index in the name tables. to_text and from_text wrap the pair for a whole document.
 */
#include "cellwright_core/json/forms.h"

#include <array>
#include <cmath>
#include <optional>

namespace cellwright_core::json {

using value::Array;
using value::CellError;
using value::Kind;
using value::Value;

namespace {

// The index in this table is the tag that read_content() switches on, so the order here and its
// case numbers must change together.
constexpr std::array<std::string_view, 6> kValueTags = {"Empty", "Number", "Text",
                                                        "Bool",  "Error",  "Array"};
// The index is passed to CellError::from_byte(), so the order must follow the byte values of
// CellError.
constexpr std::array<std::string_view, 11> kErrorNames = {
    "Null", "Div0", "Value", "Ref", "Name", "Num", "NA", "GettingData", "Spill", "Calc", "Circ"};
constexpr std::array<std::string_view, 2> kDateSystems = {"D1900", "D1904"};
constexpr std::string_view kValueExpected = "adjacently tagged enum Value";

// The content of "v" once the tag is known.
bool read_content(Reader& r, std::size_t tag, Value& out) {
  switch (tag) {
    case 0:
      // Checked first because take_null() returns false without setting an error when the value is
      // something else.
      if (r.peek() != Tok::Null) return r.invalid_type("unit");
      out = Value();
      return r.take_null();
    case 1: {
      double d = 0;
      if (!r.read_f64(d)) return false;
      out = Value::number(d);
      return true;
    }
    case 2: {
      std::string s;
      if (!r.read_string(s)) return false;
      out = Value::text(std::move(s));
      return true;
    }
    case 3: {
      bool b = false;
      if (!r.read_bool(b)) return false;
      out = Value::boolean(b);
      return true;
    }
    case 4: {
      CellError e = CellError::Null;
      if (!read(r, e)) return false;
      out = Value(e);
      return true;
    }
    default: {
      Array a;
      if (!read(r, a)) return false;
      out = Value(std::move(a));
      return true;
    }
  }
}

bool read_tag(Reader& r, std::size_t& tag) { return read_unit_enum(r, kValueTags, tag); }

}  // namespace

void write(Writer& w, CellError e) { w.string(e.variant_name()); }

void write(Writer& w, const Value& v) {
  w.begin_object();
  switch (v.kind()) {
    case Kind::Empty:
      w.key("t");
      w.string("Empty");
      break;
    case Kind::Number:
      // f64() would write null, which read_content() refuses for a Number. NaN and infinity are
      // therefore stored as the Num error and come back as an error, not as a number.
      if (!std::isfinite(v.as_number())) {
        w.key("t");
        w.string("Error");
        w.key("v");
        write(w, CellError(CellError::Num));
        break;
      }
      w.key("t");
      w.string("Number");
      w.key("v");
      w.f64(v.as_number());
      break;
    case Kind::Text:
      w.key("t");
      w.string("Text");
      w.key("v");
      w.string(v.as_text());
      break;
    case Kind::Bool:
      w.key("t");
      w.string("Bool");
      w.key("v");
      w.boolean(v.as_bool());
      break;
    case Kind::Error:
      w.key("t");
      w.string("Error");
      w.key("v");
      write(w, v.as_error());
      break;
    case Kind::Array:
      w.key("t");
      w.string("Array");
      w.key("v");
      write(w, v.as_array());
      break;
  }
  w.end_object();
}

void write(Writer& w, const Array& a) {
  w.begin_object();
  w.key("rows");
  w.uint(a.rows);
  w.key("cols");
  w.uint(a.cols);
  w.key("data");
  w.begin_array();
  // Exactly rows * cols values are written. A short data vector is padded with Empty and surplus
  // values are dropped, so the counts agree with the list as read() demands.
  const std::size_t n = a.rows * a.cols;
  for (std::size_t i = 0; i < n; ++i) {
    if (i < a.data.size()) {
      write(w, a.data[i]);
    } else {
      write(w, Value());
    }
  }
  w.end_array();
  w.end_object();
}

void write(Writer& w, addr::CellRef c) {
  w.begin_object();
  w.key("row");
  w.uint(c.row);
  w.key("col");
  w.uint(c.col);
  w.end_object();
}

void write(Writer& w, const addr::RangeRef& r) {
  w.begin_object();
  w.key("start");
  write(w, r.start);
  w.key("end");
  write(w, r.end);
  w.end_object();
}

void write(Writer& w, date::DateSystem d) {
  w.string(kDateSystems[d == date::DateSystem::D1904 ? 1 : 0]);
}

bool read(Reader& r, CellError& out) {
  std::size_t i = 0;
  if (!read_unit_enum(r, kErrorNames, i)) return false;
  // The index came from kErrorNames, so the dereference relies on from_byte() accepting each of
  // its positions.
  out = *CellError::from_byte(static_cast<std::uint8_t>(i));
  return true;
}

bool read(Reader& r, Value& out) {
  const Tok t = r.peek();
  if (t == Tok::Object) {
    if (!r.enter_object()) return false;
    std::optional<std::size_t> tag;
    std::optional<std::size_t> held;  // offset of a "v" read before "t"
    bool have_v = false;
    for (;;) {
      std::string_view key;
      const int more = r.next_key(key);
      if (more < 0) return false;
      if (more == 0) break;
      if (key == "t") {
        if (tag) return r.fail("duplicate field `t`");
        std::size_t k = 0;
        if (!read_tag(r, k)) return false;
        tag = k;
        // "v" came first and was only skipped, since its type was unknown. In {"v":1,"t":"Number"}
        // held is 5 and after is 19, the closing brace: the 1 is now read as a number and reading
        // resumes at 19. Both offsets lie at the same nesting level, as rewind() requires.
        if (held) {
          const std::size_t after = r.offset();
          r.rewind(*held);
          if (!read_content(r, k, out)) return false;
          r.rewind(after);
        }
      } else if (key == "v") {
        if (have_v) return r.fail("duplicate field `v`");
        have_v = true;
        if (tag) {
          if (!read_content(r, *tag, out)) return false;
        } else {
          // mark() has to come before skip(), so that it saves the start of the value and not its
          // end.
          held = r.mark();
          if (!r.skip()) return false;
        }
      } else if (!r.skip()) {
        return false;
      }
    }
    if (!tag) return r.fail("missing field `t`");
    if (!have_v) {
      // Only Empty may leave out "v". Setting out below clears whatever the caller's value held.
      if (*tag != 0) return r.fail("missing field `v`");
      out = Value();
    }
    return r.leave_object();
  }
  if (t == Tok::Array) {
    // The compact form is a pair of tag and content, such as ["Number", 1]. A third element is
    // rejected by leave_array().
    if (!r.enter_array()) return false;
    int more = r.next_element();
    if (more < 0) return false;
    if (more == 0) return r.fail("invalid length 0, expected " + std::string(kValueExpected));
    std::size_t tag = 0;
    if (!read_tag(r, tag)) return false;
    more = r.next_element();
    if (more < 0) return false;
    if (more == 0) return r.fail("invalid length 1, expected " + std::string(kValueExpected));
    if (!read_content(r, tag, out)) return false;
    return r.leave_array();
  }
  return r.invalid_type(kValueExpected);
}

bool read(Reader& r, Array& out) {
  static constexpr FieldSpec kFields[] = {{"rows"}, {"cols"}, {"data"}};
  std::uint64_t rows = 0, cols = 0;
  std::vector<Value> data;
  const bool ok = read_struct(r, "Array", kFields, [&](std::size_t i) {
    switch (i) {
      case 0:
        return r.read_u(rows, "u64");
      case 1:
        return r.read_u(cols, "u64");
      default:
        return read_list(r, data, [](Reader& rr, Value& v) { return read(rr, v); });
    }
  });
  if (!ok) return false;
  // The counts are checked against the values read, never used to allocate.
  const bool fits = rows == 0 || cols == 0
                        ? data.empty()
                        : (cols <= data.size() / rows && rows * cols == data.size());
  // The division in the check keeps the product from wrapping. With rows and cols both 2^32, rows
  // * cols would be 0 in 64 bits and match an empty list, but 2^32 <= 0 / 2^32 is false. If either
  // count is 0, data must be empty.
  if (!fits) {
    return r.fail("invalid length " + std::to_string(data.size()) + ", expected " +
                  std::to_string(rows) + " rows of " + std::to_string(cols) + " values");
  }
  out = Array(std::move(data), static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
  return true;
}

bool read(Reader& r, addr::CellRef& out) {
  static constexpr FieldSpec kFields[] = {{"row"}, {"col"}};
  // Filled locally, so out stays unchanged when a field fails.
  addr::CellRef c;
  if (!read_struct(r, "CellRef", kFields, [&](std::size_t i) {
        return i == 0 ? r.read_u(c.row, "u32") : r.read_u(c.col, "u32");
      })) {
    return false;
  }
  out = c;
  return true;
}

bool read(Reader& r, addr::RangeRef& out) {
  static constexpr FieldSpec kFields[] = {{"start"}, {"end"}};
  addr::CellRef s, e;
  if (!read_struct(r, "RangeRef", kFields,
                   [&](std::size_t i) { return i == 0 ? read(r, s) : read(r, e); })) {
    return false;
  }
  out = addr::RangeRef(s, e);
  return true;
}

bool read(Reader& r, date::DateSystem& out) {
  std::size_t i = 0;
  if (!read_unit_enum(r, kDateSystems, i)) return false;
  out = i == 1 ? date::DateSystem::D1904 : date::DateSystem::D1900;
  return true;
}

std::string to_text(const Value& v) {
  std::string out;
  Writer w(out);
  write(w, v);
  return out;
}

bool from_text(std::string_view text, Value& out, Error* error) {
  Reader r(text);
  // finish() makes trailing text an error. out may already hold the parsed value in that case, so
  // use it only when true is returned.
  if (read(r, out) && r.finish()) return true;
  // A null error pointer means that the caller does not want the details.
  if (error) *error = r.error();
  return false;
}

}  // namespace cellwright_core::json
