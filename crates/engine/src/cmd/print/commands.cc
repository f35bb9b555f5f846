// Print, print preview and PDF export: options, pagination and rendering of the active
// document, and the file or base64 bytes the caller asked for.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/date.h"
#include "cellwright_engine/io/files.h"
#include "cmd/print/print.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::print {

namespace {

// The path to write, none for "no path"; files written by these commands are PDF files only,
// also when the request comes over the control channel.
Or<std::optional<std::string>> pdf_path(const Json& params, std::string_view command) {
  const Json* p = member(params, "path");
  if (p == nullptr || !p->is_string() || p->get_ref<const std::string&>().empty())
    return std::optional<std::string>();
  const std::string& path = p->get_ref<const std::string&>();
  if (!plv_base::ascii::iends_with(path, ".pdf") || path.size() == 4 || path.ends_with("/.pdf"))
    return bad(command, "`path` must name a .pdf file, not `" + path + "`");
  return std::optional<std::string>(path);
}

Result finish(Session& session, const Json& params, std::string_view command, bool always_base64) {
  auto path_r = pdf_path(params, command);
  if (auto* e = error_of(path_r)) return *e;
  const auto path = std::get<std::optional<std::string>>(path_r);
  auto built = build_pdf(session, params, command);
  if (auto* e = error_of(built)) return *e;
  Rendered& r = std::get<Rendered>(built);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(r.bytes.data()),
                                            r.bytes.size());
  Json out{{"bytes", r.bytes.size()}, {"pages", r.pages}};
  if (r.truncated) out["truncated"] = true;
  if (path) {
    PLV_TRY(io::write_file(*path, bytes));
    out["path"] = *path;
  }
  if (!path || always_base64) out["base64"] = io::base64_encode(bytes);
  return out;
}

// A 32-bit value as the shortest number that reads back to it (595.28, not 595.280029...).
Json float_json(float v) {
  if (!std::isfinite(v)) return Json();
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return Json(std::strtod(std::string(buf, r.ptr).c_str(), nullptr));
}

}  // namespace

namespace {

// The pages a job prints and what its headers and footers read.
struct Job {
  std::shared_ptr<const Workbook> workbook;
  std::vector<SheetLayout> layouts;
  RenderInput input;
};

Or<Job> job_of(Session& session, const Json& params, std::string_view command) {
  auto options = PrintOptions::from_params(params, command);
  if (auto* e = error_of(options)) return *e;
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  Job job;
  job.workbook = doc->workbook;
  job.layouts = layouts(*job.workbook, std::get<PrintOptions>(options));
  job.input.title = doc->display_title();
  job.input.path = doc->path ? doc->path->string() : std::string();
  job.input.unix_ms =
      session.clock_ms ? *session.clock_ms : cellwright_core::date::unix_now_ms().value_or(-1);
  return job;
}

}  // namespace

Or<Rendered> build_pdf(Session& session, const Json& params, std::string_view command) {
  auto job = job_of(session, params, command);
  if (auto* e = error_of(job)) return *e;
  const Job& j = std::get<Job>(job);
  // Pages are left out only for rows or columns that are all hidden; a job left with none
  // says so rather than handing over a blank sheet of paper.
  if (std::all_of(j.layouts.begin(), j.layouts.end(), [](const SheetLayout& l) {
        return l.pages.empty() && l.note_pages.empty();
      }))
    return EngineError::failed(
        "nothing to print: every row or column of the print range is hidden");
  auto rendered = render_pdf(*j.workbook, j.layouts, j.input);
  if (!rendered.ok()) return EngineError::failed(rendered.error());
  Rendered out = std::move(rendered).value();
  for (const auto& l : j.layouts) out.truncated = out.truncated || l.truncated;
  return out;
}

Or<bool> draw_job_page(Session& session, const Json& params, std::string_view command,
                       std::size_t index, cellwright_pdf::Surface& surface) {
  auto job = job_of(session, params, command);
  if (auto* e = error_of(job)) return *e;
  const Job& j = std::get<Job>(job);
  return draw_page(*j.workbook, j.layouts, j.input, index, surface);
}

Result export_pdf(Session& session, const Json& params) {
  return finish(session, params, "file.exportPdf", false);
}

Result print(Session& session, const Json& params) {
  return finish(session, params, "file.print", true);
}

Result print_preview(Session& session, const Json& params) {
  constexpr std::string_view kCommand = "file.printPreview";
  auto options = PrintOptions::from_params(params, kCommand);
  if (auto* e = error_of(options)) return *e;
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const auto jobs = layouts(wb, std::get<PrintOptions>(options));
  std::optional<std::uint64_t> wanted;
  if (const Json* p = member(params, "page");
      p && (p->is_number_unsigned() || (p->is_number_integer() && p->get<std::int64_t>() >= 0)))
    wanted = std::max<std::uint64_t>(p->get<std::uint64_t>(), 1);
  Json list = Json::array();
  bool truncated = false;
  std::uint64_t number = 0;
  Json chosen;
  for (const auto& l : jobs) {
    truncated = truncated || l.truncated;
    const Sheet* sheet = wb.sheet(l.sheet);
    const float scale = std::round(l.scale * 1000.0f) / 10.0f;
    // Adds the page's paper to its entry and keeps it.
    const auto take = [&](Json entry) {
      entry["paper"] = l.settings.paper;
      entry["orientation"] =
          l.settings.orientation == cellwright_model::features::Orientation::Landscape ? "landscape"
                                                                                       : "portrait";
      entry["width"] = float_json(l.page_width);
      entry["height"] = float_json(l.page_height);
      if (wanted) {
        chosen = std::move(entry);
      } else {
        list.push_back(std::move(entry));
      }
    };
    for (const auto& [ri, ci] : l.pages) {
      if (ri >= l.row_bands.size() || ci >= l.col_bands.size()) continue;
      const Band rows = l.row_bands[ri], cols = l.col_bands[ci];
      ++number;
      if (wanted && number != *wanted) continue;
      using cellwright_core::addr::col_to_letters;
      const RangeRef range(cellwright_core::addr::CellRef(rows.first, cols.first),
                           cellwright_core::addr::CellRef(rows.second, cols.second));
      Json entry{
          {"page", number},
          {"sheet", sheet ? sheet->name : std::string()},
          {"range", range.start == range.end ? range.start.a1() : range.a1()},
          {"rows", std::to_string(std::uint64_t{rows.first} + 1) + ":" +
                       std::to_string(std::uint64_t{rows.second} + 1)},
          {"columns", col_to_letters(cols.first) + ":" + col_to_letters(cols.second)},
          {"scale", float_json(scale)},
      };
      take(std::move(entry));
    }
    // The pages listing the sheet's notes hold no cells.
    for (std::size_t n = 0; n < l.note_pages.size(); ++n) {
      ++number;
      if (wanted && number != *wanted) continue;
      Json entry{
          {"page", number},
          {"sheet", sheet ? sheet->name : std::string()},
          {"notes", true},
      };
      take(std::move(entry));
    }
  }
  Json out{{"pages", number}};
  // Rows, columns or pages past the limits are not printed; the caller is told so.
  if (truncated) out["truncated"] = true;
  if (wanted) {
    if (chosen.is_null())
      return bad(kCommand, "there are only " + std::to_string(number) + " pages");
    out["page"] = std::move(chosen);
  } else {
    out["pageList"] = std::move(list);
  }
  return out;
}

}  // namespace cellwright_engine::cmd::print
