#pragma once
// The command table: one static row per command, found by id, with its availability check,
// handler and journal and history flags. Internal to the engine: handlers take and give JSON
// values of the JSON library, which the public headers keep out.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "cellwright_engine/error.h"
#include "cellwright_engine/session.h"
#include "plv_base/result.h"

namespace cellwright_engine::cmd {

using Json = nlohmann::json;
using Result = plv_base::Result<Json, EngineError>;
using Check = std::optional<std::string> (*)(const Session&);
using Handler = Result (*)(Session&, const Json&);

inline constexpr std::uint8_t kJournal = 1;
inline constexpr std::uint8_t kHistory = 2;
inline constexpr std::optional<std::string_view> kNone = std::nullopt;

struct CommandSpec {
  std::optional<std::string_view> shortcut;
  std::string_view id;
  std::string_view label;
  std::vector<std::string_view> menu;
  std::string_view params;
  Check check = nullptr;
  // Null for a command whose body this build does not have: it is listed and checked, and
  // refuses to run with a plain failure.
  Handler handler = nullptr;
  bool journal = false;
  bool history = false;

  CommandInfo info(const Session& session) const;
};

inline CommandSpec row(std::optional<std::string_view> shortcut, std::string_view id,
                       std::string_view label, std::vector<std::string_view> menu,
                       std::string_view params, Check check, Handler handler, std::uint8_t flags) {
  return CommandSpec{shortcut,
                     id,
                     label,
                     std::move(menu),
                     params,
                     check,
                     handler,
                     (flags & kJournal) != 0,
                     (flags & kHistory) != 0};
}

// Availability checks.
std::optional<std::string> has_doc(const Session& s);
std::optional<std::string> always(const Session& s);
std::optional<std::string> can_undo(const Session& s);
std::optional<std::string> can_redo(const Session& s);
std::optional<std::string> has_clipboard(const Session& s);
namespace review {
std::optional<std::string> has_comments(const Session& s);
}

// The whole table in its fixed module order, built once.
const std::vector<CommandSpec>& specs();
// The row with exactly that id, else a registered test row, else null.
const CommandSpec* find_command(std::string_view id);

// Rows registered at run time (tests only; the application registers none). The rows must
// outlive their registration.
void register_test_command(const CommandSpec* spec);
void clear_test_commands();

// Runs a command with a JSON value of parameters (the session's execute, inside the engine:
// handlers run nested commands through it).
Result execute(Session& session, std::string_view id, Json params);
// The same frame (availability, journal, one undo step, faults put back) around another body
// than the row's handler: the end of a command whose work ran elsewhere (a Solver search on
// its own thread) is recorded as if the command had run here whole.
Result execute_as(Session& session, std::string_view id, Json params,
                  const std::function<Result(Session&, const Json&)>& body);

// Parameter texts are refused beyond this size and nesting depth before they are parsed.
inline constexpr std::size_t kMaxParamsBytes = std::size_t{1} << 30;
inline constexpr std::size_t kMaxParamsDepth = 256;
// Done, or why a parameter text cannot be read (too large or too deeply nested).
plv_base::Status json_text_problem(std::string_view text);

// Compact JSON text of a value; invalid UTF-8 in texts is replaced, never thrown on.
std::string dump(const Json& value);

// The module row lists, in table order.
#define CW_SPECS_DECL(ns)           \
  namespace ns {                    \
  std::vector<CommandSpec> specs(); \
  }
CW_SPECS_DECL(file)
CW_SPECS_DECL(edit)
CW_SPECS_DECL(format)
CW_SPECS_DECL(sheet)
CW_SPECS_DECL(insert)
CW_SPECS_DECL(data)
CW_SPECS_DECL(formulas)
CW_SPECS_DECL(review)
CW_SPECS_DECL(view)
CW_SPECS_DECL(inspect)
CW_SPECS_DECL(extra)
CW_SPECS_DECL(draw)
CW_SPECS_DECL(spelling)
CW_SPECS_DECL(solver)
CW_SPECS_DECL(pivot)
CW_SPECS_DECL(slicer)
CW_SPECS_DECL(whatif)
CW_SPECS_DECL(forecast)
CW_SPECS_DECL(analysis)
CW_SPECS_DECL(print)
#undef CW_SPECS_DECL

}  // namespace cellwright_engine::cmd
