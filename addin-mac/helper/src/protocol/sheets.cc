// The native data sheet's requests: "sheet" opens a chart's grid, "sheetedit",
// "sheetpaste" and "sheetop" edit it. Every edit that changes the chart's data is
// written to the slide like any chart write; the answer always ends with the sheet
// lines, so the add-in redraws the grid from what the helper holds.
#include <algorithm>

#include "plv_pptx_mac_helper/answer.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

namespace edit = plv_pptx_datasheet::sheet::edit;
using plv_pptx_datasheet::sheet::Edit;

// The bridge cannot send tabs or line ends inside a field: U+001F stands for a tab and
// U+001E for a line end. A text that was cut at real tabs is joined with them again.
std::string sheet_text(const Request& r) {
  std::string text = r.rest(5, "\t");
  std::replace(text.begin(), text.end(), '\x1f', '\t');
  std::replace(text.begin(), text.end(), '\x1e', '\n');
  return text;
}

Handled open_sheet(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  return chart->sheet_open(r.has(3) ? r.raw(3) : std::string_view("."));
}

Handled edit_sheet(Ctx& c, const Request& r) {
  PLV_TRY(row_number, r.number(3));
  PLV_TRY(col_number, r.number(4));
  const std::size_t row = static_cast<std::size_t>(to_u64(row_number));
  const std::size_t col = static_cast<std::size_t>(to_u64(col_number));
  std::string text = sheet_text(r);
  Edit e;
  if (r.word() == "sheetedit") {
    e = edit::Input{std::move(text), row, col};
  } else if (r.word() == "sheetpaste") {
    e = edit::Paste{std::move(text)};
  } else if (text == "clear") {
    e = edit::Clear{};
  } else if (text == "insrow") {
    e = edit::InsertRow{row};
  } else if (text == "delrow") {
    e = edit::DeleteRow{row};
  } else if (text == "inscol") {
    e = edit::InsertCol{col};
  } else if (text == "delcol") {
    e = edit::DeleteCol{col};
  } else {
    return Error{"bad_request", "no sheet operation " + shortened(text, 40)};
  }
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  const plv_json::Value before = chart->document;
  auto applied = chart->sheet_apply(row, col, std::move(e), c.cx);
  if (auto* refusal = std::get_if<std::string>(&applied)) return Error{"sheet", *refusal};
  std::string out;
  if (std::get<bool>(applied)) {
    linked_write(c.state.charts, std::string(id), before, on_slide(c.state.shown, id), false, c.cx,
                 out);
  } else {
    out = "N\n";
    chart->geometry(out);
  }
  // The write may have rebuilt the session map; find the chart again.
  auto it = c.state.charts.find(std::string(id));
  if (it != c.state.charts.end() && it->second.sheet)
    out += chart::Chart::sheet_lines(it->second.sheet->grid);
  return out;
}

}  // namespace

Handled sheet_request(Ctx& c, const Request& r, bool& handled) {
  handled = true;
  const std::string_view w = r.word();
  if (w == "sheet") return open_sheet(c, r);
  if (w == "sheetedit" || w == "sheetpaste" || w == "sheetop") return edit_sheet(c, r);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
