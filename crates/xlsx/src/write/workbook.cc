// The workbook package writer: the checks that refuse a save, the workbook, shared-strings,
// property and fixed parts, the content types and the order of entries in the ZIP container.

#include <algorithm>
#include <string>
#include <thread>
#include <unordered_set>

#include "cellwright_core/cell_ref.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_formula/printer.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/objects.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "cellwright_xlsx/sheet_write.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/tables.h"
#include "cellwright_xlsx/theme.h"
#include "cellwright_xlsx/write.h"

#include "cellwright_xlsx/objects.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/ascii.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::write {

using namespace cellwright_model;
using cellwright_core::addr::RangeRef;

namespace {

// Goes in front of XML parts assembled here. An XML declaration may stand only at the very start,
// so the string joined to it must begin with the root element.
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Counts characters rather than bytes, so "é", two bytes in UTF-8, counts as one. The loop relies
// on decode to move pos forward, also over bytes that are not valid UTF-8.
std::size_t code_points(std::string_view s) {
  std::size_t pos = 0, n = 0;
  while (pos < s.size()) {
    plv_base::utf8::decode(s, pos);
    ++n;
  }
  return n;
}

// Runs before anything is built, so a refused workbook yields an error and no partial package.
// Pictures are looked at before names, so a workbook that fails on both reports the picture.
cellwright_xlsx::Status check(const workbook::Workbook& wb) {
  if (wb.sheets.empty()) return IoError::invalid("a workbook needs at least one sheet");
  for (const auto& sh : wb.sheets)
    for (const auto& [pos, pic] : sh->cell_pictures) {
      // A picture may sit where no cell is stored, and a stored cell with a plain value is
      // accepted too. Only a formula in the same cell refuses the save.
      const cell::Cell* c = sh->cells.get(pos.row, pos.col);
      if (c && c->formula)
        return IoError::invalid("a static cell picture cannot also contain a formula");
    }
  std::unordered_set<std::string> seen;
  for (const auto& sh : wb.sheets) {
    const std::string& name = sh->name;
    const char* reason = nullptr;
    // Names are compared as they will be written: the escapes drop control characters and
    // replace bytes that are not UTF-8.
    std::string written = plv_base::ascii::lower(xml::esc_attr(name));
    // The first rule that fails supplies the reason. With "Data" already accepted, a sheet called
    // "DATA" also has the key "data" and is refused as used by another sheet.
    if (name.empty())
      reason = "is blank";
    else if (code_points(name) > 31)
      reason = "is longer than 31 characters";
    else if (name.find_first_of(":\\/?*[]") != std::string::npos)
      reason = "contains one of : \\ / ? * [ ]";
    else if (seen.count(written))
      reason = "is used by another sheet";
    if (reason)
      return IoError::invalid("sheet name \"" + name + "\" " + reason +
                              "; rename the sheet before saving as XLSX");
    // The name goes in after its own test; inserted earlier, each name would clash with itself.
    seen.insert(written);
  }
  return {};
}

// Keeps the low 48 bits as twelve upper-case hex digits. Digits are filled from the right, so
// unused places stay zero: 27 gives 00000000001B.
std::string hex12(std::uint64_t v) {
  static const char* kHex = "0123456789ABCDEF";
  std::string s(12, '0');
  for (int i = 11; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = kHex[v & 0xF];
    v >>= 4;
  }
  return s;
}

// A visible sheet gets no attribute, because visible is what the format assumes when state is
// absent. The leading space lets callers append the result straight after another attribute.
std::string state_attr(sheet::Visibility v) {
  if (v == sheet::Visibility::Hidden) return " state=\"hidden\"";
  if (v == sheet::Visibility::VeryHidden) return " state=\"veryHidden\"";
  return {};
}

// Sort key for the ZIP entries: package relationships, document properties, workbook, workbook
// relationships, then the rest. Names sharing a rank are equal here, so their order depends on the
// sort being stable.
int rank(const std::string& name) {
  if (name == "_rels/.rels") return 0;
  if (name.size() > 8 && name.compare(0, 9, "docProps/") == 0) return 1;
  if (name == "xl/workbook.xml") return 2;
  if (name == "xl/_rels/workbook.xml.rels") return 3;
  return 4;
}

// The bags refer to each other by zero-based position: XFControls names bag 0, XFComplement names
// bag 1 and XFComplements names bag 2. Adding or moving a bag means changing these numbers and the
// count.
const char* kFeatureBag =
    "<FeaturePropertyBags "
    "xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag\" "
    "count=\"4\"><bag type=\"Checkbox\"/><bag type=\"XFControls\"><bagId "
    "k=\"CellControl\">0</bagId></bag>"
    "<bag type=\"XFComplement\"><bagId k=\"XFControls\">1</bagId></bag><bag type=\"XFComplements\">"
    "<a k=\"MappedFeaturePropertyBags\"><bagId>2</bagId></a></bag></FeaturePropertyBags>";

// Holds one metadata type, one future record and one cell record that point at each other. In the
// rc element t counts the types from 1 while v counts the future records from 0, so t="1" v="0"
// names the first of both.
const char* kMetadata =
    "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\">"
    "<metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\" "
    "copy=\"1\" "
    "pasteAll=\"1\" pasteValues=\"1\" merge=\"1\" splitFirst=\"1\" rowColShift=\"1\" "
    "clearFormats=\"1\" "
    "clearComments=\"1\" assign=\"1\" coerce=\"1\" cellMeta=\"1\"/></metadataTypes>"
    "<futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst><ext "
    "uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\">"
    "<xda:dynamicArrayProperties fDynamic=\"1\" "
    "fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>"
    "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata></metadata>";

// The model index as the package counts sheets, kept entries included.
std::size_t adjusted(std::size_t index, const std::vector<KeptSheetEntry>& kept) {
  // An entry at position p is written before model sheet p, so entries with a position up to and
  // including the index come first. With kept positions 0, 1 and 3, model sheet 1 has two entries
  // ahead of it and becomes 3.
  std::size_t n = 0;
  for (const auto& e : kept)
    if (e.position <= index) ++n;
  return index + n;
}

// Writes the kept sheets that belong just before one model sheet or, with last set, those at or
// past the end. The caller's sheet_id is advanced for each entry, so kept and model sheets draw
// from one sequence and their ids cannot collide.
std::string kept_entries(const std::vector<KeptSheetEntry>& kept, std::size_t position, bool last,
                         std::uint64_t& sheet_id) {
  std::string s;
  for (const auto& e : kept) {
    // Calls for positions 0 to count-1 match exactly, and the final call takes position >= count.
    // Together they place each entry once, even when its stored position lies beyond the sheets
    // that now exist.
    if (last ? e.position < position : e.position != position) continue;
    std::string name = e.name;
    std::size_t pos = 0, n = 0;
    while (pos < name.size() && n < 31) {
      plv_base::utf8::decode(name, pos);
      ++n;
    }
    // The cut falls where decode stopped, after at most 31 characters, so a multi-byte character
    // is not split. A shorter name keeps its full length, since pos has then reached its end.
    name.resize(pos);
    s += "<sheet name=\"" + xml::esc_attr(name) + "\" sheetId=\"" + std::to_string(sheet_id++) +
         "\"" + state_attr(e.state) + " r:id=\"" + e.rel_id + "\"/>";
  }
  return s;
}

// Builds the inside of the definedNames element from three sources: the model's names, the
// formulas gathered for extended charts, and each sheet's print settings. It reads
// out.chartex_formulas, so it has to run after the sheets are written.
std::string defined_names(const workbook::Workbook& wb, const Out& out,
                          const std::vector<KeptSheetEntry>& kept) {
  std::string s;
  std::unordered_set<std::string> seen;
  for (const auto& d : wb.names) {
    if (d.name.empty()) continue;
    // A scope that points past the last sheet has no localSheetId to give, so the name is left out
    // instead of being widened to the whole workbook.
    if (d.scope && *d.scope >= wb.sheets.size()) continue;
    // Names match without regard to ASCII case, but only within one scope. "Rate" and "RATE" at
    // workbook level share a key and the first is kept, while "Rate" scoped to sheet 0 ends in 0
    // instead of * and stays separate.
    std::string key =
        plv_base::ascii::lower(d.name) + "\x1f" + (d.scope ? std::to_string(*d.scope) : "*");
    if (!seen.insert(key).second) continue;
    s += "<definedName name=\"" + xml::esc_attr(d.name) + "\"";
    // localSheetId counts the sheet entries of the package, kept ones included, so the model index
    // must go through adjusted or the name would attach to a neighbouring sheet.
    if (d.scope) s += " localSheetId=\"" + std::to_string(adjusted(*d.scope, kept)) + "\"";
    if (d.hidden) s += " hidden=\"1\"";
    if (!d.comment.empty()) s += " comment=\"" + xml::esc_attr(d.comment) + "\"";
    s += ">" + xml::esc(fmla::text_to_file(d.formula)) + "</definedName>";
  }
  // The number in the name is the formula's index in the list, so the list must keep its order for
  // anything that refers to a formula by number.
  for (std::size_t i = 0; i < out.chartex_formulas.size(); ++i)
    s += "<definedName name=\"_xlchart.v1." + std::to_string(i) + "\" hidden=\"1\">" +
         xml::esc(fmla::text_to_file(out.chartex_formulas[i])) + "</definedName>";
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const auto& sh = *wb.sheets[i];
    std::string q = cellwright_formula::printer::quote_sheet(sh.name);
    std::string idx = std::to_string(adjusted(i, kept));
    const auto& p = sh.print;
    if (p.print_area) {
      // Each area carries its own sheet prefix and areas are joined with commas. Escaping waits
      // until the whole list is built, because quoted sheet names may hold characters that XML
      // reserves.
      std::string areas = q + "!" + abs_range(*p.print_area);
      for (const RangeRef& r : p.more_print_areas) areas += "," + q + "!" + abs_range(r);
      s += "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"" + idx + "\">" +
           xml::esc(areas) + "</definedName>";
    }
    if (p.title_cols || p.title_rows) {
      std::string titles;
      if (p.title_cols) {
        // The pair may come in either order and may run past the grid. Columns stored as (2, 0)
        // become a=0, b=2 and are written as $A:$C.
        std::uint32_t a = std::min(p.title_cols->first, p.title_cols->second);
        std::uint32_t b = std::max(p.title_cols->first, p.title_cols->second);
        a = std::min(a, cellwright_core::addr::kMaxCol);
        b = std::min(b, cellwright_core::addr::kMaxCol);
        // Spanning from row 0 to kMaxRow is what makes abs_range choose its column-only form. The
        // row titles below use the same device across the columns.
        titles += q + "!" + abs_range(RangeRef({0, a}, {cellwright_core::addr::kMaxRow, b}));
      }
      if (p.title_rows) {
        std::uint32_t a = std::min(p.title_rows->first, p.title_rows->second);
        std::uint32_t b = std::max(p.title_rows->first, p.title_rows->second);
        a = std::min(a, cellwright_core::addr::kMaxRow);
        b = std::min(b, cellwright_core::addr::kMaxRow);
        // The comma is needed only when columns came first. Columns A to C with rows 1 and 2 give
        // q!$A:$C,q!$1:$2, where q is the quoted sheet name.
        if (!titles.empty()) titles += ",";
        titles += q + "!" + abs_range(RangeRef({a, 0}, {b, cellwright_core::addr::kMaxCol}));
      }
      s += "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"" + idx + "\">" +
           xml::esc(titles) + "</definedName>";
    }
  }
  return s;
}

std::string core_xml(const workbook::DocProps& p) {
  std::string s =
      std::string(kDecl) +
      "<cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  // An empty property produces no element at all. The values are escaped here, so callers pass
  // plain text; the tags are written as given.
  auto el = [&](const char* tag, const std::string& v) {
    if (!v.empty()) s += std::string("<") + tag + ">" + xml::esc(v) + "</" + tag + ">";
  };
  el("dc:title", p.title);
  el("dc:subject", p.subject);
  el("dc:creator", p.author);
  el("cp:keywords", p.keywords);
  el("dc:description", p.description);
  return s + "</cp:coreProperties>";
}

std::string app_xml(const workbook::DocProps& p) {
  std::string s =
      std::string(kDecl) +
      "<Properties "
      "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<Application>Cellwright</Application>";
  if (!p.company.empty()) s += "<Company>" + xml::esc(p.company) + "</Company>";
  return s + "</Properties>";
}

// Writes calculation settings mostly as differences from the format's defaults; automatic mode,
// for one, adds no calcMode. full_calc asks the reading application to recalculate when it opens
// the file.
std::string calc_pr(const workbook::CalcSettings& c, bool full_calc) {
  std::string s = "<calcPr calcId=\"191029\"";
  if (c.mode == workbook::CalcMode::AutomaticExceptTables) s += " calcMode=\"autoNoTable\"";
  if (c.mode == workbook::CalcMode::Manual) s += " calcMode=\"manual\"";
  if (c.iterative) {
    s += " iterate=\"1\" iterateCount=\"" + std::to_string(c.max_iterations) +
         "\" iterateDelta=\"" + plv_base::number_text::ooxml(c.max_change) + "\"";
  } else {
    // With iteration off, the limits are still written when they differ from the defaults of 100
    // and 0.001, so a user's values are not lost. A limit of 50 with the default change adds
    // iterateCount="50" alone.
    if (c.max_iterations != 100) s += " iterateCount=\"" + std::to_string(c.max_iterations) + "\"";
    if (c.max_change != 0.001)
      s += " iterateDelta=\"" + plv_base::number_text::ooxml(c.max_change) + "\"";
  }
  // The attribute has the opposite sense to the setting: fullPrecision is true by default, so
  // precision as displayed is written as 0.
  if (c.precision_as_displayed) s += " fullPrecision=\"0\"";
  if (full_calc) s += " fullCalcOnLoad=\"1\"";
  return s + "/>";
}

}  // namespace

// Gives the absolute A1 text of a range, without a sheet name. Stored indexes start at 0 and
// written rows at 1: row 2, column 1 becomes $B$3, and all rows of columns 0 and 1 become $A:$B.
std::string abs_range(const RangeRef& r) {
  using cellwright_core::addr::col_to_letters;
  using cellwright_core::addr::kMaxCol;
  using cellwright_core::addr::kMaxRow;
  bool all_rows = r.start.row == 0 && r.end.row == kMaxRow;
  bool all_cols = r.start.col == 0 && r.end.col == kMaxCol;
  // The short forms need exactly one full axis. A range that covers the whole grid meets both
  // tests, so it falls through to the form with two corners.
  if (all_rows && !all_cols)
    return "$" + col_to_letters(r.start.col) + ":$" + col_to_letters(r.end.col);
  if (all_cols && !all_rows)
    return "$" + std::to_string(r.start.row + 1) + ":$" + std::to_string(r.end.row + 1);
  std::string a = "$" + col_to_letters(r.start.col) + "$" + std::to_string(r.start.row + 1);
  if (r.start == r.end) return a;
  return a + ":$" + col_to_letters(r.end.col) + "$" + std::to_string(r.end.row + 1);
}

// Collects all parts in out and relationships in wb_rels, then writes the container at the end.
// The order matters: sheets register strings, styles, names and persons in out, so the parts built
// from those collections come after the sheet loop, and the relationship and content-type parts
// come after everything they list.
Result<package::Bytes> write_xlsx(const workbook::Workbook& wb, XlsxKind kind,
                                  const ObjectWriters& objects, const Options& options) {
  // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into 1.
  // A thread count given in the options is used as it stands.
  const unsigned threads =
      options.threads != 0 ? options.threads
                           : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWriteThreads);
  cellwright_formula::install_model_syntax();
  PLV_TRY(check(wb));

  Out out;
  Rels wb_rels;
  out.default_type("rels", "application/vnd.openxmlformats-package.relationships+xml");
  out.default_type("xml", "application/xml");

  // The sheet count stands for "none found yet". The stored active sheet is used if it exists and
  // is visible; otherwise the loop picks the first visible one.
  std::size_t active = wb.sheets.size();
  if (wb.active_sheet < wb.sheets.size() &&
      wb.sheets[wb.active_sheet]->visibility == sheet::Visibility::Visible)
    active = wb.active_sheet;
  for (std::size_t i = 0; active == wb.sheets.size() && i < wb.sheets.size(); ++i)
    if (wb.sheets[i]->visibility == sheet::Visibility::Visible) active = i;
  bool all_hidden = active == wb.sheets.size();
  // A workbook needs a sheet to show, so when all are hidden the first one becomes active and its
  // hidden state is left out further down.
  if (all_hidden) active = 0;

  // Runs before the sheet loop because the loop needs the kept entries to place them between the
  // model's sheets and to number them.
  KeptWorkbook kept = objects.write_workbook(wb, wb_rels, out);
  // Kept drawing shapes keep their ids, which the sheets' objects name: notes take others.
  for (const auto& sh : wb.sheets)
    if (sh->kept && sh->kept->vml && !sh->kept->anchors_moved)
      for (std::uint32_t b : sh->kept->vml->blocks) out.vml_kept_blocks.insert(b);
  if (kind.macro_enabled()) objects.write_macros(wb, wb_rels, out);
  array_formula::NameCache names(wb);

  std::string sheets;
  std::uint64_t sheet_id = 1;
  for (std::size_t j = 0; j < wb.sheets.size(); ++j) {
    sheets += kept_entries(kept.entries, j, false, sheet_id);
    auto so = sheet_write::write_sheet(wb, j, j == active, out, objects, names, threads);
    // May add to the sheet's relationships, so the sheet's .rels part must be written after this
    // call.
    objects.pivot_add_sheet(wb, j, out, so.rels);
    // Part numbers follow the model index and start at 1, while sheetId also counts kept entries.
    // With one kept entry at position 0, the first model sheet is sheet1.xml but has sheetId 2.
    std::string n = std::to_string(j + 1);
    out.part("xl/worksheets/sheet" + n + ".xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
             std::move(so.text));
    if (!so.rels.empty())
      out.part("xl/worksheets/_rels/sheet" + n + ".xml.rels", std::nullopt, so.rels.xml());
    std::string rid = wb_rels.add("worksheet", "worksheets/sheet" + n + ".xml");
    const auto& sh = *wb.sheets[j];
    sheets += "<sheet name=\"" + xml::esc_attr(sh.name) + "\" sheetId=\"" +
              std::to_string(sheet_id++) + "\"" +
              ((all_hidden && j == 0) ? std::string() : state_attr(sh.visibility)) + " r:id=\"" +
              rid + "\"/>";
  }
  sheets += kept_entries(kept.entries, wb.sheets.size(), true, sheet_id);

  // Out began empty and the sheet writers have had their turn with it, so the chart formulas are
  // complete at this point.
  std::string dnames = defined_names(wb, out, kept.entries);
  std::string w =
      std::string(kDecl) +
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  // The schema fixes the order of the workbook's child elements: properties, protection, views,
  // sheets, names, calculation, pivot caches, extensions. New elements have to be slotted into
  // that order.
  w += objects.workbook_elements(wb, "fileVersion");
  w += "<workbookPr";
  if (wb.date_system == cellwright_core::date::DateSystem::D1904) w += " date1904=\"1\"";
  if (!wb.code_name.empty()) w += " codeName=\"" + xml::esc_attr(wb.code_name) + "\"";
  w += "/>";
  if (wb.protected_structure) {
    std::string pw = wb.structure_password
                         ? sheet_write::password_attrs(*wb.structure_password, "workbook")
                         : "";
    w += "<workbookProtection" + pw + " lockStructure=\"1\"/>";
  }
  w += "<bookViews><workbookView activeTab=\"" + std::to_string(adjusted(active, kept.entries)) +
       "\"/></bookViews><sheets>" + sheets + "</sheets>";
  w += kept.elements;
  if (!dnames.empty()) w += "<definedNames>" + dnames + "</definedNames>";
  w += calc_pr(wb.calc, out.full_calc);

  // The pivots' number formats are collected before the styles are written, so that the custom
  // ones have ids when pivot_finish asks for them.
  auto codes = objects.pivot_number_formats(wb);
  auto styles = styles::write_styles(wb, out.dxfs.styles(), codes);
  // Turns a format code into its id, trying the built-in codes first and then the custom ones just
  // written. An unknown code gives no id, and the pivot writer has to handle that.
  objects.pivot_finish(wb, out, [&](std::string_view code) -> std::optional<std::uint32_t> {
    if (auto b = tables::builtin_id(code)) return b;
    auto it = styles.custom.find(std::string(code));
    if (it != styles.custom.end()) return it->second;
    return std::nullopt;
  });
  w += objects.pivot_workbook_xml(wb_rels);
  std::string ext = objects.workbook_elements(wb, "ext");
  if (!ext.empty()) w += "<extLst>" + ext + "</extLst>";
  w += "</workbook>";

  out.part("xl/styles.xml",
           "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
           std::move(styles.text));
  wb_rels.add("styles", "styles.xml");
  // The feature bag is added when at least one style uses the "checkbox" number format; otherwise
  // neither the part nor its relationship exists.
  bool checkbox = std::any_of(wb.styles.styles().begin(), wb.styles.styles().end(),
                              [](const style::Style& s) { return s.num_fmt.text() == "checkbox"; });
  if (checkbox) {
    out.part("xl/featurePropertyBag/featurePropertyBag.xml",
             "application/vnd.ms-excel.featurepropertybag+xml", std::string(kDecl) + kFeatureBag);
    wb_rels.add_uri("http://schemas.microsoft.com/office/2022/11/relationships/FeaturePropertyBag",
                    "featurePropertyBag/featurePropertyBag.xml");
  }
  out.part("xl/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
           theme::write_theme(wb.theme));
  wb_rels.add("theme", "theme/theme1.xml");

  // Written after the sheets so the table is complete. count and uniqueCount come from the same
  // table, and the strings keep its order because cells refer to them by index.
  std::string sst =
      std::string(kDecl) +
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
      std::to_string(out.sst.count()) + "\" uniqueCount=\"" +
      std::to_string(out.sst.strings().size()) + "\">";
  for (const auto& t : out.sst.strings()) sst += "<si>" + xml::t_el(t) + "</si>";
  sst += "</sst>";
  out.part("xl/sharedStrings.xml",
           "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml",
           std::move(sst));
  wb_rels.add("sharedStrings", "sharedStrings.xml");

  // When there are pictures, write_pictures runs in place of the branch below. The fixed metadata
  // part is written only for a workbook that has dynamic arrays and no pictures.
  if (!out.pictures.empty()) {
    if (auto st = objects.write_pictures(out, wb_rels); !st) return st.error();
  } else if (out.dynamic_arrays) {
    out.part("xl/metadata.xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml",
             std::string(kDecl) + kMetadata);
    wb_rels.add("sheetMetadata", "metadata.xml");
  }
  if (!out.persons.empty()) {
    std::string p =
        std::string(kDecl) +
        "<personList "
        "xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\" "
        "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (std::size_t i = 0; i < out.persons.size(); ++i) {
      std::string n = xml::esc_attr(out.persons[i]);
      // The id depends only on the person's place in the list: index 0 ends in 000000000000, index
      // 10 in 00000000000A. Threaded comments name persons by this id, so both sides must build it
      // alike.
      p += "<person displayName=\"" + n + "\" id=\"{00000000-0000-4000-8002-" +
           hex12(i & 0xFFFFFFFFFFFFull) + "}\" userId=\"" + n + "\" providerId=\"None\"/>";
    }
    p += "</personList>";
    out.part("xl/persons/person.xml", "application/vnd.ms-excel.person+xml", std::move(p));
    wb_rels.add_uri("http://schemas.microsoft.com/office/2017/10/relationships/person",
                    "persons/person.xml");
  }
  out.part("xl/workbook.xml", kind.content_type(), std::move(w));
  // Must follow the last addition to wb_rels, since a relationship added later would be missing
  // from the package.
  out.part("xl/_rels/workbook.xml.rels", std::nullopt, wb_rels.xml());
  out.part("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
           core_xml(wb.props));
  out.part("docProps/app.xml",
           "application/vnd.openxmlformats-officedocument.extended-properties+xml",
           app_xml(wb.props));
  Rels pkg;
  pkg.add("officeDocument", "xl/workbook.xml");
  pkg.add("core-properties", "docProps/core.xml");
  pkg.add("extended-properties", "docProps/app.xml");
  for (const auto& r : out.kept_package_rels)
    pkg.add_raw(xml::esc_attr(r.type_uri), r.target, r.external);
  out.part("_rels/.rels", std::nullopt, pkg.xml());

  package::ZipOut zip(threads);
  // The content types go in as the first entry, yet are made last because they describe the parts
  // collected in out.
  if (auto st = zip.add("[Content_Types].xml", content_types_xml(out)); !st) return st.error();
  std::vector<std::size_t> order(out.parts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Indexes are sorted instead of the parts themselves. The stable sort keeps parts of equal rank
  // in the order they were added, so sheets stay in sequence and the same input gives the same
  // entry order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rank(out.parts[a].first) < rank(out.parts[b].first);
  });
  for (std::size_t i : order) {
    auto& [name, bytes] = out.parts[i];
    if (auto st = zip.add(name, bytes); !st) return st.error();
    // Swapping with a temporary frees the part's buffer at once, which keeps memory down for large
    // workbooks. It also means add must be done with the bytes when it returns.
    std::string().swap(bytes);
  }
  return std::move(zip).finish();
}

Result<package::Bytes> write_xlsx(const workbook::Workbook& wb, XlsxKind kind,
                                  const Options& options) {
  // Uses the standard object writers, which live on this stack frame for the length of the call.
  objects::Writers writers;
  return write_xlsx(wb, kind, writers, options);
}

// Counts what a save with these writers and this file kind would lose, without writing anything.
// Its tests have to follow the writers' abilities, or the report and the saved file would
// disagree.
DroppedObjects left_out(const workbook::Workbook& wb, const ObjectWriters& objects, XlsxKind kind) {
  DroppedObjects out;
  // Macros are kept only if the file kind allows them and the writers can write them; failing
  // either one counts as a loss. The whole project counts as one.
  if (wb.vba_project && !wb.vba_project->empty() &&
      (!kind.macro_enabled() || !objects.writes_macros()))
    out.macros += 1;
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const auto& sh = wb.sheets[i];
    if (!objects.draws())
      for (const auto& img : sh->images) {
        // A picture without bytes is never written, whatever the writers.
        if (!img.data.empty()) out.pictures += 1;
      }
    // If charts cannot be drawn, each chart counts as a single loss. If they can, the counts below
    // cover the details that change or vanish inside charts that are written.
    if (!objects.draws() || !objects.writes_charts())
      out.charts += sh->charts.size();
    else
      for (const auto& c : sh->charts) {
        out.combined_series += chart::combination_changes(c);
        out.chart_series += chart::series_past_limit(c);
        out.chart_lost_ranges += chart::ranges_on_missing_sheets(wb, c);
        if (chart::stock_as_lines(c) && !c.series.empty()) ++out.stock_charts_as_lines;
      }
    if (!objects.draws()) out.shapes += sh->shapes.size();
    if (!objects.pictures()) out.cell_pictures += sh->cell_pictures.size();
    // With pivot support, only the tables the writers cannot place are counted; without it, all of
    // the sheet's tables are.
    out.pivot_tables += objects.pivots() ? objects.pivots_unplaced(wb, i) : sh->pivots.size();
    // Embedded objects and controls are lost once the sheet's anchors have moved. kept_objects
    // tests the opposite condition, so a sheet's objects are counted by one function or the other
    // and not by both.
    if (sh->kept && sh->kept->anchors_moved) {
      out.embedded_objects += sh->kept->embedded_count;
      out.form_controls += sh->kept->control_count;
    }
    out.slicers += sh->slicers.size();
  }
  // A kept chart sheet whose charts name a sheet that is gone (or whose name a worksheet now
  // holds) is left out of the package.
  out.chart_sheets += passthrough::unusable_chart_sheets(wb);
  return out;
}

// The counterpart of left_out: counts things carried over from the opened file in the same
// structure, where a number here means kept and not lost.
DroppedObjects kept_objects(const workbook::Workbook& wb) {
  DroppedObjects out;
  if (wb.kept) {
    out.chart_sheets += wb.kept->sheets.size();
    for (const auto& x : wb.kept->xml) {
      if (x.name != "externalReferences") continue;
      // The trailing space in the search text keeps it from matching the enclosing
      // externalReferences element. A list with two externalReference children therefore counts 2.
      for (auto at = x.xml.find("<externalReference "); at != std::string::npos;
           at = x.xml.find("<externalReference ", at + 1))
        out.external_links += 1;
    }
  }
  for (const auto& sh : wb.sheets) {
    if (sh->kept && !sh->kept->anchors_moved) {
      out.embedded_objects += sh->kept->embedded_count;
      out.form_controls += sh->kept->control_count;
    }
    out.sparkline_groups += sheet_write::sparkline_groups_beyond_records(*sh);
  }
  return out;
}

DroppedObjects left_out(const workbook::Workbook& wb, XlsxKind kind) {
  objects::Writers writers;
  return left_out(wb, writers, kind);
}

}  // namespace cellwright_xlsx::write
