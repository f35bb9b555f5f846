/*
 * Reads JSON text in two ways and picks typed values out of the result. The strict way runs the
 * text through a checking pass first, then parses it a second time to build the value; the lenient
 * way turns a failed parse into null. The accessors answer with nothing for a non-object, a
 * missing key or a value of the wrong type, so they can be used directly on a lenient null.
 */
#include "app/json_util.h"

#include <set>
#include <vector>

namespace cellwright_ui::json_util {

namespace {

// Watches the parse for repeated keys and depth; the JSON library builds the value.
class StrictSax : public nlohmann::json_sax<Json> {
 public:
  std::string error;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    keys_.emplace_back();
    return deeper();
  }
  bool key(string_t& k) override {
    if (!keys_.back().insert(k).second) {
      error = "the key \"" + k + "\" is given twice";
      return false;
    }
    return true;
  }
  bool end_object() override {
    keys_.pop_back();
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    // Arrays have no keys, yet they push an empty set too: keys_ then has one entry per open
    // level, and after a close its back entry belongs to the enclosing level.
    keys_.emplace_back();
    return deeper();
  }
  bool end_array() override {
    keys_.pop_back();
    --depth_;
    return true;
  }
  bool parse_error(std::size_t pos, const std::string&,
                   const nlohmann::detail::exception&) override {
    error = "not JSON (at byte " + std::to_string(pos) + ")";
    return false;
  }

 private:
  bool deeper() {
    // The 64th level passes; the 65th stops the parse.
    if (++depth_ > kMaxDepth) {
      error = "nested deeper than 64 levels";
      return false;
    }
    return true;
  }
  std::vector<std::set<std::string>> keys_;
  std::size_t depth_ = 0;
};

}  // namespace

std::variant<Json, std::string> parse_strict(std::string_view text) {
  StrictSax sax;
  const bool ok =
      Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  if (!ok) return sax.error.empty() ? std::string("not JSON") : sax.error;
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return std::string("not JSON");
  return j;
}

Json parse_or_null(std::string_view text) {
  if (text.empty()) return nullptr;
  // A repeated key is accepted here, and its last value wins.
  Json j = Json::parse(text, nullptr, false);
  return j.is_discarded() ? Json(nullptr) : j;
}

std::optional<std::string> text_at(const Json& j, std::string_view key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<bool> bool_at(const Json& j, std::string_view key) {
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace cellwright_ui::json_util
