// Calls into the chart-operations script and the chart-making operations built
// on them.
#include "plv_pptx_chartops/chartops.h"

#include "plv_pptx_chartops/worker.h"

namespace plv_pptx_chartops {

// For a failing engine or an answer that cannot be used. The code kChartEngine lets callers tell
// it from a refusal by the script itself, which goes through refused().
Error engine_failed(std::string_view why) {
  return Error{"the chart op engine failed: " + std::string(why) + "; nothing changed",
               kChartEngine};
}

// For an error the script reported: its words are kept and only the suffix is added, so "Unknown
// chart op: foo" becomes "Unknown chart op: foo (nothing changed)".
Error refused(std::string_view why) {
  return Error{std::string(why) + " (nothing changed)", kChartOpRefused};
}

// Sorts the script's answer text into a failure or an Outcome. Text that is not JSON is an engine
// failure and a string under "error" is a refusal, while JSON that is not an object gives an empty
// Outcome.
RunResult interpret(std::string_view answer) {
  auto parsed = plv_json::parse(answer);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed)) return engine_failed(e->message);
  const plv_json::Value& v = std::get<plv_json::Value>(parsed);
  Outcome out;
  if (!v.is_object()) return out;
  if (auto it = v.find("error"); it != v.end() && it->is_string())
    return refused(it->get_ref<const std::string&>());
  // A chartData that is missing or not an object leaves chart_data unset, which document_of()
  // turns into a failure; result is taken whatever its type.
  if (auto it = v.find("chartData"); it != v.end() && it->is_object()) out.chart_data = *it;
  if (auto it = v.find("result"); it != v.end()) out.result = *it;
  return out;
}

// Blocks until the runner answers. Chart and args cross to the engine thread as JSON text, so the
// two threads share no Value.
RunResult run_on(worker::Runner& runner, const std::optional<std::string>& seed,
                 std::string_view op, const plv_json::Value& chart, const plv_json::Value& args) {
  auto answer = runner.call(op, plv_json::dump(chart), plv_json::dump(args), seed);
  if (auto* e = std::get_if<Error>(&answer)) return *e;
  return interpret(std::get<std::string>(answer));
}

// A seed reaches the script's apply as a fourth argument; with nullopt apply is called with three.
RunResult run_seeded(const std::optional<std::string>& seed, std::string_view op,
                     const plv_json::Value& chart, const plv_json::Value& args) {
  return run_on(worker::process_runner(), seed, op, chart, args);
}

RunResult run(std::string_view op, const plv_json::Value& chart, const plv_json::Value& args) {
  return run_seeded(std::nullopt, op, chart, args);
}

// The empty script does nothing itself. As the first job it makes the runner start its thread,
// create the engine and evaluate the runner's own script, so later calls need not pay for that.
// The ten seconds limit the empty script alone; the runner's script runs under call_time.
void warm_up() {
  worker::process_runner().evaluate_detached(std::string(), std::chrono::seconds(10));
}

namespace {

// The chart data of an answer, or the failure of an answer without one.
std::variant<plv_json::Value, Error> document_of(RunResult r) {
  if (auto* e = std::get_if<Error>(&r)) return *e;
  auto& out = std::get<Outcome>(r);
  // The operations read through here must yield a chart, so a well-formed answer without one
  // counts as an engine failure, not as a refusal.
  if (!out.chart_data) return engine_failed("no document");
  return std::move(*out.chart_data);
}

}  // namespace

namespace on {

std::variant<std::vector<plv_json::Value>, Error> starter_templates(worker::Runner& runner) {
  auto r = run_on(runner, std::nullopt, "starter_templates", plv_json::Value::object(),
                  plv_json::Value::object());
  if (auto* e = std::get_if<Error>(&r)) return *e;
  std::vector<plv_json::Value> list;
  const plv_json::Value& result = std::get<Outcome>(r).result;
  // A result that is not an array gives an empty list, not an error.
  if (result.is_array())
    for (std::size_t i = 0; i < result.size(); ++i) list.push_back(result[i]);
  return list;
}

std::variant<plv_json::Value, Error> apply_chart_defaults(worker::Runner& runner,
                                                          const plv_json::Value& chart,
                                                          const plv_json::Value& style) {
  plv_json::Value args = plv_json::Value::object();
  args["style"] = style;
  return document_of(run_on(runner, std::nullopt, "apply_chart_defaults", chart, args));
}

// The template travels in args and the chart slot gets an empty object. An absent font or style is
// still sent, as an empty Value, so args has the same five keys on every call.
std::variant<plv_json::Value, Error> instantiate_template(
    worker::Runner& runner, const plv_json::Value& template_document,
    const std::vector<std::string>& colors, const std::optional<std::string>& font,
    const std::optional<plv_json::Value>& style, bool series_only) {
  plv_json::Value args = plv_json::Value::object();
  plv_json::Value list = plv_json::Value::array();
  for (const auto& c : colors) list.push_back(plv_json::Value(c));
  args["colors"] = list;
  args["font"] = font ? plv_json::Value(*font) : plv_json::Value();
  args["seriesOnly"] = plv_json::Value(series_only);
  args["style"] = style ? *style : plv_json::Value();
  args["template"] = template_document;
  return document_of(
      run_on(runner, std::nullopt, "instantiate_template", plv_json::Value::object(), args));
}

// Restyles base through the script if a style is given, then writes legend.colors here. Without a
// style no job is sent to the engine. base itself is not modified.
std::variant<plv_json::Value, Error> new_chart(worker::Runner& runner, const plv_json::Value& base,
                                               const std::optional<plv_json::Value>& style,
                                               std::vector<std::string> colors) {
  plv_json::Value doc;
  if (style) {
    auto restyled = apply_chart_defaults(runner, base, *style);
    if (auto* e = std::get_if<Error>(&restyled)) return *e;
    doc = std::move(std::get<plv_json::Value>(restyled));
    std::vector<std::string> palette;
    if (style->is_object()) {
      if (auto it = style->find("palette"); it != style->end() && it->is_array()) {
        const plv_json::Value& list = *it;
        // Entries that are not strings, or are empty, are skipped: ["", 5, "#112233"] leaves one
        // colour. If none is left, the caller's colors stay in use.
        for (std::size_t i = 0; i < list.size(); ++i)
          if (list[i].is_string() && !list[i].get_ref<const std::string&>().empty())
            palette.push_back(list[i].get_ref<const std::string&>());
      }
    }
    if (!palette.empty()) colors = std::move(palette);
  } else {
    doc = base;
  }
  // Without colours the modulo further down would divide by zero, and a document that is not an
  // object cannot take a legend.
  if (colors.empty() || !doc.is_object()) return doc;

  std::size_t rows = 0;
  const plv_json::Value* data = nullptr;
  if (auto it = doc.find("seriesData"); it != doc.end() && it->is_array()) {
    data = &*it;
    rows = it->size();
  }
  // The first row is not counted, so five rows need four colours. The test for zero keeps the
  // unsigned subtraction from wrapping round to a huge count.
  std::size_t need = rows > 0 ? rows - 1 : 0;
  if (auto it = doc.find("chartType"); it != doc.end() && it->is_string()) {
    const std::string& type = it->get_ref<const std::string&>();
    if ((type == "pie" || type == "donut") && data && rows > 0 && (*data)[0].is_array()) {
      // Pie and donut may need a colour for each cell of the first row after its first cell, and
      // the larger count wins. Two rows of six cells raise the need from 1 to 5.
      std::size_t first = (*data)[0].size();
      std::size_t by_first = first > 0 ? first - 1 : 0;
      if (by_first > need) need = by_first;
    }
  }
  // A list longer than the need is kept whole, so one needed and three given writes three; a
  // shorter one repeats in order.
  std::size_t n = need > colors.size() ? need : colors.size();
  plv_json::Value list = plv_json::Value::array();
  for (std::size_t i = 0; i < n; ++i) list.push_back(plv_json::Value(colors[i % colors.size()]));
  // A legend of another type, such as the string "none", is replaced because it cannot hold
  // colors; a legend that is an object keeps its other keys.
  if (auto it = doc.find("legend"); it == doc.end() || !it->is_object())
    doc["legend"] = plv_json::Value::object();
  doc["legend"]["colors"] = list;
  return doc;
}

}  // namespace on

// The forms without a runner argument share the process-wide one, so their jobs queue behind each
// other on its single thread.
std::variant<std::vector<plv_json::Value>, Error> starter_templates() {
  return on::starter_templates(worker::process_runner());
}

std::variant<plv_json::Value, Error> apply_chart_defaults(const plv_json::Value& chart,
                                                          const plv_json::Value& style) {
  return on::apply_chart_defaults(worker::process_runner(), chart, style);
}

std::variant<plv_json::Value, Error> instantiate_template(
    const plv_json::Value& template_document, const std::vector<std::string>& colors,
    const std::optional<std::string>& font, const std::optional<plv_json::Value>& style,
    bool series_only) {
  return on::instantiate_template(worker::process_runner(), template_document, colors, font, style,
                                  series_only);
}

std::variant<plv_json::Value, Error> new_chart(const plv_json::Value& base,
                                               const std::optional<plv_json::Value>& style,
                                               std::vector<std::string> colors) {
  return on::new_chart(worker::process_runner(), base, style, std::move(colors));
}

}  // namespace plv_pptx_chartops
