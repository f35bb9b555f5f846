// The Excel link operations of "xl" and "op" lines that are answered from the chart
// sessions: ExcelLinkApply.
#include "plv_pptx_mac_helper/excel.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {

std::optional<plv_json::Value> excel_operation(Ctx& c, std::string_view name,
                                               const plv_json::Value& args, std::string& out) {
  if (name != "ExcelLinkApply") return std::nullopt;
  const std::string id = ref_id(plv_json::find(args, "chart_ref"));
  const plv_json::Value* charts = plv_json::find(args, "charts");
  if (charts && charts->is_array() && !charts->empty()) {
    if (auto s = load_from_slide(c.state.charts, c.cx, id, charts->at(0)); !s.ok())
      return error_result("document", s.error());
  }
  auto it = c.state.charts.find(id);
  if (id.empty() || it == c.state.charts.end()) return not_found();
  auto applied = excel::apply(it->second, args, c.cx);
  if (auto* e = std::get_if<std::string>(&applied)) return error_result("excel_link", *e);
  auto& a = std::get<excel::Applied>(applied);
  if (a.written) {
    // The chart's write lines come before the answer's JSON line.
    it->second.write_shapes(out, false, std::nullopt, c.cx);
    if (c.state.shown && c.state.shown->current == id)
      c.state.resync = Resync{id, Resync::Kind::Document};
  }
  return std::move(a.answer);
}

}  // namespace plv_pptx_mac_helper::protocol
