// The dialog value: its constructors, the one setter with the zoom rule, and the JSON box.

#include <charconv>
#include <cmath>

#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

// A new value is an empty object, not null, so setters can add members to it straight away.
JsonValue::JsonValue() : impl_(std::make_unique<Impl>()) {}
JsonValue::~JsonValue() = default;
// Dereferences the other side's box without a test, which holds because no operation here leaves
// `impl_` empty.
JsonValue::JsonValue(const JsonValue& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) *impl_ = *other.impl_;
  return *this;
}
// The source gets a new empty object in place of the box it gave up; without that, a later copy,
// dump or `json()` of it would dereference null.
JsonValue::JsonValue(JsonValue&& other) noexcept : impl_(std::move(other.impl_)) {
  other.impl_ = std::make_unique<Impl>();
}
// Swapping keeps both sides with a box: the source ends up holding this value's former content.
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  std::swap(impl_, other.impl_);
  return *this;
}

// Reads outside text without throwing. Broken text, empty text included, and text nested too deep
// both end as JSON null, so callers test the type they need, as `Dialog::custom` does with
// `is_object`.
JsonValue JsonValue::parse(std::string_view text) {
  JsonValue v;
  // Dialog parameters come from the control channel too, so nesting is bounded like every
  // other reader of outside JSON.
  int depth = 0;
  bool too_deep = false;
  Json j = Json::parse(
      text.begin(), text.end(),
      [&](int d, Json::parse_event_t ev, Json&) {
        if (ev == Json::parse_event_t::object_start || ev == Json::parse_event_t::array_start) {
          depth = d;
          // The outermost container starts at depth 0, so 65 nested arrays (depths 0 to 64) pass
          // and the 66th sets the flag.
          if (d > 64) too_deep = true;
        }
        // Returning false only drops the current value while the parser reads on, so the flag is
        // needed to reject the document as a whole.
        return !too_deep;
      },
      false);
  (void)depth;
  json(v) = (too_deep || j.is_discarded()) ? Json(nullptr) : std::move(j);
  return v;
}

std::string JsonValue::dump() const { return dialogs::dump(impl_->value); }

std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The result refers into `j` or to the shared static null, so `j` must outlive it. A missing
// member and one stored as null look the same here.
const Json& member(const Json& j, std::string_view key) {
  static const Json kNull;
  if (!j.is_object()) return kNull;
  auto it = j.find(key);
  return it == j.end() ? kNull : *it;
}

std::optional<std::string> text_of(const Json& j, std::string_view key) {
  const Json& m = member(j, key);
  if (!m.is_string()) return std::nullopt;
  return m.get<std::string>();
}

std::optional<bool> flag_of(const Json& j, std::string_view key) {
  const Json& m = member(j, key);
  if (!m.is_boolean()) return std::nullopt;
  return m.get<bool>();
}

std::optional<double> parse_decimal(std::string_view text) {
  std::string_view t = text;
  // `from_chars` accepts no leading plus, so "+5" is read as "5"; "+-5" keeps its plus and is
  // refused.
  if (t.size() > 1 && t.front() == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  double x = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  // Must come before the range test, so that "1e999x" is refused instead of read as infinity.
  if (end != t.data() + t.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // An exponent past the range still names a number: infinity or zero, as the text says.
    const bool neg = t.front() == '-';
    const auto e = t.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-';
    // So "1e-999" gives 0, "-1e-999" gives -0.0 and "1e999" gives infinity.
    if (tiny) return neg ? -0.0 : 0.0;
    return neg ? -HUGE_VAL : HUGE_VAL;
  }
  if (ec != std::errc()) return std::nullopt;
  return x;
}

Json finite_or_null(double x) { return std::isfinite(x) ? Json(x) : Json(nullptr); }

Field Field::make_text(std::string name, std::string label) {
  return {Kind::Text, std::move(name), std::move(label), {}, {}};
}
Field Field::make_password(std::string name, std::string label) {
  return {Kind::Password, std::move(name), std::move(label), {}, {}};
}
Field Field::make_number(std::string name, std::string label) {
  return {Kind::Number, std::move(name), std::move(label), {}, {}};
}
Field Field::make_choice(std::string name, std::string label,
                         std::vector<std::pair<std::string, std::string>> options) {
  return {Kind::Choice, std::move(name), std::move(label), std::move(options), {}};
}
Field Field::make_check(std::string name, std::string label) {
  return {Kind::Check, std::move(name), std::move(label), {}, {}};
}
Field Field::make_note(std::string text) { return {Kind::Note, {}, {}, {}, std::move(text)}; }

// Written out because `parent` is an owning pointer: the chain of parents is cloned, not shared. A
// member added to the dialog has to be added here too, or copies lose it.
Dialog::Dialog(const Dialog& o)
    : origin(o.origin),
      id(o.id),
      title(o.title),
      fields(o.fields),
      tab(o.tab),
      search(o.search),
      data(o.data),
      values(o.values),
      command(o.command),
      selected(o.selected),
      followed(o.followed),
      picked_picture(o.picked_picture),
      parent(o.parent ? std::make_unique<Dialog>(*o.parent) : nullptr),
      show_password(o.show_password) {}

Dialog& Dialog::operator=(const Dialog& o) {
  // The copy is complete before anything here is replaced, so assigning from this dialog's own
  // parent works. The inner assignment takes the move form.
  if (this != &o) *this = Dialog(o);
  return *this;
}

Dialog Dialog::form(std::string id, std::string title, std::string command,
                    std::vector<Field> fields, std::string_view values_json) {
  Dialog d = custom(std::move(id), std::move(title), values_json);
  d.fields = std::move(fields);
  d.command = std::move(command);
  return d;
}

Dialog Dialog::custom(std::string id, std::string title, std::string_view values_json) {
  Dialog d;
  d.id = std::move(id);
  d.title = std::move(title);
  JsonValue v = JsonValue::parse(values_json);
  // Text that is not an object is ignored, which keeps `values` fit for the member writes in
  // `set_value`.
  if (json(v).is_object()) d.values = std::move(v);
  return d;
}

void Dialog::set_value(std::string_view name, std::string_view value_json) {
  Json value = json(JsonValue::parse(value_json));
  Json& map = json(values);
  if (id == "zoom" && name == "preset" && value.is_string()) {
    // Picking the preset "200" also writes the number 200 to `percent`; text that is no number
    // leaves `percent` alone.
    if (auto x = parse_decimal(value.get<std::string>())) map["percent"] = finite_or_null(*x);
  }
  map[std::string(name)] = std::move(value);
}

std::string Dialog::values_json() const { return values.dump(); }

}  // namespace cellwright_ui::dialogs
