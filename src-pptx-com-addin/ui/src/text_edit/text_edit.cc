/*
 * Finds the object in a chart document that holds an editable text, starting from the key of the
 * drawn element, and keeps a short-lived notice for such a key. A key is first parsed into a Kind,
 * which says where to look: a top-level field, an axis title or a text box. The lookups return
 * pointers into the document, so these last only until it is changed or destroyed.
 */
#include "plv_pptx_ui/text_edit.h"

namespace plv_pptx_ui::text_edit {
namespace {

using plv_json::Value;

struct Notice {
  std::string key;
  Clock::time_point expiry;
  std::string message;
};
// Each thread holds one notice at most, and showing a new one replaces the old, whatever its key.
thread_local std::optional<Notice> t_notice;

template <typename V>
V* object_at(V* v) {
  return v && v->is_object() ? v : nullptr;
}

// Checks that the key exists before indexing, because indexing a mutable JSON object with an
// unknown key would add it.
template <typename V>
V* member(V& object, std::string_view key) {
  if (!object.is_object() || !object.contains(key)) return nullptr;
  return &object[key];
}

// One template serves const and mutable documents, so both follow the same path. A result is
// always an object, never null JSON or a bare string.
template <typename V>
V* find_target(V& document, const Kind& kind) {
  switch (kind.tag) {
    case Kind::Tag::Field: return object_at(member(document, kind.name));
    case Kind::Tag::AxisTitle: {
      V* axes = member(document, "axes");
      V* side = axes ? member(*axes, kind.name) : nullptr;
      return object_at(side ? member(*side, "axisTitle") : nullptr);
    }
    case Kind::Tag::TextBox: {
      V* lines = member(document, "multilines");
      if (!lines || !lines->is_array()) return nullptr;
      for (std::size_t i = 0; i < lines->size(); ++i) {
        V& entry = (*lines)[i];
        const Value* id = entry.is_object() ? plv_json::find(entry, "id") : nullptr;
        // The first text box with a matching id wins.
        if (id && id->is_string() && id->template get_ref<const std::string&>() == kind.name) return object_at(&entry);
      }
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<Kind> kind_of(std::string_view key) {
  if (key == "title" || key == "subtitle" || key == "footnote") return Kind{Kind::Tag::Field, std::string(key)};
  if (key.starts_with("axisTitle-")) {
    const auto side = key.substr(10);
    if (side == "top" || side == "left" || side == "right" || side == "bottom") {
      return Kind{Kind::Tag::AxisTitle, std::string(side)};
    }
  }
  // The length test rejects the bare prefix, so a text box always has an id of at least one
  // character.
  if (key.size() > 8 && key.starts_with("textBox-")) return Kind{Kind::Tag::TextBox, std::string(key.substr(8))};
  return std::nullopt;
}

Value* target(Value& document, const Kind& kind) { return find_target(document, kind); }
const Value* target(const Value& document, const Kind& kind) { return find_target(document, kind); }

Value* element_mut(Value& document, std::string_view key) {
  const auto kind = kind_of(key);
  return kind ? target(document, *kind) : nullptr;
}

const Value* element(const Value& document, std::string_view key) {
  const auto kind = kind_of(key);
  return kind ? target(document, *kind) : nullptr;
}

std::optional<std::string> stored_html(const Value& document, std::string_view key) {
  const Value* object = element(document, key);
  const Value* text = object ? plv_json::find(*object, "text") : nullptr;
  if (!text || !text->is_string()) return std::nullopt;
  return text->get<std::string>();
}

void show_notice(std::string_view key, std::string_view message, Clock::time_point now) {
  t_notice = Notice{std::string(key), now + std::chrono::seconds(6), std::string(message)};
}

// A notice is already gone at the exact moment of expiry, and any query clears an expired one.
// Asking with another key leaves a live notice in place.
std::optional<std::string> notice_for(std::string_view key, Clock::time_point now) {
  if (!t_notice) return std::nullopt;
  if (now >= t_notice->expiry) {
    t_notice.reset();
    return std::nullopt;
  }
  if (t_notice->key != key) return std::nullopt;
  return t_notice->message;
}

}  // namespace plv_pptx_ui::text_edit
