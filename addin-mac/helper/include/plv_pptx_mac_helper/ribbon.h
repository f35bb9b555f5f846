// The add-in's ribbon: the custom UI XML whose buttons call the VBA's
// procedures, and the ribbon's own images as PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "plv_base/result.h"

namespace plv_pptx_mac_helper::ribbon {

// A chart kind of the insert menus.
struct ChartType {
  std::string_view group;
  std::string_view key;
  std::string_view label;
};
// The fourteen kinds in menu order.
const std::vector<ChartType>& chart_types();

// "&", "<", ">" and '"' as XML entities; the apostrophe stays.
std::string escape(std::string_view text);
// The insert menu with the id `menu_id`.
std::string xml(std::string_view menu_id);
// The Excel group of the add-in's tab.
std::string excel_group();
// The whole custom UI document (without the final line feed).
std::string document();

// One ribbon image: its id (the PNG's name without ".png") and its PNG bytes.
struct Image {
  std::string id;
  std::string png;
  int width = 0;
  int height = 0;
};
// Every ribbon image in file order, or the first failure's message.
std::variant<std::vector<Image>, std::string> images();
// Writes the images into `folder`: done, or the failure's message. Only the
// folder's own ribbon PNGs are replaced: other files in it are left alone.
plv_base::Status write_images(const std::filesystem::path& folder);

}  // namespace plv_pptx_mac_helper::ribbon
