// A laid-out scatter chart put together by hand: the plot (100, 50, 600, 400)
// of an 800 x 500 canvas, x and y both 0 to 10 every 2.5, so a point (x, y)
// has its marker centre at (100 + 60 x, 450 - 40 y) pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <plv_pptx_scene/scene.h>
#include "det_fixture.h"
#include "plv_pptx_engine/scatter/details.h"

namespace plv_pptx_engine::testing {

struct ScatterFixture : DetFixture {
  explicit ScatterFixture(std::string_view json) : DetFixture(with_type(json)) {
    bar::Values xs;
    xs.min = 0;
    xs.max = 10;
    xs.interval = 2.5;
    laid.solved.scatter_x = xs;
  }

  std::vector<plv_pptx_scene::Element> run() const {
    std::vector<plv_pptx_scene::Element> out;
    scatter::details(laid, inputs(), out);
    return out;
  }

 private:
  static std::string with_type(std::string_view json) {
    plv_json::Value doc = plv_json::must_parse(json);
    doc["chartType"] = "scatter";
    return plv_json::dump(doc);
  }
};

inline const plv_pptx_scene::Element* find_id(const std::vector<plv_pptx_scene::Element>& out,
                                              std::string_view id) {
  for (const plv_pptx_scene::Element& e : out) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

}  // namespace plv_pptx_engine::testing
