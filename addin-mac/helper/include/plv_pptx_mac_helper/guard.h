// Runs each request inside a catch of internal errors: a fault switches the
// request's feature off for the rest of the process, and the other features
// go on working.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plv_pptx_mac_helper/protocol.h"

namespace plv_pptx_mac_helper::guard {

enum class Feature : std::uint8_t {
  Lifecycle = 0,
  Ribbon = 1,
  Overlay = 2,
  Automation = 3,
  DataSheet = 4
};

Feature feature_of(std::string_view line);
std::string_view name(Feature f);

struct Off {};
using Outcome = std::variant<std::string, protocol::Error, Off>;

// The guard's state: the features switched off and the test hook's file.
class Guard {
 public:
  // A file naming a request makes that request fail once with an internal
  // error (the file is removed first), so that the switch-off can be tried.
  void arm_test_panic(std::string path) { test_panic_ = std::move(path); }
  bool is_off(Feature f) const { return (off_ >> static_cast<int>(f)) & 1u; }

  Outcome run(Feature feature, std::string_view name, protocol::Helper& helper,
              std::string_view line);
  // The settle tick under the overlay feature; true when it ran to its end.
  bool run_settle(std::string_view name, protocol::Helper& helper);
  // A step of a request done outside the helper's handler (the main loop's
  // preparing of work for its worker), under the same catch: true when it
  // ran to its end; a fault switches the feature off as in the handler.
  bool run_step(Feature feature, std::string_view name, const std::function<void()>& step);

 private:
  void switch_off(Feature feature, std::string_view name, const std::string& message);
  std::uint8_t off_ = 0;
  std::optional<std::string> test_panic_;
};

}  // namespace plv_pptx_mac_helper::guard
