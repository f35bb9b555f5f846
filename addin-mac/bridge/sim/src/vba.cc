#include "plvmac_sim/vba.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "plv_base/base64.h"
#include "plv_json/json.h"
#include "plvmac_sim/render.h"

namespace plvmac_sim {
namespace {

using plv_json::Value;

std::string failed(const std::string& code, const std::string& message) {
  Value err = Value::object();
  err["code"] = Value(code);
  err["message"] = Value(message);
  Value out = Value::object();
  out["error"] = std::move(err);
  out["ok"] = Value(false);
  return plv_json::dump(out);
}

// The writes of `copies.txt`, separated by lines "&".
std::vector<std::string> copies_of(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  std::size_t start = 0;
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() : nl + 1;
    if (line == "&") {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += line + "\n";
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

Vba::Vba(Deck& deck, std::string folder, Exports exports)
    : text(deck, folder), deck_(deck), folder_(std::move(folder)), exports_(exports) {}

std::string Vba::read(const std::string& name) const {
  std::ifstream in(folder_ + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Vba::write(const std::string& name, const std::string& text) const {
  const std::string path = folder_ + "/" + name, tmp = path + ".vba-tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string Vba::run_operation(const std::string& op_text) {
  const auto nl = op_text.find('\n');
  const std::string first = op_text.substr(0, nl);
  if (first.rfind("Q\t", 0) != 0) return failed("bad_operation", "an operation begins with Q");
  const std::string name = first.substr(2);
  if (name == "CheckEditable") {
    Value out = Value::object();
    out["editable"] = Value(true);
    out["ok"] = Value(true);
    return plv_json::dump(out);
  }
  if (name == "GetSelection") {
    Value ids = Value::array();
    for (const auto& id : deck_.selection) ids.push_back(Value(id));
    Value out = Value::object();
    out["chart_refs"] = std::move(ids);
    out["ok"] = Value(true);
    out["slide_id"] = Value(static_cast<std::int64_t>(deck_.slide().id));
    out["slide_index"] = Value(static_cast<std::int64_t>(deck_.current + 1));
    return plv_json::dump(out);
  }
  if (name == "ListCharts") {
    Value charts = Value::array();
    for (const auto& c : deck_.slide().charts) {
      Value one = Value::object();
      one["chart_ref"] = Value(c.id);
      one["h"] = Value(c.height);
      one["w"] = Value(c.width);
      one["x"] = Value(c.left);
      one["y"] = Value(c.top);
      charts.push_back(std::move(one));
    }
    Value out = Value::object();
    out["charts"] = std::move(charts);
    out["ok"] = Value(true);
    return plv_json::dump(out);
  }
  if (name == "ApplyCopies") {
    std::int64_t applied = 0;
    for (const auto& w : copies_of(read("copies.txt"))) {
      if (auto applied = deck_.apply(w); !applied.ok())
        return failed("write_failed", applied.error());
      ++applied;
    }
    Value out = Value::object();
    out["applied"] = Value(applied);
    out["ok"] = Value(true);
    return plv_json::dump(out);
  }
  if (name == "RenderSlide") {
    // The arguments come as "key TAB value" lines; only the width is read.
    Value args = Value::object();
    std::istringstream in(op_text);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("width\t", 0) == 0) args["width"] = Value(std::atof(line.c_str() + 6));
    }
    return render_slide(args);
  }
  return failed("not_supported", "the simulated PowerPoint does not run " + name);
}

std::string Vba::render_slide(const Value& args) {
  double width = 1280;
  if (const Value* w = args.is_object() ? plv_json::find(args, "width") : nullptr;
      w && w->is_number()) {
    width = std::clamp(plv_json::as_double(*w), 16.0, 4096.0);
  }
  const double scale = deck_.width > 0 ? width / deck_.width : 1;
  auto image = render(deck_.shapes(), deck_.page(scale));
  const std::string path = folder_ + "/render-" + std::to_string(++renders_) + ".png";
  if (!image || !write_png(*image, path))
    return failed("render_failed", "the slide could not be drawn");
  Value out = Value::object();
  out["ok"] = Value(true);
  out["path"] = Value(path);
  out["width"] = Value(static_cast<std::int64_t>(image->width));
  out["height"] = Value(static_cast<std::int64_t>(image->height));
  return plv_json::dump(out);
}

long Vba::run_macro(const std::string& name) {
  macros.push_back(name);
  if (name != "UndoStep") return -1708;  // errAEEventNotHandled
  deck_.close_step();
  return 0;
}

long long Vba::insert_chart() {
  if (!exports_.insert) return 0;
  const long long r = exports_.insert(deck_.width, deck_.height);
  inserts.push_back(r);
  if (r != 1) return r;
  const plv_base::Status applied = deck_.apply(read("write.txt"));
  last_refusal = applied.ok() ? "" : applied.error();
  if (applied.ok()) (void)write("shapes.txt", deck_.description());
  if (exports_.wrote) exports_.wrote(applied.ok() ? 1 : 0);
  return applied.ok() ? 1 : 0;
}

XlAnswer Vba::excel(const std::string& operation, plv_json::Value arguments) {
  XlAnswer out;
  if (!exports_.excel) return {-100, ""};
  for (int round = 0; round < 2; ++round) {
    if (!write("xl-req.txt", "xl\t" + operation + "\t" + plv_json::dump(arguments) + "\n"))
      return {-101, ""};
    out.code = exports_.excel(1);
    out.result = read("xl.txt");
    if (out.code == 2) {
      const plv_base::Status applied = deck_.apply(read("write.txt"));
      last_refusal = applied.ok() ? "" : applied.error();
      if (applied.ok()) (void)write("shapes.txt", deck_.description());
      if (exports_.wrote) exports_.wrote(applied.ok() ? 1 : 0);
    }
    const plv_json::Value answer = plv_json::parse_or(out.result, plv_json::Value());
    const plv_json::Value* need = plv_json::find(answer, "need");
    if (round == 1 || !need || !need->is_array()) break;
    plv_json::Value files = plv_json::Value::object();
    for (const auto& n : *need) {
      const plv_json::Value* path = plv_json::find(n, "path");
      if (!path || !path->is_string()) continue;
      std::ifstream in(path->get<std::string>(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[path->get<std::string>()] = in ? "ok\x1fsim-" + std::to_string(bytes.str().size()) +
                                                 "\x1f" + plv_base::base64::encode(bytes.str())
                                           : std::string("unreadable");
    }
    arguments["files"] = std::move(files);
  }
  return out;
}

long long Vba::call(long long op, long long arg) {
  calls.emplace_back(op, arg);
  switch (op) {
    case 1: {
      const plv_base::Status applied = deck_.apply(read("write.txt"));
      last_refusal = applied.ok() ? "" : applied.error();
      // The description stays current: the library's refresh after the
      // write reads it, and a later undo is told apart from the write by it.
      if (applied.ok()) (void)write("shapes.txt", deck_.description());
      if (exports_.wrote) exports_.wrote(applied.ok() ? 1 : 0);
      return applied.ok() ? 1 : 0;
    }
    case 2:
      return write("shapes.txt", deck_.description()) ? 1 : 0;
    case 6:
      deck_.selection.clear();
      return 1;
    case 7: {
      const bool written = write("opreply.txt", run_operation(read("op.txt")));
      if (written && exports_.op_done) exports_.op_done();
      return written ? 1 : 0;
    }
    case 5:
    case 15:
    case 17:
      // Frame moves, gaps and selection corrections are recorded in `calls`.
      return 1;
    case 16:
      // Each of the add-in's changes is one PowerPoint step here: an undo
      // or redo never leaves half of one behind.
      return 1;
    case 3:
    case 21:
      return insert_chart();
    case 9:
      return text.step(arg);
    case 10:
      return write("theme.txt", theme + "\n") ? 1 : 0;
    case 19:
      ribbon.state = arg;
      ++ribbon.told;
      if (exports_.sign_in_code) exports_.sign_in_code();
      if (exports_.insert_tip) exports_.insert_tip();
      ribbon.code = read("signin-code.txt");
      ribbon.tip = read("insert-tip.txt");
      return 1;
    default:
      return 0;
  }
}

}  // namespace plvmac_sim
