// Shaded regions: tinted rectangles behind a chart's series, stored in the
// chart document under "annotations" -> "shadedRegions" (region id -> region
// object). This is the in-memory model of one region, its JSON form, the
// listing of a document's regions and the scene ids of a region's elements.
//
// Regions are plain values; every operation is a pure function, and input
// that cannot be used gives "none" rather than an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::shaded_regions {

// Where inside a category slot a category edge sits.
enum class CategoryAt {
  Before,  // half a category step before the slot's centre
  Middle,  // the centre
  After,   // half a step after it
};

// One end of a region's span along the category axis (or a scatter chart's
// x value axis). The alternatives carry no member initialisers so that the
// edge stays default-constructible (a default edge is category 0, before).
struct RegionEdge {
  struct Category {
    std::int64_t index;  // 0 = first category; may lie outside the axis
    CategoryAt at;
    friend bool operator==(const Category&, const Category&) = default;
  };
  struct Value {
    double number;  // on the scatter x axis
    friend bool operator==(const Value&, const Value&) = default;
  };
  struct End {
    bool at_end;  // false: the axis start
    friend bool operator==(const End&, const End&) = default;
  };

  std::variant<Category, Value, End> edge;

  // An object {"end": "start"|"end"}, {"value": n} or
  // {"category": n, "at": "before"|"middle"|"after"}; none otherwise.
  static std::optional<RegionEdge> from_json(const plv_json::Value& value);
  static plv_json::Value to_json(const RegionEdge& edge);

  // Doubles compare as doubles: NaN never equal, 0 equal to -0.
  friend bool operator==(const RegionEdge&, const RegionEdge&) = default;
};

// One end of a region's span along a value axis.
struct ValueEdge {
  struct Value {
    double number;
    friend bool operator==(const Value&, const Value&) = default;
  };
  // Follows the axis when its range changes.
  struct End {
    bool at_end;
    friend bool operator==(const End&, const End&) = default;
  };
  // Follows the level line with this id ("annotations" -> "levelLines" key).
  struct LevelLine {
    std::string id;
    friend bool operator==(const LevelLine&, const LevelLine&) = default;
  };

  std::variant<Value, End, LevelLine> edge;

  // A bare number, {"end": "start"|"end"} or {"levelLine": id}; none
  // otherwise.
  static std::optional<ValueEdge> from_json(const plv_json::Value& value);
  static plv_json::Value to_json(const ValueEdge& edge);

  friend bool operator==(const ValueEdge&, const ValueEdge&) = default;
};

// The two edges stay in the order given; `from` may lie after `to`.
struct XRange {
  RegionEdge from;
  RegionEdge to;
  friend bool operator==(const XRange&, const XRange&) = default;
};

enum class RangeAxis { Primary, Secondary };

struct YRange {
  ValueEdge from;
  ValueEdge to;
  std::optional<RangeAxis> range_axis;  // unset: the primary axis
  friend bool operator==(const YRange&, const YRange&) = default;
};

struct RegionLabel {
  std::string text;
  bool visible = false;
  friend bool operator==(const RegionLabel&, const RegionLabel&) = default;
};

struct RegionFill {
  std::string color = "#7F7F7F";  // a CSS colour text
  double opacity = 0.15;          // 0 to 1
  friend bool operator==(const RegionFill&, const RegionFill&) = default;
};

struct Border {
  std::string color = "#7F7F7F";
  std::string dash_array;  // pixel lengths such as "4,2" or "4 2"
  double width = 0;        // pixels; 0 or less draws no border
  friend bool operator==(const Border&, const Border&) = default;
};

struct ShadedRegion {
  std::optional<XRange> x;  // absent: the whole plot extent that way
  std::optional<YRange> y;
  std::optional<RegionLabel> label;
  std::optional<RegionFill> fill;
  std::optional<Border> border;

  // None for a non-object, or when a present, non-null "x" or "y" has an
  // edge that does not read. Other unusable members take their defaults.
  static std::optional<ShadedRegion> from_json(const plv_json::Value& value);
  // Exactly the modelled members, with the defaults made explicit; numbers
  // that are not finite are written as null.
  static plv_json::Value to_json(const ShadedRegion& region);

  friend bool operator==(const ShadedRegion&, const ShadedRegion&) = default;
};

// The readable regions of a chart document, in ascending byte order of their
// ids (which is also their painting order); empty when "annotations" ->
// "shadedRegions" is not an object.
std::vector<std::pair<std::string, ShadedRegion>> regions(const plv_json::Value& document);

// "shaded-region-{id}": the region's key in the scene and the prefix of its
// element ids ("-body", "-border", "-label").
std::string element_key(std::string_view id);

// The region id inside a scene element id (a slice of `element_id`), or none
// when the id is not a shaded-region element's.
std::optional<std::string_view> region_id_of(std::string_view element_id);

}  // namespace plv_pptx_engine::shaded_regions
