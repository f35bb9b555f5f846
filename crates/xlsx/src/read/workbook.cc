// The workbook package reader: finds the workbook part, reads the workbook-level parts, hands
// each worksheet to the worksheet reader and turns defined names into names or print settings.

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/array_formula.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/feature_bags.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/objects.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/theme.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::read {

using cellwright_core::addr::RangeRef;
using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

std::string strip_sheet(std::string_view text) {
  std::size_t bang = text.rfind('!');
  return std::string(bang == std::string_view::npos ? text : text.substr(bang + 1));
}

namespace {

std::string without_dollars(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '$'), s.end());
  return s;
}

std::optional<std::uint32_t> row_number(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(std::string(s)));
}

}  // namespace

std::vector<RangeRef> parse_print_areas(std::string_view text) {
  std::vector<RangeRef> out;
  bool quoted = false;  // a quoted sheet name may hold a comma
  std::size_t from = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '\'') quoted = !quoted;
    if (i < text.size() && (quoted || text[i] != ',')) continue;
    const std::string_view piece = plv_base::utf8::trim_white_space(text.substr(from, i - from));
    if (auto r = RangeRef::parse(without_dollars(strip_sheet(piece)))) out.push_back(*r);
    from = i + 1;
  }
  return out;
}

std::optional<RangeRef> parse_print_area(std::string_view text) {
  std::vector<RangeRef> areas = parse_print_areas(text);
  if (areas.empty()) return std::nullopt;
  return areas.front();
}

std::pair<LinePair, LinePair> parse_print_titles(std::string_view text) {
  LinePair rows, cols;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t j = text.find(',', i);
    if (j == std::string_view::npos) j = text.size();
    std::string piece =
        without_dollars(strip_sheet(plv_base::utf8::trim_white_space(text.substr(i, j - i))));
    i = j + 1;
    std::size_t colon = piece.find(':');
    if (colon == std::string::npos) continue;
    std::string_view a = std::string_view(piece).substr(0, colon);
    std::string_view b = std::string_view(piece).substr(colon + 1);
    auto ra = row_number(a), rb = row_number(b);
    if (ra && rb && *ra >= 1 && *ra <= *rb && *rb <= 1048576) {
      rows = std::make_pair(*ra - 1, *rb - 1);
      continue;
    }
    auto ca = cellwright_core::addr::letters_to_col(a),
         cb = cellwright_core::addr::letters_to_col(b);
    if (ca && cb && *cb >= *ca) cols = std::make_pair(*ca, *cb);
  }
  return {rows, cols};
}

namespace {

constexpr std::uint64_t kMaxShared = package::kMaxPartBytes;

void read_calc(const xml::El& calc, Workbook& wb) {
  const std::string* mode = calc.attr("calcMode");
  using cellwright_model::workbook::CalcMode;
  wb.calc.mode = (mode && *mode == "manual")        ? CalcMode::Manual
                 : (mode && *mode == "autoNoTable") ? CalcMode::AutomaticExceptTables
                                                    : CalcMode::Automatic;
  wb.calc.iterative = calc.attr_bool("iterate") == true;
  if (auto n = calc.attr_u32("iterateCount"))
    wb.calc.max_iterations = std::clamp<std::uint32_t>(*n, 1, 32767);
  if (auto d = calc.attr_f64("iterateDelta")) wb.calc.max_change = std::fabs(*d);
  wb.calc.precision_as_displayed =
      calc.attr("fullPrecision") && calc.attr_bool("fullPrecision") == false;
}

// The ranges of sheet charts that name a hidden chart name, as the name gives them: those a
// drawing reader of its own leaves naming one.
void apply_chart_names(Workbook& wb, const std::unordered_map<std::string, std::string>& names) {
  auto replace = [&](std::string& text) {
    if (const auto it = names.find(plv_base::ascii::lower(text)); it != names.end())
      text = it->second;
  };
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    if (wb.sheets[i]->charts.empty()) continue;
    Sheet* s = wb.sheet_mut(i);
    for (auto& chart : s->charts)
      for (auto& series : chart.series) {
        replace(series.values);
        if (series.name) replace(*series.name);
        if (series.categories) replace(*series.categories);
      }
  }
}

// The styles part, read as it inflates one font or format at a time: a part of hundreds of
// thousands of formats never sits in memory as text or as a tree. A damaged or unreadable part
// is skipped with a warning, as a part read whole is.
Result<std::unique_ptr<styles::StylesReader>> read_styles_part(Ctx& ctx, const std::string& part,
                                                              const std::vector<bool>& flags) {
  std::optional<std::vector<std::uint32_t>> palette;
  // The cell formats go straight into the style table as they are read, unless the part names
  // in them what it gives only after them.
  bool stream = true;
  for (int pass = 0; pass < 3; ++pass) {
    auto opened = ctx.package.open_limited(part, package::kMaxPartBytes);
    if (!opened) {
      if (opened.error().is_too_large()) return opened.error();
      ctx.report.warn("skipped " + part + ": " + opened.error().display());
      return std::unique_ptr<styles::StylesReader>();
    }
    if (!opened->has_value()) {
      ctx.report.warn("missing part " + part);
      return std::unique_ptr<styles::StylesReader>();
    }
    package::PartReader& reader = **opened;
    // A cell format takes at least five bytes ("<xf/>"): a count past what the part's declared
    // size holds reserves no more than that.
    std::optional<std::size_t> room;
    if (stream) room = static_cast<std::size_t>(reader.declared() / 5);
    auto made = std::make_unique<styles::StylesReader>(flags, palette, room);
    styles::StylesReader& styles = *made;
    auto root = xml::parse_items_from(
        [&](std::span<std::uint8_t> out) { return reader.read(out); },
        [&](const xml::El& section, std::size_t at, xml::El& item) {
          styles.add(section, at, item);
          return ok_status();
        });
    if (!root) {
      if (root.error().is_too_large()) return root.error();
      IoError e = root.error().kind() == IoError::Kind::Xml
                      ? IoError::xml(part + ": " + root.error().message())
                      : root.error();
      ctx.report.warn("skipped " + part + ": " + e.display());
      return std::unique_ptr<styles::StylesReader>();
    }
    styles.finish(*root);
    // Colours that index a palette the part gives only after them are read again with it.
    if (!palette && styles.second_pass()) {
      palette = styles.palette();
      continue;
    }
    if (styles.needs_records()) {
      stream = false;
      continue;
    }
    return made;
  }
  return std::unique_ptr<styles::StylesReader>();
}

}  // namespace

Result<ReadResult> read_xlsx(std::span<const std::uint8_t> bytes, const Options& options) {
  cellwright_formula::install_model_syntax();
  auto pkg = package::Package::open(bytes, options.package_limits);
  if (!pkg) return pkg.error();
  Ctx ctx(std::move(*pkg));
  ctx.drawing = options.drawing;
  ctx.budget.limits = options.budget;
  ctx.threads = options.threads != 0 ? options.threads
                                     : std::clamp(std::thread::hardware_concurrency(), 1u,
                                                  kMaxDefaultThreads);
  ctx.keep_block_values = options.keep_block_values;
  std::vector<Ctx::CachedBlocks> block_values;

  // 2-5: the workbook part and its relationships.
  auto pkg_rels = ctx.package.rels("");
  if (!pkg_rels) return pkg_rels.error();
  std::string wb_part = "xl/workbook.xml";
  if (const package::Rel* r = find_rel(*pkg_rels, "officeDocument")) wb_part = r->target;
  auto wb_xml = ctx.package.read_xml(wb_part);
  if (!wb_xml) return wb_xml.error();
  std::string rels_part = wb_part;
  if (!wb_xml->has_value()) {
    auto no_workbook = [&]() {
      if (ctx.package.has("content.xml"))
        return IoError::invalid("this is an OpenDocument file, not XLSX");
      return IoError::invalid("no workbook part");
    };
    if (!ctx.package.has("xl/workbook.xml") || package::normalize(wb_part) == "xl/workbook.xml")
      return no_workbook();
    wb_xml = ctx.package.read_xml("xl/workbook.xml");
    if (!wb_xml) return wb_xml.error();
    if (!wb_xml->has_value()) return IoError::invalid("no workbook part");
    // The fallback part's own relationships, not those of the missing one.
    rels_part = "xl/workbook.xml";
  }
  const xml::El root = std::move(**wb_xml);
  if (root.name != "workbook")
    return IoError::invalid("unexpected root element <" + root.name + "> in workbook part");
  auto wb_rels_r = ctx.package.rels(rels_part);
  if (!wb_rels_r) return wb_rels_r.error();
  const std::vector<package::Rel> wb_rels = std::move(*wb_rels_r);

  // 6-8.
  auto kept = passthrough::KeptReader::create(ctx);
  {
    // Formulas that name another workbook stay formulas when the links are kept; otherwise
    // they keep their saved values, so that no save turns them into errors.
    std::vector<cellwright_model::preserved::PreservedRel> raw;
    if (auto r = passthrough::raw_rels(ctx, rels_part)) raw = std::move(*r);
    ctx.external_books = !kept.links(ctx, raw, root);
  }
  auto pictures = richdata::read(ctx, wb_rels);
  if (!pictures) {
    ctx.report.warn("cell-picture data could not be read (" + pictures.error().display() +
                    "); scalar fallbacks were retained");
  } else {
    ctx.cell_pictures = std::move(*pictures);
  }
  Workbook wb;
  wb.sheets.clear();

  // 9-10: checkbox flags and styles.
  std::vector<bool> checkbox_flags;
  if (const package::Rel* r = find_rel(wb_rels, "FeaturePropertyBag")) {
    auto t = ctx.optional_xml(r->target);
    if (!t) return t.error();
    if (t->has_value()) checkbox_flags = feature_bags::checkbox_complements(**t);
  }
  if (const package::Rel* r = find_rel(wb_rels, "styles")) {
    auto t = read_styles_part(ctx, r->target, checkbox_flags);
    if (!t) return t.error();
    if (styles::StylesReader* reader = t->get()) {
      reader->intern_into(ctx.styles, ctx.style_ids);
      styles::StylesIn in = reader->take();
      t->reset();
      ctx.dxf_styles = std::move(in.dxf_styles);
      ctx.palette = std::move(in.palette);
      ctx.num_fmts = std::move(in.custom_formats);
      wb.cell_styles = std::move(in.cell_styles);
      wb.table_styles = std::move(in.table_styles);
      if (in.default_table_style) wb.default_table_style = std::move(*in.default_table_style);
      if (in.default_pivot_style) wb.default_pivot_style = std::move(*in.default_pivot_style);
    }
  }

  // 11: theme.
  if (const package::Rel* r = find_rel(wb_rels, "theme")) {
    auto t = ctx.optional_xml(r->target);
    if (!t) return t.error();
    if (t->has_value()) {
      wb.theme = theme::read_theme(**t);
      ctx.theme = wb.theme;
    }
  }

  // 12: shared strings, streamed one "si" at a time.
  if (const package::Rel* r = find_rel(wb_rels, "sharedStrings")) {
    auto data = ctx.package.read_limited(r->target, kMaxShared);
    if (!data) return data.error();
    if (!data->has_value()) {
      ctx.report.warn("missing part " + r->target);
    } else {
      static const std::vector<std::string_view> kSi = {"si"};
      auto parsed =
          xml::parse_streaming(std::span<const std::uint8_t>(**data), kSi, [&](xml::El& si) {
            if (Status s = ctx.budget.add_shared_string(); !s) return s;
            ctx.shared_strings.push_back(std::make_shared<const std::string>(xml::rich_text(si)));
            if (std::any_of(si.children.begin(), si.children.end(), [](const xml::El& c) {
                  return c.name == "r" && c.child("rPr");
                }))
              ctx.dropped.rich_texts += 1;
            if (si.child("rPh")) ctx.dropped.phonetic_texts += 1;
            return ok_status();
          });
      if (const std::uint64_t n = ctx.dropped.rich_texts; n > 0)
        ctx.report.warn(n == 1 ? std::string("1 rich text is read as plain text: the formats of its characters are not kept")
                               : std::to_string(n) +
                                     " rich texts are read as plain text: the formats of their characters are not kept");
      if (const std::uint64_t n = ctx.dropped.phonetic_texts; n > 0)
        ctx.report.warn(
            n == 1 ? std::string(
                         "1 text is read without its phonetic guide (furigana), which is not kept")
                   : std::to_string(n) +
                         " texts are read without their phonetic guides (furigana), which are not "
                         "kept");
      if (!parsed) {
        if (parsed.error().is_too_large()) return parsed.error();
        ctx.report.warn("shared strings are damaged (" + parsed.error().display() + "); kept " +
                        std::to_string(ctx.shared_strings.size()) + " strings");
      }
    }
  }

  // 13: persons, silently.
  if (const package::Rel* r = find_rel(wb_rels, "person")) {
    auto t = ctx.package.read_xml(r->target);
    if (t && t->has_value())
      for (const xml::El& p : (*t)->children) {
        if (p.name != "person") continue;
        const std::string* id = p.attr("id");
        const std::string* dn = p.attr("displayName");
        if (id && dn) ctx.persons[*id] = *dn;
      }
  }

  // The workbook's connections to outside data, and the query tables its sheets fill from
  // them, are not kept: count them for the save to say.
  if (const package::Rel* r = find_rel(wb_rels, "connections")) {
    auto t = ctx.package.read_xml(r->target);
    if (t && t->has_value())
      (*t)->each("connection", [&](const xml::El&) { ctx.dropped.connections += 1; });
    if (const std::uint64_t n = ctx.dropped.connections; n > 0)
      ctx.report.warn(std::to_string(n) + (n == 1 ? " data connection was" : " data connections were") +
                      " left out");
  }

  // 14: workbook properties.
  if (const xml::El* pr = root.child("workbookPr")) {
    if (pr->attr_bool("date1904") == true) {
      ctx.date1904 = true;
      wb.date_system = cellwright_core::date::DateSystem::D1904;
    }
    if (const std::string* code = pr->attr("codeName");
        code && code->size() <= sheet_read::kMaxCodeName)
      wb.code_name = *code;
  }
  if (const xml::El* calc = root.child("calcPr")) read_calc(*calc, wb);
  if (const xml::El* prot = root.child("workbookProtection")) {
    wb.protected_structure = prot->attr_bool("lockStructure") == true;
    if (wb.protected_structure)
      wb.structure_password = sheet_read::read_password(*prot, "workbook");
  }
  // Excel's custom views name a window layout, print settings and filters together; this
  // version keeps views of its own kind only.
  if (const xml::El* views = root.child("customWorkbookViews")) {
    views->each("customWorkbookView", [&](const xml::El&) { ctx.dropped.custom_views += 1; });
    if (const std::uint64_t n = ctx.dropped.custom_views; n > 0)
      ctx.report.warn(std::to_string(n) + (n == 1 ? " custom view was" : " custom views were") +
                      " left out");
  }
  std::uint32_t active_tab = 0;
  if (const xml::El* views = root.child("bookViews"))
    if (const xml::El* v = views->child("workbookView"))
      active_tab = v->attr_u32("activeTab").value_or(0);

  // The names extended chart parts give their ranges by, which their drawings follow.
  if (const xml::El* names = root.child("definedNames"))
    for (const xml::El& dn : names->children) {
      const std::string* name = dn.attr("name");
      if (dn.name != "definedName" || !name) continue;
      std::string lname = plv_base::ascii::lower(*name);
      if (lname.size() >= 9 && lname.compare(0, 9, "_xlchart.") == 0)
        ctx.chart_names.try_emplace(std::move(lname),
                                    fmla::from_file(plv_base::utf8::trim_white_space(dn.text)));
    }

  // 15-16: sheets.
  auto caches = pivot::CachesIn::create(root, wb_rels);
  std::vector<std::optional<std::size_t>> positions;
  std::vector<std::pair<std::string, std::string>> renamed;  // name in the file, name here
  std::unordered_set<std::string> file_names;                // lowered
  const auto rel_of = [&](const xml::El& s) -> const package::Rel* {
    if (const std::string* id = s.attr("id"))
      for (const package::Rel& r : wb_rels)
        if (r.id == *id) return &r;
    return nullptr;
  };
  if (const xml::El* sheets = root.child("sheets")) {
    // Every worksheet's name before any is read: a chart on the first may draw the last.
    ctx.file_sheets.emplace();
    for (const xml::El& s : sheets->children)
      if (const package::Rel* rel = s.name == "sheet" ? rel_of(s) : nullptr;
          rel && rel->type == "worksheet")
        if (const std::string* name = s.attr("name"))
          ctx.file_sheets->insert(plv_base::ascii::lower(*name));
    std::size_t k = 0;
    for (const xml::El& s : sheets->children) {
      if (s.name != "sheet") continue;
      const std::size_t position = k++;
      const std::string* name_attr = s.attr("name");
      std::string file_name = name_attr ? *name_attr : std::string();
      const package::Rel* rel = rel_of(s);
      if (!rel) {
        ctx.report.warn("sheet \"" + file_name + "\" has no part; skipped");
        positions.emplace_back();
        continue;
      }
      if (rel->type == "chartsheet") {
        positions.emplace_back();
        continue;
      }
      if (rel->type != "worksheet") {
        ctx.report.warn("sheet \"" + file_name + "\" is a " + rel->type + " and was skipped");
        ctx.dropped.other_sheets += 1;
        positions.emplace_back();
        continue;
      }
      if (Status b = ctx.budget.add_sheet(); !b) return b.error();
      // Other programs write names the format forbids; a name mended here keeps the sheet
      // savable, and the warning says what it is now called.
      const std::string mended = mended_sheet_name(file_name);
      std::string model_name = ctx.unique_sheet_name(mended, position);
      // A second sheet of a name (a damaged file) is not what the name finds: Excel finds the
      // first.
      const bool first_of_name = file_names.insert(plv_base::ascii::lower(file_name)).second;
      if (model_name != file_name && first_of_name) renamed.emplace_back(file_name, model_name);
      if (mended != file_name)
        ctx.report.warn("sheet \"" + file_name + "\" was renamed \"" + model_name +
                        "\": a sheet name can't contain : \\ / ? * [ ]");
      ctx.block_values = {};
      auto sheet = sheet_read::read_sheet(ctx, rel->target, model_name);
      Sheet built{model_name};
      if (!sheet) {
        if (sheet.error().is_too_large()) return sheet.error();
        ctx.report.warn("sheet \"" + model_name +
                        "\" could not be read: " + sheet.error().display());
      } else {
        built = std::move(*sheet);
      }
      auto pivots = pivot::read_pivots(ctx, caches, rel->target, model_name);
      if (!pivots) {
        if (pivots.error().is_too_large()) return pivots.error();
        ctx.report.warn("PivotTables on sheet \"" + model_name +
                        "\" could not be read: " + pivots.error().display());
      } else {
        built.pivots = std::move(*pivots);
      }
      built.kept = kept.sheet(ctx, rel->target, model_name);
      const std::string* state = s.attr("state");
      using cellwright_model::sheet::Visibility;
      built.visibility = (state && *state == "hidden")       ? Visibility::Hidden
                         : (state && *state == "veryHidden") ? Visibility::VeryHidden
                                                             : Visibility::Visible;
      positions.emplace_back(wb.sheets.size());
      ctx.taken(model_name);
      wb.sheets.push_back(std::make_shared<Sheet>(std::move(built)));
      if (ctx.keep_block_values) block_values.push_back(std::exchange(ctx.block_values, {}));
    }
  }
  if (wb.sheets.empty()) {
    ctx.report.warn("the workbook has no worksheets; added an empty sheet");
    wb.sheets.push_back(std::make_shared<Sheet>(std::string("Sheet1")));
  }
  if (ctx.keep_block_values) block_values.resize(wb.sheets.size());
  wb.active_sheet = 0;
  if (active_tab < positions.size() && positions[active_tab])
    wb.active_sheet = *positions[active_tab];

  // 19: defined names.
  if (const xml::El* names = root.child("definedNames")) {
    for (const xml::El& dn : names->children) {
      if (dn.name != "definedName") continue;
      const std::string* name = dn.attr("name");
      if (!name) continue;
      std::optional<std::size_t> scope;
      if (auto local = dn.attr_u32("localSheetId")) {
        if (*local >= positions.size() || !positions[*local]) continue;
        scope = *positions[*local];
      }
      std::string text(plv_base::utf8::trim_white_space(dn.text));
      std::string lname = plv_base::ascii::lower(*name);
      if (lname == "_xlnm._filterdatabase") continue;
      // Read before the sheets, for their extended charts.
      if (lname.size() >= 9 && lname.compare(0, 9, "_xlchart.") == 0) continue;
      if (lname == "_xlnm.print_area") {
        if (scope) {
          auto& print = wb.sheet_mut(*scope)->print;
          std::vector<RangeRef> areas = parse_print_areas(text);
          print.print_area.reset();
          print.more_print_areas.clear();
          if (!areas.empty()) {
            print.print_area = areas.front();
            print.more_print_areas.assign(areas.begin() + 1, areas.end());
          }
        }
        continue;
      }
      if (lname == "_xlnm.print_titles") {
        if (scope) {
          auto [rows, cols] = parse_print_titles(text);
          Sheet* s = wb.sheet_mut(*scope);
          s->print.title_rows = rows;
          s->print.title_cols = cols;
        }
        continue;
      }
      cellwright_model::workbook::DefinedName d;
      d.name = *name;
      d.scope = scope;
      d.formula = fmla::from_file(text);
      if (const std::string* c = dn.attr("comment")) d.comment = *c;
      d.hidden = dn.attr_bool("hidden") == true;
      wb.names.push_back(std::move(d));
      // A name marked as a macro (a VBA or XLM procedure the Macros list runs) is read as a
      // plain name of its text.
      if (dn.attr_bool("function") == true || dn.attr_bool("vbProcedure") == true ||
          dn.attr_bool("xlm") == true)
        ctx.dropped.macro_names += 1;
    }
    if (const std::uint64_t n = ctx.dropped.macro_names; n > 0)
      ctx.report.warn(std::to_string(n) +
                      (n == 1 ? " name marked as a macro is read as a plain name"
                              : " names marked as macros are read as plain names"));
  }
  if (!ctx.chart_names.empty()) apply_chart_names(wb, ctx.chart_names);

  // 21: document properties, silently.
  if (const package::Rel* r = find_rel(*pkg_rels, "core-properties")) {
    auto t = ctx.package.read_xml(r->target);
    if (t && t->has_value()) {
      const xml::El& p = **t;
      auto text = [&](std::string_view n) {
        const xml::El* c = p.child(n);
        return c ? c->text : std::string();
      };
      wb.props.title = text("title");
      wb.props.subject = text("subject");
      wb.props.author = text("creator");
      wb.props.keywords = text("keywords");
      wb.props.description = text("description");
    }
  }
  if (const package::Rel* r = find_rel(*pkg_rels, "extended-properties")) {
    auto t = ctx.package.read_xml(r->target);
    if (t && t->has_value()) {
      const xml::El* c = (*t)->child("Company");
      wb.props.company = c ? c->text : std::string();
    }
  }

  // A chart that plotted the cells of hidden rows and columns is drawn and saved with the
  // cells shown alone: that loses data only where a series' range crosses a hidden line.
  // Settled last to first, each warning goes where the chart's read gave the others.
  for (auto c = ctx.hidden_cells_charts.rbegin(); c != ctx.hidden_cells_charts.rend(); ++c) {
    const auto index = wb.sheet_index(c->sheet);
    const auto* sheet = index ? wb.sheet(*index) : nullptr;
    bool loses = !sheet || c->chart >= sheet->charts.size();
    if (!loses)
      for (const auto& ser : sheet->charts[c->chart].series)
        for (const std::optional<std::string>& range :
             {std::optional(ser.values), ser.categories, ser.bubble_sizes})
          if (range && chart::crosses_hidden_lines(wb, *index, *range)) loses = true;
    DroppedObjects unkept = c->unkept;
    if (!loses) unkept.chart_hidden_cells = 0;
    if (!unkept.any()) continue;
    ctx.report.warn_at(c->warning, chart_left_out(c->part, unkept));
    ctx.dropped += unkept;
  }
  // A series over a sheet the file lacks whose part cached nothing draws nothing: said here,
  // once every sheet is known, and again by the save that gives those ranges as lost.
  for (std::size_t i = 0; i < wb.sheets.size(); ++i)
    for (const auto& c : wb.sheets[i]->charts)
      if (const std::uint64_t n = chart::ranges_on_missing_sheets(wb, c); n != 0) {
        DroppedObjects lost;
        lost.chart_lost_ranges = n;
        ctx.report.warn("a chart on sheet \"" + wb.sheets[i]->name + "\" draws nothing of " +
                        lost.describe() + ": the file has no such sheet");
      }
  wb.kept = kept.workbook(ctx, rels_part, root, positions);
  // The model holds the macro project's bytes (the JSON format keeps them too); the kept
  // content holds it as it came, for a save as a macro-enabled package.
  if (wb.kept && !wb.kept->macro_parts.empty() && wb.kept->macro_parts.front().data)
    wb.vba_project = *wb.kept->macro_parts.front().data;
  wb.apply_name_call_case();
  // After the names take their spelling: the scan looks them up.
  array_formula::mark_legacy_intersections(wb, ctx.threads);
  wb.styles = std::move(ctx.styles);
  // Followed one by one, a rename must not come before the one that takes its new name away
  // from another sheet ("x[1]" became "x_1" and the file's own "x_1" became "x_1 (2)": the
  // references to "x_1" move on first). A new name never is a name of the file a sheet before
  // it claimed, so there is no cycle.
  std::vector<std::pair<std::string, std::string>> ordered;
  {
    std::unordered_map<std::string, std::size_t> by_old;
    for (std::size_t i = 0; i < renamed.size(); ++i) by_old.emplace(plv_base::ascii::lower(renamed[i].first), i);
    std::vector<bool> taken(renamed.size());
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < renamed.size(); ++i) {
      for (std::size_t j = i; !taken[j];) {
        taken[j] = true;
        chain.push_back(j);
        const auto next = by_old.find(plv_base::ascii::lower(renamed[j].second));
        if (next == by_old.end()) break;
        j = next->second;
      }
      for (auto k = chain.rbegin(); k != chain.rend(); ++k) ordered.push_back(std::move(renamed[*k]));
      chain.clear();
    }
  }
  return ReadResult{std::move(wb), ctx.report.take(), ctx.dropped, std::move(ordered),
                    std::move(block_values)};
}

}  // namespace cellwright_xlsx::read
