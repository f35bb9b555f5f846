#include "plv_pptx_mac_helper/parity.h"

#include "plv_base/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "plv_base/ascii.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/fields.h"
#include "plv_pptx_scene/scene.h"

namespace plv_pptx_mac_helper::parity {
namespace {

namespace text = plv_pptx_engine::text;

std::string fixed4(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

std::string font_fields(const text::Font& font) {
  return font.family + "\t" + plv_base::number_text::js(font.size) + "\t" +
         (font.bold ? "1" : "0") + "\t" + (font.italic ? "1" : "0");
}

std::string box_result(const text::MeasureResult& r) {
  if (const auto* bad = std::get_if<text::Unmeasurable>(&r)) return bad->debug();
  const auto& box = std::get<text::TextBox>(r);
  return fixed4(box.width) + "\t" + fixed4(box.height) + "\t" + std::to_string(box.lines);
}

std::string wrap_result(const text::WrapResult& r) {
  if (const auto* bad = std::get_if<text::Unmeasurable>(&r)) return bad->debug();
  const auto& w = std::get<text::Wrapped>(r);
  std::string joined;
  for (std::size_t i = 0; i < w.lines.size(); ++i) {
    if (i) joined += "\n";
    joined += w.lines[i];
  }
  return fixed4(w.width) + "\t" + fixed4(w.height) + "\t" + std::to_string(w.line_count) + "\t" +
         chart::clean_utf8(joined);
}

// A decimal number filling the whole argument, without surrounding space.
std::optional<double> decimal(const std::string& s) {
  if (plv_base::ascii::trim_c_space(s).size() != s.size()) return std::nullopt;
  return fields::number(s, {.max_length = 64});
}

std::string error_text(const std::error_code& ec) { return ec.message(); }

// Writes `content` to a unique temporary beside `path` and moves it into
// place, so a reader never sees half a file; the error is the reason alone,
// since the caller names the file.
plv_base::Status write_file(const std::filesystem::path& path, const std::string& content) {
  const plv_base::Status written = plv_base::atomic_file::write(path.string(), content);
  if (written.ok()) return {};
  const std::string prefix = path.string() + ": ";
  const std::string& e = written.error();
  return e.starts_with(prefix) ? e.substr(prefix.size()) : e;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

constexpr std::size_t kMaxDocumentBytes = 64u << 20;

}  // namespace

Recording::Recording(std::unique_ptr<text::MeasureText> inner, Log log)
    : inner_(std::move(inner)), log_(std::move(log)) {}

text::MeasureResult Recording::measure(std::string_view t, const text::Font& font) {
  auto r = inner_->measure(t, font);
  log_->push_back("measure\t" + font_fields(font) + "\t\t" + chart::clean_utf8(t) + "\t" +
                  box_result(r));
  return r;
}

text::WrapResult Recording::wrap(std::string_view t, const text::Font& font, double max_width) {
  auto r = inner_->wrap(t, font, max_width);
  log_->push_back("wrap\t" + font_fields(font) + "\t" + fixed4(max_width) + "\t" +
                  chart::clean_utf8(t) + "\t" + wrap_result(r));
  return r;
}

bool Recording::has_face(const text::Font& font) {
  const bool r = inner_->has_face(font);
  log_->push_back("face\t" + font_fields(font) + "\t\t\t" + (r ? "1" : "0"));
  return r;
}

std::string chart_name(std::string_view path) {
  // The last component as a path library sees it: trailing separators and
  // "." components do not count; ".." or nothing at all has no name.
  std::string_view rest = path;
  while (true) {
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest == ".") return "chart";
    if (ends_with(rest, "/.")) {
      rest.remove_suffix(2);
      continue;
    }
    break;
  }
  const auto slash = rest.rfind('/');
  std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  if (last.empty() || last == ".." || !plv_base::utf8::valid(last)) return "chart";
  while (ends_with(last, ".json")) last.remove_suffix(5);
  while (ends_with(last, ".chart")) last.remove_suffix(6);
  return std::string(last);
}

std::variant<std::size_t, std::string> run(const std::vector<std::string>& args,
                                           std::unique_ptr<text::MeasureText> measurer,
                                           std::ostream& err) {
  if (args.empty()) return std::string("usage: --plan <out-dir> <document>... [--at <left> <top>]");
  const std::filesystem::path out_dir = args.front();
  double left = 0, top = 0;
  std::vector<std::string> documents;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--at") {
      if (i + 2 >= args.size()) return std::string("--at needs a left and a top");
      const auto l = decimal(args[i + 1]);
      const auto t = decimal(args[i + 2]);
      if (!l || !t) return std::string("--at needs a left and a top");
      left = *l;
      top = *t;
      i += 2;
    } else {
      documents.push_back(args[i]);
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) return out_dir.string() + ": " + error_text(ec);

  auto log = std::make_shared<std::vector<std::string>>();
  std::unique_ptr<Recording> recording;
  if (measurer) recording = std::make_unique<Recording>(std::move(measurer), log);
  const chart::Cx cx{plv_pptx_engine::document::default_measurements(), recording.get()};

  std::size_t count = 0;
  for (const auto& path : documents) {
    const std::string name = chart_name(path);
    std::string content;
    {
      std::error_code size_ec;
      const auto size = std::filesystem::file_size(path, size_ec);
      if (!size_ec && size > kMaxDocumentBytes) return path + ": the file is larger than 64 MiB";
      std::ifstream in(path, std::ios::binary);
      if (!in) return path + ": " + std::strerror(errno);
      std::ostringstream buffer;
      buffer << in.rdbuf();
      if (in.bad()) return path + ": read failed";
      content = buffer.str();
    }
    auto parsed = plv_json::parse(content);
    if (auto* e = std::get_if<plv_json::ParseError>(&parsed)) return path + ": " + e->message;
    log->clear();
    auto made = chart::Chart::at(std::get<plv_json::Value>(std::move(parsed)), cx, left, top);
    if (auto* e = std::get_if<std::string>(&made)) {
      err << name << ": " << *e << "\n";
      continue;
    }
    const auto& c = std::get<chart::Chart>(made);
    const auto lines = c.lines(cx);

    std::string shapes;
    for (const auto& entry : lines) shapes += entry.second + "\n";
    std::string measured;
    for (const auto& line : *log) measured += line + "\n";
    if (measured.empty()) measured = "\n";
    const std::pair<const char*, std::string> files[] = {
        {"scene.json", plv_pptx_scene::to_json(c.scene) + "\n"},
        {"shapes.tsv", shapes},
        {"text.tsv", measured},
    };
    for (const auto& [base, body] : files) {
      if (auto written = write_file(out_dir / (name + "." + base), body); !written.ok())
        return name + "." + base + ": " + written.error();
    }
    ++count;
  }
  return count;
}

}  // namespace plv_pptx_mac_helper::parity
