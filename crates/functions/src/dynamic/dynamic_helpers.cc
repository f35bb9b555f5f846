/*
 * Reads function arguments into plain C++ values and supplies the shared row operations of the
 * dynamic-array functions: building a rectangle from uneven rows, turning a row into a comparison
 * key, and sorting rows. The argument readers return either a value or a CellError, so callers
 * test for failure before taking the value. key_piece encodes one value and row_key joins the
 * pieces; cmp_keys ranks two rows and sort applies it to row indexes. Nothing here keeps state
 * between calls.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "cellwright_core/compare.h"
#include "cellwright_functions/criteria.h"
#include "cellwright_functions/dynamic.h"
#include "plv_base/utf8.h"

namespace cellwright_functions::dynamic {
namespace {

using cellwright_core::date::DateSystem;
using cellwright_core::value::Kind;

void put_utf8(char32_t c, std::string& out) { plv_base::utf8::append(out, c); }

// Each kind starts with its own letter, so the number 1, the text 1 and TRUE never share a key.
void key_piece(const Value& v, std::string& out) {
  switch (v.kind()) {
    case Kind::Empty:
      out += 'e';
      break;
    case Kind::Number: {
      double x = v.as_number();
      if (x == 0) x = 0;  // -0 and +0 share a key
      out += 'n';
      out += std::to_string(std::bit_cast<std::uint64_t>(x));
      break;
    }
    case Kind::Text:
      out += 't';
      // The separator byte and the escape byte are escaped inside texts so
      // that a text holding them cannot pass for two values.
      for (char32_t c : criteria::lower_chars(v.as_text())) {
        if (c == 0x01 || c == 0x02) {
          out += '\x02';
          // Byte 0x01 becomes 0x02 0x03 and 0x02 becomes 0x02 0x04, so a bare 0x01 in a key can
          // only be a separator.
          out += static_cast<char>(c + 2);
        } else {
          put_utf8(c, out);
        }
      }
      break;
    case Kind::Bool:
      out += v.as_bool() ? "btrue" : "bfalse";
      break;
    case Kind::Error:
      out += 'x';
      out += std::to_string(v.as_error().order_number());
      break;
    case Kind::Array:
      // The nested call has already written the closing 0x01, so returning here avoids a second
      // one.
      key_piece(v.scalar(), out);
      return;
  }
  out += '\x01';
}

}  // namespace

// A reference to a blank cell counts as given; an empty value that came from no reference counts
// as omitted.
bool present(Args args, std::size_t i) {
  return i < args.size() && (args[i].from_ref || !args[i].value.is_empty());
}

util::Res<ArrayPtr> arr_arg(Args args, std::size_t i) {
  if (i >= args.size()) return CellError::Value;
  const Value& v = args[i].value;
  if (v.is_error()) return v.as_error();
  return util::as_array(v);
}

util::Res<std::optional<ArrayPtr>> opt_arr(Args args, std::size_t i) {
  if (!present(args, i)) return std::optional<ArrayPtr>();
  auto a = arr_arg(args, i);
  if (util::failed(a)) return std::get<1>(a);
  return std::optional<ArrayPtr>(std::get<0>(a));
}

util::Res<std::optional<std::int64_t>> opt_count(Args args, std::size_t i) {
  if (!present(args, i)) return std::optional<std::int64_t>();
  auto n = util::num(args, i);
  if (util::failed(n)) return std::get<1>(n);
  double x = std::get<0>(n);
  // The bound of 1e15 keeps the cast to int64 and a later negation of the count within range.
  if (!std::isfinite(x) || std::fabs(x) > 1e15) return CellError::Num;
  return std::optional<std::int64_t>(static_cast<std::int64_t>(std::trunc(x)));
}

util::Res<std::vector<std::int64_t>> int_list(const Value& arg) {
  auto a = util::as_array(arg);
  std::vector<std::int64_t> out;
  out.reserve(a->data.size());
  for (const Value& v : a->data) {
    auto c = v.to_number_in(DateSystem::D1900);
    if (!c) return c.error();
    double x = *c;
    if (!std::isfinite(x) || std::fabs(x) > 1e15) return CellError::Value;
    out.push_back(static_cast<std::int64_t>(std::trunc(x)));
  }
  return out;
}

util::Res<bool> truthy(const Value& v) {
  if (v.is_empty()) return false;
  if (v.is_text()) return CellError::Value;
  if (v.is_error()) return v.as_error();
  auto b = v.to_bool();
  if (!b) return b.error();
  return *b;
}

util::Res<Value> from_rows(const std::vector<std::vector<Value>>& rows, const Value& pad) {
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  if (rows.empty() || width == 0) return CellError::Calc;
  // Dividing the limit by width avoids overflow in rows times width; width is nonzero after the
  // check above.
  if (rows.size() > util::kMaxElements / width) return CellError::Num;
  std::vector<Value> data;
  data.reserve(rows.size() * width);
  for (const auto& r : rows) {
    data.insert(data.end(), r.begin(), r.end());
    // Rows of 2 and 3 values give width 3, and the first gets one pad.
    for (std::size_t k = r.size(); k < width; ++k) data.push_back(pad);
  }
  return util::array_val(rows.size(), width, std::move(data));
}

std::string row_key(std::span<const Value> values) {
  std::string out;
  for (const Value& v : values) key_piece(v, out);
  return out;
}

// Compares column by column and stops at the first difference. A negative order means descending,
// and a column missing from either row is skipped.
std::weak_ordering cmp_keys(std::span<const Value> a, std::span<const Value> b, std::span<const int> orders) {
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (i >= a.size() || i >= b.size()) continue;
    std::weak_ordering o = std::weak_ordering::equivalent;
    if (a[i].is_error() && b[i].is_error()) {
      // Unlike a sort of cells, where errors compare equal, Excel's sorting
      // functions order two errors by falling error number in either
      // direction: #N/A, #NUM!, #NAME?, #REF!, #VALUE!, #DIV/0!, #NULL!.
      o = b[i].as_error().order_number() <=> a[i].as_error().order_number();
    } else if (orders[i] < 0) {
      bool ea = a[i].is_empty(), eb = b[i].is_empty();
      if (ea || eb) {
        // In a descending sort blanks still go last, so they are ranked here and not through the
        // reversed comparison.
        o = ea == eb ? std::weak_ordering::equivalent : ea ? std::weak_ordering::greater : std::weak_ordering::less;
      } else {
        // Comparing 0 with the ordering swaps less and greater.
        o = 0 <=> cellwright_core::value::sort_compare(a[i], b[i]);
      }
    } else {
      o = cellwright_core::value::sort_compare(a[i], b[i]);
    }
    if (o != std::weak_ordering::equivalent) return o;
  }
  return std::weak_ordering::equivalent;
}

// Returns row indexes, not rows: ascending keys 3, 1, 3 give 1, 0, 2. The stable sort keeps tied
// rows in input order.
std::vector<std::size_t> sort(const std::vector<std::vector<Value>>& keys, std::span<const int> orders) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return cmp_keys(keys[x], keys[y], orders) == std::weak_ordering::less;
  });
  return order;
}

util::Res<std::pair<std::size_t, std::size_t>> dims(Args args) {
  double size[2] = {1, 1};
  for (std::size_t i = 0; i < 2; ++i) {
    if (!present(args, i)) continue;
    auto n = util::num(args, i);
    if (util::failed(n)) return std::get<1>(n);
    size[i] = std::trunc(std::get<0>(n));
  }
  for (double s : size) {
    // Written as a negated test so that NaN fails too. Both sizes are checked before zero is, so 0
    // by -1 gives #VALUE! while 0.5, truncated to 0, gives #CALC!.
    if (!(s == 0 || (s > 0 && std::isfinite(s)))) return CellError::Value;
  }
  if (size[0] == 0 || size[1] == 0) return CellError::Calc;
  if (size[0] > 1048576 || size[1] > 16384 || size[0] * size[1] > static_cast<double>(util::kMaxElements)) {
    return CellError::Num;
  }
  return std::pair{static_cast<std::size_t>(size[0]), static_cast<std::size_t>(size[1])};
}

}  // namespace cellwright_functions::dynamic
