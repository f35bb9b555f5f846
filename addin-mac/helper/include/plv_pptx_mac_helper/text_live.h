// Live editing of a chart text in PowerPoint's own text shape: each tick
// brings the shape's fifteen numbers and the text typed so far; a free text
// box grows and keeps its anchor, and a docked text re-lays the chart out
// once the typing pauses.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_ui/text_toolbar.h"

namespace plv_pptx_mac_helper::text_live {

// The numbers, in the add-in's order (points and degrees).
struct Numbers {
  double left = 0, top = 0, width = 0, height = 0;
  double bounds_width = 0, bounds_height = 0;
  double margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  double word_wrap = 0;
  double rotation = 0;
  double alignment = 0;
  // The text counts as wrapped when the first count exceeds the second.
  double count_a = 0, count_b = 0;
};

// Exactly fifteen fields, each a decimal number; anything else is none.
std::optional<Numbers> parse(const std::vector<std::string_view>& fields);

using Clock = std::chrono::steady_clock;

// How long a docked text must stay unchanged before the chart is laid out
// again around it: re-laying on every key would make typing stutter.
inline constexpr std::chrono::milliseconds kSettle{150};

// One tick: appends an "F" line when the shape must move or grow, the live
// write of a re-laid chart, or "N". The state is kept per thread and starts
// over with every new edit key.
plv_base::Status tick(chart::Chart& chart, std::string_view edit_key, std::string_view element_key,
                      const Numbers& numbers, std::string_view html,
                      const std::vector<plv_pptx_ui::text_toolbar::StyleWrite>& writes,
                      Clock::time_point now, const chart::Cx& cx, std::string& out);

// Forgets the thread's live state (a new helper session).
void reset();

// Whether a tick with these inputs lays the chart out: the first tick of a
// docked text, or the one that finds it unchanged past the settle time.
bool lays_out(std::string_view edit_key, std::string_view element_key, std::string_view html,
              Clock::time_point now);

// The thread's live state as it stands, to run a tick's trial with on
// another thread (the main loop's worker); `adopt` makes a copy the
// thread's own, and none starts it over.
struct State;
std::shared_ptr<const State> state();
void adopt(const std::shared_ptr<const State>& state);

}  // namespace plv_pptx_mac_helper::text_live
