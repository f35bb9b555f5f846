#include "plv_json/value.h"

#include <ostream>
#include <stdexcept>

#include "plv_json/json.h"

namespace plv_json {
namespace detail {

namespace {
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

void throw_type_error(const char* what, Type type) {
  throw std::logic_error(std::string("JSON value used as ") + what + " is " + type_text(type));
}

void throw_out_of_range(const char* what) { throw std::out_of_range(what); }

}  // namespace detail

namespace {
const Value kNull;
}  // namespace

Value::Value(Type type) {
  switch (type) {
    case Type::null:
      break;
    case Type::boolean:
      data_.emplace<bool>(false);
      break;
    case Type::number_integer:
      data_.emplace<std::int64_t>(0);
      break;
    case Type::number_unsigned:
      data_.emplace<std::uint64_t>(0);
      break;
    case Type::number_float:
      data_.emplace<double>(0.0);
      break;
    case Type::string:
      data_.emplace<std::string>();
      break;
    case Type::array:
      data_.emplace<Array>();
      break;
    case Type::object:
      data_.emplace<Object>();
      break;
  }
}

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
    data_.emplace<Object>(std::move(o));
    return;
  }
  Array a;
  a.reserve(init.size());
  for (const ValueInit& e : init) a.push_back(e.value());
  data_.emplace<Array>(std::move(a));
}

Value Value::object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  Object o;
  for (const auto& [key, value] : members) o.emplace(std::string(key), value);
  return Value(std::move(o));
}

const std::string& Value::string_ref() const {
  if (const auto* s = std::get_if<std::string>(&data_)) return *s;
  detail::throw_type_error("a string", type());
}

std::string& Value::string_ref() {
  if (auto* s = std::get_if<std::string>(&data_)) return *s;
  detail::throw_type_error("a string", type());
}

const Array& Value::array_ref() const {
  if (const auto* a = std::get_if<Array>(&data_)) return *a;
  detail::throw_type_error("an array", type());
}

Value& Value::operator[](std::string_view key) {
  if (is_null()) data_.emplace<Object>();
  auto* o = std::get_if<Object>(&data_);
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  if (it == o->end()) it = o->emplace(std::string(key), Value()).first;
  return it->second;
}

const Value& Value::operator[](std::string_view key) const {
  const auto* o = std::get_if<Object>(&data_);
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  return it == o->end() ? kNull : it->second;
}

Value& Value::element(std::size_t index) {
  if (is_null()) data_.emplace<Array>();
  auto* a = std::get_if<Array>(&data_);
  if (a == nullptr) detail::throw_type_error("an array", type());
  if (index >= a->size()) a->resize(index + 1);
  return (*a)[index];
}

const Value& Value::element(std::size_t index) const {
  const Array& a = array_ref();
  if (index >= a.size()) detail::throw_out_of_range("JSON array index past the end");
  return a[index];
}

Value& Value::at(std::string_view key) {
  return const_cast<Value&>(static_cast<const Value&>(*this).at(key));
}

const Value& Value::at(std::string_view key) const {
  const auto* o = std::get_if<Object>(&data_);
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  if (it == o->end()) detail::throw_out_of_range("JSON object has no such key");
  return it->second;
}

Value& Value::at(std::size_t index) {
  return const_cast<Value&>(static_cast<const Value&>(*this).at(index));
}

const Value& Value::at(std::size_t index) const { return element(index); }

const Value* Value::member(std::string_view key) const {
  const auto* o = std::get_if<Object>(&data_);
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  return it == o->end() ? nullptr : &it->second;
}

bool Value::contains(std::string_view key) const noexcept {
  const auto* o = std::get_if<Object>(&data_);
  return o != nullptr && o->find(key) != o->end();
}

Value::iterator Value::find(std::string_view key) {
  if (auto* o = std::get_if<Object>(&data_)) return iterator::of_object(o->find(key));
  return end();
}

Value::const_iterator Value::find(std::string_view key) const {
  if (const auto* o = std::get_if<Object>(&data_)) return const_iterator::of_object(o->find(key));
  return end();
}

Value::iterator Value::begin() noexcept {
  if (auto* a = std::get_if<Array>(&data_)) return iterator::of_array(a->begin());
  if (auto* o = std::get_if<Object>(&data_)) return iterator::of_object(o->begin());
  return iterator::of_single(this, 0);
}

Value::iterator Value::end() noexcept {
  if (auto* a = std::get_if<Array>(&data_)) return iterator::of_array(a->end());
  if (auto* o = std::get_if<Object>(&data_)) return iterator::of_object(o->end());
  return iterator::of_single(this, is_null() ? 0 : 1);
}

Value::const_iterator Value::begin() const noexcept {
  if (const auto* a = std::get_if<Array>(&data_)) return const_iterator::of_array(a->begin());
  if (const auto* o = std::get_if<Object>(&data_)) return const_iterator::of_object(o->begin());
  return const_iterator::of_single(this, 0);
}

Value::const_iterator Value::end() const noexcept {
  if (const auto* a = std::get_if<Array>(&data_)) return const_iterator::of_array(a->end());
  if (const auto* o = std::get_if<Object>(&data_)) return const_iterator::of_object(o->end());
  return const_iterator::of_single(this, is_null() ? 0 : 1);
}

namespace {
// Null's members: none. Never written to, so one map serves every caller.
Object& no_members() {
  static Object none;
  return none;
}
}  // namespace

BasicItems<true> Value::items() const {
  if (const auto* o = std::get_if<Object>(&data_)) return {o->begin(), o->end()};
  if (is_null()) return {no_members().cbegin(), no_members().cend()};
  detail::throw_type_error("an object", type());
}

BasicItems<false> Value::items() {
  if (auto* o = std::get_if<Object>(&data_)) return {o->begin(), o->end()};
  if (is_null()) return {no_members().begin(), no_members().end()};
  detail::throw_type_error("an object", type());
}

std::size_t Value::size() const noexcept {
  if (const auto* a = std::get_if<Array>(&data_)) return a->size();
  if (const auto* o = std::get_if<Object>(&data_)) return o->size();
  return is_null() ? 0 : 1;
}

bool Value::empty() const noexcept {
  if (const auto* a = std::get_if<Array>(&data_)) return a->empty();
  if (const auto* o = std::get_if<Object>(&data_)) return o->empty();
  return is_null();
}

void Value::clear() noexcept {
  std::visit(
      [](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Array> ||
                      std::is_same_v<T, Object>) {
          x.clear();
        } else if constexpr (!std::is_same_v<T, std::nullptr_t>) {
          x = T{};
        }
      },
      data_);
}

Array& Value::array_for_append() {
  if (is_null()) data_.emplace<Array>();
  auto* a = std::get_if<Array>(&data_);
  if (a == nullptr) detail::throw_type_error("an array", type());
  return *a;
}

void Value::push_back(Value v) { array_for_append().push_back(std::move(v)); }

Value::iterator Value::insert(const_iterator pos, Value v) {
  auto* a = std::get_if<Array>(&data_);
  if (a == nullptr) detail::throw_type_error("an array", type());
  if (pos.kind_ != const_iterator::Kind::array)
    detail::throw_out_of_range("insert at an iterator of another value");
  auto it = a->insert(pos.array_, std::move(v));
  return iterator::of_array(it);
}

std::pair<Value::iterator, bool> Value::emplace(std::string_view key, Value v) {
  if (is_null()) data_.emplace<Object>();
  auto* o = std::get_if<Object>(&data_);
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  if (it != o->end()) return {iterator::of_object(it), false};
  return {iterator::of_object(o->emplace(std::string(key), std::move(v)).first), true};
}

std::size_t Value::erase(std::string_view key) {
  auto* o = std::get_if<Object>(&data_);
  if (o == nullptr) detail::throw_type_error("an object", type());
  auto it = o->find(key);
  if (it == o->end()) return 0;
  o->erase(it);
  return 1;
}

void Value::erase(std::size_t index) {
  auto* a = std::get_if<Array>(&data_);
  if (a == nullptr) detail::throw_type_error("an array", type());
  if (index >= a->size()) detail::throw_out_of_range("JSON array index past the end");
  a->erase(a->begin() + static_cast<std::ptrdiff_t>(index));
}

Value::iterator Value::erase(const_iterator pos) {
  if (auto* a = std::get_if<Array>(&data_);
      a != nullptr && pos.kind_ == const_iterator::Kind::array) {
    return iterator::of_array(a->erase(pos.array_));
  }
  if (auto* o = std::get_if<Object>(&data_);
      o != nullptr && pos.kind_ == const_iterator::Kind::object) {
    return iterator::of_object(o->erase(pos.object_));
  }
  detail::throw_type_error("an array or object to erase from", type());
}

Value::iterator Value::erase(const_iterator first, const_iterator last) {
  if (auto* a = std::get_if<Array>(&data_); a != nullptr &&
                                            first.kind_ == const_iterator::Kind::array &&
                                            last.kind_ == const_iterator::Kind::array) {
    return iterator::of_array(a->erase(first.array_, last.array_));
  }
  if (auto* o = std::get_if<Object>(&data_); o != nullptr &&
                                             first.kind_ == const_iterator::Kind::object &&
                                             last.kind_ == const_iterator::Kind::object) {
    return iterator::of_object(o->erase(first.object_, last.object_));
  }
  detail::throw_type_error("an array or object to erase from", type());
}

void Value::merge_patch(const Value& patch) {
  const auto* members = std::get_if<Object>(&patch.data_);
  if (members == nullptr) {
    *this = patch;
    return;
  }
  if (!is_object()) data_.emplace<Object>();
  for (const auto& [key, value] : *members) {
    if (value.is_null()) {
      erase(key);
    } else {
      (*this)[key].merge_patch(value);
    }
  }
}

bool operator==(const Value& a, const Value& b) noexcept {
  const Type ta = a.type();
  const Type tb = b.type();
  if (ta == tb) return a.data_ == b.data_;
  // Numbers of different kinds compare by value.
  auto as_double = [](const Value& v) {
    return v.type() == Type::number_integer ? static_cast<double>(std::get<std::int64_t>(v.data_))
                                            : static_cast<double>(std::get<std::uint64_t>(v.data_));
  };
  if (ta == Type::number_float && b.is_number_integer())
    return std::get<double>(a.data_) == as_double(b);
  if (tb == Type::number_float && a.is_number_integer())
    return as_double(a) == std::get<double>(b.data_);
  if (ta == Type::number_integer && tb == Type::number_unsigned) {
    return std::get<std::int64_t>(a.data_) ==
           static_cast<std::int64_t>(std::get<std::uint64_t>(b.data_));
  }
  if (ta == Type::number_unsigned && tb == Type::number_integer) {
    return static_cast<std::int64_t>(std::get<std::uint64_t>(a.data_)) ==
           std::get<std::int64_t>(b.data_);
  }
  return false;
}

std::ostream& operator<<(std::ostream& os, const Value& v) { return os << dump(v); }

}  // namespace plv_json
