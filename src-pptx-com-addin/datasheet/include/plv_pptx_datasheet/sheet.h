#pragma once
// The native data sheet the add-in draws for one chart: a grid of the chart's data with
// an active cell and a selection, and the edits the user makes in it. An edit that
// changes what the chart holds gives the chart's new "seriesData"; one that only changes
// the sheet (an empty row between two categories) gives nothing, and the chart is left
// as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "plv_json/value.h"
#include "plv_pptx_datasheet/grid.h"
#include "plv_pptx_datasheet/number.h"

namespace plv_pptx_datasheet::sheet {

struct Pos {
  std::size_t row = 0;
  std::size_t col = 0;
  friend bool operator==(const Pos&, const Pos&) = default;
};

namespace edit {
struct Input {
  std::string text;
  std::size_t row = 0;
  std::size_t col = 0;
};
struct Clear {};
struct Paste {
  std::string text;
};
struct InsertRow {
  std::size_t at = 0;
};
struct InsertCol {
  std::size_t at = 0;
};
struct DeleteRow {
  std::size_t at = 0;
};
struct DeleteCol {
  std::size_t at = 0;
};
}  // namespace edit

using Edit = std::variant<edit::Input, edit::Clear, edit::Paste, edit::InsertRow, edit::InsertCol,
                          edit::DeleteRow, edit::DeleteCol>;

struct Sheet {
  grid::Grid grid;
  Pos cursor{1, 1};
  Pos anchor{1, 1};  // the selection is the rectangle between cursor and anchor
  number::Culture culture = number::Culture::DecimalPoint;

  // The chart's grid with the first value cell active.
  static Sheet make(const plv_json::Value& document, number::Culture culture);
  // Applies one edit; the new "seriesData" when the chart's data changed.
  std::optional<plv_json::Value> apply(const Edit& edit);
};

// The "seriesData" of `after` when it differs from that of `before`.
std::optional<plv_json::Value> commit_between(const grid::Grid& before, const grid::Grid& after);

// Sets "seriesData" and nothing else ("isDataTransposed" stays as it is).
void apply_to_document(plv_json::Value& document, plv_json::Value series_data);

}  // namespace plv_pptx_datasheet::sheet
