/*
 * Turns an ordered list of sized bands into spans that can be looked up by name, with offsets
 * counted from the first band.
 */
#include "plv_pptx_engine/bar/stack.h"

namespace plv_pptx_engine::bar {

Span Stack::get(std::string_view name) const {
  auto it = spans.find(name);
  // An unknown name gives a default span, so callers need not know which bands were pushed.
  if (it == spans.end()) return Span{};
  return it->second;
}

// Absent items keep their place with size 0: sizes 4, 10 (absent) and 6 give spans 0-4, 4-4 and
// 4-10, total 10.
Stack stacked(const std::vector<StackItem>& items) {
  Stack stack;
  stack.items.reserve(items.size());
  double sum = 0;
  for (const StackItem& item : items) {
    const double size = item.present ? item.size : 0.0;
    // With a repeated name the last span wins, yet each item still adds to the total.
    stack.spans.insert_or_assign(item.name, Span{sum, sum + size, size});
    sum += size;
    stack.items.push_back(StackItem{item.name, size, item.present});
  }
  stack.total = sum;
  return stack;
}

// Takes spans and total as given, with no check that they agree.
Stack hack(const std::vector<SpanEntry>& entries, double total) {
  Stack stack;
  stack.items.reserve(entries.size());
  for (const SpanEntry& entry : entries) {
    stack.items.push_back(StackItem{entry.name, entry.size, true});
    stack.spans.insert_or_assign(entry.name, Span{entry.start, entry.end, entry.size});
  }
  stack.total = total;
  return stack;
}

}  // namespace plv_pptx_engine::bar
