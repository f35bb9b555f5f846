/*
 * Turns a chart document's title into the caption of a window. Markup is stripped first, then four
 * entities are decoded, then each run of white space shrinks to one space. A title that is hidden,
 * not a string or blank after these steps gives "Chart - Data".
 */
#include "plv_pptx_sheet_link/window_title.h"

#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_pptx_sheet_link {

namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The result is built in a second string, so text just put in is not searched again. An empty
  // from would keep start in place and loop forever.
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(from, start);
    if (at == std::string::npos) break;
    out.append(s, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(s, start);
  s = std::move(out);
}

}  // namespace

std::string window_title(const plv_json::Value& document) {
  std::string text;
  const plv_json::Value* title = plv_json::find(document, "title");
  const plv_json::Value* visible = title ? plv_json::find(*title, "visible") : nullptr;
  const plv_json::Value* t = title ? plv_json::find(*title, "text") : nullptr;
  // Only a boolean false hides the title; a missing or non-boolean visible counts as shown.
  if (!(visible && visible->is_boolean() && !visible->get<bool>()) && t && t->is_string())
    text = t->get<std::string>();

  // Title texts carry markup tags; a window title shows none of them.
  std::string plain;
  bool in_tag = false;
  for (char c : text) {
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<') {
      in_tag = true;
    } else if (c != '>') {
      plain += c;
    }
  }
  // Decoding waits until the tags are gone, so a decoded < is kept as text.
  replace_all(plain, "&nbsp;", " ");
  replace_all(plain, "&amp;", "&");
  replace_all(plain, "&lt;", "<");
  replace_all(plain, "&gt;", ">");

  std::string joined;
  std::size_t pos = 0;
  bool pending_space = false;
  while (pos < plain.size()) {
    const auto d = plv_base::utf8::decode_at(plain, pos);
    if (d.valid && plv_base::utf8::is_white_space(d.code)) {
      // Leading space is dropped here, and trailing space is never written.
      pending_space = !joined.empty();
    } else {
      if (pending_space) joined += ' ';
      pending_space = false;
      joined.append(plain, pos, d.size);
    }
    pos += d.size;
  }
  return (joined.empty() ? std::string("Chart") : joined) + " - Data";
}

}  // namespace plv_pptx_sheet_link
