// The JSON value of the add-in side.
//
// A value is null, a boolean, a signed or unsigned 64-bit integer, a double,
// a string, an array or an object. Objects are maps sorted by key, so members
// are visited and written in ascending byte order. Integers and numbers with
// a fraction part are different kinds from the parse on.
//
// The header stays light on purpose: it is included by nearly every file of
// the engine, the scene, the UI and the helper. Everything that throws or
// needs more than the standard containers lives in the .cc files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace plv_json {

// The kinds of value, in the order of the storage's alternatives.
enum class Type : std::uint8_t {
  null,
  boolean,
  number_integer,
  number_unsigned,
  number_float,
  string,
  array,
  object,
};

class Value;
class ValueInit;
using Array = std::vector<Value>;
// The order of an object's keys: ascending bytes (unsigned), as std::less
// orders strings. The engine reads a document's members by name thousands of
// times a layout, and a key mostly differs from the node it meets in its first
// byte or two: compared here in line, without a call to memcmp per node.
struct KeyOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
  }
};
using Object = std::map<std::string, Value, KeyOrder>;

namespace detail {
// Misuse of a value (a member of a number, an index past the end) is a
// programming error and throws std::logic_error or std::out_of_range.
[[noreturn]] void throw_type_error(const char* what, Type type);
[[noreturn]] void throw_out_of_range(const char* what);
}  // namespace detail

// Walks an array's elements or an object's members (in key order). A string,
// number or boolean is a range of one (itself); null is empty.
template <bool Const>
class BasicIterator {
  using V = std::conditional_t<Const, const Value, Value>;
  using ArrayIt = std::conditional_t<Const, Array::const_iterator, Array::iterator>;
  using ObjectIt = std::conditional_t<Const, Object::const_iterator, Object::iterator>;
  enum class Kind : std::uint8_t { array, object, single };

 public:
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = V*;
  using reference = V&;

  BasicIterator() = default;
  // An iterator converts to a const iterator.
  template <bool C = Const, std::enable_if_t<C, int> = 0>
  BasicIterator(const BasicIterator<false>& other)  // NOLINT(google-explicit-constructor)
      : kind_(static_cast<Kind>(other.kind_)),
        array_(other.array_),
        object_(other.object_),
        single_(other.single_),
        pos_(other.pos_) {}

  reference operator*() const {
    switch (kind_) {
      case Kind::array:
        return *array_;
      case Kind::object:
        return object_->second;
      case Kind::single:
        break;
    }
    return *single_;
  }
  pointer operator->() const { return &**this; }

  // The member's key; only object iterators have one.
  const std::string& key() const {
    if (kind_ != Kind::object)
      detail::throw_out_of_range("key() of an iterator that is not an object's");
    return object_->first;
  }
  reference value() const { return **this; }

  BasicIterator& operator++() {
    switch (kind_) {
      case Kind::array:
        ++array_;
        break;
      case Kind::object:
        ++object_;
        break;
      case Kind::single:
        ++pos_;
        break;
    }
    return *this;
  }
  BasicIterator operator++(int) {
    BasicIterator old = *this;
    ++*this;
    return old;
  }
  BasicIterator& operator--() {
    switch (kind_) {
      case Kind::array:
        --array_;
        break;
      case Kind::object:
        --object_;
        break;
      case Kind::single:
        --pos_;
        break;
    }
    return *this;
  }
  BasicIterator operator--(int) {
    BasicIterator old = *this;
    --*this;
    return old;
  }
  BasicIterator& operator+=(difference_type n) {
    switch (kind_) {
      case Kind::array:
        array_ += n;
        break;
      case Kind::object:
        std::advance(object_, n);
        break;
      case Kind::single:
        pos_ += n;
        break;
    }
    return *this;
  }
  BasicIterator& operator-=(difference_type n) { return *this += -n; }
  friend BasicIterator operator+(BasicIterator it, difference_type n) { return it += n; }
  friend BasicIterator operator-(BasicIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const BasicIterator& a, const BasicIterator& b) {
    switch (a.kind_) {
      case Kind::array:
        return a.array_ - b.array_;
      case Kind::object:
        return std::distance(b.object_, a.object_);
      case Kind::single:
        break;
    }
    return a.pos_ - b.pos_;
  }

  friend bool operator==(const BasicIterator& a, const BasicIterator& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
      case Kind::array:
        return a.array_ == b.array_;
      case Kind::object:
        return a.object_ == b.object_;
      case Kind::single:
        break;
    }
    return a.single_ == b.single_ && a.pos_ == b.pos_;
  }

 private:
  friend class Value;
  friend class BasicIterator<!Const>;

  static BasicIterator of_array(ArrayIt it) {
    BasicIterator r;
    r.kind_ = Kind::array;
    r.array_ = it;
    return r;
  }
  static BasicIterator of_object(ObjectIt it) {
    BasicIterator r;
    r.kind_ = Kind::object;
    r.object_ = it;
    return r;
  }
  static BasicIterator of_single(V* v, difference_type pos) {
    BasicIterator r;
    r.kind_ = Kind::single;
    r.single_ = v;
    r.pos_ = pos;
    return r;
  }

  Kind kind_ = Kind::single;
  ArrayIt array_{};
  ObjectIt object_{};
  V* single_ = nullptr;
  difference_type pos_ = 0;
};

// One member seen through Value::items(): key() and value(), and a pair for
// structured bindings (`for (const auto& [key, member] : v.items())`).
template <bool Const>
class BasicItem {
  using V = std::conditional_t<Const, const Value, Value>;

 public:
  BasicItem() = default;
  BasicItem(const std::string& key, V& value) : key_(&key), value_(&value) {}
  const std::string& key() const { return *key_; }
  V& value() const { return *value_; }
  template <std::size_t I>
  decltype(auto) get() const {
    if constexpr (I == 0) {
      return key();
    } else {
      return value();
    }
  }

 private:
  const std::string* key_ = nullptr;
  V* value_ = nullptr;
};

// An object's members in key order, as items.
template <bool Const>
class BasicItems {
  using ObjectIt = std::conditional_t<Const, Object::const_iterator, Object::iterator>;

 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BasicItem<Const>;
    using difference_type = std::ptrdiff_t;
    using pointer = BasicItem<Const>*;
    using reference = BasicItem<Const>&;

    iterator() = default;
    explicit iterator(ObjectIt it) : it_(it) {}
    // The item lives in the iterator, so `auto& [k, v]` binds as well.
    reference operator*() const {
      item_ = BasicItem<Const>(it_->first, it_->second);
      return item_;
    }
    pointer operator->() const { return &**this; }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++it_;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.it_ == b.it_; }

   private:
    ObjectIt it_{};
    mutable BasicItem<Const> item_;
  };

  BasicItems(ObjectIt first, ObjectIt last) : first_(first), last_(last) {}
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(last_); }
  bool empty() const { return first_ == last_; }

 private:
  ObjectIt first_;
  ObjectIt last_;
};

class Value {
  template <class T>
  static constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

 public:
  using iterator = BasicIterator<false>;
  using const_iterator = BasicIterator<true>;
  using value_type = Value;
  using size_type = std::size_t;
  using reference = Value&;
  using const_reference = const Value&;

  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
  Value(bool b) noexcept : type_(Type::boolean) {  // NOLINT(google-explicit-constructor)
    u_.b = b;
  }
  template <class T, std::enable_if_t<kIsInteger<T>, int> = 0>
  Value(T n) noexcept {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T>) {
      type_ = Type::number_integer;
      u_.i = n;
    } else {
      type_ = Type::number_unsigned;
      u_.u = n;
    }
  }
  template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  Value(T x) noexcept : type_(Type::number_float) {  // NOLINT(google-explicit-constructor)
    u_.d = static_cast<double>(x);
  }
  Value(const char* s) : Value(std::string(s)) {}  // NOLINT(google-explicit-constructor)
  Value(std::string s) : type_(Type::string) {     // NOLINT(google-explicit-constructor)
    u_.s = new std::string(std::move(s));
  }
  Value(std::string_view s) : Value(std::string(s)) {}  // NOLINT(google-explicit-constructor)
  // From an array or object already built. Deduced, so that a braced list
  // always goes to the list constructor below and never to these.
  template <class A,
            std::enable_if_t<std::is_same_v<A, Array> || std::is_same_v<A, Object>, int> = 0>
  Value(A items) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_same_v<A, Array>) {
      u_.a = new Array(std::move(items));
      type_ = Type::array;
    } else {
      u_.o = new Object(std::move(items));
      type_ = Type::object;
    }
  }
  Value(const Value& other) : type_(other.type_), u_(other.u_) {
    if (type_ >= Type::string) copy_heap(other);
  }
  Value(Value&& other) noexcept : type_(other.type_), u_(other.u_) { other.type_ = Type::null; }
  Value& operator=(const Value& other) {
    if (this != &other) {
      Value copy(other);
      swap(copy);
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    Value moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~Value() {
    if (type_ >= Type::string) free_heap();
  }
  // An empty value of the given kind (0, false, "", [] or {}).
  explicit Value(Type type);
  // A braced list, read the way JSON literals in tests are written: an object
  // when every element is a [string, value] pair, an array otherwise, so
  // {{"a", 1}, {"b", {1, 2}}} is {"a":1,"b":[1,2]}, a nested {} is null and a
  // repeated key keeps its first value. Code builds values with
  // Value::object() and members, which says what it means; this form is for
  // documents spelled out in tests.
  Value(std::initializer_list<ValueInit> init);

  // An object, empty or from (key, value) pairs: Value::object({{"a", 1}}).
  // A repeated key keeps its first value.
  static Value object(std::initializer_list<std::pair<std::string_view, Value>> members = {});
  static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }

  Type type() const noexcept { return type_; }
  bool is_null() const noexcept { return type() == Type::null; }
  bool is_boolean() const noexcept { return type() == Type::boolean; }
  bool is_number_integer() const noexcept {
    return type() == Type::number_integer || type() == Type::number_unsigned;
  }
  bool is_number_unsigned() const noexcept { return type() == Type::number_unsigned; }
  bool is_number_float() const noexcept { return type() == Type::number_float; }
  bool is_number() const noexcept { return is_number_integer() || is_number_float(); }
  bool is_string() const noexcept { return type() == Type::string; }
  bool is_array() const noexcept { return type() == Type::array; }
  bool is_object() const noexcept { return type() == Type::object; }
  bool is_structured() const noexcept { return is_array() || is_object(); }
  bool is_primitive() const noexcept { return !is_structured(); }

  // The value as a C++ type. Numbers convert among themselves (and a boolean
  // reads as 0 or 1); a string or a boolean must be one.
  template <class T>
  T get() const {
    if constexpr (std::is_same_v<T, Value>) {
      return *this;
    } else if constexpr (std::is_same_v<T, bool>) {
      if (type_ == Type::boolean) return u_.b;
      detail::throw_type_error("a boolean", type());
    } else if constexpr (std::is_arithmetic_v<T>) {
      switch (type()) {
        case Type::number_integer:
          return static_cast<T>(u_.i);
        case Type::number_unsigned:
          return static_cast<T>(u_.u);
        case Type::number_float:
          return static_cast<T>(u_.d);
        case Type::boolean:
          return static_cast<T>(u_.b);
        default:
          detail::throw_type_error("a number", type());
      }
    } else if constexpr (std::is_same_v<T, std::string>) {
      return string_ref();
    } else {
      static_assert(kIsVector<T>, "get<T>() reads bool, numbers, std::string and vectors of those");
      T out;
      for (const Value& item : array_ref()) out.push_back(item.get<typename T::value_type>());
      return out;
    }
  }

  template <class Ref>
  Ref get_ref() const {
    static_assert(std::is_same_v<Ref, const std::string&>, "get_ref reads const std::string&");
    return string_ref();
  }
  template <class Ref>
  Ref get_ref() {
    static_assert(std::is_same_v<Ref, const std::string&> || std::is_same_v<Ref, std::string&>,
                  "get_ref reads std::string&");
    return string_ref();
  }

  // Members by key. The mutable form turns null into an object and adds a
  // null member when the key is absent; the const form gives null for an
  // absent key. Both refuse values that are not objects.
  Value& operator[](std::string_view key);
  const Value& operator[](std::string_view key) const;
  Value& operator[](const char* key) { return (*this)[std::string_view(key)]; }
  const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  Value& operator[](const std::string& key) { return (*this)[std::string_view(key)]; }
  const Value& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
  // Elements by index. The mutable form turns null into an array and grows
  // the array with nulls up to the index; the const form checks the bound.
  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  Value& operator[](I index) {
    return element(static_cast<std::size_t>(index));
  }
  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  const Value& operator[](I index) const {
    return element(static_cast<std::size_t>(index));
  }

  // Checked access: throws std::out_of_range for an absent key or index.
  Value& at(std::string_view key);
  const Value& at(std::string_view key) const;
  Value& at(std::size_t index);
  const Value& at(std::size_t index) const;

  // The member's value as T, or `fallback` when the object has no such key.
  template <class T>
  T value(std::string_view key, const T& fallback) const {
    if (const Value* v = member(key)) return v->get<T>();
    return fallback;
  }
  std::string value(std::string_view key, const char* fallback) const {
    if (const Value* v = member(key)) return v->get<std::string>();
    return fallback;
  }

  bool contains(std::string_view key) const noexcept;
  std::size_t count(std::string_view key) const noexcept { return contains(key) ? 1 : 0; }
  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;

  iterator begin() noexcept;
  iterator end() noexcept;
  const_iterator begin() const noexcept;
  const_iterator end() const noexcept;
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  // An object's members as items with key() and value(), which also bind as
  // pairs. A null value has none; any other non-object is refused.
  BasicItems<true> items() const;
  BasicItems<false> items();

  Value& front() { return *begin(); }
  const Value& front() const { return *begin(); }
  Value& back() { return *std::prev(end()); }
  const Value& back() const { return *std::prev(end()); }

  // Null: 0; array, object: members; anything else: 1.
  std::size_t size() const noexcept;
  bool empty() const noexcept;
  // Empties the value and keeps its kind.
  void clear() noexcept;

  void push_back(Value v);
  template <class... Args>
  Value& emplace_back(Args&&... args) {
    Array& a = array_for_append();
    return a.emplace_back(std::forward<Args>(args)...);
  }
  // Inserts into an array before `pos`; returns an iterator to the new element.
  iterator insert(const_iterator pos, Value v);

  // Adds a member unless the key is there; null becomes an object first.
  std::pair<iterator, bool> emplace(std::string_view key, Value v);

  std::size_t erase(std::string_view key);
  void erase(std::size_t index);
  iterator erase(const_iterator pos);
  iterator erase(const_iterator first, const_iterator last);

  // RFC 7386 merge patch: null members of `patch` delete, objects merge,
  // anything else replaces.
  void merge_patch(const Value& patch);

  void swap(Value& other) noexcept {
    std::swap(type_, other.type_);
    std::swap(u_, other.u_);
  }

  // The representation, for code that walks values itself.
  const Array* if_array() const noexcept { return type_ == Type::array ? u_.a : nullptr; }
  const Object* if_object() const noexcept { return type_ == Type::object ? u_.o : nullptr; }
  const std::string* if_string() const noexcept {
    return type_ == Type::string ? u_.s : nullptr;
  }
  Array* if_array() noexcept { return type_ == Type::array ? u_.a : nullptr; }
  Object* if_object() noexcept { return type_ == Type::object ? u_.o : nullptr; }
  std::string* if_string() noexcept { return type_ == Type::string ? u_.s : nullptr; }

  // Comparison as JSON values: numbers compare by value whatever their kind
  // (so 1 == 1.0). `plv_json::equal` keeps integers and fractions apart.
  friend bool operator==(const Value& a, const Value& b) noexcept;

 private:
  template <class T>
  struct IsVector : std::false_type {};
  template <class T, class A>
  struct IsVector<std::vector<T, A>> : std::true_type {};
  template <class T>
  static constexpr bool kIsVector = IsVector<T>::value;

  const std::string& string_ref() const;
  std::string& string_ref();
  const Array& array_ref() const;
  Value& element(std::size_t index);
  const Value& element(std::size_t index) const;
  const Value* member(std::string_view key) const;
  Array& array_for_append();

  // Replaces the value with an empty one of a structured or string kind.
  void reset_to(Type type);
  void copy_heap(const Value& other);
  void free_heap() noexcept;

  // Sixteen bytes: the kind and either the scalar or a pointer to the string,
  // array or object, which the value owns. Small values keep containers of
  // them small, and moving one never touches the heap.
  // The unsigned word comes first: `u_{}` zeroes all eight bytes, so a
  // boolean or an empty number never carries stray bits into comparisons.
  union Payload {
    std::uint64_t u;
    bool b;
    std::int64_t i;
    double d;
    std::string* s;
    Array* a;
    Object* o;
  };
  Type type_ = Type::null;
  Payload u_{};
};

// One element of a braced list given to Value: any value, or a nested list.
class ValueInit {
 public:
  ValueInit() = default;  // {} stands for null
  template <class T, std::enable_if_t<std::is_convertible_v<T&&, Value> &&
                                          !std::is_same_v<std::decay_t<T>, ValueInit>,
                                      int> = 0>
  ValueInit(T&& v) : value_(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)
  ValueInit(std::initializer_list<ValueInit> init) : value_(init) {}
  const Value& value() const { return value_; }

 private:
  Value value_;
};

inline void swap(Value& a, Value& b) noexcept { a.swap(b); }

// Writes the compact JSON text (as `plv_json::dump`), for test messages.
std::ostream& operator<<(std::ostream& os, const Value& v);

}  // namespace plv_json

template <bool Const>
struct std::tuple_size<plv_json::BasicItem<Const>> : std::integral_constant<std::size_t, 2> {};
template <bool Const>
struct std::tuple_element<0, plv_json::BasicItem<Const>> {
  using type = const std::string&;
};
template <bool Const>
struct std::tuple_element<1, plv_json::BasicItem<Const>> {
  using type = std::conditional_t<Const, const plv_json::Value, plv_json::Value>&;
};
