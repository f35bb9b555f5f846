/*
 * Checks a tool call's arguments against a JSON schema and gives back a normalised copy, or an
 * invalid_args refusal that names the value at fault. object() hands known members that are not
 * null to one(), which tries the schema's types in turn through by_type(); that in turn goes back
 * to one() for list elements and to object() for nested objects. A refusal by one() ends the walk.
 * The label carries the path, such as chart.rows[2], into the message. Callers must go on with the
 * returned value, since whole floats become integers and some nulls are dropped.
 */
#include "plv_pptx_mac_mcp/validate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "plv_pptx_mac_mcp/wire.h"
#include "plv_base/utf8.h"

namespace plv_pptx_mac_mcp::validate {
using bridge::BridgeError;
using bridge::Result;
using plv_json::Value;

namespace {

// one() refuses from this depth on, so depths 0 to 8 pass. A step into a member or a list element
// adds one; going from by_type() to object() adds nothing.
constexpr int kMaxDepth = 9;

BridgeError refuse(std::string message) { return BridgeError("invalid_args", std::move(message)); }

const Value* member(const Value& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// A count keyword when it is a non-negative integer, else the default.
std::uint64_t count(const Value& schema, const char* key, std::uint64_t fallback) {
  // A negative count or one written as a float, such as 3.0, is treated like a missing keyword and
  // gives the fallback.
  const Value* v = member(schema, key);
  if (!v) return fallback;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    auto n = v->get<std::int64_t>();
    return n >= 0 ? static_cast<std::uint64_t>(n) : fallback;
  }
  return fallback;
}

std::string description_text(const Value& schema) {
  const Value* d = member(schema, "description");
  if (d && d->is_string()) return " (" + d->get<std::string>() + ")";
  return {};
}

// Leaves *out untouched on false, so the result has to be tested before *out is read.
bool number_of(const Value* v, double* out) {
  if (!v || !v->is_number()) return false;
  *out = v->get<double>();
  return true;
}

std::string range_text(const Value& schema) {
  double lo = 0, hi = 0;
  bool has_lo = number_of(member(schema, "minimum"), &lo);
  bool has_hi = number_of(member(schema, "maximum"), &hi);
  if (has_lo && has_hi) return " from " + bound_text(lo) + " to " + bound_text(hi);
  if (has_lo) return " of at least " + bound_text(lo);
  if (has_hi) return " of at most " + bound_text(hi);
  return {};
}

// " must be a number from 0 to 10", and with null taken as well " must be
// a number or null", or " must be null or a number from 0 to 10" where a
// range follows.
std::string kind_text(const std::string& noun, const std::string& range, bool nullable) {
  if (!nullable) return " must be " + noun + range;
  if (range.empty()) return " must be " + noun + " or null";
  return " must be null or " + noun + range;
}

// Both bounds are inclusive and a missing one does not limit. b is reused, which works because the
// comparison runs only after number_of() has filled it.
bool in_range(const Value& schema, double x) {
  double b = 0;
  if (number_of(member(schema, "minimum"), &b) && x < b) return false;
  if (number_of(member(schema, "maximum"), &b) && x > b) return false;
  return true;
}

// `nullable`: the schema takes null as well, and a refusal of the value's
// kind says so.
Result<Value> by_type(std::string_view tool, const std::string& type, const Value& schema,
                      const Value& value, const std::string& label, int depth, bool nullable) {
  const std::string or_null = nullable ? " or null" : "";
  if (type == "null") {
    if (value.is_null()) return value;
    return refuse(label + " must be null");
  }
  if (type == "boolean") {
    if (value.is_boolean()) return value;
    return refuse(label + (nullable ? " must be true, false or null" : " must be true or false"));
  }
  if (type == "number") {
    if (value.is_number()) {
      // Integers pass here too and come back in their own kind; the double serves only for the
      // range test.
      double x = value.get<double>();
      if (std::isfinite(x) && in_range(schema, x)) return value;
    }
    return refuse(label + kind_text("a number", range_text(schema), nullable) +
                  description_text(schema));
  }
  if (type == "integer") {
    // Unsigned values are tested first so that one above INT64_MAX is refused here: what leaves
    // this branch fits a signed 64-bit integer.
    if (value.is_number_unsigned()) {
      auto u = value.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(INT64_MAX) && in_range(schema, static_cast<double>(u)))
        return value;
    } else if (value.is_number_integer()) {
      if (in_range(schema, static_cast<double>(value.get<std::int64_t>()))) return value;
    } else if (value.is_number_float()) {
      // A float without a fraction counts as whole: 3.0 is returned as the integer 3, while 3.5 is
      // refused. The 1e15 limit keeps the cast well inside the 64-bit range.
      double x = value.get<double>();
      if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) < 1e15 && in_range(schema, x))
        return Value(static_cast<std::int64_t>(x));
    }
    return refuse(label + kind_text("a whole number", range_text(schema), nullable) +
                  description_text(schema));
  }
  if (type == "string") {
    if (!value.is_string())
      return refuse(label + " must be text" + or_null + description_text(schema));
    const auto& s = value.get_ref<const std::string&>();
    // A schema that is silent on length still gets a limit of 100000. The length is what
    // char_count() gives for the UTF-8 text, not the size in bytes.
    std::uint64_t lo = count(schema, "minLength", 0), hi = count(schema, "maxLength", 100000);
    std::uint64_t n = plv_base::utf8::char_count(s);
    if (n < lo || n > hi)
      return refuse(label + " must be " + std::to_string(lo) + " to " + std::to_string(hi) +
                    " characters");
    const Value* e = member(schema, "enum");
    if (e && e->is_array()) {
      std::string names;
      bool found = false;
      // The loop runs on after a match because it also gathers the names for the refusal.
      // Alternatives that are not strings are skipped, and an empty list refuses any text.
      for (const auto& alt : *e) {
        if (!alt.is_string()) continue;
        if (!names.empty()) names += ", ";
        names += alt.get<std::string>();
        found = found || alt.get_ref<const std::string&>() == s;
      }
      if (!found) return refuse(label + " must be one of: " + names);
    }
    return value;
  }
  if (type == "array") {
    if (!value.is_array())
      return refuse(label + " must be a list" + or_null + description_text(schema));
    // The size is tested before an element is looked at, so an overlong list is refused without
    // being copied.
    std::uint64_t lo = count(schema, "minItems", 0), hi = count(schema, "maxItems", 10000);
    if (value.size() < lo || value.size() > hi)
      return refuse(label + " takes " + std::to_string(lo) + " to " + std::to_string(hi) +
                    " items");
    // Without an item schema the elements are returned unchecked.
    const Value* items = member(schema, "items");
    if (!items) return value;
    Value out = Value::array();
    for (std::size_t i = 0; i < value.size(); ++i) {
      const Value& el = value[i];
      // A null element is kept without asking the item schema, so the elements after it keep their
      // positions.
      if (el.is_null()) {
        out.push_back(el);
        continue;
      }
      // Element 2 of rows is labelled rows[2]. The converted element goes into out, so 3.0 in a
      // list of integers arrives as 3.
      auto r = one(tool, *items, el, label + "[" + std::to_string(i) + "]", depth + 1);
      if (!r.ok()) return r.error();
      out.push_back(std::move(r.value()));
    }
    return out;
  }
  if (type == "object") {
    // Only a schema with properties has its members checked; otherwise an object passes whole, and
    // additionalProperties and required are not read.
    if (member(schema, "properties")) return object(tool, schema, value, label, depth);
    if (value.is_object()) return value;
    return refuse(label + " must be an object" + or_null);
  }
  // A type name that is none of the above accepts the value as it is.
  return value;
}

// Whether a schema takes null itself: its type, one of its types or one of
// its alternatives is "null".
bool takes_null(const Value& schema) {
  // object() asks this before it drops a null member. The type may be one name or a list of names,
  // and both forms are read.
  const Value* t = member(schema, "type");
  if (t && t->is_string() && t->get_ref<const std::string&>() == "null") return true;
  if (t && t->is_array())
    for (const auto& n : *t)
      if (n.is_string() && n.get_ref<const std::string&>() == "null") return true;
  // Alternatives are searched recursively, so a null type inside a nested anyOf is found as well.
  if (const Value* any = member(schema, "anyOf"); any && any->is_array())
    for (const auto& alt : *any)
      if (takes_null(alt)) return true;
  return false;
}

}  // namespace

// Whole bounds lose the decimal point, so 10.0 reads "10", and 0.5 reads "0.5". The 1e17 limit
// keeps the cast within long long.
std::string bound_text(double v) {
  if (std::trunc(v) == v && std::fabs(v) < 1e17) {
    return std::to_string(static_cast<long long>(v));
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Builds the result member by member, then tests required against that result. An unknown argument
// is therefore reported before a missing one.
Result<Value> object(std::string_view tool, const Value& schema, const Value& value,
                     const std::string& label, int depth) {
  if (!value.is_object()) return refuse(label + " must be an object");
  const Value* props = member(schema, "properties");
  // Properties that are not an object count as none, which makes each key an extra one.
  if (props && !props->is_object()) props = nullptr;
  const Value* extra = member(schema, "additionalProperties");
  // Extra members are taken only where the schema says true outright. A missing keyword, or a
  // schema in its place, refuses them.
  bool extra_ok = extra && extra->is_boolean() && extra->get<bool>();
  Value out = Value::object();
  for (const auto& item : value.items()) {
    const std::string& key = item.key();
    const Value* ps = nullptr;
    if (props) {
      auto it = props->find(key);
      if (it != props->end()) ps = &*it;
    }
    if (ps) {
      // Null is an absent member, except where the member's schema takes
      // null itself: there it asks for the default back (an axis bound
      // cleared), and dropping it would leave the call changing nothing.
      if (item.value().is_null()) {
        if (takes_null(*ps)) out[key] = Value();
        continue;
      }
      // At the top level the label may be empty, and the key then stands alone: index, but
      // chart.title inside chart.
      std::string child = label.empty() ? key : label + "." + key;
      auto r = one(tool, *ps, item.value(), child, depth + 1);
      if (!r.ok()) return r.error();
      out[key] = std::move(r.value());
    } else if (extra_ok) {
      // An extra member is copied unchecked, null included, as there is no schema to hold it
      // against.
      out[key] = item.value();
    } else {
      std::string names;
      if (props) {
        for (const auto& p : props->items()) {
          if (!names.empty()) names += ", ";
          names += p.key();
        }
      }
      if (names.empty()) names = "none";
      // With an empty label the tool's name opens the message, as in: AddSlide takes no argument
      // "x" (it takes: index, title).
      return refuse((label.empty() ? std::string(tool) : label) + " takes no argument " +
                    wire::quoted(key) + " (it takes: " + names + ")");
    }
  }
  const Value* req = member(schema, "required");
  if (req && req->is_array()) {
    for (const auto& r : *req) {
      if (!r.is_string()) continue;
      const auto& key = r.get_ref<const std::string&>();
      // Looks in out, not in value, so a required member given as null and dropped above counts as
      // missing. A null that was kept because the schema takes it is refused here too.
      const auto given = out.find(key);
      if (given == out.end() || given->is_null())
        return refuse((label.empty() ? key : label + "." + key) + " is required");
    }
  }
  return out;
}

Result<Value> one(std::string_view tool, const Value& schema, const Value& value,
                  const std::string& label, int depth) {
  // Tested before anything else, so that deeply nested input ends in a refusal and not in
  // unbounded recursion.
  if (depth >= kMaxDepth) return refuse(label + " is nested too deeply");
  std::vector<std::string> types;
  const Value* t = member(schema, "type");
  if (t && t->is_string()) {
    types.push_back(t->get<std::string>());
  } else if (t && t->is_array()) {
    for (const auto& n : *t)
      if (n.is_string()) types.push_back(n.get<std::string>());
  }
  // A schema without a usable type, such as one that has only anyOf, accepts the value unchanged.
  if (types.empty()) return value;
  // A value of none of the kinds is told what is taken: "must be null"
  // alone, the last kind tried, reads as if only null were.
  const bool nullable =
      types.size() > 1 && std::find(types.begin(), types.end(), "null") != types.end();
  Result<Value> last = value;
  std::optional<BridgeError> kind_error;  // the last refusal of a kind other than null
  // The first type that accepts wins, so the order matters for the result: 3.0 becomes 3 under
  // integer then number, but stays 3.0 under number then integer.
  for (const auto& type : types) {
    last = by_type(tool, type, schema, value, label, depth, nullable);
    if (last.ok()) return last;
    if (type != "null") kind_error = last.error();
  }
  // For the types number and null, the text "x" is answered with "must be a number or null",
  // whichever of the two is listed first. Without null among the types, the last refusal is given.
  if (nullable && kind_error) return *kind_error;
  return last;
}

}  // namespace plv_pptx_mac_mcp::validate
