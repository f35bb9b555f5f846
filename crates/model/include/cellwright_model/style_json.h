#pragma once
// JSON forms of the style records: colours, fonts, fills, borders, alignment, protection,
// whole styles, the style table and the theme. Every key is written every time and every key
// is required on reading.

#include "cellwright_core/json.h"
#include "cellwright_model/color.h"
#include "cellwright_model/style.h"
#include "cellwright_model/style_table.h"
#include "cellwright_model/theme.h"

namespace cellwright_model::style {

using cellwright_core::json::Reader;
using cellwright_core::json::Writer;

// "Auto", {"Rgb": 0xRRGGBB} or {"Theme": [index, tint]}; {"Auto": null} also reads.
void write(Writer& w, const Color& c);
bool read(Reader& r, Color& out);

void write(Writer& w, const Font& f);
void write(Writer& w, const Fill& f);
void write(Writer& w, const BorderLine& b);
void write(Writer& w, const Borders& b);
void write(Writer& w, const Alignment& a);
void write(Writer& w, const Protection& p);
void write(Writer& w, const Style& s);
void write(Writer& w, const Theme& t);
// {"styles": [...]} in id order.
void write(Writer& w, const StyleTable& t);

bool read(Reader& r, Font& out);
bool read(Reader& r, Fill& out);
bool read(Reader& r, BorderLine& out);
bool read(Reader& r, Borders& out);
bool read(Reader& r, Alignment& out);
bool read(Reader& r, Protection& out);
bool read(Reader& r, Style& out);
bool read(Reader& r, Theme& out);
// The lookup index is left to StyleTable::rebuild_index.
bool read(Reader& r, StyleTable& out);

}  // namespace cellwright_model::style
