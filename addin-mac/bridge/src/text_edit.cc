// In-place text editing: the library coordinates the helper, which keeps the
// chart laid out around the text, and the VBA, which puts PowerPoint's own
// editable text where the chart's text stands (callback operation 9).
#include "plvmac/text_edit.h"

#include <cstdio>

#include "plv_base/utf8.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"

namespace plvmac {
namespace {

// The steps of callback operation 9 this Part asks for.
constexpr long long kMayStart = 0, kStarted = 1, kPoll = 2, kApplyStyle = 3, kWriteState = 4,
                    kPutCheckpoint = 5, kApplyFit = 6;
constexpr double kTickMs = 250, kReleasePollMs = 15;
// With 15 ms between polls, 40 polls wait about 600 ms for the mouse button to come up.
constexpr int kHeldPolls = 40;

// The one edit in progress. The key outlives text_stop, so queued work has to check active as well
// as the key before it acts.
struct TextSession {
  bool active = false;  // an edit runs
  long timer = 0;       // the repeating tick's pending timer
  std::string key;      // the helper's name for the edited text
  long number = 0;      // increased at every start
  bool cued = false;    // an end cue was given
  // Whether the text was empty at the last tick, kept to notice the moment it changes.
  bool was_empty = false;
};
TextSession& text_session() {
  static TextSession s;
  return s;
}

bool text_starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string text_first_line(std::string_view s) { return std::string(s.substr(0, s.find('\n'))); }

std::string text_blanked(std::string s) {
  for (char& c : s)
    if (c == '\t') c = ' ';
  return s;
}

// An answer counts as a complete write only if it starts with a "D" line and also has "I", "V" and
// "M" lines. Anything less is not committed to the slide.
bool text_whole_write(std::string_view a) {
  return text_starts(a, "D\t") && a.find("\nI\t") != std::string_view::npos &&
         a.find("\nV\t") != std::string_view::npos && a.find("\nM\t") != std::string_view::npos;
}

// The last line of an answer that begins with `head`, without it.
std::string text_last_value(const std::string& answer, std::string_view head) {
  // Later lines overwrite earlier ones; without a match the result is empty.
  std::string out;
  for (const auto& l : split_at(answer, '\n'))
    if (text_starts(l, head)) out = l.substr(head.size());
  return out;
}

std::string text_ms(double ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", ms);
  return buf;
}

// The end of an edit on the library's side: the timer is dropped and the
// router gives the overlay its pointer and keys back.
void text_stop() {
  TextSession& s = text_session();
  if (s.timer) platform::timer_cancel(s.timer);
  s.timer = 0;
  s.active = false;
  s.cued = false;
  ov().editing = false;
}

void text_schedule(const std::string& key);

// One look at the running edit. The VBA writes its state to tedit-state.txt, and the kind found
// there decides: still editing sends the text to the helper for a new layout, while gone or ended
// stops the session.
void text_tick(const std::string& key) {
  TextSession& s = text_session();
  if (!has_callback() || !text_editing()) return;
  // Any result but 1, a missing file or an unreadable state skips just this tick; the edit goes on
  // and the next tick tries again.
  if (call_vba(9, kPoll) != 1) return;
  const auto file = read_file("tedit-state.txt");
  if (!file) return;
  const auto state = read_text_state(*file);
  if (!state) return;
  if (state->kind == TextState::Kind::Editing) {
    // The cue announced a possible end, but the edit is still running, so the cue is used up.
    if (s.cued) {
      log_event("\"ev\":\"text_cue_editing\",\"key\":\"" + json_safe(key) + "\"");
      s.cued = false;
    }
    // Two lines must follow the state's first line: the request sends both, the second being the
    // text.
    if (state->lines.size() < 2 || s.key.empty()) return;
    const double t0 = platform::now_ms();
    const std::string& text = state->lines[1];
    // The start number lets a request for this edit be told from one for an earlier edit of the
    // same key.
    const auto answer = req_within(
        "tt\t" + std::to_string(s.number) + "\t" + s.key + "\t" + state->lines[0] + "\t" + text,
        250);
    // The placeholder of an emptied text comes and goes with the overlay's
    // paint: ask for one when the text became empty or stopped being so.
    const bool empty = text.empty();
    const bool flipped = empty != s.was_empty;
    s.was_empty = empty;
    if (!answer || text_starts(*answer, "N") || text_starts(*answer, "E\t")) {
      // An "N" answer brings no new layout, yet the placeholder may still have to appear or
      // vanish. An error or a missing answer leaves the paint alone.
      if (answer && flipped && !text_starts(*answer, "E\t")) {
        ov_show();
        redraw();
      }
      return;
    }
    std::string rest = *answer;
    // A fit line may stand before the write. It is applied through its own file and step, then cut
    // off, so that the remainder starts with "D" as text_whole_write requires.
    if (text_starts(rest, "F\t")) {
      const std::string fit = text_first_line(rest).substr(2);
      long long r = -1;
      if (write_atomic("tfit.txt", fit)) r = call_vba(9, kApplyFit);
      log_event("\"ev\":\"text_fit\",\"fit\":\"" + json_safe(text_blanked(fit)) +
                "\",\"r\":" + std::to_string(r) + ",\"ms\":" + text_ms(platform::now_ms() - t0));
      const auto nl = rest.find('\n');
      rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
    }
    if (text_whole_write(rest)) {
      log_event("\"ev\":\"text_relayout\",\"key\":\"" + json_safe(key) +
                "\",\"ms\":" + text_ms(platform::now_ms() - t0));
      commit(rest, "text_relayout", t0);
    } else if (flipped) {
      ov_show();
      redraw();
    }
    return;
  }
  // The session ends before anything is drawn or committed, so the overlay is already out of its
  // editing mode. It also keeps text_schedule from starting another timer after this tick.
  text_stop();
  if (state->kind == TextState::Kind::Gone) {
    log_event("\"ev\":\"text_edit_gone\",\"key\":\"" + json_safe(key) + "\"");
    ov_show();
    redraw();
    return;
  }
  // The edit is over, so the final text goes out once more under its key. Only a whole write
  // reaches the slide; otherwise the overlay is just shown again.
  const auto answer = req_within("te\t" + key + "\t" + one_line(state->final_text), 250);
  const bool changed = answer && text_whole_write(*answer);
  log_event("\"ev\":\"text_edit_end\",\"key\":\"" + json_safe(key) +
            "\",\"changed\":" + (changed ? "1" : "0"));
  if (changed) {
    commit(answer, "text_edit", platform::now_ms());
  } else {
    ov_show();
    redraw();
  }
}

// The tick repeats every 0.25 s while the edit it belongs to runs.
void text_schedule(const std::string& key) {
  text_session().timer = platform::timer_after(kTickMs, [key] {
    // This timer has fired, so its number is cleared first: text_stop must not cancel it, and a
    // non-zero value after the tick means that someone else has scheduled a new one.
    text_session().timer = 0;
    text_tick(key);
    // Unless the tick ended the edit or a new edit took over.
    const TextSession& now = text_session();
    if (now.active && now.key == key && now.timer == 0) text_schedule(key);
  });
}

// A tiny reader of one JSON string: the helper's "get" answers a value.
std::optional<std::string> text_json_string(std::string_view j) {
  // Reads from the opening quote to the closing one and ignores what follows. A missing quote, a
  // raw control character or a bad escape gives no value rather than part of one.
  std::size_t i = 0;
  while (i < j.size() && (j[i] == ' ' || j[i] == '\t' || j[i] == '\r' || j[i] == '\n')) ++i;
  if (i >= j.size() || j[i] != '"') return std::nullopt;
  ++i;
  std::string out;
  // Reads exactly four hex digits without moving i; the caller steps over them once they are
  // valid.
  auto hex4 = [&](std::size_t at) -> std::optional<char32_t> {
    if (at + 4 > j.size()) return std::nullopt;
    char32_t v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      const char c = j[k];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<char32_t>(d);
    }
    return v;
  };
  while (i < j.size()) {
    const char c = j[i];
    if (c == '"') return out;
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= j.size()) return std::nullopt;
    const char e = j[i + 1];
    i += 2;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto v = hex4(i);
        if (!v) return std::nullopt;
        i += 4;
        if (*v >= 0xD800 && *v < 0xDC00 && i + 6 <= j.size() && j[i] == '\\' && j[i + 1] == 'u') {
          if (auto low = hex4(i + 2); low && *low >= 0xDC00 && *low < 0xE000) {
            *v = 0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00);
            i += 6;
          }
        }
        // Half a pair on its own is no character and has no valid UTF-8 form, so the replacement
        // character stands in for it.
        if (*v >= 0xD800 && *v < 0xE000) *v = 0xFFFD;
        plv_base::utf8::append(out, *v);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

// The first line decides the kind: exactly "1" is editing, a leading "G" is gone, and anything
// else, even an empty file, is ended. Carriage returns are dropped first, so "1\r\n" reads as "1".
std::optional<TextState> read_text_state(std::string_view text) {
  if (text.size() > kMaxTextState) return std::nullopt;
  TextState out;
  const auto nl = text.find('\n');
  std::string first(text.substr(0, nl));
  std::erase(first, '\r');
  if (first == "1") {
    out.kind = TextState::Kind::Editing;
    std::string rest(nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1));
    std::erase(rest, '\r');
    out.lines = split_at(rest, '\n');
    return out;
  }
  if (text_starts(first, "G")) {
    out.kind = TextState::Kind::Gone;
    return out;
  }
  out.kind = TextState::Kind::Ended;
  if (nl != std::string_view::npos) out.final_text = std::string(text.substr(nl + 1));
  // The text is one escaped line; a line end the VBA wrote after it is not
  // part of it.
  while (!out.final_text.empty() &&
         (out.final_text.back() == '\n' || out.final_text.back() == '\r'))
    out.final_text.pop_back();
  return out;
}

bool text_editing() { return text_session().active; }

const std::string& text_key() { return text_session().key; }

void reset_text_edit() {
  // The timer must be cancelled before the session is overwritten, or its number would be lost and
  // it would still fire.
  text_stop();
  text_session() = TextSession{};
}

// Returns 1 when an edit started, 2 when the helper answers "H" for this point, and 0 when nothing
// was started. The VBA is asked first, so a refusal costs no request to the helper.
int edit_in_place(double wx, double wy) {
  if (!has_callback() || state().id.empty()) return 0;
  if (call_vba(9, kMayStart) == 0) {
    log_event("\"ev\":\"text_edit_refused\"");
    return 0;
  }
  const auto [x, y] = overlay_pixels(wx, wy);
  const double t0 = platform::now_ms();
  const auto answer = req_within("tb\t" + std::to_string(x) + "\t" + std::to_string(y), 250);
  log_event("\"ev\":\"text_target\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
            ",\"answer\":\"" + json_safe(text_blanked(text_first_line(answer.value_or("")))) +
            "\"");
  if (!answer) return 0;
  if (text_starts(*answer, "H\n")) return 2;
  if (!text_starts(*answer, "T\t")) return 0;
  TextSession& s = text_session();
  s.key = text_first_line(*answer).substr(2);
  ++s.number;
  s.cued = false;
  const auto [sx, sy] = to_slide(wx, wy);
  char at[96];
  std::snprintf(at, sizeof at, "%.2f %.2f", sx, sy);
  // tedit.txt holds the chart id, the key, the slide position, the "X" value and the "w" value,
  // one per line in this order. It is written before the kStarted step, which follows below.
  const std::string full = text_last_value(*answer, "X\t"),
                    carets = text_last_value(*answer, "w\t");
  // The start's paint showed the element's own text.
  s.was_empty = false;
  (void)write_atomic("tedit.txt",
                     state().id + "\n" + s.key + "\n" + at + "\n" + full + "\n" + carets + "\n");
  ov_answer(answer, "text_edit", t0);
  std::string buttons;
  for (const auto& l : split_at(*answer, '\n'))
    if (text_starts(l, "U\t")) buttons += (buttons.empty() ? "" : ";") + text_blanked(l.substr(2));
  log_event("\"ev\":\"text_edit\",\"key\":\"" + json_safe(s.key) +
            "\",\"ops\":" + std::to_string(ov().ops ? ov().ops->size() : 0) + ",\"buttons\":\"" +
            json_safe(buttons) + "\"");
  (void)call_vba(9, kStarted);
  // A timer left from an earlier edit is cancelled, so that only one chain of ticks runs at a
  // time.
  if (s.timer) platform::timer_cancel(s.timer);
  s.timer = 0;
  s.active = true;
  ov().editing = true;
  text_schedule(s.key);
  return 1;
}

// Saves the text of a running edit without ending it: the VBA writes its state, the helper turns
// the text into a checkpoint, and the VBA puts that in place. The session itself is not changed.
void text_checkpoint(const std::string& why) {
  TextSession& s = text_session();
  if (!s.active || !has_callback() || s.key.empty()) return;
  const double t0 = platform::now_ms();
  if (call_vba(9, kWriteState) != 1) return;
  const auto file = read_file("tedit-state.txt");
  // A missing file and a file without a second line both give npos, so one test covers them.
  const auto nl = file ? file->find('\n') : std::string::npos;
  if (!file || !text_starts(*file, "1") || nl == std::string::npos) {
    log_event("\"ev\":\"text_checkpoint\",\"why\":\"" + json_safe(why) +
              "\",\"answer\":\"not editing\"");
    return;
  }
  std::string text = file->substr(nl + 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto answer = req_within("tk\t" + s.key + "\t" + one_line(text), 250);
  // Stays 0 in the log when the helper sent no "K" answer or its file could not be written, as the
  // VBA is then not called.
  long long r = 0;
  if (answer && text_starts(*answer, "K\t") &&
      write_atomic("tckpt.txt", text_first_line(*answer).substr(2)))
    r = call_vba(9, kPutCheckpoint);
  char tail[64];
  std::snprintf(tail, sizeof tail, "\",\"r\":%lld,\"ms\":%.1f", r, platform::now_ms() - t0);
  log_event("\"ev\":\"text_checkpoint\",\"why\":\"" + json_safe(why) + "\",\"answer\":\"" +
            json_safe(answer && !answer->empty() ? answer->substr(0, 1) : std::string("-")) + tail);
}

// Looks at the edit soon after an event that may have ended it. A file named no-event-cues
// switches this off, leaving the end to be found by the regular tick.
void text_soon(const std::string& reason) {
  if (exists("no-event-cues")) return;
  log_event("\"ev\":\"text_end_cue\",\"why\":\"" + json_safe(reason) + "\"");
  text_session().cued = true;
  // A copy, because by the time the queued call runs another edit may have replaced the key; the
  // call then does nothing.
  const std::string key = text_session().key;
  // The tick runs at once instead of waiting for its timer; the timer keeps
  // its own text_schedule.
  platform::queue_main([key] {
    if (text_editing() && text_session().key == key) text_tick(key);
  });
}

// Waits for the mouse button to come up and then cues the tick. The first call, with n = 0, always
// waits one poll, so the press has time to take effect; at 40 polls it cues even if the button is
// still down.
void text_after_release(int n) {
  if (!text_editing()) return;
  if (n >= 1 && (n >= kHeldPolls || !platform::left_button_down())) {
    text_soon(n < kHeldPolls ? "release" : "press held");
    return;
  }
  platform::timer_after(kReleasePollMs, [n] { text_after_release(n + 1); });
}

bool text_pointer(const plvmac_event& e) {
  Overlay& o = ov();
  if (e.type == PLVMAC_LEFT_UP) {
    // Only the release that belongs to a press kept below is swallowed, and only once.
    if (o.eat_up != 1) return false;
    o.eat_up = 0;
    return true;
  }
  if (e.type != PLVMAC_LEFT_DOWN) return false;
  const auto [x, y] = overlay_pixels(e.x, e.y);
  const double t0 = platform::now_ms();
  const auto answer = req_within("tp\t" + std::to_string(x) + "\t" + std::to_string(y), 250);
  // The press is not on the bar, so it is passed on. It may end the edit, which is why the wait
  // for its release starts here.
  if (!answer || !text_starts(*answer, "S\t")) {
    text_after_release(0);
    return false;
  }
  const std::string style = text_first_line(*answer).substr(2);
  // The logged result tells the cases apart: -999 without a callback, -1 when tstyle.txt could not
  // be written, otherwise what the VBA returned.
  long long r = has_callback() ? -1 : -999;
  if (write_atomic("tstyle.txt", style) && has_callback()) r = call_vba(9, kApplyStyle);
  log_event("\"ev\":\"text_bar\",\"style\":\"" + json_safe(text_blanked(style)) +
            "\",\"r\":" + std::to_string(r));
  ov_answer(answer, "text_bar", t0);
  o.eat_up = 1;
  return true;
}

// Makes the text fit one tab-separated field of a request. A tab becomes a space, a line feed
// becomes a backslash and an "n", a backslash is doubled and a carriage return is dropped, so
// "\r\n" counts as one break.
std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += ' ';
    else if (c == '\n')
      out += "\\n";
    else if (c != '\r')
      out += c;
  }
  return out;
}

// Turns the stored markup into plain text for the prompt: "a<br>b <b>c</b>" becomes "a", a line
// break and "b c". A value that is no JSON string gives an empty start.
std::string prompt_start_text(std::string_view json) {
  const auto html = text_json_string(json);
  if (!html) return {};
  // Breaks are replaced before the tags are removed, since the second pass would otherwise delete
  // each "<br>" along with the rest.
  std::string breaks;
  for (std::size_t i = 0; i < html->size();) {
    if (html->compare(i, 4, "<br>") == 0) {
      breaks += '\n';
      i += 4;
    } else {
      breaks += (*html)[i++];
    }
  }
  // Every "<...>" goes; an unclosed "<" stays as typed.
  std::string out;
  for (std::size_t i = 0; i < breaks.size();) {
    if (breaks[i] == '<') {
      const auto close = breaks.find('>', i + 1);
      if (close != std::string::npos) {
        i = close + 1;
        continue;
      }
    }
    out += breaks[i++];
  }
  return out;
}

// Asks for the text in a prompt instead of on the slide. An element such as "dataLabel-1-2" goes
// out as a label request with its two parts; titles and the footnote are read first and end with
// the same "te" request as an edit in place.
void text_prompt(const std::string& element) {
  const auto parts = split_at(element, '-');
  // Taken when the prompt opens, so the label request names the chart it was opened for, even if
  // the selection has changed by the time the text is entered.
  const std::string chart = id_version();
  if (parts.size() == 3 && parts[0] == "dataLabel") {
    const std::string a = parts[1], b = parts[2];
    ask_text(
        "Label text", "Leave empty for the value.", std::string(),
        [chart, a, b](std::string text) {
          // Tabs and line ends would break up the request's single line, so they become spaces.
          for (char& c : text)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
          const double t0 = platform::now_ms();
          const auto answer =
              req_within("labeltext\t" + chart + "\t" + a + "\t" + b + "\t" + text, 250);
          commit(answer, "label", t0);
        },
        260);
    return;
  }
  std::string path;
  if (element == "title" || element == "subtitle" || element == "footnote")
    path = element + ".text";
  else if (text_starts(element, "axisTitle-") && element.size() > 10)
    path = "axes." + element.substr(10) + ".axisTitle.text";
  if (path.empty()) return;
  const auto got = req_within("get\t" + chart + "\t" + path, 250);
  // Stays empty if the current text cannot be read; the prompt still opens.
  std::string start;
  if (got && text_starts(*got, "J\t")) start = prompt_start_text(text_first_line(*got).substr(2));
  std::string title = text_starts(element, "axisTitle-") ? "Axis title" : element;
  // Only a name used as it stands gets a capital, so "subtitle" is shown as "Subtitle".
  if (title == element && !title.empty() && title[0] >= 'a' && title[0] <= 'z')
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
  ask_text(
      title, "", start,
      [element](std::string text) {
        const auto answer = req_within("te\t" + element + "\t" + escape_text(text), 250);
        const bool changed = answer && text_whole_write(*answer);
        log_event("\"ev\":\"text_popup_end\",\"key\":\"" + json_safe(element) +
                  "\",\"changed\":" + (changed ? "1" : "0"));
        if (changed)
          commit(answer, "text_edit", platform::now_ms());
        else
          redraw();
      },
      300);
}

}  // namespace plvmac
