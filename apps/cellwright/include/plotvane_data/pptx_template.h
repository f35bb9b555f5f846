#pragma once
// The sheet template applied to the data sheet's workbook: the looks of the chart's cells
// painted into their styles, the shading the grid view draws, the refusal of edits to the
// cells the chart's layout fixes, and the fills and conditional formats that travel with the
// chart. One template per shown chart.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_model/workbook.h"
#include "cellwright_ui/tk.h"
#include "plv_pptx_sheet_link/formulas.h"
#include "plv_pptx_sheet_link/template.h"

namespace plotvane_data::pptx_template {

using plv_pptx_sheet_link::formulas::Formatting;
using plv_pptx_sheet_link::formulas::Rows;
using plv_pptx_sheet_link::sheet_template::Caption;
using plv_pptx_sheet_link::sheet_template::Cell;
using plv_pptx_sheet_link::sheet_template::Look;

// What the grid view draws for one cell.
struct Shade {
  std::optional<cellwright_ui::tk::Color> fill;      // translucent, over white
  std::optional<cellwright_ui::tk::Color> row_line;  // opaque
  std::optional<cellwright_ui::tk::Color> col_line;
  std::vector<Caption> captions;
};
using ShadeFn = std::function<Shade(std::uint32_t row, std::uint32_t col)>;

// The look's text colour, bold and italic into the cell's style in the first sheet; the
// fill, borders and the rest stay.
void paint(cellwright_model::workbook::Workbook& wb, std::uint32_t row, std::uint32_t col,
           const Look& look);

class Template {
 public:
  static Template apply(cellwright_model::workbook::Workbook& wb, std::string chart_type,
                        bool transposed, const Rows& rows);
  ShadeFn shade() const;
  // True when the edit must be refused: a locked cell changed, or one that was empty filled.
  bool after_edit(cellwright_model::workbook::Workbook& wb, const Rows& rows);
  void set_transposed(cellwright_model::workbook::Workbook& wb, const Rows& rows, bool transposed);
  bool transposed() const { return *transposed_; }
  const std::string& chart_type() const { return chart_type_; }

 private:
  using Key = std::pair<std::uint32_t, std::uint32_t>;
  struct HoldsText {
    std::mutex lock;
    std::map<Key, bool> flags;
  };
  std::string chart_type_;
  // Shared with the shading function: a turn of the data or an edit shows at the next frame.
  std::shared_ptr<std::atomic<bool>> transposed_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<HoldsText> holds_text_ = std::make_shared<HoldsText>();
  std::map<Key, Cell> locked_;
};

// Solid RGB fills inside the data and the conditional formats that lie wholly inside it.
Formatting read_formatting(const cellwright_model::workbook::Workbook& wb, const Rows& rows);
void load_formatting(cellwright_model::workbook::Workbook& wb, const Formatting& formatting);

}  // namespace plotvane_data::pptx_template
