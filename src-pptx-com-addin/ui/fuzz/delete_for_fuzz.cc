// The Delete key reads a chart document from the slide and element ids and
// key texts from its scene. Input: the document's JSON on the first line,
// then one selected id per line. The scene is a real layout with elements
// of those ids added, so the document and the scene may disagree.
// Naming the selection and running its command never fails, and the
// command's edits apply to the document they were made for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/menu_model/delete_for.h"
#include "plv_pptx_ui/platform.h"

namespace {

using plv_json::Value;

const plv_pptx_scene::Scene& example_scene() {
  static const plv_pptx_scene::Scene scene = [] {
    const Value doc = plv_json::must_parse(
        R"({"chartType":"clusteredBar","seriesData":[["","a","b"],["x",1,2],["y",3,-4]],)"
        R"("title":{"visible":true},"legend":{"visible":true}})");
    auto laid = plv_pptx_ui::platform::layout(nullptr, doc);
    if (auto* s = std::get_if<plv_pptx_scene::Scene>(&laid)) return *s;
    return plv_pptx_scene::Scene{};
  }();
  return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nl = input.find('\n');
  auto parsed = plv_json::parse(input.substr(0, nl));
  if (!std::holds_alternative<Value>(parsed)) return 0;
  const Value document = std::get<Value>(std::move(parsed));
  std::vector<std::string> ids;
  for (std::size_t start = nl == std::string_view::npos ? input.size() : nl + 1;
       start < input.size();) {
    auto end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    ids.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  // The scene a real document draws, with scene ids and gridline keys of
  // the input mixed in.
  plv_pptx_scene::Scene scene = example_scene();
  for (const auto& id : ids) {
    plv_pptx_scene::Element e;
    e.id = id;
    e.kind = static_cast<plv_pptx_scene::ElementKind>(id.size() % 19);
    e.key = id;
    if (id.size() % 3 == 0) e.series = static_cast<std::uint32_t>(id.size() * 977u);
    if (id.size() % 5 == 0) e.category = 0xffffffffu;
    scene.elements.push_back(std::move(e));
  }
  for (const auto& id : ids) (void)plv_pptx_ui::menu_model::delete_keys(document, scene, {id});
  (void)plv_pptx_ui::menu_model::delete_facts(document, scene);
  if (auto command = plv_pptx_ui::menu_model::delete_for(document, scene, ids)) {
    Value copy = document;
    plv_pptx_ui_model::commands::Host host;
    command->execute(copy, host);
  }
  return 0;
}
