#pragma once
// Extended chart parts (histogram, waterfall, funnel, treemap, sunburst, box and whisker):
// a "cx:chartSpace" whose ranges are formulas naming hidden "_xlchart.v1.{}" defined names,
// with its fixed chart style and colour style parts; and the reader that turns such a part
// back into a sheet chart record.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_model/features.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/dropped.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::chartex {

// The part text; every data formula is appended to `formulas`, the package's list of hidden
// defined names, in the order the part numbers them.
std::string write_chartex(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                          const cellwright_model::features::Chart& chart,
                          std::vector<std::string>& formulas);
std::string style_xml();
std::string colors_xml();

// The sheet and cells of a text that is one reference; none for anything else or a sheet the
// workbook lacks.
std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> ref_range(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet, std::string_view text);
// `<cx:f>` naming the next hidden name, which `text` is appended to `formulas` for.
std::string f_xml(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                  std::string_view text, std::vector<std::string>& formulas);
std::string fill_xml(std::string_view colour, bool outline);
// A dimension's "f" formula in the program's spelling; none without one.
std::optional<std::string> formula(const xml::El& el);

// The chart of an extended chart part's root; none when it holds no plot of a supported
// layout.
std::optional<cellwright_model::features::Chart> read_chartex(const xml::El& root);
// The points an extended chart part cached for each series read_chartex keeps, in its order,
// as array constants: of its values, its categories and its name (none where the part caches
// none). A range whose cells cannot be followed draws these.
struct CachedSeries {
  std::optional<std::string> values;
  std::optional<std::string> categories;
  std::optional<std::string> name;
};
std::vector<CachedSeries> cached_points(const xml::El& root);

// What the part shows beyond the record read from it, which a save writes with the kind's own
// layout and labels of values: the Pareto line of a histogram, bins of a width or number of
// their own or with overflow and underflow bins, waterfall points set as totals, a box and
// whisker series' mean, points or quartiles shown otherwise, and labels naming categories or
// series.
DroppedObjects unkept_elements(const xml::El& root);

}  // namespace cellwright_xlsx::chartex
