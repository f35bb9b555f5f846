/*
 * Builds the JSON answers for a workbook summary, a range, one cell, selection statistics, the
 * undo history and the command list. Except for the command list, a handler needs an active
 * document and returns an error without one. Range and cell reads settle the sheet first and the
 * address second, because the address may itself carry the sheet name. Both turn values into JSON
 * through value_json, and helpers in the unnamed namespace render styles, comments, links and
 * history labels. The workbook summary leaves tables and charts to two hooks that add their keys
 * to each sheet's object.
 */
#include "cmd/inspect/inspect.h"

#include <algorithm>
#include <cmath>

#include "cellwright_engine/display.h"
#include "cmd/params.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::inspect {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::value::Value;

namespace {

// Largest number of cells one read may return. The limit itself is allowed: 1000 rows by 1000
// columns pass, 1001 by 1000 are refused.
constexpr std::uint64_t kReadLimit = 1000000;

Json opt_text(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// The colour is resolved against the workbook's theme, so the same stored colour can give another
// hex text under another theme. A colour for which hex gives nothing becomes null.
Json color_json(const cellwright_model::style::Color& c, const Workbook& wb) {
  return opt_text(c.hex(wb.theme));
}

// The style form of a cell as the workbook format writes a style record.
Json style_json(const cellwright_model::style::Style& s, const Workbook& wb) {
  using cellwright_model::style::name_of;
  Json font = Json::object();
  font["name"] = s.font.name;
  font["size"] = static_cast<double>(s.font.size);
  font["bold"] = s.font.bold;
  font["italic"] = s.font.italic;
  font["underline"] = std::string(name_of(s.font.underline));
  font["strike"] = s.font.strike;
  font["color"] = color_json(s.font.color, wb);
  font["vert"] = std::string(name_of(s.font.vert));
  Json fill = Json::object();
  fill["pattern"] = std::string(name_of(s.fill.pattern));
  fill["fg"] = color_json(s.fill.fg, wb);
  fill["bg"] = color_json(s.fill.bg, wb);
  Json borders = Json::object();
  // All six border lines share this shape, so a key added here appears on the four edges and both
  // diagonals alike.
  const auto line = [&](const cellwright_model::style::BorderLine& b) {
    Json o = Json::object();
    o["style"] = std::string(name_of(b.style));
    o["color"] = color_json(b.color, wb);
    return o;
  };
  borders["left"] = line(s.borders.left);
  borders["right"] = line(s.borders.right);
  borders["top"] = line(s.borders.top);
  borders["bottom"] = line(s.borders.bottom);
  borders["diag_down"] = line(s.borders.diag_down);
  borders["diag_up"] = line(s.borders.diag_up);
  Json align = Json::object();
  align["h"] = std::string(name_of(s.align.h));
  align["v"] = std::string(name_of(s.align.v));
  align["wrap"] = s.align.wrap;
  align["shrink"] = s.align.shrink;
  align["indent"] = s.align.indent;
  align["rotation"] = s.align.rotation;
  Json prot = Json::object();
  prot["locked"] = s.protection.locked;
  prot["hidden"] = s.protection.hidden;
  Json out = Json::object();
  out["font"] = std::move(font);
  out["fill"] = std::move(fill);
  out["borders"] = std::move(borders);
  out["align"] = std::move(align);
  out["num_fmt"] = s.num_fmt.text();
  out["protection"] = std::move(prot);
  return out;
}

Json comment_json(const cellwright_model::features::Comment& c) {
  Json o = Json::object();
  o["author"] = c.author;
  o["text"] = c.text;
  Json replies = Json::array();
  // Replies keep their stored order; each is a pair of author and text.
  for (const auto& [a, t] : c.replies) {
    Json r = Json::object();
    r["author"] = a;
    r["text"] = t;
    replies.push_back(std::move(r));
  }
  o["replies"] = std::move(replies);
  o["threaded"] = c.threaded;
  o["resolved"] = c.resolved;
  o["visible"] = c.visible;
  // Unlike the other keys, this one is left out when empty, so a client must test for it.
  if (!c.dates.empty()) o["dates"] = c.dates;
  return o;
}

Json hyperlink_json(const cellwright_model::features::Hyperlink& h) {
  Json o = Json::object();
  o["target"] = h.target;
  o["tooltip"] = opt_text(h.tooltip);
  o["external"] = h.external;
  return o;
}

// Gives the "type" text of cell_get. These strings are part of the answer clients read, so
// renaming one changes the command's output. The return after the switch covers a kind outside the
// listed ones.
const char* kind_name(const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty:
      return "empty";
    case cellwright_core::value::Kind::Number:
      return "number";
    case cellwright_core::value::Kind::Text:
      return "text";
    case cellwright_core::value::Kind::Bool:
      return "boolean";
    case cellwright_core::value::Kind::Error:
      return "error";
    case cellwright_core::value::Kind::Array:
      return "array";
  }
  return "empty";
}

const char* visibility_name(cellwright_model::sheet::Visibility v) {
  switch (v) {
    case cellwright_model::sheet::Visibility::Visible:
      return "Visible";
    case cellwright_model::sheet::Visibility::Hidden:
      return "Hidden";
    case cellwright_model::sheet::Visibility::VeryHidden:
      return "VeryHidden";
  }
  return "Visible";
}

// Walks the stack from its back, so the last entry comes first, and stops once the output holds
// `limit` labels. With 25 entries and a limit of 20, entries 24 down to 5 are listed and the
// oldest positions, 4 to 0, are dropped.
Json labels(const std::vector<HistoryEntry>& stack, std::size_t limit) {
  Json out = Json::array();
  for (auto it = stack.rbegin(); it != stack.rend() && out.size() < limit; ++it)
    out.push_back(it->label);
  return out;
}

}  // namespace

// Maps a value to plain JSON, calling itself for the elements of an array. Errors become an object
// with an "error" key, so a client can tell a real error from a text cell that holds the same
// characters. Empty becomes null.
Json value_json(const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty:
      return Json(nullptr);
    case cellwright_core::value::Kind::Number:
      // JSON has no form for infinity or NaN, so such a number is given as null and looks the same
      // as an empty value.
      return std::isfinite(v.as_number()) ? Json(v.as_number()) : Json(nullptr);
    case cellwright_core::value::Kind::Text:
      return Json(std::string(v.as_text()));
    case cellwright_core::value::Kind::Bool:
      return Json(v.as_bool());
    case cellwright_core::value::Kind::Error: {
      Json o = Json::object();
      o["error"] = std::string(v.as_error().as_str());
      return o;
    }
    case cellwright_core::value::Kind::Array: {
      const auto& a = v.as_array();
      Json rows = Json::array();
      for (std::size_t r = 0; r < a.rows; ++r) {
        Json row = Json::array();
        for (std::size_t c = 0; c < a.cols; ++c) {
          // Array data is stored row after row: with 3 columns, row 1 and column 2 is element 1 *
          // 3 + 2 = 5.
          const std::size_t i = r * a.cols + c;
          // If the data is shorter than rows times columns, the missing places are filled with
          // null, which keeps the result rectangular and the index within bounds.
          row.push_back(i < a.data.size() ? value_json(a.data[i]) : Json(nullptr));
        }
        rows.push_back(std::move(row));
      }
      return rows;
    }
  }
  return Json(nullptr);
}

// Returns a block of cells as rows of values, formulas or display texts. The range comes from the
// parameters or, failing that, from the sheet's used range; it is then clipped, measured against
// the limit and walked row by row.
Result read(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return std::get<EngineError>(sheet_r);
  // No null check is needed here: target_sheet has already failed if there was no active document.
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const Sheet* sheet = wb.sheet(std::get<std::size_t>(sheet_r));
  if (sheet == nullptr) return EngineError::no_workbook();
  const auto used = sheet->used_range();
  RangeRef range;
  // Only a string counts as a range. Another type is noted as a parameter fault by str_param, and
  // the read goes on with the used range. Of a list such as "A1:B2,D4" only the first piece,
  // A1:B2, is read.
  if (str_param(params, "range")) {
    auto r = target_range(session, params);
    if (failed(r)) return std::get<EngineError>(r);
    range = std::get<RangeRef>(r);
  } else {
    // A sheet without a used range gives an empty list and a null range, not an error. This early
    // answer has no "sheet" key.
    if (!used) {
      Json out = Json::object();
      out["range"] = nullptr;
      out["values"] = Json::array();
      return out;
    }
    range = *used;
  }
  // Whole columns or rows are cut down to the used range before the size check, which they could
  // otherwise fail on mostly empty cells. With B2:D10 in use, "A:C" becomes B2:C10. If the two
  // don't meet, only the first cell of the request is read. On a sheet with nothing in use the
  // range stays whole and faces the limit as it is.
  if ((range.is_whole_cols() || range.is_whole_rows()) && used) {
    auto meet = range.intersection(*used);
    range = meet ? *meet : RangeRef::single(range.start);
  }
  // Both ends are inclusive, hence the + 1: rows 3 to 5 are 3 rows. Widening to 64 bits first
  // keeps the addition and the product below from wrapping and slipping under the limit.
  const std::uint64_t rows = std::uint64_t{range.end.row} - range.start.row + 1;
  const std::uint64_t cols = std::uint64_t{range.end.col} - range.start.col + 1;
  if (rows * cols > kReadLimit) {
    return bad("sheet.read",
               std::string_view("range larger than 1,000,000 cells; read it in parts"));
  }
  // Only the JSON value true switches this on; the string "true" does not. The object and key
  // tests come first because the parameters may be absent and a const lookup needs an existing
  // key.
  const bool formulas =
      params.is_object() && params.contains("formulas") && params["formulas"] == Json(true);
  const bool formatted =
      params.is_object() && params.contains("formatted") && params["formatted"] == Json(true);
  Json values = Json::array();
  // Both loops test for the end after handling a cell, not in the loop header, so a range ending
  // at the largest index stops before the counter could wrap. This relies on the start not lying
  // past the end.
  for (std::uint32_t r = range.start.row;; ++r) {
    Json row = Json::array();
    for (std::uint32_t c = range.start.col;; ++c) {
      const auto* cell = sheet->cells.get(r, c);
      // Formulas take precedence over formatted text. With both flags set, a formula cell gives
      // its formula and the other cells their display text. A hidden formula is skipped here and
      // falls through to the display text or the value, so its text is not disclosed.
      if (formulas && cell != nullptr && cell->formula &&
          !display::formula_hidden(wb, *sheet, r, c)) {
        row.push_back("=" + cell->formula->text());
      } else if (formatted) {
        row.push_back(display::cell_text(wb, *sheet, r, c));
      } else {
        const Value* v = sheet->value_ref(r, c);
        row.push_back(v != nullptr ? value_json(*v) : Json(nullptr));
      }
      if (c == range.end.col) break;
    }
    values.push_back(std::move(row));
    if (r == range.end.row) break;
  }
  Json out = Json::object();
  out["range"] = range.a1();
  out["sheet"] = sheet->name;
  out["values"] = std::move(values);
  return out;
}

// Describes one cell in full. The sheet is settled first and handed to the address parser, which
// refuses an address naming another sheet: "sheet" set to one sheet and "cell" prefixed with
// another is an error.
Result cell_get(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return std::get<EngineError>(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto cell_r = cell_param_on(session, params, "cell", si);
  if (failed(cell_r)) return std::get<EngineError>(cell_r);
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const Sheet* sheet = wb.sheet(si);
  if (sheet == nullptr) return EngineError::no_workbook();
  // Without a "cell" parameter the address of the active cell is used, on the sheet chosen above,
  // even when that is not the active sheet.
  const CellRef at = std::get<std::optional<CellRef>>(cell_r).value_or(doc->selection.active);
  const Value v = sheet->value(at.row, at.col);
  const auto* stored = sheet->cells.get(at.row, at.col);
  const bool hidden = display::formula_hidden(wb, *sheet, at.row, at.col);
  const auto pic = sheet->cell_pictures.find(at);
  Json out = Json::object();
  out["cell"] = at.a1();
  out["value"] = value_json(v);
  // A picture in the cell overrides the kind of the value, so "type" can be "picture" while
  // "value" still shows what is stored.
  out["type"] = pic != sheet->cell_pictures.end() ? "picture" : kind_name(v);
  // Null stands both for no formula and for a hidden one; a client can't tell the two apart from
  // this key.
  out["formula"] = stored != nullptr && stored->formula && !hidden
                       ? Json("=" + stored->formula->text())
                       : Json(nullptr);
  const std::string text = display::cell_text(wb, *sheet, at.row, at.col);
  out["text"] = text;
  // The input text of a formula cell could reveal the formula, so a hidden one gets its display
  // text here instead. Keep this in step with the test on "formula" above.
  out["input"] = hidden ? text : sheet->input_text(at.row, at.col);
  if (pic != sheet->cell_pictures.end()) {
    Json p = Json::object();
    p["mime"] = pic->second->mime;
    p["alt"] = pic->second->alt;
    p["bytes"] = pic->second->data.size();
    out["picture"] = std::move(p);
  } else {
    out["picture"] = nullptr;
  }
  out["spilledFrom"] = nullptr;
  // Looks for another cell's spill area that covers this one. The anchor is passed over because it
  // reports its own area under "spill". With A1 spilling over A1:A3, A2 gives spilledFrom "A1" and
  // a null spill, while A1 gives a null spilledFrom and spill "A1:A3".
  for (const auto& [anchor, area] : sheet->spill_ranges) {
    if (anchor != at && area.contains(at)) {
      out["spilledFrom"] = anchor.a1();
      break;
    }
  }
  auto own = sheet->spill_ranges.find(at);
  out["spill"] = own != sheet->spill_ranges.end() ? Json(own->second.a1()) : Json(nullptr);
  out["style"] = style_json(wb.styles.get(sheet->style_id(at.row, at.col)), wb);
  const auto* merge = sheet->merge_at(at.row, at.col);
  out["merge"] = merge != nullptr ? Json(merge->a1()) : Json(nullptr);
  auto com = sheet->comments.find(at);
  out["comment"] = com != sheet->comments.end() ? comment_json(com->second) : Json(nullptr);
  auto link = sheet->hyperlinks.find(at);
  out["hyperlink"] = link != sheet->hyperlinks.end() ? hyperlink_json(link->second) : Json(nullptr);
  return out;
}

// Summarises the active workbook. Most features appear as counts or addresses, not contents, so a
// client can look here first and then fetch cells with read or cell_get.
Result inspect(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  Json sheets = Json::array();
  for (const auto& sp : wb.sheets) {
    const Sheet& s = *sp;
    Json o = Json::object();
    o["name"] = s.name;
    o["visibility"] = visibility_name(s.visibility);
    const auto used = s.used_range();
    o["usedRange"] = used ? Json(used->a1()) : Json(nullptr);
    o["cells"] = s.cells.len();
    if (s.freeze) {
      Json f = Json::array();
      f.push_back(s.freeze->row);
      f.push_back(s.freeze->col);
      o["freeze"] = std::move(f);
    } else {
      o["freeze"] = nullptr;
    }
    Json merges = Json::array();
    for (const auto& m : s.merges) merges.push_back(m.a1());
    o["merges"] = std::move(merges);
    // The hooks write straight into this sheet's object, so they must run before it is moved into
    // the list, and their keys must not clash with those set here.
    summarize_tables(wb, s, o);
    summarize_charts(wb, s, o);
    o["images"] = s.images.size();
    o["shapes"] = s.shapes.size();
    o["conditionalFormats"] = s.cond_formats.size();
    o["validations"] = s.validations.size();
    o["comments"] = s.comments.size();
    o["autofilter"] = s.autofilter ? Json(s.autofilter->range.a1()) : Json(nullptr);
    o["protected"] = s.protection.has_value();
    o["tabColor"] = s.tab_color ? opt_text(s.tab_color->hex(wb.theme)) : Json(nullptr);
    o["zoom"] = s.zoom;
    sheets.push_back(std::move(o));
  }
  Json names = Json::array();
  for (const auto& n : wb.names) {
    Json o = Json::object();
    o["name"] = n.name;
    // Gives the formula exactly one form for clients, with a leading "=": a stored "Data!A1"
    // becomes "=Data!A1", and one that already starts with "=" is left alone.
    o["refersTo"] = (!n.formula.empty() && n.formula[0] == '=') ? n.formula : "=" + n.formula;
    o["scope"] = n.scope ? Json(*n.scope) : Json(nullptr);
    names.push_back(std::move(o));
  }
  Json out = Json::object();
  out["title"] = doc->display_title();
  out["path"] = doc->path ? Json(cmd::Json::parse(dump(Json(doc->path->string())))) : Json(nullptr);
  out["dirty"] = doc->modified();
  out["activeSheet"] = wb.active_sheet;
  out["sheets"] = std::move(sheets);
  out["selection"] = doc->selection.a1();
  out["activeCell"] = doc->selection.active.a1();
  out["names"] = std::move(names);
  out["calcMode"] = std::string(cellwright_model::workbook::calc_mode_name(wb.calc.mode));
  // The summary carries at most 20 labels from each stack; the history command returns them all.
  out["undo"] = labels(doc->undo, 20);
  out["redo"] = labels(doc->redo, 20);
  out["theme"] = wb.theme.name;
  out["mode"] = std::string(mode_name(session.mode));
  return out;
}

// Works on the active sheet and the current selection alone and ignores its parameters. The
// average is null when the statistics have none to give.
Result sel_stats(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();
  const auto s = display::stats(*sheet, doc->selection.ranges);
  Json out = Json::object();
  out["count"] = s.count;
  out["numeric"] = s.numeric;
  out["sum"] = s.sum;
  out["min"] = s.min;
  out["max"] = s.max;
  out["average"] = s.average ? Json(*s.average) : Json(nullptr);
  return out;
}

// Passing each stack's own size as the limit lifts the cap that the workbook summary applies.
Result history(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  Json out = Json::object();
  out["undo"] = labels(doc->undo, doc->undo.size());
  out["redo"] = labels(doc->redo, doc->redo.size());
  return out;
}

// Lists commands in table order, optionally narrowed by "search". It needs no document, so it also
// works before a workbook is open.
Result list_commands(Session& session, const Json& params) {
  const auto search = str_param(params, "search");
  const std::string needle = search ? plv_base::ascii::lower(*search) : std::string();
  Json out = Json::array();
  for (const auto& spec : cmd::specs()) {
    // A command is kept if its id or its label contains the search text, ignoring the case of
    // ASCII letters. An empty search is found in every string and so filters nothing.
    if (search && plv_base::ascii::lower(spec.id).find(needle) == std::string::npos &&
        plv_base::ascii::lower(spec.label).find(needle) == std::string::npos) {
      continue;
    }
    out.push_back(Json::parse(spec.info(session).json()));
  }
  return out;
}

}  // namespace cellwright_engine::cmd::inspect
