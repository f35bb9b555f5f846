#pragma once
// The JSON text of the native workbook file: a pull reader that reports where the text went
// wrong (line and column) and a pretty writer with a fixed layout (two spaces of indent,
// shortest round-trip numbers). Record readers and writers of the spreadsheet types drive
// them; the helpers at the end hold the rules every record shares (object and array forms,
// required and defaulted keys, names of enumerations).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cellwright_core::json {

// Objects and arrays nested deeper than this fail with "recursion limit exceeded".
inline constexpr int kMaxDepth = 128;

struct Error {
  std::string message;
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // bytes since the line's start
  // "{message} at line {line} column {column}"; the message alone when there is no position.
  std::string text() const;
  bool has_position = true;
};

// The byte at which the text's arrays and objects first nest deeper than `max_depth`, or
// none: a check before handing a text to a parser that recurses. Brackets inside strings do
// not count; the text need not be valid JSON.
std::optional<std::size_t> too_deep_at(std::string_view text, std::size_t max_depth);

// ---------------------------------------------------------------------------------------
// Writer

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next value of the open object.
  void key(std::string_view k);

  void null();
  void boolean(bool b);
  void uint(std::uint64_t n);
  void sint(std::int64_t n);
  // Shortest text that reads back to the same value; whole numbers keep ".0". A value that
  // is not finite has no JSON form and is written as null.
  void f64(double x);
  // Shortest text that reads back to the same 32-bit value (0.7f is 0.7).
  void f32(float x);
  void string(std::string_view s);

 private:
  void before_value();
  void newline_indent(std::size_t depth);
  std::string& out_;
  std::vector<bool> any_;  // per open container: it already holds a value
  bool after_key_ = false;
};

// Text of a double as the writer puts it ("64.0", "0.1", "1e+300"); "null" when not finite.
std::string format_f64(double x);
std::string format_f32(float x);

// ---------------------------------------------------------------------------------------
// Reader

// What the next value is, told by its first byte.
enum class Tok : std::uint8_t { Eof, Null, True, False, Number, String, Object, Array, Other };

class Reader {
 public:
  explicit Reader(std::string_view text, int max_depth = kMaxDepth);

  bool ok() const { return !failed_; }
  const Error& error() const { return error_; }

  // Fails the read at the end of what was consumed (or, for fail_peek, at the next byte).
  // Only the first failure is kept. Both return false.
  bool fail(std::string message);
  bool fail_peek(std::string message);

  // The next value's kind, after white space (and the ":" after a key).
  Tok peek();
  // Fails with "invalid type: {found}, expected {expected}", consuming the scalar found the
  // way the position rules want (an object or array is not entered).
  bool invalid_type(std::string_view expected);
  bool invalid_value(std::string_view found, std::string_view expected);

  bool read_bool(bool& out);
  // Integers within [0, max] (or [min, max]); `expected` names the width ("u32", "i16").
  bool read_uint(std::uint64_t& out, std::uint64_t max, std::string_view expected);
  bool read_int(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expected);
  template <class T>
  bool read_u(T& out, std::string_view expected) {
    std::uint64_t v = 0;
    if (!read_uint(v, static_cast<std::uint64_t>(static_cast<T>(-1)), expected)) return false;
    out = static_cast<T>(v);
    return true;
  }
  // Any JSON number, whole or fractional.
  bool read_f64(double& out, std::string_view expected = "f64");
  bool read_f32(float& out);
  bool read_string(std::string& out);
  // A view that stays valid until the next read.
  bool read_string_view(std::string_view& out);
  // Consumes a null if one comes next; true when it did.
  bool take_null();
  // Reads and drops any value.
  bool skip();

  // Objects: call after peek() gave Object. next_key gives 1 with the key, 0 at the closing
  // brace (left for leave_object), -1 on failure. The key's value is read next.
  bool enter_object();
  int next_key(std::string_view& key);
  bool leave_object();
  // Arrays: next_element gives 1 when an element follows, 0 at "]", -1 on failure.
  bool enter_array();
  int next_element();
  // The closing "]" of a fixed-length form; more elements fail with "trailing characters".
  bool leave_array();
  // The "}" right after the one key of a tagged choice; anything else is "expected value".
  bool close_single_key_object();

  // Offsets for reading a value later: mark() before it, skip() it, then rewind(mark) reads
  // it again with the same positions; resume(end) continues after it.
  std::size_t mark();
  void rewind(std::size_t offset);

  // Only white space may follow the document.
  bool finish();

  // Byte offset of the next unread byte.
  std::size_t offset() const { return pos_; }

 private:
  struct Number {
    enum Kind : std::uint8_t { U, I, F } kind = U;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
  };
  void skip_ws();
  bool colon_if_pending();
  bool parse_number(Number& n);
  bool parse_string(std::string_view& out, bool keep);
  bool parse_ident(std::string_view rest);
  bool skip_container();
  std::string describe(const Number& n) const;
  void set_error(std::string message, std::size_t offset);

  std::string_view text_;
  std::size_t pos_ = 0;
  int max_depth_;
  int depth_ = 0;
  bool pending_colon_ = false;
  bool failed_ = false;
  Error error_;
  std::vector<std::uint8_t> first_;  // per open container: nothing read yet
  std::string scratch_;
};

// ---------------------------------------------------------------------------------------
// Shared record rules

// serde-style lists of names: "`A`", "`A` or `B`", "one of `A`, `B`, `C`".
std::string expected_names(std::span<const std::string_view> names);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

// How a field of a record reads when it is missing.
enum class Need : std::uint8_t {
  Required,  // "missing field"; the array form must hold it
  Nullable,  // absent from an object gives none; the array form must hold it
  Default,   // absent gives the record's default, in both forms
};

struct FieldSpec {
  std::string_view key;
  Need need = Need::Required;
};

// Reads a record in its object or array form. `name` is the record's type ("Sheet"); `read`
// reads the value of field i into the record (which holds its defaults beforehand).
// The expected texts are "struct {name}" and "struct {name} with {n} elements"; `variant`
// switches them to "struct variant {name}" for the payload of a tagged choice.
template <class Fn>
bool read_struct(Reader& r, std::string_view name, std::span<const FieldSpec> fields, Fn&& read,
                 bool variant = false);

// The name of an enumeration member without data: a string, or an object whose one key is the
// name and whose value is null. Gives the member's position.
bool read_unit_enum(Reader& r, std::span<const std::string_view> names, std::size_t& out);

// The tag of a choice whose members may carry data. In object form (`payload` true) the
// member's value is read next and finish_variant closes the object; a bare string gives
// `payload` false.
bool read_variant_tag(Reader& r, std::span<const std::string_view> names, std::size_t& out,
                      bool& payload);
bool finish_variant(Reader& r);
// The null value of a member without data given in object form.
bool read_unit_payload(Reader& r);

// Lists: every element by `read_one(r, element)`.
template <class T, class Fn>
bool read_list(Reader& r, std::vector<T>& out, Fn&& read_one) {
  if (r.peek() != Tok::Array) return r.invalid_type("a sequence");
  if (!r.enter_array()) return false;
  out.clear();
  for (;;) {
    const int more = r.next_element();
    if (more < 0) return false;
    if (more == 0) break;
    T item{};
    if (!read_one(r, item)) return false;
    out.push_back(std::move(item));
  }
  return r.leave_array();
}

bool read_string_list(Reader& r, std::vector<std::string>& out);

// A two-element array ("a tuple of size 2").
template <class A, class B>
bool read_pair(Reader& r, A&& first, B&& second) {
  if (r.peek() != Tok::Array) return r.invalid_type("a tuple of size 2");
  if (!r.enter_array()) return false;
  int more = r.next_element();
  if (more < 0) return false;
  if (more == 0) return r.fail("invalid length 0, expected a tuple of size 2");
  if (!first(r)) return false;
  more = r.next_element();
  if (more < 0) return false;
  if (more == 0) return r.fail("invalid length 1, expected a tuple of size 2");
  if (!second(r)) return false;
  return r.leave_array();
}

// Keys of number-keyed maps: a decimal unsigned number in quotes.
bool parse_number_key(Reader& r, std::string_view key, std::uint64_t max, std::string_view expected,
                      std::uint64_t& out);

// ---------------------------------------------------------------------------------------

// read_struct with its callback behind a plain function pointer: one body serves every record.
bool read_struct_with(Reader& r, std::string_view name, std::span<const FieldSpec> fields,
                      bool (*read)(void* context, std::size_t i), void* context, bool variant);

template <class Fn>
bool read_struct(Reader& r, std::string_view name, std::span<const FieldSpec> fields, Fn&& read,
                 bool variant) {
  using F = std::remove_reference_t<Fn>;
  return read_struct_with(
      r, name, fields,
      [](void* context, std::size_t i) -> bool { return (*static_cast<F*>(context))(i); },
      const_cast<void*>(static_cast<const void*>(&read)), variant);
}

}  // namespace cellwright_core::json
