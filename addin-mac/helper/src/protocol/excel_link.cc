// The Excel link operations of "xl" and "op" lines, and the marker request "xlmark".
#include "plv_pptx_mac_helper/excel.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {

namespace {

// The chart a request names, loaded from the slide documents it carries when needed.
std::variant<chart::Chart*, plv_json::Value> chart_of(Ctx& c, const plv_json::Value& args) {
  const std::string id = ref_id(plv_json::find(args, "chart_ref"));
  const plv_json::Value* charts = plv_json::find(args, "charts");
  if (charts && charts->is_array() && !charts->empty()) {
    // Only the first entry of "charts" is read. The load does nothing when the entry has no
    // document or the held chart was already written with the same text.
    if (auto s = load_from_slide(c.state.charts, c.cx, id, charts->at(0)); !s.ok())
      return error_result("document", s.error());
  }
  // Looked up after the load, which may just have added the chart or replaced it.
  auto it = c.state.charts.find(id);
  if (id.empty() || it == c.state.charts.end()) return not_found();
  return &it->second;
}

}  // namespace

// An empty optional means the name is none of these operations, so the caller can look elsewhere;
// refusals come back as error values. Only ExcelLinkApply adds lines to `out`.
std::optional<plv_json::Value> excel_operation(Ctx& c, std::string_view name,
                                               const plv_json::Value& args, std::string& out) {
  if (name == "ExcelResolve" || name == "ExcelPreview") {
    auto r = name == "ExcelResolve" ? excel::resolve_file(args) : excel::preview(args);
    if (auto* e = std::get_if<std::string>(&r)) return error_result("excel_link", *e);
    return std::move(std::get<plv_json::Value>(r));
  }
  if (name == "ExcelWatchDecline") {
    const plv_json::Value* p = plv_json::find(args, "path");
    // A missing path or one that is not a string is passed on as an empty string, and the answer
    // is still ok.
    excel::decline(p && p->is_string() ? p->get<std::string>() : std::string());
    plv_json::Value ok = plv_json::Value::object();
    ok["ok"] = true;
    return ok;
  }
  // Tested before chart_of, so that a foreign name cannot load a chart as a side effect.
  if (name != "ExcelLinkApply" && name != "ExcelWatch") return std::nullopt;
  auto found = chart_of(c, args);
  if (auto* refused = std::get_if<plv_json::Value>(&found)) return std::move(*refused);
  chart::Chart& chart = *std::get<chart::Chart*>(found);
  if (name == "ExcelWatch") return excel::watch(chart, args);
  auto applied = excel::apply(chart, args, c.cx);
  if (auto* e = std::get_if<std::string>(&applied)) return error_result("excel_link", *e);
  auto& a = std::get<excel::Applied>(applied);
  if (a.written) {
    // The chart's write lines come before the answer's JSON line.
    chart.write_shapes(out, false, std::nullopt, c.cx);
    if (c.state.shown && c.state.shown->current == chart.id)
      c.state.resync = Resync{chart.id, Resync::Kind::Document};
  }
  return std::move(a.answer);
}

Handled excel_marker(Ctx& c, const Request& r) {
  (void)c;
  PLV_TRY(id, r.text(1));
  // Fields 2 to 10, the first four being the frame. The first field that is missing or not a
  // number ends the request with its error.
  double n[9];
  for (std::size_t i = 0; i < 9; ++i) {
    PLV_TRY(v, r.number(i + 2));
    n[i] = v;
  }
  std::string out;
  excel::marker_answer(std::string(id), excel::Frame{n[0], n[1], n[2], n[3]}, n[4], n[5], n[6],
                       n[7], n[8], out);
  return out;
}

}  // namespace plv_pptx_mac_helper::protocol
