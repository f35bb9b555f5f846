#pragma once
// Records described once. A record's field list names each key once, with its member and how
// it reads when missing:
//
//   template <class V>
//   void fields(V& v, Font& f) {
//     v("name", f.name);
//     v("underline", f.underline, kUnderline);    // an enumeration by its names
//     v("tint", f.tint, nullable);                // absent or null gives none
//     v("dates", f.dates, omitted_when_empty);    // left out when empty, absent reads as default
//   }
//
// read_record and write_record derive the reader and the writer from it: the writer writes the
// keys in list order; the reader takes the object form (keys in any order, unknown keys
// skipped, with read_struct's messages) or the array form of the values. Tagged unions have
// two variant forms. A std::variant names its alternatives, each a record of its own list or
// a newtype whose list is `v(payload, member)`:
//
//   template <class V>
//   void fields(V& v, CfRule& r) { v.choice(kRuleTags, r.kind); }  // {"CellIs": {...}}
//
// A record whose enumeration member is the tag names the payload of each value that has one;
// the other values are written as their bare names:
//
//   template <class V>
//   void fields(V& v, TrendlineKind& k) {
//     v.tagged(kTrendKinds, k.type);             // "Linear"
//     v.when(Type::Polynomial, k.order);         // {"Polynomial": 3}
//   }
//
// How a value reads and writes follows its type (Form below): booleans, integers of a fixed
// width ("u8" .. "u64", "i16"), floats (a required number that is not finite is written as 0,
// an optional one as null), strings, optionals (null), vectors (arrays), pairs (a tuple of
// size 2), fixed arrays ("an array of length N"), maps keyed by unsigned numbers (keys in
// quotes) and, for every other type, the `read(Reader&, T&)` and `write(Writer&, const T&)`
// found by argument-dependent lookup. A field may name its own form instead: an array of
// names for an enumeration, or an object with `read(Reader&, M&)` and `write(Writer&, const
// M&)`; a form for T also serves a member of type std::optional<T>.

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/json.h"

namespace cellwright_core::json {

// ---------------------------------------------------------------------------------------
// Options of a field

struct NullableField {};
struct DefaultedField {};
struct OmittedField {};
struct PayloadField {};
// Absent from the object gives none; the array form must hold it.
inline constexpr NullableField nullable{};
// Absent gives the record's default, in both forms.
inline constexpr DefaultedField defaulted{};
// Like defaulted, and the writer leaves the key out while the value is empty (none, no
// elements, false, or an enumeration's first value).
inline constexpr OmittedField omitted_when_empty{};
// In place of a key: the member is the whole payload of a newtype alternative.
inline constexpr PayloadField payload{};

// ---------------------------------------------------------------------------------------
// Forms of values

template <class T>
struct Form;

namespace fields_detail {

template <class T>
struct IsNames : std::false_type {};
template <std::size_t N>
struct IsNames<std::array<std::string_view, N>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
inline constexpr bool kIsOption =
    std::is_same_v<T, NullableField> || std::is_same_v<T, DefaultedField> ||
    std::is_same_v<T, OmittedField>;

// The types that are not records: they read and write by the functions that
// argument-dependent lookup finds (the record readers of the types' own namespaces and the
// shared forms of cellwright_core::json).
template <class T>
bool read_by_lookup(Reader& r, T& x) {
  return read(r, x);
}
template <class T>
void write_by_lookup(Writer& w, const T& x) {
  write(w, x);
}

}  // namespace fields_detail

// The fallback: the functions beside the type.
template <class T>
struct Form {
  static bool read(Reader& r, T& x) { return fields_detail::read_by_lookup(r, x); }
  static void write(Writer& w, const T& x) { fields_detail::write_by_lookup(w, x); }
};

template <>
struct Form<bool> {
  static bool read(Reader& r, bool& x) { return r.read_bool(x); }
  static void write(Writer& w, bool x) { w.boolean(x); }
};

template <class T>
requires std::unsigned_integral<T> &&(!std::same_as<T, bool>)struct Form<T> {
  static constexpr std::string_view kName = sizeof(T) == 1   ? "u8"
                                            : sizeof(T) == 2 ? "u16"
                                            : sizeof(T) == 4 ? "u32"
                                                             : "u64";
  static bool read(Reader& r, T& x) { return r.read_u(x, kName); }
  static void write(Writer& w, T x) { w.uint(x); }
};

template <>
struct Form<std::int16_t> {
  static bool read(Reader& r, std::int16_t& x) {
    std::int64_t v = 0;
    if (!r.read_int(v, -32768, 32767, "i16")) return false;
    x = static_cast<std::int16_t>(v);
    return true;
  }
  static void write(Writer& w, std::int16_t x) { w.sint(x); }
};

// A number that is not finite would make the file unreadable: 0 stands for it.
template <>
struct Form<float> {
  static bool read(Reader& r, float& x) { return r.read_f32(x); }
  static void write(Writer& w, float x) { w.f32(std::isfinite(x) ? x : 0.0f); }
};
template <>
struct Form<double> {
  static bool read(Reader& r, double& x) { return r.read_f64(x); }
  static void write(Writer& w, double x) { w.f64(std::isfinite(x) ? x : 0.0); }
};

template <>
struct Form<std::string> {
  static bool read(Reader& r, std::string& x) { return r.read_string(x); }
  static void write(Writer& w, const std::string& x) { w.string(x); }
};

// Null is none; an optional number that is not finite is written as null.
template <class T>
struct Form<std::optional<T>> {
  static bool read(Reader& r, std::optional<T>& x) {
    return read_with(r, x, [](Reader& rr, T& v) { return Form<T>::read(rr, v); });
  }
  static void write(Writer& w, const std::optional<T>& x) {
    write_with(w, x, [](Writer& ww, const T& v) { Form<T>::write(ww, v); });
  }
  template <class Fn>
  static bool read_with(Reader& r, std::optional<T>& x, Fn&& read_one) {
    if (r.peek() == Tok::Null) {
      x.reset();
      return r.take_null();
    }
    T v{};
    if (!read_one(r, v)) return false;
    x = std::move(v);
    return true;
  }
  template <class Fn>
  static void write_with(Writer& w, const std::optional<T>& x, Fn&& write_one) {
    if constexpr (std::is_floating_point_v<T>) {
      if (x && !std::isfinite(*x)) {
        w.null();
        return;
      }
    }
    if (x) {
      write_one(w, *x);
    } else {
      w.null();
    }
  }
};

template <class T>
struct Form<std::vector<T>> {
  static bool read(Reader& r, std::vector<T>& x) {
    return read_list(r, x, [](Reader& rr, T& v) { return Form<T>::read(rr, v); });
  }
  static void write(Writer& w, const std::vector<T>& x) {
    w.begin_array();
    for (const T& v : x) Form<T>::write(w, v);
    w.end_array();
  }
};

template <class A, class B>
struct Form<std::pair<A, B>> {
  static bool read(Reader& r, std::pair<A, B>& x) {
    return read_pair(
        r, [&](Reader& rr) { return Form<A>::read(rr, x.first); },
        [&](Reader& rr) { return Form<B>::read(rr, x.second); });
  }
  static void write(Writer& w, const std::pair<A, B>& x) {
    w.begin_array();
    Form<A>::write(w, x.first);
    Form<B>::write(w, x.second);
    w.end_array();
  }
};

template <class T, std::size_t N>
struct Form<std::array<T, N>> {
  static bool read(Reader& r, std::array<T, N>& x) {
    const std::string expected = "an array of length " + std::to_string(N);
    if (r.peek() != Tok::Array) return r.invalid_type(expected);
    if (!r.enter_array()) return false;
    for (std::size_t k = 0; k < N; ++k) {
      const int more = r.next_element();
      if (more < 0) return false;
      if (more == 0)
        return r.fail("invalid length " + std::to_string(k) + ", expected " + expected);
      if (!Form<T>::read(r, x[k])) return false;
    }
    return r.leave_array();
  }
  static void write(Writer& w, const std::array<T, N>& x) {
    w.begin_array();
    for (const T& v : x) Form<T>::write(w, v);
    w.end_array();
  }
};

// An object read entry by entry: fn(key) reads the value of each key. The key is a view that
// stays valid until the value is read.
template <class Fn>
bool read_entries(Reader& r, Fn&& fn) {
  if (r.peek() != Tok::Object) return r.invalid_type("a map");
  if (!r.enter_object()) return false;
  for (;;) {
    std::string_view key;
    const int more = r.next_key(key);
    if (more < 0) return false;
    if (more == 0) break;
    if (!fn(key)) return false;
  }
  return r.leave_object();
}

// An object keyed by numbers of type K in quotes: fn(number) reads each value.
template <class K, class Fn>
requires std::unsigned_integral<K>
bool read_numbered_entries(Reader& r, Fn&& fn) {
  return read_entries(r, [&](std::string_view key) {
    std::uint64_t n = 0;
    if (!parse_number_key(r, key, std::numeric_limits<K>::max(), Form<K>::kName, n)) return false;
    return fn(static_cast<K>(n));
  });
}

// {"12": value, ...} in key order; of two entries for one key the later wins.
template <class K, class T>
requires std::unsigned_integral<K>
struct Form<std::map<K, T>> {
  static bool read(Reader& r, std::map<K, T>& x) {
    std::map<K, T> m;
    if (!read_numbered_entries<K>(r, [&](K n) {
          T v{};
          if (!Form<T>::read(r, v)) return false;
          m.insert_or_assign(n, std::move(v));
          return true;
        })) {
      return false;
    }
    x = std::move(m);
    return true;
  }
  static void write(Writer& w, const std::map<K, T>& x) {
    w.begin_object();
    for (const auto& [k, v] : x) {
      w.key(std::to_string(k));
      Form<T>::write(w, v);
    }
    w.end_object();
  }
};

// An enumeration by the names of its members, in member order.
template <std::size_t N>
struct EnumNames {
  const std::array<std::string_view, N>& names;
  template <class E>
  requires std::is_enum_v<E>
  bool read(Reader& r, E& x) const {
    std::size_t i = 0;
    if (!read_unit_enum(r, names, i)) return false;
    x = static_cast<E>(i);
    return true;
  }
  template <class E>
  requires std::is_enum_v<E>
  void write(Writer& w, E x) const { w.string(names[static_cast<std::size_t>(x)]); }
};
template <std::size_t N>
EnumNames<N> enum_names(const std::array<std::string_view, N>& names) {
  return EnumNames<N>{names};
}

// ---------------------------------------------------------------------------------------
// The visitors

namespace fields_detail {

struct NoForm {};

// The form a field names among its options, or NoForm.
inline NoForm form_of() { return {}; }
template <class O, class... Rest>
decltype(auto) form_of(const O& o, const Rest&... rest) {
  if constexpr (kIsOption<O>) {
    return form_of(rest...);
  } else if constexpr (IsNames<O>::value) {
    return enum_names(o);
  } else {
    return (o);
  }
}

template <class... O>
constexpr Need need_of() {
  if constexpr ((std::is_same_v<O, NullableField> || ...)) return Need::Nullable;
  if constexpr ((std::is_same_v<O, DefaultedField> || ...) ||
                (std::is_same_v<O, OmittedField> || ...)) {
    return Need::Default;
  }
  return Need::Required;
}

template <class M, class F>
bool read_member(Reader& r, M& m, const F& form) {
  if constexpr (std::is_same_v<F, NoForm>) {
    return Form<M>::read(r, m);
  } else if constexpr (requires { form.read(r, m); }) {
    return form.read(r, m);
  } else {
    static_assert(IsOptional<M>::value, "the field's form does not fit its member");
    using T = typename M::value_type;
    return Form<M>::read_with(r, m, [&](Reader& rr, T& v) { return form.read(rr, v); });
  }
}

template <class M, class F>
void write_member(Writer& w, const M& m, const F& form) {
  if constexpr (std::is_same_v<F, NoForm>) {
    Form<M>::write(w, m);
  } else if constexpr (requires { form.write(w, m); }) {
    form.write(w, m);
  } else {
    static_assert(IsOptional<M>::value, "the field's form does not fit its member");
    using T = typename M::value_type;
    Form<M>::write_with(w, m, [&](Writer& ww, const T& v) { form.write(ww, v); });
  }
}

template <class M>
bool is_empty(const M& m) {
  if constexpr (IsOptional<M>::value) {
    return !m.has_value();
  } else if constexpr (std::is_same_v<M, bool>) {
    return !m;
  } else if constexpr (std::is_enum_v<M>) {
    return m == M{};  // an enumeration is empty at its first value, its default
  } else {
    return m.empty();
  }
}

// What a record's list holds: its keys and their needs, a newtype payload, a choice of
// alternatives or a tag with the payloads of some of its values.
struct Shape {
  template <class T>
  explicit Shape(T& rec);
  std::array<FieldSpec, 64> specs{};
  std::size_t count = 0;
  bool newtype = false;
  bool choice = false;
  bool tagged = false;
  std::span<const FieldSpec> keys() const { return {specs.data(), count}; }
};

// Three visitors take every list: one learns its shape, one reads, one writes.
struct ShapeOf {
  explicit ShapeOf(Shape& s) : shape(s) {}
  Shape& shape;
  template <class M, class... O>
  void operator()(std::string_view key, M&, const O&...) {
    shape.specs[shape.count++] = FieldSpec{key, need_of<O...>()};
  }
  template <class M, class... O>
  void operator()(PayloadField, M&, const O&...) {
    shape.newtype = true;
  }
  template <class Var, std::size_t N>
  void choice(const std::array<std::string_view, N>&, Var&) {
    shape.choice = true;
  }
  template <class E, std::size_t N>
  void tagged(const std::array<std::string_view, N>&, E&) {
    shape.tagged = true;
  }
  template <class E, class M, class... O>
  void when(E, M&, const O&...) {}
};

template <class T>
Shape::Shape(T& rec) {
  ShapeOf v(*this);
  fields(v, rec);
}

// Worked out once for each record type, from the first record read or written.
template <class T>
const Shape& shape_of(T& rec) {
  static const Shape shape(rec);
  return shape;
}

// Alternative `index` of the variant, default-constructed, handed to fn.
template <class Var, class Fn, std::size_t... I>
bool with_alternative(Var& var, std::size_t index, Fn&& fn, std::index_sequence<I...>) {
  bool ok = false;
  static_cast<void>(((index == I ? (ok = fn(var.template emplace<I>()), true) : false) || ...));
  return ok;
}

template <class T>
bool read_keyed(Reader& r, std::string_view name, const Shape& shape, T& rec, bool variant);

// Reads the keyed field at `index` or the payload; a choice whole; a tag and then the payload
// of its value, if it has one (finish_tagged closes it).
struct Read {
  Read(Reader& reader, std::string_view record, std::size_t i)
      : r(reader), name(record), index(i) {}
  Reader& r;
  std::string_view name;
  std::size_t index;
  std::size_t at = 0;
  bool ok = false;
  std::size_t tag = 0;
  bool has_payload = false;
  bool tag_ok = false;
  bool data = false;

  template <class M, class... O>
  void operator()(std::string_view, M& m, const O&... o) {
    if (at++ == index) ok = read_member(r, m, form_of(o...));
  }
  template <class M, class... O>
  void operator()(PayloadField, M& m, const O&... o) {
    ok = read_member(r, m, form_of(o...));
  }

  template <class... A, std::size_t N>
  void choice(const std::array<std::string_view, N>& tags, std::variant<A...>& var) {
    static_assert(N == sizeof...(A), "a name for each alternative");
    if (!read_variant_tag(r, tags, tag, has_payload)) return;
    ok = with_alternative(
        var, tag,
        [&](auto& alt) {
          const Shape& shape = shape_of(alt);
          if (!has_payload) {
            return r.fail(shape.newtype ? "invalid type: unit variant, expected newtype variant"
                                        : "invalid type: unit variant, expected struct variant");
          }
          bool read_ok;
          if (shape.newtype) {
            Read v(r, name, 0);
            fields(v, alt);
            read_ok = v.ok;
          } else {
            const std::string alt_name = std::string(name) + "::" + std::string(tags[tag]);
            read_ok = read_keyed(r, alt_name, shape, alt, true);
          }
          return read_ok && finish_variant(r);
        },
        std::index_sequence_for<A...>{});
  }

  template <class E, std::size_t N>
  void tagged(const std::array<std::string_view, N>& names, E& e) {
    tag_ok = read_variant_tag(r, names, tag, has_payload);
    if (tag_ok) e = static_cast<E>(tag);
  }
  template <class E, class M, class... O>
  void when(E value, M& m, const O&... o) {
    if (!tag_ok || static_cast<std::size_t>(value) != tag) return;
    data = true;
    ok = has_payload ? read_member(r, m, form_of(o...))
                     : r.fail("invalid type: unit variant, expected newtype variant");
  }
  bool finish_tagged() {
    if (!tag_ok) return false;
    if (!data) {
      if (!has_payload) return true;
      ok = read_unit_payload(r);
    } else if (!has_payload) {
      return false;
    }
    return ok && finish_variant(r);
  }
};

template <class T>
bool read_keyed(Reader& r, std::string_view name, const Shape& shape, T& rec, bool variant) {
  return read_struct(
      r, name, shape.keys(),
      [&](std::size_t i) {
        Read v(r, name, i);
        fields(v, rec);
        return v.ok;
      },
      variant);
}

template <class T>
void write_fields(Writer& w, const T& rec);

// Writes the keyed fields, the payload, a choice's {tag: payload}, or a tagged value's
// {name: payload} (a value without payload is left to write_fields, as its bare name).
struct Write {
  explicit Write(Writer& writer) : w(writer) {}
  Writer& w;
  std::size_t tag = 0;
  std::string_view name;
  bool wrote = false;

  template <class M, class... O>
  void operator()(std::string_view key, const M& m, const O&... o) {
    if constexpr ((std::is_same_v<O, OmittedField> || ...)) {
      if (is_empty(m)) return;
    }
    w.key(key);
    write_member(w, m, form_of(o...));
  }
  template <class M, class... O>
  void operator()(PayloadField, const M& m, const O&... o) {
    write_member(w, m, form_of(o...));
  }
  template <class... A, std::size_t N>
  void choice(const std::array<std::string_view, N>& tags, const std::variant<A...>& var) {
    w.key(tags[var.index()]);
    std::visit([&](const auto& alt) { write_fields(w, alt); }, var);
  }
  template <class E, std::size_t N>
  void tagged(const std::array<std::string_view, N>& names, const E& e) {
    tag = static_cast<std::size_t>(e);
    name = names[tag];
  }
  template <class E, class M, class... O>
  void when(E value, const M& m, const O&... o) {
    if (static_cast<std::size_t>(value) != tag) return;
    w.begin_object();
    w.key(name);
    write_member(w, m, form_of(o...));
    w.end_object();
    wrote = true;
  }
};

// The record's object, the bare payload of a newtype, or a tagged value.
template <class T>
void write_fields(Writer& w, const T& rec) {
  // The list takes the record by reference to serve the reader as well; the writer only
  // reads through it.
  T& r = const_cast<T&>(rec);
  const Shape& shape = shape_of(r);
  const bool object = !shape.newtype && !shape.tagged;
  if (object) w.begin_object();
  Write v(w);
  fields(v, r);
  if (object) w.end_object();
  if (shape.tagged && !v.wrote) w.string(v.name);
}

}  // namespace fields_detail

// Reads the record into `rec`, which holds its defaults beforehand. `name` is the record's
// type in the messages ("struct Font"); a choice's alternatives are "{name}::{tag}".
template <class T>
bool read_fields(Reader& r, std::string_view name, T& rec) {
  const fields_detail::Shape& shape = fields_detail::shape_of(rec);
  if (!shape.choice && !shape.tagged) return fields_detail::read_keyed(r, name, shape, rec, false);
  fields_detail::Read v(r, name, 0);
  fields(v, rec);
  return shape.tagged ? v.finish_tagged() : v.ok;
}

// Reads a fresh record and moves it to `out` once the whole record has read.
template <class T>
bool read_record(Reader& r, std::string_view name, T& out) {
  T rec{};
  if (!read_fields(r, name, rec)) return false;
  out = std::move(rec);
  return true;
}

template <class T>
void write_record(Writer& w, const T& rec) {
  fields_detail::write_fields(w, rec);
}

}  // namespace cellwright_core::json
