// The request dispatcher: one call per request line, on the main thread.
// It owns the helper's request state and answers the request words it knows;
// every other word is refused.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_pptx_engine/document_measurements.h"
#include "plv_pptx_engine/text_measure.h"

namespace plv_pptx_mac_helper {

// The helper's version as every peer sees it.
inline constexpr std::string_view kVersion = "1.9.23";
// The protocol number of the handshake.
inline constexpr int kProtocol = 1;

namespace chart {
// What every chart session measures with: the recorded default measurements
// and the live measurer (none when the helper runs without fonts).
struct Cx {
  plv_pptx_engine::document::Measurements defaults;
  plv_pptx_engine::text::MeasureText* measurer = nullptr;
};
}  // namespace chart

namespace protocol {

struct Error {
  std::string code;  // "bad_request", "not_found", ...
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

using Handled = std::variant<std::string, Error>;

// The fields of a request line: the pieces between TABs.
std::vector<std::string_view> fields(std::string_view line);

class Helper {
 public:
  using IdSource = std::function<std::string()>;
  Helper(chart::Cx cx, IdSource ids);

  // The answer lines of one request, or its error.
  Handled handle(std::string_view line);
  // The periodic tick between requests; nothing is pending yet.
  void settle() {}

  const chart::Cx& cx() const { return cx_; }
  std::string new_id() { return (*ids_)(); }

 private:
  chart::Cx cx_;
  std::shared_ptr<IdSource> ids_;
};

}  // namespace protocol
}  // namespace plv_pptx_mac_helper
