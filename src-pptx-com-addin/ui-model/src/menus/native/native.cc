/*
 * Turns menu entries into JSON rows in one pass, numbering the rows and reducing their labels from
 * markup to plain text. A separator is added only after a row of another kind, and trailing ones
 * are dropped at the end, so in the result each separator stands between two other rows. A heading
 * becomes a disabled row, with a separator asked for before it.
 */
#include "plv_pptx_ui_model/menus/native.h"

#include "plv_base/utf8.h"

namespace plv_pptx_ui_model::menus::native {

using plv_json::Value;

MenuItem MenuItem::label(std::string label, std::string action_id) {
  return {Item{std::move(label), std::move(action_id), true, std::nullopt}};
}

namespace {

bool is_separator_row(const Value& row) {
  const Value* kind = plv_json::find(row, "kind");
  return kind && kind->is_string() && kind->get_ref<const std::string&>() == "separator";
}

void add_separator(std::vector<Value>& rows) {
  if (rows.empty() || is_separator_row(rows.back())) return;
  Value row = Value::object();
  row["kind"] = Value("separator");
  rows.push_back(std::move(row));
}

// Builds a new text while scanning the old one, so replacement text is not searched again. The
// searched text must not be empty, or pos would never advance.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::vector<Value> serialize_menu_items(const std::vector<MenuItem>& items, std::uint32_t menu) {
  std::vector<Value> rows;
  // Separators take no number: menu 3 gives "plvctx-3-0", then "plvctx-3-1". The count restarts
  // with each call.
  std::uint64_t counter = 0;
  const std::string prefix = "plvctx-" + std::to_string(menu) + "-";
  auto next_id = [&] { return Value(prefix + std::to_string(counter++)); };
  for (const MenuItem& entry : items) {
    if (entry.is_separator()) {
      add_separator(rows);
    } else if (const auto* heading = entry.heading_of()) {
      add_separator(rows);
      Value row = Value::object();
      row["kind"] = Value("item");
      row["id"] = next_id();
      row["label"] = Value(to_plain_text(heading->text));
      row["enabled"] = Value(false);
      rows.push_back(std::move(row));
    } else if (const auto* item = entry.item()) {
      Value row = Value::object();
      row["id"] = next_id();
      row["label"] = Value(to_plain_text(item->label));
      row["enabled"] = Value(item->enabled);
      // A checked value that is present but false still makes a check row; the icon name is used
      // only when there is none.
      if (item->checked) {
        row["kind"] = Value("check");
        row["checked"] = Value(*item->checked);
      } else {
        row["kind"] = Value("item");
        if (item->icon_name) row["iconName"] = Value(*item->icon_name);
      }
      rows.push_back(std::move(row));
    }
  }
  while (!rows.empty() && is_separator_row(rows.back())) rows.pop_back();
  return rows;
}

std::string to_plain_text(std::string_view label) {
  if (label.empty()) return {};
  // Text without tags or entities returns here as it is, without the trimming done at the end.
  if (label.find_first_of("<&") == std::string_view::npos) return std::string(label);
  std::string out;
  out.reserve(label.size());
  bool in_tag = false;
  for (char c : label) {
    if (in_tag) {
      if (c == '>') in_tag = false;
    } else if (c == '<') {
      in_tag = true;
    } else {
      out += c;
    }
  }
  // Entities are decoded after the tags are gone, so "a &lt; b" keeps its sign and becomes "a <
  // b".
  replace_all(out, "&nbsp;", "\xC2\xA0");
  replace_all(out, "&lt;", "<");
  replace_all(out, "&gt;", ">");
  replace_all(out, "&quot;", "\"");
  // Must come last: decoded earlier, "&amp;lt;" would become "&lt;" and then "<".
  replace_all(out, "&amp;", "&");
  return std::string(plv_base::utf8::trim_white_space(out));
}

}  // namespace plv_pptx_ui_model::menus::native
