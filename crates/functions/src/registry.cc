#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cellwright_functions/function.h"
#include "cellwright_functions/modules.h"
#include "plv_base/utf8.h"

namespace cellwright_functions {
namespace {

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

struct Registry {
  std::vector<FunctionSpec> rows;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index;
};

// Whether a name is already as the registry spells its rows: upper case, no
// white space around it, no file prefix. Formulas name their functions so.
bool registry_spelling(std::string_view name) {
  if (name.empty() || name.front() == '_') return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || u <= 0x20 || u >= 0x80) return false;
  }
  return true;
}

// The functions of Excel's Analysis ToolPak that take single values.
constexpr std::string_view kToolPak[] = {
    "EDATE",       "EOMONTH",   "NETWORKDAYS", "WORKDAY",    "WEEKNUM",   "YEARFRAC",
    "ISEVEN",      "ISODD",     "MROUND",      "QUOTIENT",   "SQRTPI",    "FACTDOUBLE",
    "DELTA",       "GESTEP",    "ERF",         "ERFC",       "BESSELI",   "BESSELJ",
    "BESSELK",     "BESSELY",   "BIN2DEC",     "BIN2HEX",    "BIN2OCT",   "DEC2BIN",
    "DEC2HEX",     "DEC2OCT",   "HEX2BIN",     "HEX2DEC",    "HEX2OCT",   "OCT2BIN",
    "OCT2DEC",     "OCT2HEX",   "COMPLEX",     "IMABS",      "IMAGINARY", "IMARGUMENT",
    "IMCONJUGATE", "IMCOS",     "IMDIV",       "IMEXP",      "IMLN",      "IMLOG10",
    "IMLOG2",      "IMPOWER",   "IMREAL",      "IMSIN",      "IMSQRT",    "IMSUB",
    "CONVERT",     "DOLLARDE",  "DOLLARFR",    "EFFECT",     "NOMINAL",   "ACCRINT",
    "ACCRINTM",    "COUPDAYBS", "COUPDAYS",    "COUPDAYSNC", "COUPNCD",   "COUPNUM",
    "COUPPCD",     "DISC",      "DURATION",    "INTRATE",    "MDURATION", "ODDFPRICE",
    "ODDFYIELD",   "ODDLPRICE", "ODDLYIELD",   "PRICE",      "PRICEDISC", "PRICEMAT",
    "RECEIVED",    "TBILLEQ",   "TBILLPRICE",  "TBILLYIELD", "YIELD",     "YIELDDISC",
    "YIELDMAT",    "AMORDEGRC", "AMORLINC",    "CUMIPMT",    "CUMPRINC",  "XIRR",
    "XNPV",
    // Later complex and error functions Excel computes the same way.
    "IMTAN",       "IMSEC",     "IMCSC",       "IMCOT",      "IMSINH",    "IMCOSH",
    "IMSECH",      "IMCSCH",    "ERF.PRECISE", "ERFC.PRECISE",
};

// The logical arguments of those functions, which take TRUE and FALSE from a
// cell like any other logical: ACCRINT's calc_method.
constexpr std::pair<std::string_view, std::uint32_t> kToolPakLogicals[] = {
    {"ACCRINT", 1u << 7},
};

const Registry& reg() {
  static const Registry r = [] {
    Registry out;
    // Module tables in registry order; the function pickers list rows so.
    for (auto* table : {&math::specs, &stat::specs, &ets::specs, &text::specs, &date::specs,
                        &lookups::specs, &dynamic::specs, &financial::specs, &info::specs,
                        &engineering::specs, &database::specs}) {
      for (auto& row : table()) out.rows.push_back(std::move(row));
    }
    out.index.reserve(out.rows.size());
    for (std::size_t i = 0; i < out.rows.size(); ++i) out.index.emplace(out.rows[i].name, i);
    for (std::string_view name : kToolPak) {
      auto it = out.index.find(name);
      if (it != out.index.end()) out.rows[it->second].refuses_ranges = true;
    }
    for (const auto& [name, positions] : kToolPakLogicals) {
      auto it = out.index.find(name);
      if (it != out.index.end()) out.rows[it->second].logical_args = positions;
    }
    return out;
  }();
  return r;
}

}  // namespace

namespace registry {
const std::vector<FunctionSpec>& rows() { return reg().rows; }
}  // namespace registry

const FunctionSpec* lookup(std::string_view name) {
  const auto& r = reg();
  // Every call of a formula asks: the usual spelling is found without
  // making a key.
  if (registry_spelling(name)) {
    auto it = r.index.find(name);
    return it == r.index.end() ? nullptr : &r.rows[it->second];
  }
  std::string key(plv_base::utf8::trim_white_space(name));
  for (auto& c : key) {
    if (c >= 'a' && c <= 'z') c -= 32;
  }
  std::string_view k = key;
  while (k.size() >= 6 && (k.substr(0, 6) == "_XLFN." || k.substr(0, 6) == "_XLWS."))
    k.remove_prefix(6);
  auto it = r.index.find(k);
  return it == r.index.end() ? nullptr : &r.rows[it->second];
}

Value call(const FunctionSpec& spec, Args args, Ctx& ctx) {
  if (args.size() > 255) return Value(CellError::Value);
  if (args.size() < spec.min_args || args.size() > spec.max_args) return Value(CellError::Value);
  return lift::call_lifted(spec, args, ctx);
}

namespace lift {

namespace {
// A logical read from a cell is no number to these functions: Excel's
// add-in functions give #VALUE! where the built-in ones read TRUE as 1.
// Their logical arguments take it as written.
bool logical_from_cell(const FunctionSpec& spec, std::size_t k, const Arg& a) {
  if (!a.from_ref) return false;
  if (k < 32 && ((spec.logical_args >> k) & 1u) != 0) return false;
  if (a.value.is_bool()) return true;
  if (!a.value.is_array()) return false;
  const auto& arr = a.value.as_array();
  return arr.data.size() == 1 && arr.data.front().is_bool();
}
}  // namespace

Value call_lifted(const FunctionSpec& spec, Args args, Ctx& ctx) {
  using cellwright_core::value::Array;
  if (args.empty()) return spec.func(args, ctx);
  if (spec.refuses_ranges) {
    // The refused logical stands as a #VALUE! in its own place, so that an
    // argument before it that the function finds wrong is reported first,
    // as Excel reports them.
    for (std::size_t k = 0; k < args.size(); ++k) {
      if (!logical_from_cell(spec, k, args[k])) continue;
      std::vector<Arg> refused(args.begin(), args.end());
      for (std::size_t j = k; j < refused.size(); ++j) {
        if (logical_from_cell(spec, j, refused[j])) refused[j] = Arg{Value(CellError::Value), true};
      }
      return call_lifted(spec, refused, ctx);
    }
  }
  std::size_t rows = 0, cols = 0;
  bool any = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (!spec.lifts(k) || !args[k].value.is_array()) continue;
    const Array& a = args[k].value.as_array();
    if (spec.refuses_ranges && args[k].from_ref && a.rows * a.cols > 1) {
      return Value(CellError::Value);
    }
    rows = std::max(rows, a.rows);
    cols = std::max(cols, a.cols);
    any = true;
  }
  if (!any) return spec.func(args, ctx);
  if (cols != 0 && rows > 10'000'000 / cols) return Value(CellError::Num);
  std::vector<Arg> copy(args.begin(), args.end());
  std::vector<Value> results;
  results.reserve(rows * cols);
  auto first_of = [](const Value& v) -> Value {
    if (!v.is_array()) return v;
    const auto& a = v.as_array();
    return a.data.empty() ? Value() : a.data.front();
  };
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      for (std::size_t k = 0; k < args.size(); ++k) {
        if (!spec.lifts(k) || !args[k].value.is_array()) continue;
        copy[k].value = first_of(args[k].value.as_array().get_broadcast(i, j));
      }
      results.push_back(first_of(spec.func(copy, ctx)));
    }
  }
  if (rows == 1 && cols == 1) return results.front();
  if (rows == 0 || cols == 0 || results.size() != rows * cols) return Value(CellError::Calc);
  return Value(Array(std::move(results), rows, cols));
}

}  // namespace lift
}  // namespace cellwright_functions
