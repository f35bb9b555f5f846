// A small chart, value scale and frame for exercising one request family.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::requests::testing {

inline plv_json::Value json(const std::string& text) {
  auto parsed = plv_json::parse(text);
  EXPECT_TRUE(std::holds_alternative<plv_json::Value>(parsed)) << text;
  return std::holds_alternative<plv_json::Value>(parsed) ? std::get<plv_json::Value>(parsed)
                                                         : plv_json::Value();
}

// A stack holding only the chart padding item `name` at `start` with `size`
// (its total is start + size).
inline bar::Stack padding(const std::string& name, double start, double size) {
  return bar::hack({{name, start, start + size, size}}, start + size);
}

struct Fixture {
  model::Chart chart;
  bar::Measured measured;
  bar::Spacing spacing = bar::spacing_presets(true);
  bar::Values values;
  solver::Frame frame;
  flags::Switches switches;

  explicit Fixture(const std::string& document) {
    auto loaded = model::load_chart(json(document));
    EXPECT_TRUE(loaded.has_value()) << document;
    if (loaded) chart = std::move(*loaded);
    values = bar::values(chart);
  }

  // The scale with the given bounds and the category sums of the chart.
  void scale(double min, double max, double interval = 0) {
    values.min = min;
    values.max = max;
    values.interval = interval;
  }

  bar::Inputs inputs() const {
    bar::Inputs in(chart, measured, spacing, values.max, values.min);
    in.plot_rect = bar::PlotRect{frame.top.total, chart.canvas_height - frame.bottom.total,
                                 frame.left.total, chart.canvas_width - frame.right.total};
    return in;
  }

  RequestTable run(void (*step)(const Context&, RequestTable&)) const {
    const bar::Inputs in = inputs();
    const Context context{in, values, frame, switches};
    RequestTable table;
    step(context, table);
    return table;
  }

  RequestTable initiate(bool include_arrows = true) const {
    const bar::Inputs in = inputs();
    return requests::initiate(in, values, frame, include_arrows, switches);
  }
};

// The amount of the only request `name` on `edge`; NaN when it is missing,
// and a test failure when it occurs more than once.
inline double amount(const RequestTable& table, const std::string& edge, const std::string& name) {
  const std::vector<Request>* list = requests_on(table, edge);
  double found = std::numeric_limits<double>::quiet_NaN();
  int count = 0;
  if (list) {
    for (const Request& r : *list) {
      if (r.name == name) {
        found = r.amount;
        ++count;
      }
    }
  }
  EXPECT_LE(count, 1) << name;
  return found;
}

inline std::size_t request_count(const RequestTable& table) {
  std::size_t n = 0;
  for (const auto& [edge, list] : table) n += list.size();
  return n;
}

}  // namespace plv_pptx_engine::requests::testing
