// Tables, autofilters, data validations, sparklines and protection.

#include <cmath>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>

#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/styles.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "sheet_read/features.h"

namespace cellwright_xlsx::sheet_read {

using namespace cellwright_model::features;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_model::password::PasswordHash;

// Builds the attribute name for elements that put a word before the password attributes:
// "workbook" and "hashValue" give "workbookHashValue", while an empty prefix leaves the name as it
// is.
std::string password_attr(std::string_view prefix, std::string_view name) {
  if (prefix.empty()) return std::string(name);
  std::string out(prefix);
  if (!name.empty()) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    out.push_back(c);
    out.append(name.substr(1));
  }
  return out;
}

// Tells three cases apart: nothing when the element has no password attribute, Iterated for a
// named algorithm with hash, salt and spin count, and Legacy for the old 16-bit hash in
// hexadecimal. The newer form wins when both are present.
std::optional<PasswordHash> read_password(const xml::El& el, std::string_view prefix) {
  const std::string* alg = el.attr(password_attr(prefix, "algorithmName"));
  const std::string* hash = el.attr(password_attr(prefix, "hashValue"));
  // Either attribute is enough to choose the newer form; whichever is missing stays an empty
  // string, and a missing spin count becomes 0.
  if (alg || hash) {
    cellwright_model::password::Iterated it;
    it.algorithm = alg ? *alg : std::string();
    it.hash = hash ? *hash : std::string();
    if (const std::string* salt = el.attr(password_attr(prefix, "saltValue"))) it.salt = *salt;
    it.spin_count = el.attr_u32(password_attr(prefix, "spinCount")).value_or(0);
    return PasswordHash{it};
  }
  if (const std::string* pw = el.attr(password_attr(prefix, "password"))) {
    std::string_view t = plv_base::utf8::trim_white_space(*pw);
    // One leading plus sign is accepted before the digits; a sign with nothing after it is
    // unreadable, as an empty value is.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    bool ok = !t.empty();
    std::uint32_t v = 0;
    for (char c : t) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else {
        ok = false;
        break;
      }
      v = v * 16 + static_cast<std::uint32_t>(d);
      // Testing after each digit keeps the product far inside 32 bits, however long the text is,
      // and lets leading zeros pass. "CC1A" runs through 12, 204 and 3265 to 52250 and is kept;
      // "1CC1A" goes over the limit at its fifth digit.
      if (v > 0xFFFF) {
        ok = false;
        break;
      }
    }
    if (ok) return PasswordHash{cellwright_model::password::Legacy{static_cast<std::uint16_t>(v)}};
    // Unreadable: the protection stays without a password that could open it.
    return PasswordHash{cellwright_model::password::Iterated{}};
  }
  return std::nullopt;
}

// Gives nothing only when the range is missing or unreadable. A column whose criterion cannot be
// read is left out alone, so the filter and its other columns survive. The column number is stored
// as the file has it, counted from the filter's first column.
std::optional<AutoFilter> read_autofilter(read::Ctx& ctx, const xml::El& el) {
  const std::string* ref = el.attr("ref");
  if (!ref) return std::nullopt;
  auto range = RangeRef::parse(*ref);
  if (!range) return std::nullopt;
  AutoFilter af;
  af.range = *range;
  for (const xml::El& fc : el.children) {
    if (fc.name != "filterColumn") continue;
    auto col = fc.attr_u32("colId");
    if (!col) continue;
    // Each column gets one criterion, from the first kind of child found in the order below. Every
    // branch either fills this or goes on to the next column, which is why it can be dereferenced
    // at the end.
    std::optional<decltype(FilterCriterion::kind)> crit;
    if (const xml::El* f = fc.child("filters")) {
      FilterCriterion::Values v;
      f->each("filter", [&](const xml::El& x) {
        if (const std::string* val = x.attr("val")) v.values.push_back(*val);
      });
      v.blanks = f->attr_bool("blank") == true;
      crit = std::move(v);
    } else if (const xml::El* cf = fc.child("customFilters")) {
      std::vector<FilterCondition> conds;
      cf->each("customFilter", [&](const xml::El& x) {
        const std::string* op = x.attr("operator");
        // A condition without an operator, or with one not listed, compares for equality, which is
        // also the file format's default.
        std::string sym = "=";
        if (op) {
          if (*op == "lessThan")
            sym = "<";
          else if (*op == "lessThanOrEqual")
            sym = "<=";
          else if (*op == "notEqual")
            sym = "<>";
          else if (*op == "greaterThan")
            sym = ">";
          else if (*op == "greaterThanOrEqual")
            sym = ">=";
        }
        const std::string* val = x.attr("val");
        conds.push_back(FilterCondition{sym, val ? *val : std::string()});
      });
      if (conds.empty()) continue;
      FilterCriterion::Custom c;
      c.a = conds[0];
      // The model holds two conditions, so any further ones are not taken. How they are joined
      // matters only when there is a second.
      if (conds.size() >= 2) c.b = conds[1];
      c.and_ = cf->attr_bool("and") == true;
      crit = std::move(c);
    } else if (const xml::El* t = fc.child("top10")) {
      double n = t->attr_f64("val").value_or(10.0);
      // Limiting the number first makes the cast to 32 bits well defined: 10.7 becomes 10, -3
      // becomes 0 and 5e12 becomes 1000000000.
      n = std::trunc(std::clamp(n, 0.0, 1e9));
      // The first member is true for the lowest items. A missing "top" compares unequal to false,
      // so the filter then takes the highest ones.
      crit = FilterCriterion::Top10{t->attr_bool("top") == false, t->attr_bool("percent") == true,
                                    static_cast<std::uint32_t>(n)};
    } else if (const xml::El* d = fc.child("dynamicFilter")) {
      const std::string* type = d->attr("type");
      if (type && *type == "aboveAverage")
        crit = FilterCriterion::AboveAverage{true};
      else if (type && *type == "belowAverage")
        crit = FilterCriterion::AboveAverage{false};
      else {
        ctx.report.warn("date filters in AutoFilters are not supported");
        continue;
      }
    } else if (const xml::El* c = fc.child("colorFilter")) {
      auto dxf = c->attr_u32("dxfId");
      if (!dxf || *dxf >= ctx.dxf_styles.size()) continue;
      const auto& st = ctx.dxf_styles[*dxf];
      // A missing "cellColor" means the fill, since only an explicit false selects the font
      // colour.
      if (c->attr_bool("cellColor") != false)
        crit = FilterCriterion::FillColor{st.fill.fg};
      else
        // Compared with the cells' own font colours, read as a cell's font colour is.
        crit = FilterCriterion::FontColor{styles::cell_font_color(st.font.color)};
    } else if (const xml::El* ic = fc.child("iconFilter")) {
      const std::string* set = ic->attr("iconSet");
      if (!set) continue;
      // The icon's number is handed on as an optional, so a filter that names a set but no icon
      // stays distinct from one for icon 0.
      crit = FilterCriterion::Icon{*set, ic->attr_u32("iconId")};
    } else {
      continue;
    }
    af.criteria.emplace_back(*col, FilterCriterion{std::move(*crit)});
  }
  return af;
}

// Turns one table part into the model's table, or nothing when its range is missing or unreadable.
// It sees the part alone; read_table_parts afterwards compares the column names with the sheet's
// cells and gives the table its final id.
std::optional<Table> read_table(read::Ctx& ctx, const xml::El& root) {
  const std::string* ref = root.attr("ref");
  if (!ref) return std::nullopt;
  auto range = RangeRef::parse(*ref);
  if (!range) return std::nullopt;
  Table t;
  t.range = *range;
  // The display name comes first because it is the name formulas use for the table.
  if (const std::string* dn = root.attr("displayName"))
    t.name = *dn;
  else if (const std::string* n = root.attr("name"))
    t.name = *n;
  else
    t.name = "Table";
  // A header row is assumed unless the count is exactly 0, and a totals row only when its count is
  // given. The test for the attribute is needed for the totals: an absent number compares unequal
  // to 0 and would otherwise switch the row on.
  t.header_row = !(root.attr("headerRowCount") && root.attr_u32("headerRowCount") == 0u);
  t.totals_row = root.attr("totalsRowCount") && root.attr_u32("totalsRowCount") != 0u;
  if (const xml::El* cols = root.child("tableColumns")) {
    cols->each("tableColumn", [&](const xml::El& c) {
      TableColumn col;
      const std::string* fn = c.attr("totalsRowFunction");
      std::string_view f = fn ? std::string_view(*fn) : std::string_view("none");
      if (f == "average")
        col.totals = TotalsFn::Average;
      else if (f == "count")
        col.totals = TotalsFn::Count;
      else if (f == "countNums")
        col.totals = TotalsFn::CountNums;
      else if (f == "max")
        col.totals = TotalsFn::Max;
      else if (f == "min")
        col.totals = TotalsFn::Min;
      else if (f == "sum")
        col.totals = TotalsFn::Sum;
      else if (f == "stdDev")
        col.totals = TotalsFn::StdDev;
      else if (f == "var")
        col.totals = TotalsFn::Var;
      else if (f == "custom")
        col.totals = TotalsFn::Custom;
      // For a custom total the label field holds the formula in converted form, and for the other
      // functions the label text, so its meaning depends on col.totals.
      if (col.totals == TotalsFn::Custom) {
        if (const xml::El* tf = c.child("totalsRowFormula"))
          col.totals_label = fmla::from_file(plv_base::utf8::trim_white_space(tf->text));
      } else if (const std::string* label = c.attr("totalsRowLabel")) {
        col.totals_label = *label;
      }
      // Column names are stored with escapes such as "_x000a_" for a line feed; decoding them
      // makes the names comparable with the header cells' texts.
      if (const std::string* n = c.attr("name")) col.name = xml::decode_xstring(*n);
      if (const xml::El* cf = c.child("calculatedColumnFormula"))
        col.formula = fmla::from_file(plv_base::utf8::trim_white_space(cf->text));
      if (const std::string* u = c.attr("uniqueName")) col.unique_name = *u;
      if (const xml::El* x = c.child("xmlColumnPr")) {
        auto map = x->attr_u32("mapId");
        const std::string* xpath = x->attr("xpath");
        // A mapping needs both the map and the path, so with one of them missing the column gets
        // no mapping at all.
        if (map && xpath) {
          XmlColumnPr p;
          p.map_id = *map;
          p.xpath = *xpath;
          const std::string* dt = x->attr("xmlDataType");
          p.data_type = dt ? *dt : "string";
          p.denormalized = x->attr_bool("denormalized") == true;
          col.xml = std::move(p);
        }
      }
      t.columns.push_back(std::move(col));
    });
  }
  if (const xml::El* si = root.child("tableStyleInfo")) {
    if (const std::string* n = si->attr("name")) t.style = *n;
    t.banded_rows = si->attr_bool("showRowStripes") == true;
    t.banded_cols = si->attr_bool("showColumnStripes") == true;
    t.first_col = si->attr_bool("showFirstColumn") == true;
    t.last_col = si->attr_bool("showLastColumn") == true;
  }
  // The sort state may stand in the table or inside its filter; either way the table counts once.
  if (root.child("sortState") || (root.child("autoFilter") && root.child("autoFilter")->child("sortState")))
    ctx.dropped.sort_states += 1;
  if (const xml::El* af = root.child("autoFilter")) {
    // The element's presence gives the buttons, even when its range cannot be read. Of a filter
    // that is read only the criteria are taken, as the table has its own range.
    t.filter_button = true;
    if (auto f = read_autofilter(ctx, *af)) t.filter = std::move(f->criteria);
  }
  if (const std::string* tt = root.attr("tableType"); tt && *tt == "xml") {
    t.table_type = "xml";
    t.connection_id = root.attr_u32("connectionId");
  }
  t.id = root.attr_u32("id").value_or(0);
  return t;
}

namespace {

// A table of its header row alone is one Excel repairs on open, and its data would be no range
// at all. When the row under it is free in its columns (no value, no formula, no other table, no
// merged cell) the table takes it as its one empty data row, as Excel keeps a table whose rows
// were all deleted; otherwise it stays as read.
void give_header_only_tables_a_data_row(cellwright_model::sheet::Sheet& sheet) {
  for (Table& t : sheet.tables) {
    // A copy, so it keeps describing the table as read. For A1:C1 the row below is A2:C2 and the
    // table becomes A1:C2.
    const RangeRef r = t.range;
    // Tables with a totals row or more than one row are left alone, and so is one in the last row,
    // where the row below would lie outside the sheet.
    if (!t.header_row || t.totals_row || r.start.row != r.end.row ||
        r.end.row >= cellwright_core::addr::kMaxRow)
      continue;
    const RangeRef below(CellRef(r.end.row + 1, r.start.col), CellRef(r.end.row + 1, r.end.col));
    bool free = true;
    // A cell that has only a format does not stand in the way; a value or a formula does.
    for (auto pc : sheet.cells.iter_range(below))
      if (!pc.cell.value.is_empty() || pc.cell.formula) free = false;
    for (const Table& other : sheet.tables)
      if (&other != &t && other.range.intersection(below)) free = false;
    for (const RangeRef& m : sheet.merges)
      if (m.intersection(below)) free = false;
    if (free) t.range.end.row += 1;
  }
}

// The header cells are what a user sees and what formulas name: a table part whose column names
// disagree with them (a writer that named its columns "Column1", "Column2" over headers that
// say "Item", "Qty") is one Excel repairs on open by taking the cells' texts. Left as read, the
// save would write the part's names over the cells and structured references naming the headers
// would fail. A blank or non-text header keeps the part's name; names that would clash within
// the table are left as read.
void name_columns_after_header_cells(const cellwright_model::sheet::Sheet& sheet, Table& t) {
  if (!t.header_row || t.columns.empty()) return;
  const RangeRef& r = t.range;
  // The new names are collected in a copy, so that a clash found at the end leaves the table
  // untouched.
  std::vector<std::string> names;
  names.reserve(t.columns.size());
  for (const TableColumn& c : t.columns) names.push_back(c.name);
  const std::uint64_t width = std::uint64_t(r.end.col) - r.start.col + 1;
  const RangeRef header(r.start, CellRef(r.start.row, r.end.col));
  bool changed = false;
  for (auto pc : sheet.cells.iter_range(header)) {
    // The distance from the table's first column is the index of the column: in a table over
    // B3:D10 the cell C3 gives 1. The checks after it cover a column list that is shorter or
    // longer than the range is wide.
    const std::uint64_t i = std::uint64_t(pc.pos.col) - r.start.col;
    if (i >= names.size() || i >= width || !pc.cell.value.is_text()) continue;
    std::string_view text = pc.cell.value.as_text();
    if (text.empty() || text == names[i]) continue;
    names[i] = std::string(text);
    changed = true;
  }
  if (!changed) return;
  std::set<std::string> seen;
  // Names are compared without regard to ASCII case, so headers "Qty" and "QTY" clash and none of
  // the cells' texts is taken over.
  for (const std::string& n : names)
    if (!seen.insert(plv_base::ascii::lower(n)).second) return;
  for (std::size_t i = 0; i < names.size(); ++i) t.columns[i].name = std::move(names[i]);
}

}  // namespace

// Follows each table part's relationship id to its part. A missing relationship, an absent part or
// a table without a usable range is passed over; a part that fails to read or an exhausted budget
// ends with an error. The sheet's cells and merges must be in place already, as both helpers above
// look at them.
Status read_table_parts(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                        const std::vector<package::Rel>& rels, const xml::El& el) {
  for (const xml::El& tp : el.children) {
    if (tp.name != "tablePart") continue;
    const std::string* id = tp.attr("id");
    if (!id) continue;
    const package::Rel* rel = nullptr;
    for (const package::Rel& r : rels)
      if (r.id == *id) {
        rel = &r;
        break;
      }
    if (!rel) continue;
    auto tree = ctx.optional_xml(rel->target);
    if (!tree) return tree.error();
    if (!tree->has_value()) continue;
    auto table = read_table(ctx, **tree);
    if (!table) continue;
    // The table itself and each of its columns count as one item, so a table of four columns costs
    // five.
    if (Status s = ctx.budget.add_feature_items(1 + table->columns.size()); !s) return s;
    name_columns_after_header_cells(sheet, *table);
    // The file's own id is replaced by the next one from the shared context, which keeps ids from
    // repeating between the tables read with it. At the highest value the counter stays put and
    // does not wrap round to 0.
    table->id = ctx.next_table_id;
    if (ctx.next_table_id != 0xFFFFFFFFu) ctx.next_table_id += 1;
    sheet.tables.push_back(std::move(*table));
  }
  // Runs once all the sheet's tables are known, because a row counts as free only when no other
  // table covers it.
  give_header_only_tables_a_data_row(sheet);
  return ok_status();
}

// Serves both forms of the element: the main list has its cells in an attribute and its formulas
// as plain text, the extension has a child for the cells and an "f" inside each formula. Without
// any readable range there is no validation.
std::optional<Validation> read_validation(const xml::El& el) {
  std::vector<RangeRef> ranges;
  if (const std::string* sq = el.attr("sqref"))
    ranges = rule_ranges(*sq);
  else if (const xml::El* c = el.child("sqref"))
    ranges = rule_ranges(c->text);
  if (ranges.empty()) return std::nullopt;
  Validation v;
  v.ranges = std::move(ranges);
  const std::string* type = el.attr("type");
  std::string_view t = type ? std::string_view(*type) : std::string_view("none");
  if (t == "whole")
    v.kind = ValidationKind::Whole;
  else if (t == "decimal")
    v.kind = ValidationKind::Decimal;
  else if (t == "list")
    v.kind = ValidationKind::List;
  else if (t == "date")
    v.kind = ValidationKind::Date;
  else if (t == "time")
    v.kind = ValidationKind::Time;
  else if (t == "textLength")
    v.kind = ValidationKind::TextLength;
  else if (t == "custom")
    v.kind = ValidationKind::Custom;
  else
    v.kind = ValidationKind::Any;
  // Keeps a missing formula apart from an empty one, and takes the text of an inner "f" when there
  // is one.
  auto formula_text = [&](std::string_view name) -> std::optional<std::string> {
    const xml::El* f = el.child(name);
    if (!f) return std::nullopt;
    const xml::El* inner = f->child("f");
    return std::string(plv_base::utf8::trim_white_space(inner ? inner->text : f->text));
  };
  if (auto f1 = formula_text("formula1")) {
    // A quoted list such as "Yes,No" is kept with its quotes and not treated as a formula. Other
    // text is converted, and for a list it gets a leading equals sign, so $A$1:$A$5 as a source is
    // told from literal items; a whole-number limit of 10 gets none.
    if (f1->empty() || (*f1)[0] == '"') {
      v.f1 = *f1;
    } else {
      v.f1 = fmla::from_file(*f1);
      if (v.kind == ValidationKind::List) v.f1 = "=" + v.f1;
    }
  } else {
    v.f1.clear();
  }
  // Shares the operator names with conditional formats; a missing operator reads as "between", the
  // default here too.
  v.op = cf_op(el.attr("operator"));
  if (auto f2 = formula_text("formula2"); f2 && !f2->empty()) v.f2 = fmla::from_file(*f2);
  v.allow_blank = el.attr_bool("allowBlank") == true;
  // The attribute works against its name: true hides the arrow in the cell, so a missing one
  // leaves the arrow shown.
  v.in_cell_dropdown = el.attr_bool("showDropDown") != true;
  auto text = [&](std::string_view name) {
    const std::string* a = el.attr(name);
    return a ? *a : std::string();
  };
  v.input_title = text("promptTitle");
  v.input_message = text("prompt");
  v.error_title = text("errorTitle");
  v.error_message = text("error");
  v.show_input = el.attr_bool("showInputMessage") == true;
  v.show_error = el.attr_bool("showErrorMessage") == true;
  const std::string* es = el.attr("errorStyle");
  v.error_style = (es && *es == "warning")       ? ErrorStyle::Warning
                  : (es && *es == "information") ? ErrorStyle::Information
                                                 : ErrorStyle::Stop;
  return v;
}

Status read_data_validations(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                             const xml::El& el) {
  std::uint64_t input_modes = 0;
  for (const xml::El& dv : el.children) {
    if (dv.name != "dataValidation") continue;
    auto v = read_validation(dv);
    if (!v) continue;
    // Charged per range, not per rule, since one rule may list very many separate ranges.
    if (Status s = ctx.budget.add_feature_items(v->ranges.size()); !s) return s;
    sheet.validations.push_back(std::move(*v));
    // The input method a cell switches to when it is entered (East Asian typing) is no rule the
    // model holds.
    if (const std::string* mode = dv.attr("imeMode"); mode && *mode != "noControl") ++input_modes;
  }
  if (input_modes != 0) {
    ctx.dropped.validation_input_modes += input_modes;
    ctx.report.warn("sheet \"" + sheet.name + "\": " + std::to_string(input_modes) +
                    (input_modes == 1 ? " validation's input method mode is"
                                      : " validations' input method modes are") +
                    " not kept");
  }
  return ok_status();
}

namespace {

// The attributes a sparkline group may carry, and what each value must read as to be kept: a
// value that does not is left out, so the group's reader takes its default rather than
// meeting text it cannot read.
enum class AttrForm : std::uint8_t { Flag, Number, Type, Empty, AxisType };
struct GroupAttr {
  std::string_view name;
  AttrForm form;
};
// kept_group writes the attributes in this order and drops names that are not listed. An entry
// here does not by itself make a group count as having settings of its own; own_settings names the
// ones it tests separately.
constexpr GroupAttr kGroupAttrs[] = {{"manualMax", AttrForm::Number},
                                     {"manualMin", AttrForm::Number},
                                     {"lineWeight", AttrForm::Number},
                                     {"type", AttrForm::Type},
                                     {"dateAxis", AttrForm::Flag},
                                     {"displayEmptyCellsAs", AttrForm::Empty},
                                     {"markers", AttrForm::Flag},
                                     {"high", AttrForm::Flag},
                                     {"low", AttrForm::Flag},
                                     {"first", AttrForm::Flag},
                                     {"last", AttrForm::Flag},
                                     {"negative", AttrForm::Flag},
                                     {"displayXAxis", AttrForm::Flag},
                                     {"displayHidden", AttrForm::Flag},
                                     {"minAxisType", AttrForm::AxisType},
                                     {"maxAxisType", AttrForm::AxisType},
                                     {"rightToLeft", AttrForm::Flag}};

// Decides on the raw text alone. own_settings relies on it: a flag or number that passes can be
// parsed again there and dereferenced without another check.
bool attr_fits(AttrForm form, std::string_view v) {
  auto one_of = [&](std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
      if (v == n) return true;
    return false;
  };
  switch (form) {
    case AttrForm::Flag:
      return xml::parse_bool(v).has_value();
    case AttrForm::Number: {
      auto x = xml::parse_f64(v);
      // Infinite values and NaN are refused even if they parse.
      return x && std::isfinite(*x);
    }
    case AttrForm::Type:
      return one_of({"line", "column", "stacked"});
    case AttrForm::Empty:
      return one_of({"gap", "zero", "span"});
    case AttrForm::AxisType:
      return one_of({"individual", "group", "custom"});
  }
  return false;
}

// The colour elements of a group, in the order they are written.
constexpr std::string_view kGroupColours[] = {"colorSeries",  "colorNegative", "colorAxis",
                                              "colorMarkers", "colorFirst",    "colorLast",
                                              "colorHigh",    "colorLow"};

// Writes the colour back as an empty element with the x14 prefix, holding only attributes that are
// known and readable. An rgb of "FFFF0000" is kept, while "red" is left out and the element is
// written without it.
std::string colour_element(const xml::El& c) {
  std::string s = "<x14:" + c.name;
  for (const auto& [name, value] : c.attrs) {
    bool fits = false;
    if (name == "rgb") {
      // An rgb value has six hexadecimal digits, or eight with the alpha channel.
      fits = (value.size() == 6 || value.size() == 8) &&
             value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    } else if (name == "theme" || name == "indexed") {
      fits = xml::parse_u32(value).has_value();
    } else if (name == "tint") {
      auto x = xml::parse_f64(value);
      fits = x && std::isfinite(*x);
    } else if (name == "auto") {
      fits = xml::parse_bool(value).has_value();
    }
    if (fits) s += " " + name + "=\"" + xml::esc_attr(value) + "\"";
  }
  return s + "/>";
}

// Whether the group sets what neither a sparkline record nor a group made here holds. Values
// that do not read as their attribute's form count as absent, as when the group is written.
bool own_settings(const xml::El& g) {
  // Gives the attribute's text only when it is present and readable, which lets the tests below
  // treat bad values as absent.
  const auto fits = [&](std::string_view name, AttrForm form) -> const std::string* {
    const std::string* v = g.attr(name);
    return v && attr_fits(form, *v) ? v : nullptr;
  };
  // A flag that is present but false asks for nothing beyond the default, so only true ones count.
  for (std::string_view flag : {"dateAxis", "high", "low", "first", "last", "negative",
                                "displayXAxis", "displayHidden", "rightToLeft"})
    if (const std::string* v = fits(flag, AttrForm::Flag); v && *xml::parse_bool(*v)) return true;
  if (const std::string* v = fits("displayEmptyCellsAs", AttrForm::Empty); v && *v != "gap")
    return true;
  for (std::string_view axis : {"minAxisType", "maxAxisType"})
    if (const std::string* v = fits(axis, AttrForm::AxisType); v && *v != "individual")
      return true;
  // Excel's line is three quarters of a point wide unless the group says otherwise.
  if (const std::string* v = fits("lineWeight", AttrForm::Number); v && *xml::parse_f64(*v) != 0.75)
    return true;
  // A group made here marks its points in the series colour.
  if (const std::string* v = fits("markers", AttrForm::Flag); v && *xml::parse_bool(*v)) {
    const xml::El* series = g.child("colorSeries");
    const xml::El* marks = g.child("colorMarkers");
    // Cuts off the element name, which differs between the two colours, and keeps the text from
    // the first space on. Without attributes there is no space and the result is empty. The
    // comparison is of text, as both sides come from colour_element.
    const auto attrs = [](const xml::El& c) {
      const std::string e = colour_element(c);
      return e.substr(e.find(' ') == std::string::npos ? e.size() : e.find(' '));
    };
    // Markers with a colour of their own but no series colour to match also count; markers without
    // any colour element do not.
    if (marks && (!series || attrs(*marks) != attrs(*series))) return true;
  }
  return false;
}

// What a group holds beyond its sparklines, ready to be written back.
SparklineGroup kept_group(const xml::El& g) {
  SparklineGroup kept;
  for (const GroupAttr& a : kGroupAttrs)
    if (const std::string* v = g.attr(a.name); v && attr_fits(a.form, *v))
      kept.attrs += " " + std::string(a.name) + "=\"" + xml::esc_attr(*v) + "\"";
  for (std::string_view name : kGroupColours)
    if (const xml::El* c = g.child(name)) kept.elements += colour_element(*c);
  // The date axis's range, when the group has one.
  if (const xml::El* f = g.child("f")) kept.date_range = plv_base::utf8::trim_white_space(f->text);
  // A date range is enough on its own, even when the date axis flag is missing or unreadable.
  kept.own_settings = own_settings(g) || !kept.date_range.empty();
  return kept;
}

}  // namespace

// Reads each group's options once, then its sparklines, which are stored one by one in the sheet
// and point back to the group they came from. A group without a list of sparklines leaves nothing
// behind.
Status read_sparkline_groups(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                             const xml::El& el) {
  for (const xml::El& g : el.children) {
    if (g.name != "sparklineGroup") continue;
    const std::string* type = g.attr("type");
    // The file's word for win/loss is "stacked"; a missing or unknown type is a line.
    SparklineKind kind = (type && *type == "column")    ? SparklineKind::Column
                         : (type && *type == "stacked") ? SparklineKind::WinLoss
                                                        : SparklineKind::Line;
    cellwright_model::style::Color color;
    if (const xml::El* cs = g.child("colorSeries")) color = styles::read_color(*cs, ctx.palette);
    bool markers = g.attr_bool("markers") == true;
    const xml::El* list = g.child("sparklines");
    if (!list) continue;
    // The group's sparklines share what it holds, so that a save writes them as one group
    // with every option it was read with.
    SparklineGroup kept = kept_group(g);
    // These three are set from the parsed values before the group becomes const; the same values
    // are copied into each sparkline below, so the two agree.
    kept.kind = kind;
    kept.color = color;
    kept.markers = markers;
    auto group = std::make_shared<const SparklineGroup>(std::move(kept));
    for (const xml::El& sp : list->children) {
      if (sp.name != "sparkline") continue;
      const xml::El* f = sp.child("f");
      const xml::El* sq = sp.child("sqref");
      // A sparkline needs a cell to be drawn in, so one without a readable cell is dropped. One
      // without a source range is kept with an empty source.
      if (!sq) continue;
      auto cell = CellRef::parse(plv_base::utf8::trim_white_space(sq->text));
      if (!cell) continue;
      if (Status s = ctx.budget.add_feature_items(1); !s) return s;
      Sparkline s;
      s.cell = *cell;
      s.source = f ? std::string(plv_base::utf8::trim_white_space(f->text)) : std::string();
      s.kind = kind;
      s.color = color;
      s.markers = markers;
      s.group = group;
      sheet.sparklines.push_back(std::move(s));
    }
  }
  return ok_status();
}

// Takes effect only when the "sheet" flag is true; otherwise sheet.protection is left as it was,
// even if the element carries a password or other options.
void read_sheet_protection(cellwright_model::sheet::Sheet& sheet, const xml::El& el) {
  if (el.attr_bool("sheet") != true) return;
  SheetProtection p;
  p.password = read_password(el, "");
  // The file's flags say what is locked, the model's what is allowed, so they are turned round.
  // Selecting cells is allowed unless the flag is true.
  p.select_locked = el.attr_bool("selectLockedCells") != true;
  p.select_unlocked = el.attr_bool("selectUnlockedCells") != true;
  // For these actions a missing flag means locked: formatCells="0" allows formatting, while "1" or
  // no attribute at all does not, because an absent value compares unequal to false.
  auto allowed = [&](std::string_view name) { return el.attr_bool(name) == false; };
  p.format_cells = allowed("formatCells");
  p.format_columns = allowed("formatColumns");
  p.format_rows = allowed("formatRows");
  p.insert_columns = allowed("insertColumns");
  p.insert_rows = allowed("insertRows");
  p.delete_columns = allowed("deleteColumns");
  p.delete_rows = allowed("deleteRows");
  p.sort = allowed("sort");
  p.autofilter = allowed("autoFilter");
  sheet.protection = std::move(p);
}

// Adds one edit range for each element that covers at least one readable range, with its title,
// password and security descriptor where given. A budget failure leaves the ones already added in
// the sheet.
Status read_protected_ranges(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                             const xml::El& el) {
  for (const xml::El& pr : el.children) {
    if (pr.name != "protectedRange") continue;
    const std::string* sq = pr.attr("sqref");
    // The ranges stay in the file's order here; validations go through rule_ranges instead,
    // because their formulas depend on which range leads.
    std::vector<RangeRef> ranges = sqref_ranges(sq ? std::string_view(*sq) : std::string_view());
    if (ranges.empty()) continue;
    if (Status s = ctx.budget.add_feature_items(ranges.size()); !s) return s;
    EditRange e;
    e.ranges = std::move(ranges);
    // The attributes carry no prefix on this element, as on the sheet's own protection. No
    // password attribute leaves the range without a password.
    e.password = read_password(pr, "");
    if (const std::string* n = pr.attr("name")) e.title = *n;
    if (const std::string* sd = pr.attr("securityDescriptor")) e.security_descriptor = *sd;
    sheet.edit_ranges.push_back(std::move(e));
  }
  return ok_status();
}

}  // namespace cellwright_xlsx::sheet_read
