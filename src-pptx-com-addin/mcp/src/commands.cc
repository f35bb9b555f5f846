/*
 * Turns an embedded table of ribbon commands into tool specs and carries out the calls to those
 * tools. The command list is built once, on first use; the command specs, the listing and the
 * argument checks read that one list. An argument has a short kind text such as "!num:0:100", from
 * which both a JSON schema and a readable summary are made. Single and batched runs meet in send,
 * which checks every item against its command's schema before one RunCommands call goes to the
 * add-in. The object model tool bypasses this: its spec names a bridge operation.
 */
#include "plv_pptx_mac_mcp/commands.h"

#include <charconv>
#include <map>

#include "plv_pptx_mac_mcp/validate.h"
#include "plv_pptx_mac_mcp/wire.h"

namespace plv_pptx_mac_mcp::embedded {
// Two JSON texts that build() joins by command id: here an array of records with id, label and
// menu, below an object that maps each id to its argument names and kind texts.
extern const std::string_view command_catalogue_json;
extern const std::string_view command_kinds_json;
}  // namespace plv_pptx_mac_mcp::embedded

namespace plv_pptx_mac_mcp::commands {
using bridge::BridgeError;

namespace {

// Keeps empty pieces: "a::b" gives three parts and an empty text gives one empty part. The result
// is therefore never empty, which lets callers read parts[0] without a check.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(sep, start);
    out.emplace_back(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// Succeeds only when the number takes up the whole text: "2.5" passes, "2.5pt" and "" fail. A
// failed call may still have written *out, so read it only after true.
bool read_double(const std::string& s, double* out) {
  if (s.empty()) return false;
  const char* b = s.data();
  // std::from_chars takes a minus sign but no plus, so "+5" would fail without this step.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

Value id_items(std::int64_t lo, std::int64_t hi) {
  Value v = Value::object();
  v["type"] = "integer";
  v["minimum"] = lo;
  v["maximum"] = hi;
  return v;
}

Value cell_schema() {
  Value v = Value::object();
  v["type"] = "array";
  v["minItems"] = 2;
  v["maxItems"] = 2;
  v["items"] = id_items(0, 74);
  v["description"] = "[row, column] from 0";
  return v;
}

// Expects the kind without its leading mark: "enum:left|right" becomes "left|right" and plain
// "ids" becomes "shape ids". A kind that fits no case is shown as its first word.
std::string shown(std::string_view kind) {
  auto parts = split(kind, ':');
  const std::string& word = parts[0];
  if (word == "bool" || word == "text" || word == "color" || word == "cell" || word == "cells")
    return word;
  // Both bounds are needed for a range: "num:0:100" gives "0..100", while "num:0" stays "num".
  if (word == "num") return parts.size() == 3 ? parts[1] + ".." + parts[2] : "num";
  if (word == "enum") return parts.size() == 2 ? parts[1] : "enum";
  if (parts.size() == 1) {
    if (word == "int") return "shape id";
    if (word == "int0") return "from 0";
    if (word == "ids") return "shape ids";
  }
  return word;
}

// A leading ! marks a required argument and must go before kind_schema compares the first word.
// The result is a view into the caller's text and must not outlive it.
std::string_view without_marks(std::string_view kind) {
  while (!kind.empty() && kind.front() == '!') kind.remove_prefix(1);
  return kind;
}

// The kinds table decides which commands exist; the catalogue only adds a label and menu path. An
// id found in the catalogue alone is left out, and one found in the table alone is still listed.
std::vector<Command> build() {
  std::vector<Command> out;
  Value catalogue = plv_json::parse_or(embedded::command_catalogue_json, Value::array());
  Value table = plv_json::parse_or(embedded::command_kinds_json, Value::object());
  if (!table.is_object()) return out;
  for (const auto& entry : table.items()) {
    Command c;
    c.id = entry.key();
    if (catalogue.is_array()) {
      for (const auto& rec : catalogue) {
        if (!rec.is_object()) continue;
        auto id = rec.find("id");
        if (id == rec.end() || !id->is_string() || id->get<std::string>() != c.id) continue;
        auto label = rec.find("label");
        if (label != rec.end() && label->is_string()) c.label = label->get<std::string>();
        auto menu = rec.find("menu");
        if (menu != rec.end() && menu->is_array())
          for (const auto& m : *menu)
            if (m.is_string()) c.menu.push_back(m.get<std::string>());
        // The first record with this id wins; later duplicates are not read.
        break;
      }
    }
    Value kinds = entry.value().is_object() ? entry.value() : Value::object();
    Value props = Value::object();
    Value required = Value::array();
    for (const auto& arg : kinds.items()) {
      // A kind that is not text becomes "", which makes the argument optional and gives it an
      // empty schema.
      std::string k = arg.value().is_string() ? arg.value().get<std::string>() : "";
      props[arg.key()] = kind_schema(without_marks(k));
      if (!k.empty() && k[0] == '!') required.push_back(Value(arg.key()));
    }
    Value schema = Value::object();
    schema["type"] = "object";
    schema["properties"] = std::move(props);
    schema["required"] = std::move(required);
    // An argument name that is not in the table does not fit the schema, so a misspelt name is not
    // taken for a left-out optional one.
    schema["additionalProperties"] = false;
    c.schema = std::move(schema);
    c.summary = summary(kinds);
    out.push_back(std::move(c));
  }
  return out;
}

// The match is exact, including case. The pointer leads into the static list, so the caller must
// not free it, and an unknown id gives nullptr.
const Command* find(std::string_view id) {
  for (const auto& c : all())
    if (c.id == id) return &c;
  return nullptr;
}

Value command_prop() {
  Value ids = Value::array();
  for (const auto& c : all()) ids.push_back(Value(c.id));
  Value v = Value::object();
  v["type"] = "string";
  v["enum"] = std::move(ids);
  v["description"] = "A command id from list_commands";
  return v;
}

// Lists no properties because they differ by command; send checks them against the chosen
// command's own schema.
Value args_prop() {
  Value v = Value::object();
  v["type"] = "object";
  v["description"] = "The command's arguments as list_commands shows them";
  return v;
}

tools::Spec local(std::string_view name, std::string_view title, tools::LocalFn fn,
                  std::uint8_t effect, bool slide, Value schema, std::string description) {
  tools::Spec s;
  s.handler = tools::LocalFunction{fn};
  s.description = std::move(description);
  s.input_schema = std::move(schema);
  s.name = name;
  s.title = title;
  s.needs_slide = slide;
  s.effect = effect;
  return s;
}

}  // namespace

// The static is initialised once, even if threads race to the first call. build() and whatever it
// calls must not call all(), since re-entering that initialisation is undefined behaviour.
const std::vector<Command>& all() {
  static const std::vector<Command> list = build();
  return list;
}

// A group is the part of the id before its first dot, "format" for "format.bold"; an id without a
// dot is its own group.
std::vector<std::string> groups() {
  std::vector<std::string> out;
  for (const auto& c : all()) {
    std::string g = c.id.substr(0, c.id.find('.'));
    // Compares with the last name only, so a group appears once as long as its ids are adjacent in
    // all().
    if (out.empty() || out.back() != g) out.push_back(g);
  }
  return out;
}

// Expects any leading ! to be gone already. An unknown word leaves an empty object, which in JSON
// Schema accepts any value.
Value kind_schema(std::string_view kind) {
  auto parts = split(kind, ':');
  const std::string& word = parts[0];
  Value v = Value::object();
  if (word == "bool") {
    v["type"] = "boolean";
  } else if (word == "num") {
    // These stand in for a bound that is absent or does not parse: "num:0" gives 0 to 1000000,
    // "num::50" gives -1000000 to 50.
    double lo = -1000000, hi = 1000000, x = 0;
    if (parts.size() > 1 && read_double(parts[1], &x)) lo = x;
    if (parts.size() > 2 && read_double(parts[2], &x)) hi = x;
    v["type"] = "number";
    v["minimum"] = lo;
    v["maximum"] = hi;
  } else if (word == "int") {
    v = id_items(1, 2147483647);
  } else if (word == "int0") {
    v = id_items(0, 74);
  } else if (word == "text") {
    // Stays at 1000 unless the limit is a whole number that fits 64 bits: "text:50" gives 50,
    // "text:50x" keeps 1000.
    std::uint64_t max = 1000;
    if (parts.size() > 1) {
      std::string_view t = parts[1];
      if (!t.empty() && t.front() == '+') t.remove_prefix(1);
      std::uint64_t n = 0;
      auto r = std::from_chars(t.data(), t.data() + t.size(), n);
      if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size()) max = n;
    }
    v["type"] = "string";
    v["minLength"] = 1;
    v["maxLength"] = max;
  } else if (word == "color") {
    v["type"] = "string";
    v["minLength"] = 7;
    v["maxLength"] = 7;
    v["description"] = "#RRGGBB";
  } else if (word == "enum") {
    Value alts = Value::array();
    // Without a list of choices, split returns one empty text, so "" becomes the sole choice.
    for (auto& a : split(parts.size() > 1 ? parts[1] : std::string(), '|'))
      alts.push_back(Value(a));
    v["type"] = "string";
    v["enum"] = std::move(alts);
  } else if (word == "ids") {
    v["type"] = "array";
    v["minItems"] = 1;
    v["maxItems"] = 1000;
    v["items"] = id_items(1, 2147483647);
    v["description"] = "Shape ids from inspect_slide (default: the selection)";
  } else if (word == "cell") {
    v = cell_schema();
  } else if (word == "cells") {
    v["type"] = "array";
    v["minItems"] = 1;
    // 5625 is 75 times 75, one entry for each pair that rows and columns 0 to 74 allow.
    v["maxItems"] = 5625;
    v["items"] = cell_schema();
  }
  return v;
}

// A question mark follows the name of an optional argument: "!color" for fill and "num:1:10" for
// size give "{fill: color, size?: 1..10}". No arguments give "{}".
std::string summary(const Value& kinds) {
  std::string out = "{";
  bool first = true;
  if (kinds.is_object()) {
    for (const auto& arg : kinds.items()) {
      std::string k = arg.value().is_string() ? arg.value().get<std::string>() : "";
      bool required = !k.empty() && k[0] == '!';
      std::string_view rest = required ? std::string_view(k).substr(1) : std::string_view(k);
      if (!first) out += ", ";
      first = false;
      out += arg.key();
      if (!required) out += "?";
      out += ": ";
      out += arg.value().is_string() ? shown(rest) : "";
    }
  }
  return out + "}";
}

// Group names and command ids come from all(), so a command added to the table shows up in these
// choices with no edit here.
std::vector<tools::Spec> specs() {
  std::vector<tools::Spec> out;
  {
    Value g = Value::array();
    for (auto& name : groups()) g.push_back(Value(name));
    Value group = Value::object();
    group["type"] = "string";
    group["enum"] = std::move(g);
    Value query = Value::object();
    query["type"] = "string";
    query["description"] = "Words in the id or label";
    query["maxLength"] = 100;
    Value p = Value::object();
    p["group"] = std::move(group);
    p["query"] = std::move(query);
    out.push_back(local("list_commands", "List commands", &list_commands, 0, false,
                        tools::obj(std::move(p), {}),
                        "PowerPoint ribbon commands this server runs, with Plotvane's ids "
                        "(format.bold, shape.fill, arrange.align, table.merge, transition.set, "
                        "animation.add, ...): id, label, ribbon place and arguments. Prefer a "
                        "dedicated tool (add_shape, set_text, the chart tools) when one fits."));
  }
  {
    Value p = Value::object();
    p["command"] = command_prop();
    p["args"] = args_prop();
    out.push_back(local("run_command", "Run command", &run_command, 1, true,
                        tools::slide_props(p, {"command"}),
                        "Run one ribbon command (list_commands) on a slide: its shapes by ids, "
                        "else what the user has selected on it. One undo entry."));
  }
  {
    Value item = Value::object();
    item["command"] = command_prop();
    item["args"] = args_prop();
    Value list = Value::object();
    list["type"] = "array";
    list["minItems"] = 1;
    list["maxItems"] = 100;
    // Only command is required in an item; send uses {} when args is left out.
    list["items"] = tools::obj(std::move(item), {"command"});
    Value p = Value::object();
    p["commands"] = std::move(list);
    out.push_back(local("batch", "Run commands", &batch, 1, true,
                        tools::slide_props(p, {"commands"}),
                        "Run several ribbon commands on one slide in order, as ONE undo entry: "
                        "for a restyle that takes several commands. Every command's arguments "
                        "are checked before any runs; a failure stops the rest and says how "
                        "many ran (one Ctrl+Z undoes them)."));
  }
  {
    auto scalar_types = [] {
      Value t = Value::array();
      t.push_back(Value("number"));
      t.push_back(Value("boolean"));
      t.push_back(Value("string"));
      return t;
    };
    Value action = Value::object();
    Value acts = Value::array();
    for (const char* a : {"get", "set", "call"}) acts.push_back(Value(a));
    action["type"] = "string";
    action["enum"] = std::move(acts);
    action["description"] = "get (default) reads, set writes value, call runs a method with args";
    Value path = Value::object();
    path["type"] = "string";
    path["description"] = "Member path from Application";
    path["maxLength"] = 1000;
    Value value = Value::object();
    value["type"] = scalar_types();
    value["description"] = "For set";
    Value item = Value::object();
    item["type"] = scalar_types();
    Value args = Value::object();
    args["type"] = "array";
    args["maxItems"] = 8;
    args["items"] = std::move(item);
    args["description"] = "For call: extra arguments after those in the path";
    Value p = Value::object();
    p["action"] = std::move(action);
    p["path"] = std::move(path);
    p["value"] = std::move(value);
    p["args"] = std::move(args);
    tools::Spec s;
    // No function here runs for this tool, so the command lookup and schema checks in send do not
    // apply to it.
    s.handler = tools::BridgeOperation{"ObjectModel"};
    s.description =
        "LAST RESORT, when no dedicated tool or command does it: get, set or call one member on a "
        "path from Application, as in VBA: ActivePresentation.Slides(2).Shapes(\"Title\")."
        "Rotation. Arguments in parentheses are numbers, True/False or \"quoted\" text. A set or "
        "call is one undo entry. Members that reach outside the deck are refused (Quit, Run, VBE, "
        "AutomationSecurity, COMAddIns, SaveAs, SaveCopyAs, Export, Open, AddPicture and other "
        "file or add-in members).";
    s.input_schema = tools::obj(std::move(p), {"path"});
    s.name = "ppt_object_model";
    s.title = "PowerPoint object model";
    s.effect = 2;
    out.push_back(std::move(s));
  }
  return out;
}

// Group must match exactly, while query is a lowercased substring of the id or label, so "BOLD"
// finds format.bold. When both are given both must hold, and a filter that is not text is ignored.
ToolResult list_commands(bridge::Addin&, const Value& arguments) {
  std::optional<std::string> group, query;
  if (arguments.is_object()) {
    auto g = arguments.find("group");
    if (g != arguments.end() && g->is_string()) group = g->get<std::string>();
    auto q = arguments.find("query");
    if (q != arguments.end() && q->is_string()) query = wire::lower(q->get<std::string>());
  }
  Value list = Value::array();
  for (const auto& c : all()) {
    if (group && c.id.substr(0, c.id.find('.')) != *group) continue;
    if (query && wire::lower(c.id).find(*query) == std::string::npos &&
        wire::lower(c.label).find(*query) == std::string::npos)
      continue;
    std::string menu;
    for (std::size_t i = 0; i < c.menu.size(); ++i) menu += (i ? " > " : "") + c.menu[i];
    Value item = Value::object();
    item["id"] = c.id;
    item["label"] = c.label;
    item["menu"] = menu;
    item["args"] = c.summary;
    list.push_back(std::move(item));
  }
  Value out = Value::object();
  out["commands"] = std::move(list);
  out["note"] =
      "ids default to the shapes selected on the slide; table commands take the table's id; "
      "cells and rows count from 0.";
  return ToolResult::json(out);
}

// Wraps the command as a list of one, so its errors name commands[0]. A missing command travels as
// null, which send reads as an empty id.
ToolResult run_command(bridge::Addin& addin, const Value& arguments) {
  Value item = Value::object();
  auto c = arguments.find("command");
  item["command"] = c != arguments.end() ? *c : Value();
  auto a = arguments.find("args");
  item["args"] = a != arguments.end() ? *a : Value::object();
  return send(addin, arguments, {item});
}

ToolResult batch(bridge::Addin& addin, const Value& arguments) {
  std::vector<Value> items;
  auto c = arguments.find("commands");
  if (c != arguments.end() && c->is_array())
    for (const auto& i : *c) items.push_back(i);
  return send(addin, arguments, items);
}

// Nothing is sent until all items pass: if the third of five is bad, the error names commands[2]
// and the add-in is not called.
ToolResult send(bridge::Addin& addin, const Value& arguments, const std::vector<Value>& items) {
  Value checked = Value::array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Value& item = items[i];
    std::string id;
    if (item.is_object()) {
      auto c = item.find("command");
      if (c != item.end() && c->is_string()) id = c->get<std::string>();
    }
    const Command* cmd = find(id);
    const std::string at = "commands[" + std::to_string(i) + "]";
    if (!cmd) {
      return ToolResult::from_error(
          BridgeError("invalid_args", at + ": no command " + wire::quoted(id) +
                                          "; list_commands has the ids this server runs"));
    }
    Value args = Value::object();
    if (item.is_object()) {
      auto a = item.find("args");
      // Null counts as left out and keeps {}; another value that is not an object is copied and
      // then refused below.
      if (a != item.end() && !a->is_null()) args = *a;
    }
    bridge::Result<Value> r =
        args.is_object()
            ? validate::object(id, cmd->schema, args, "", 0)
            : bridge::Result<Value>(BridgeError("invalid_args", "arguments must be a JSON object"));
    if (!r.ok()) {
      return ToolResult::from_error(
          BridgeError(r.error().code, at + " " + id + ": " + r.error().message));
    }
    Value ok = Value::object();
    ok["command"] = id;
    // The add-in gets the value the check returned, not the caller's own args.
    ok["args"] = std::move(r.value());
    checked.push_back(std::move(ok));
  }
  Value payload = Value::object();
  payload["commands"] = std::move(checked);
  // Copied only when present, so a key the caller left out is absent from the payload and not
  // null.
  for (const char* k : {"presentation", "slide_id", "index"}) {
    auto it = arguments.find(k);
    if (it != arguments.end()) payload[k] = *it;
  }
  auto answer = addin.call("RunCommands", payload);
  if (!answer.ok()) return ToolResult::from_error(answer.error());
  auto good = bridge::result_of(std::move(answer.value()));
  if (!good.ok()) return ToolResult::from_error(good.error());
  Value out = Value::object();
  // A key the answer lacks becomes null, so a successful result has all three.
  for (const char* k : {"slide_id", "ran", "results"}) {
    auto it = good.value().find(k);
    out[k] = it != good.value().end() ? *it : Value();
  }
  return ToolResult::json(out);
}

}  // namespace plv_pptx_mac_mcp::commands
