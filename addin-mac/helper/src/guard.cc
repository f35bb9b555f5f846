/*
 * Sorts request lines into features and runs each one behind a catch-all, so that an exception
 * costs one feature and not the whole helper. The first exception sets the feature's bit, and from
 * then on its requests are answered with Off without reaching the helper. No code here clears a
 * bit again.
 */
#include "plv_pptx_mac_helper/guard.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "plv_pptx_mac_helper/fields.h"
#include "plv_base/ascii.h"

namespace plv_pptx_mac_helper::guard {


Feature feature_of(std::string_view line) {
  // Without a tab, find gives npos and the whole line is the name.
  const std::string_view n = line.substr(0, line.find('\t'));
  if (n == "hello" || n == "forget" || n == "measure" || n == "contrast") return Feature::Lifecycle;
  if (n == "menu" || n == "types" || n == "menuitem") return Feature::Ribbon;
  if (n == "op" || n == "xl" || n == "agentset") return Feature::Automation;
  if (n == "sheet" || n == "sheetop" || n == "sheetedit" || n == "sheetpaste" || n == "gsopen" || n == "gspoll" ||
      n == "gsfail") {
    return Feature::DataSheet;
  }
  // Names not listed above count as overlay, so they stop working too once that feature is off.
  return Feature::Overlay;
}

std::string_view name(Feature f) {
  switch (f) {
    case Feature::Lifecycle: return "lifecycle";
    case Feature::Ribbon: return "ribbon";
    case Feature::Overlay: return "overlay";
    case Feature::Automation: return "automation";
    case Feature::DataSheet: return "data_sheet";
  }
  return "overlay";
}

void Guard::switch_off(Feature feature, std::string_view request, const std::string& message) {
  // One bit per feature, so the value of each enumerator must stay below 8.
  off_ = static_cast<std::uint8_t>(off_ | (1u << static_cast<int>(feature)));
  std::fprintf(stderr, "%.*s: caught a panic (%s); %.*s is off for this session\n", static_cast<int>(request.size()),
               request.data(), message.c_str(), static_cast<int>(name(feature).size()), name(feature).data());
}

Outcome Guard::run(Feature feature, std::string_view request, protocol::Helper& helper, std::string_view line) {
  if (is_off(feature)) return Off{};
  try {
    if (test_panic_) {
      std::ifstream in(*test_panic_, std::ios::binary);
      if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        in.close();
        // The file must name this very request, and it is removed before the throw, so each file
        // triggers one panic.
        if (plv_base::ascii::trim_c_space(ss.str()) == request && std::remove(test_panic_->c_str()) == 0) {
          throw std::runtime_error("test panic on " + std::string(request));
        }
      }
    }
    auto handled = helper.handle(line);
    if (auto* text = std::get_if<std::string>(&handled)) return std::move(*text);
    // An error the helper returns is an ordinary answer and leaves the feature on; only exceptions
    // switch it off.
    return std::get<protocol::Error>(std::move(handled));
  } catch (const std::exception& e) {
    switch_off(feature, request, e.what());
  } catch (...) {
    switch_off(feature, request, "non-string panic");
  }
  return Off{};
}

// Settling shares the overlay bit: an exception here also stops overlay requests, and the reverse.
bool Guard::run_settle(std::string_view request, protocol::Helper& helper) {
  return run_step(Feature::Overlay, request, [&] { helper.settle(); });
}

// False means either that the feature was already off or that the step threw just now.
bool Guard::run_step(Feature feature, std::string_view request, const std::function<void()>& step) {
  if (is_off(feature)) return false;
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    switch_off(feature, request, e.what());
  } catch (...) {
    switch_off(feature, request, "non-string panic");
  }
  return false;
}

}  // namespace plv_pptx_mac_helper::guard
