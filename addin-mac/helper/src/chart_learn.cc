// A chart session learns the text formats the user set with PowerPoint's own
// tools: each reported format that differs from what the chart drew becomes
// a style write on the text's object in the document.
#include <algorithm>

#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_ui/text_edit.h"

namespace plv_pptx_mac_helper::chart {

std::variant<text_format::Learned, std::string> Chart::learn(
    const std::vector<text_format::Record>& records, const Cx& cx,
    const std::vector<plv_pptx_ui::plan::ShapeSpec>* planned) {
  text_format::Learned out;
  // Most loads report no formats: then neither the keys nor a copy of the
  // document are made.
  if (records.empty()) return out;
  const auto keys = text_format::keys(document);
  std::optional<std::vector<plv_pptx_ui::plan::ShapeSpec>> made;
  const std::vector<plv_pptx_ui::plan::ShapeSpec>* specs = planned;
  plv_json::Value copy = document;
  for (const auto& record : records) {
    if (record.key_only || std::find(keys.begin(), keys.end(), record.key) == keys.end()) continue;
    // The plan is only made when a record may need it.
    if (!specs) specs = &made.emplace(specs_for(scene, cx, anchor_left, anchor_top));
    const auto shape =
        std::find_if(specs->begin(), specs->end(),
                     [&](const plv_pptx_ui::plan::ShapeSpec& s) { return s.name == record.key; });
    if (shape == specs->end() || !shape->text) continue;
    std::optional<double> own;
    if (const plv_json::Value* object = plv_pptx_ui::text_edit::element_mut(copy, record.key)) {
      const plv_json::Value* size = plv_json::find(*object, "fontSize");
      if (size && size->is_number()) own = plv_json::as_double(*size);
    }
    auto compared = text_format::writes(*shape->text, record, own);
    if (!compared.mixed.empty()) out.mixed.emplace_back(record.key, std::move(compared.mixed));
    if (compared.writes.empty()) continue;
    // A text that has no object in the document keeps its drawn format.
    if (!plv_pptx_ui::text_toolbar::apply(copy, record.key, compared.writes).ok()) continue;
    if (std::find(out.changed.begin(), out.changed.end(), record.key) == out.changed.end())
      out.changed.push_back(record.key);
  }
  if (!out.changed.empty()) {
    if (auto error = replace_document(std::move(copy), cx); !error.ok()) return error.error();
  }
  return out;
}

}  // namespace plv_pptx_mac_helper::chart
