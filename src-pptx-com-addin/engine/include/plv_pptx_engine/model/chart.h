// The layout engine's model of one chart: a copy of the chart document plus
// what every later layout step needs decoded from it once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/model/scatter.h"

namespace plv_pptx_engine::model {

// How the series of one category combine.
enum class Stacking {
  Stacked,    // series stack on each other
  Clustered,  // side by side, or separate lines or points
  Percent,    // stacks normalised to 100
  Waterfall,  // running totals
};

// The split of a combination (or line) chart into bar and line series; every
// list has one entry per series row.
struct Combo {
  std::vector<bool> is_line;
  std::vector<bool> secondary;
  // A line series' cells as read (nullopt where blank); empty for bars.
  std::vector<std::vector<std::optional<double>>> line_values;
};

// A column's (start, end) along the width axis, as fractions of it.
using ColumnSpan = std::pair<double, double>;

// The chart document a model reads. A model made for one layout run borrows
// the caller's document, which outlives the run: copying a whole document
// (and freeing the copy) was a tenth of a small chart's layout. A copy of the
// model, or a write through it, owns a document of its own, so no model kept
// beyond the run can point at a document that is gone.
class Document {
 public:
  Document() = default;
  Document(plv_json::Value value)
      : own_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Document borrowing(const plv_json::Value& value) {
    Document d;
    d.borrowed_ = &value;
    return d;
  }
  Document(const Document& other) : own_(other.get()) {}
  Document& operator=(const Document& other) {
    if (this != &other) {
      own_ = other.get();
      borrowed_ = nullptr;
    }
    return *this;
  }
  // A move keeps borrowing: it stays within the run that borrowed.
  Document(Document&& other) noexcept = default;
  Document& operator=(Document&& other) noexcept = default;
  Document& operator=(plv_json::Value value) {
    own_ = std::move(value);
    borrowed_ = nullptr;
    return *this;
  }

  const plv_json::Value& get() const { return borrowed_ != nullptr ? *borrowed_ : own_; }
  operator const plv_json::Value&() const { return get(); }  // NOLINT(google-explicit-constructor)
  // The document to write to; a borrowed one is copied first.
  plv_json::Value& edit() {
    if (borrowed_ != nullptr) {
      own_ = *borrowed_;
      borrowed_ = nullptr;
    }
    return own_;
  }

  template <typename K>
  const plv_json::Value& operator[](const K& key) const {
    return get()[key];
  }
  template <typename K>
  plv_json::Value& operator[](const K& key) {
    return edit()[key];
  }
  bool is_object() const { return get().is_object(); }
  bool is_null() const { return get().is_null(); }

 private:
  plv_json::Value own_;
  const plv_json::Value* borrowed_ = nullptr;
};

struct Chart {
  Document document;                                // the whole chart document
  std::vector<std::string> categories;              // header cells after the label cell
  std::vector<std::vector<double>> values;          // per series, per category; blank is 0
  std::vector<std::vector<bool>> blanks;            // same shape, true where blank
  std::optional<std::vector<double>> mekko_widths;  // barMekko only
  std::optional<Combo> combo;                       // "combo" and "line" only
  std::optional<model::Scatter> scatter;            // "scatter" only
  double canvas_width = 0;
  double canvas_height = 0;
  double bar_padding = 0.3;
  std::optional<double> secondary_interval;   // set by the secondary re-tick
  std::optional<double> series_label_column;  // set by the layout entry
  bool horizontal = false;
  bool reverse_series = false;
  bool mekko = false;
  bool line_like = false;
  bool area = false;
  bool pie = false;
  Stacking stacking = Stacking::Clustered;

  // The legend's dock slot; nullopt when no legend is shown.
  std::optional<std::string> legend_pos() const;
  // The margin kept at the canvas edge, in pixels.
  double canvas_edge() const;
  // Axis objects inside `document` (a shared JSON null when the side is absent).
  const plv_json::Value& domain_axis() const;
  const plv_json::Value& primary_axis() const;
  // The secondary value axis when a series is drawn against it, else nullptr.
  const plv_json::Value* secondary_axis() const;
  // The chart's base font size in points.
  double base_font_pt() const;
  bool total_shown(std::size_t column) const;
  bool bar_total_shown(std::size_t column, std::size_t series) const;
  // `annotations.totals` (JSON null when absent).
  const plv_json::Value& totals() const;
  // Each category's centre as a fraction of the category axis.
  std::vector<double> centre_fractions() const;
  // Category indices in drawing order.
  std::vector<std::size_t> render_order() const;
  // Each category's span along the width axis, by category index; nullopt
  // for charts without variable widths.
  std::optional<std::vector<ColumnSpan>> mekko_columns() const;
  // Series indices that take a place in each cluster, in order.
  std::vector<std::size_t> cluster_series() const;
};

// Which totals a chart shows (the rule of Chart::total_shown and
// Chart::bar_total_shown), its settings read once for the many columns of
// one pass. `chart` must outlive it.
class TotalsShown {
 public:
  explicit TotalsShown(const Chart& chart);
  bool column(std::size_t column) const;
  bool bar(std::size_t column, std::size_t series) const;

 private:
  const plv_json::Value* all_;
  const plv_json::Value* overrides_;  // nullptr when no total is overridden
  const plv_json::Value* visible_;
  bool pie_;
};

// Whether `column` stands among `spans` (Chart::mekko_columns) as a column
// of no width, as a bar Mekko draws a width of 0 or below: nothing of it is
// drawn, neither its label nor its total, which would stand on the
// neighbouring column's place and share its label's id.
bool widthless(const std::optional<std::vector<ColumnSpan>>& spans, std::size_t column);

// Loads a chart document; nullopt when this engine does not draw it (the
// caller then refuses with document::not_drawn_message), also for a grid of
// more than 2^24 value cells (series rows times categories).
std::optional<Chart> load_chart(const plv_json::Value& document);
// The same model borrowing `document`, which must outlive it (copies of the
// model own their own document).
std::optional<Chart> load_chart_borrowing(const plv_json::Value& document);

}  // namespace plv_pptx_engine::model
