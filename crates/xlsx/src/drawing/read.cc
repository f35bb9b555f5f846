// Reading a drawing part: each anchor becomes one model anchor, each object under it a
// picture, chart or shape of the sheet. What the model cannot hold is skipped, with one
// warning per kind for the objects a user would miss.

#include <algorithm>
#include <cmath>

#include "cellwright_model/line_index.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/chartex.h"
#include "cellwright_xlsx/drawing.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::drawing {

using namespace cellwright_model;
using features::Anchor;
using features::AnchorMode;
using features::ShapeKind;
using style::Color;

namespace {

// These texts name no part or object, unlike the warnings Reader builds from a target; the number
// of objects lost is added to ctx.dropped beside them.
constexpr std::string_view kWarnGroup = "grouped shapes are not supported and were skipped";
constexpr std::string_view kWarnChartEx =
    "a histogram, waterfall, treemap\u2026 chart without its chart part was skipped";
constexpr std::string_view kWarnEmbedded = "an embedded object (SmartArt, OLE\u2026) was skipped";
constexpr std::string_view kWarnLinked = "a linked (not embedded) picture was skipped";
constexpr std::string_view kWarnInk = "an ink drawing made with a pen was skipped";

// One counter serves charts, pictures and shapes, so ids follow the order in which objects are
// read although they land in three lists. At UINT32_MAX it stays put instead of wrapping to 0.
std::uint32_t take_id(read::Ctx& ctx) {
  std::uint32_t id = ctx.next_object_id;
  if (ctx.next_object_id != UINT32_MAX) ++ctx.next_object_id;
  return id;
}

// Follows the first child of each name in turn. A null start or a missing step gives null, so
// callers can test the end of a long path once.
const xml::El* path(const xml::El* el, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (!el) return nullptr;
    el = el->child(n);
  }
  return el;
}

// A missing child and a text that is not a number both count as 0. Negative numbers pass through;
// marker and px_from_emu bring them into range.
std::int64_t marker_num(const xml::El& el, std::string_view name) {
  const xml::El* c = el.child(name);
  if (!c) return 0;
  return xml::parse_i64(c->text).value_or(0);
}

// Turns any of the three anchor kinds into a cell, an offset and a size in pixels. Only a cell
// anchor without its from marker gives nothing. The column widths and row heights of sh must
// already be filled in, since sizes and positions are computed from them here.
std::optional<Anchor> anchor_of(const xml::El& a, const sheet::Sheet& sh) {
  Anchor out;
  if (a.name == "twoCellAnchor" || a.name == "oneCellAnchor") {
    const xml::El* from = a.child("from");
    if (!from) return std::nullopt;
    Marker f = marker(*from);
    out.cell = cellwright_core::addr::CellRef(f.row, f.col);
    out.dx = f.col_off;
    out.dy = f.row_off;
    if (a.name == "oneCellAnchor") {
      // This kind states its size outright, so no column or row needs to be measured.
      auto [w, h] = ext_px(a.child("ext"));
      out.width = w;
      out.height = h;
      out.mode = AnchorMode::MoveOnly;
      return out;
    }
    const xml::El* to_el = a.child("to");
    // Without a to marker both corners coincide and the object gets size 0.
    Marker t = to_el ? marker(*to_el) : f;
    const std::string* edit = a.attr("editAs");
    // A missing or unknown editAs means move and size, the mode that measures hidden lines too.
    out.mode = !edit                 ? AnchorMode::MoveAndSize
               : *edit == "oneCell"  ? AnchorMode::MoveOnly
               : *edit == "absolute" ? AnchorMode::Absolute
                                     : AnchorMode::MoveAndSize;
    // An object that moves and sizes with its cells spans its cells as if every line showed,
    // hidden lines between its corners included; it is drawn smaller by what they take.
    const bool full = out.mode == AnchorMode::MoveAndSize;
    const auto cols = [&](std::uint32_t c) {
      return full ? sheet::full_line_start(sh.cols, c, sh.default_col_width) : sh.col_left(c);
    };
    const auto rows = [&](std::uint32_t r) {
      return full ? sheet::full_line_start(sh.rows, r, sh.default_row_height) : sh.row_top(r);
    };
    double x1 = cols(f.col), y1 = rows(f.row);
    double x2 = cols(t.col), y2 = rows(t.row);
    // Size is the distance between the two corners, each a line start plus its offset: from 64 +
    // 10 to 192 + 5 is 123 wide. Corners in reverse order give 0, not a negative size.
    out.width = static_cast<float>(std::max((x2 + t.col_off) - (x1 + f.col_off), 0.0));
    out.height = static_cast<float>(std::max((y2 + t.row_off) - (y1 + f.row_off), 0.0));
    return out;
  }
  // absoluteAnchor
  const xml::El* pos = a.child("pos");
  double x = pos ? px_from_emu_text(pos->attr("x")) : 0.0;
  double y = pos ? px_from_emu_text(pos->attr("y")) : 0.0;
  // A free position is turned into the cell under it plus the rest: if x is 150 and the column
  // found starts at 128, the offset is 22. The mode set below records that the object does not
  // follow that cell.
  std::uint32_t col = sheet::line_at(sh.cols, kSheetCols, x, sh.default_col_width);
  std::uint32_t row = sheet::line_at(sh.rows, kSheetRows, y, sh.default_row_height);
  out.cell = cellwright_core::addr::CellRef(row, col);
  out.dx = static_cast<float>(std::max(x - sh.col_left(col), 0.0));
  out.dy = static_cast<float>(std::max(y - sh.row_top(row), 0.0));
  auto [w, h] = ext_px(a.child("ext"));
  out.width = w;
  out.height = h;
  out.mode = AnchorMode::Absolute;
  return out;
}

// The objects of an anchor with markup-compatibility blocks resolved.
void objects_of(const xml::El& anchor, std::vector<const xml::El*>& out) {
  // Children such as from, to and clientData are passed on too; Reader::object ignores names it
  // does not know. The pointers lead into the parsed tree, which has to outlive the list.
  for (const xml::El& c : anchor.children) {
    if (c.name != "AlternateContent") {
      out.push_back(&c);
      continue;
    }
    // Only the first Choice is considered, and only for the two kinds of content tested below. In
    // other cases the Fallback is used, and a block without one adds nothing.
    const xml::El* choice = c.child("Choice");
    const xml::El* pick = nullptr;
    // Pen strokes stand in the choice, with a picture of them as the fallback: the strokes are
    // what the user drew, and reading them names them as not kept.
    if (choice && (choice->child("graphicFrame") || choice->child("contentPart")))
      pick = choice;
    else
      pick = c.child("Fallback");
    if (!pick) continue;
    for (const xml::El& o : pick->children) out.push_back(&o);
  }
}

// Gives the first match or null, external targets included; picture does its own search because it
// must pass those over. The pointer stays valid only while rels does.
const package::Rel* rel_with(const std::vector<package::Rel>& rels, const std::string& id) {
  for (const package::Rel& r : rels)
    if (r.id == id) return &r;
  return nullptr;
}

// The model holds one format for the whole text, so this picks samples: alignment and direction
// come from the first paragraph, font and colour from the first run that has properties.
features::ShapeFormat text_format(const xml::El& body) {
  features::ShapeFormat f;
  if (const xml::El* bp = body.child("bodyPr"))
    if (const std::string* a = bp->attr("anchor"))
      f.anchor = *a == "b"     ? features::ShapeTextAnchor::Bottom
                 : *a == "ctr" ? features::ShapeTextAnchor::Middle
                               : features::ShapeTextAnchor::Top;
  if (const xml::El* p = body.child("p"))
    if (const xml::El* ppr = p->child("pPr")) {
      if (const std::string* al = ppr->attr("algn"))
        f.align = *al == "r"     ? features::ShapeTextAlign::Right
                  : *al == "ctr" ? features::ShapeTextAlign::Center
                                 : features::ShapeTextAlign::Left;
      f.rtl = ppr->attr_bool("rtl").value_or(false);
    }
  // The search goes on across paragraphs: if the first one has only plain runs and the second a
  // formatted one, the second sets the format. Two breaks are needed to leave both loops.
  const xml::El* rpr = nullptr;
  for (const xml::El& p : body.children) {
    if (p.name != "p") continue;
    for (const xml::El& r : p.children) {
      if (r.name != "r") continue;
      rpr = r.child("rPr");
      if (rpr) break;
    }
    if (rpr) break;
  }
  if (!rpr) return f;
  // sz counts hundredths of a point: 1100 gives 11. The clamp keeps the size between 1 and 4000
  // points.
  if (auto sz = rpr->attr_f64("sz"))
    f.font_size = static_cast<float>(std::clamp(*sz / 100.0, 1.0, 4000.0));
  f.bold = rpr->attr_bool("b").value_or(false);
  f.italic = rpr->attr_bool("i").value_or(false);
  // A typeface that starts with '+' refers to a theme font, for example +mn-lt, and is no font
  // name, so the default stays.
  if (const xml::El* latin = rpr->child("latin"))
    if (const std::string* face = latin->attr("typeface");
        face && !face->empty() && (*face)[0] != '+')
      f.font = *face;
  f.text_color = dml_color(rpr->child("solidFill"));
  // An outline counts only if its colour can be read. Its width is turned from EMU into points and
  // held between 0 and 100, with 0.75 where none is given.
  if (const xml::El* ln = rpr->child("ln"))
    if (auto c = dml_color(ln->child("solidFill"))) {
      auto w = ln->attr_f64("w");
      float pts = w ? static_cast<float>(std::min(std::max(*w / kEmuPerPoint, 0.0), 100.0)) : 0.75f;
      f.text_outline = std::make_pair(*c, pts);
    }
  return f;
}

// Reads an ordinary shape, the case left when ink::read declines. The anchor and id are not set
// here; Reader::shape adds them.
features::Shape shape_of(const xml::El& el, const xml::El& sp) {
  features::Shape s;
  bool text_box = false;
  if (const xml::El* c = path(&el, {"nvSpPr", "cNvSpPr"}))
    text_box = c->attr_bool("txBox").value_or(false);
  const xml::El* ln = sp.child("ln");
  // headEnd is looked at only when there is no tailEnd. An end without a type, or of type none, is
  // no arrowhead.
  const xml::El* head = ln ? ln->child("tailEnd") : nullptr;
  if (ln && !head) head = ln->child("headEnd");
  const std::string* ht = head ? head->attr("type") : nullptr;
  bool arrowhead = ht && *ht != "none";
  const xml::El* geom = sp.child("prstGeom");
  const std::string* p = geom ? geom->attr("prst") : nullptr;
  // A shape without a preset, one with a custom outline for instance, is treated as a rectangle,
  // as is a preset the chain below does not name.
  std::string_view preset = p ? std::string_view(*p) : "rect";
  // The text box flag is tested first, so it wins over any preset outline.
  if (text_box)
    s.kind = ShapeKind::TextBox;
  else if (preset == "line" || preset == "straightConnector1")
    s.kind = arrowhead ? ShapeKind::Arrow : ShapeKind::Line;
  else if (preset == "rightArrow")
    s.kind = ShapeKind::Arrow;
  else if (preset == "ellipse")
    s.kind = ShapeKind::Ellipse;
  else if (preset == "triangle")
    s.kind = ShapeKind::Triangle;
  else if (preset == "roundRect")
    s.kind = ShapeKind::RoundedRectangle;
  else
    s.kind = ShapeKind::Rectangle;
  s.fill = dml_color(sp.child("solidFill")).value_or(Color());
  s.line = ln ? dml_color(ln->child("solidFill")).value_or(Color()) : Color();
  // Only an explicit noFill removes the line. A shape without an ln element keeps no_line false.
  s.format.no_line = ln && ln->child("noFill");
  if (const xml::El* body = el.child("txBody")) {
    // Newlines go between paragraphs, so an empty one still shows: "a", an empty paragraph and "b"
    // give "a\n\nb". Only the text of r elements is taken.
    bool first = true;
    for (const xml::El& para : body->children) {
      if (para.name != "p") continue;
      if (!first) s.text += '\n';
      first = false;
      for (const xml::El& r : para.children)
        if (r.name == "r")
          if (const xml::El* t = r.child("t")) s.text += t->text;
    }
    // text_format returns a fresh format that knows nothing of the line, so the flag is carried
    // across the assignment.
    bool no_line = s.format.no_line;
    s.format = text_format(*body);
    s.format.no_line = no_line;
  }
  return s;
}

// Serves a single read_drawing call and only borrows what it refers to. Methods return an error
// only when reading the package fails; an object that cannot be kept is skipped or counted, and
// the result is still ok.
struct Reader {
  read::Ctx& ctx;
  sheet::Sheet& sheet;
  const std::vector<package::Rel>& rels;
  // Collects losses from kept pictures and shapes over the whole drawing, to be reported once at
  // the end. Charts report theirs one by one in frame.
  DroppedObjects unkept = {};

  // The file's worksheets by name, where the read knows them.
  const chart::FileSheets* file_sheets() const {
    return ctx.file_sheets ? &*ctx.file_sheets : nullptr;
  }

  // An extended chart's ranges as the workbook's hidden chart names give them; a range whose
  // cells cannot be followed then takes the points its part cached, as Excel draws it. Gives
  // how many links to cells that loses (cells lost, #REF!, are held as Excel holds them).
  std::uint64_t follow_chart_names(features::Chart& chart,
                                   const std::vector<chartex::CachedSeries>& cached) {
    std::uint64_t held = 0;
    // The name has to be replaced first, since the test for followable cells is made on the range
    // it stands for. Without cached points the text stays as it is. A range with #REF! takes the
    // points too but is not counted, as its cells were already lost.
    const auto follow = [&](std::string& text, const std::optional<std::string>& points) {
      if (const auto it = ctx.chart_names.find(plv_base::ascii::lower(text));
          it != ctx.chart_names.end())
        text = it->second;
      if (!points || !chart::unfollowable(text, file_sheets())) return;
      if (text.find("#REF!") == std::string::npos) ++held;
      text = *points;
    };
    // Cached points are matched to series by position. A series past the end of the cached list
    // still has its names replaced, but has no points to fall back on.
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
      features::Series& s = chart.series[i];
      const chartex::CachedSeries none;
      const chartex::CachedSeries& c = i < cached.size() ? cached[i] : none;
      follow(s.values, c.values);
      if (s.categories) follow(*s.categories, c.categories);
      if (s.name) follow(*s.name, c.name);
    }
    return held;
  }

  // Finds the chart part behind a graphic frame, reads it with the reader its kind calls for, and
  // adds it to the sheet with its anchor and id. A frame without graphic data, or whose
  // relationship is unknown, is passed over without a warning.
  Status frame(const xml::El& el, const Anchor& anchor) {
    const xml::El* data = path(&el, {"graphic", "graphicData"});
    if (!data) return ok_status();
    const std::string* uri = data->attr("uri");
    std::string_view kind = uri ? std::string_view(*uri) : std::string_view();
    const xml::El* chart = data->child("chart");
    const std::string* id = chart ? chart->attr("id") : nullptr;
    // Without a chart id there is no part to follow, so the uri alone decides the message. Slicers
    // and timeslicers stay silent here because they are counted elsewhere.
    if (!id) {
      if (kind.find("chartex") != kind.npos || kind.find("chartEx") != kind.npos) {
        ctx.report.warn(kWarnChartEx);
        ctx.dropped.charts += 1;
      } else if (!kind.ends_with("/slicer") && !kind.ends_with("/timeslicer")) {
        ctx.report.warn(kWarnEmbedded);
        ctx.dropped.other_drawing += 1;
      }
      return ok_status();
    }
    const package::Rel* rel = rel_with(rels, *id);
    if (!rel) return ok_status();
    // Two levels of result: an error ends the read, while an empty value means there is no part
    // and leaves chart_record empty, to be handled like an unsupported plot.
    auto tree = ctx.optional_xml(rel->target);
    if (!tree) return tree.error();
    std::optional<features::Chart> chart_record;
    if (tree->has_value())
      chart_record = kind.find("chartex") != kind.npos ? chartex::read_chartex(**tree)
                                                       : chart::read_chart(**tree, file_sheets());
    if (!chart_record) {
      ctx.report.warn("chart " + rel->target + " has no supported plot and was skipped");
      ctx.dropped.charts += 1;
      return ok_status();
    }
    // What a kept chart shows beyond its record, named here as the save names it later.
    const auto name_unkept = [&](const DroppedObjects& unkept) {
      if (!unkept.any()) return;
      ctx.report.warn(read::chart_left_out(rel->target, unkept));
      ctx.dropped += unkept;
    };
    // The surplus is cut before the chart names are followed, so links of series that are dropped
    // anyway do not count as lost a second time.
    if (chart_record->series.size() > chart::kMaxChartSeries) {
      const std::size_t past = chart_record->series.size() - chart::kMaxChartSeries;
      chart_record->series.resize(chart::kMaxChartSeries);
      ctx.report.warn("chart " + rel->target + ": " + std::to_string(past) + " series past the " +
                      std::to_string(chart::kMaxChartSeries) + " a chart holds " +
                      (past == 1 ? "was" : "were") + " left out");
      ctx.dropped.chart_series += past;
    }
    if (kind.find("chartex") != kind.npos) {
      DroppedObjects unkept = chartex::unkept_elements(**tree);
      // This call also changes the record, replacing names with ranges or cached points; the links
      // it gives up join the other losses of this chart in one warning.
      unkept.chart_held_ranges += follow_chart_names(*chart_record, chartex::cached_points(**tree));
      name_unkept(unkept);
    } else {
      // Series that never reached the record are counted apart from those cut off above.
      if (const std::size_t unread = chart::unread_series(**tree); unread != 0) {
        ctx.report.warn("chart " + rel->target + ": " + std::to_string(unread) +
                        " series of a kind Cellwright does not draw " +
                        (unread == 1 ? "was" : "were") + " left out");
        ctx.dropped.chart_series += unread;
      }
      DroppedObjects unkept = chart::unkept_elements(**tree, ctx.theme, file_sheets());
      // Plotting the cells of hidden rows and columns loses data only where a series crosses
      // such a line, which is known once every sheet the series refer to is read.
      if (unkept.chart_hidden_cells != 0)
        ctx.hidden_cells_charts.push_back(
            {rel->target, sheet.name, sheet.charts.size(), unkept, ctx.report.warnings().size()});
      else
        name_unkept(unkept);
    }
    chart_record->anchor = anchor;
    // The id is taken only here, once the chart is certain to be kept; skipped frames use none.
    chart_record->id = take_id(ctx);
    sheet.charts.push_back(std::move(*chart_record));
    return ok_status();
  }

  // Keeps an embedded picture with its bytes, alternative text and type. Both a linked and a
  // missing picture are warned about and counted, while a failure to read the package is returned.
  Status picture(const xml::El& el, const Anchor& anchor) {
    const xml::El* blip = path(&el, {"blipFill", "blip"});
    if (!blip) return ok_status();
    const std::string* embed = blip->attr("embed");
    if (!embed) return ok_status();
    const package::Rel* rel = nullptr;
    // External relationships do not match even when the id does, so a picture stored outside the
    // workbook ends in the linked warning.
    for (const package::Rel& r : rels)
      if (r.id == *embed && !r.external) {
        rel = &r;
        break;
      }
    if (!rel) {
      ctx.report.warn(kWarnLinked);
      ctx.dropped.pictures += 1;
      return ok_status();
    }
    auto bytes = ctx.package.read_limited(rel->target, package::kMaxPartBytes);
    if (!bytes) return bytes.error();
    // An empty value means that the part does not exist, which costs this one picture and not the
    // whole drawing.
    if (!bytes->has_value()) {
      ctx.report.warn("missing picture " + rel->target);
      ctx.dropped.pictures += 1;
      return ok_status();
    }
    features::Image img;
    // The bytes are moved, not copied, into a shared read-only buffer, so copies of the image can
    // share them.
    img.data = std::make_shared<const std::vector<std::uint8_t>>(std::move(**bytes));
    if (const xml::El* c = path(&el, {"nvPicPr", "cNvPr"}))
      if (const std::string* d = c->attr("descr")) img.alt = *d;
    img.mime = mime_of_part(rel->target);
    img.anchor = anchor;
    img.id = take_id(ctx);
    sheet.images.push_back(std::move(img));
    // Counted only now that the picture is kept; one that was skipped is already in ctx.dropped.
    count_unkept(el, "nvPicPr", true);
    return ok_status();
  }

  // What a kept picture or shape shows that its record cannot hold, and a save does not write
  // again: a turn or flip of its frame, a crop of a picture, a link followed on a click.
  void count_unkept(const xml::El& el, std::string_view props, bool picture) {
    const xml::El* frame = path(&el, {"spPr", "xfrm"});
    // rot counts 60000ths of a degree, so 21600000 is a full circle and leaves the object as it
    // was, while 5400000 is a quarter turn and counts.
    const auto rot = frame ? frame->attr_i64("rot") : std::nullopt;
    bool turned = frame && ((rot && *rot % 21600000 != 0) || frame->attr_bool("flipH") == true ||
                            frame->attr_bool("flipV") == true);
    // Only pictures have a crop to check; a side of 0 cuts nothing off.
    if (const xml::El* crop = picture ? path(&el, {"blipFill", "srcRect"}) : nullptr)
      for (const char* side : {"l", "t", "r", "b"})
        if (const auto v = crop->attr_i64(side); v && *v != 0) turned = true;
    // Turn, flip and crop share one flag, so an object with all three still counts once.
    if (turned) ++unkept.object_turns;
    if (path(&el, {props, "cNvPr", "hlinkClick"})) ++unkept.object_links;
    // An empty macro attribute is ordinary markup, which ink::write produces as well, and is no
    // loss.
    if (const std::string* macro = el.attr("macro"); macro && !macro->empty())
      ++unkept.object_macros;
  }

  void shape(const xml::El& el, const Anchor& anchor) {
    const xml::El* sp = el.child("spPr");
    if (!sp) return;
    features::Shape s;
    // The strict ink test goes first, because shape_of accepts anything and would make a rectangle
    // of a pen stroke. Connectors reach ink::read too, which refuses them by name.
    if (auto inked = ink::read(el, anchor))
      s = std::move(*inked);
    else
      s = shape_of(el, *sp);
    s.anchor = anchor;
    s.id = take_id(ctx);
    sheet.shapes.push_back(std::move(s));
    // Connectors keep their name and link under a properties element of their own, so the right
    // one has to be passed.
    count_unkept(el, el.name == "cxnSp" ? "nvCxnSpPr" : "nvSpPr", false);
  }

  // Sends each child of an anchor to its reader by element name. Names not listed, such as the
  // markers that objects_of passes on, fall through without effect. Only frames and pictures read
  // further parts, so only they can fail.
  Status object(const xml::El& el, const Anchor& anchor) {
    if (el.name == "graphicFrame") return frame(el, anchor);
    if (el.name == "pic") return picture(el, anchor);
    if (el.name == "sp" || el.name == "cxnSp") {
      shape(el, anchor);
    } else if (el.name == "grpSp") {
      ctx.report.warn(kWarnGroup);
      ctx.dropped.shapes += 1;
    } else if (el.name == "contentPart") {
      ctx.report.warn(kWarnInk);
      ctx.dropped.ink_drawings += 1;
    }
    return ok_status();
  }
};

}  // namespace

// The result lies between 0 and kMaxPixels: a negative offset or size becomes 0, and a huge one
// stops at the limit.
float px_from_emu(std::int64_t emu) {
  double v = std::clamp(double(emu) / kEmuPerPixel, -kMaxPixels, kMaxPixels);
  return static_cast<float>(std::max(v, 0.0));
}

// A missing attribute and a text that is not a whole number both give 0.
float px_from_emu_text(const std::string* text) {
  if (!text) return 0;
  return px_from_emu(xml::parse_i64(*text).value_or(0));
}

// Halves round away from zero: a product of 2.5 gives 3 and -2.5 gives -3.
std::int64_t round_emu(double v, double unit) {
  double x = v * unit;
  // NaN passes neither limit test below, and casting it to an integer is undefined, so it is
  // caught first.
  if (std::isnan(x)) return 0;
  // 2^63 is exact as a double; anything at or past it saturates.
  constexpr double kLimit = 9223372036854775807.0;
  if (x >= kLimit) return INT64_MAX;
  if (x <= -kLimit) return INT64_MIN;
  return static_cast<std::int64_t>(std::round(x));
}

// Row and column are held inside the sheet, so the cell built from them exists: row -3 becomes 0
// and a row past the end becomes the last one. Missing parts count as 0.
Marker marker(const xml::El& el) {
  Marker m;
  m.row = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(marker_num(el, "row"), 0, kSheetRows - 1));
  m.col = static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(marker_num(el, "col"), 0, kSheetCols - 1));
  m.col_off = px_from_emu(marker_num(el, "colOff"));
  m.row_off = px_from_emu(marker_num(el, "rowOff"));
  return m;
}

// Width first, then height. A missing element gives size 0 on both sides.
std::pair<float, float> ext_px(const xml::El* el) {
  if (!el) return {0.0f, 0.0f};
  return {px_from_emu_text(el->attr("cx")), px_from_emu_text(el->attr("cy"))};
}

// Tries RGB, system and theme colours in that order. Once an RGB or system colour has its
// attribute, that value decides, even if it cannot be parsed. Adjustments nested in a colour, such
// as alpha or a tint, are not read.
std::optional<Color> dml_color(const xml::El* fill) {
  if (!fill) return std::nullopt;
  if (const xml::El* c = fill->child("srgbClr")) {
    const std::string* v = c->attr("val");
    if (v) return Color::from_hex(*v);
  }
  // The system colour is taken as the RGB value last stored with it, not looked up on this
  // machine.
  if (const xml::El* c = fill->child("sysClr")) {
    const std::string* v = c->attr("lastClr");
    if (v) return Color::from_hex(*v);
  }
  if (const xml::El* c = fill->child("schemeClr")) {
    const std::string* v = c->attr("val");
    if (!v) return std::nullopt;
    // Light comes before dark in the indexes, and the bg and tx names share them with lt and dk:
    // bg1 and lt1 are both 0, tx1 and dk1 both 1. A name outside the table gives no colour.
    static constexpr std::pair<std::string_view, std::uint8_t> kScheme[] = {
        {"bg1", 0},     {"lt1", 0},     {"tx1", 1},     {"dk1", 1},
        {"bg2", 2},     {"lt2", 2},     {"tx2", 3},     {"dk2", 3},
        {"accent1", 4}, {"accent2", 5}, {"accent3", 6}, {"accent4", 7},
        {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11}};
    for (const auto& [name, index] : kScheme)
      if (*v == name) return Color::theme(index, 0);
  }
  return std::nullopt;
}

// Goes by the name alone, not by the bytes: "image1.PNG" gives image/png. A name without a dot is
// compared whole, and an unknown ending gives the general binary type.
std::string mime_of_part(std::string_view part) {
  std::size_t dot = part.rfind('.');
  std::string ext = plv_base::ascii::lower(dot == part.npos ? part : part.substr(dot + 1));
  static constexpr std::pair<std::string_view, std::string_view> kMimes[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},  {"jpe", "image/jpeg"},
      {"jpeg", "image/jpeg"}, {"gif", "image/gif"},   {"bmp", "image/bmp"},
      {"tif", "image/tiff"},  {"tiff", "image/tiff"}, {"svg", "image/svg+xml"},
      {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}, {"webp", "image/webp"}};
  for (const auto& [e, m] : kMimes)
    if (ext == e) return std::string(m);
  return "application/octet-stream";
}

// Reads one drawing part in two passes: first it gathers the anchors, then it places each one and
// hands its objects to Reader. A missing part is an empty drawing, not an error. The sheet's
// columns and rows have to be read before this call, as anchor_of measures with them.
Status read_drawing(read::Ctx& ctx, std::string_view part, sheet::Sheet& sheet) {
  auto tree = ctx.optional_xml(part);
  if (!tree) return tree.error();
  if (!tree->has_value()) return ok_status();
  auto rels = ctx.package.rels(part);
  if (!rels) return rels.error();
  Reader r{ctx, sheet, *rels};
  // These point into tree, which stays alive and unchanged until the function returns.
  std::vector<const xml::El*> anchors;
  for (const xml::El& a : (*tree)->children) {
    if (a.name != "AlternateContent") {
      anchors.push_back(&a);
      continue;
    }
    // Excel wraps the anchor of pen strokes in a compatibility block of its own; other blocks
    // (slicers, which are counted where their parts are read) are passed over as before.
    if (const xml::El* choice = a.child("Choice"))
      for (const xml::El& c : choice->children)
        if (c.child("contentPart")) anchors.push_back(&c);
  }
  std::vector<const xml::El*> objects;
  for (const xml::El* ap : anchors) {
    const xml::El& a = *ap;
    if (a.name != "twoCellAnchor" && a.name != "oneCellAnchor" && a.name != "absoluteAnchor")
      continue;
    // Computed once and shared by the objects of this anchor. An anchor that cannot be placed is
    // skipped together with its contents.
    auto anchor = anchor_of(a, sheet);
    if (!anchor) continue;
    objects.clear();
    objects_of(a, objects);
    // The first error ends the read. Objects added so far stay in the sheet, and the summary below
    // is not reached.
    for (const xml::El* o : objects)
      if (Status s = r.object(*o, *anchor); !s) return s;
  }
  // One warning sums up the whole drawing, and the tally joins ctx.dropped only here, so adding it
  // per object as well would count it twice.
  if (r.unkept.any()) {
    ctx.report.warn("drawing " + std::string(part) + ": " + r.unkept.describe() + " " +
                    (r.unkept.count() == 1 ? "was" : "were") + " left out");
    ctx.dropped += r.unkept;
  }
  return ok_status();
}

}  // namespace cellwright_xlsx::drawing
