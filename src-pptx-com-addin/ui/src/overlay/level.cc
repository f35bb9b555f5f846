/*
 * Drives the dragging of level lines and their labels. of_key turns an element id into a line id
 * and a label flag, LevelDrag::make reads the starting value from the document, on_move turns
 * pointer positions into a new value, and writes gives the change as a path and value. setup
 * supplies the plot geometry that on_move needs, and put_label_index stores a label place in the
 * document.
 */
#include <cmath>
#include <limits>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/level_lines/level_lines.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/level.h"

namespace plv_pptx_ui::overlay_level {
namespace {

using plv_json::Value;

constexpr std::string_view kPrefix = "annotations.levelLines.";
constexpr std::string_view kSuffix = ".labelPositionIndex";

// Each contains test must precede its read, because operator[] on a const document must not be
// given a missing key.
const Value* level_lines(const Value& document) {
  if (!document.is_object() || !document.contains("annotations")) return nullptr;
  const Value& a = document["annotations"];
  if (!a.is_object() || !a.contains("levelLines")) return nullptr;
  return &a["levelLines"];
}

std::size_t nearest(const std::vector<double>& p, double c) {
  std::size_t best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < p.size(); ++i) {
    const double d = std::abs(p[i] - c);
    // The strict comparison lets the lower index win a tie. An empty list yields 0, so on_move
    // tests for that first.
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// The end places win from halfway between them and the outermost inner place. For 0, 40, 60, 100,
// a pointer at 80 gives index 3 where nearest would settle the tie at 2, and 20 gives 0.
std::size_t label_index(const std::vector<double>& p, double c) {
  const std::size_t n = p.size();
  if (n <= 2) return nearest(p, c);
  double min = p[1], max = p[1];
  for (std::size_t i = 1; i + 1 < n; ++i) min = std::min(min, p[i]), max = std::max(max, p[i]);
  if (c >= (max + p[n - 1]) / 2) return n - 1;
  if (c <= (min + p[0]) / 2) return 0;
  return nearest(p, c);
}

}  // namespace

std::optional<LevelSetup> setup(const plv_pptx_engine::seed::Laid& chart) {
  const Value* lines = level_lines(chart.chart.document);
  if (!lines || !lines->is_object() || lines->empty()) return std::nullopt;
  LevelSetup s;
  s.breaks = chart.values.breaks;
  s.label_positions = plv_pptx_engine::level_lines::label_positions(chart);
  s.horizontal = chart.chart.horizontal;
  const auto& plot = chart.solved.plot;
  // Only the extent along the value axis is kept: x for a horizontal chart, y otherwise.
  s.plot_start = s.horizontal ? plot.x : plot.y;
  s.plot_length = s.horizontal ? plot.w : plot.h;
  s.min = chart.values.min;
  s.max = chart.values.max;
  return s;
}

std::optional<std::pair<std::string, bool>> of_key(std::string_view id) {
  constexpr std::string_view kHll = "annotation-hll-";
  if (!id.starts_with(kHll) || id.size() < 20) return std::nullopt;
  std::string_view rest = id.substr(kHll.size());
  bool label = false;
  if (rest.starts_with("line-")) {
    rest = rest.substr(5);
  } else if (id.size() > 20 && rest.starts_with("label-")) {
    rest = rest.substr(6);
    label = true;
  } else {
    return std::nullopt;
  }
  // Only the text after the last dash is cut, so a line id may contain dashes:
  // "annotation-hll-label-a-b-0" gives "a-b" and true.
  const auto dash = rest.rfind('-');
  const std::string_view line = dash == std::string_view::npos ? rest : rest.substr(0, dash);
  if (line.empty()) return std::nullopt;
  return std::pair{std::string(line), label};
}

std::optional<LevelDrag> LevelDrag::make(const Value& document, std::string_view id, bool is_label,
                                         const LevelSetup& setup) {
  const Value* lines = level_lines(document);
  if (!lines || !lines->is_object() || !lines->contains(id) || !(*lines)[id].is_object())
    return std::nullopt;
  const Value& line = (*lines)[id];
  const char* member = is_label ? "labelPositionIndex" : "value";
  LevelDrag d;
  d.key = std::string(id);
  // A missing member starts as null, so it compares the same as a stored null.
  d.start = line.contains(member) ? line[member] : Value(nullptr);
  d.current = d.start;
  d.setup = setup;
  d.is_label = is_label;
  return d;
}

bool LevelDrag::on_move(double x, double y) {
  Value next;
  if (is_label) {
    const auto& p = setup.label_positions;
    if (p.empty()) return false;
    // A label slides across the value axis, hence y for a horizontal chart and x for an upright
    // one.
    next = Value(static_cast<uint64_t>(label_index(p, setup.horizontal ? y : x)));
  } else {
    // Offsets run from the low end of the axis. Upright charts measure from the bottom because y
    // grows downwards: start 50, length 200 and y 100 give 150.
    const double o =
        setup.horizontal ? x - setup.plot_start : setup.plot_start + setup.plot_length - y;
    const double v =
        overlay_break::invert(setup.breaks, setup.min, setup.max, o, setup.plot_length);
    // A position with no finite value becomes null, not a number that cannot be stored.
    next = std::isfinite(v) ? Value(v) : Value(nullptr);
  }
  const bool changed = !plv_json::equal(next, current);
  current = std::move(next);
  return changed;
}

Writes LevelDrag::writes() const {
  bool changed = false;
  if (!is_label && start.is_number() && current.is_number()) {
    const double a = plv_json::as_double(start), b = plv_json::as_double(current);
    // The tolerance scales with the starting value but not below 1: from 2000000 a move must
    // exceed 2, from 0.5 it must exceed 0.000001. This keeps rounding in the pointer conversion
    // from counting as an edit.
    changed = std::abs(a - b) > std::max(std::abs(a), 1.0) * 0.000001;
  } else {
    changed = !plv_json::equal(start, current);
  }
  if (!changed) return {};
  const std::string path =
      std::string(kPrefix) + key + (is_label ? ".labelPositionIndex" : ".value");
  return {{path, current}};
}

bool is_label_index_path(std::string_view path) {
  if (!path.starts_with(kPrefix) || !path.ends_with(kSuffix) ||
      path.size() < kPrefix.size() + kSuffix.size()) {
    return false;
  }
  const auto id = path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
  return !id.empty() && id.find('.') == std::string_view::npos;
}

plv_base::Status put_label_index(Value& document, std::string_view path, const Value& value) {
  // The path test refuses empty and dotted ids as well as short paths.
  if (path.size() < 42 || !is_label_index_path(path))
    return "not a level label place: '" + std::string(path) + "'";
  const std::string id(path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size()));
  // Floats are refused even when whole, so 3.0 fails here although put_annotation would take it.
  const bool whole =
      value.is_number_unsigned() ||
      (value.is_number_integer() && plv_json::as_double(value) >= 0 && !value.is_number_float());
  if (!value.is_null() && !whole) return std::string(path) + " takes a whole number or null";
  if (!document.is_object() || !document.contains("annotations") ||
      !document["annotations"].is_object() || !document["annotations"].contains("levelLines") ||
      !document["annotations"]["levelLines"].is_object() ||
      !document["annotations"]["levelLines"].contains(id) ||
      !document["annotations"]["levelLines"][id].is_object()) {
    return "no level line '" + id + "'";
  }
  // operator[] would create missing parents, so the checks above must all pass before this line.
  document["annotations"]["levelLines"][id]["labelPositionIndex"] = value;
  return {};
}

}  // namespace plv_pptx_ui::overlay_level
