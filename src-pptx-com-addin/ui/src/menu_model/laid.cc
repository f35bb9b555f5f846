#include "plv_pptx_ui/menu_model/laid.h"

#include <optional>

#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/seed/lay_out.h"

namespace plv_pptx_ui::menu_model {

using plv_json::Value;

namespace {

struct LaidSlot {
  std::optional<Value> document;
  std::shared_ptr<const plv_pptx_engine::seed::Laid> result;
  std::uint64_t runs = 0;
};

LaidSlot& laid_slot() {
  thread_local LaidSlot slot;
  return slot;
}

}  // namespace

std::shared_ptr<const plv_pptx_engine::seed::Laid> laid(const Value& document) {
  LaidSlot& slot = laid_slot();
  if (slot.document && plv_json::equal(*slot.document, document)) return slot.result;
  static const plv_pptx_engine::document::Measurements defaults =
      plv_pptx_engine::document::default_measurements();
  auto out = plv_pptx_engine::seed::lay_out(document, defaults.layout, true, &defaults.samples,
                                            defaults.metrics, nullptr,
                                            plv_pptx_engine::seed::default_options());
  ++slot.runs;
  slot.document = document;
  slot.result = out ? std::make_shared<const plv_pptx_engine::seed::Laid>(std::move(*out)) : nullptr;
  return slot.result;
}

std::uint64_t laid_runs() { return laid_slot().runs; }

bool is_xy(const Value& document) {
  const Value* t = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  if (!t || !t->is_string()) return false;
  const std::string& s = t->get_ref<const std::string&>();
  return s == "scatter" || s == "bubble";
}

bool combo_line(const Value& document, std::uint64_t series) {
  const Value* types = plv_json::find_path(document, {"combo", "seriesTypes"});
  if (!types || !types->is_array() || series >= types->size()) return false;
  const Value& t = (*types)[static_cast<std::size_t>(series)];
  return t.is_string() && t.get_ref<const std::string&>() == "line";
}

}  // namespace plv_pptx_ui::menu_model
