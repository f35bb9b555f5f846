// Right clicks on mutated charts: the first byte picks one of the example
// documents, the rest is a JSON merge patch over it (or, when it does not
// parse, the document alone). The document is laid out and every scene
// element gets its target, selection and menu with the chart's facts. The
// rows are numbered "plvctx-0-n" without gaps, and no separator leads,
// trails or follows another.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/menu_model/facts.h"
#include "plv_pptx_ui/menu_model/menu.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/menu_model/target.h"
#include "plv_pptx_ui/platform.h"
#include "plv_pptx_ui_model/menus/builders.h"

namespace {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;

const std::vector<Value>& examples() {
  static const std::vector<Value> docs = [] {
    std::vector<Value> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(PLV_EXAMPLES_DIR, ec)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      out.push_back(plv_json::parse_or(text.str(), Value::object()));
    }
    if (out.empty()) out.push_back(Value::object());
    return out;
  }();
  return docs;
}

bool is_separator(const Value& row) {
  const Value* kind = plv_json::find(row, "kind");
  return kind && kind->is_string() && kind->get_ref<const std::string&>() == "separator";
}

void check_rows(const std::vector<Value>& rows) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (is_separator(rows[i])) {
      if (i == 0 || i + 1 == rows.size() || is_separator(rows[i - 1])) std::abort();
      continue;
    }
    const Value* id = plv_json::find(rows[i], "id");
    if (!id || !id->is_string() ||
        id->get_ref<const std::string&>() != "plvctx-0-" + std::to_string(next++))
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 16384) return 0;
  const auto& docs = examples();
  Value document = docs[data[0] % docs.size()];
  plv_json::Limits limits;
  limits.max_bytes = 1u << 14;
  limits.max_depth = 32;
  auto patch =
      plv_json::parse(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), limits);
  if (auto* v = std::get_if<Value>(&patch); v && v->is_object() && document.is_object())
    document.merge_patch(*v);
  auto laid = plv_pptx_ui::platform::layout(nullptr, document);
  auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  if (!scene) return 0;
  if (scene->elements.empty()) return 0;
  const menus::SceneFacts facts = plv_pptx_ui::menu_model::facts_for(document, *scene);
  std::vector<std::string> all;
  for (const auto& e : scene->elements) all.push_back(e.id);
  for (const auto& e : scene->elements) {
    const menus::Target target = plv_pptx_ui::menu_model::target_for(document, *scene, e.id);
    const std::vector<Value> selection = plv_pptx_ui::menu_model::selection_for_all(
        document, *scene, e.id, {all.front(), all.back()});
    const menus::Context context{document, target, selection, facts};
    const auto built = menus::builders::build_menu(context);
    if (const auto* menu = std::get_if<menus::builders::BuiltMenu>(&built))
      check_rows(menus::native::serialize_menu_items(menu->items, 0));
  }
  // The whole answer of one right click, on the chart and on its first part.
  for (const std::optional<std::string>& hit :
       {std::optional<std::string>(), std::optional<std::string>(all.front())}) {
    const auto answer =
        plv_pptx_ui::menu_model::menu_for_all_at(document, *scene, hit, all, 0, std::nullopt);
    std::vector<Value> rows;
    for (const auto& entry : answer.entries) rows.push_back(entry.item);
    check_rows(rows);
  }
  return 0;
}
