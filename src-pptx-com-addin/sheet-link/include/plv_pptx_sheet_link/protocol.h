#pragma once
// The data-sheet pipe protocol, version 4: one compact JSON object a line over two named
// pipes. The helper writes `ToHelper` messages on base + "-to-helper" and reads `ToAddin`
// ones from base + "-to-addin"; the data sheet does the opposite. Every message carries
// "v": 4 and its "type"; objects are written with their keys in ascending order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plv_base/result.h"
#include "plv_json/value.h"

namespace plv_pptx_sheet_link::protocol {

inline constexpr std::int64_t kVersion = 4;

std::string to_helper_pipe(std::string_view base);
std::string to_addin_pipe(std::string_view base);

// Left, top, width, height in screen coordinates.
using Place = std::array<std::int32_t, 4>;

namespace to_helper {
struct Open {
  std::string chart_ref;
  plv_json::Value document;
  std::string title;
  std::optional<Place> place;
};
struct Switch {
  std::string chart_ref;
  plv_json::Value document;
  std::string title;
};
struct Failed {
  std::string chart_ref;
  std::int64_t seq = 0;
  std::string message;
};
struct Follow {
  bool shown = false;
  std::optional<Place> place;
};
struct Owner {
  std::int64_t hwnd = 0;
};
struct Query {
  std::uint64_t id = 0;
};
struct Close {};
struct Quit {};
}  // namespace to_helper

struct ToHelper {
  std::variant<to_helper::Open, to_helper::Switch, to_helper::Failed, to_helper::Follow,
               to_helper::Owner, to_helper::Query, to_helper::Close, to_helper::Quit>
      body;
  // One line: compact JSON and a line feed.
  static std::string encode(const ToHelper& m);
  static plv_base::Result<ToHelper, std::string> decode(std::string_view line);
};

namespace to_addin {
struct Ready {
  std::uint32_t pid = 0;
  std::int64_t hwnd = 0;
};
struct Opened {
  std::string chart_ref;
  double ms = 0;  // not finite: written as null
};
struct Changed {
  std::string chart_ref;
  std::uint64_t seq = 0;
  plv_json::Value series_data;
  plv_json::Value sheet;
  std::optional<bool> transposed;  // written only when known
};
struct Closed {
  std::optional<std::string> chart_ref;
  std::string why;
};
struct Error {
  std::string message;
};
struct State {
  std::uint64_t id = 0;
  std::optional<std::string> chart_ref;
  bool visible = false;
  plv_json::Value cells;
  std::optional<std::string> notice;
};
struct OpenSource {
  std::string chart_ref;
};
}  // namespace to_addin

struct ToAddin {
  std::variant<to_addin::Ready, to_addin::Opened, to_addin::Changed, to_addin::Closed,
               to_addin::Error, to_addin::State, to_addin::OpenSource>
      body;
  static std::string encode(const ToAddin& m);
  static plv_base::Result<ToAddin, std::string> decode(std::string_view line);
};

// The common writer: {"v": 4, "type": type, ...fields} as one compact line. Floats keep
// their fraction on the wire ("3.0"), so a reader can tell them from integers.
std::string message(std::string_view type, plv_json::Object fields);

// The envelope check both decoders make: the message's type and its object.
struct Envelope {
  std::string type;
  plv_json::Value object;
};
plv_base::Result<Envelope, std::string> envelope(std::string_view line);

// Compact JSON text with floats written with a fraction or an exponent.
std::string wire_text(const plv_json::Value& v);

}  // namespace plv_pptx_sheet_link::protocol
