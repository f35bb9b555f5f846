#include "plv_pptx_mac_helper/parity.h"

#include "plv_base/atomic_file.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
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
#include "plv_pptx_mac_helper/shape_line.h"
#include "plv_pptx_scene/scene.h"

namespace plv_pptx_mac_helper::parity {
namespace {

namespace text = plv_pptx_engine::text;

// printf's "%.4f", appended in place: a large chart's layout asks for tens
// of thousands of measurements, each logged with its numbers.
void append_fixed4(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
  } else if (std::isinf(v)) {
    out += v > 0 ? "inf" : "-inf";
  } else {
    plv_base::number_text::append_places(out, v, 4);
  }
}

void append_font_fields(std::string& out, const text::Font& font) {
  out += font.family;
  out += '\t';
  plv_base::number_text::append_js(out, font.size);
  out += font.bold ? "\t1" : "\t0";
  out += font.italic ? "\t1" : "\t0";
}

bool same_font(const text::Font& a, const text::Font& b) {
  return a.family == b.family &&
         std::bit_cast<std::uint64_t>(a.size) == std::bit_cast<std::uint64_t>(b.size) &&
         a.bold == b.bold && a.italic == b.italic;
}

void append_box_result(std::string& out, const text::MeasureResult& r) {
  if (const auto* bad = std::get_if<text::Unmeasurable>(&r)) {
    out += bad->debug();
    return;
  }
  const auto& box = std::get<text::TextBox>(r);
  append_fixed4(out, box.width);
  out += '\t';
  append_fixed4(out, box.height);
  out += '\t';
  out += std::to_string(box.lines);
}

void append_wrap_result(std::string& out, const text::WrapResult& r) {
  if (const auto* bad = std::get_if<text::Unmeasurable>(&r)) {
    out += bad->debug();
    return;
  }
  const auto& w = std::get<text::Wrapped>(r);
  append_fixed4(out, w.width);
  out += '\t';
  append_fixed4(out, w.height);
  out += '\t';
  out += std::to_string(w.line_count);
  out += '\t';
  for (std::size_t i = 0; i < w.lines.size(); ++i) {
    if (i) out += "\\n";
    chart::append_clean_utf8(out, w.lines[i]);
  }
}

// A decimal number filling the whole argument, without surrounding space.
std::optional<double> decimal(const std::string& s) {
  if (plv_base::ascii::trim_c_space(s).size() != s.size()) return std::nullopt;
  return fields::number(s, {.max_length = 64});
}

std::string error_text(const std::error_code& ec) { return ec.message(); }

// A write's error about `path` as its reason alone: the caller names the
// file. (Files are written to a unique temporary beside them and moved into
// place, so a reader never sees half a file.)
std::string reason_only(const std::filesystem::path& path, const std::string& e) {
  const std::string prefix = path.string() + ": ";
  return e.starts_with(prefix) ? e.substr(prefix.size()) : e;
}

// A piece of the scene's text (or of the shape lines) as it goes to the
// file: large enough that the writes cost little, small enough to stay in
// the processor's caches.
constexpr std::size_t kScenePiece = 1u << 20;

using Staged = plv_base::Result<plv_base::atomic_file::Stream, std::string>;

// `content` in a temporary beside `path`, on the disk, to be put in place.
Staged staged(const std::filesystem::path& path, std::string_view content) {
  auto stream = plv_base::atomic_file::Stream::open(path.string());
  if (!stream.ok()) return stream;
  if (auto put = stream->append(content); !put.ok()) return plv_base::fail(put.error());
  if (auto put = stream->flush(); !put.ok()) return plv_base::fail(put.error());
  return stream;
}

// Text held in pieces of about kScenePiece bytes, staged as `staged` does.
Staged staged_pieces(const std::filesystem::path& path, const std::vector<std::string>& pieces) {
  auto stream = plv_base::atomic_file::Stream::open(path.string());
  if (!stream.ok()) return stream;
  for (const std::string& piece : pieces) {
    if (auto put = stream->append(piece); !put.ok()) return plv_base::fail(put.error());
  }
  if (auto put = stream->flush(); !put.ok()) return plv_base::fail(put.error());
  return stream;
}

// The scene's text and a final line break, staged as `staged` does.
Staged staged_scene(const std::filesystem::path& path, const plv_pptx_scene::Scene& scene) {
  auto stream = plv_base::atomic_file::Stream::open(path.string());
  if (!stream.ok()) return stream;
  plv_base::Status appended;
  plv_pptx_scene::write_json(scene, kScenePiece, [&](std::string_view piece) {
    if (appended.ok()) appended = stream->append(piece);
  });
  if (appended.ok()) appended = stream->append("\n");
  if (appended.ok()) appended = stream->flush();
  if (!appended.ok()) return plv_base::fail(appended.error());
  return stream;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

constexpr std::size_t kMaxDocumentBytes = 64u << 20;

}  // namespace

Recording::Recording(std::unique_ptr<text::MeasureText> inner, Log log)
    : inner_(std::move(inner)), log_(std::move(log)) {}

// A layout measures with one or two fonts tens of thousands of times: the
// fields of the last one are written once.
const std::string& Recording::font_fields(const text::Font& font) {
  if (!fields_font_ || !same_font(*fields_font_, font)) {
    fields_font_ = font;
    fields_.clear();
    append_font_fields(fields_, font);
  }
  return fields_;
}

text::MeasureResult Recording::measure(std::string_view t, const text::Font& font) {
  auto r = inner_->measure(t, font);
  std::string& out = *log_;
  out += "measure\t";
  out += font_fields(font);
  out += "\t\t";
  chart::append_clean_utf8(out, t);
  out += '\t';
  append_box_result(out, r);
  out += '\n';
  return r;
}

text::WrapResult Recording::wrap(std::string_view t, const text::Font& font, double max_width) {
  auto r = inner_->wrap(t, font, max_width);
  std::string& out = *log_;
  out += "wrap\t";
  out += font_fields(font);
  out += '\t';
  append_fixed4(out, max_width);
  out += '\t';
  chart::append_clean_utf8(out, t);
  out += '\t';
  append_wrap_result(out, r);
  out += '\n';
  return r;
}

bool Recording::has_face(const text::Font& font) {
  const bool r = inner_->has_face(font);
  std::string& out = *log_;
  out += "face\t";
  out += font_fields(font);
  out += r ? "\t\t\t1\n" : "\t\t\t0\n";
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

  auto log = std::make_shared<std::string>();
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
    content = std::string();
    log->clear();
    auto made = chart::Chart::at(std::get<plv_json::Value>(std::move(parsed)), cx, left, top);
    if (auto* e = std::get_if<std::string>(&made)) {
      err << name << ": " << *e << "\n";
      continue;
    }
    const auto& c = std::get<chart::Chart>(made);
    // Each file is written to its temporary on a thread of its own (the
    // scene's text, most of the bytes of a long chart, while the lines are
    // planned: neither changes the scene, and only the plan measures) and
    // put in place here, in order, so a failure leaves the later files as
    // they were. The scene's text goes out in pieces and is never held whole.
    auto scene = std::async(std::launch::async | std::launch::deferred, [&c, &out_dir, &name] {
      return staged_scene(out_dir / (name + ".scene.json"), c.scene);
    });
    // The shape lines are written one after another into pieces of the
    // file's text, without a string of their own each and without a whole
    // text that doubles as it grows.
    std::vector<std::string> shapes(1);
    for (const auto& spec : chart::specs_for(c.scene, cx, c.anchor_left, c.anchor_top)) {
      if (shapes.back().size() >= kScenePiece) shapes.emplace_back();
      chart::append_shape_line(shapes.back(), spec);
      shapes.back() += '\n';
    }
    if (log->empty()) *log = "\n";
    auto shape_file =
        std::async(std::launch::async | std::launch::deferred, [&out_dir, &name, &shapes] {
          return staged_pieces(out_dir / (name + ".shapes.tsv"), shapes);
        });
    // The plan's measurements are all logged by now.
    auto text_file = std::async(
        std::launch::async | std::launch::deferred,
        [&out_dir, &name, &log] { return staged(out_dir / (name + ".text.tsv"), *log); });
    std::pair<const char*, Staged> files[] = {
        {"scene.json", scene.get()},
        {"shapes.tsv", shape_file.get()},
        {"text.tsv", text_file.get()},
    };
    for (auto& [base, file] : files) {
      const std::filesystem::path at = out_dir / (name + "." + base);
      if (!file.ok()) return name + "." + base + ": " + reason_only(at, file.error());
      if (auto put = file->commit(); !put.ok())
        return name + "." + base + ": " + reason_only(at, put.error());
    }
    ++count;
  }
  return count;
}

}  // namespace plv_pptx_mac_helper::parity
