// Waterfall charts as a user sees them: the real helper plans the chart as
// the main job does, the simulated PowerPoint draws the planned shapes, and
// the picture is read back, for the tests of arrows drawn over the bars.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace planned_picture {

namespace fs = std::filesystem;
using sim_run::slurp;

// Each test plans into a folder of its own under /tmp, named with the
// process id.
class PlannedPicture : public ::testing::Test {
 protected:
  PlannedPicture() : dir_(fs::path("/tmp") / ("plvpicture-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~PlannedPicture() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Plans the waterfall template with `patch` merged in and draws it at
  // twice the slide's size; also gives the planned scene.
  plvmac_sim::Image planned(const std::string& name, const std::string& patch,
                            plv_json::Value& scene, plvmac_sim::Page& page) {
    std::optional<plv_json::Value> doc = plv_pptx_engine::document::document_for("waterfall");
    EXPECT_TRUE(doc.has_value());
    if (!doc) return {};
    doc->merge_patch(plv_json::must_parse(patch));
    (*doc)["id"] = name;
    std::ofstream(dir_ / (name + ".json")) << plv_json::dump(*doc);
    const std::string command = "PLV_CACHE_DIR='" + (dir_ / "cache").string() + "' '" +
                                fs::absolute(PLV_HELPER_EXE).string() + "' --no-fonts --plan '" +
                                (dir_ / "out").string() + "' '" +
                                (dir_ / (name + ".json")).string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const auto list = plvmac_sim::read_shapes(slurp(dir_ / "out" / (name + ".shapes.tsv")));
    EXPECT_TRUE(list.errors.empty());
    EXPECT_GT(list.shapes.size(), 10u);
    auto parsed = plv_json::parse(slurp(dir_ / "out" / (name + ".scene.json")));
    if (auto* v = std::get_if<plv_json::Value>(&parsed)) scene = std::move(*v);
    page = plvmac_sim::page_around(list.shapes, 8, 2);
    auto img = plvmac_sim::render(list.shapes, page);
    EXPECT_TRUE(img.has_value());
    return img.value_or(plvmac_sim::Image{});
  }

  fs::path dir_;
};

inline const plv_json::Value* element(const plv_json::Value& scene, const std::string& id) {
  const plv_json::Value* list = plv_json::find(scene, "elements");
  if (list == nullptr || !list->is_array()) return nullptr;
  for (const plv_json::Value& e : *list) {
    const plv_json::Value* i = plv_json::find(e, "id");
    if (i != nullptr && i->is_string() && i->get<std::string>() == id) return &e;
  }
  return nullptr;
}

struct Box {
  int x0, y0, x1, y1;  // picture pixels, the far edges excluded
};

// An element's bounds (slide points) in picture pixels, `inset` pixels in
// from every side so the bar's own anti-aliased edge does not count.
inline Box box_of(const plv_json::Value& e, const plvmac_sim::Page& page, int inset) {
  auto at = [&](const char* k) { return plv_json::as_double(*plv_json::find_path(e, {"bounds", k})); };
  const double x = (at("x") - page.left) * page.scale, y = (at("y") - page.top) * page.scale;
  const double w = at("w") * page.scale, h = at("h") * page.scale;
  return Box{static_cast<int>(x) + inset, static_cast<int>(y) + inset,
             static_cast<int>(x + w) - inset, static_cast<int>(y + h) - inset};
}

inline int channel_gap(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, std::abs(d));
  }
  return most;
}

// Pixels of the box that stray from its commonest colour.
inline long strays(const plvmac_sim::Image& img, const Box& b) {
  std::map<std::uint32_t, long> count;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) ++count[img.at(x, y)];
  std::uint32_t common = 0;
  long most = -1;
  for (const auto& [c, n] : count)
    if (n > most) common = c, most = n;
  long off = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) off += channel_gap(img.at(x, y), common) > 24;
  return off;
}

// Pixels of the bar of waterfall column `col` (its first series) that stray
// from its commonest colour, its own edge left out; -1 when it has no bar.
inline long bar_strays(const plvmac_sim::Image& img, const plv_json::Value& scene,
                       const plvmac_sim::Page& page, int col) {
  const plv_json::Value* bar = element(scene, "segment-" + std::to_string(col) + "-0");
  if (bar == nullptr) return -1;
  return strays(img, box_of(*bar, page, 2));
}

// Near-black pixels within 2 pixels of the box: a line drawn there.
inline long dark_near(const plvmac_sim::Image& img, const Box& b) {
  long dark = 0;
  for (int y = std::max(b.y0 - 2, 0); y <= std::min(b.y1 + 2, img.height - 1); ++y)
    for (int x = std::max(b.x0 - 2, 0); x <= std::min(b.x1 + 2, img.width - 1); ++x)
      dark += channel_gap(img.at(x, y), 0xFF000000) < 40;
  return dark;
}

}  // namespace planned_picture
