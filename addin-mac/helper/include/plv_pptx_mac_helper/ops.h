// Operations that AI agents ask of PowerPoint: the check and rewrite of the
// object-model operation, the frames pushed to the add-in's VBA, and the
// hand-over of chart writes and the completion of a relayed operation from
// the VBA's answer. Everything here is a pure function of texts and values;
// the main loop owns the waiting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_mac_helper::ops {

// A finished answer for the requester ("J\t...\n"), sent instead of relaying.
struct Refusal {
  std::string answer;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// "J\t{"error":{"code":…,"message":…},"ok":false}\n".
std::string fail(std::string_view code, std::string_view message);

// Object-model limits.
inline constexpr std::size_t kMaxPathBytes = 1000;
inline constexpr std::size_t kMaxMembers = 24;
inline constexpr std::size_t kMaxMemberArgs = 8;
inline constexpr std::size_t kMaxTextChars = 100000;

// The line to go on with (unchanged, or the rewritten "ObjectModel" line),
// or the refusal to answer.
std::variant<std::string, Refusal> prepare(std::string_view line);
// One argument of a path member: a quoted text, True/False, a whole number
// or a finite decimal number.
std::variant<plv_json::Value, Refusal> parse_arg(std::string_view text);
// "b:…", "i:…", "d:…" or "s:…".
std::variant<std::string, Refusal> typed(const plv_json::Value& value);
// Whether a member name is one the object-model operation never reaches.
bool refused_member(std::string_view name);

// The parts of an "op" line: the name between the first and second TAB and
// the arguments after the second TAB (absent when there is no second TAB).
struct OpLine {
  std::string_view name;
  std::optional<std::string_view> arguments;
};
std::optional<OpLine> op_line(std::string_view line);

// Whether the operation is one of those PowerPoint's VBA carries out.
bool relayed(std::string_view name);
// Whether the operation is a chart edit that asks PowerPoint for permission.
bool checked_edit(std::string_view name);
// "Q\t{name}\n" and the argument lines of an object's members.
std::string frame(std::string_view name, const plv_json::Value& arguments);
// The "CheckEditable" frame of an operation line.
std::string check_frame(std::string_view line);
// The operation line with the VBA's permission answer under "vba".
std::string with_vba(std::string_view line, const plv_json::Value& reply);

// The answer to "op\tPing".
struct PingFacts {
  bool listening = false;
  bool peer_known = false;
  std::int32_t peer_pid = 0;
  std::int64_t helper_pid = 0;
  std::vector<std::string> features_off;  // in feature order
};
std::string ping(const PingFacts& facts);

// The chart writes of an answer handed to PowerPoint through `copies.txt`.
struct Handover {
  std::string copies;      // the file's content
  std::string frame;       // the "ApplyCopies" frame
  plv_json::Value result;  // the operation's "J" object
};
std::string deck_line(const plv_json::Value& arguments);
std::optional<Handover> slide_write(std::string_view answer, const plv_json::Value& reply,
                                    bool creating);
std::optional<Handover> slide_writes(std::string_view answer, const plv_json::Value& reply);
std::optional<Handover> copies_write(std::string_view answer, const plv_json::Value& arguments);
plv_json::Value with_shape_ids(const plv_json::Value& result, const plv_json::Value& reply);

// The pieces of an answer to push: every piece between "&\n" separators of
// at least two bytes that begins with "D\t".
std::vector<std::string> chart_writes(std::string_view answer);

// The follow-up operation that a VBA answer asks for.
struct FollowUp {
  std::string name;
  plv_json::Value arguments;
};
std::optional<FollowUp> follow_up(const plv_json::Value& reply);

// An optional box argument; the message is answered with "invalid_args".
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Box&, const Box&) = default;
};
using BoxArg = std::variant<std::monostate, Box, std::string>;
BoxArg box_arg(const plv_json::Value& arguments);

// The fixed answers of the relay.
inline constexpr std::string_view kBusy =
    "J\t{\"ok\":false,\"error\":{\"code\":\"busy\",\"message\":\"another operation is running in "
    "PowerPoint\"}}\n";
inline constexpr std::string_view kNotListening =
    "J\t{\"ok\":false,\"error\":{\"code\":\"powerpoint_unavailable\",\"message\":\"the add-in is "
    "not listening; "
    "select a chart once\"}}\n";
inline constexpr std::string_view kChartNotHanded =
    "J\t{\"ok\":false,\"error\":{\"code\":\"powerpoint_unavailable\",\"message\":\"the chart could "
    "not be handed "
    "to PowerPoint\"}}\n";
inline constexpr std::string_view kCopiesNotHanded =
    "J\t{\"ok\":false,\"error\":{\"code\":\"powerpoint_unavailable\",\"message\":\"the copies "
    "could not be handed "
    "to PowerPoint\"}}\n";
std::string timeout_answer(int seconds);

// A text as a double-quoted literal with backslash escapes, for messages.
std::string quoted(std::string_view text);

}  // namespace plv_pptx_mac_helper::ops
