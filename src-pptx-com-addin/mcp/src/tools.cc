/*
 * Builds the schemas that describe the server's tools, gathers the tools in one registry, and runs
 * a tool by name. A call is looked up in the registry, its arguments are checked against the
 * tool's own schema and path rules, and the checked copy goes to the add-in or to a local
 * function, by the kind of handler the tool has. Answers and failures alike come back as a
 * ToolResult, so a failed call is an ordinary result with its error flag set. Renders take a
 * longer way: the add-in names a PNG file, which is read, deleted and sent inline as base64.
 */
#include "plv_pptx_mac_mcp/tools.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "plv_pptx_mac_mcp/chartops.h"
#include "plv_pptx_mac_mcp/charts.h"
#include "plv_pptx_mac_mcp/commands.h"
#include "plv_pptx_mac_mcp/mac.h"
#include "plv_pptx_mac_mcp/paths.h"
#include "plv_pptx_mac_mcp/recipes.h"
#include "plv_pptx_mac_mcp/validate.h"
#include "plv_pptx_mac_mcp/wire.h"
#include "plv_base/base64.h"

namespace plv_pptx_mac_mcp::tools {
namespace fs = std::filesystem;

namespace {

// 33,554,432 bytes. A file of exactly this size still passes, since the test is for more.
constexpr std::uintmax_t kMaxPng = 32u << 20;

Value text_item(std::string text) {
  Value item = Value::object();
  item["type"] = "text";
  item["text"] = std::move(text);
  return item;
}

// Each hint starts with a space so that it can be appended to a message as it is. A code without a
// hint gives an empty string, which from_error takes as nothing to add.
std::string hint(std::string_view code) {
  if (code == "disabled" || code == "wrong_thread")
    return " Restart PowerPoint; the add-in log has the details.";
  if (code == "not_found")
    return " Call list_presentations, inspect_document or inspect_slide for the current names and "
           "ids.";
  if (code == "unknown_operation")
    return " The add-in is older than this server; update the Plotvane add-in.";
  return {};
}

Value server_info() {
  Value s = Value::object();
  s["name"] = "plv-pptx-mac-mcp";
  s["version"] = "1.9.23";
  return s;
}

}  // namespace

// The value travels as JSON text inside a text item, not as a nested object.
ToolResult ToolResult::json(const Value& value) {
  ToolResult r;
  r.content_.push_back(text_item(wire::write(value)));
  return r;
}

ToolResult ToolResult::text_result(std::string text) {
  ToolResult r;
  r.content_.push_back(text_item(std::move(text)));
  return r;
}

// The code leads the text, as in "not_found: no such slide", so a reader of the text alone still
// sees it.
ToolResult ToolResult::error(std::string_view code, std::string_view message) {
  ToolResult r;
  r.content_.push_back(text_item(std::string(code) + ": " + std::string(message)));
  r.is_error_ = true;
  return r;
}

ToolResult ToolResult::from_error(const BridgeError& e) {
  const std::string more = hint(e.code);
  // The hint is a sentence of its own: a message that does not end one
  // (PowerPoint's and the helper's seldom do) gets its full stop first.
  std::string message = e.message;
  // With code "disabled", "Not loaded" becomes "Not loaded. Restart PowerPoint; ...". An empty
  // message gets no full stop, which would otherwise stand alone.
  if (!more.empty() && !message.empty() && message.back() != '.' && message.back() != '!' &&
      message.back() != '?')
    message += '.';
  return error(e.code, message + more);
}

// The picture comes first and its details follow as text. text() skips the picture and so returns
// the details.
ToolResult ToolResult::image(std::string base64_png, const Value& value) {
  ToolResult r;
  Value img = Value::object();
  img["type"] = "image";
  img["data"] = std::move(base64_png);
  img["mimeType"] = "image/png";
  r.content_.push_back(std::move(img));
  r.content_.push_back(text_item(wire::write(value)));
  return r;
}

Value ToolResult::to_value() const {
  Value out = Value::object();
  Value items = Value::array();
  for (const auto& c : content_) items.push_back(c);
  out["content"] = std::move(items);
  out["isError"] = is_error_;
  return out;
}

// Gives the first text item only, or an empty string when there is none. Reading "text" unchecked
// relies on text_item, which sets it together with the type.
std::string ToolResult::text() const {
  for (const auto& c : content_) {
    auto t = c.find("type");
    if (t != c.end() && t->is_string() && t->get<std::string>() == "text")
      return c["text"].get<std::string>();
  }
  return {};
}

// ---- schema pieces -------------------------------------------------------

Value int_(std::string_view description, std::int64_t minimum, std::int64_t maximum) {
  // Both bounds are themselves allowed values, as JSON Schema defines minimum and maximum.
  Value v = Value::object();
  v["type"] = "integer";
  v["description"] = std::string(description);
  v["minimum"] = minimum;
  v["maximum"] = maximum;
  return v;
}

Value num(std::string_view description) {
  Value v = Value::object();
  v["type"] = "number";
  v["description"] = std::string(description);
  v["minimum"] = -6000.0;
  v["maximum"] = 6000.0;
  return v;
}

// Unlike num, this refuses zero and negative values: the least is 0.01.
Value size(std::string_view description) {
  Value v = Value::object();
  v["type"] = "number";
  v["description"] = std::string(description);
  v["minimum"] = 0.01;
  v["maximum"] = 6000.0;
  return v;
}

Value string(std::string_view description, std::uint64_t max_length) {
  Value v = Value::object();
  v["type"] = "string";
  v["description"] = std::string(description);
  v["maxLength"] = max_length;
  return v;
}

Value colour(std::string_view description) {
  Value v = Value::object();
  v["type"] = "string";
  v["description"] = std::string(description);
  v["maxLength"] = 7;
  return v;
}

Value boolean(std::string_view description) {
  Value v = Value::object();
  v["type"] = "boolean";
  v["description"] = std::string(description);
  return v;
}

Value presentation() {
  Value v = Value::object();
  v["type"] = "string";
  v["description"] =
      "Name or full path of an open presentation (from list_presentations); default the active "
      "one";
  v["minLength"] = 1;
  v["maxLength"] = 1024;
  return v;
}

Value shape_ids() {
  Value items = Value::object();
  items["type"] = "integer";
  items["minimum"] = 1;
  // The largest signed 32-bit integer.
  items["maximum"] = 2147483647;
  Value v = Value::object();
  v["type"] = "array";
  v["description"] = "Shape ids from inspect_slide";
  v["minItems"] = 1;
  v["maxItems"] = 1000;
  v["items"] = std::move(items);
  return v;
}

// A property that is not listed here makes the arguments invalid under this schema, so a new
// argument must be added to the properties before a tool can take it.
Value obj(Value properties, const std::vector<std::string_view>& required) {
  Value req = Value::array();
  for (auto r : required) req.push_back(Value(std::string(r)));
  Value v = Value::object();
  v["type"] = "object";
  v["properties"] = std::move(properties);
  v["required"] = std::move(req);
  v["additionalProperties"] = false;
  return v;
}

// On a shared key the value from extra wins. The base is taken by value, so a caller's own object
// changes only if it was moved in, and an extra that is not an object adds nothing.
Value merged(Value base, const Value& extra) {
  if (extra.is_object())
    for (const auto& item : extra.items()) base[item.key()] = item.value();
  return base;
}

// The extras are merged last, so a tool can replace the wording or limits of the three common
// properties. Neither slide_id nor index is required by itself, because either will do; check_spec
// asks for one of them when the spec has needs_slide.
Value slide_props(const Value& extra, const std::vector<std::string_view>& required) {
  Value p = Value::object();
  p["presentation"] = presentation();
  p["slide_id"] = int_("Slide id from inspect_document (stable while slides move)", 1, 2147483647);
  p["index"] = int_("Slide number from 1, used when slide_id is not given", 1, 100000);
  return obj(merged(std::move(p), extra), required);
}

Value font_props() {
  Value p = Value::object();
  p["font"] = string("Font name", 128);
  Value sz = Value::object();
  sz["type"] = "number";
  sz["description"] = "Font size in points";
  sz["minimum"] = 1;
  sz["maximum"] = 4000;
  p["size"] = std::move(sz);
  p["bold"] = boolean("Bold");
  p["italic"] = boolean("Italic");
  p["underline"] = boolean("Underline");
  p["colour"] = colour("Text colour #RRGGBB");
  return p;
}

// The font properties replace any of the same name in the given ones, "size" included. They appear
// twice: once beside text, and once within each run, where only the run's text is required.
Value with_text(Value properties) {
  Value p = merged(std::move(properties), font_props());
  p["text"] = string("Plain text; \\n starts a new paragraph", 100000);
  Value run = font_props();
  run["text"] = string("The run's text; \\n starts a new paragraph", 100000);
  Value runs = Value::object();
  runs["type"] = "array";
  runs["description"] = "Text as runs, each with its own formatting, in order (instead of text)";
  runs["minItems"] = 1;
  runs["maxItems"] = 500;
  runs["items"] = obj(std::move(run), {"text"});
  p["runs"] = std::move(runs);
  return p;
}

// ---- registry ------------------------------------------------------------

const std::vector<Spec>& specs() {
  // Built on the first call and kept until the program ends, so references and pointers to a Spec
  // stay valid. Initialisation of a local static is also safe when threads make the first call
  // together.
  static const std::vector<Spec> all = [] {
    std::vector<Spec> out = powerpoint_specs();
    // The order here is the order in which tools are listed, and call_tool takes the first match,
    // so of two tools with one name the earlier would run.
    for (auto* part : {&charts::specs, &chartops::specs, &commands::specs, &recipes::specs}) {
      auto more = (*part)();
      out.insert(out.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
    }
    return out;
  }();
  return all;
}

Value definition(const Spec& spec) {
  Value ann = Value::object();
  ann["title"] = std::string(spec.title);
  // Effect 0 sets the read-only hint and 2 the destructive one; with 1 both are false, as for a
  // tool that changes things without destroying them.
  ann["readOnlyHint"] = spec.effect == 0;
  ann["destructiveHint"] = spec.effect == 2;
  ann["openWorldHint"] = false;
  Value d = Value::object();
  d["name"] = std::string(spec.name);
  d["title"] = std::string(spec.title);
  d["description"] = spec.description;
  d["inputSchema"] = spec.input_schema;
  d["annotations"] = std::move(ann);
  return d;
}

std::vector<Value> tool_definitions() {
  std::vector<Value> out;
  for (const auto& s : specs()) out.push_back(definition(s));
  return out;
}

// Removes these keys from the top level only; the same names deeper in the value stay.
Value cleaned(Value value) {
  if (value.is_object()) {
    for (const char* k : {"ok", "op", "entered_unix_ms", "left_unix_ms", "log", "connected_at"})
      value.erase(k);
  }
  return value;
}

// The steps run from general to particular: the schema first, then the slide, then the paths, and
// the first failure is returned. Missing (null) arguments count as an empty object. The caller's
// arguments are left alone; what comes back is the validated copy.
Result<Value> check_spec(const Spec& spec, const Value& arguments) {
  Value args = arguments.is_null() ? Value::object() : arguments;
  if (!args.is_object()) return BridgeError("invalid_args", "arguments must be a JSON object");
  auto checked = validate::object(spec.name, spec.input_schema, args, "", 0);
  if (!checked.ok()) return checked.error();
  Value v = std::move(checked.value());
  if (spec.needs_slide && !v.contains("slide_id") && !v.contains("index"))
    return BridgeError("invalid_args", "give slide_id (from inspect_document) or index");
  // An absent path passes, since whether it is required is for the schema to say. A path that
  // passes is replaced by the form paths::check returned, so the handler works with that form and
  // not with the text as given.
  auto check_path = [&](std::string_view name, std::uint8_t kind) -> bridge::Status {
    auto it = v.find(std::string(name));
    if (it == v.end() || !it->is_string()) return bridge::ok_status();
    auto r = paths::check(it->get<std::string>(), kind);
    if (!r.ok()) return r.error();
    *it = r.value();
    return bridge::ok_status();
  };
  for (const auto& p : spec.path_args) {
    auto s = check_path(p.name, p.kind);
    if (!s.ok()) return s.error();
  }
  // What export's path must be depends on the format, which a fixed entry in path_args cannot
  // express. "pptx" and "pdf" each name a file to write; another format, or none, means a folder.
  if (spec.name == "export") {
    std::uint8_t kind = paths::kFolder;
    auto f = v.find("format");
    if (f != v.end() && f->is_string()) {
      if (f->get<std::string>() == "pptx") kind = paths::kPresentationToWrite;
      if (f->get<std::string>() == "pdf") kind = paths::kPdfToWrite;
    }
    auto s = check_path("path", kind);
    if (!s.ok()) return s.error();
  }
  return v;
}

// Reads a render and then deletes it, so a file can be taken once. The file must lie directly in
// the folder: with folder /r, the name /r/../x/a.png resolves to /x/a.png, whose parent is /x, and
// is refused, as is /r/sub/a.png. Refused files are not deleted.
Result<std::string> take_png(const std::string& file, const std::string& folder) {
  std::error_code ec;
  // Both paths are made canonical because they are compared as text: on macOS /var is a link to
  // /private/var, and one folder spelt both ways would not match.
  fs::path canon_folder = fs::canonical(folder, ec);
  if (ec)
    return BridgeError("addin_error", "the add-in named a render file outside its render folder");
  fs::path canon_file = fs::canonical(file, ec);
  if (ec) return BridgeError("io", "render file " + file + ": " + ec.message());
  if (canon_file.parent_path() != canon_folder || canon_file.extension() != ".png")
    return BridgeError("addin_error", "the add-in named a render file outside its render folder");
  struct stat st {};
  if (::stat(canon_file.c_str(), &st) != 0) return BridgeError("io", std::strerror(errno));
  auto bytes = static_cast<std::uintmax_t>(st.st_size);
  // Tested before reading, so an oversized file is never loaded into memory. It is still deleted,
  // as nothing will fetch it later.
  if (bytes > kMaxPng) {
    fs::remove(canon_file, ec);
    return BridgeError("too_large", "the rendered PNG is " + std::to_string(bytes) +
                                        " bytes; ask for a smaller width");
  }
  std::ifstream in(canon_file, std::ios::binary);
  std::string data;
  bool read_ok = false;
  if (in) {
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    read_ok = !in.bad();
  }
  // Saved before close and remove, either of which may overwrite errno. If it is 0 after a failed
  // read, EIO stands in for it below.
  int err = errno;
  in.close();
  fs::remove(canon_file, ec);
  if (!read_ok) return BridgeError("io", std::strerror(err ? err : EIO));
  return data;
}

ToolResult png_result_in(const Value& answer, const std::string& render_folder) {
  // For an answer that is not an object, end() merely gives p a value; the test below checks
  // is_object first and so never dereferences it.
  auto p = answer.is_object() ? answer.find("path") : answer.end();
  if (!answer.is_object() || p == answer.end() || !p->is_string())
    return ToolResult::error("addin_error", "the add-in answered without a path");
  auto bytes = take_png(p->get<std::string>(), render_folder);
  if (!bytes.ok()) return ToolResult::error(bytes.error().code, bytes.error().message);
  // The path is dropped because the file is gone by now. The other fields go along as the text
  // beside the picture.
  Value text = answer;
  text.erase("path");
  return ToolResult::image(plv_base::base64::encode(std::string_view(bytes.value())), text);
}

ToolResult png_result(const Value& answer) { return png_result_in(answer, mac::render_folder()); }

ToolResult call_tool(Addin& bridge, std::string_view name, const Value& arguments) {
  const Spec* spec = nullptr;
  for (const auto& s : specs()) {
    if (s.name == name) {
      spec = &s;
      break;
    }
  }
  if (!spec) {
    return ToolResult::error("unknown_tool",
                             "no tool " + wire::quoted(name) + "; tools/list has the tools");
  }
  // Failures found here go out as they are, while those from the add-in pass through from_error,
  // which may add a hint.
  auto checked = check_spec(*spec, arguments);
  if (!checked.ok()) return ToolResult::error(checked.error().code, checked.error().message);
  Value& args = checked.value();

  if (auto* op = std::get_if<BridgeOperation>(&spec->handler)) {
    auto answer = bridge.call(op->name, args);
    if (!answer.ok()) return ToolResult::from_error(answer.error());
    // Two things can fail in turn: the call itself, and the answer it brought, which result_of
    // turns into a value or an error.
    auto good = bridge::result_of(std::move(answer.value()));
    if (!good.ok()) return ToolResult::from_error(good.error());
    Value v = cleaned(std::move(good.value()));
    if (spec->name == "ping" && v.is_object()) v["server"] = server_info();
    return ToolResult::json(v);
  }
  if (std::holds_alternative<SlideRender>(spec->handler)) {
    // The default is set after check_spec has run, so it is not held to the schema; keep it within
    // the width limits of the tools that use it.
    if (args.is_object() && !args.contains("width")) args["width"] = 1280;
    auto answer = bridge.call("RenderSlide", args);
    if (!answer.ok()) return ToolResult::from_error(answer.error());
    auto good = bridge::result_of(std::move(answer.value()));
    if (!good.ok()) return ToolResult::from_error(good.error());
    return png_result(cleaned(std::move(good.value())));
  }
  if (auto* local = std::get_if<LocalFunction>(&spec->handler)) return local->fn(bridge, args);
  // The last kind is assumed, not tested: std::get throws for any other, so a new kind of handler
  // needs its own branch above.
  const auto& chart = std::get<ChartOperation>(spec->handler);
  return chartops::run_tool(bridge, chart.operation, args);
}

}  // namespace plv_pptx_mac_mcp::tools
