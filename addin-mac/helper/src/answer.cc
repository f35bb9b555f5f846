/*
 * Runs one request line through the guard and turns the outcome into reply text: the helper's own
 * text closed by a "T" line with the elapsed milliseconds, or a single "E" line when the request
 * failed or its feature is switched off.
 */
#include "plv_pptx_mac_helper/answer.h"

#include <chrono>
#include <cstdio>

#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/chart_text.h"

namespace plv_pptx_mac_helper {

std::string shortened(std::string_view text, std::size_t max) {
  return plv_base::utf8::shortened(text, max);
}

std::string answer(guard::Guard& guard, protocol::Helper& helper, std::string_view line) {
  const auto start = std::chrono::steady_clock::now();
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto feature = guard::feature_of(line);
  // The request word ends at the first tab; a line without a tab is the word as a whole.
  const std::string_view request = line.substr(0, line.find('\t'));
  auto outcome = guard.run(feature, request, helper, line);
  if (auto* text = std::get_if<std::string>(&outcome)) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    char buf[64];
    // Nanoseconds become milliseconds with three decimals: 1500000 gives "1.500".
    std::snprintf(buf, sizeof buf, "T\t%.3f\n", static_cast<double>(ns) / 1e9 * 1000.0);
    // A large chart's answer runs to megabytes: the line goes on its end.
    text->append(buf);
    return std::move(*text);
  }
  if (auto* e = std::get_if<protocol::Error>(&outcome)) {
    return "E\t" + e->code + "\t" + shortened(chart::clean_utf8(e->message), 1024) + "\n";
  }
  return "E\tfeature_off\tPlotvane's " + std::string(guard::name(feature)) +
         " is off for this session after an internal error\n";
}

}  // namespace plv_pptx_mac_helper
