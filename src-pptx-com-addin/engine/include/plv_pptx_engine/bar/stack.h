// The stack of items along one side of the plot: titles, legend, axis labels,
// paddings. Each side is one stack; the depth of the side is its total.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_engine::bar {

// One pushed item. An absent item keeps its place in the list with size 0.
struct StackItem {
  std::string name;
  double size = 0;
  bool present = false;
};

// Where an item sits, measured from the side's canvas edge: `start` is its
// outer boundary, `end` its inner one (toward the plot).
struct Span {
  double start = 0;
  double end = 0;
  double size = 0;

  friend bool operator==(const Span&, const Span&) = default;
};

// An entry that already knows its span, as the solver's seed stacks do.
struct SpanEntry {
  std::string name;
  double start = 0;
  double end = 0;
  double size = 0;
};

struct Stack {
  std::vector<StackItem> items;                    // push order, absent and repeated names included
  double total = 0;                                // sum of the item sizes
  std::map<std::string, Span, std::less<>> spans;  // one per distinct name, byte order

  // The span of `name`, or (0, 0, 0) when nothing of that name was pushed.
  Span get(std::string_view name) const;
};

// Lays the items end to end from the canvas edge inward. A name pushed twice
// keeps the later span while both items stay in the list.
Stack stacked(const std::vector<StackItem>& items);

// A stack whose spans and total are given as they are; every entry becomes a
// present item of its given size.
Stack hack(const std::vector<SpanEntry>& entries, double total);

}  // namespace plv_pptx_engine::bar
