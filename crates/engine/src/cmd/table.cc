#include <nlohmann/json.hpp>

#include "cmd/table.h"

#include "cellwright_core/json.h"

#include <algorithm>
#include <exception>
#include <tuple>

#include "cmd/frame.h"
#include "cmd/params.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd {

namespace {

std::mutex g_test_mutex;
std::vector<const CommandSpec*>& test_rows() {
  static std::vector<const CommandSpec*> rows;
  return rows;
}

const DocState* doc_of(const Session& s) { return s.active_doc(); }

}  // namespace

std::optional<std::string> has_doc(const Session& s) {
  if (doc_of(s) == nullptr) return std::string("no workbook open");
  return std::nullopt;
}
std::optional<std::string> always(const Session&) { return std::nullopt; }
std::optional<std::string> can_undo(const Session& s) {
  if (auto r = has_doc(s)) return r;
  if (doc_of(s)->undo.empty()) return std::string("nothing to undo");
  return std::nullopt;
}
std::optional<std::string> can_redo(const Session& s) {
  if (auto r = has_doc(s)) return r;
  if (doc_of(s)->redo.empty()) return std::string("nothing to redo");
  return std::nullopt;
}
std::optional<std::string> has_clipboard(const Session& s) {
  if (auto r = has_doc(s)) return r;
  if (!s.clipboard) return std::string("the clipboard is empty");
  return std::nullopt;
}

const std::vector<CommandSpec>& specs() {
  static const std::vector<CommandSpec> table = [] {
    std::vector<CommandSpec> all;
    all.reserve(341);
    for (auto* build :
         {&file::specs,   &edit::specs,     &format::specs,   &sheet::specs,    &insert::specs,
          &data::specs,   &formulas::specs, &review::specs,   &view::specs,     &inspect::specs,
          &extra::specs,  &draw::specs,     &spelling::specs, &solver::specs,   &pivot::specs,
          &slicer::specs, &whatif::specs,   &forecast::specs, &analysis::specs, &print::specs}) {
      auto rows = build();
      for (auto& r : rows) all.push_back(std::move(r));
    }
    return all;
  }();
  return table;
}

const CommandSpec* find_command(std::string_view id) {
  for (const auto& spec : specs()) {
    if (spec.id == id) return &spec;
  }
  std::lock_guard<std::mutex> lock(g_test_mutex);
  for (const auto* spec : test_rows()) {
    if (spec->id == id) return spec;
  }
  return nullptr;
}

void register_test_command(const CommandSpec* spec) {
  std::lock_guard<std::mutex> lock(g_test_mutex);
  test_rows().push_back(spec);
}

void clear_test_commands() {
  std::lock_guard<std::mutex> lock(g_test_mutex);
  test_rows().clear();
}

CommandInfo CommandSpec::info(const Session& session) const {
  CommandInfo out;
  out.id = std::string(id);
  out.label = std::string(label);
  for (auto m : menu) out.menu.emplace_back(m);
  if (shortcut) out.shortcut = std::string(*shortcut);
  out.params = std::string(params);
  out.disabled_reason = check(session);
  out.enabled = !out.disabled_reason.has_value();
  return out;
}

namespace {

// A text as the JSON library writes it without forcing ASCII, for valid UTF-8 (the library
// goes through it a code point at a time; this copies the runs between escapes whole).
void append_json_text(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b != '"' && b != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default: {
        constexpr std::string_view kHex = "0123456789abcdef";
        out += "\\u00";
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
      }
    }
  }
  out.append(text, run, text.size() - run);
  out.push_back('"');
}

// Texts from this length on are copied run by run; shorter ones cost less through the library.
constexpr std::size_t kLongText = 256;

// Whether the value holds a text (or a key) of at least kLongText bytes.
bool has_long_text(const Json& value) {
  if (const auto* text = value.get_ptr<const std::string*>()) return text->size() >= kLongText;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      if (it.key().size() >= kLongText || has_long_text(it.value())) return true;
  } else if (value.is_array()) {
    for (const auto& v : value)
      if (has_long_text(v)) return true;
  }
  return false;
}

void append_dump(std::string& out, const Json& value) {
  if (!has_long_text(value)) {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  } else if (value.is_object()) {
    out.push_back('{');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out.push_back(',');
      first = false;
      if (plv_base::utf8::valid(it.key())) {
        append_json_text(out, it.key());
      } else {
        out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
      }
      out.push_back(':');
      append_dump(out, it.value());
    }
    out.push_back('}');
  } else if (value.is_array()) {
    out.push_back('[');
    bool first = true;
    for (const auto& v : value) {
      if (!first) out.push_back(',');
      first = false;
      append_dump(out, v);
    }
    out.push_back(']');
  } else if (const auto* text = value.get_ptr<const std::string*>();
             text != nullptr && plv_base::utf8::valid(*text)) {
    append_json_text(out, *text);
  } else {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

}  // namespace

// The same text as the library's compact dump; a journal line can carry megabytes of text.
std::string dump(const Json& value) {
  if (!has_long_text(value)) return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  append_dump(out, value);
  return out;
}

plv_base::Status json_text_problem(std::string_view text) {
  if (text.size() > kMaxParamsBytes) return "parameters larger than 1 GiB";
  if (const auto at = cellwright_core::json::too_deep_at(text, kMaxParamsDepth)) {
    return "parameters nested deeper than 256 levels (at byte " + std::to_string(*at) + ")";
  }
  return {};
}

namespace {

// Removes every trailing "…" (U+2026) of a label.
std::string history_label(std::string_view label) {
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  while (label.size() >= kEllipsis.size() &&
         label.substr(label.size() - kEllipsis.size()) == kEllipsis) {
    label.remove_suffix(kEllipsis.size());
  }
  return std::string(label);
}

DocState* doc_by_uid(Session& s, std::uint64_t uid) {
  for (auto& d : s.documents) {
    if (d.uid == uid) return &d;
  }
  return nullptr;
}

Result framed(Session& session, const CommandSpec* spec, Json params,
              const std::function<Result(Session&, const Json&)>& body);
}  // namespace

Result execute(Session& session, std::string_view id, Json params) {
  const CommandSpec* spec = find_command(id);
  if (spec == nullptr) return EngineError::unknown_command(std::string(id));
  if (auto reason = spec->check(session))
    return EngineError::not_available(std::string(id), *reason);
  if (spec->handler == nullptr) {
    return EngineError::failed("`" + std::string(id) + "` is not available in this build");
  }
  return framed(session, spec, std::move(params), spec->handler);
}

Result execute_as(Session& session, std::string_view id, Json params,
                  const std::function<Result(Session&, const Json&)>& body) {
  const CommandSpec* spec = find_command(id);
  if (spec == nullptr) return EngineError::unknown_command(std::string(id));
  if (auto reason = spec->check(session))
    return EngineError::not_available(std::string(id), *reason);
  return framed(session, spec, std::move(params), body);
}

namespace {

Result framed(Session& session, const CommandSpec* spec, Json params,
              const std::function<Result(Session&, const Json&)>& body) {
  const std::string_view id = spec->id;

  struct Taken {
    std::uint64_t uid;
    Snapshot workbook;
    Selection selection;
  };
  std::optional<Taken> snap;
  if (const DocState* d = session.active_doc()) snap = Taken{d->uid, d->workbook, d->selection};
  const std::size_t requests = session.ui_requests.size();
  // The session's own small view state, put back with the document when the parameters are
  // refused (a toggle that read a wrong-typed value as absent has flipped already).
  const auto view = std::make_tuple(session.show_ruler, session.show_comments,
                                    session.show_all_notes, session.mode, session.ink_tool,
                                    session.ink_color, session.ink_width, session.hidden_windows);

  if (params.is_null()) params = Json::object();

  // An unexpected fault inside a handler (an exception from a library, a failed engine
  // assertion) must not end the process: the document is put back as it was. A fault the
  // language cannot catch (a stray pointer) still ends it.
  std::optional<std::string> internal;
  Result result = Json();
  const bool nested = session.command_depth > 0;
  ParamFaults faults;
  ++session.command_depth;
  try {
    result = body(session, params);
  } catch (const std::exception& e) {
    internal = e.what();
  } catch (...) {
    internal = "panic";
  }
  --session.command_depth;
  const auto put_back = [&] {
    if (!snap) return;
    DocState* d = doc_by_uid(session, snap->uid);
    if (d == nullptr) return;
    d->workbook = snap->workbook;
    d->selection = snap->selection;
    d->calc.rebuild(*d->workbook);
  };
  if (internal) {
    put_back();
    return EngineError::internal(std::string(id),
                                 internal->empty() ? std::string("panic") : *internal);
  }
  // A parameter of the wrong type refuses the whole command, whatever the handler made of it:
  // its document and the requests it left are put back (files and the clipboard are guarded
  // where they are written).
  if (faults.first()) {
    put_back();
    std::tie(session.show_ruler, session.show_comments, session.show_all_notes, session.mode,
             session.ink_tool, session.ink_color, session.ink_width, session.hidden_windows) = view;
    if (session.ui_requests.size() > requests)
      session.ui_requests.erase(session.ui_requests.begin() + static_cast<std::ptrdiff_t>(requests),
                                session.ui_requests.end());
    return EngineError::bad_params(std::string(id), *faults.first());
  }

  if (nested) return result;
  // A move that only sets the size is a resize, and the undo list says so.
  const bool resize = id == "object.move" && params.is_object() &&
                      (params.contains("width") || params.contains("height")) &&
                      !params.contains("at") && !params.contains("dx") && !params.contains("dy");
  if (std::holds_alternative<Json>(result) && spec->journal) {
    Json recorded = journal_params(std::move(params));
    // A command that succeeded with warnings (a save that left objects out) keeps them in
    // its journal entry, so that the journal does not read as a clean run.
    const Json& answer = std::get<Json>(result);
    if (recorded.is_object() && answer.is_object()) {
      auto w = answer.find("warnings");
      if (w != answer.end() && w->is_array() && !w->empty()) recorded["warnings"] = *w;
    }
    session.journal_append(std::string(id), dump(recorded));
  }
  if (spec->history && snap) {
    DocState* d = doc_by_uid(session, snap->uid);
    if (d != nullptr && d->workbook != snap->workbook) {
      std::string label = resize ? std::string("Resize Object") : history_label(spec->label);
      d->undo.push_back(HistoryEntry{std::move(label), std::move(snap->workbook),
                                     std::move(snap->selection)});
      if (d->undo.size() > kUndoLimit) d->undo.erase(d->undo.begin());
      d->redo.clear();
      d->revision += 1;
    }
  }
  return result;
}

}  // namespace

}  // namespace cellwright_engine::cmd

namespace cellwright_engine {

std::string CommandInfo::json() const {
  cmd::Json j = cmd::Json::object();
  j["id"] = id;
  j["label"] = label;
  j["menu"] = menu;
  j["shortcut"] = shortcut ? cmd::Json(*shortcut) : cmd::Json(nullptr);
  j["params"] = params;
  j["enabled"] = enabled;
  if (disabled_reason) j["disabled_reason"] = *disabled_reason;
  return cmd::dump(j);
}

}  // namespace cellwright_engine
