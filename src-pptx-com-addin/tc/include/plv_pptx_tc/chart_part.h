#pragma once
// The native chart part PowerPoint keeps beside the other add-in's chart: its
// categories, chart groups and series with their cached values, colours,
// label settings, dashes and markers, as far as the conversion uses them.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_pptx_tc/xml.h"

namespace plv_pptx_tc::chart_part {

enum class KindTag { Bar, Line, Area, Scatter, Pie, Other };
struct Kind {
  KindTag tag = KindTag::Other;
  std::string other;  // the local name for Other
  friend bool operator==(const Kind&, const Kind&) = default;
};

struct Series {
  std::string name;
  std::vector<std::optional<double>> values;
  std::vector<std::pair<std::uint64_t, bool>> point_labels;
  std::vector<std::pair<std::uint64_t, std::string>> point_colours;
  std::optional<std::string> colour;
  std::optional<std::string> label_colour;
  std::optional<std::string> dash;
  std::optional<std::string> marker;
  bool labels_shown = false;
};

struct Group {
  std::optional<double> gap_width;
  std::vector<Series> series;
  std::optional<std::string> bar_dir;
  std::optional<std::string> grouping;
  Kind kind;
};

struct ChartPart {
  std::vector<std::string> categories;
  std::vector<Group> groups;
};

struct CachedPoints {
  std::vector<std::pair<std::uint64_t, std::string>> entries;
  std::uint64_t count = 0;
};

using Theme = std::map<std::string, std::string>;

plv_base::Result<ChartPart, std::string> parse(const xml::Element& root, const Theme& theme);
CachedPoints points(const xml::Element& source);
std::optional<std::string> colour(const xml::Element& e, const Theme& theme);
std::array<int, 3> lum(int r, int g, int b, double lum_mod, double lum_off);

}  // namespace plv_pptx_tc::chart_part
