/*
 * Edits charts by fetch, change and write: a chart's document is read from the add-in, passed
 * through one or more steps of the chart-operations script, and written back only when a step
 * changed it. Single tool calls and batches share this path, so a failing step ends the call
 * before any document is sent for storing. Batch entries and a create call's styling sections are
 * first turned into steps, whose labels tell the caller which part was refused. One static table
 * ties tool names to script operations, and the runner that executes them can be swapped under a
 * lock.
 */
#include "plv_pptx_mac_mcp/chartops.h"

#include <mutex>

#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/model/check.h"
#include "plv_pptx_mac_mcp/charts.h"
#include "plv_pptx_mac_mcp/shown.h"
#include "plv_pptx_mac_mcp/validate.h"
#include "plv_pptx_mac_mcp/wire.h"

namespace plv_pptx_mac_mcp::embedded {
extern const std::string_view hub_listing_json;
}  // namespace plv_pptx_mac_mcp::embedded

namespace plv_pptx_mac_mcp::chartops {

namespace {

// Parsed once, on first use. Text that does not parse, or is no array, gives an empty list, and
// the schema and description lookups then fall back to their defaults.
const std::vector<Value>& listing() {
  static const std::vector<Value> list = [] {
    std::vector<Value> out;
    Value v = plv_json::parse_or(embedded::hub_listing_json, Value());
    if (v.is_array())
      for (const auto& e : v) out.push_back(e);
    return out;
  }();
  return list;
}

// The pointer stays valid for the life of the process, since the list behind it is never changed
// after it is built.
const Value* entry(std::string_view name) {
  for (const auto& e : listing()) {
    if (!e.is_object()) continue;
    auto n = e.find("name");
    if (n != e.end() && n->is_string() && n->get_ref<const std::string&>() == name) return &e;
  }
  return nullptr;
}

// The chart-operations script on its engine thread; its refusals and engine
// failures keep their codes and messages.
Result<ScriptAnswer> engine_run(const std::string& operation, const Value& chart,
                                const Value& arguments) {
  auto r = plv_pptx_chartops::run(operation, chart, arguments);
  if (auto* e = std::get_if<plv_pptx_chartops::Error>(&r)) return BridgeError(e->code, e->message);
  auto& outcome = std::get<plv_pptx_chartops::Outcome>(r);
  return ScriptAnswer{std::move(outcome.chart_data), std::move(outcome.result)};
}

// Guards the runner slot: hold it for every read or write of runner_slot().
std::mutex g_runner_lock;
Runner& runner_slot() {
  static Runner r = &engine_run;
  return r;
}

// Null for a name outside the table, "set_property" and the empty string included; steps_of relies
// on that to refuse them.
const Operation* by_tool(std::string_view tool) {
  for (const auto& op : operations())
    if (tool == op.tool) return &op;
  return nullptr;
}

ToolResult fail(const BridgeError& e) { return ToolResult::from_error(e); }

// Fails in two ways: the call itself may fail, or the add-in may answer with a refusal, which
// result_of turns into an error. A good answer without a "document" gives a null value, not an
// error.
Result<Value> fetch(bridge::Addin& addin, const std::string& chart_ref) {
  Value args = Value::object();
  args["chart_ref"] = chart_ref;
  auto answer = addin.call("GetChartDocument", args);
  if (!answer.ok()) return answer.error();
  auto good = bridge::result_of(std::move(answer.value()));
  if (!good.ok()) return good.error();
  Value clean = tools::cleaned(std::move(good.value()));
  auto d = clean.find("document");
  return d != clean.end() ? *d : Value();
}

}  // namespace

// Columns are the tool name callers use, the script's operation name and the title. They can
// differ, as "edit_chart" runs "edit", so look up by tool and run by operation. A new row also
// adds a published tool and a step name that apply_chart_ops accepts.
const std::vector<Operation>& operations() {
  static const std::vector<Operation> table = {
      {"edit_chart", "edit", "Edit chart"},
      {"format_numbers", "format_numbers", "Format numbers"},
      {"set_chart_furniture", "set_chart_furniture", "Set chart furniture"},
      {"configure_axes", "configure_axes", "Configure axes"},
      {"apply_house_style", "apply_house_style", "Apply house style"},
      {"style_series", "style_series", "Style series"},
      {"setup_chart_type", "setup_chart_type", "Set up chart type"},
      {"manage_annotations", "manage_annotations", "Manage annotations"},
      {"manage_axis_breaks", "manage_axis_breaks", "Manage axis breaks"},
      {"manage_text_boxes", "manage_text_boxes", "Manage text boxes"},
      {"set_layout", "set_layout", "Set layout"},
  };
  return table;
}

// An empty runner puts the engine's own back.
void set_runner(Runner runner) {
  std::lock_guard<std::mutex> lock(g_runner_lock);
  runner_slot() = runner ? std::move(runner) : Runner(&engine_run);
}

std::string plain_dashes(std::string text) {
  auto replace_all = [](std::string& s, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
      s.replace(at, from.size(), to);
      // Moves past the inserted text, so a replacement is never searched again.
      at += to.size();
    }
  };
  replace_all(text, " \u2014 ", "; ");
  replace_all(text, "\u2014", "-");
  return text;
}

// Gives an object schema with a "properties" object even for a name the listing lacks, so callers
// can add to it or validate against it without checking.
Value hub_schema(std::string_view name) {
  Value schema;
  const Value* e = entry(name);
  if (e) {
    auto s = e->find("inputSchema");
    if (s != e->end() && s->is_object()) schema = *s;
  }
  if (!schema.is_object()) {
    schema = Value::object();
    schema["type"] = "object";
    schema["properties"] = Value::object();
  }
  if (!schema.contains("properties") || !schema["properties"].is_object())
    schema["properties"] = Value::object();
  // Replaces any chart_ref the listing defines, so these tools describe and check the reference by
  // the same rules as the other chart tools.
  schema["properties"]["chart_ref"] = charts::chart_ref();
  return schema;
}

std::string hub_description(std::string_view name) {
  const Value* e = entry(name);
  if (!e) return {};
  auto d = e->find("description");
  if (d == e->end() || !d->is_string()) return {};
  return plain_dashes(d->get<std::string>());
}

std::vector<tools::Spec> specs() {
  std::vector<tools::Spec> out;
  for (const auto& op : operations()) {
    tools::Spec s;
    s.handler = tools::ChartOperation{op.operation};
    s.description = hub_description(op.tool);
    s.input_schema = hub_schema(op.tool);
    s.name = op.tool;
    s.title = op.title;
    s.effect = 1;
    out.push_back(std::move(s));
  }
  return out;
}

Result<ScriptAnswer> run(const std::string& operation, const Value& chart, const Value& arguments) {
  Runner r;
  {
    // Copies the runner and releases the lock before calling it: a long operation then does not
    // hold up set_runner, and a runner that reaches the lock itself does not deadlock.
    std::lock_guard<std::mutex> lock(g_runner_lock);
    r = runner_slot();
  }
  return r(operation, chart, arguments);
}

// Each step works on the document the step before it left. The first error discards the whole
// outcome, earlier steps included, so the caller has nothing half done to write.
Result<Outcome> run_steps(Value document, const std::vector<Step>& steps) {
  Outcome out;
  out.results = Value::array();
  for (const auto& step : steps) {
    auto r = run(step.operation, document, step.arguments);
    if (!r.ok()) {
      // The script starts a refusal with its operation's name; the step's
      // label names it in the caller's terms, so the name is not said twice.
      std::string message = r.error().message;
      // For a step labelled "0:edit_chart" with operation "edit", the message "edit: no such
      // series" comes out as "0:edit_chart: no such series".
      const std::string own = step.operation + ": ";
      if (message.starts_with(own)) message.erase(0, own.size());
      return BridgeError(r.error().code, step.label + ": " + message);
    }
    // The script hands back a document for every step that may change one;
    // only a different document is a change, so an answer never says a
    // change was made when none was.
    if (r.value().chart) {
      // A change the chart would not draw is refused here, before anything
      // is written, rather than answered as applied.
      if (auto why = shown::unshown(step.operation, document, *r.value().chart)) {
        const auto refusal = plv_pptx_chartops::refused(*why);
        return BridgeError(refusal.code, step.label + ": " + refusal.message);
      }
      // Compare before the move below, which replaces the old document. The flag is only ever set,
      // so a later step that changes nothing does not clear it.
      if (!plv_json::equal(*r.value().chart, document)) out.changed = true;
      document = std::move(*r.value().chart);
    }
    Value item = Value::object();
    item["step"] = step.label;
    item["result"] = std::move(r.value().result);
    out.results.push_back(std::move(item));
  }
  out.document = std::move(document);
  return out;
}

// Both checks run before the add-in is called, which is what lets their messages say that nothing
// changed. The label opens those messages: the operation's name for a single tool, "the batch" for
// a batch.
bridge::Status write(bridge::Addin& addin, const std::string& chart_ref, const Value& document,
                     std::string_view label) {
  // A document past the bounds of one layout is refused for what it asks, not its kind.
  if (auto bounds = plv_pptx_engine::model::bounds_problem(document); !bounds.ok()) {
    return BridgeError("not_supported_natively",
                       std::string(label) + ": " + bounds.error() + "; nothing changed");
  }
  if (!plv_pptx_engine::chart::drawable(document)) {
    std::string type = "this";
    if (document.is_object()) {
      auto t = document.find("chartType");
      if (t != document.end() && t->is_string()) type = t->get<std::string>();
    }
    return BridgeError("not_supported_natively",
                       std::string(label) + " gives a " + type +
                           " chart the add-in's native engine does not draw yet "
                           "(describe_chart_types lists the ones it draws); nothing changed");
  }
  Value args = Value::object();
  args["chart_ref"] = chart_ref;
  args["document"] = document;
  auto answer = addin.call("SetChartDocument", args);
  if (!answer.ok()) return answer.error();
  auto good = bridge::result_of(std::move(answer.value()));
  if (!good.ok()) return good.error();
  return bridge::ok_status();
}

// An unchanged chart is still a success: the steps are reported as usual and only the status
// differs.
ToolResult applied(const std::string& chart_ref, const Value& results, bool changed) {
  Value v = Value::object();
  v["chart_ref"] = chart_ref;
  v["ready"] = true;
  v["status"] = changed ? "applied" : "unchanged";
  v["steps"] = results;
  return ToolResult::json(v);
}

ToolResult run_tool(bridge::Addin& addin, std::string_view operation, const Value& arguments) {
  std::string chart_ref;
  auto c = arguments.find("chart_ref");
  if (c != arguments.end() && c->is_string()) chart_ref = c->get<std::string>();
  auto doc = fetch(addin, chart_ref);
  if (!doc.ok()) return fail(doc.error());
  // The operation's name doubles as the label, so run_steps strips it from a refusal and puts it
  // back once.
  std::vector<Step> steps{{std::string(operation), std::string(operation), arguments}};
  auto outcome = run_steps(std::move(doc.value()), steps);
  if (!outcome.ok()) return fail(outcome.error());
  if (outcome.value().changed) {
    auto w = write(addin, chart_ref, outcome.value().document, operation);
    if (!w.ok()) return fail(w.error());
  }
  return applied(chart_ref, outcome.value().results, outcome.value().changed);
}

// Turns batch entries into checked steps before any chart is fetched, so a bad entry late in the
// list stops the batch before its first step runs. Anything but an array gives no steps.
Result<std::vector<Step>> steps_of(const Value& ops) {
  std::vector<Step> out;
  if (!ops.is_array()) return out;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Value& op = ops[i];
    std::string tool;
    if (op.is_object()) {
      auto t = op.find("tool");
      if (t != op.end() && t->is_string()) tool = t->get<std::string>();
    }
    const Operation* row = by_tool(tool);
    const std::string at = std::to_string(i);
    // An entry that is no object, or has no string "tool", arrives here with an empty name and
    // gets the same refusal.
    if (!row) {
      return BridgeError("invalid_args",
                         "ops[" + at + "].tool " + wire::quoted(tool) +
                             " cannot be mixed with chart tool steps: set_property steps go in "
                             "their own apply_chart_ops call");
    }
    Value args = Value::object();
    bool placeholder = true;
    if (op.is_object()) {
      auto a = op.find("args");
      if (a != op.end()) {
        if (a->is_object()) {
          args = *a;
        } else if (a->is_null()) {
          placeholder = false;
        } else {
          return BridgeError("invalid_args",
                             "ops[" + at + "] (" + tool + "): arguments must be a JSON object");
        }
      }
    }
    // Steps may leave chart_ref out because the batch names the chart. The placeholder has the 8
    // to 200 characters the schema asks for and is never used to reach a chart.
    if (placeholder && !args.contains("chart_ref")) args["chart_ref"] = "pptcom:pending";
    auto checked = validate::object(tool, hub_schema(tool), args, "", 0);
    if (!checked.ok()) {
      return BridgeError(checked.error().code,
                         "ops[" + at + "] (" + tool + "): " + checked.error().message);
    }
    // The label joins position and tool, as in "2:set_layout", so two steps with the same tool can
    // be told apart.
    out.push_back({at + ":" + tool, row->operation, std::move(checked.value())});
  }
  return out;
}

// Returns nothing when the batch is for the caller to handle: entries that are all set_property,
// an empty list, or ops that is no array. One entry of another kind brings the whole batch here,
// where steps_of refuses any set_property among the rest.
std::optional<ToolResult> apply(bridge::Addin& addin, const std::string& chart_ref,
                                const Value& ops) {
  bool only_props = true;
  if (ops.is_array()) {
    for (const auto& op : ops) {
      auto t = op.is_object() ? op.find("tool") : op.end();
      if (!op.is_object() || t == op.end() || !t->is_string() ||
          t->get<std::string>() != "set_property")
        only_props = false;
    }
  }
  if (only_props) return std::nullopt;
  auto steps = steps_of(ops);
  if (!steps.ok()) return fail(steps.error());
  // The batch fetches and writes its own chart only: a step naming another
  // chart would be applied to this one, and the answer would say it was done.
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Value& op = ops[i];
    // steps_of has succeeded by now, so every entry is an object with a string "tool". The
    // caller's own args are read here, not the checked steps, whose chart_ref may be the
    // placeholder.
    auto a = op.find("args");
    if (a == op.end() || !a->is_object()) continue;
    auto ref = a->find("chart_ref");
    if (ref == a->end() || !ref->is_string() || ref->get<std::string>() == chart_ref) continue;
    return fail(BridgeError(
        "invalid_args", "ops[" + std::to_string(i) + "] (" + op.find("tool")->get<std::string>() +
                            "): chart_ref " + ref->get<std::string>() + " is not the batch's chart " +
                            chart_ref + "; a batch edits one chart, so give each chart its own call"));
  }
  auto doc = fetch(addin, chart_ref);
  if (!doc.ok()) return fail(doc.error());
  auto outcome = run_steps(std::move(doc.value()), steps.value());
  if (!outcome.ok()) return fail(outcome.error());
  if (outcome.value().changed) {
    auto w = write(addin, chart_ref, outcome.value().document, "the batch");
    if (!w.ok()) return fail(w.error());
  }
  return applied(chart_ref, outcome.value().results, outcome.value().changed);
}

// The calls below fix the order of the steps, whatever order the keys have in args; it is the
// order create_chart's schema promises. A section that is missing or of the wrong kind adds no
// step.
std::vector<Step> styling_steps(const Value& args) {
  std::vector<Step> out;
  if (!args.is_object()) return out;
  auto get = [&](const char* key) -> const Value* {
    auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
  };
  auto object_section = [&](const char* key, const char* op) {
    const Value* v = get(key);
    if (v && v->is_object()) out.push_back({key, op, *v});
  };
  // Wraps a bare list in the arguments its tool expects: the list under "axes" becomes one
  // configure_axes step with {"axes": [...]}.
  auto whole_list = [&](const char* key, const char* label, const char* op, const char* member) {
    const Value* v = get(key);
    if (!v || !v->is_array()) return;
    Value a = Value::object();
    a[member] = *v;
    out.push_back({label, op, std::move(a)});
  };
  // Gives one step per object in the list, labelled like "annotations[0]", so a refusal points at
  // a single entry. An action the caller set is kept; "add" only fills a gap.
  auto each = [&](const char* key, const char* op, bool add_action) {
    const Value* v = get(key);
    if (!v || !v->is_array()) return;
    std::size_t n = 0;
    for (const auto& el : *v) {
      if (!el.is_object()) continue;
      Value a = el;
      if (add_action && !a.contains("action")) a["action"] = "add";
      out.push_back({std::string(key) + "[" + std::to_string(n++) + "]", op, std::move(a)});
    }
  };
  object_section("setup", "setup_chart_type");
  object_section("house_style", "apply_house_style");
  // The create call's own "series" is the data; its styling list is style_series.
  whole_list("style_series", "style_series", "style_series", "series");
  whole_list("axes", "axes", "configure_axes", "axes");
  each("axis_breaks", "manage_axis_breaks", true);
  object_section("furniture", "set_chart_furniture");
  // No default action here: number format entries go to format_numbers as the caller wrote them.
  each("number_formats", "format_numbers", false);
  each("annotations", "manage_annotations", true);
  each("text_boxes", "manage_text_boxes", true);
  object_section("layout", "set_layout");
  return out;
}

}  // namespace plv_pptx_mac_mcp::chartops
