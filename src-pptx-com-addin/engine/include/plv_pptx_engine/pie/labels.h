// Pie and donut label geometry the layout needs: a slice's explode offset,
// the angle its outside label stands at, and the first-guess stacking of the
// outside labels beside the pie, quarter by quarter, with elbow leaders.
// Angles are radians clockwise from 12 o'clock.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::pie {

// (dx, dy) of a slice moved out along its middle: "pie"."explode"[index]
// times 20 px (negative values move it inward).
std::pair<double, double> explode(const plv_json::Value& document, std::size_t index, double start,
                                  double end);

// The middle of the slice, or the "angle" override of its series label
// clamped into the slice.
double label_angle(const plv_json::Value& document, std::size_t index, double start, double end);

// One slice's outside label before stacking.
struct CalloutSeed {
  double dx = 0;  // explode offset
  double dy = 0;
  double width = 0;
  double height = 0;
  std::size_t index = 0;  // slice index
  double start = 0;
  double end = 0;
  double angle = 0;  // label angle
};

struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const Box&, const Box&) = default;
};

struct StackedLabel {
  std::size_t index = 0;
  double text_x = 0;  // where the text starts (right) or ends (left)
  double y = 0;       // vertical centre
  double elbow = 0;
  std::pair<double, double> anchor;       // on the slice edge, exploded
  std::pair<double, double> elbow_start;  // at radius + 15, the label's y
  std::pair<double, double> elbow_end;
  Box label;
  Box group;  // bounds of anchor, elbow points and label box
  bool right = false;
};

// Stacks the labels of each quarter so they do not overlap; `bounds` (min x,
// max x) shortens elbows that would leave them.
std::vector<StackedLabel> stack(const std::vector<CalloutSeed>& seeds,
                                std::optional<std::pair<double, double>> bounds, double cx,
                                double cy, double radius);

}  // namespace plv_pptx_engine::pie
