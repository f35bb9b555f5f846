// Frames for PowerPoint's VBA and the hand-over of chart writes that come
// back from the dispatcher while a relayed operation is completed.
#include <array>
#include <cmath>
#include <limits>

#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/ops.h"
#include "plv_pptx_mac_helper/vba_frame.h"

namespace plv_pptx_mac_helper::ops {
namespace {

using plv_json::Value;

// relayed() compares against these names exactly, case included. The size is written out, so a new
// name also means raising 43: one name too many does not compile, while a size that is too large
// leaves empty entries at the end and makes relayed("") true.
constexpr std::array<std::string_view, 43> kRelayed = {
    "ListPresentations", "InspectDocument", "InspectSlide",     "RenderSlide",     "GetSelection",
    "AddSlide",          "DeleteSlide",     "GoToSlide",        "SetNotes",        "SetText",
    "ExportChartPng",    "LinkScaleOnSlide", "SameScale",       "DuplicateSlide",  "MoveSlide",
    "AddTextBox",        "AddShape",        "NewPresentation",  "OpenPresentation", "SavePresentation",
    "ClosePresentation", "TestRun",         "SetSlideHidden",   "AddLine",         "InsertPicture",
    "InsertTable",       "DeleteShapes",    "DuplicateShapes",  "ReplaceText",     "Export",
    "Select",            "PlaceChart",      "RunCommands",      "ObjectModel",     "GetChartElements",
    "ResetSpacing",      "CopyCharts",      "ShowLinkedChart",  "OpenDataSheet",   "OpenGridSheet",
    "ExcelLink",         "ListCharts",      "GetChartDocument",
};

const Value* member(const Value& v, std::string_view key) { return plv_json::find(v, key); }

bool is_true(const Value* v) { return v && v->is_boolean() && v->get<bool>(); }

// A whole number within the signed 64-bit range, as its decimal digits.
std::optional<std::string> whole_id(const Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    // An unsigned value can exceed the signed range, so 9223372036854775808 gives nothing instead
    // of turning negative.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::to_string(u);
  }
  if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
  const double d = v->get<double>();
  // The upper bound is refused with >= because 2^63 itself is a double and does not fit the cast
  // below. 256.0 gives "256"; 256.5 gives nothing.
  if (!std::isfinite(d) || std::floor(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
    return std::nullopt;
  }
  return std::to_string(static_cast<std::int64_t>(d));
}

// The lines of an answer, without line feeds (a carriage return before a
// line feed is not part of the line).
std::vector<std::string_view> answer_lines(std::string_view answer) {
  // The lines are views into `answer`, which must outlive them. "a\r\n\nb\n" gives "a", "" and
  // "b": inner empty lines stay, and the final line feed adds none.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < answer.size()) {
    auto nl = answer.find('\n', start);
    if (nl == std::string_view::npos) nl = answer.size();
    std::string_view line = answer.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    // For a last line without a line feed, `nl` is the size of the answer, so this goes one past
    // it and the loop ends.
    start = nl + 1;
  }
  return out;
}

// The first "J" object of an answer when its "ok" is true.
std::optional<Value> ok_result(std::string_view answer) {
  for (auto line : answer_lines(answer)) {
    // The first "J" line decides alone: if it is no object or its "ok" is not true, a later "J"
    // line is not looked at.
    if (line.substr(0, 2) != "J\t") continue;
    Value v = plv_json::parse_or(line.substr(2));
    if (!v.is_object() || !is_true(member(v, "ok"))) return std::nullopt;
    return v;
  }
  return std::nullopt;
}

// Everything except the "J" lines, with each kept line ended by a single "\n". Carriage returns
// are gone afterwards and the last line is always closed, so a separator line "&" reaches pieces()
// as the "&\n" it looks for.
std::string copies_text(std::string_view answer) {
  std::string out;
  for (auto line : answer_lines(answer)) {
    if (line.substr(0, 2) == "J\t") continue;
    out += line;
    out += '\n';
  }
  return out;
}

// What follows the last separator is always a piece, even when empty: "" gives one empty piece,
// and "a&\n" gives "a" and "". Callers filter by the leading "D\t", which drops the empty ones.
std::vector<std::string_view> pieces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto sep = text.find("&\n", start);
    if (sep == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, sep - start));
    start = sep + 2;
  }
}

// The writes are views into `copies`, so that string must stay in place, neither changed nor
// moved, while they are read.
std::vector<std::string_view> writes_of(std::string_view copies) {
  std::vector<std::string_view> out;
  for (auto p : pieces(copies)) {
    if (p.size() >= 2 && p.substr(0, 2) == "D\t") out.push_back(p);
  }
  return out;
}

std::string text_of(const Value* v) { return v && v->is_string() ? v->get<std::string>() : std::string(); }

}  // namespace

// The message goes through the JSON writer, which escapes quotes and line breaks, so the answer
// stays a single "J" line. With "ok" false, ok_result() gives nothing for it.
std::string fail(std::string_view code, std::string_view message) {
  Value error = Value::object();
  error["code"] = Value(std::string(code));
  error["message"] = Value(std::string(message));
  Value out = Value::object();
  out["error"] = std::move(error);
  out["ok"] = Value(false);
  return "J\t" + plv_json::dump(out) + "\n";
}

// Written as plain text: the only inserted part is a whole number, which needs no escaping.
std::string timeout_answer(int seconds) {
  return "J\t{\"ok\":false,\"error\":{\"code\":\"timeout\",\"message\":\"PowerPoint did not answer in " +
         std::to_string(seconds) + " s\"}}\n";
}

// Only the first tab after the name splits, so later tabs stay in the arguments. "op\tSelect" has
// no arguments, while "op\tSelect\t" has empty ones. Both parts are views into `line`.
std::optional<OpLine> op_line(std::string_view line) {
  if (line.substr(0, 3) != "op\t") return std::nullopt;
  const std::string_view rest = line.substr(3);
  const auto tab = rest.find('\t');
  if (tab == std::string_view::npos) return OpLine{rest, std::nullopt};
  return OpLine{rest.substr(0, tab), rest.substr(tab + 1)};
}

bool relayed(std::string_view name) {
  for (auto r : kRelayed) {
    if (r == name) return true;
  }
  return false;
}

// None of these four names is in kRelayed, so an operation is never both relayed and a checked
// edit.
bool checked_edit(std::string_view name) {
  return name == "CreateChart" || name == "UnlinkScale" || name == "SetChartDocument" ||
         name == "SetChartProperties";
}

std::string frame(std::string_view name, const Value& arguments) {
  std::string out = "Q\t" + std::string(name) + "\n";
  // Arguments that are not an object add nothing, and the frame is then the "Q" line alone.
  if (arguments.is_object()) {
    for (const auto& [key, value] : arguments.items()) vba_frame::lines(out, key, value);
  }
  return out;
}

// A line that is not an "op" line still yields a frame, with an empty operation name and no
// further fields.
std::string check_frame(std::string_view line) {
  const auto op = op_line(line);
  std::string out = "Q\tCheckEditable\nop\t" + std::string(op ? op->name : std::string_view()) + "\n";
  const Value args = op && op->arguments ? plv_json::parse_or(*op->arguments) : Value();
  // The fields come in this order whatever the order in the arguments, and a value that is neither
  // number nor text is left out. {"index":2,"slide_id":256} adds "slide_id\t256" and then
  // "index\t2".
  for (std::string_view key : {"chart_ref", "slide_id", "index"}) {
    const Value* v = member(args, key);
    if (!v) continue;
    if (v->is_number()) {
      out += std::string(key) + "\t" + plv_json::dump(*v) + "\n";
    } else if (v->is_string()) {
      out += std::string(key) + "\t" + chart::vba_text(v->get_ref<const std::string&>()) + "\n";
    }
  }
  return out;
}

std::string with_vba(std::string_view line, const Value& reply) {
  const auto op = op_line(line);
  Value args = op && op->arguments ? plv_json::parse_or(*op->arguments) : Value();
  // Missing or non-object arguments become an empty object, so the reply has a place to go. A
  // "vba" member that is already there is replaced, and the line is returned without a final line
  // feed.
  if (!args.is_object()) args = Value::object();
  args["vba"] = reply;
  return "op\t" + std::string(op ? op->name : std::string_view()) + "\t" + plv_json::dump(args);
}

std::string ping(const PingFacts& facts) {
  if (!facts.listening) {
    return fail("powerpoint_unavailable", "the Plotvane add-in is not listening; open PowerPoint with the add-in");
  }
  Value out = Value::object();
  out["addin"] = Value("plv-pptx-mac-helper");
  Value off = Value::array();
  for (const auto& f : facts.features_off) off.push_back(Value(f));
  out["features_off"] = std::move(off);
  out["helper_pid"] = Value(facts.helper_pid);
  out["ok"] = Value(true);
  // The process id is null unless the peer is known and its id is above 0; the key itself is
  // always written.
  out["pid"] = facts.peer_known && facts.peer_pid > 0 ? Value(static_cast<std::int64_t>(facts.peer_pid)) : Value();
  out["platform"] = Value("mac");
  out["protocol"] = Value(1);
  out["version"] = Value("1.9.23");
  return "J\t" + plv_json::dump(out) + "\n";
}

// Empty when no presentation is named, so the frame builders can insert the result without a test;
// otherwise a whole line with its line feed.
std::string deck_line(const Value& arguments) {
  const Value* p = member(arguments, "presentation");
  if (!p || !p->is_string()) return {};
  return "presentation\t" + chart::vba_text(p->get_ref<const std::string&>()) + "\n";
}

// Hands over exactly one write, for the slide that the reply names, not the answer. No write, two
// writes, a failed result or an unusable slide id all give nothing. For slide 256 and no
// presentation the frame is "Q\tApplyCopies\nslides.0\t256\n", followed by "edit\ttrue\n" unless a
// chart is being created.
std::optional<Handover> slide_write(std::string_view answer, const Value& reply, bool creating) {
  auto result = ok_result(answer);
  if (!result) return std::nullopt;
  const auto slide = whole_id(member(reply, "slide_id"));
  if (!slide) return std::nullopt;
  std::string copies = copies_text(answer);
  if (writes_of(copies).size() != 1) return std::nullopt;
  std::string f = "Q\tApplyCopies\n" + deck_line(reply) + "slides.0\t" + *slide + "\n";
  if (!creating) f += "edit\ttrue\n";
  return Handover{std::move(copies), std::move(f), std::move(*result)};
}

// Hands over several writes to one slide, all or none: each must name a chart that the reply
// listed in "slide_docs", and a single unlisted one drops the whole hand-over.
std::optional<Handover> slide_writes(std::string_view answer, const Value& reply) {
  auto result = ok_result(answer);
  if (!result) return std::nullopt;
  const auto slide = whole_id(member(reply, "slide_id"));
  if (!slide) return std::nullopt;
  const Value* docs = member(reply, "slide_docs");
  if (!docs || !docs->is_array()) return std::nullopt;
  std::vector<std::string> allowed;
  for (std::size_t i = 0; i < docs->size(); ++i) {
    const std::string ref = text_of(member((*docs)[i], "chart_ref"));
    // The 7 characters of "pptcom:" are cut off because the writes carry the bare identity:
    // "pptcom:12" allows "12". References without the prefix allow nothing.
    if (ref.rfind("pptcom:", 0) == 0) allowed.push_back(ref.substr(7));
  }
  std::string copies = copies_text(answer);
  const auto writes = writes_of(copies);
  if (writes.empty()) return std::nullopt;
  for (auto w : writes) {
    std::optional<std::string_view> identity;
    // The first "I" line of a write is its identity; a write without one cannot be matched and
    // ends the hand-over.
    for (auto line : answer_lines(w)) {
      if (line.substr(0, 2) == "I\t") {
        identity = line.substr(2);
        break;
      }
    }
    if (!identity) return std::nullopt;
    bool found = false;
    for (const auto& a : allowed) found = found || a == *identity;
    if (!found) return std::nullopt;
  }
  std::string f = "Q\tApplyCopies\n" + deck_line(reply);
  // The number after "slides." is the position of the write, so two writes on slide 256 give
  // "slides.0\t256" and "slides.1\t256".
  for (std::size_t i = 0; i < writes.size(); ++i) f += "slides." + std::to_string(i) + "\t" + *slide + "\n";
  f += "edit\ttrue\n";
  // `writes` looks into `copies`, so the frame has to be finished before the string is moved out.
  return Handover{std::move(copies), std::move(f), std::move(*result)};
}

// Result copies, requested charts and writes are matched by position alone, so all three counts
// must agree. Each write goes to the slide of the chart at the same place in the arguments, and
// one unusable slide id stops them all.
std::optional<Handover> copies_write(std::string_view answer, const Value& arguments) {
  auto result = ok_result(answer);
  if (!result) return std::nullopt;
  const Value* made = member(*result, "copies");
  if (!made || !made->is_array()) return std::nullopt;
  const std::size_t n = made->size();
  const Value* charts = member(arguments, "charts");
  if (!charts || !charts->is_array() || charts->size() != n) return std::nullopt;
  std::vector<std::string> slides;
  for (std::size_t i = 0; i < n; ++i) {
    auto id = whole_id(member((*charts)[i], "slide_id"));
    if (!id) return std::nullopt;
    slides.push_back(*id);
  }
  std::string copies = copies_text(answer);
  if (writes_of(copies).size() != n) return std::nullopt;
  std::string f = "Q\tApplyCopies\n" + deck_line(arguments);
  for (std::size_t i = 0; i < n; ++i) f += "slides." + std::to_string(i) + "\t" + slides[i] + "\n";
  return Handover{std::move(copies), std::move(f), std::move(*result)};
}

Value with_shape_ids(const Value& result, const Value& reply) {
  // A reply that did not succeed takes the place of the result, so its error is what the caller
  // gets.
  if (!is_true(member(reply, "ok"))) return reply;
  const Value* ids_value = member(reply, "shape_ids");
  const Value ids = ids_value && ids_value->is_array() ? *ids_value : Value::array();
  Value out = result;
  if (const Value* copies = member(result, "copies"); copies && copies->is_array()) {
    // The shorter list sets the end: with 3 copies and 2 ids the third copy gets no "shape_id".
    const std::size_t n = std::min(copies->size(), ids.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (out["copies"][i].is_object()) out["copies"][i]["shape_id"] = ids[i];
    }
    return out;
  }
  // Without a list of copies the result is for one shape: it takes the first id, or null when
  // there is none.
  if (out.is_object()) out["shape_id"] = ids.empty() ? Value() : ids[0];
  return out;
}

// Picks the same pieces as writes_of(), but from the answer as it stands and as strings of their
// own, which may outlive it.
std::vector<std::string> chart_writes(std::string_view answer) {
  std::vector<std::string> out;
  for (auto p : pieces(answer)) {
    if (p.size() >= 2 && p.substr(0, 2) == "D\t") out.emplace_back(p);
  }
  return out;
}

// The order of the tests is the precedence: a reply with both "same_scale" and "place_chart" gives
// only the SameScale step. A key whose value has the wrong type is passed over and the next one is
// tried.
std::optional<FollowUp> follow_up(const Value& reply) {
  // An absent member becomes null, so the arguments built below always have the same keys.
  auto or_null = [&](std::string_view key) {
    const Value* v = member(reply, key);
    return v ? *v : Value();
  };
  if (const Value* v = member(reply, "same_scale_on_slide"); v && v->is_array()) {
    Value args = Value::object();
    args["chart_refs"] = *v;
    args["on_slide"] = Value(true);
    args["presentation"] = or_null("presentation");
    args["slide_charts"] = *v;
    args["slide_docs"] = or_null("slide_docs");
    args["slide_id"] = or_null("slide_id");
    return FollowUp{"SameScale", std::move(args)};
  }
  if (const Value* v = member(reply, "same_scale"); v && v->is_object()) return FollowUp{"SameScale", *v};
  if (const Value* v = member(reply, "place_chart"); v && v->is_object()) return FollowUp{"PlaceChart", *v};
  if (const Value* v = member(reply, "excel_link"); v && v->is_object()) return FollowUp{"ExcelLinkApply", *v};
  if (const Value* v = member(reply, "chart_relay"); v && v->is_object()) {
    const std::string op = text_of(member(*v, "op"));
    for (std::string_view known : {"OpenDataSheet", "OpenGridSheet", "GetChartElements", "GetChartDocument",
                                   "CopyCharts", "ListCharts", "ResetSpacing"}) {
      // Only the operations listed here can be started through "chart_relay"; another name in the
      // reply leads to no follow-up.
      if (op == known) return FollowUp{op, *v};
    }
  }
  return std::nullopt;
}

// Has three outcomes: a box, an error text, or nothing given. 10, 20, 100, 50 is a box; x alone,
// or w = 0, gives the text; four absent or null values give the empty state.
BoxArg box_arg(const Value& arguments) {
  double vals[4] = {0, 0, 0, 0};
  bool all = true, any = false;
  const char* keys[4] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i) {
    const Value* v = member(arguments, keys[i]);
    if (v && !v->is_null()) any = true;
    // A number beyond 6000 either way counts as given but not as usable, so it leads to the error
    // text and not to "none".
    if (v && v->is_number() && std::fabs(v->get<double>()) <= 6000) {
      vals[i] = v->get<double>();
    } else {
      all = false;
    }
  }
  if (all && vals[2] > 0 && vals[3] > 0) return Box{vals[0], vals[1], vals[2], vals[3]};
  if (any) return std::string("give the whole box x, y, w, h in points (w and h above 0), or none");
  return std::monostate{};
}

}  // namespace plv_pptx_mac_helper::ops
