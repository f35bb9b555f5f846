#pragma once
// JSON forms of the sheet object and of what it holds directly: the cell store with its
// 64-row bands, cells, formulas and in-cell pictures.

#include <map>
#include <memory>

#include "cellwright_core/json.h"
#include "cellwright_model/cell.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/store.h"

namespace cellwright_model::cell {
// {"value", "formula", "style"}; a formula as {"text", "array"}.
void write(cellwright_core::json::Writer& w, const Cell& c);
bool read(cellwright_core::json::Reader& r, Cell& out);
void write(cellwright_core::json::Writer& w, const CellPicture& p);
bool read(cellwright_core::json::Reader& r, CellPicture& out);
}  // namespace cellwright_model::cell

namespace cellwright_model::store {
// {"bands": {"0": {"rows": {"2": {"1": cell}}}}, "len": n}. Reading files every row under its
// own band (row / 64) and counts the cells read, whatever the text says.
void write(cellwright_core::json::Writer& w, const CellStore& s);
bool read(cellwright_core::json::Reader& r, CellStore& out);
}  // namespace cellwright_model::store

namespace cellwright_model::sheet {
// The 35 keys of the sheet object; "cell_pictures" and "edit_ranges" are left out when empty.
void write(cellwright_core::json::Writer& w, const Sheet& s);
bool read(cellwright_core::json::Reader& r, Sheet& out);

namespace picture_map {
using Map = std::map<CellRef, std::shared_ptr<const CellPicture>>;
// [[cell, picture], ...] in cell order; of two pairs for one cell the later wins.
void write(cellwright_core::json::Writer& w, const Map& m);
bool read(cellwright_core::json::Reader& r, Map& out);
}  // namespace picture_map
}  // namespace cellwright_model::sheet
