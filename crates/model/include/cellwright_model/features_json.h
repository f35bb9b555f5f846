#pragma once
// JSON forms of the sheet-feature records, the password hash and the maps keyed by A1
// address. Each writer writes the record's keys in declaration order; each reader takes the
// object form (keys in any order, unknown keys skipped) or the array form of the values.

#include <map>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/json.h"
#include "cellwright_model/features.h"
#include "cellwright_model/password.h"

namespace cellwright_model::password {
// {"Legacy": n} or {"Iterated": {"algorithm", "hash", "salt", "spin_count"}}.
void write(cellwright_core::json::Writer& w, const PasswordHash& h);
bool read(cellwright_core::json::Reader& r, PasswordHash& out);
}  // namespace cellwright_model::password

namespace cellwright_model::features {

using cellwright_core::json::Reader;
using cellwright_core::json::Writer;

#define CW_FEATURE_JSON(T)             \
  void write(Writer& w, const T& rec); \
  bool read(Reader& r, T& out);
CW_FEATURE_JSON(LineInfo)
CW_FEATURE_JSON(CfOperator)
CW_FEATURE_JSON(CfValueKind)
CW_FEATURE_JSON(CfRule)
CW_FEATURE_JSON(CondFormat)
CW_FEATURE_JSON(ValidationKind)
CW_FEATURE_JSON(ErrorStyle)
CW_FEATURE_JSON(Validation)
CW_FEATURE_JSON(FilterCriterion)
CW_FEATURE_JSON(AutoFilter)
CW_FEATURE_JSON(TotalsFn)
CW_FEATURE_JSON(XmlColumnPr)
CW_FEATURE_JSON(TableColumn)
CW_FEATURE_JSON(Table)
CW_FEATURE_JSON(AnchorMode)
CW_FEATURE_JSON(Anchor)
CW_FEATURE_JSON(ShapeKind)
CW_FEATURE_JSON(ShapeFormat)
CW_FEATURE_JSON(Shape)
CW_FEATURE_JSON(Image)
CW_FEATURE_JSON(ChartKind)
CW_FEATURE_JSON(LegendPos)
CW_FEATURE_JSON(LineDash)
CW_FEATURE_JSON(TrendlineKind)
CW_FEATURE_JSON(Trendline)
CW_FEATURE_JSON(Series)
CW_FEATURE_JSON(Chart)
CW_FEATURE_JSON(SparklineKind)
CW_FEATURE_JSON(Sparkline)
CW_FEATURE_JSON(Slicer)
CW_FEATURE_JSON(PivotField)
CW_FEATURE_JSON(PivotValue)
CW_FEATURE_JSON(PivotFilter)
CW_FEATURE_JSON(PivotCalcField)
CW_FEATURE_JSON(PivotFieldForm)
CW_FEATURE_JSON(PivotForm)
CW_FEATURE_JSON(PivotTable)
CW_FEATURE_JSON(Comment)
CW_FEATURE_JSON(Hyperlink)
CW_FEATURE_JSON(SheetProtection)
CW_FEATURE_JSON(EditRange)
CW_FEATURE_JSON(Orientation)
CW_FEATURE_JSON(PrintErrors)
CW_FEATURE_JSON(PrintComments)
CW_FEATURE_JSON(PrintSettings)
#undef CW_FEATURE_JSON

// A criteria list: [[column offset, criterion], ...].
void write(Writer& w, const Criteria& c);
bool read(Reader& r, Criteria& out);

// Names the inspection and commands report: "Line", "TextBox", "Polynomial(2)".
std::string_view name(ChartKind k);
std::string_view name(ShapeKind k);
std::string_view name(LegendPos p);
std::string_view name(ValidationKind k);
std::string_view name(ErrorStyle e);
std::string text(const TrendlineKind& k);

}  // namespace cellwright_model::features

namespace cellwright_model::cellmap {

using cellwright_core::addr::CellRef;

// An object keyed by A1 address, written in cell order. Reading places the entries in the byte
// order of their keys, so of two keys for one cell the one that sorts later wins; a key that is
// not one cell address fails with "invalid cell reference `{}`".
void write(cellwright_core::json::Writer& w, const std::map<CellRef, features::Comment>& m);
void write(cellwright_core::json::Writer& w, const std::map<CellRef, features::Hyperlink>& m);
bool read(cellwright_core::json::Reader& r, std::map<CellRef, features::Comment>& out);
bool read(cellwright_core::json::Reader& r, std::map<CellRef, features::Hyperlink>& out);

}  // namespace cellwright_model::cellmap
