#pragma once
// The result of everything that can fail: Result<T, E> holds the value or
// the error that stopped it, Status (Result<void, E>) says "done" or holds the
// error, and PLV_TRY passes an error on to the caller. Both are [[nodiscard]]:
// a result left unread is a failure ignored.
//
// Result<T, E> is a std::variant<T, E> with names (alternative 0 the value,
// 1 the error), so the standard variant tools keep working on it; it is built
// from a T or an E as the variant is. Where T and E are the same type a plain
// one is the value and an error is made with `fail`.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace plv_base {

template <class T, class E>
class Result;

namespace detail {
template <class R>
struct is_result : std::false_type {};
template <class T, class E>
struct is_result<Result<T, E>> : std::true_type {};
}  // namespace detail

// An error on its way out: what `fail` makes and what PLV_TRY returns. It
// becomes any Result whose error it can build, and any other type the error
// converts to (a function whose failures are plain values, such as a cell's
// error or an answer object).
template <class E>
struct Err {
  E error;

  template <class R>
  requires(!detail::is_result<R>::value && std::is_convertible_v<E&&, R>) operator R() && {
    return std::move(error);
  }
};

template <class E>
Err<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Result : public std::variant<T, E> {
  using Base = std::variant<T, E>;

 public:
  using value_type = T;
  using error_type = E;

  using Base::Base;
  Result() = default;
  Result(const Base& b) : Base(b) {}
  Result(Base&& b) : Base(std::move(b)) {}
  // Where the value and the error share a type, a plain one is the value.
  Result(const T& v) requires std::is_same_v<T, E> : Base(std::in_place_index<0>, v) {}
  Result(T&& v) requires std::is_same_v<T, E> : Base(std::in_place_index<0>, std::move(v)) {}
  template <class E2>
  requires std::is_constructible_v<E, E2&&> Result(Err<E2>&& e)
      : Base(std::in_place_index<1>, std::move(e.error)) {}

  bool ok() const noexcept { return this->index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & { return std::get<0>(base()); }
  const T& value() const& { return std::get<0>(base()); }
  T&& value() && { return std::get<0>(std::move(base())); }
  E& error() & { return std::get<1>(base()); }
  const E& error() const& { return std::get<1>(base()); }
  E&& error() && { return std::get<1>(std::move(base())); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The value, or `fallback` when this holds an error.
  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  Base& base() { return *this; }
  const Base& base() const { return *this; }
};

// Done, or the error that stopped it.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;  // done
  template <class U>
  requires(std::is_constructible_v<E, U&&> && !std::is_same_v<std::decay_t<U>, Result> &&
           !detail::is_result<std::decay_t<U>>::value) Result(U&& error)
      : error_(std::in_place, std::forward<U>(error)) {}
  template <class E2>
  requires std::is_constructible_v<E, E2&&> Result(Err<E2>&& e)
      : error_(std::in_place, std::move(e.error)) {}

  bool ok() const noexcept { return !error_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }

  E& error() & { return *error_; }
  const E& error() const& { return *error_; }
  E&& error() && { return std::move(*error_); }

 private:
  std::optional<E> error_;
};

// "Done or error" with the error as a message.
using Status = Result<void, std::string>;

// The error a result holds, none when it holds a value or says done: a
// result compared with an expected outcome in one step ("no error", or this
// message).
template <class T, class E>
std::optional<E> error_of(const Result<T, E>& r) {
  if (r.ok()) return std::nullopt;
  return r.error();
}

namespace detail {

template <class T, class E>
bool try_ok(const std::variant<T, E>& r) {
  return r.index() == 0;
}
template <class E>
bool try_ok(const Result<void, E>& r) {
  return r.ok();
}
template <class T, class E>
Err<E> try_error(std::variant<T, E>&& r) {
  return {std::get<1>(std::move(r))};
}
template <class E>
Err<E> try_error(Result<void, E>&& r) {
  return {std::move(r).error()};
}
template <class T, class E>
T try_value(std::variant<T, E>&& r) {
  return std::get<0>(std::move(r));
}

}  // namespace detail

}  // namespace plv_base

// PLV_TRY(var, expr): evaluates a Result (or a two-alternative variant, value
// first), returns its error from the enclosing function, and otherwise
// declares `var` holding the value.
// PLV_TRY(expr): the same for a Status, declaring nothing.
// A comma at the top level of `expr` (outside parentheses) must be wrapped in
// parentheses.
#define PLV_TRY(...) \
  PLV_BASE_TRY_PICK(__VA_ARGS__, PLV_BASE_TRY_ASSIGN, PLV_BASE_TRY_STATUS, )(__VA_ARGS__)
#define PLV_BASE_TRY_PICK(a, b, name, ...) name
#define PLV_BASE_TRY_ASSIGN(var, expr)                           \
  auto var##_try_ = (expr);                                      \
  if (!::plv_base::detail::try_ok(var##_try_))                   \
    return ::plv_base::detail::try_error(std::move(var##_try_)); \
  auto var = ::plv_base::detail::try_value(std::move(var##_try_))
#define PLV_BASE_TRY_STATUS(expr)                                       \
  do {                                                                  \
    auto plv_try_status_ = (expr);                                      \
    if (!::plv_base::detail::try_ok(plv_try_status_))                   \
      return ::plv_base::detail::try_error(std::move(plv_try_status_)); \
  } while (false)
