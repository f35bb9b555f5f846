// menu-dump DOC: what a right click on each part of the chart document DOC
// gives (target, selection, route, menu rows) and the chart's scene facts.
#include <fstream>
#include <iostream>
#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_ui/menu_model/dump.h"
#include "plv_pptx_ui/platform.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: menu-dump DOC\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "menu-dump: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = plv_json::parse(text.str());
  if (auto* error = std::get_if<plv_json::ParseError>(&parsed)) {
    std::cerr << "menu-dump: " << argv[1] << ": " << error->message << "\n";
    return 1;
  }
  const plv_json::Value& document = std::get<plv_json::Value>(parsed);
  auto laid = plv_pptx_ui::platform::layout(document);
  if (auto* error = std::get_if<std::string>(&laid)) {
    std::cerr << "menu-dump: " << argv[1] << ": " << *error << "\n";
    return 1;
  }
  std::cout << plv_pptx_ui::menu_model::dump(document, std::get<plv_pptx_scene::Scene>(laid));
  return 0;
}
