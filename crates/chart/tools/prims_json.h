#pragma once
// The primitives of a render as JSON, for golden files and for people to read: numbers to
// three decimals, colours as "#RRGGBBAA". Also the invariant every render keeps.

#include <string>
#include <vector>

#include "cellwright_chart/prim.h"
#include "cellwright_model/workbook.h"

namespace cellwright_chart::tools {

// One JSON array, one primitive a line.
std::string prims_json(const std::vector<Prim>& prims);

// The first primitive that reaches outside [0, W] × [0, H], as a text; empty when none does.
std::string outside_box(const std::vector<Prim>& prims, float W, float H);

// 0.55 × size a character, 0.6 in bold: text widths that do not depend on fonts.
class FixedMeasure final : public Measure {
 public:
  float text_width(std::string_view text, bool bold, float size) const override;
};

struct Rendered {
  std::string name;  // "{sheet index}-{chart id}-{kind}"
  float width = 0, height = 0;
  std::vector<Prim> prims;
};
// Every chart of every sheet, resolved and rendered at its anchor's size.
std::vector<Rendered> render_book(const cellwright_model::workbook::Workbook& book,
                                  const Measure& measure);

}  // namespace cellwright_chart::tools
