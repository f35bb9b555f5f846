// Converting the other add-in's charts: "tcfind" reads the chart that owns a
// slide shape from the saved copy of the deck and keeps it, "tcmap" turns
// the kept chart into a chart session placed on the slide, "tcbtn" answers
// the overlay's conversion button and "tcsuggest" switches the offer.
#include <filesystem>
#include <fstream>

#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_mac_helper/settings.h"
#include "plv_pptx_mac_helper/tc_button.h"
#include "plv_pptx_tc/convert.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {

namespace {

// The saved copy the add-in writes for a conversion: only this file of the
// add-in's folder is read, and only up to this size, whatever path the
// request names.
constexpr std::string_view kCopyName = "tc-copy.pptx";
constexpr std::uintmax_t kMaxCopyBytes = 512ull << 20;

plv_base::Result<std::string, Error> read_copy(const std::filesystem::path& folder,
                                               std::string_view named) {
  auto refused = [](const std::string& why) {
    return Error{"save_copy", "could not read the presentation to convert the chart: " + why};
  };
  if (folder.empty()) return refused("the add-in's folder is not known");
  std::error_code ec;
  // The folders are compared resolved; the file name itself must be the
  // copy's, so a link in its place is seen below rather than followed.
  const std::filesystem::path given =
      std::filesystem::absolute(std::filesystem::path(std::string(named)), ec);
  auto resolved = [&ec](const std::filesystem::path& p) {
    auto r = std::filesystem::weakly_canonical(p, ec);
    // "a/b/.." resolves to "a/": the same folder as "a".
    return r.has_filename() ? r : r.parent_path();
  };
  const bool same = !ec && given.filename() == kCopyName &&
                    resolved(given.parent_path()) == resolved(folder) && !ec;
  if (!same) return refused("only " + std::string(kCopyName) + " in the add-in's folder is read");
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / kCopyName, ec))) {
    return refused(std::string(kCopyName) + " is not a file");
  }
  const auto bytes = std::filesystem::file_size(folder / kCopyName, ec);
  if (ec) return refused(ec.message());
  if (bytes > kMaxCopyBytes) return refused("the copy is larger than 512 MiB");
  std::ifstream in(folder / kCopyName, std::ios::binary);
  std::string data(static_cast<std::size_t>(bytes), '\0');
  if (!in.read(data.data(), static_cast<std::streamsize>(data.size())))
    return refused("the file could not be read");
  return data;
}

// Names and notes from the file are one field each.
std::string one_field(std::string_view text) { return overlay::field_text(text); }

Handled tcfind(Ctx& c, const Request& r) {
  c.state.found.reset();
  PLV_TRY(path, r.text(3));
  auto copy = read_copy(c.helper.state_dir(), path);
  if (auto* e = std::get_if<Error>(&copy)) return *e;
  PLV_TRY(slide, r.number(1));
  PLV_TRY(shape, r.text(2));
  auto found = plv_pptx_tc::find(std::get<std::string>(copy), to_u64(slide), shape);
  if (!found.ok()) return Error{found.error().code, found.error().message};
  const plv_pptx_tc::Found& f = found.value();
  std::string out;
  for (const auto& s : f.shapes) out += "O\t" + one_field(s) + "\n";
  if (f.chart_shape) out += "F\t" + one_field(*f.chart_shape) + "\n";
  out += "K\t" + one_field(f.class_name) + "\t" + std::to_string(f.version) + "\n";
  c.state.found = std::move(found.value());
  return out;
}

Handled tcmap(Ctx& c, const Request& r) {
  std::optional<plv_pptx_tc::Found> found = std::move(c.state.found);
  c.state.found.reset();
  if (!found) return Error{"bad_request", "tcmap needs a tcfind first"};
  PLV_TRY(left, r.number(1));
  PLV_TRY(top, r.number(2));
  PLV_TRY(width, r.number(3));
  PLV_TRY(height, r.number(4));
  auto mapped = plv_pptx_tc::convert(*found, width, height);
  if (!mapped.ok()) return Error{mapped.error().code, mapped.error().message};
  plv_json::Value document = std::move(mapped->document);
  std::string id = c.helper.new_id();
  document["id"] = plv_json::Value(id);
  auto made = chart::Chart::at(std::move(document), c.cx, left, top);
  if (auto* e = std::get_if<std::string>(&made)) return Error{"engine", *e};
  auto chart = std::get<chart::Chart>(std::move(made));
  if (auto resized = chart.resize_to(left, top, width, height, c.cx); !resized.ok())
    return Error{"engine", resized.error()};
  chart.id = id;
  std::string out;
  chart.write_shapes(out, false, std::nullopt, c.cx);
  c.state.charts.insert_or_assign(id, std::move(chart));
  if (c.state.shown) c.state.shown->known.pending_ids.push_back(id);
  out += "y\t" + id + "\n";
  for (const auto& note : mapped->notes) out += "n\t" + one_field(note) + "\n";
  return out;
}

Handled tcbtn(const Request& r) {
  double v[10];
  for (std::size_t i = 0; i < 10; ++i) {
    PLV_TRY(n, r.number(i + 1));
    v[i] = n;
  }
  PLV_TRY(part, r.text(11));
  std::string out;
  tc_button::answer({v[0], v[1], v[2], v[3]}, tc_button::parse(part), settings::suggest(), out,
                    {v[4], v[5], v[6], v[7], v[8], v[9]});
  return out;
}

Handled tcsuggest(const Request& r) {
  PLV_TRY(flag, r.text(1));
  if (!settings::set_suggest(flag == "1"))
    return Error{"settings", "the conversion offer could not be stored in the add-in's settings"};
  return std::string("N\n");
}

}  // namespace

Handled convert_request(Ctx& c, const Request& r, bool& handled) {
  handled = true;
  const std::string_view w = r.word();
  if (w == "tcfind") return tcfind(c, r);
  if (w == "tcmap") return tcmap(c, r);
  if (w == "tcbtn") return tcbtn(r);
  if (w == "tcsuggest") return tcsuggest(r);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
