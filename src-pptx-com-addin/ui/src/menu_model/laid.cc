/*
 * Lays a chart document out and keeps the latest result, so that repeated questions about the same
 * document on one thread cost one layout; it also answers two questions about the chart's type and
 * its series. laid compares whole documents by value, so an edited document is laid out afresh
 * without any call to clear the slot.
 */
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
  // Each thread has its own slot, so no lock is needed, and laid_runs counts only the layouts of
  // the calling thread.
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
  // A failed layout is kept as a null pointer, so asking again for the same document returns null
  // without another attempt, and callers must test the result.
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
  // Charts store the series types keyed by the series' decimal index; a list
  // indexed by position reads the same, as a JSON pointer would read either.
  const Value* types = plv_json::find_path(document, {"combo", "seriesTypes"});
  const Value* t = nullptr;
  if (types && types->is_object()) {
    t = plv_json::find(*types, std::to_string(series));
  } else if (types && types->is_array() && series < types->size()) {
    t = &(*types)[static_cast<std::size_t>(series)];
  }
  return t && t->is_string() && t->get_ref<const std::string&>() == "line";
}

}  // namespace plv_pptx_ui::menu_model
