// The worksheet writer: the elements of one worksheet part in schema order, with the layout,
// view, merge, link and page-setup elements written here and the rest by the element writers.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/printer.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/tables.h"
#include "cellwright_xlsx/xml.h"
#include "internal.h"
#include "plv_base/number_text.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::sheet_write {

using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using features::LineInfo;

namespace detail {

// Writes one worksheet part as XML text, together with the relationships that text refers to.
// write_sheet plans the tables and gathers the cell data first, then appends the elements in the
// order the schema fixes, taking them from the helpers here and from the other element writers.
// Most helpers return a whole element or an empty string, so they can be appended without a test.
// Those that need a relationship add it to result.rels while building their text, which keeps ids
// and text in step. The sqref, operator, password and range-order helpers outside the anonymous
// namespace also serve the protection and validation writers.
std::string hex_upper(std::uint64_t v, int digits) {
  static const char* kHex = "0123456789ABCDEF";
  std::string s(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = kHex[v & 0xF];
    v >>= 4;
  }
  return s;
}

}  // namespace detail

namespace {

constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Pixels become points at 0.75 each (96 against 72 to the inch), rounded to hundredths: 20 px
// gives 15, and 20.33 px gives 15.2475, written as 15.25. A negative size is written as 0.
std::string points(float px) {
  double h = std::max(static_cast<double>(px), 0.0) * 0.75 * 100.0;
  return plv_base::number_text::ooxml(std::round(h) / 100.0);
}

std::string sheet_pr(const sheet::Sheet& sh) {
  if (!sh.tab_color && !sh.print.fit_to && sh.code_name.empty()) return {};
  std::string s = "<sheetPr";
  if (!sh.code_name.empty()) s += " codeName=\"" + xml::esc_attr(sh.code_name) + "\"";
  s += ">";
  if (sh.tab_color) s += "<tabColor " + styles::color_attrs(*sh.tab_color) + "/>";
  // This only switches fitting on; the numbers of pages come from page_setup, which reads the same
  // fit_to. Both have to be present for the fit to take effect.
  if (sh.print.fit_to) s += "<pageSetUpPr fitToPage=\"1\"/>";
  return s + "</sheetPr>";
}

// View flags are written only where they differ from the schema's defaults, so an ordinary sheet
// keeps a short element. The caller decides which sheet is selected.
std::string sheet_views(const sheet::Sheet& sh, bool selected) {
  std::string s = "<sheetViews><sheetView";
  if (selected) s += " tabSelected=\"1\"";
  if (!sh.show_gridlines) s += " showGridLines=\"0\"";
  if (!sh.show_headings) s += " showRowColHeaders=\"0\"";
  if (sh.show_formulas) s += " showFormulas=\"1\"";
  if (!sh.show_zeros) s += " showZeros=\"0\"";
  if (sh.right_to_left) s += " rightToLeft=\"1\"";
  if (sh.view != sheet::SheetViewMode::Normal)
    s += " view=\"" + std::string(sheet::view_mode_name(sh.view)) + "\"";
  // The format accepts 10 to 400. A zoom outside that is left out, as 100 is, and the sheet then
  // opens at 100 per cent.
  if (sh.zoom != 100 && sh.zoom >= 10 && sh.zoom <= 400) {
    std::string z = std::to_string(sh.zoom);
    s += " zoomScale=\"" + z + "\" zoomScaleNormal=\"" + z + "\"";
  }
  CellRef top = sh.view_top_left.value_or(CellRef());
  // With frozen panes the scroll position belongs to the pane element below, so it is not written
  // on the view.
  if (!sh.freeze && top != CellRef()) s += " topLeftCell=\"" + top.a1() + "\"";
  s += " workbookViewId=\"0\">";
  std::string active = sh.view_active.value_or(CellRef()).a1();
  std::uint32_t r = sh.freeze ? sh.freeze->row : 0, c = sh.freeze ? sh.freeze->col : 0;
  if (sh.freeze && (r > 0 || c > 0)) {
    // The active pane is the one that scrolls. One frozen row and no frozen column gives ySplit 1
    // and "bottomLeft"; one of each gives "bottomRight".
    const char* pane = r > 0 && c > 0 ? "bottomRight" : (r > 0 ? "bottomLeft" : "topRight");
    s += "<pane";
    if (c > 0) s += " xSplit=\"" + std::to_string(c) + "\"";
    if (r > 0) s += " ySplit=\"" + std::to_string(r) + "\"";
    // The scrolling pane cannot start inside the frozen part, so the larger of the split and the
    // stored position is taken on each axis. With two frozen rows and a view at A1 it starts at
    // A3. The minimum keeps the cell on the sheet when the split lies at its edge.
    CellRef tl(std::min<std::uint32_t>(std::max(r, top.row), cellwright_core::addr::kMaxRow),
               std::min<std::uint32_t>(std::max(c, top.col), cellwright_core::addr::kMaxCol));
    s += " topLeftCell=\"" + tl.a1() + "\" activePane=\"" + pane + "\" state=\"frozen\"/>";
    s += "<selection pane=\"" + std::string(pane) + "\" activeCell=\"" + active + "\" sqref=\"" +
         active + "\"/>";
  } else {
    s += "<selection activeCell=\"" + active + "\" sqref=\"" + active + "\"/>";
  }
  return s + "</sheetView></sheetViews>";
}

std::string sheet_format(const sheet::Sheet& sh) {
  std::string s = "<sheetFormatPr";
  // Sizes are floats, so they are compared with a tolerance: a width within 0.01 of 64 px counts
  // as the default and is left out. The height is written in any case, and customHeight marks one
  // that is not 20 px.
  if (std::fabs(sh.default_col_width - 64.0f) > 0.01f)
    s += " defaultColWidth=\"" +
         plv_base::number_text::ooxml(tables::px_to_col_width(sh.default_col_width)) + "\"";
  s += " defaultRowHeight=\"" + points(sh.default_row_height) + "\"";
  if (std::fabs(sh.default_row_height - 20.0f) > 0.01f) s += " customHeight=\"1\"";
  // The deepest level among all rows and columns is given here, ahead of the lines themselves, so
  // that a reader knows how much room the outline buttons need.
  unsigned row_level = 0, col_level = 0;
  for (const auto& [i, info] : sh.rows) row_level = std::max<unsigned>(row_level, info.outline);
  for (const auto& [i, info] : sh.cols) col_level = std::max<unsigned>(col_level, info.outline);
  if (row_level > 0) s += " outlineLevelRow=\"" + std::to_string(row_level) + "\"";
  if (col_level > 0) s += " outlineLevelCol=\"" + std::to_string(col_level) + "\"";
  return s + "/>";
}

// Two columns may share one col element only if they agree on all of this. A field newly written
// by write_run has to be compared here too, or merging a run would give its first column's value
// to the rest.
bool same_run(const LineInfo& a, const LineInfo& b) {
  return a.size == b.size && a.style == b.style && a.hidden == b.hidden &&
         a.collapsed == b.collapsed && a.custom == b.custom && a.outline == b.outline;
}

// Neighbouring columns with equal settings are folded into one element. If columns 2, 3, 4 and 6
// (from zero) are alike, the result is min 3 max 5, then min 7 max 7, as the gap at 5 ends the
// run. This relies on sh.cols being walked in ascending order.
std::string cols_xml(const sheet::Sheet& sh, std::size_t style_count) {
  if (sh.cols.empty()) return {};
  std::string s = "<cols>";
  auto write_run = [&](std::uint32_t first, std::uint32_t last, const LineInfo& info) {
    s += "<col min=\"" + std::to_string(first + 1) + "\" max=\"" + std::to_string(last + 1) +
         "\" width=\"" +
         plv_base::number_text::ooxml(
             tables::px_to_col_width(info.size.value_or(sh.default_col_width))) +
         "\"";
    // A style index beyond the workbook's styles falls back to 0, so the file never refers to a
    // format that does not exist. write_sheet passes a count of at least 1, which keeps 0 valid.
    if (info.style)
      s += " style=\"" + std::to_string(*info.style < style_count ? *info.style : 0) + "\"";
    if (info.hidden) s += " hidden=\"1\"";
    // A column listed only for its style or hidden flag is written with the default width;
    // customWidth tells the two cases apart when the file is read back.
    if (info.size) s += " customWidth=\"1\"";
    // Seven is the deepest outline level the format allows.
    if (info.outline > 0)
      s += " outlineLevel=\"" + std::to_string(std::min<unsigned>(info.outline, 7)) + "\"";
    if (info.collapsed) s += " collapsed=\"1\"";
    s += "/>";
  };
  bool open = false;
  std::uint32_t first = 0, last = 0;
  const LineInfo* run = nullptr;
  for (const auto& [col, info] : sh.cols) {
    // Stopping, rather than skipping, is enough because the columns come in ascending order: all
    // that follow are off the sheet as well.
    if (col >= cellwright_core::addr::kColCount) break;
    if (open && col == last + 1 && same_run(*run, info)) {
      last = col;
      continue;
    }
    if (open) write_run(first, last, *run);
    open = true;
    first = last = col;
    // Points at the map's own entry, which stays valid because nothing changes sh.cols during the
    // loop.
    run = &info;
  }
  // A run is written only when the next one starts, so the last is still open here.
  if (open) write_run(first, last, *run);
  return s + "</cols>";
}

std::string merges_xml(const sheet::Sheet& sh) {
  std::string inner;
  std::size_t n = 0;
  for (const RangeRef& m : sh.merges) {
    // A merge of a single cell joins nothing and is left out of both the list and the count.
    if (m.start == m.end) continue;
    inner += "<mergeCell ref=\"" + m.a1() + "\"/>";
    ++n;
  }
  if (n == 0) return {};
  return "<mergeCells count=\"" + std::to_string(n) + "\">" + inner + "</mergeCells>";
}

// Only s is lowered, and only its ASCII letters, so the prefix must be given in lower case;
// "MAILTO:" matches "mailto:".
bool starts_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string hyperlinks_xml(const sheet::Sheet& sh, write::Rels& rels) {
  if (sh.hyperlinks.empty()) return {};
  std::string s = "<hyperlinks>";
  for (const auto& [pos, link] : sh.hyperlinks) {
    std::string_view target = plv_base::utf8::trim_white_space(link.target);
    if (target.empty()) continue;
    // A link leaves the workbook if it is marked so or if its text shows it: a scheme with "://",
    // mailto:, file:, or the two backslashes of a network path. Everything else is taken as a
    // place in this workbook.
    bool external = link.external || target.find("://") != std::string_view::npos ||
                    starts_ci(target, "mailto:") || starts_ci(target, "file:") ||
                    target.substr(0, 2) == "\\\\";
    s += "<hyperlink ref=\"" + pos.a1() + "\"";
    if (external) {
      // The part after the first "#" goes into location and only the part before it into the
      // relationship: an external "book.xlsx#Sheet1!A1" gives the target book.xlsx and the
      // location Sheet1!A1. A "#" at the very start leaves no target to split off, so the text is
      // kept whole.
      std::size_t hash = target.find('#');
      if (hash != std::string_view::npos && hash != 0) {
        s += " r:id=\"" + rels.add_external("hyperlink", target.substr(0, hash)) + "\"";
        s += " location=\"" + xml::esc_attr(target.substr(hash + 1)) + "\"";
      } else {
        s += " r:id=\"" + rels.add_external("hyperlink", target) + "\"";
      }
      if (link.display) s += " display=\"" + xml::esc_attr(*link.display) + "\"";
    } else {
      // An inner link needs no relationship, only a location, and that is stored without "#":
      // "#Sheet2!B3" becomes Sheet2!B3. Its display text falls back to the location, while an
      // external link gets one only if it is set.
      std::string_view loc = target;
      while (!loc.empty() && loc.front() == '#') loc.remove_prefix(1);
      const std::string e = xml::esc_attr(loc);
      s += " location=\"" + e + "\" display=\"" +
           (link.display ? xml::esc_attr(*link.display) : e) + "\"";
    }
    if (link.tooltip) s += " tooltip=\"" + xml::esc_attr(*link.tooltip) + "\"";
    s += "/>";
  }
  return s + "</hyperlinks>";
}

std::string print_options(const features::PrintSettings& p) {
  if (!p.gridlines && !p.headings && !p.center_h && !p.center_v && !p.gridlines_set) return {};
  std::string s = "<printOptions";
  if (p.center_h) s += " horizontalCentered=\"1\"";
  if (p.center_v) s += " verticalCentered=\"1\"";
  if (p.headings) s += " headings=\"1\"";
  if (p.gridlines) s += " gridLines=\"1\"";
  // Three states: unset writes nothing, while a stored true or false is written as such, even
  // where it equals the default, so that what was set survives.
  if (p.gridlines_set) s += *p.gridlines_set ? " gridLinesSet=\"1\"" : " gridLinesSet=\"0\"";
  return s + "/>";
}

std::string margins(const features::Margins& m) {
  // A margin is held as a float: its shortest float text (0.4, not 0.4000000059604645) is
  // the number the user typed, so that is the number the file keeps.
  auto n = [](float x) {
    return plv_base::number_text::ooxml(
        std::strtod(plv_base::number_text::shortest(x).c_str(), nullptr));
  };
  // The schema requires all six attributes, so zero margins are written too.
  return "<pageMargins left=\"" + n(m.left) + "\" right=\"" + n(m.right) + "\" top=\"" + n(m.top) +
         "\" bottom=\"" + n(m.bottom) + "\" header=\"" + n(m.header) + "\" footer=\"" +
         n(m.footer) + "\"/>";
}

std::string page_setup(const features::PrintSettings& p, const std::optional<std::string>& rid) {
  std::string s = "<pageSetup";
  // A stored numeric code wins and is written even if it is 1. Without one, the code is looked up
  // from the paper, and 1, the schema's default, is left out, as is a paper that has no code.
  if (p.paper_code)
    s += " paperSize=\"" + std::to_string(*p.paper_code) + "\"";
  else if (auto id = tables::paper_code(p.paper); id && *id != 1)
    s += " paperSize=\"" + std::to_string(*id) + "\"";
  if (p.scale != 100 && p.scale >= 10 && p.scale <= 400)
    s += " scale=\"" + std::to_string(p.scale) + "\"";
  if (p.first_page_number) s += " firstPageNumber=\"" + std::to_string(*p.first_page_number) + "\"";
  if (p.fit_to)
    s += " fitToWidth=\"" + std::to_string(p.fit_to->first) + "\" fitToHeight=\"" +
         std::to_string(p.fit_to->second) + "\"";
  if (p.over_then_down) s += " pageOrder=\"overThenDown\"";
  s += p.orientation == features::Orientation::Landscape ? " orientation=\"landscape\""
                                                         : " orientation=\"portrait\"";
  if (p.black_and_white) s += " blackAndWhite=\"1\"";
  if (p.draft) s += " draft=\"1\"";
  // Indexed by the enum's numeric value, so the order must match PrintComments; the test below
  // keeps None from being looked up. kErrors works the same way for PrintErrors.
  constexpr const char* kComments[] = {"", "asDisplayed", "atEnd"};
  if (p.comments != features::PrintComments::None)
    s += std::string(" cellComments=\"") + kComments[static_cast<int>(p.comments)] + "\"";
  // Readers use the first page number only when this flag is set, so the two attributes are
  // written under the same condition.
  if (p.first_page_number) s += " useFirstPageNumber=\"1\"";
  constexpr const char* kErrors[] = {"", "blank", "dash", "NA"};
  if (p.errors != features::PrintErrors::Displayed)
    s += std::string(" errors=\"") + kErrors[static_cast<int>(p.errors)] + "\"";
  if (p.horizontal_dpi) s += " horizontalDpi=\"" + std::to_string(*p.horizontal_dpi) + "\"";
  if (p.vertical_dpi) s += " verticalDpi=\"" + std::to_string(*p.vertical_dpi) + "\"";
  if (p.copies) s += " copies=\"" + std::to_string(*p.copies) + "\"";
  if (rid) s += " r:id=\"" + *rid + "\"";
  return s + "/>";
}

std::string header_footer(const features::PrintSettings& p) {
  bool texts = !p.header.empty() || !p.footer.empty() || !p.first_header.empty() ||
               !p.first_footer.empty() || !p.even_header.empty() || !p.even_footer.empty();
  // Texts are not the only reason for the element: a flag that differs from its default also needs
  // it. Scaling and aligning default to true, so those two count when they are off.
  if (!texts && !p.different_first && !p.different_odd_even && p.hf_scale_with_doc &&
      p.hf_align_with_margins)
    return {};
  std::string s = "<headerFooter";
  if (p.different_odd_even) s += " differentOddEven=\"1\"";
  if (p.different_first) s += " differentFirst=\"1\"";
  if (!p.hf_scale_with_doc) s += " scaleWithDoc=\"0\"";
  if (!p.hf_align_with_margins) s += " alignWithMargins=\"0\"";
  s += ">";
  auto child = [&](const char* name, const std::string& text) {
    if (!text.empty()) s += std::string("<") + name + ">" + xml::esc(text) + "</" + name + ">";
  };
  // The schema fixes this order: odd, even, first, with the header before the footer. The odd pair
  // serves every page unless differentOddEven or differentFirst is set.
  child("oddHeader", p.header);
  child("oddFooter", p.footer);
  child("evenHeader", p.even_header);
  child("evenFooter", p.even_footer);
  child("firstHeader", p.first_header);
  child("firstFooter", p.first_footer);
  return s + "</headerFooter>";
}

// The id is the number of lines before the break, so 5 parts row 5 from row 6, and 0 would break
// before the first line and is dropped. All breaks are written as manual, which is why both counts
// are the same number.
std::string breaks(const char* name, const std::vector<std::uint32_t>& list, const char* max) {
  std::string inner;
  std::size_t n = 0;
  for (std::uint32_t b : list) {
    if (b == 0) continue;
    inner += "<brk id=\"" + std::to_string(b) + "\" max=\"" + max + "\" man=\"1\"/>";
    ++n;
  }
  if (n == 0) return {};
  std::string c = std::to_string(n);
  return std::string("<") + name + " count=\"" + c + "\" manualBreakCount=\"" + c + "\">" + inner +
         "</" + name + ">";
}

// One sparkline's element, its source qualified with the sheet's name when it is a range that
// names none. A table's columns ("Table1[Sales]"), a name or "#REF!" stand as they are: with
// the sheet before them no reader could parse them.
void sparkline_xml(std::string& s, const sheet::Sheet& sh, const features::Sparkline& sp) {
  s += "<x14:sparkline><xm:f>";
  std::string src = sp.source;
  std::string bare = src;
  // The dollar signs are removed only for the test whether the source is a range. The text written
  // keeps them: "$A$1:$A$5" goes out with the sheet's name and "!" before it.
  std::erase(bare, '$');
  if (src.find('!') == std::string::npos && RangeRef::parse(bare))
    src = cellwright_formula::printer::quote_sheet(sh.name) + "!" + src;
  s += xml::esc(src) + "</xm:f><xm:sqref>" + sp.cell.a1() + "</xm:sqref></x14:sparkline>";
}

// A sparkline still as its group was read: its kind, colour and markers are the group's.
bool in_kept_group(const features::Sparkline& sp) {
  // The group pointer is tested first, so a sparkline without a group is never compared. Changing
  // the kind, colour or markers is enough to take a sparkline out of its group when the sheet is
  // written.
  return sp.group && sp.kind == sp.group->kind && sp.color == sp.group->color &&
         sp.markers == sp.group->markers;
}

std::string sparklines_ext(const sheet::Sheet& sh) {
  if (sh.sparklines.empty()) return {};
  std::string s =
      "<ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
      "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">";
  // The sparklines of each group as read, in stored order; a group is written where its first
  // sparkline stands.
  std::unordered_map<const features::SparklineGroup*, std::vector<std::size_t>> members;
  // Groups are told apart by the address of the shared record, so two groups with equal settings
  // stay separate.
  for (std::size_t i = 0; i < sh.sparklines.size(); ++i)
    if (in_kept_group(sh.sparklines[i])) members[sh.sparklines[i].group.get()].push_back(i);
  for (std::size_t i = 0; i < sh.sparklines.size(); ++i) {
    const auto& sp = sh.sparklines[i];
    if (in_kept_group(sp)) {
      const auto& list = members[sp.group.get()];
      // The whole group was written at its first member. With a kept group at 0 and 2 and a lone
      // sparkline at 1, the output is the group with both members, then the lone one, and 2 is
      // passed over.
      if (list.front() != i) continue;
      // attrs and elements are already markup and go out unescaped; attrs has to bring its own
      // leading space, as it follows the element's name directly. The date range is plain text and
      // is escaped.
      s += "<x14:sparklineGroup" + sp.group->attrs + ">" + sp.group->elements;
      if (!sp.group->date_range.empty()) s += "<xm:f>" + xml::esc(sp.group->date_range) + "</xm:f>";
      s += "<x14:sparklines>";
      for (std::size_t k : list) sparkline_xml(s, sh, sh.sparklines[k]);
      s += "</x14:sparklines></x14:sparklineGroup>";
      continue;
    }
    // A sparkline made here, or changed since it was read, is a group of its own.
    s += "<x14:sparklineGroup displayEmptyCellsAs=\"gap\"";
    if (sp.kind == features::SparklineKind::Column) s += " type=\"column\"";
    if (sp.kind == features::SparklineKind::WinLoss) s += " type=\"stacked\"";
    if (sp.markers) s += " markers=\"1\"";
    // Every colour of the group, as Excel and LibreOffice write it: the points marked (first,
    // last, high, low, negative, markers) in the series colour, the axis in black.
    const std::string colour =
        sp.color.is_auto() ? std::string("rgb=\"FF376092\"") : styles::color_attrs(sp.color);
    s += "><x14:colorSeries " + colour + "/><x14:colorNegative " + colour +
         "/><x14:colorAxis rgb=\"FF000000\"/>";
    // The order of the names is the schema's, following the series, negative and axis colours.
    for (const char* point : {"Markers", "First", "Last", "High", "Low"})
      s += std::string("<x14:color") + point + " " + colour + "/>";
    s += "<x14:sparklines>";
    sparkline_xml(s, sh, sp);
    s += "</x14:sparklines></x14:sparklineGroup>";
  }
  return s + "</x14:sparklineGroups></ext>";
}

}  // namespace

// Counts the groups, among those that would be written as read, that have more than one sparkline
// or settings of their own. Kept groups of sizes 1, 1 and 3, where the second has own settings,
// give 2. A sparkline changed since it was read no longer counts towards its group.
std::uint64_t sparkline_groups_beyond_records(const sheet::Sheet& sh) {
  std::unordered_map<const features::SparklineGroup*, std::size_t> members;
  for (const auto& sp : sh.sparklines)
    if (in_kept_group(sp)) members[sp.group.get()] += 1;
  std::uint64_t n = 0;
  for (const auto& [group, count] : members)
    if (count > 1 || group->own_settings) n += 1;
  return n;
}

// Ranges are joined with single spaces, as the format's list type wants; an empty list gives an
// empty string, so callers test for that before writing the attribute.
std::string sqref(const std::vector<RangeRef>& ranges) {
  std::string s;
  for (const RangeRef& r : ranges) {
    if (!s.empty()) s += ' ';
    // Whole columns and rows as the areas they cover, "B1:B1048576": openpyxl drops a rule
    // over "B:B" and LibreOffice draws none, where both read the area.
    if (r.is_whole_cols() || r.is_whole_rows())
      s += r.start.a1() + ":" + r.end.a1();
    else
      s += r.a1();
  }
  return s;
}

namespace detail {

void lead_with_leftmost_range(std::vector<RangeRef>& ranges,
                              const std::vector<std::string*>& formulas) {
  if (ranges.empty()) return;
  // A copy, taken before the reordering, since the front element is about to change.
  const CellRef kept_at = ranges.front().start;
  if (fmla::lead_with_formula_range(ranges) == 0) return;
  // Relative references are read from the first range's start, so they must move by as much as
  // that start does. If D5:D9 led and A2:A4 takes its place, both offsets are -3 and D5>0 becomes
  // A2>0. The 64-bit signed type matters: a move up or left would wrap in unsigned arithmetic.
  const std::int64_t dr = std::int64_t{ranges.front().start.row} - kept_at.row;
  const std::int64_t dc = std::int64_t{ranges.front().start.col} - kept_at.col;
  // A formula for which the shift yields no text is left as it was.
  for (std::string* f : formulas)
    if (auto moved = cellwright_formula::adjust::shift_relative_text(*f, dr, dc)) *f = *moved;
}

}  // namespace detail

std::string_view cf_op_name(features::CfOperator op) {
  using features::CfOperator;
  switch (op) {
    case CfOperator::Between:
      return "between";
    case CfOperator::NotBetween:
      return "notBetween";
    case CfOperator::Equal:
      return "equal";
    case CfOperator::NotEqual:
      return "notEqual";
    case CfOperator::Greater:
      return "greaterThan";
    case CfOperator::Less:
      return "lessThan";
    case CfOperator::GreaterOrEqual:
      return "greaterThanOrEqual";
    case CfOperator::LessOrEqual:
      return "lessThanOrEqual";
  }
  // Reached only by a value outside the enum's names; "between" is what the schema assumes when a
  // validation has no operator.
  return "between";
}

// The result begins with a space and can be appended straight after an element's name or another
// attribute. The older form is one value in four hex digits, so 0xABC is written as 0ABC; the
// other form needs its algorithm, hash, salt and spin count together to be checked. The prefix
// goes into the attribute names, and sheet protection passes none.
std::string password_attrs(const password::PasswordHash& hash, std::string_view prefix) {
  using sheet_read::password_attr;
  if (const auto* l = std::get_if<password::Legacy>(&hash.form))
    return " " + password_attr(prefix, "password") + "=\"" + detail::hex_upper(l->value, 4) + "\"";
  const auto& it = std::get<password::Iterated>(hash.form);
  return " " + password_attr(prefix, "algorithmName") + "=\"" + xml::esc_attr(it.algorithm) +
         "\" " + password_attr(prefix, "hashValue") + "=\"" + xml::esc_attr(it.hash) + "\" " +
         password_attr(prefix, "saltValue") + "=\"" + xml::esc_attr(it.salt) + "\" " +
         password_attr(prefix, "spinCount") + "=\"" + std::to_string(it.spin_count) + "\"";
}

SheetOut write_sheet(const workbook::Workbook& wb, std::size_t index, bool selected,
                     write::Out& out, const write::ObjectWriters& objects,
                     array_formula::NameCache& names, unsigned threads) {
  SheetOut result;
  const sheet::Sheet* shp = wb.sheet(index);
  // An index without a sheet gives an empty result, with neither text nor relationships.
  if (!shp) return result;
  const sheet::Sheet& sh = *shp;
  std::size_t style_count = std::max<std::size_t>(wb.styles.size(), 1);

  // The tables are planned before any cell is written because the cell data needs their header
  // texts; the same plans are used again near the end for the table parts.
  auto plans = detail::plan_tables(sh, out);
  auto headers = detail::header_texts(plans);
  // Built well before its cells are written, as the dimension element comes first and needs the
  // extent. A sheet without an extent is given as A1.
  detail::SheetData data(wb, index, sh, headers, out, objects, names);
  const std::optional<RangeRef>& extent = data.extent();

  std::string& s = result.text;
  s += kDecl;
  s += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  // From here on the order of the calls is the order of the schema, and Excel reports a worksheet
  // with misplaced elements as damaged. A new element has to be inserted at its place in that
  // sequence.
  s += sheet_pr(sh);
  s += "<dimension ref=\"" + (extent ? extent->a1() : std::string("A1")) + "\"/>";
  s += sheet_views(sh, selected);
  s += sheet_format(sh);
  s += cols_xml(sh, style_count);
  data.write(s, threads);
  s += detail::sheet_protection(sh);
  s += detail::protected_ranges(sh);
  s += detail::sheet_autofilter(sh, out);
  s += merges_xml(sh);
  // Filled by cond_formats but written only in the extension list at the end, so it has to live
  // until then.
  std::string databar_ext;
  s += detail::cond_formats(sh, out, databar_ext);
  s += detail::validations(sh);
  s += hyperlinks_xml(sh, result.rels);
  s += print_options(sh.print);
  // Fetched before the page setup, which needs the relationship id it holds. The comments and the
  // kept elements further down use the same object, and it is used without a null test, so an
  // ObjectWriters must return one.
  std::unique_ptr<write::SheetKept> kept = objects.sheet_kept(sh, result.rels, out);
  s += margins(sh.print.margins);
  s += page_setup(sh.print, kept->page_setup_id());
  s += header_footer(sh.print);
  // The last argument is how far a break reaches across the sheet: a row break spans the columns
  // up to index 16383, a column break the rows up to 1048575.
  s += breaks("rowBreaks", sh.print.row_breaks, "16383");
  s += breaks("colBreaks", sh.print.col_breaks, "1048575");
  s += detail::drawing(wb, index, sh, result.rels, out, objects);
  s += detail::comments(index, sh, result.rels, out, *kept);
  s += kept->elements();
  s += detail::table_parts(plans, result.rels, out);
  std::string spark = sparklines_ext(sh);
  // A worksheet may have only one extension list, so data bars and sparklines share it, and it is
  // left out when both are empty.
  if (!databar_ext.empty() || !spark.empty()) s += "<extLst>" + databar_ext + spark + "</extLst>";
  s += "</worksheet>";
  return result;
}

// For a sheet written by itself: it uses default object writers and a name cache built for this
// call alone. A caller writing several sheets can hold one cache and pass it to the longer form.
SheetOut write_sheet(const workbook::Workbook& wb, std::size_t index, bool selected,
                     write::Out& out) {
  write::ObjectWriters none;
  array_formula::NameCache names(wb);
  return write_sheet(wb, index, selected, out, none, names);
}

}  // namespace cellwright_xlsx::sheet_write
