/*
 * Stores a JSON value as a kind tag plus one word, which holds either a scalar or an owning
 * pointer to a heap string, array or object. The tag decides which union member may be read, so
 * each method checks or switches on the kind before touching the word. Writing through a null
 * value turns it into the container the call needs, while reading with the wrong kind throws.
 * Lookups come in three strengths: some insert, some throw, and some report a missing key quietly.
 * Changes of kind go through a temporary that is swapped in.
 */
#include "plv_json/value.h"

#include <ostream>
#include <stdexcept>

#include "plv_json/json.h"

namespace plv_json {
namespace detail {

namespace {
// The three number kinds share one name, so an error message doesn't tell a signed integer from a
// float.
const char* type_text(Type type) {
  switch (type) {
    case Type::null:
      return "null";
    case Type::boolean:
      return "boolean";
    case Type::number_integer:
    case Type::number_unsigned:
    case Type::number_float:
      return "number";
    case Type::string:
      return "string";
    case Type::array:
      return "array";
    case Type::object:
      return "object";
  }
  return "value";
}
}  // namespace

// Callers end on this call without a return, so it must never come back. The text in what carries
// its own article: "an array" with a string value gives "JSON value used as an array is string".
void throw_type_error(const char* what, Type type) {
  throw std::logic_error(std::string("JSON value used as ") + what + " is " + type_text(type));
}

// std::out_of_range derives from std::logic_error, so a handler for the latter catches both kinds
// of misuse.
void throw_out_of_range(const char* what) { throw std::out_of_range(what); }

}  // namespace detail

// Documents hold hundreds of thousands of values; keep each one small.
static_assert(sizeof(Value) == 16, "a JSON value is its kind and one word");

namespace {
// Const lookup returns a reference and can't insert, so a missing key is answered with this shared
// null.
const Value kNull;
}  // namespace

// The heap kinds get an empty container at once, so other methods can dereference the pointer
// after checking only the kind.
Value::Value(Type type) : type_(type) {
  switch (type) {
    case Type::string:
      u_.s = new std::string();
      break;
    case Type::array:
      u_.a = new Array();
      break;
    case Type::object:
      u_.o = new Object();
      break;
    case Type::number_float:
      u_.d = 0.0;
      break;
    default:
      u_.u = 0;  // false, 0
      break;
  }
}

// The new value is built before the swap, so if its allocation throws, this value is unchanged.
// The old contents leave with the temporary.
void Value::reset_to(Type type) { Value(type).swap(*this); }

// Makes a deep copy of the other value's heap part. It neither frees what this value held nor sets
// type_, so the caller has to handle both.
void Value::copy_heap(const Value& other) {
  switch (other.type_) {
    case Type::string:
      u_.s = new std::string(*other.u_.s);
      break;
    case Type::array:
      u_.a = new Array(*other.u_.a);
      break;
    case Type::object:
      u_.o = new Object(*other.u_.o);
      break;
    default:
      break;
  }
}

void Value::free_heap() noexcept {
  switch (type_) {
    case Type::string:
      delete u_.s;
      break;
    case Type::array:
      delete u_.a;
      break;
    case Type::object:
      delete u_.o;
      break;
    default:
      break;
  }
  // With the kind now null, a second call deletes nothing and the stale pointer is no longer read.
  type_ = Type::null;
}

// Decides between object and array by shape: if every element is a two-element array starting with
// a string, the list becomes an object. So {{"a", 1}, {"b", 2}} is an object and {1, 2} an array.
// An empty list has no element to disprove the shape and becomes an empty object, and a list meant
// as an array of string-led pairs becomes an object too.
Value::Value(std::initializer_list<ValueInit> init) {
  bool pairs = true;
  for (const ValueInit& e : init) {
    const Array* a = e.value().if_array();
    if (a == nullptr || a->size() != 2 || !(*a)[0].is_string()) {
      pairs = false;
      break;
    }
  }
  if (pairs) {
    Object o;
    for (const ValueInit& e : init) {
      const Array& a = *e.value().if_array();
      // A repeated key keeps its first value.
      o.emplace(a[0].string_ref(), a[1]);
    }
    Value(std::move(o)).swap(*this);
    return;
  }
  Array a;
  a.reserve(init.size());
  for (const ValueInit& e : init) a.push_back(e.value());
  Value(std::move(a)).swap(*this);
}

Value Value::object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  Object o;
  // On a repeated key the first value stays, unlike parsed text, where the later one wins.
  for (const auto& [key, value] : members) o.emplace(std::string(key), value);
  return Value(std::move(o));
}

const std::string& Value::string_ref() const {
  if (const auto* s = if_string()) return *s;
  detail::throw_type_error("a string", type());
}

std::string& Value::string_ref() {
  if (auto* s = if_string()) return *s;
  detail::throw_type_error("a string", type());
}

const Array& Value::array_ref() const {
  if (const auto* a = if_array()) return *a;
  detail::throw_type_error("an array", type());
}

// A missing key is inserted with a null value, so even a read through this overload can change the
// object. The key is copied into a string only when it has to be inserted.
Value& Value::operator[](std::string_view key) {
  if (is_null()) reset_to(Type::object);
  auto* o = if_object();
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  if (it == o->end()) it = o->emplace(std::string(key), Value()).first;
  return it->second;
}

// A missing key and a stored null look the same here. Unlike the non-const overload, this one
// throws on a null value.
const Value& Value::operator[](std::string_view key) const {
  const auto* o = if_object();
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  return it == o->end() ? kNull : it->second;
}

Value& Value::element(std::size_t index) {
  if (is_null()) reset_to(Type::array);
  auto* a = if_array();
  if (a == nullptr) detail::throw_type_error("an array", type());
  // Fills the gap with nulls: index 3 on a one-element array makes its size 4, with slots 1 to 3
  // null. Growth can move the elements, so references taken earlier may no longer hold.
  if (index >= a->size()) a->resize(index + 1);
  return (*a)[index];
}

const Value& Value::element(std::size_t index) const {
  const Array& a = array_ref();
  if (index >= a.size()) detail::throw_out_of_range("JSON array index past the end");
  return a[index];
}

// Goes through the const overload, so a missing key throws and nothing is inserted. Casting const
// away is allowed because this object is itself not const.
Value& Value::at(std::string_view key) {
  return const_cast<Value&>(static_cast<const Value&>(*this).at(key));
}

const Value& Value::at(std::string_view key) const {
  const auto* o = if_object();
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  if (it == o->end()) detail::throw_out_of_range("JSON object has no such key");
  return it->second;
}

// The const path is chosen on purpose: the non-const element would grow the array instead of
// throwing.
Value& Value::at(std::size_t index) {
  return const_cast<Value&>(static_cast<const Value&>(*this).at(index));
}

const Value& Value::at(std::size_t index) const { return element(index); }

// Returns null for a missing key, which tells it apart from a stored null, but still throws when
// the value is not an object.
const Value* Value::member(std::string_view key) const {
  const auto* o = if_object();
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

bool Value::contains(std::string_view key) const noexcept {
  const auto* o = if_object();
  return o != nullptr && o->find(key) != o->end();
}

// A value that is not an object gives its own end() rather than an error.
Value::iterator Value::find(std::string_view key) {
  if (auto* o = if_object()) return iterator::of_object(o->find(key));
  return end();
}

Value::const_iterator Value::find(std::string_view key) const {
  if (const auto* o = if_object()) return const_iterator::of_object(o->find(key));
  return end();
}

Value::iterator Value::begin() noexcept {
  if (auto* a = if_array()) return iterator::of_array(a->begin());
  if (auto* o = if_object()) return iterator::of_object(o->begin());
  return iterator::of_single(this, 0);
}

// A scalar is a range of one, from position 0 to 1, and null is an empty range, from 0 to 0. This
// agrees with size().
Value::iterator Value::end() noexcept {
  if (auto* a = if_array()) return iterator::of_array(a->end());
  if (auto* o = if_object()) return iterator::of_object(o->end());
  return iterator::of_single(this, is_null() ? 0 : 1);
}

Value::const_iterator Value::begin() const noexcept {
  if (const auto* a = if_array()) return const_iterator::of_array(a->begin());
  if (const auto* o = if_object()) return const_iterator::of_object(o->begin());
  return const_iterator::of_single(this, 0);
}

Value::const_iterator Value::end() const noexcept {
  if (const auto* a = if_array()) return const_iterator::of_array(a->end());
  if (const auto* o = if_object()) return const_iterator::of_object(o->end());
  return const_iterator::of_single(this, is_null() ? 0 : 1);
}

namespace {
// Null's members: none. Never written to, so one map serves every caller.
Object& no_members() {
  static Object none;
  return none;
}
}  // namespace

// Null counts as an object without members, while arrays and scalars throw. The result is only a
// pair of iterators into this value, so it must not outlive it.
BasicItems<true> Value::items() const {
  if (const auto* o = if_object()) return {o->begin(), o->end()};
  if (is_null()) return {no_members().cbegin(), no_members().cend()};
  detail::throw_type_error("an object", type());
}

BasicItems<false> Value::items() {
  if (auto* o = if_object()) return {o->begin(), o->end()};
  if (is_null()) return {no_members().begin(), no_members().end()};
  detail::throw_type_error("an object", type());
}

// A string counts as one value whatever its length.
std::size_t Value::size() const noexcept {
  if (const auto* a = if_array()) return a->size();
  if (const auto* o = if_object()) return o->size();
  return is_null() ? 0 : 1;
}

// An empty string is not empty here, because only null and containers without elements are.
bool Value::empty() const noexcept {
  if (const auto* a = if_array()) return a->empty();
  if (const auto* o = if_object()) return o->empty();
  return is_null();
}

// Resets the contents but keeps the kind: a number becomes zero and an array stays an array.
void Value::clear() noexcept {
  switch (type_) {
    case Type::null:
      break;
    case Type::boolean:
      u_.b = false;
      break;
    case Type::number_integer:
      u_.i = 0;
      break;
    case Type::number_unsigned:
      u_.u = 0;
      break;
    case Type::number_float:
      u_.d = 0.0;
      break;
    case Type::string:
      u_.s->clear();
      break;
    case Type::array:
      u_.a->clear();
      break;
    case Type::object:
      u_.o->clear();
      break;
  }
}

Array& Value::array_for_append() {
  if (is_null()) reset_to(Type::array);
  auto* a = if_array();
  if (a == nullptr) detail::throw_type_error("an array", type());
  return *a;
}

// The value is taken by copy or move before the array grows, so an element of this same array can
// be passed.
void Value::push_back(Value v) { array_for_append().push_back(std::move(v)); }

Value::iterator Value::insert(const_iterator pos, Value v) {
  auto* a = if_array();
  if (a == nullptr) detail::throw_type_error("an array", type());
  // Only the kind of iterator is compared, so the caller must take pos from this very array.
  if (pos.kind_ != const_iterator::Kind::array)
    detail::throw_out_of_range("insert at an iterator of another value");
  auto it = a->insert(pos.array_, std::move(v));
  return iterator::of_array(it);
}

// An existing member is left as it was and reported with false; the value passed in is then
// dropped.
std::pair<Value::iterator, bool> Value::emplace(std::string_view key, Value v) {
  if (is_null()) reset_to(Type::object);
  auto* o = if_object();
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  if (it != o->end()) return {iterator::of_object(it), false};
  return {iterator::of_object(o->emplace(std::string(key), std::move(v)).first), true};
}

// A missing key is not an error and gives 0, whereas erasing an index past the end throws.
std::size_t Value::erase(std::string_view key) {
  auto* o = if_object();
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  if (it == o->end()) return 0;
  o->erase(it);
  return 1;
}

void Value::erase(std::size_t index) {
  auto* a = if_array();
  if (a == nullptr) detail::throw_type_error("an array", type());
  if (index >= a->size()) detail::throw_out_of_range("JSON array index past the end");
  a->erase(a->begin() + static_cast<std::ptrdiff_t>(index));
}

// The iterator's kind must match the value's kind, so erasing from a scalar or null throws.
// Returns the position after the removed element; pos must not be end().
Value::iterator Value::erase(const_iterator pos) {
  if (auto* a = if_array();
      a != nullptr && pos.kind_ == const_iterator::Kind::array) {
    return iterator::of_array(a->erase(pos.array_));
  }
  if (auto* o = if_object();
      o != nullptr && pos.kind_ == const_iterator::Kind::object) {
    return iterator::of_object(o->erase(pos.object_));
  }
  detail::throw_type_error("an array or object to erase from", type());
}

Value::iterator Value::erase(const_iterator first, const_iterator last) {
  if (auto* a = if_array(); a != nullptr &&
                                            first.kind_ == const_iterator::Kind::array &&
                                            last.kind_ == const_iterator::Kind::array) {
    return iterator::of_array(a->erase(first.array_, last.array_));
  }
  if (auto* o = if_object(); o != nullptr &&
                                             first.kind_ == const_iterator::Kind::object &&
                                             last.kind_ == const_iterator::Kind::object) {
    return iterator::of_object(o->erase(first.object_, last.object_));
  }
  detail::throw_type_error("an array or object to erase from", type());
}

// Applies a JSON Merge Patch: null removes a member, an object merges member by member, and
// anything else replaces. With {"a": 1} and the patch {"a": null, "b": {"c": null, "d": 2}}, "a"
// is erased, "b" is created as null, turns into an object, ignores the removal of "c" and takes
// "d", giving {"b": {"d": 2}}. The patch should be a separate value, since it is read while this
// one changes.
void Value::merge_patch(const Value& patch) {
  const auto* members = patch.if_object();
  if (members == nullptr) {
    *this = patch;
    return;
  }
  // An array or scalar has no members to merge into, so its contents are dropped first.
  if (!is_object()) reset_to(Type::object);
  for (const auto& [key, value] : *members) {
    if (value.is_null()) {
      erase(key);
    } else {
      (*this)[key].merge_patch(value);
    }
  }
}

// Containers compare element by element through this same operator. A float NaN is unequal even to
// itself.
bool operator==(const Value& a, const Value& b) noexcept {
  const Type ta = a.type_;
  const Type tb = b.type_;
  if (ta == tb) {
    switch (ta) {
      case Type::null:
        return true;
      case Type::boolean:
        return a.u_.b == b.u_.b;
      case Type::number_integer:
        return a.u_.i == b.u_.i;
      case Type::number_unsigned:
        return a.u_.u == b.u_.u;
      case Type::number_float:
        return a.u_.d == b.u_.d;
      case Type::string:
        return *a.u_.s == *b.u_.s;
      case Type::array:
        return *a.u_.a == *b.u_.a;
      case Type::object:
        return *a.u_.o == *b.u_.o;
    }
    return false;
  }
  // Numbers of different kinds compare by value.
  auto as_double = [](const Value& v) {
    return v.type_ == Type::number_integer ? static_cast<double>(v.u_.i)
                                           : static_cast<double>(v.u_.u);
  };
  // The integer is converted to double first, so 1 equals 1.0; beyond 2^53 that conversion may
  // round.
  if (ta == Type::number_float && b.is_number_integer()) return a.u_.d == as_double(b);
  if (tb == Type::number_float && a.is_number_integer()) return as_double(a) == b.u_.d;
  if (ta == Type::number_integer && tb == Type::number_unsigned)
    return a.u_.i == static_cast<std::int64_t>(b.u_.u);
  if (ta == Type::number_unsigned && tb == Type::number_integer)
    return static_cast<std::int64_t>(a.u_.u) == b.u_.i;
  // Other mixed kinds are unequal, so true does not equal 1.
  return false;
}

// The compact text is built in full first, so the stream's number formatting, such as precision,
// does not affect it.
std::ostream& operator<<(std::ostream& os, const Value& v) { return os << dump(v); }

}  // namespace plv_json
