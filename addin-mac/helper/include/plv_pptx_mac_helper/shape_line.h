// The "S" line of one planned shape, the form in which shapes travel to the
// add-in's VBA and into plan mode's shapes.tsv.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_ui/plan.h"

namespace plv_pptx_mac_helper::chart {

std::string shape_line(const plv_pptx_ui::plan::ShapeSpec& spec);
// The same line appended to `out`, for writers of a whole plan's lines.
void append_shape_line(std::string& out, const plv_pptx_ui::plan::ShapeSpec& spec);

// The (name, shape line) pairs of one plan, in plan order, held in one
// text: each line followed by a line feed, and each name a view into its
// line. A large chart's plan has tens of thousands of shapes, and a full
// write sends the whole text at once, so no shape has strings of its own.
class PlanLines {
 public:
  using Pair = std::pair<std::string_view, std::string_view>;

  // Room for about `shapes` lines of `bytes` in all, ahead of `add`.
  void reserve(std::size_t shapes, std::size_t bytes);
  // Appends the line of the shape `spec`.
  void add(const plv_pptx_ui::plan::ShapeSpec& spec);
  // Appends the lines of `more`, after this plan's.
  void append(const PlanLines& more);

  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  std::string_view name(std::size_t i) const {
    return std::string_view(text_).substr(starts_[i].line + 2, starts_[i].name_size);
  }
  // The line without its line feed.
  std::string_view line(std::size_t i) const {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1].line : text_.size();
    return std::string_view(text_).substr(starts_[i].line, end - 1 - starts_[i].line);
  }
  Pair operator[](std::size_t i) const { return {name(i), line(i)}; }
  // Every line, each followed by a line feed.
  const std::string& text() const { return text_; }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Pair;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Pair;
    Iterator() = default;
    Iterator(const PlanLines* lines, std::size_t i) : lines_(lines), i_(i) {}
    Pair operator*() const { return (*lines_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++i_;
      return was;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }

   private:
    const PlanLines* lines_ = nullptr;
    std::size_t i_ = 0;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

  friend bool operator==(const PlanLines& a, const PlanLines& b) {
    return a.text_ == b.text_ && a.starts_ == b.starts_;
  }

 private:
  struct Start {
    std::size_t line = 0;       // where the line begins in the text
    std::size_t name_size = 0;  // the name's length, after "S" and a TAB
    friend bool operator==(const Start&, const Start&) = default;
  };
  std::string text_;
  std::vector<Start> starts_;
};

// The lines of a plan's shapes, in their order; a large plan's are written
// in parts side by side.
PlanLines plan_lines(const std::vector<plv_pptx_ui::plan::ShapeSpec>& specs);

// The numbers of the fields (counted from the name, 1) whose text differs
// between the shape lines of `before` and `after`, comma-separated and
// ascending; with `edited` (the shape's text is being edited in place) only
// the frame fields 3 to 6 count. Worked out from the shapes' field values, with
// each number's text compared only where the two numbers differ. None when
// the shapes are of different kinds or only one has its kind's extra
// fields: their lines are then compared as text.
std::optional<std::string> changed_fields(const plv_pptx_ui::plan::ShapeSpec& before,
                                          const plv_pptx_ui::plan::ShapeSpec& after, bool edited);

// The look of a shape as its line writes it (kind, fill, line colour, line
// width, transparency), each after a TAB.
void append_look(std::string& out, const plv_pptx_ui::plan::ShapeSpec& spec);

}  // namespace plv_pptx_mac_helper::chart
