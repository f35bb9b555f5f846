// Element ids of fixed words and whole numbers ("seg:12:3", "totalLabel-7"),
// written into one string of their final size. A chain such as
// `"seg:" + std::to_string(c) + ":" + std::to_string(s)` makes a string a
// number and moves the text along at each `+`; a long chart makes one or more
// ids a category, tens of thousands in all.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace plv_pptx_engine {

// The text of a whole number as std::to_string writes it, held in place.
class Decimal {
 public:
  explicit Decimal(std::size_t n)
      : size_(std::to_chars(digits_, digits_ + sizeof digits_, n).ptr - digits_) {}
  std::string_view view() const { return {digits_, size_}; }

 private:
  char digits_[20];  // the 20 digits of 2^64 - 1
  std::size_t size_;
};

// `a` then the number `n`.
inline std::string id_of(std::string_view a, std::size_t n) {
  const Decimal d(n);
  std::string id;
  id.reserve(a.size() + d.view().size());
  id.append(a).append(d.view());
  return id;
}

// `a`, the number `n`, then `b`.
inline std::string id_of(std::string_view a, std::size_t n, std::string_view b) {
  const Decimal d(n);
  std::string id;
  id.reserve(a.size() + d.view().size() + b.size());
  id.append(a).append(d.view()).append(b);
  return id;
}

// `a`, the number `n`, `b`, then the number `m`.
inline std::string id_of(std::string_view a, std::size_t n, std::string_view b, std::size_t m) {
  const Decimal dn(n);
  const Decimal dm(m);
  std::string id;
  id.reserve(a.size() + dn.view().size() + b.size() + dm.view().size());
  id.append(a).append(dn.view()).append(b).append(dm.view());
  return id;
}

}  // namespace plv_pptx_engine
