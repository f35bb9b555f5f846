#pragma once
// JSON forms of the shared spreadsheet types: cell values ({"t", "v"}), error codes, arrays
// ({"rows", "cols", "data"}), cell addresses ({"row", "col"}), ranges ({"start", "end"}) and
// the date system. Each writer writes the one form; each reader takes every form the format
// allows and fails with the reader's message and position.

#include "cellwright_core/cell_error.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_core/date_system.h"
#include "cellwright_core/json.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"

namespace cellwright_core::json {

// A number that is not finite has no JSON form: it is written as the #NUM! error, the value
// the sheet shows for it, so that the file reads back. Arrays are written with exactly
// rows times cols elements (missing ones as Empty).
void write(Writer& w, const value::Value& v);
void write(Writer& w, value::CellError e);
void write(Writer& w, const value::Array& a);
void write(Writer& w, addr::CellRef c);
void write(Writer& w, const addr::RangeRef& r);
void write(Writer& w, date::DateSystem d);

// The object form with "t" and "v" in either order, or [tag, content].
bool read(Reader& r, value::Value& out);
bool read(Reader& r, value::CellError& out);
// "data" must hold rows times cols values; 0 rows or columns are accepted.
bool read(Reader& r, value::Array& out);
bool read(Reader& r, addr::CellRef& out);
bool read(Reader& r, addr::RangeRef& out);
bool read(Reader& r, date::DateSystem& out);

// Whole-text helpers for a single value (trailing text refused).
std::string to_text(const value::Value& v);
bool from_text(std::string_view text, value::Value& out, Error* error = nullptr);

}  // namespace cellwright_core::json
