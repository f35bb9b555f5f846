// The failure of a chart-operations call. The message is shown to users and
// AI clients as it is and always says that nothing changed.
#pragma once

#include <string>
#include <string_view>

namespace plv_pptx_chartops {

// The engine or the runner failed.
inline constexpr const char* kChartEngine = "chart_engine";
// The script refused the operation.
inline constexpr const char* kChartOpRefused = "chart_op_refused";

struct Error {
  std::string message;
  const char* code = kChartEngine;

  friend bool operator==(const Error& a, const Error& b) {
    return a.message == b.message && std::string_view(a.code) == std::string_view(b.code);
  }
};

// "the chart op engine failed: {}; nothing changed" with code "chart_engine".
Error engine_failed(std::string_view why);

// "{} (nothing changed)" with code "chart_op_refused".
Error refused(std::string_view why);

}  // namespace plv_pptx_chartops
