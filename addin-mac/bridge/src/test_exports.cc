// The diagnostics exports a test macro drives the add-in with: the same
// requests as the interactive paths, committed to the slide the same way.
#include <cstdio>
#include <optional>
#include <string>

#include "plvmac/bridge.h"
#include "plvmac/kit.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"
#include "plvmac/plvmac.h"
#include "plvmac/sheet_panel.h"
#include "plvmac/webpicker.h"

namespace plvmac {
namespace {

// Both are needed: the overlay's selection and a chart id for the requests to name.
bool chart_selected() { return ov().sel && !state().id.empty(); }

// No answer in time and an answer that starts with "E" count alike as failures.
bool failed(const std::optional<std::string>& answer) {
  return !answer || answer->rfind("E\t", 0) == 0;
}

std::string text_of(const char* s) { return s ? s : ""; }

// A text as one JSON string, quotes and escapes included.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace
}  // namespace plvmac

using namespace plvmac;

extern "C" {

// Returns -1 without a selected chart, -2 when the menu request fails and -3 when the item does.
// The menu is requested first, as the item number is then sent on its own.
long long plvmac_test_menu(const char* arguments, long long item) {
  if (!chart_selected()) return -1;
  if (failed(req_within("menu\t" + id_version() + "\t" + text_of(arguments), 250))) return -2;
  const auto picked = req_within("menuitem\t" + id_version() + "\t" + std::to_string(item), 250);
  // The answer goes to commit even when it failed; the return value is worked out separately.
  commit(picked, "menu", platform::now_ms());
  return failed(picked) ? -3 : 1;
}

long long plvmac_test_press(const char* arguments, const char* button, long long value) {
  if (!chart_selected()) return -1;
  const auto answer = req_within("toolbar\t" + id_version() + "\t" + text_of(arguments), 250);
  (void)write_atomic("tb-reply.txt", answer.value_or("(no answer)"));
  if (failed(answer)) return -2;
  // Without a button name the call only records the toolbar's reply in tb-reply.txt and still
  // returns 1.
  if (button && *button) press_button(button, static_cast<long>(value), std::nullopt);
  return 1;
}

long long plvmac_test_press_text(const char* arguments, const char* button, const char* text) {
  // A text field's or a typed format's commit, as the text prompt sends it.
  if (!chart_selected()) return -1;
  if (!button || !*button || !text) return -1;
  const auto answer = req_within("toolbar\t" + id_version() + "\t" + text_of(arguments), 250);
  (void)write_atomic("tb-reply.txt", answer.value_or("(no answer)"));
  if (failed(answer)) return -2;
  // The value is -1 here because the text carries the input; plvmac_test_press does the reverse
  // and passes no text.
  press_button(button, -1, std::string(text));
  return 1;
}

long long plvmac_test_kit(const char* verb, const char* line) {
  // No exception may cross into the C caller, so each one becomes -1. A closed or hidden panel
  // gives -2.
  try {
    // Only a panel on screen takes a line, as only a shown panel gets input.
    if (!verb || !*verb) return -2;
    const auto open = kit::status(verb);
    if (!open || !open->visible) return -2;
    return kit::send(verb, text_of(line)) ? 1 : -2;
  } catch (...) {
    return -1;
  }
}

long long plvmac_test_sheet(long long row, long long col, const char* text) {
  try {
    return plvmac::panel::test_sheet(row, col, text);
  } catch (...) {
    return -1;
  }
}

long long plvmac_test_text(const char* path, const char* text) {
  if (!path || !text) return -1;
  // The path names the element: "title" is sent as "title.text". The text is quoted and escaped
  // here, so the caller passes it plain.
  const auto answer =
      req_within("set\t" + id_version() + "\t" + path + ".text\t" + json_string(text), 250);
  commit(answer, "text", platform::now_ms());
  return failed(answer) ? -2 : 1;
}

long long plvmac_test_set(const char* path, const char* value) {
  if (!path || !value) return -1;
  // Unlike plvmac_test_text, the value goes out exactly as given, so a string value must bring its
  // own quotes and escapes.
  const auto answer = req_within("set\t" + id_version() + "\t" + path + "\t" + value, 250);
  (void)write_atomic("set-reply.txt", answer.value_or("(no answer)"));
  commit(answer, "set", platform::now_ms());
  return failed(answer) ? -2 : 1;
}

long long plvmac_test_wp(const char* script) {
  try {
    return plvmac::webpicker::test_script(script);
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
