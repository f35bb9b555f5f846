/*
 * Turns a JSON menu into display rows and works out which row or box a keyboard move lands on. The
 * row builder returns a second list beside the rows, holding each row's index in the source items,
 * so a chosen row can be traced back to its item even where a separator was dropped. Three moves
 * are offered: one that wraps round, one that stops at the ends, and one that works by geometry
 * for boxes laid out in lines. All of them land on enabled entries and change nothing they are
 * given.
 */
#include <algorithm>
#include <cmath>

#include "plv_pptx_ui/popup_model.h"

namespace plv_pptx_ui::popup_model {

using plv_json::Value;

namespace {

bool is_true(const Value& item, const char* key) {
  const Value* v = item.is_object() ? plv_json::find(item, key) : nullptr;
  return v && v->is_boolean() && v->get<bool>();
}

const std::string* text(const Value& item, const char* key) {
  const Value* v = item.is_object() ? plv_json::find(item, key) : nullptr;
  return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

std::optional<bool> boolean(const Value& item, const char* key) {
  const Value* v = item.is_object() ? plv_json::find(item, key) : nullptr;
  if (v && v->is_boolean()) return v->get<bool>();
  return std::nullopt;
}

bool is_separator(const Value& item) {
  const std::string* kind = text(item, "kind");
  return kind && *kind == "separator";
}

// The start of a walk: the current row, else just outside the rows on the
// side the walk comes from.
std::int64_t start_of(std::size_t n, std::optional<std::size_t> current, std::int64_t direction) {
  if (current) return static_cast<std::int64_t>(*current);
  return direction <= 0 ? static_cast<std::int64_t>(n) : -1;
}

}  // namespace

// The two lists have the same length and order. With items separator, header, command, the
// separator is dropped because a header follows it, so two rows come back with source indices 1
// and 2.
std::pair<std::vector<Row>, std::vector<std::uint32_t>> rows(std::span<const Value> items) {
  std::pair<std::vector<Row>, std::vector<std::uint32_t>> out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Value& item = items[i];
    if (is_separator(item) && i + 1 < items.size() && is_true(items[i + 1], "header")) continue;
    Row row;
    if (const std::string* label = text(item, "label")) row.label = *label;
    if (const std::string* icon = text(item, "iconName")) row.icon = icon_of(*icon);
    // The header flag is tested before the kind, so an item that carries both becomes a header.
    // Headers and separators keep the default enabled value of Row.
    if (is_true(item, "header")) {
      row.kind = Row::Kind::Header;
    } else if (is_separator(item)) {
      row.kind = Row::Kind::Separator;
    } else {
      // A missing or non-boolean flag counts as disabled. The checked value is set for check items
      // alone, so it stays apart from an unchecked one.
      row.enabled = boolean(item, "enabled").value_or(false);
      const std::string* kind = text(item, "kind");
      if (kind && *kind == "check") row.checked = boolean(item, "checked").value_or(false);
    }
    out.first.push_back(std::move(row));
    out.second.push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

// Tries the start plus 1, 2, up to n strides, wrapping at both ends. The last try is the start
// itself, so a lone enabled row finds itself again. With 4 rows, current 3 and direction 1, the
// first row tried is 0.
std::optional<std::size_t> next(const std::vector<bool>& enabled, std::optional<std::size_t> current,
                                std::int64_t direction) {
  const auto n = static_cast<std::int64_t>(enabled.size());
  if (n == 0) return std::nullopt;
  const std::int64_t start = start_of(enabled.size(), current, direction) % n;
  const std::int64_t d = direction % n;  // reduced so no product overflows
  for (std::int64_t k = 1; k <= n; ++k) {
    std::int64_t p = (start + (k % n) * d) % n;
    // The remainder keeps the sign of its left operand, so a backward walk gives -1 here, which
    // becomes n - 1.
    if (p < 0) p += n;
    if (enabled[static_cast<std::size_t>(p)]) return static_cast<std::size_t>(p);
  }
  return std::nullopt;
}

// Unlike the wrapping walk, this stops at the ends. Disabled rows are passed without being
// counted, and when fewer than count enabled rows remain, the last one reached is returned. If
// none is reached, or count is 0, current comes back unchanged.
std::optional<std::size_t> step(const std::vector<Row>& rows, std::optional<std::size_t> current,
                                std::int64_t direction, std::uint32_t count) {
  const auto n = static_cast<std::int64_t>(rows.size());
  const std::int64_t d = direction < 0 ? -1 : 1;
  std::optional<std::size_t> result;
  std::uint32_t passed = 0;
  for (std::int64_t p = start_of(rows.size(), current, direction) + d; p >= 0 && p < n && passed < count; p += d) {
    if (!rows[static_cast<std::size_t>(p)].enabled) continue;
    result = static_cast<std::size_t>(p);
    ++passed;
  }
  return passed ? result : current;
}

std::optional<std::size_t> vertical(const std::vector<paint::Box>& boxes, const std::vector<bool>& enabled,
                                    std::size_t current, bool down) {
  if (current >= boxes.size()) return std::nullopt;
  auto centre_x = [](const paint::Box& b) { return (b.x0 + b.x1) / 2.0; };
  auto centre_y = [](const paint::Box& b) { return (b.y0 + b.y1) / 2.0; };
  const double cx = centre_x(boxes[current]), cy = centre_y(boxes[current]);
  // A quarter of the current box's height is the tolerance for treating two centres as the same
  // line.
  const double t = (boxes[current].y1 - boxes[current].y0) / 4.0;
  std::vector<double> heights;
  for (const auto& b : boxes) {
    const double y = centre_y(b);
    if (down ? y > cy + t : y < cy - t) heights.push_back(y);
  }
  std::sort(heights.begin(), heights.end());
  if (!down) std::reverse(heights.begin(), heights.end());
  std::vector<double> kept;
  // Heights run from nearest to farthest, so this keeps one height for each line. With a tolerance
  // of 5, centres at 30, 32 and 50 leave 30 and 50.
  for (double y : heights)
    if (kept.empty() || std::abs(y - kept.back()) > t) kept.push_back(y);
  for (double r : kept) {
    std::optional<std::size_t> best;
    double best_distance = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // A box with no entry in the enabled list counts as disabled. When a whole line has no
      // enabled box, the outer loop goes on to the next line.
      if (i >= enabled.size() || !enabled[i] || std::abs(centre_y(boxes[i]) - r) > t) continue;
      const double distance = std::abs(centre_x(boxes[i]) - cx);
      // The strict comparison lets the earlier box win when two are equally near.
      if (!best || distance < best_distance) {
        best = i;
        best_distance = distance;
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

}  // namespace plv_pptx_ui::popup_model
