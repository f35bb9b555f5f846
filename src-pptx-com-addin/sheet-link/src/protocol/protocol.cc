/*
 * Writes and reads the message lines of the data-sheet pipes. Each encode picks the type name and
 * fields for the message it holds, and message() adds the version and type and turns them into one
 * line. Each decode first passes the line through envelope(), then branches on the type and reads
 * the fields through the shared Fields reader. Required fields that are absent or of the wrong
 * kind end the decode with an error text, while optional ones fall back to a default. No state is
 * kept between messages, so checking the order of messages is left to the callers.
 */
#include "plv_pptx_sheet_link/protocol.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "plv_base/number_text.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_pptx_sheet_link::protocol {

namespace {

using plv_base::fail;
using plv_json::Value;

// Also used for a field that is present but of the wrong type or out of range.
std::string missing(std::string_view key) { return std::string(key) + " is missing"; }

// Walks arrays and objects itself because a float may sit at any depth; keys and the remaining
// scalars go through dump, which does the quoting and escaping.
void append_wire(std::string& out, const Value& v) {
  switch (v.type()) {
    case plv_json::Type::number_float: {
      const double d = v.get<double>();
      // serde's placement: "3.0", "0.5", "1e16" — a float stays a float for the reader.
      out += std::isfinite(d) ? plv_base::number_text::serde(d) : "null";
      return;
    }
    case plv_json::Type::array: {
      out += '[';
      bool first = true;
      for (const Value& item : *v.if_array()) {
        if (!first) out += ',';
        first = false;
        append_wire(out, item);
      }
      out += ']';
      return;
    }
    case plv_json::Type::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : *v.if_object()) {
        if (!first) out += ',';
        first = false;
        out += plv_json::dump(Value(key));
        out += ':';
        append_wire(out, member);
      }
      out += '}';
      return;
    }
    default:
      out += plv_json::dump(v);
  }
}

// The field readers both decoders share.
class Fields {
 public:
  // Only a reference is kept, so the envelope's object must outlive this reader.
  explicit Fields(const Value& object) : object_(object) {}

  plv_base::Result<std::int64_t, std::string> integer(std::string_view key) const {
    const Value* v = plv_json::find(object_, key);
    if (!v || !v->is_number_integer()) return fail(missing(key));
    // An unsigned number above the signed maximum is refused here, since converting it would give
    // a wrong, negative value.
    if (v->is_number_unsigned() &&
        v->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return fail(missing(key));
    return v->get<std::int64_t>();
  }
  // An integer that must also fit the unsigned type the message keeps it in.
  template <class U>
  plv_base::Result<U, std::string> unsigned_integer(std::string_view key) const {
    // Reading through the signed type caps even a 64-bit unsigned field at 9223372036854775807.
    // For a 32-bit field, 4294967296 is refused instead of being cut down to 0.
    auto n = integer(key);
    if (!n) return fail(std::move(n).error());
    if (*n < 0 || static_cast<std::uint64_t>(*n) > std::numeric_limits<U>::max())
      return fail(missing(key));
    return static_cast<U>(*n);
  }
  // For required texts: an empty string is accepted, a missing or non-string value is an error.
  plv_base::Result<std::string, std::string> text(std::string_view key) const {
    const Value* v = plv_json::find(object_, key);
    if (!v || !v->is_string()) return plv_base::fail(missing(key));
    return std::string(*v->if_string());
  }
  // A missing key and an explicit null look the same to the caller.
  Value field(std::string_view key) const {
    const Value* v = plv_json::find(object_, key);
    return v ? *v : Value(nullptr);
  }
  // A value of the wrong type counts as absent and does not fail the message.
  std::optional<std::string> optional_text(std::string_view key) const {
    const Value* v = plv_json::find(object_, key);
    if (v && v->is_string()) return std::string(*v->if_string());
    return std::nullopt;
  }
  std::optional<bool> optional_bool(std::string_view key) const {
    const Value* v = plv_json::find(object_, key);
    if (v && v->is_boolean()) return v->get<bool>();
    return std::nullopt;
  }
  // Absent or null means that no place was given. A place that is present but malformed fails the
  // whole message, with the reason in the error.
  plv_base::Result<std::optional<Place>, std::string> place() const {
    const Value* v = plv_json::find(object_, "place");
    if (!v || v->is_null()) return std::optional<Place>();
    const auto bad = [](std::string why) {
      return fail("place is not [left, top, width, height]: " + why);
    };
    const plv_json::Array* a = v->if_array();
    // The quoted value is cut to 64 bytes so that a large one does not flood the error text.
    if (!a) return bad("expected an array, found " + plv_json::dump(*v).substr(0, 64));
    if (a->size() != 4)
      return bad("expected 4 integers, found an array of " + std::to_string(a->size()));
    Place p{};
    for (std::size_t i = 0; i < 4; ++i) {
      const Value& e = (*a)[i];
      // The unsigned test comes first: 18446744073709551615 read as signed could turn into -1 and
      // pass the range check.
      const bool fits =
          e.is_number_integer() &&
          !(e.is_number_unsigned() && e.get<std::uint64_t>() > std::uint64_t{INT32_MAX}) &&
          e.get<std::int64_t>() >= INT32_MIN && e.get<std::int64_t>() <= INT32_MAX;
      if (!fits)
        return bad("element " + std::to_string(i) + " (" + plv_json::dump(e).substr(0, 64) +
                   ") is not an integer in the signed 32-bit range");
      p[i] = static_cast<std::int32_t>(e.get<std::int64_t>());
    }
    return std::optional<Place>(p);
  }

 private:
  const Value& object_;
};

Value place_json(const Place& p) {
  return plv_json::Array{Value(std::int64_t{p[0]}), Value(std::int64_t{p[1]}),
                         Value(std::int64_t{p[2]}), Value(std::int64_t{p[3]})};
}

Value optional_text_json(const std::optional<std::string>& t) {
  return t ? Value(*t) : Value(nullptr);
}

}  // namespace

std::string to_helper_pipe(std::string_view base) { return std::string(base) + "-to-helper"; }
std::string to_addin_pipe(std::string_view base) { return std::string(base) + "-to-addin"; }

std::string wire_text(const Value& v) {
  std::string out;
  append_wire(out, v);
  return out;
}

// The version and type are set last and overwrite fields of the same name. A query with id 7
// becomes {"id":7,"type":"query","v":4} and a line feed. JSON escapes line feeds inside strings,
// so the one at the end is the only one and marks the end of the message.
std::string message(std::string_view type, plv_json::Object fields) {
  fields.insert_or_assign("v", Value(kVersion));
  fields.insert_or_assign("type", Value(type));
  std::string line = wire_text(Value(std::move(fields)));
  line += '\n';
  return line;
}

plv_base::Result<Envelope, std::string> envelope(std::string_view line) {
  // Trimming lets the line arrive with or without its line ending.
  const std::string_view text = plv_base::utf8::trim_white_space(line);
  auto parsed = plv_json::parse(text);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed))
    return fail("not a message: " + e->message);
  Value object = std::move(std::get<Value>(parsed));
  if (!object.is_object()) return fail(std::string("not a message: not a JSON object"));
  const Value* v = plv_json::find(object, "v");
  // A missing, fractional or negative version means the line is no message at all; any other
  // number than kVersion gets its own error naming both versions. The version is checked before
  // the type, so a peer of another version is reported as such.
  if (!v || !v->is_number_integer() || (!v->is_number_unsigned() && v->get<std::int64_t>() < 0))
    return fail(std::string("not a message: no protocol version"));
  if (v->is_number_unsigned() ? v->get<std::uint64_t>() != static_cast<std::uint64_t>(kVersion)
                              : v->get<std::int64_t>() != kVersion)
    return fail("protocol version " + plv_json::dump(*v) + "; this side speaks " +
                std::to_string(kVersion));
  const Value* type = plv_json::find(object, "type");
  if (!type || !type->is_string()) return fail(std::string("not a message: no type"));
  // The type points into the object, so it must be copied before the object is moved; the braces
  // guarantee this left-to-right order.
  return Envelope{std::string(*type->if_string()), std::move(object)};
}

// The final else stands for Quit, so a new message type needs its own branch before it or it would
// be sent as "quit".
std::string ToHelper::encode(const ToHelper& m) {
  return std::visit(
      [](const auto& msg) -> std::string {
        using T = std::decay_t<decltype(msg)>;
        using namespace to_helper;
        if constexpr (std::is_same_v<T, Open>) {
          plv_json::Object f{
              {"chartRef", msg.chart_ref}, {"document", msg.document}, {"title", msg.title}};
          // An unknown place is left out instead of being written as null; the reader treats both
          // alike.
          if (msg.place) f.emplace("place", place_json(*msg.place));
          return protocol::message("open", std::move(f));
        } else if constexpr (std::is_same_v<T, Switch>) {
          return protocol::message(
              "switch",
              {{"chartRef", msg.chart_ref}, {"document", msg.document}, {"title", msg.title}});
        } else if constexpr (std::is_same_v<T, Failed>) {
          return protocol::message(
              "failed", {{"chartRef", msg.chart_ref}, {"message", msg.message}, {"seq", msg.seq}});
        } else if constexpr (std::is_same_v<T, Follow>) {
          plv_json::Object f{{"shown", msg.shown}};
          if (msg.place) f.emplace("place", place_json(*msg.place));
          return protocol::message("follow", std::move(f));
        } else if constexpr (std::is_same_v<T, Owner>) {
          return protocol::message("owner", {{"hwnd", msg.hwnd}});
        } else if constexpr (std::is_same_v<T, Query>) {
          return protocol::message("query", {{"id", msg.id}});
        } else if constexpr (std::is_same_v<T, Close>) {
          return protocol::message("close", {});
        } else {
          return protocol::message("quit", {});
        }
      },
      m.body);
}

// Unknown extra fields are ignored, and the type names must match those written by encode().
plv_base::Result<ToHelper, std::string> ToHelper::decode(std::string_view line) {
  PLV_TRY(env, envelope(line));
  const Fields f(env.object);
  const std::string& t = env.type;
  using namespace to_helper;
  if (t == "open" || t == "switch") {
    PLV_TRY(chart_ref, f.text("chartRef"));
    // Only "chartRef" is required here: a missing document arrives as null and a missing title as
    // an empty string.
    Value document = f.field("document");
    std::string title = f.optional_text("title").value_or("");
    // Returns before the place is read, so a "place" in a "switch" message is ignored, even a
    // malformed one.
    if (t == "switch")
      return ToHelper{Switch{std::move(chart_ref), std::move(document), std::move(title)}};
    PLV_TRY(place, f.place());
    return ToHelper{Open{std::move(chart_ref), std::move(document), std::move(title), place}};
  }
  if (t == "failed") {
    PLV_TRY(chart_ref, f.text("chartRef"));
    PLV_TRY(seq, f.integer("seq"));
    PLV_TRY(msg, f.text("message"));
    return ToHelper{Failed{std::move(chart_ref), seq, std::move(msg)}};
  }
  if (t == "follow") {
    const auto shown = f.optional_bool("shown");
    // Visibility has no default, so a missing or non-boolean "shown" is an error, unlike "visible"
    // in a state message.
    if (!shown) return fail(missing("shown"));
    PLV_TRY(place, f.place());
    return ToHelper{Follow{*shown, place}};
  }
  if (t == "owner") {
    PLV_TRY(hwnd, f.integer("hwnd"));
    return ToHelper{Owner{hwnd}};
  }
  if (t == "query") {
    // Echoed in "state", which carries it unsigned: a negative number is no request number.
    PLV_TRY(id, f.unsigned_integer<std::uint64_t>("id"));
    return ToHelper{Query{id}};
  }
  if (t == "close") return ToHelper{Close{}};
  if (t == "quit") return ToHelper{Quit{}};
  // dump quotes and escapes the received name, so odd characters in it cannot break up the error
  // text.
  return fail("unknown message type " + plv_json::dump(Value(t)));
}

// The final else stands for OpenSource, so a new message type needs its own branch before it.
std::string ToAddin::encode(const ToAddin& m) {
  return std::visit(
      [](const auto& msg) -> std::string {
        using T = std::decay_t<decltype(msg)>;
        using namespace to_addin;
        if constexpr (std::is_same_v<T, Ready>) {
          return protocol::message("ready", {{"hwnd", msg.hwnd}, {"pid", std::uint64_t{msg.pid}}});
        } else if constexpr (std::is_same_v<T, Opened>) {
          return protocol::message(
              "opened", {{"chartRef", msg.chart_ref},
                         {"ms", std::isfinite(msg.ms) ? Value(msg.ms) : Value(nullptr)}});
        } else if constexpr (std::is_same_v<T, Changed>) {
          plv_json::Object f{{"chartRef", msg.chart_ref},
                             {"seq", msg.seq},
                             {"seriesData", msg.series_data},
                             {"sheet", msg.sheet}};
          // Left out when unknown, so the reader can tell "unknown" from false.
          if (msg.transposed) f.emplace("transposed", *msg.transposed);
          return protocol::message("changed", std::move(f));
        } else if constexpr (std::is_same_v<T, Closed>) {
          // A closing without a chart writes null, which decode() reads back as no reference.
          return protocol::message(
              "closed", {{"chartRef", optional_text_json(msg.chart_ref)}, {"why", msg.why}});
        } else if constexpr (std::is_same_v<T, Error>) {
          return protocol::message("error", {{"message", msg.message}});
        } else if constexpr (std::is_same_v<T, State>) {
          return protocol::message("state", {{"cells", msg.cells},
                                             {"chartRef", optional_text_json(msg.chart_ref)},
                                             {"id", msg.id},
                                             {"notice", optional_text_json(msg.notice)},
                                             {"visible", msg.visible}});
        } else {
          return protocol::message("openSource", {{"chartRef", msg.chart_ref}});
        }
      },
      m.body);
}

plv_base::Result<ToAddin, std::string> ToAddin::decode(std::string_view line) {
  PLV_TRY(env, envelope(line));
  const Fields f(env.object);
  const std::string& t = env.type;
  using namespace to_addin;
  if (t == "ready") {
    // Process ids are kept in 32 bits; a negative or larger number fails the message.
    PLV_TRY(pid, f.unsigned_integer<std::uint32_t>("pid"));
    PLV_TRY(hwnd, f.integer("hwnd"));
    return ToAddin{Ready{pid, hwnd}};
  }
  if (t == "opened") {
    PLV_TRY(chart_ref, f.text("chartRef"));
    // A null, missing or non-numeric time becomes NaN, so an infinite time sent by the other side
    // also arrives as NaN.
    const Value ms = f.field("ms");
    return ToAddin{Opened{std::move(chart_ref), ms.is_number()
                                                    ? ms.get<double>()
                                                    : std::numeric_limits<double>::quiet_NaN()}};
  }
  if (t == "changed") {
    PLV_TRY(chart_ref, f.text("chartRef"));
    PLV_TRY(seq, f.unsigned_integer<std::uint64_t>("seq"));
    // The series data and the sheet are passed on unchecked: either may be null, and the receiver
    // has to handle that.
    return ToAddin{Changed{std::move(chart_ref), seq, f.field("seriesData"), f.field("sheet"),
                           f.optional_bool("transposed")}};
  }
  // Nothing is required here, so once the envelope is accepted this message always decodes.
  if (t == "closed")
    return ToAddin{Closed{f.optional_text("chartRef"), f.optional_text("why").value_or("")}};
  if (t == "error") {
    PLV_TRY(msg, f.text("message"));
    return ToAddin{Error{std::move(msg)}};
  }
  if (t == "openSource") {
    PLV_TRY(chart_ref, f.text("chartRef"));
    return ToAddin{OpenSource{std::move(chart_ref)}};
  }
  if (t == "state") {
    // Only the id is required, as it ties the state to its query; a missing "visible" reads as
    // false and missing cells as null.
    PLV_TRY(id, f.unsigned_integer<std::uint64_t>("id"));
    return ToAddin{State{id, f.optional_text("chartRef"),
                         f.optional_bool("visible").value_or(false), f.field("cells"),
                         f.optional_text("notice")}};
  }
  return fail("unknown message type " + plv_json::dump(Value(t)));
}

}  // namespace plv_pptx_sheet_link::protocol
