// Sparklines: one small chart in a cell, drawn by the grid from the stored record. A cell holds
// at most one, so inserting at a cell replaces what was there.

#include "cmd/frame.h"
#include "cmd/insert/chart.h"

namespace cellwright_engine::cmd::insert {

using cellwright_model::features::Sparkline;
using cellwright_model::features::SparklineKind;

Result insert_sparkline(Session& session, const Json& params) {
  // The data range is kept as the caller wrote it; what it names is the painter's concern.
  const Json* range = member(params, "range");
  if (range == nullptr || !range->is_string())
    return bad("insert.sparkline", std::string_view("missing `range`"));
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const std::size_t si = std::get<const DocState*>(doc_r)->workbook->active_sheet;
  auto at_r = cell_param_on(session, params, "location", si);
  if (auto* e = error_of(at_r)) return *e;
  const auto at = std::get<std::optional<CellRef>>(at_r);
  if (!at) return bad("insert.sparkline", std::string_view("missing `location`"));

  Sparkline made;
  made.cell = *at;
  made.source = range->get<std::string>();
  const Json* type = member(params, "type");
  const std::string_view word =
      type && type->is_string() ? std::string_view(type->get_ref<const std::string&>()) : "";
  made.kind = word == "winLoss"  ? SparklineKind::WinLoss
              : word == "column" ? SparklineKind::Column
                                 : SparklineKind::Line;
  made.color = cellwright_model::style::Color::theme(4, 0);
  const Json* markers = member(params, "markers");
  made.markers = markers && markers->is_boolean() && markers->get<bool>();
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    auto& list = std::get<Sheet*>(sh)->sparklines;
    std::erase_if(list, [&](const Sparkline& s) { return s.cell == made.cell; });
    list.push_back(made);
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::insert
