/*
 * Interprets a reported chart selection and decides which charts the user interface should follow.
 * A numeric report becomes a Native, which is then classified, and the later questions depend on
 * its kind alone.
 */
#include "plv_pptx_ui/selection_rule.h"

#include <algorithm>

namespace plv_pptx_ui::selection_rule {

Native from_report(std::uint8_t kind, std::vector<ChartId> charts) {
  switch (kind) {
    case 1: return Native{Native::Kind::Charts, std::move(charts)};
    case 3: return Native{Native::Kind::Mixed, std::move(charts)};
    // Any charts sent with this kind are dropped.
    case 2: return Native{Native::Kind::NoCharts, {}};
    default: return Native{};
  }
}

std::pair<Native, std::uint8_t> classify(Native native, bool recent) {
  switch (native.kind) {
    case Native::Kind::Charts:
      // Charts reported right after the helper asked PowerPoint to select
      // them all are the answer to that request, not a choice of the user.
      if (recent) return {Native{Native::Kind::Mixed, std::move(native.charts)}, kSelectAll};
      return {std::move(native), kNothing};
    case Native::Kind::Mixed: return {std::move(native), kMixed};
    default: return {std::move(native), kNothing};
  }
}

// No value means the selection is unknown, while an empty list means that no charts are to be
// followed. Callers must keep the two apart.
std::optional<std::vector<ChartId>> followed(const Native& native) {
  switch (native.kind) {
    case Native::Kind::Unknown: return std::nullopt;
    case Native::Kind::Charts: return native.charts;
    default: return std::vector<ChartId>{};
  }
}

// True when at least one natively selected chart is absent from current. Extra charts in current
// do not matter.
bool missed(const Native& native, const std::vector<ChartId>& current) {
  if (native.kind != Native::Kind::Charts) return false;
  return std::any_of(native.charts.begin(), native.charts.end(),
                     [&](ChartId id) { return std::find(current.begin(), current.end(), id) == current.end(); });
}

}  // namespace plv_pptx_ui::selection_rule
