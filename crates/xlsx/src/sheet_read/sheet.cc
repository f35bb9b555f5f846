// The worksheet driver: the streamed parse, then the sheet's other elements in document order.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "cellwright_xlsx/objects.h"
#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/tables.h"
#include "package/read_ahead.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "sheet_read/features.h"
#include "sheet_read/workers.h"

namespace cellwright_xlsx::sheet_read {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_model::features::LineInfo;
using cellwright_model::sheet::Sheet;

namespace {

constexpr std::size_t kMaxHyperlinkCells = 10000;
// Parts from this size on inflate ahead of their parsing on a thread of their own, and are
// parsed in pieces of one window of the row scan: the thread inflates the next piece while
// the one before is read, and holds no more than the parse would.
constexpr std::uint64_t kReadAheadFrom = 4 << 20;
constexpr std::size_t kAheadPiece = 1 << 20;

float col_px(double w) {
  return static_cast<float>(std::trunc(((256 * std::min(w, 255.0) + 18) / 256) * 7));
}
float row_px(double h) { return static_cast<float>(std::min(h, 409.5) * 4 / 3); }

struct SheetReader {
  read::Ctx& ctx;
  Sheet& sheet;
  const std::vector<package::Rel>& rels;
  const xml::El& root;
  bool fit_to_page = false;
  std::size_t hyperlink_cells = 0;

  const package::Rel* rel_by_id(const std::string* id) const {
    if (!id) return nullptr;
    for (const package::Rel& r : rels)
      if (r.id == *id) return &r;
    return nullptr;
  }

  void sheet_pr(const xml::El& el) {
    if (const std::string* code = el.attr("codeName"); code && code->size() <= kMaxCodeName)
      sheet.code_name = *code;
    if (const xml::El* tc = el.child("tabColor"))
      sheet.tab_color = styles::read_color(*tc, ctx.palette);
    if (const xml::El* ps = el.child("pageSetUpPr"))
      fit_to_page = ps->attr_bool("fitToPage") == true;
    if (const xml::El* o = el.child("outlinePr"))
      if (o->attr_bool("summaryBelow") == false || o->attr_bool("summaryRight") == false)
        ctx.dropped.outline_summaries += 1;
  }

  void cols(const xml::El& el) {
    for (const xml::El& c : el.children) {
      if (c.name != "col") continue;
      auto mn = c.attr_u32("min"), mx = c.attr_u32("max");
      if (!mn || !mx || *mn < 1 || *mn > 16384 || *mx < *mn) continue;
      std::uint32_t last = std::min<std::uint32_t>(*mx, 16384);
      LineInfo info;
      bool has_size = false;
      if (c.attr("width")) {
        auto w = c.attr_f64("width");
        float px = (w && *w > 0) ? col_px(*w) : 0.0f;
        if (c.attr_bool("customWidth") == true || px != sheet.default_col_width) {
          info.size = px;
          has_size = true;
        }
      }
      info.hidden = c.attr_bool("hidden") == true;
      info.outline = static_cast<std::uint8_t>(
          std::min<std::uint32_t>(c.attr_u32("outlineLevel").value_or(0), 7));
      info.collapsed = c.attr_bool("collapsed") == true;
      if (auto s = c.attr_u32("style")) {
        std::uint32_t id = *s < ctx.style_ids.size() ? ctx.style_ids[*s] : 0;
        if (id != 0) info.style = id;
      }
      bool record = info.hidden || info.collapsed || info.outline > 0 || info.style.has_value() ||
                    (has_size && *info.size != sheet.default_col_width);
      if (!record) continue;
      for (std::uint32_t k = *mn - 1; k < last; ++k) sheet.cols[k] = info;
    }
  }

  void sheet_format_pr(const xml::El& el) {
    if (auto h = el.attr_f64("defaultRowHeight"); h && *h > 0 && row_px(*h) > 0)
      sheet.default_row_height = row_px(*h);
    if (el.attr("defaultColWidth")) {
      if (auto w = el.attr_f64("defaultColWidth"); w && *w > 0 && col_px(*w) > 0)
        sheet.default_col_width = col_px(*w);
    } else if (el.attr("baseColWidth")) {
      if (auto b = el.attr_f64("baseColWidth")) {
        double base = std::min(std::max(*b, 0.0), 255.0);
        sheet.default_col_width = static_cast<float>(std::ceil((base * 7 + 5) / 8) * 8);
      }
    }
  }

  void sheet_views(const xml::El& el) {
    const xml::El* v = el.child("sheetView");
    if (!v) return;
    sheet.show_gridlines = v->attr_bool("showGridLines").value_or(true);
    sheet.show_headings = v->attr_bool("showRowColHeaders").value_or(true);
    sheet.show_formulas = v->attr_bool("showFormulas").value_or(false);
    sheet.show_zeros = v->attr_bool("showZeros").value_or(true);
    sheet.right_to_left = v->attr_bool("rightToLeft").value_or(false);
    sheet.view = cellwright_model::sheet::SheetViewMode::Normal;
    if (const std::string* mode = v->attr("view"))
      if (auto m = cellwright_model::sheet::parse_view_mode(*mode)) sheet.view = *m;
    if (auto z = v->attr_u32("zoomScale"))
      sheet.zoom = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(*z, 10, 400));
    if (const std::string* tl = v->attr("topLeftCell"))
      if (auto c = CellRef::parse(*tl)) sheet.view_top_left = *c;
    const std::string* active_pane = nullptr;
    if (const xml::El* pane = v->child("pane")) {
      active_pane = pane->attr("activePane");
      const std::string* state = pane->attr("state");
      const bool frozen = state && (*state == "frozen" || *state == "frozenSplit");
      // A split (the default state) scrolls its panes apart, which the model cannot show.
      if (!frozen &&
          (pane->attr_f64("xSplit").value_or(0) > 0 || pane->attr_f64("ySplit").value_or(0) > 0)) {
        ctx.dropped.split_views += 1;
        ctx.report.warn("sheet \"" + sheet.name +
                        "\": its window is split into panes, which is not kept");
      }
      if (frozen) {
        auto split = [&](std::string_view name, double cap) {
          double x = pane->attr_f64(name).value_or(0.0);
          if (!(x > 0)) x = 0;
          return std::trunc(std::min(x, cap));
        };
        double xs = split("xSplit", 16383), ys = split("ySplit", 1048575);
        if (xs != 0 || ys != 0) {
          sheet.freeze = CellRef(static_cast<std::uint32_t>(ys), static_cast<std::uint32_t>(xs));
          if (const std::string* tl = pane->attr("topLeftCell"))
            if (auto c = CellRef::parse(*tl)) sheet.view_top_left = *c;
        }
      }
    }
    const xml::El* chosen = nullptr;
    const xml::El* last = nullptr;
    for (const xml::El& s : v->children) {
      if (s.name != "selection") continue;
      last = &s;
      const std::string* p = s.attr("pane");
      bool match = (!p && !active_pane) || (p && active_pane && *p == *active_pane);
      if (match && !chosen) chosen = &s;
    }
    if (!chosen) chosen = last;
    if (chosen)
      if (const std::string* ac = chosen->attr("activeCell"))
        if (auto c = CellRef::parse(*ac)) sheet.view_active = *c;
  }

  Status merge_cells(const xml::El& el) {
    for (const xml::El& m : el.children) {
      if (m.name != "mergeCell") continue;
      const std::string* ref = m.attr("ref");
      if (!ref) continue;
      auto r = RangeRef::parse(*ref);
      if (!r || r->start == r->end) continue;
      if (Status s = ctx.budget.add_feature_items(1); !s) return s;
      sheet.merges.push_back(*r);
    }
    return ok_status();
  }

  Status hyperlinks(const xml::El& el) {
    for (const xml::El& h : el.children) {
      if (h.name != "hyperlink") continue;
      const std::string* ref = h.attr("ref");
      if (!ref) continue;
      auto range = RangeRef::parse(*ref);
      if (!range) continue;
      std::string target;
      bool external = false;
      if (const package::Rel* rel = rel_by_id(h.attr("id"))) {
        target = rel->target;
        external = !target.empty();
      }
      if (const std::string* loc = h.attr("location"); loc && !loc->empty()) {
        if (external || !target.empty()) {
          target = target + "#" + *loc;
        } else {
          std::size_t b = loc->find_first_not_of('#');
          target = b == std::string::npos ? std::string() : loc->substr(b);
        }
      }
      if (target.empty()) continue;
      cellwright_model::features::Hyperlink link;
      link.target = target;
      if (const std::string* tip = h.attr("tooltip")) link.tooltip = *tip;
      if (const std::string* shown = h.attr("display")) link.display = *shown;
      link.external = external;
      const std::uint64_t cost = target.size() + (link.tooltip ? link.tooltip->size() : 0) +
                                 (link.display ? link.display->size() : 0);
      for (std::uint32_t r = range->start.row; r <= range->end.row; ++r) {
        for (std::uint32_t c = range->start.col; c <= range->end.col; ++c) {
          if (hyperlink_cells >= kMaxHyperlinkCells) {
            ctx.report.warn("sheet \"" + sheet.name + "\": hyperlinks past the first " +
                            std::to_string(kMaxHyperlinkCells) + " cells were dropped");
            return ok_status();
          }
          if (Status s = ctx.budget.add_feature_bytes(cost); !s) return s;
          sheet.hyperlinks[CellRef(r, c)] = link;
          ++hyperlink_cells;
        }
      }
    }
    return ok_status();
  }

  void page_setup(const xml::El& el) {
    auto& p = sheet.print;
    if (const std::string* o = el.attr("orientation"); o && *o == "landscape")
      p.orientation = cellwright_model::features::Orientation::Landscape;
    if (auto ps = el.attr_u32("paperSize")) {
      if (auto name = tables::paper_name(*ps)) {
        p.paper = std::string(*name);
      } else if (*ps >= 2 && *ps <= std::numeric_limits<std::uint16_t>::max()) {
        // A paper with no name here (A6, Envelope #9): kept for the save, printed on the
        // sheet's paper.
        p.paper_code = static_cast<std::uint16_t>(*ps);
        ctx.report.warn("paper size " + std::to_string(*ps) + " is not one Cellwright knows: " +
                        "its sheets print on " + p.paper + ", and a save keeps the paper size");
      }
    }
    if (auto sc = el.attr_u32("scale"))
      p.scale = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(*sc, 10, 400));
    bool fit = fit_to_page;
    if (!fit)
      if (const xml::El* pr = root.child("sheetPr"))
        if (const xml::El* ps = pr->child("pageSetUpPr")) fit = ps->attr_bool("fitToPage") == true;
    if (fit) {
      auto pages = [&](std::string_view name) {
        return static_cast<std::uint16_t>(
            std::min<std::uint32_t>(el.attr_u32(name).value_or(1), 32767));
      };
      p.fit_to = std::make_pair(pages("fitToWidth"), pages("fitToHeight"));
    }
    const std::string* order = el.attr("pageOrder");
    p.over_then_down = order && *order == "overThenDown";
    if (el.attr_bool("useFirstPageNumber") == true)
      if (auto first = el.attr_i64("firstPageNumber"))
        p.first_page_number = static_cast<std::int16_t>(
            std::clamp<std::int64_t>(*first, std::numeric_limits<std::int16_t>::min(),
                                     std::numeric_limits<std::int16_t>::max()));
    p.black_and_white = el.attr_bool("blackAndWhite") == true;
    p.draft = el.attr_bool("draft") == true;
    using cellwright_model::features::PrintComments;
    using cellwright_model::features::PrintErrors;
    if (const std::string* e = el.attr("errors")) {
      if (*e == "blank") p.errors = PrintErrors::Blank;
      if (*e == "dash") p.errors = PrintErrors::Dash;
      if (*e == "NA") p.errors = PrintErrors::NA;
    }
    if (const std::string* c = el.attr("cellComments")) {
      if (*c == "asDisplayed") p.comments = PrintComments::AsDisplayed;
      if (*c == "atEnd") p.comments = PrintComments::AtEnd;
    }
    p.copies = el.attr_u32("copies");
    p.horizontal_dpi = el.attr_u32("horizontalDpi");
    p.vertical_dpi = el.attr_u32("verticalDpi");
  }

  void page_margins(const xml::El& el) {
    auto& m = sheet.print.margins;
    float* slots[] = {&m.left, &m.right, &m.top, &m.bottom, &m.header, &m.footer};
    const char* names[] = {"left", "right", "top", "bottom", "header", "footer"};
    for (int i = 0; i < 6; ++i)
      if (auto v = el.attr_f64(names[i])) *slots[i] = static_cast<float>(std::clamp(*v, 0.0, 50.0));
  }

  void print_options(const xml::El& el) {
    auto& p = sheet.print;
    p.gridlines = el.attr_bool("gridLines") == true;
    p.headings = el.attr_bool("headings") == true;
    p.center_h = el.attr_bool("horizontalCentered") == true;
    p.center_v = el.attr_bool("verticalCentered") == true;
    p.gridlines_set = el.attr_bool("gridLinesSet");
  }

  void header_footer(const xml::El& el) {
    auto& p = sheet.print;
    auto text = [&](std::string_view name) {
      const xml::El* c = el.child(name);
      return c ? std::string(plv_base::utf8::prefix(c->text, 255)) : std::string();
    };
    p.header = text("oddHeader");
    p.footer = text("oddFooter");
    p.even_header = text("evenHeader");
    p.even_footer = text("evenFooter");
    p.first_header = text("firstHeader");
    p.first_footer = text("firstFooter");
    p.different_first = el.attr_bool("differentFirst") == true;
    p.different_odd_even = el.attr_bool("differentOddEven") == true;
    p.hf_scale_with_doc = el.attr_bool("scaleWithDoc").value_or(true);
    p.hf_align_with_margins = el.attr_bool("alignWithMargins").value_or(true);
  }

  std::vector<std::uint32_t> breaks(const xml::El& el, std::uint32_t max) {
    std::vector<std::uint32_t> out;
    for (const xml::El& b : el.children) {
      if (b.name != "brk") continue;
      auto id = b.attr_u32("id");
      if (id && *id >= 1 && *id <= max) out.push_back(*id);
    }
    return out;
  }

  Status drawing(const xml::El& el) {
    const package::Rel* rel = rel_by_id(el.attr("id"));
    if (!rel) return ok_status();
    if (ctx.drawing) return ctx.drawing(ctx, rel->target, sheet);
    return drawing::read_drawing(ctx, rel->target, sheet);
  }

  Status ext_lst(const xml::El& el) {
    for (const xml::El& ext : el.children) {
      if (ext.name != "ext") continue;
      for (const xml::El& c : ext.children) {
        if (c.name == "conditionalFormattings") {
          if (Status s = read_cf_extensions(ctx, sheet, c); !s) return s;
        } else if (c.name == "dataValidations") {
          if (Status s = data_validations(c); !s) return s;
        } else if (c.name == "sparklineGroups") {
          if (Status s = sparkline_groups(c); !s) return s;
        }
      }
    }
    return ok_status();
  }

  Status data_validations(const xml::El& el) { return read_data_validations(ctx, sheet, el); }
  Status sparkline_groups(const xml::El& el) { return read_sparkline_groups(ctx, sheet, el); }
  Status table_parts(const xml::El& el) { return read_table_parts(ctx, sheet, rels, el); }
  void sheet_protection(const xml::El& el) { read_sheet_protection(sheet, el); }
  Status protected_ranges(const xml::El& el) { return read_protected_ranges(ctx, sheet, el); }

  Status dispatch(const xml::El& el) {
    const std::string& n = el.name;
    if (n == "sheetPr")
      sheet_pr(el);
    else if (n == "cols")
      cols(el);
    else if (n == "sheetFormatPr")
      sheet_format_pr(el);
    else if (n == "sheetViews")
      sheet_views(el);
    else if (n == "mergeCells")
      return merge_cells(el);
    else if (n == "hyperlinks")
      return hyperlinks(el);
    else if (n == "pageSetup")
      page_setup(el);
    else if (n == "pageMargins")
      page_margins(el);
    else if (n == "printOptions")
      print_options(el);
    else if (n == "headerFooter")
      header_footer(el);
    else if (n == "rowBreaks")
      sheet.print.row_breaks = breaks(el, 1048575);
    else if (n == "colBreaks")
      sheet.print.col_breaks = breaks(el, 16383);
    else if (n == "drawing")
      return drawing(el);
    else if (n == "conditionalFormatting") {
      if (const std::string* sq = el.attr("sqref"); sq) {
        std::uint64_t rules = 0;
        for (const xml::El& c : el.children) rules += c.name == "cfRule";
        if (Status s = ctx.budget.add_feature_items(rules * (1 + sq->size() / 4)); !s) return s;
      }
      read_conditional_formatting(ctx, sheet, el);
    } else if (n == "autoFilter") {
      // The sort a filter reapplies is not kept: counted for the save, as it is beside the filter.
      ctx.dropped.sort_states += el.child("sortState") != nullptr;
      sheet.autofilter = read_autofilter(ctx, el);
    } else if (n == "sortState")
      ctx.dropped.sort_states += 1;
    else if (n == "dataValidations")
      return data_validations(el);
    else if (n == "sheetProtection")
      sheet_protection(el);
    else if (n == "protectedRanges")
      return protected_ranges(el);
    else if (n == "tableParts")
      return table_parts(el);
    else if (n == "extLst")
      return ext_lst(el);
    else if (n == "scenarios")
      // The sheet's scenarios are not read into the workbook's own list: counted for the save.
      for (const xml::El& c : el.children) ctx.dropped.scenarios += c.name == "scenario";
    return ok_status();
  }
};

// The rows of the text at hand, scanned on several threads: the text is cut before rows into
// one stretch per thread, each stretch is scanned and its rows built for the store on a
// thread, and the rows are read in file order. A stretch counts only when the one before it
// ended exactly where it begins, so a cut that fell inside a row (in an attribute's value,
// say) costs the work after it, never a row.
class RowRuns {
 public:
  RowRuns(const read::Ctx& ctx, unsigned threads)
      : ctx_(ctx),
        threads_(std::max(1u, threads)),
        scanners_(threads_ * kStretchesPerThread),
        built_(scanners_.size()),
        formulas_(scanners_.size()),
        texts_(scanners_.size(), Interner(kInternedPerScanner)) {}
  RowRuns(const RowRuns&) = delete;
  RowRuns& operator=(const RowRuns&) = delete;

  // What the scanners still hold (the views of their last rows, with a reference to each
  // formula parsed ahead, their built rows and the texts they share) is let go on the read's
  // threads, a scanner a task: on the reading thread alone, after a large sheet, it took
  // longer than a window of rows while the other threads idled.
  ~RowRuns() {
    if (!workers_) return;
    const std::function<void(std::size_t)> drop = [this](std::size_t k) {
      scanners_[k] = RowScanner();
      built_[k] = std::vector<BuiltRow>();
      formulas_[k] = FormulaParser();
      texts_[k] = Interner(0);
    };
    // Should the batch not start (no memory for its list), the members go as members do.
    try {
      WorkersBatch batch(*workers_, scanners_.size(), drop);
    } catch (...) {
    }
  }

  // `threads`: how many of the read's threads are free to scan now.
  template <class Read>
  Result<xml::RawStep> take(const xml::RawOffer& offer, std::size_t threads, Read&& read) {
    // The views of a stretch's rows take several times its text, so each split takes a
    // window of the text at hand.
    const std::string_view window = offer.from.substr(0, window_for(offer.from));
    // One thread free scans the text row by row.
    const std::size_t parts = threads < 2
                                  ? 1
                                  : std::min({scanners_.size(), threads * kStretchesPerThread,
                                              window.size() / kMinStretch});
    // An element before the rows (the sheet's dimension, its views) is declined row by row:
    // split, it would stop the first stretch and send the whole window to one thread.
    if (parts >= 2 && offer.at >= single_until_ && RowScanner::starts_row(offer.from)) {
      std::vector<std::size_t> cuts = cut(window, parts);
      if (cuts.size() >= 3) {
        const std::size_t stretches = cuts.size() - 1;
        std::vector<std::size_t> used(stretches, 0);
        std::unique_ptr<bool[]> reached(new bool[stretches]());
        const std::function<void(std::size_t)> scan = [&, this](std::size_t k) {
          xml::RawOffer part = offer;
          part.from = offer.from.substr(cuts[k]);
          if (k + 1 < stretches) part.final = false;
          used[k] = scanners_[k].scan_run(part, cuts[k + 1] - cuts[k], reached[k]);
          read_ahead(scanners_[k].rows(), &formulas_[k]);
          build_ahead(ctx_, scanners_[k].rows(), texts_[k], built_[k]);
        };
        if (!workers_) workers_ = std::make_unique<Workers>(threads_ - 1);
        std::size_t taken = 0;
        Status status = ok_status();
        {
          WorkersBatch batch(*workers_, stretches, scan);
          for (std::size_t k = 0; k < stretches && status; ++k) {
            workers_->wait(k);
            // What stopped the stretch before (a row in another spelling, a cut inside a
            // row) would stop a new split of this text again: the rest of it is scanned
            // row by row, and splitting resumes with the text after it.
            if (k > 0 && !reached[k - 1]) {
              single_until_ = offer.at + window.size();
              break;
            }
            const std::span<const RowView> rows = scanners_[k].rows();
            for (std::size_t i = 0; i < rows.size(); ++i)
              if (status = read(rows[i], built_[k][i]); !status) break;
            if (used[k] > 0) taken = cuts[k] + used[k];
          }
        }
        if (!status) return status.error();
        if (taken > 0) return xml::RawStep{xml::RawStep::Kind::Taken, taken};
      }
    }
    xml::RawStep step = scanners_[0].scan(offer);
    if (step.kind != xml::RawStep::Kind::Taken) return step;
    read_ahead(scanners_[0].rows(), &formulas_[0]);
    build_ahead(ctx_, scanners_[0].rows(), texts_[0], built_[0]);
    if (Status s = read(scanners_[0].row(), built_[0][0]); !s) return s.error();
    return step;
  }

 private:
  // The least text a stretch takes (a window of less than two scans row by row), and the
  // most text one split takes.
  static constexpr std::size_t kMinStretch = 16 << 10;
  // A window is cut into more stretches than there are threads, so that a thread the
  // scheduler sets aside holds up a small part of it while the others take the rest; four a
  // thread keep a stretch near 32 KiB in a window of 1 MiB (16 KiB in one of 512 KiB).
  static constexpr std::size_t kStretchesPerThread = 4;
  // Each window costs a wake and a wait for every stretch and leaves the threads idle while
  // its last rows are read and the next text comes: the mixed 100,000-row sheet read in
  // windows of 1 MiB (with the inflation far enough ahead to fill them) in some 0.8 of the
  // time it took in windows of 512 KiB, for some 9 MB more held; 2 MiB held 7 MB more again
  // for no further gain. What a window's views hold grows with its cells and rows, not its
  // bytes: rows of one short cell hold some fourteen times their text, the mixed sheet's
  // rows of eight cells some six times. So a window is as long as lets its views hold about
  // kViewBytes, as its first 16 KiB count them, between the two sizes.
  static constexpr std::size_t kMinWindow = 512 << 10;
  static constexpr std::size_t kMaxWindow = 1 << 20;
  static constexpr std::size_t kViewBytes = 6 << 20;
  static constexpr std::size_t kSample = 16 << 10;

  static std::size_t window_for(std::string_view text) {
    if (text.size() <= kMinWindow) return kMinWindow;
    const std::string_view sample = text.substr(0, kSample);
    // A start tag's name ends at white space, '>' or '/'.
    const auto named = [](std::string_view tag, std::string_view name) {
      if (tag.size() <= name.size() || !tag.starts_with(name)) return false;
      const char next = tag[name.size()];
      return plv_base::ascii::is_xml_space(next) || next == '>' || next == '/';
    };
    std::size_t views = 0;
    for (std::size_t at = sample.find('<'); at != std::string_view::npos;
         at = sample.find('<', at + 1)) {
      const std::string_view tag = sample.substr(at + 1, 4);
      if (named(tag, "row"))
        views += sizeof(RowView);
      else if (named(tag, "c"))
        views += sizeof(CellView);
    }
    if (views == 0) return kMinWindow;
    const std::size_t fits = kViewBytes / views * sample.size();
    return std::clamp(fits, kMinWindow, kMaxWindow);
  }
  // The texts each scanner keeps to share: a sheet whose texts repeat repeats a few of them,
  // and every scanner keeping its own bounds what the read holds by the scanners' count
  // (together the same with four stretches a thread as with two at twice this).
  static constexpr std::size_t kInternedPerScanner = 1 << 13;

  // 0, the starts of rows near each part's share of the text (a row's start after another's
  // end, so that a cut seldom falls inside a row), and the text's end.
  static std::vector<std::size_t> cut(std::string_view text, std::size_t parts) {
    std::vector<std::size_t> cuts{0};
    for (std::size_t k = 1; k < parts; ++k) {
      std::size_t at = std::max(cuts.back() + 1, text.size() * k / parts);
      std::size_t start = std::string_view::npos;
      while ((at = text.find("</row>", at)) != std::string_view::npos) {
        at += 6;
        std::size_t next = at;
        while (next < text.size() && plv_base::ascii::is_xml_space(text[next])) ++next;
        if (RowScanner::starts_row(text.substr(next))) {
          start = next;
          break;
        }
      }
      if (start == std::string_view::npos) break;
      cuts.push_back(start);
    }
    cuts.push_back(text.size());
    return cuts;
  }

  const read::Ctx& ctx_;
  unsigned threads_;
  std::vector<RowScanner> scanners_;
  // The rows of each scanner built for the store.
  std::vector<std::vector<BuiltRow>> built_;
  // Each scanner's thread parses the plain formulas of its rows too, and shares the texts of
  // the cells it builds.
  std::vector<FormulaParser> formulas_;
  std::vector<Interner> texts_;
  // Started with the first split, kept until the sheet is read.
  std::unique_ptr<Workers> workers_;
  // Offsets below this are scanned row by row (see take).
  std::size_t single_until_ = 0;
};

}  // namespace

Result<Sheet> read_sheet(read::Ctx& ctx, std::string_view part, std::string_view name) {
  // The part is parsed as it inflates: a large sheet never sits in memory as text.
  auto opened = ctx.package.open_limited(part, package::kMaxPartBytes);
  if (!opened) return opened.error();
  if (!opened->has_value()) return IoError::invalid("missing part " + std::string(part));
  package::PartReader& part_reader = **opened;
  auto rels = ctx.package.rels(part);
  if (!rels) return rels.error();

  Sheet sheet{std::string(name)};
  RowState state;
  // A budget overrun inside the rows ends the whole read; other parse errors keep the rows
  // read before them.
  std::optional<IoError> fatal;
  static const std::vector<std::string_view> kStream = {"row"};
  // A failed inflation (a bomb, damage) ends the read like a budget overrun.
  std::optional<IoError> inflate_error;
  // Rows in the common spelling are read straight from the text; the rest go through the
  // element tree to read_row alike.
  RowRuns runs(ctx, ctx.threads);
  const xml::RawHandler raw_rows = [&](const xml::RawOffer& offer) -> Result<xml::RawStep> {
    // While formulas parse on the read's other threads, the rows are scanned on this one.
    const bool parsing = state.parsing.valid() && state.parsing.wait_for(std::chrono::seconds(0)) !=
                                                      std::future_status::ready;
    const std::size_t free = parsing ? 1 : ctx.threads;
    auto step = runs.take(offer, free, [&](const RowView& row, BuiltRow& built) {
      Status s = read_row(ctx, sheet, state, row, built);
      if (!s) fatal = s.error();
      return s;
    });
    return step;
  };
  // A large part inflates on a thread of its own while the text before it is parsed.
  std::unique_ptr<package::ReadAhead> ahead;
  if (ctx.threads > 1 && part_reader.declared() >= kReadAheadFrom)
    ahead = std::make_unique<package::ReadAhead>(
        [&part_reader](std::span<std::uint8_t> out) { return part_reader.read(out); });
  auto tree = xml::parse_streaming_from(
      [&](std::span<std::uint8_t> out) -> Result<std::size_t> {
        auto got = ahead ? ahead->read(out) : part_reader.read(out);
        if (!got) inflate_error = got.error();
        return got;
      },
      kStream,
      [&](xml::El& row) {
        Status s = read_row(ctx, sheet, state, row);
        if (!s) fatal = s.error();
        return s;
      },
      raw_rows, ahead ? kAheadPiece : xml::kStreamPiece);
  ahead.reset();
  opened->reset();
  if (inflate_error) return *inflate_error;
  if (fatal) return *fatal;
  if (Status s = settle_formulas(ctx, sheet, state); !s) return s.error();
  xml::El root;
  if (!tree) {
    if (tree.error().is_too_large()) return tree.error();
    ctx.report.warn("sheet \"" + sheet.name + "\" is damaged (" + tree.error().display() +
                    "); kept " + std::to_string(state.rows_seen) + " rows");
  } else {
    root = std::move(*tree);
  }
  if (const std::uint64_t n = state.rich_inline; n > 0) {
    ctx.dropped.rich_texts += n;
    ctx.report.warn("sheet \"" + sheet.name + "\": " + std::to_string(n) +
                    (n == 1 ? " rich text is" : " rich texts are") +
                    " read as plain text: the formats of " + (n == 1 ? "its" : "their") +
                    " characters are not kept");
  }
  if (const std::uint64_t n = state.phonetic_inline; n > 0) {
    ctx.dropped.phonetic_texts += n;
    ctx.report.warn("sheet \"" + sheet.name + "\": " + std::to_string(n) +
                    (n == 1
                         ? " text is read without its phonetic guide (furigana), which is"
                         : " texts are read without their phonetic guides (furigana), which are") +
                    " not kept");
  }
  if (state.dropped > 0)
    ctx.report.warn("sheet \"" + sheet.name + "\": " + std::to_string(state.dropped) +
                    " cells or rows outside the 1,048,576 \xC3\x97 16,384 grid were dropped");
  ctx.cf_ext_ids.clear();
  ctx.cf_own_lengths.clear();
  SheetReader reader{ctx, sheet, *rels, root};
  for (const xml::El& el : root.children)
    if (Status s = reader.dispatch(el); !s) return s.error();
  if (Status s = read_comments(ctx, *rels, sheet); !s) return s.error();
  return sheet;
}

}  // namespace cellwright_xlsx::sheet_read
