/*
 * Runs a JSON-RPC 2.0 tool server over two file descriptors, with one message or batch per line.
 * serve cuts the input into lines, handle_line parses them and unrolls batches, handle sorts
 * requests from notifications and replies, and dispatch runs the method. An empty optional on the
 * way back means that nothing is sent. Each line is answered before the next is taken up, so
 * replies keep the order of requests. Malformed messages are answered with error objects and the
 * loop goes on; a failed read or write ends it.
 */
#include "plv_pptx_mac_mcp/server.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plv_pptx_install/clients.h"
#include "plv_pptx_mac_mcp/tools.h"
#include "plv_pptx_mac_mcp/wire.h"
#include "plv_base/utf8.h"

namespace plv_pptx_mac_mcp::server {

namespace {

// A write may take only part of the bytes, so it goes on from the offset reached, and an
// interrupted call is repeated. After a false return some bytes may already be out, and the caller
// reads errno.
bool write_all(int fd, const std::string& bytes) {
  std::size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<std::size_t>(n);
  }
  return true;
}

// Echoes the client's protocol version if it is one of the three known here, and otherwise offers
// the default: a request for "2024-11-05" gets that back, an unknown or missing one gets
// "2025-06-18".
Value initialize_result(const Value& params) {
  std::string version = "2025-06-18";
  if (params.is_object()) {
    auto p = params.find("protocolVersion");
    if (p != params.end() && p->is_string()) {
      const auto& v = p->get_ref<const std::string&>();
      if (v == "2025-06-18" || v == "2025-03-26" || v == "2024-11-05") version = v;
    }
  }
  Value caps = Value::object();
  caps["tools"] = Value::object();
  Value info = Value::object();
  info["name"] = std::string(kName);
  info["title"] = std::string(kTitle);
  info["version"] = std::string(kVersion);
  Value r = Value::object();
  r["capabilities"] = std::move(caps);
  r["instructions"] = instructions();
  r["protocolVersion"] = version;
  r["serverInfo"] = std::move(info);
  return r;
}

}  // namespace

// Sent to the client in the initialize result. The text names tools and arguments literally, so
// renaming one means changing it here as well. Adjacent literals join without a break, hence the
// explicit newlines and trailing spaces.
std::string instructions() {
  return "Controls desktop PowerPoint on this PC through the Plotvane add-in, in the "
         "presentations the user has open.\n\n"
         "PowerPoint: units are points (1/72 inch); a box is {left, top, width, height} from the "
         "slide's top-left corner, y down (a 16:9 slide is 960 x 540). Slides are addressed by "
         "slide_id and shapes by shape_id: PowerPoint's own ids, which stay the same when slides "
         "or shapes move; get them from inspect_document and inspect_slide, never guess them "
         "from positions or names. Without a presentation argument a tool works on the active "
         "presentation. Each tool call that changes the deck is one entry in PowerPoint's undo "
         "list, so the user can take it back with one Ctrl+Z; batch and apply_chart_ops are one "
         "entry for all their steps. Typical flow: list_presentations, inspect_document (slide "
         "ids, layouts, theme), inspect_slide (shapes, text, boxes), then add_slide, add_shape, "
         "add_text_box, set_text, insert_table, ..., and render_slide to look at the result. "
         "Formatting the ribbon does (fill, line, bold, align, distribute, group, order, "
         "transitions) is list_commands, then batch with shape ids: one call for several "
         "commands. ppt_object_model is the last resort, for what no tool or command does. File "
         "paths are absolute and inside the user's folders. Read numbers and text with the "
         "tools; do not estimate them from a rendered image.\n\n"
         "Charts: a shape with a chart_ref is a Plotvane chart, native shapes the user edits "
         "with the Plotvane toolbar. The chart tools have Plotvane's names and arguments.\n"
         "0. Start from a recipe when one fits: get_recipe { query: \"what the chart shows\" } "
         "returns the best analysis recipe (P&L or ARR bridge, cohort retention, churn, "
         "segmentation, market share, funnel, ...) with its data shape. Build it with "
         "create_chart { recipe, title, categories, series }; always pass the user's data.\n"
         "1. Decide the whole exhibit first: chart type, data, colors, labels, callouts. Do not "
         "discover it one mutation at a time.\n"
         "2. Build it in ONE call: create_chart takes the data AND the styling (house_style, "
         "style_series, axes, furniture, number_formats, annotations, text_boxes, layout, setup) "
         "and the box x, y, w, h on the slide.\n"
         "3. Verify with get_chart_state (no pixels); render_slide only when you must see it.\n"
         "4. Revise with apply_chart_ops, which runs several mutations in one call in order. "
         "Mutations on one chart_ref must be serialized; batching them here is how you do that "
         "without a round trip each.\n"
         "describe_chart_types lists the types the add-in's engine draws; any other is refused "
         "with not_supported_natively and nothing changes. Never change a chart with set_text or "
         "the object model.";
}

Value response(const Value& id, Value result) {
  Value r = Value::object();
  r["id"] = id;
  r["jsonrpc"] = "2.0";
  r["result"] = std::move(result);
  return r;
}

// The id is null where the request's own id is unknown or unusable, as after a parse error.
Value error(const Value& id, int code, std::string_view message) {
  Value e = Value::object();
  e["code"] = code;
  e["message"] = std::string(message);
  Value r = Value::object();
  r["error"] = std::move(e);
  r["id"] = id;
  r["jsonrpc"] = "2.0";
  return r;
}

// Strips trailing whitespace from the snippet, so the caller decides how the text ends.
std::string client_config(std::string_view command_path) {
  std::string s = plv_pptx_install::clients::snippet(command_path, kName);
  while (!s.empty() &&
         (s.back() == '\n' || s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.pop_back();
  return s;
}

// Expects an id that handle has already checked. No handshake state is kept, so tools/list and
// tools/call work without a prior initialize.
Value Server::dispatch(const Value& id, const std::string& method, const Value& params) {
  if (method == "initialize") return response(id, initialize_result(params));
  if (method == "ping") return response(id, Value::object());
  if (method == "tools/list") {
    Value list = Value::array();
    for (auto& d : tools::tool_definitions()) list.push_back(std::move(d));
    Value r = Value::object();
    r["tools"] = std::move(list);
    return response(id, std::move(r));
  }
  if (method == "tools/call") {
    // Points into params, which has to stay alive until the call below is done.
    const Value* name = nullptr;
    // Stays null when the client sends no arguments, so a tool must cope with a value that is not
    // an object.
    Value arguments;
    if (params.is_object()) {
      auto n = params.find("name");
      if (n != params.end() && n->is_string()) name = &*n;
      auto a = params.find("arguments");
      if (a != params.end()) arguments = *a;
    }
    // A missing or non-string name is a protocol error. A failure inside the tool travels in the
    // result instead, as a ToolResult.
    if (!name) return error(id, -32602, "missing tool `name`");
    auto result = tools::call_tool(*addin_, name->get_ref<const std::string&>(), arguments);
    return response(id, result.to_value());
  }
  return error(id, -32601, "method not found: " + method);
}

// Decides by shape: a method with an id is a request, a method without one is a notification, and
// a message with result or error is a reply from the client, which is dropped. Anything else is
// answered with -32600.
std::optional<Value> Server::handle(const Value& message) {
  if (!message.is_object()) return error(Value(), -32600, "message must be an object");
  auto id_it = message.find("id");
  // Presence is tested apart from the value: without an id the message is a notification, while an
  // explicit null id is a request and gets refused below.
  const bool has_id = id_it != message.end();
  Value id = has_id ? *id_it : Value();
  auto m = message.find("method");
  if (m != message.end() && m->is_string()) {
    if (!has_id) return std::nullopt;  // a notification: neither run nor answered
    if (!id.is_string() && !id.is_number())
      return error(Value(), -32600, "`id` must be a string or number");
    auto p = message.find("params");
    Value params = p != message.end() ? *p : Value();
    return dispatch(id, m->get<std::string>(), params);
  }
  if (message.contains("result") || message.contains("error")) return std::nullopt;
  return error(id, -32600, "missing `method`");
}

// Returns the reply without its newline, or nothing for a blank line, a notification or a batch
// made up of notifications.
std::optional<std::string> Server::handle_line(std::string_view line) {
  std::string_view text = plv_base::utf8::trim_white_space(line);
  if (text.empty()) return std::nullopt;
  plv_json::Limits limits;
  limits.max_bytes = kMaxMessage + 1;
  limits.max_depth = 128;
  auto parsed = plv_json::parse(text, limits);
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed))
    return wire::write(error(Value(), -32700, "parse error: " + e->message));
  const Value& message = std::get<Value>(parsed);
  if (message.is_array()) {
    if (message.empty()) return wire::write(error(Value(), -32600, "empty batch"));
    if (message.size() > kMaxBatch) {
      return wire::write(
          error(Value(), -32600, "batch over " + std::to_string(kMaxBatch) + " messages"));
    }
    std::string out = "[";
    bool any = false;
    for (const auto& element : message) {
      std::optional<Value> reply;
      // Tested before each element, so the reply that crosses the limit is still sent whole.
      // Elements after it get a short error under their own id, which tells the client which ones
      // did not run.
      if (out.size() > kMaxBatchReply) {
        // The rest is not run: its replies could not go out in one line.
        const Value* id = nullptr;
        if (element.is_object()) {
          auto i = element.find("id");
          if (i != element.end() && (i->is_string() || i->is_number())) id = &*i;
          // A notification gets no reply even when it is skipped.
          if (!element.contains("id") && element.contains("method")) continue;
        }
        reply = error(id ? *id : Value(), -32600,
                      "batch reply over " + std::to_string(kMaxBatchReply) +
                          " bytes; send the rest again, one message at a time");
      } else {
        reply = handle(element);
      }
      if (!reply) continue;
      // Depends on whether something was written, not on the position, because the first elements
      // may be notifications without a reply.
      if (any) out += ',';
      wire::write_to(*reply, out);
      any = true;
    }
    // With no replies at all, nothing is sent rather than an empty array.
    if (!any) return std::nullopt;
    out += ']';
    return out;
  }
  auto reply = handle(message);
  if (!reply) return std::nullopt;
  return wire::write(*reply);
}

// Returns an empty status at end of input and the errno text when a read or write fails.
plv_base::Status Server::serve(int in_fd, int out_fd) {
  std::string line;
  std::string buf(1 << 16, '\0');
  // The unread part of buf. Both outlive a single line, since one read can hold several lines and
  // one line can span several reads.
  std::size_t start = 0, end = 0;
  bool eof = false;
  for (;;) {
    // One line: bytes up to a newline, never more than the limit plus one.
    line.clear();
    bool too_long = false, have_newline = false;
    for (;;) {
      if (start == end) {
        // Leaves with whatever was collected, so a last line without a newline is still handled.
        if (eof) break;
        ssize_t n = ::read(in_fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::string(std::strerror(errno));
        if (n == 0) {
          eof = true;
          break;
        }
        start = 0;
        end = static_cast<std::size_t>(n);
      }
      const char* b = buf.data() + start;
      const void* nl = std::memchr(b, '\n', end - start);
      std::size_t take =
          nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - b) + 1 : end - start;
      if (!too_long) {
        // line is capped at kMaxMessage + 1 bytes, so this cannot wrap below zero. The extra byte
        // is for the newline: with a limit of 10, ten bytes plus newline fit, and eleven bytes
        // without one do not.
        std::size_t room = kMaxMessage + 1 - line.size();
        if (take > room) {
          line.append(b, room);
          too_long = true;
        } else {
          line.append(b, take);
        }
      }
      // Moves on even when the bytes were not stored. An overlong line is thus read through to its
      // newline, and the next message starts at its true beginning.
      start += take;
      if (nl) {
        have_newline = true;
        break;
      }
      // Reached only when no newline was found, so a full line here has more than kMaxMessage
      // bytes of content.
      if (!too_long && line.size() == kMaxMessage + 1) too_long = true;
    }
    // Nothing is left to answer. An empty line that did end in a newline goes on and gets no
    // reply.
    if (line.empty() && !have_newline && eof) return {};
    std::optional<std::string> reply;
    bool accepted = !too_long && (line.size() <= kMaxMessage || line.back() == '\n');
    if (too_long && line.size() == kMaxMessage + 1 && line.back() == '\n') accepted = true;
    if (accepted) {
      if (!line.empty() && line.back() == '\n') line.pop_back();
      // Ill-formed UTF-8 is replaced before parsing. A carriage return before the newline is
      // trimmed in handle_line.
      reply = handle_line(plv_base::utf8::lossy_subparts(line));
    } else {
      reply = wire::write(
          error(Value(), -32600, "message over " + std::to_string(kMaxMessage) + " bytes"));
    }
    if (reply) {
      // The newline ends the message for the reader, so the reply itself must not contain a raw
      // one.
      reply->push_back('\n');
      if (!write_all(out_fd, *reply)) return std::string(std::strerror(errno));
    }
    if (eof && start == end) return {};
  }
}

}  // namespace plv_pptx_mac_mcp::server
