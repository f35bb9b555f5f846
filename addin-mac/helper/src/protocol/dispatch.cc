// The request table, the field readers and the pending resync.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_mac_helper/fields.h"
#include "plv_pptx_mac_helper/mac_platform.h"
#include "state.h"

namespace plv_pptx_mac_helper {

namespace protocol {

// Splits at every tab and keeps empty fields: "a\t\tb" gives three fields and an empty line gives
// one empty field, so the result is never empty. The views point into `line` and must not outlive
// its buffer.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

namespace {

// Every request word with the part of the helper that answers it when that
// part is not in this build (empty: answered here).
struct Word {
  std::string_view word;
  std::string_view absent;
};

// The declared size has to follow the rows. One row too many does not compile, but one too few
// leaves an entry with an empty word, which find_word would then match for an empty request word.
constexpr std::array<Word, 65> kWords = {{
    // two letters
    {"op", ""}, {"xl", ""}, {"ca", ""}, {"au", ""}, {"en", ""},
    {"ip", ""}, {"wp", ""}, {"st", ""}, {"ov", ""}, {"om", ""},
    {"od", ""}, {"ou", ""}, {"or", ""}, {"ox", ""}, {"ok", ""},
    {"ot", ""}, {"tb", ""}, {"tp", ""}, {"tt", ""}, {"tk", ""},
    {"te", ""}, {"pl", ""}, {"pc", ""}, {"ph", ""}, {"pk", ""},
    {"px", ""}, {"pr", ""}, {"pp", ""}, {"pe", ""},
    // three letters
    {"new", ""}, {"osc", ""}, {"osa", ""}, {"get", ""}, {"set", ""}, {"hit", ""},
    // four letters
    {"menu", ""}, {"osel", ""}, {"load", ""}, {"pcol", ""},
    // five letters
    {"hello", ""}, {"types", ""}, {"sheet", ""}, {"tcmap", ""}, {"tcbtn", ""},
    {"learn", ""}, {"wrote", ""}, {"shift", ""}, {"press", ""},
    // six letters
    {"forget", ""}, {"gsopen", ""}, {"gspoll", ""}, {"gsfail", ""}, {"redraw", ""},
    {"tcfind", ""}, {"xlmark", ""},
    // seven letters
    {"measure", ""}, {"sheetop", ""}, {"toolbar", ""},
    // eight letters
    {"contrast", ""}, {"menuitem", ""}, {"agentset", ""},
    // nine letters
    {"sheetedit", ""}, {"labeltext", ""}, {"tcsuggest", ""},
    // ten letters
    {"sheetpaste", ""},
}};

const Word* find_word(std::string_view w) {
  for (const auto& entry : kWords) {
    if (entry.word.size() == w.size() && entry.word == w) return &entry;
  }
  return nullptr;
}

// Pointer and key requests carry the held modifiers; the platform reports
// the last ones to the overlay model whatever the request then does.
void store_modifiers(const Request& r) {
  const std::string_view w = r.word();
  const bool pointer = w == "om" || w == "od" || w == "ou" || w == "or" || w == "ox";
  // The field that holds the modifiers: 3 for the pointer words, 2 for "ok". No request carries
  // them in field 0, so 0 stands for "none" and ends the function.
  const std::size_t at = pointer ? 3 : w == "ok" ? 2 : 0;
  if (at == 0 || !r.has(at)) return;
  // A field that is no number leaves the last stored modifiers as they were.
  if (auto v = parse_number(r.raw(at))) mac_platform::store_mods(*v);
}

}  // namespace

// Built from the table on the first call and kept for the life of the program, in table order. The
// views point at string literals, so they stay valid.
const std::vector<std::string_view>& request_words() {
  static const std::vector<std::string_view> words = [] {
    std::vector<std::string_view> out;
    for (const auto& w : kWords) out.push_back(w.word);
    return out;
  }();
  return words;
}

std::optional<double> parse_number(std::string_view field) {
  const auto v = fields::number(field, fields::NumberRules{400, /*words=*/false, /*decimal_comma=*/false});
  // Infinity and NaN are refused here, so callers can do arithmetic and comparisons on the result
  // without testing for them.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Clamps before the cast, because casting a double outside the target's range is undefined.
// Fractions are cut off: 254.9 gives 254, 300 gives 255, and -1 or NaN gives 0.
std::uint8_t to_u8(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(v);
}

std::uint64_t to_u64(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  // This literal has no exact double and rounds up to 2^64, so ">=" catches just the values that
  // the cast below could not hold.
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

Error Request::missing(std::size_t i) const {
  return Error{"bad_request", std::string(word()) + " needs argument " + std::to_string(i)};
}

// Only an absent field is an error; a field that is present but empty is returned as empty text.
plv_base::Result<std::string_view, Error> Request::text(std::size_t i) const {
  if (i >= f_.size()) return missing(i);
  return f_[i];
}

plv_base::Result<double, Error> Request::number(std::size_t i) const {
  if (i >= f_.size()) return missing(i);
  auto v = parse_number(f_[i]);
  if (!v) return Error{"bad_request", "argument " + std::to_string(i) + " of " + std::string(word()) + " is not a number"};
  return *v;
}

// Joins the fields from `i` to the end. With a tab as `sep` this undoes the split, so a last
// argument may itself contain tabs. An `i` past the end gives an empty string.
std::string Request::rest(std::size_t i, std::string_view sep) const {
  std::string out;
  for (std::size_t k = i; k < f_.size(); ++k) {
    if (k > i) out += sep;
    out += f_[k];
  }
  return out;
}

double now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  if (ns < 0) return 0;
  // Whole seconds and the remainder are converted apart, which keeps the part below a millisecond:
  // 1500000000 ns gives 1 * 1000 + 0.5 * 1000 = 1500. This is wall-clock time, so it can jump when
  // the clock is set.
  return static_cast<double>(ns / 1000000000) * 1000.0 + static_cast<double>(ns % 1000000000) / 1e9 * 1000.0;
}

std::vector<std::string> Shown::selected_ids() const {
  std::vector<std::string> out;
  for (auto n : selected) {
    // Selected numbers count from 1 into known_ids. A number out of range is skipped, so the
    // result can be shorter than `selected`.
    if (n >= 1 && n <= known.known_ids.size()) out.push_back(known.known_ids[n - 1]);
  }
  return out;
}

std::string chart_ref(std::string_view id) { return "pptcom:" + std::string(id); }

// The reverse of chart_ref. A missing reference, one that is not a string and one without the
// prefix all give an empty id, which callers treat as "no chart".
std::string ref_id(const plv_json::Value* ref) {
  if (!ref || !ref->is_string()) return {};
  const auto& s = ref->get_ref<const std::string&>();
  if (s.size() <= 6 || s.rfind("pptcom:", 0) != 0) return {};
  return s.substr(7);
}

Helper::Helper(chart::Cx cx, IdSource ids)
    : cx_(std::move(cx)), ids_(std::make_shared<IdSource>(std::move(ids))), state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State type to delete it, and state.h supplies
// that.
Helper::~Helper() = default;

// The pointer leads into the held charts and dangles once that chart is forgotten or pruned.
const chart::Chart* Helper::held(std::string_view id) const {
  auto it = state_->charts.find(std::string(id));
  return it == state_->charts.end() ? nullptr : &it->second;
}
std::size_t Helper::held_count() const { return state_->charts.size(); }
std::optional<std::uint64_t> Helper::last_use(std::string_view id) const {
  auto it = state_->last_use.find(std::string(id));
  if (it == state_->last_use.end()) return std::nullopt;
  return it->second;
}
const std::optional<Shown>& Helper::shown() const { return state_->shown; }
std::optional<Shown>& Helper::shown_mut() { return state_->shown; }
const std::optional<Resync>& Helper::pending_resync() const { return state_->resync; }

// Applies what an earlier request left to be done. The pending resync is cleared before it is
// checked, so it acts at most once, and one for a chart that is no longer the current one is
// dropped.
void Helper::settle() {
  auto resync = std::move(state_->resync);
  state_->resync.reset();
  if (!resync || !state_->shown || resync->chart_id != state_->shown->current) return;
  Shown& shown = *state_->shown;
  if (resync->kind == Resync::Kind::Frame) {
    map_charts(shown, state_->charts);
    return;
  }
  // The overlay's chart view is rebuilt from the chart's new document.
  auto it = state_->charts.find(resync->chart_id);
  if (it != state_->charts.end()) shown.last_view_document = it->second.committed;
}

Handled Helper::handle(std::string_view line) {
  Handled out = route(line);
  // The common ending: an open data-sheet window stays on the one selected chart, and
  // the first chart selection starts a hidden data sheet so the first open is quick.
  Ctx c{*this, *state_, cx_};
  // Runs after failed requests too, since route reports an error as a value and returns normally.
  follow_selection(c);
  const std::string_view word = line.substr(0, line.find('\t'));
  if ((word == "osc" || word == "osel") && state_->shown && !state_->shown->selected_ids().empty())
    gridsheet::prewarm(state_->datasheet);
  return out;
}

Handled Helper::route(std::string_view line) {
  // Must come first: the request below may read the overlay state that the previous request left
  // out of date.
  settle();
  const Request r(line);
  const Word* w = find_word(r.word());
  if (!w) return Error{"bad_request", "unknown request " + shortened(r.word(), 40)};
  store_modifiers(r);
  if (!w->absent.empty()) {
    return Error{"bad_request", std::string(r.word()) + " needs " + std::string(w->absent) +
                                    ", which this helper does not have yet"};
  }
  Ctx c{*this, *state_, cx_};
  if (r.word() == "op" || r.word() == "xl") return automation(c, r);
  if (r.word() == "xlmark") return excel_marker(c, r);
  bool handled = false;
  // Each group sets `handled` when the word is its own; otherwise its result is thrown away and
  // the next group is asked. A new word needs both a row in kWords and a group that claims it:
  // without the row it is refused above, without the group it falls through to the last error.
  auto out = lifecycle_request(c, r, handled);
  if (handled) return out;
  out = chart_request(c, r, handled);
  if (handled) return out;
  out = convert_request(c, r, handled);
  if (handled) return out;
  out = sheet_request(c, r, handled);
  if (handled) return out;
  out = menu_request(c, r, handled);
  if (handled) return out;
  out = overlay_request(c, r, handled);
  if (handled) return out;
  out = popup_request(c, r, handled);
  if (handled) return out;
  out = window_request(c, r, handled);
  if (handled) return out;
  out = text_request(c, r, handled);
  if (handled) return out;
  return Error{"bad_request", "unknown request " + shortened(r.word(), 40)};
}

}  // namespace protocol
}  // namespace plv_pptx_mac_helper
