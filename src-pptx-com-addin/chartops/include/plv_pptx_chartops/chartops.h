// The chart-operations runner: every thread may call the embedded
// chart-operations script through `run`, which blocks until the one engine
// thread has answered. The helpers below are the chart-making operations the
// helper uses (starter templates, chart-default sets, templates, new charts).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_chartops/error.h"

namespace plv_pptx_chartops {

namespace worker {
class Runner;
}

// A call's success: the new chart document (none when the operation changed
// none) and the operation's output (null when it gave none).
struct Outcome {
  std::optional<plv_json::Value> chart_data;
  plv_json::Value result;
};

using RunResult = std::variant<Outcome, Error>;

// One script call through the process-wide runner.
RunResult run(std::string_view op, const plv_json::Value& chart, const plv_json::Value& args);

// The same with a seed for the script's identifier generator, so an answer
// repeats exactly; without a seed the generator starts from a fixed point.
RunResult run_seeded(const std::optional<std::string>& seed, std::string_view op,
                     const plv_json::Value& chart, const plv_json::Value& args);

// The same through a given runner (tests, tools).
RunResult run_on(worker::Runner& runner, const std::optional<std::string>& seed,
                 std::string_view op, const plv_json::Value& chart, const plv_json::Value& args);

// Reads the script's answer text into an outcome or a refusal.
RunResult interpret(std::string_view answer);

// Starts the engine and loads the script now, without waiting.
void warm_up();

// The built-in starter templates, in the script's order.
std::variant<std::vector<plv_json::Value>, Error> starter_templates();

// A copy of `chart` with the chart-default style applied.
std::variant<plv_json::Value, Error> apply_chart_defaults(const plv_json::Value& chart,
                                                          const plv_json::Value& style);

// A new document made from a template of the organisation or a project.
std::variant<plv_json::Value, Error> instantiate_template(
    const plv_json::Value& template_document, const std::vector<std::string>& colors,
    const std::optional<std::string>& font, const std::optional<plv_json::Value>& style,
    bool series_only);

// The document of a new chart: `base` restyled by the chart-default style
// (when given) and coloured with the organisation palette.
std::variant<plv_json::Value, Error> new_chart(const plv_json::Value& base,
                                               const std::optional<plv_json::Value>& style,
                                               std::vector<std::string> colors);

// The helpers above on a given runner.
namespace on {
std::variant<std::vector<plv_json::Value>, Error> starter_templates(worker::Runner& runner);
std::variant<plv_json::Value, Error> apply_chart_defaults(worker::Runner& runner,
                                                          const plv_json::Value& chart,
                                                          const plv_json::Value& style);
std::variant<plv_json::Value, Error> instantiate_template(
    worker::Runner& runner, const plv_json::Value& template_document,
    const std::vector<std::string>& colors, const std::optional<std::string>& font,
    const std::optional<plv_json::Value>& style, bool series_only);
std::variant<plv_json::Value, Error> new_chart(worker::Runner& runner, const plv_json::Value& base,
                                               const std::optional<plv_json::Value>& style,
                                               std::vector<std::string> colors);
}  // namespace on

// The embedded chart-operations script text.
std::string_view script_text();

}  // namespace plv_pptx_chartops
