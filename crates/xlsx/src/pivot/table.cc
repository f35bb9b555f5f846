// Writing the queued PivotTable definitions, the value formats they need and the workbook's list
// of caches. The caches were written sheet by sheet; what is left here only needs the styles
// writer's format ids.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "cellwright_xlsx/pivot.h"
#include "common.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::pivot {

namespace features = cellwright_model::features;
using cellwright_core::addr::RangeRef;
using detail::kDecl;
using detail::trim;

namespace {

std::optional<std::size_t> field_named(const std::vector<CField>& fields, std::string_view name,
                                       bool calculated) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const CField& f = fields[i];
    if ((calculated ? f.formula.has_value() : f.column.has_value()) && same(f.name, name)) return i;
  }
  return std::nullopt;
}

// The location a definition names: from the top-left cell to the end of the report's area,
// page filter rows above the table left out.
RangeRef location(const features::PivotTable& t) {
  RangeRef loc{t.anchor, t.anchor};
  if (t.last_range) {
    loc.end.row = std::max(t.last_range->end.row, t.anchor.row);
    loc.end.col = std::max(t.last_range->end.col, t.anchor.col);
  }
  return loc;
}

std::string_view subtotal_name(features::PivotFunc func) {
  using F = features::PivotFunc;
  switch (func) {
    case F::Sum:
      return {};
    case F::Count:
      return "count";
    case F::Average:
      return "average";
    case F::Max:
      return "max";
    case F::Min:
      return "min";
    case F::Product:
      return "product";
    case F::CountNumbers:
      return "countNums";
    case F::StdDev:
      return "stdDev";
    case F::StdDevP:
      return "stdDevp";
    case F::Var:
      return "var";
    case F::VarP:
      return "varp";
  }
  return {};
}

std::string table_xml(
    const features::PivotTable& t, std::size_t table_index, const Pending& p,
    const std::function<std::optional<std::uint32_t>(std::string_view)>& format_id) {
  const auto& fields = p.cache->fields;
  const auto& axis = p.axis;
  const std::size_t nrows_rec = std::min(t.rows.size(), axis.size());
  std::vector<std::size_t> row_ix, col_ix;
  for (std::size_t i = 0; i < axis.size(); ++i)
    if (axis[i]) (i < nrows_rec ? row_ix : col_ix).push_back(*axis[i]);

  // Filters on axis fields hide items of that field; filters on other fields become page fields.
  std::vector<std::pair<std::size_t, const features::PivotFilter*>> pages;
  std::unordered_map<std::size_t, const features::PivotFilter*> filter_of;
  for (const auto& filter : t.filters) {
    std::optional<std::size_t> pos;
    for (std::size_t i = 0; i < t.rows.size() && !pos; ++i)
      if (same(t.rows[i].source_col, filter.source_col)) pos = i;
    for (std::size_t i = 0; i < t.columns.size() && !pos; ++i)
      if (same(t.columns[i].source_col, filter.source_col)) pos = t.rows.size() + i;
    if (pos) {
      if (*pos < axis.size() && axis[*pos]) filter_of[*axis[*pos]] = &filter;
      continue;
    }
    auto f = field_named(fields, filter.source_col, false);
    if (!f) continue;
    if (std::any_of(pages.begin(), pages.end(), [&](const auto& e) { return e.first == *f; }))
      continue;
    pages.emplace_back(*f, &filter);
    filter_of[*f] = &filter;
  }

  std::vector<std::pair<std::size_t, const features::PivotValue*>> data;
  for (const auto& v : t.values) {
    auto f = field_named(fields, v.source_col, false);
    if (!f) f = field_named(fields, v.source_col, true);
    if (f) data.emplace_back(*f, &v);
  }

  const std::string name =
      trim(t.name).empty() ? "PivotTable" + std::to_string(table_index + 1) : t.name;
  const std::size_t V = data.size(), R = row_ix.size(), C = col_ix.size();
  const bool on_rows = V >= 2 && t.values_on_rows;
  const bool on_cols = V >= 2 && !t.values_on_rows;
  // The form the table was read with, while it keeps the layout and subtotals it had then.
  const features::PivotForm* form = t.form ? &*t.form : nullptr;
  const features::PivotForm* kept_layout = form && form->layout == t.layout ? form : nullptr;
  const features::PivotForm* kept_subtotals =
      form && form->subtotals == t.subtotals && form->subtotals_top == t.subtotals_top ? form
                                                                                       : nullptr;
  // A field's form as read; none for a field the table did not have then, which takes the
  // table's layout and subtotals.
  auto field_form = [&](const CField& cf) -> const features::PivotFieldForm* {
    if (!form) return nullptr;
    for (const auto& f : form->fields)
      if (same(f.source_col, cf.name)) return &f;
    return nullptr;
  };
  std::size_t col_position = C;
  if (on_cols && kept_layout && form->data_position)
    col_position = static_cast<std::size_t>(std::min<std::uint64_t>(*form->data_position, C));
  std::size_t position = R;
  if (on_rows && t.values_position) {
    const std::size_t upto =
        static_cast<std::size_t>(std::min<std::uint64_t>(*t.values_position, t.rows.size()));
    position = 0;
    for (std::size_t i = 0; i < upto && i < axis.size(); ++i)
      if (axis[i]) ++position;
  }

  // The options the table was read with, else a table made here's. Those given a default below
  // take the read value in its place; the others follow the attributes written here. Only
  // options the writer knows, of the form it reads them in, are written back: a workbook of
  // Cellwright's own format may name anything there.
  std::vector<std::pair<std::string, std::string>> options;
  if (form)
    for (const auto& [attr, value] : form->options)
      if (detail::option_fits(detail::kViewOptions, attr, value)) options.emplace_back(attr, value);
  std::vector<bool> placed(options.size(), false);
  const auto option = [&](std::string_view attr, std::string_view fallback) {
    for (std::size_t i = 0; i < options.size(); ++i)
      if (options[i].first == attr) {
        placed[i] = true;
        return " " + std::string(attr) + "=\"" + xml::esc_attr(options[i].second) + "\"";
      }
    return " " + std::string(attr) + "=\"" + std::string(fallback) + "\"";
  };

  std::string x(kDecl);
  x += "<pivotTableDefinition xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "name=\"" +
       xml::esc_attr(name) + "\" cacheId=\"" + std::to_string(p.cache_id) + "\"" +
       option("applyNumberFormats", "0") + option("applyBorderFormats", "0") +
       option("applyFontFormats", "0") + option("applyPatternFormats", "0") +
       option("applyAlignmentFormats", "0") + option("applyWidthHeightFormats", "1") +
       " dataCaption=\"" +
       xml::esc_attr(form && form->data_caption ? *form->data_caption : std::string("Values")) +
       "\" updatedVersion=\"6\" minRefreshableVersion=\"3\"" + option("useAutoFormatting", "1") +
       option("itemPrintTitles", "1") + " createdVersion=\"6\"" + option("indent", "0");
  if (form) {
    const std::pair<std::string_view, const std::optional<std::string>*> captions[] = {
        {"grandTotalCaption", &form->grand_total_caption},
        {"rowHeaderCaption", &form->row_header_caption},
        {"colHeaderCaption", &form->col_header_caption},
        {"errorCaption", &form->error_caption},
        {"missingCaption", &form->missing_caption}};
    for (const auto& [attr, text] : captions)
      if (*text) x += " " + std::string(attr) + "=\"" + xml::esc_attr(**text) + "\"";
    if (form->show_error) x += " showError=\"1\"";
    if (!form->show_missing) x += " showMissing=\"0\"";
    if (!form->show_drill) x += " showDrill=\"0\"";
    if (!form->enable_drill) x += " enableDrill=\"0\"";
    if (form->merge_labels) x += " mergeItem=\"1\"";
  }
  if (on_rows && position < R) x += " dataPosition=\"" + std::to_string(position) + "\"";
  if (on_cols && col_position < C) x += " dataPosition=\"" + std::to_string(col_position) + "\"";
  if (kept_layout) {
    if (!form->compact) x += " compact=\"0\"";
    if (!form->compact_data) x += " compactData=\"0\"";
    if (form->outline) x += " outline=\"1\"";
    if (form->outline_data) x += " outlineData=\"1\"";
  } else if (t.layout == features::PivotLayout::Compact) {
    x += " outline=\"1\" outlineData=\"1\"";
  } else if (t.layout == features::PivotLayout::Outline) {
    x += " compact=\"0\" compactData=\"0\" outline=\"1\" outlineData=\"1\"";
  } else {
    x += " compact=\"0\" compactData=\"0\"";
  }
  if (t.values_on_rows) x += " dataOnRows=\"1\"";
  if (!t.show_headers) x += " showHeaders=\"0\"";
  if (!t.grand_totals_cols) x += " rowGrandTotals=\"0\"";
  if (!t.grand_totals_rows) x += " colGrandTotals=\"0\"";
  x += option("multipleFieldFilters", "0");
  for (std::size_t i = 0; i < options.size(); ++i)
    if (!placed[i]) x += " " + options[i].first + "=\"" + xml::esc_attr(options[i].second) + "\"";
  x += ">";

  const RangeRef loc = location(t);
  const std::size_t first_row = C > 0 ? C + 1 + (on_cols ? 1 : 0) : 1;
  const std::size_t n = R + (on_rows ? 1 : 0);
  const std::size_t first_col = (C == 0 && n == 0)                           ? 0
                                : t.layout == features::PivotLayout::Compact ? 1
                                : n > 1                                      ? n
                                                                             : 1;
  x += "<location ref=\"" + loc.a1() + "\" firstHeaderRow=\"1\" firstDataRow=\"" +
       std::to_string(first_row) + "\" firstDataCol=\"" + std::to_string(first_col) + "\"";
  if (!pages.empty())
    x += " rowPageCount=\"" + std::to_string(pages.size()) + "\" colPageCount=\"1\"";
  x += "/>";

  x += "<pivotFields count=\"" + std::to_string(fields.size()) + "\">";
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const CField& cf = fields[f];
    const bool in_rows = std::find(row_ix.begin(), row_ix.end(), f) != row_ix.end();
    const bool in_cols = std::find(col_ix.begin(), col_ix.end(), f) != col_ix.end();
    const bool in_pages =
        std::any_of(pages.begin(), pages.end(), [&](const auto& e) { return e.first == f; });
    const bool has_axis = in_rows || in_cols || in_pages;
    const std::size_t field_start = x.size();
    x += "<pivotField";
    const features::PivotFieldForm* ff = field_form(cf);
    if (ff && ff->caption) x += " name=\"" + xml::esc_attr(*ff->caption) + "\"";
    if (in_rows)
      x += " axis=\"axisRow\"";
    else if (in_cols)
      x += " axis=\"axisCol\"";
    else if (in_pages)
      x += " axis=\"axisPage\"";
    if (std::any_of(data.begin(), data.end(), [&](const auto& e) { return e.first == f; }))
      x += " dataField=\"1\"";
    if (cf.formula) x += " dragToRow=\"0\" dragToCol=\"0\" dragToPage=\"0\"";
    if (kept_layout && ff) {
      if (!ff->compact) x += " compact=\"0\"";
      if (!ff->outline) x += " outline=\"0\"";
    } else {
      if (t.layout == features::PivotLayout::Tabular) x += " compact=\"0\" outline=\"0\"";
      if (t.layout == features::PivotLayout::Outline) x += " compact=\"0\"";
    }
    if (cf.group) x += " numFmtId=\"14\"";

    const auto labels = cf.item_labels();
    std::vector<bool> hidden(labels.size(), false);
    if (auto it = filter_of.find(f); it != filter_of.end() && it->second->selected &&
                                     !(in_pages && it->second->selected->size() == 1)) {
      const auto& sel = *it->second->selected;
      std::unordered_set<std::string> chosen;
      for (const auto& s : sel) chosen.insert(lower(s));
      std::size_t count = 0;
      for (std::size_t j = 0; j < labels.size(); ++j)
        if (!chosen.contains(lower(labels[j]))) hidden[j] = true, ++count;
      if (count == labels.size()) std::fill(hidden.begin(), hidden.end(), false);
    }
    const bool any_hidden = std::find(hidden.begin(), hidden.end(), true) != hidden.end();
    if (in_pages && any_hidden) x += " multipleItemSelectionAllowed=\"1\"";
    // A field the table had when it was read lists its items with no data as it did then.
    if (!(ff && ff->show_all)) x += " showAll=\"0\"";

    const features::PivotField* shown = nullptr;
    for (std::size_t i = 0; i < axis.size() && !shown; ++i)
      if (axis[i] == f) shown = i < t.rows.size() ? &t.rows[i] : &t.columns[i - t.rows.size()];
    if (shown && shown->sort == features::PivotSort::Desc) x += " sortType=\"descending\"";
    if (shown && shown->sort == features::PivotSort::Asc) x += " sortType=\"ascending\"";
    const bool subtotals = kept_subtotals && ff ? ff->subtotals : t.subtotals;
    if (!subtotals) x += " defaultSubtotal=\"0\"";
    if (!(kept_subtotals && ff ? ff->subtotals_top : t.subtotals_top)) x += " subtotalTop=\"0\"";
    if (ff && ff->blank_row) x += " insertBlankRow=\"1\"";
    // The field's options as the file set them, but those written above for the table as it
    // is now; a top or bottom items filter only while the value it ranks by is still there.
    if (form)
      for (const auto& [field, options] : form->field_options) {
        if (!same(field, cf.name)) continue;
        const auto rank = std::find_if(options.begin(), options.end(),
                                       [](const auto& o) { return o.first == "rankBy"; });
        const bool ranks = rank == options.end() || (detail::is_count(rank->second) &&
                                                     std::stoull(rank->second) < data.size());
        for (const auto& [attr, value] : options) {
          const bool builtin_format =
              attr == "numFmtId" && detail::is_count(value) && std::stoull(value) < 164;
          if (!builtin_format && !detail::option_fits(detail::kFieldOptions, attr, value)) continue;
          if (!ranks && (attr == "autoShow" || attr == "topAutoShow" || attr == "itemPageCount" ||
                         attr == "rankBy"))
            continue;
          if (x.find(" " + attr + "=\"", field_start) == std::string::npos)
            x += " " + attr + "=\"" + xml::esc_attr(value) + "\"";
        }
        break;
      }
    // A format of the file's own for its items, under this package's id for it.
    if (form && x.find(" numFmtId=\"", field_start) == std::string::npos)
      for (const auto& [field, code] : form->field_formats)
        if (same(field, cf.name)) {
          if (auto id = format_id(code)) x += " numFmtId=\"" + std::to_string(*id) + "\"";
          break;
        }
    // Repeated item labels are Excel 2010's, in the field's extension list after its items.
    const std::string repeat =
        ff && ff->repeat_labels
            ? "<extLst><ext uri=\"{2946ED86-A175-432a-8AC1-64E0C546D7DE}\" "
              "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
              "<x14:pivotField fillDownLabels=\"1\"/></ext></extLst>"
            : "";
    if (!has_axis) {
      x += repeat.empty() ? "/>" : ">" + repeat + "</pivotField>";
      continue;
    }
    x += "><items count=\"" + std::to_string(labels.size() + (subtotals ? 1 : 0)) + "\">";
    std::unordered_set<std::string> collapsed;
    if (shown)
      for (const auto& c : shown->collapsed_items) collapsed.insert(lower(c));
    for (std::size_t j = 0; j < labels.size(); ++j) {
      x += "<item x=\"" + std::to_string(j) + "\"";
      if (hidden[j]) x += " h=\"1\"";
      if (!collapsed.empty() && collapsed.contains(lower(labels[j]))) x += " sd=\"0\"";
      x += "/>";
    }
    if (subtotals) x += "<item t=\"default\"/>";
    x += "</items>" + repeat + "</pivotField>";
  }
  x += "</pivotFields>";

  x += axis_fields_xml("rowFields", row_ix, on_rows, position);
  x += axis_fields_xml("colFields", col_ix, on_cols, col_position);

  if (!pages.empty()) {
    x += "<pageFields count=\"" + std::to_string(pages.size()) + "\">";
    for (const auto& [f, filter] : pages) {
      x += "<pageField fld=\"" + std::to_string(f) + "\"";
      if (filter->selected && filter->selected->size() == 1) {
        const auto labels = fields[f].item_labels();
        for (std::size_t j = 0; j < labels.size(); ++j)
          if (same(labels[j], filter->selected->front())) {
            x += " item=\"" + std::to_string(j) + "\"";
            break;
          }
      }
      x += " hier=\"-1\"/>";
    }
    x += "</pageFields>";
  }

  if (V > 0) {
    const std::size_t base = !row_ix.empty()   ? row_ix.front()
                             : !col_ix.empty() ? col_ix.front()
                                               : 0;
    x += "<dataFields count=\"" + std::to_string(V) + "\">";
    std::vector<std::string> written;
    for (const auto& [f, v] : data) {
      std::string dn = trim(v->name).empty()
                           ? std::string(func_label(v->func)) + " of " + fields[f].name
                           : v->name;
      const std::string stem = dn;
      for (std::uint64_t k = 2; std::any_of(written.begin(), written.end(),
                                            [&](const std::string& w) { return same(w, dn); });
           ++k)
        dn = stem + std::to_string(k);
      written.push_back(dn);
      x += "<dataField name=\"" + xml::esc_attr(dn) + "\" fld=\"" + std::to_string(f) + "\"";
      if (auto s = subtotal_name(v->func); !s.empty()) x += " subtotal=\"" + std::string(s) + "\"";
      using S = features::PivotShowAs;
      switch (v->show_as) {
        case S::Normal:
          x += " baseField=\"0\" baseItem=\"0\"";
          break;
        case S::PercentOfGrandTotal:
          x += " showDataAs=\"percentOfTotal\" baseField=\"0\" baseItem=\"0\"";
          break;
        case S::PercentOfColumnTotal:
          x += " showDataAs=\"percentOfCol\" baseField=\"0\" baseItem=\"0\"";
          break;
        case S::PercentOfRowTotal:
          x += " showDataAs=\"percentOfRow\" baseField=\"0\" baseItem=\"0\"";
          break;
        case S::RunningTotal:
          x += " showDataAs=\"runTotal\" baseField=\"" + std::to_string(base) + "\" baseItem=\"0\"";
          break;
        case S::Rank:
          x += " baseField=\"" + std::to_string(base) + "\" baseItem=\"0\"";
          break;
      }
      if (v->number_format)
        if (auto id = format_id(*v->number_format))
          x += " numFmtId=\"" + std::to_string(*id) + "\"";
      if (v->show_as == S::Rank) {
        x += "><extLst><ext uri=\"{E15A36E0-9728-4e99-A89B-3F7291B0FE68}\" "
             "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
             "<x14:dataField pivotShowAs=\"rankDescending\"/></ext></extLst></dataField>";
      } else {
        x += "/>";
      }
    }
    x += "</dataFields>";
  }

  x += "<pivotTableStyleInfo";
  if (!t.style.empty()) x += " name=\"" + xml::esc_attr(t.style) + "\"";
  // The parts the style marks, as the file gave them (banded rows among them).
  const features::PivotForm marks = form ? *form : features::PivotForm{};
  const auto flag = [](bool on) { return on ? "=\"1\"" : "=\"0\""; };
  x += std::string(" showRowHeaders") + flag(marks.style_row_headers) + " showColHeaders" +
       flag(marks.style_col_headers) + " showRowStripes" + flag(marks.style_row_stripes) +
       " showColStripes" + flag(marks.style_col_stripes) + " showLastColumn" +
       flag(marks.style_last_column) + "/>";
  // The options of the extensions, each list of them in its own.
  std::string exts;
  const auto ext = [&](std::string_view uri, std::string_view prefix, std::string_view ns,
                       std::string_view element, const auto& known,
                       const features::PivotForm::Options& options) {
    std::string attrs;
    for (const auto& [attr, value] : options)
      if (detail::option_fits(known, attr, value))
        attrs += " " + attr + "=\"" + xml::esc_attr(value) + "\"";
    if (attrs.empty()) return;
    exts += "<ext uri=\"" + std::string(uri) + "\" xmlns:" + std::string(prefix) + "=\"" +
            std::string(ns) + "\"><" + std::string(prefix) + ":" + std::string(element) + attrs +
            "/></ext>";
  };
  if (form) {
    ext("{962EF5D1-5CA2-4c93-8EF4-DBF5C05439D2}", "x14",
        "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main", "pivotTableDefinition",
        detail::kX14Options, form->x14_options);
    ext("{747A6164-185A-40DC-8AA5-F01512510D54}", "xpdl",
        "http://schemas.microsoft.com/office/spreadsheetml/2016/pivotdefaultlayout",
        "pivotTableDefinition16", detail::kX16Options, form->x16_options);
  }
  if (!exts.empty()) x += "<extLst>" + exts + "</extLst>";
  x += "</pivotTableDefinition>";
  return x;
}

using FormatId = std::function<std::optional<std::uint32_t>(std::string_view)>;

// The id this package gives a number format a kept text names by the id it had where it was
// read; none for a built-in format, whose id stays.
std::optional<std::string> format_attr(const features::PivotKeptStyles& styles,
                                       std::string_view text, const detail::AttrAt& a,
                                       const FormatId& format_id) {
  if (detail::local_name(a.name) != "numFmtId") return std::nullopt;
  auto id = xml::parse_u32(trim(text.substr(a.from, a.to - a.from)));
  if (!id) return std::nullopt;
  for (const auto& [old, code] : styles.num_fmts)
    if (old == *id) return std::to_string(format_id(code).value_or(0));
  return std::nullopt;
}

// A kept table definition with the ids of this package, its cache's and its styles', and the
// place its report stands now when that moved: the only attribute "ref" of a child of the root
// is the location's.
std::string kept_table_xml(const features::PivotTable& table, const Pending& p,
                           const FormatId& format_id) {
  const features::PivotKept& kept = *table.kept;
  const bool moved =
      table.anchor != kept.as_read.anchor || table.last_range != kept.as_read.last_range;
  const std::string_view text = kept.definition;
  return detail::replace_attrs(text, [&](const detail::AttrAt& a) -> std::optional<std::string> {
    const std::string_view name = detail::local_name(a.name);
    if (name == "cacheId") {
      if (a.depth != 0) return std::nullopt;
      return std::to_string(p.cache_id);
    }
    if (name == "ref") {
      if (a.depth != 1 || !moved) return std::nullopt;
      return location(table).a1();
    }
    if (name == "dxfId") {
      auto id = xml::parse_u32(trim(text.substr(a.from, a.to - a.from)));
      for (const auto& [old, now] : p.dxf_ids)
        if (id && old == *id) return std::to_string(now);
      return std::nullopt;
    }
    return format_attr(kept.styles, text, a, format_id);
  });
}

}  // namespace

bool written_as_read(const features::PivotTable& table) { return features::unchanged(table); }

std::string axis_fields_xml(std::string_view element, const std::vector<std::size_t>& fields,
                            bool values, std::size_t position) {
  if (fields.empty() && !values) return {};
  std::string x = "<" + std::string(element) + " count=\"" +
                  std::to_string(fields.size() + (values ? 1 : 0)) + "\">";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (values && i == position) x += "<field x=\"-2\"/>";
    x += "<field x=\"" + std::to_string(fields[i]) + "\"/>";
  }
  if (values && position >= fields.size()) x += "<field x=\"-2\"/>";
  x += "</" + std::string(element) + ">";
  return x;
}

std::string PivotWriter::workbook_xml(write::Rels& rels) const {
  if (caches_.empty()) return {};
  std::string x = "<pivotCaches>";
  for (const auto& [id, target] : caches_) {
    std::string rid = rels.add("pivotCacheDefinition", target);
    x += "<pivotCache cacheId=\"" + std::to_string(id) + "\" r:id=\"" + rid + "\"/>";
  }
  x += "</pivotCaches>";
  return x;
}

std::vector<std::string> PivotWriter::number_formats(
    const cellwright_model::workbook::Workbook& wb) const {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const Pending& p : pending_) {
    const auto* sheet = wb.sheet(p.sheet);
    if (!sheet || p.table >= sheet->pivots.size()) continue;
    const auto& table = sheet->pivots[p.table];
    for (const auto& v : table.values)
      if (v.number_format && seen.insert(*v.number_format).second) out.push_back(*v.number_format);
    if (!p.kept) {
      if (table.form)
        for (const auto& [field, code] : table.form->field_formats)
          if (seen.insert(code).second) out.push_back(code);
      continue;
    }
    for (const auto* styles : {&table.kept->styles, &table.kept->cache->styles})
      for (const auto& [id, code] : styles->num_fmts)
        if (seen.insert(code).second) out.push_back(code);
  }
  return out;
}

void PivotWriter::finish(
    const cellwright_model::workbook::Workbook& wb, write::Out& out,
    const std::function<std::optional<std::uint32_t>(std::string_view)>& format_id) {
  write_caches(wb, out);
  write_kept_caches(out, format_id);
  constexpr std::string_view kType =
      "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml";
  for (Pending& p : pending_) {
    const auto* sheet = wb.sheet(p.sheet);
    if (!sheet || p.table >= sheet->pivots.size()) continue;
    const auto& table = sheet->pivots[p.table];
    if (p.kept)
      out.part(p.part, kType, kept_table_xml(table, p, format_id));
    else if (p.cache)
      out.part(p.part, kType, table_xml(table, p.table, p, format_id));
  }
  pending_.clear();
}

void PivotWriter::write_kept_caches(write::Out& out, const FormatId& format_id) {
  for (const KeptCacheOut& k : kept_caches_) {
    const features::PivotKeptCache& cache = *k.cache;
    const std::string num = std::to_string(k.id);
    if (cache.records) {
      // The definition names its records by the relationship id it was read with.
      out.part("xl/pivotCache/_rels/pivotCacheDefinition" + num + ".xml.rels", std::nullopt,
               std::string(kDecl) +
                   "<Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"" +
                   xml::esc_attr(cache.records_rel_id) +
                   "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/pivotCacheRecords\" Target=\"pivotCacheRecords" +
                   num + ".xml\"/></Relationships>");
      out.part("xl/pivotCache/pivotCacheRecords" + num + ".xml",
               "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml",
               std::string(*cache.records));
    }
    const std::string_view text = cache.definition;
    std::string definition = detail::replace_attrs(text, [&](const detail::AttrAt& a) {
      return format_attr(cache.styles, text, a, format_id);
    });
    // A report refreshed here shows the source as it is now, which the kept records may not
    // hold: Excel refreshes the cache on open, so its report and field lists agree with it.
    if (k.refreshed) definition = detail::with_root_attr(definition, "refreshOnLoad", "1");
    out.part("xl/pivotCache/pivotCacheDefinition" + num + ".xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml",
             std::move(definition));
  }
  kept_caches_.clear();
}

}  // namespace cellwright_xlsx::pivot

namespace cellwright_xlsx::pivot {

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::vector<std::string> json_losses(const cellwright_model::workbook::Workbook& wb) {
  std::vector<std::string> out;
  for (const auto& sheet : wb.sheets)
    for (const auto& t : sheet->pivots) {
      if (!t.kept || t.kept->lacks.empty()) continue;
      out.push_back("PivotTable \"" + t.name + "\" on sheet \"" + sheet->name +
                    "\" is saved without " + listed(t.kept->lacks) +
                    ": a JSON workbook cannot hold them; save it as .xlsx to keep them.");
    }
  return out;
}

std::vector<std::string> save_losses(const cellwright_model::workbook::Workbook& wb) {
  std::vector<std::string> out;
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    const auto& sheet = *wb.sheets[s];
    for (const auto& t : sheet.pivots) {
      if (written_as_read(t)) continue;
      // A table whose source no longer names cells (its sheet deleted, its rows or columns
      // deleted whole) is left out whole, its cells kept as values: the user is told which and
      // why, since that is what a deleted source sheet costs.
      auto src = placed_source(wb, t, s);
      if (!src) {
        const auto named = resolve_source(wb, t.source, s, 0);
        const bool large =
            named && wb.sheet(named->sheet) && named->range.cell_count() > kMaxWriteSourceCells;
        out.push_back("PivotTable \"" + t.name + "\" on sheet \"" + sheet.name +
                      "\" is saved as plain cells: its source, " + t.source +
                      (large
                           ? ", holds more than " + std::to_string(kMaxWriteSourceCells) + " cells."
                           : ", names no cells."));
        continue;
      }
      std::vector<std::string> lost;
      if (t.kept) lost = t.kept->lacks;
      const std::vector<std::string> columns = field_names(wb, *src);
      auto column = [&](std::string_view name) {
        return std::any_of(columns.begin(), columns.end(),
                           [&](const std::string& c) { return same(c, name); });
      };
      std::vector<const features::PivotField*> shown;
      const auto axis = [&](const std::vector<features::PivotField>& list, std::string_view kind) {
        for (const auto& f : list) {
          if (!column(f.source_col)) {
            lost.push_back("the " + std::string(kind) + " field \"" + f.source_col + "\"");
          } else if (std::any_of(shown.begin(), shown.end(), [&](const auto* n) {
                       return same(n->source_col, f.source_col) && n->date_group == f.date_group;
                     })) {
            lost.push_back("the second \"" + f.source_col + "\" on its axes");
          } else {
            shown.push_back(&f);
          }
        }
      };
      axis(t.rows, "row");
      axis(t.columns, "column");
      for (const auto& v : t.values) {
        const bool calculated =
            std::any_of(t.calculated_fields.begin(), t.calculated_fields.end(), [&](const auto& c) {
              return same(c.name, v.source_col) && !trim(c.name).empty() &&
                     !trim(c.formula).empty();
            });
        if (!column(v.source_col) && !calculated)
          lost.push_back("the value \"" + (trim(v.name).empty() ? v.source_col : v.name) + "\"");
      }
      for (const auto& f : t.filters) {
        const bool on_axis = std::any_of(shown.begin(), shown.end(), [&](const auto* n) {
          return same(n->source_col, f.source_col);
        });
        if (!on_axis && !column(f.source_col))
          lost.push_back("the filter on \"" + f.source_col + "\"");
      }
      if (lost.empty()) continue;
      out.push_back("PivotTable \"" + t.name + "\" on sheet \"" + sheet.name +
                    "\" is written from what Cellwright holds of it, without " + listed(lost) +
                    ".");
    }
  }
  return out;
}

}  // namespace cellwright_xlsx::pivot
