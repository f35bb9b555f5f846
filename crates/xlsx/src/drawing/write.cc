// Writing a drawing part from fixed templates. Every object is written as a two-cell anchor,
// whatever its anchor mode, with the mode carried by "editAs".

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cellwright_model/line_index.h"
#include "cellwright_xlsx/drawing.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::drawing {

using namespace cellwright_model;
using features::Anchor;
using features::AnchorMode;
using features::ChartKind;
using features::ShapeKind;

namespace {

// Pixel scale is what round_emu applies when it gets one argument. Font sizes and line widths are
// not in pixels, so text_body passes its own scale as a second argument instead of coming through
// here.
std::string emu(double px) { return std::to_string(round_emu(px)); }

// Offsets and sizes as pixels within what a reader takes back: NaN and negatives become 0,
// anything past the bound (infinity included) the bound.
double nonneg(float v) {
  // This test has to come before the clamp: every comparison with NaN is false, so std::clamp
  // would hand the NaN back unchanged and it would reach the rounding to an integer.
  if (std::isnan(v)) return 0.0;
  // The clamp works in double, so the sums anchor_open makes from these values are not rounded to
  // float on the way.
  return std::clamp<double>(v, 0.0, kMaxPixels);
}

// Picks the kinds that chart() wraps in an AlternateContent block. A kind not listed here is
// written as a plain c:chart reference, so a new kind of the extended sort must be added here too.
bool extended(ChartKind k) {
  return k == ChartKind::Histogram || k == ChartKind::Waterfall || k == ChartKind::Funnel ||
         k == ChartKind::Treemap || k == ChartKind::Sunburst || k == ChartKind::BoxWhisker;
}

std::string picture(const features::Image& img, std::size_t i, const std::string& rel) {
  // The id comes from the object's place in the whole drawing, not from a count of pictures.
  // Pictures, charts, shapes and ink all use i + 2, so no two objects of one drawing share an id:
  // the object at index 0 has id 2 and is called "Picture 1".
  std::string id = std::to_string(i + 2), n = std::to_string(i + 1);
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + id + "\" name=\"Picture " + n + "\" descr=\"" +
         xml::esc_attr(img.alt) +
         "\"/><xdr:cNvPicPr><a:picLocks "
         "noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill>"
         "<a:blip r:embed=\"" +
         xml::esc_attr(rel) + "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>" +
         xfrm(img.anchor, "a:xfrm") +
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>";
}

std::string chart(const features::Chart& ch, std::size_t i, const std::string& rel) {
  std::string id = std::to_string(i + 2), n = std::to_string(i + 1);
  // Both forms of chart start with this same frame. It stops right after the transform, so each
  // branch below adds its own graphic element and closes the frame itself.
  std::string frame_open = "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" +
                           id + "\" name=\"Chart " + n +
                           "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>" +
                           xfrm(ch.anchor, "xdr:xfrm");
  if (!extended(ch.kind))
    return frame_open +
           "<a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
           "<c:chart r:id=\"" +
           xml::esc_attr(rel) + "\"/></a:graphicData></a:graphic></xdr:graphicFrame>";
  // "Requires" names a namespace prefix, not an address, so the Choice element must declare the
  // very prefix it requires. That is why p is used both in the xmlns declaration and in the
  // attribute, with u as the namespace for it.
  bool funnel = ch.kind == ChartKind::Funnel;
  std::string p = funnel ? "cx2" : "cx1";
  std::string u = funnel ? "http://schemas.microsoft.com/office/drawing/2015/10/21/chartex"
                         : "http://schemas.microsoft.com/office/drawing/2015/9/8/chartex";
  // A reader that knows the required namespace takes the Choice with the chart. Another one takes
  // the Fallback, a plain rectangle of the same size with a message in it, so the object still
  // holds its place on the sheet.
  return "<mc:AlternateContent "
         "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
         "<mc:Choice xmlns:" +
         p + "=\"" + u + "\" Requires=\"" + p + "\">" + frame_open +
         "<a:graphic><a:graphicData "
         "uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
         "<cx:chart xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"" +
         xml::esc_attr(rel) +
         "\"/></a:graphicData></a:graphic></xdr:graphicFrame></mc:Choice><mc:Fallback><xdr:sp "
         "macro=\"\" "
         "textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"0\" name=\"\"/><xdr:cNvSpPr><a:spLocks "
         "noTextEdit=\"1\"/>"
         "</xdr:cNvSpPr></xdr:nvSpPr><xdr:spPr>" +
         xfrm(ch.anchor, "a:xfrm") +
         "<a:prstGeom "
         "prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/>"
         "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>This chart type can't be shown by this "
         "application.</a:t>"
         "</a:r></a:p></xdr:txBody></xdr:sp></mc:Fallback></mc:AlternateContent>";
}

// Builds the formatting once and repeats it for each line of text. P holds the paragraph
// properties, A the attributes of the run properties and C their child elements. They stay apart
// because an attribute has to go inside the opening tag and a child after it.
std::string text_body(const features::Shape& s, const style::Theme& theme) {
  const features::ShapeFormat& f = s.format;
  std::string anchor;
  // An anchor set on the shape wins. Without one a text box is pinned to the top, while any other
  // shape gets no attribute and is left to the reader's default.
  if (f.anchor) {
    anchor = *f.anchor == features::ShapeTextAnchor::Top      ? " anchor=\"t\""
             : *f.anchor == features::ShapeTextAnchor::Middle ? " anchor=\"ctr\""
                                                              : " anchor=\"b\"";
  } else if (s.kind == ShapeKind::TextBox) {
    anchor = " anchor=\"t\"";
  }
  std::string b = "<xdr:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\"" + anchor + "/><a:lstStyle/>";
  std::string pa;
  if (f.align)
    pa = *f.align == features::ShapeTextAlign::Left     ? " algn=\"l\""
         : *f.align == features::ShapeTextAlign::Center ? " algn=\"ctr\""
                                                        : " algn=\"r\"";
  if (f.rtl) pa += " rtl=\"1\"";
  std::string P = pa.empty() ? std::string() : "<a:pPr" + pa + "/>";
  std::string A;
  // Sizes are written in hundredths of a point, so 11 becomes sz="1100". The clamp keeps the
  // result between 100 and 400000, and a size that is not finite is left out altogether.
  if (f.font_size && std::isfinite(*f.font_size))
    A +=
        " sz=\"" + std::to_string(round_emu(std::clamp<double>(*f.font_size, 1, 4000), 100)) + "\"";
  if (f.bold) A += " b=\"1\"";
  if (f.italic) A += " i=\"1\"";
  // The children are added in the order the schema sets for run properties: outline, fill, then
  // font. Moving one of these blocks would make the XML invalid.
  std::string C;
  if (f.text_outline)
    if (auto c = srgb(f.text_outline->first, theme)) {
      // A width that is not finite counts as 0 here, so the outline is still written with its
      // colour. Other widths are held to between 0 and 100 points.
      double w = std::isfinite(f.text_outline->second)
                     ? std::clamp<double>(f.text_outline->second, 0, 100)
                     : 0;
      C += "<a:ln w=\"" + std::to_string(round_emu(w, kEmuPerPoint)) + "\"><a:solidFill>" + *c +
           "</a:solidFill></a:ln>";
    }
  if (f.text_color)
    if (auto c = srgb(*f.text_color, theme)) C += "<a:solidFill>" + *c + "</a:solidFill>";
  if (f.font) C += "<a:latin typeface=\"" + xml::esc_attr(*f.font) + "\"/>";
  std::string_view text = s.text;
  // Each newline ends a paragraph, and the loop stops only after the piece that has no newline
  // behind it. So "a\n\nb" gives three paragraphs, the middle one empty, and "a\n" gives two. At
  // least one paragraph is written whatever the text is.
  for (std::size_t start = 0;;) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == text.npos ? text.npos : nl - start);
    // An empty line has no run to carry the formatting, so the size, bold and italic attributes go
    // on the end-of-paragraph mark.
    if (line.empty())
      b += "<a:p>" + P + "<a:endParaRPr lang=\"en-US\"" + A + "/></a:p>";
    else if (C.empty())
      b += "<a:p>" + P + "<a:r><a:rPr lang=\"en-US\"" + A + "/><a:t>" + xml::esc(line) +
           "</a:t></a:r></a:p>";
    else
      b += "<a:p>" + P + "<a:r><a:rPr lang=\"en-US\"" + A + ">" + C + "</a:rPr><a:t>" +
           xml::esc(line) + "</a:t></a:r></a:p>";
    if (nl == text.npos) break;
    start = nl + 1;
  }
  return b + "</xdr:txBody>";
}

std::string shape(const features::Shape& s, std::size_t i, const style::Theme& theme) {
  // The ink writer may return nothing. The shape is then written below like the others, and as Ink
  // has no case in the switch it becomes a plain rectangle.
  if (s.kind == ShapeKind::Ink)
    if (auto inked = ink::write(s, theme, i + 2)) return *inked;
  const char* prst = "rect";
  const char* mark = "";
  switch (s.kind) {
    case ShapeKind::RoundedRectangle:
      prst = "roundRect";
      break;
    case ShapeKind::Ellipse:
      prst = "ellipse";
      break;
    case ShapeKind::Triangle:
      prst = "triangle";
      break;
    // A line and an arrow share one preset. What makes the arrow is the tailEnd element added to
    // its outline further down.
    case ShapeKind::Line:
    case ShapeKind::Arrow:
      prst = "line";
      break;
    case ShapeKind::TextBox:
      mark = " txBox=\"1\"";
      break;
    default:
      break;
  }
  std::string out = "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" +
                    std::to_string(i + 2) + "\" name=\"Shape " + std::to_string(i + 1) +
                    "\"/><xdr:cNvSpPr" + mark + "/></xdr:nvSpPr><xdr:spPr>" +
                    xfrm(s.anchor, "a:xfrm") + "<a:prstGeom prst=\"" + prst +
                    "\"><a:avLst/></a:prstGeom>";
  if (auto c = srgb(s.fill, theme)) out += "<a:solidFill>" + *c + "</a:solidFill>";
  const bool arrow = s.kind == ShapeKind::Arrow;
  // no_line is tested first, so it overrides a line colour, and it also leaves an arrow without
  // its head.
  if (s.format.no_line) {
    out += "<a:ln><a:noFill/></a:ln>";
  } else if (auto c = srgb(s.line, theme)) {
    // The width is in EMU: 914400 to the inch over 96 pixels to the inch makes 9525, one pixel.
    out += "<a:ln w=\"9525\"><a:solidFill>" + *c + "</a:solidFill>";
    if (arrow) out += "<a:tailEnd type=\"triangle\"/>";
    out += "</a:ln>";
  } else if (arrow) {
    // The arrowhead can only be written inside an outline element, so an arrow whose line colour
    // does not resolve gets a black one. Other shapes get no outline element in that case.
    out +=
        "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:tailEnd "
        "type=\"triangle\"/></a:ln>";
  }
  out += "</xdr:spPr>";
  if (!s.text.empty()) out += text_body(s, theme);
  return out + "</xdr:sp>";
}

}  // namespace

// Gives nothing when the colour does not resolve under the theme, and the callers then leave out
// the fill or outline built on it. Red 255, green 128 and blue 0 give "FF8000"; the buffer holds
// six digits and the terminator.
std::optional<std::string> srgb(const style::Color& colour, const style::Theme& theme) {
  auto c = colour.resolve(theme);
  if (!c) return std::nullopt;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", c->r, c->g, c->b);
  return "<a:srgbClr val=\"" + std::string(buf) + "\"/>";
}

// The offset is 0 because the position is carried by the anchor's markers; only the size is
// repeated here. The caller names the tag, since a graphic frame needs xdr:xfrm where shapes and
// pictures need a:xfrm.
std::string xfrm(const Anchor& a, std::string_view tag) {
  std::string t(tag);
  return "<" + t + "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + emu(nonneg(a.width)) + "\" cy=\"" +
         emu(nonneg(a.height)) + "\"/></" + t + ">";
}

// Returns the opening text, with both markers in it, and the closing tag. The caller writes the
// object between the two. The to-marker is worked out from the sheet's column widths and row
// heights, so it depends on the sheet as it stands at the time of writing.
std::pair<std::string, std::string> anchor_open(const sheet::Sheet& sh, const Anchor& a) {
  // The offsets are clamped once, before either marker: a negative offset written as 0 in
  // the from-marker but kept in the to-marker would shrink the object on every save.
  const double dx = nonneg(a.dx), dy = nonneg(a.dy);
  const double w = nonneg(a.width), h = nonneg(a.height);
  // A cell beyond the sheet is brought back to the last column or row, and the far edge is then
  // measured from that cell.
  const std::uint32_t col = std::min(a.cell.col, kSheetCols - 1),
                      row = std::min(a.cell.row, kSheetRows - 1);
  // These are the right and bottom edges in pixels from the sheet's corner. With columns 64 wide,
  // an object in column 1 with dx 10 and width 100 ends at 64 + 10 + 100 = 174. That lies in
  // column 2, which starts at 128, so the offset is 46.
  const double x = sh.col_left(col) + dx + w;
  const double y = sh.row_top(row) + dy + h;
  std::uint32_t tc = sheet::line_at(sh.cols, kSheetCols, x, sh.default_col_width);
  std::uint32_t tr = sheet::line_at(sh.rows, kSheetRows, y, sh.default_row_height);
  double tc_off = std::max(x - sh.col_left(tc), 0.0), tr_off = std::max(y - sh.row_top(tr), 0.0);
  // An object that moves and sizes with its cells over hidden lines ends in the cell it
  // covers with every line shown, where Excel finds it and hides or shrinks it the same way.
  if (a.mode == AnchorMode::MoveAndSize) {
    // Columns and rows are treated apart: hidden columns under the object change only the column
    // of the to-marker, hidden rows only its row.
    const auto across = sheet::cell_bound_span(sh.cols, sh.default_col_width, kSheetCols, col, dx, w);
    if (across.touches_hidden) {
      tc = across.to_line;
      tc_off = std::max(across.to_full_offset, 0.0);
    }
    const auto down = sheet::cell_bound_span(sh.rows, sh.default_row_height, kSheetRows, row, dy, h);
    if (down.touches_hidden) {
      tr = down.to_line;
      tr_off = std::max(down.to_full_offset, 0.0);
    }
  }
  // MoveAndSize gets no attribute, because a two-cell anchor without editAs already means that an
  // object moves and sizes with its cells.
  const char* mode = a.mode == AnchorMode::MoveOnly   ? " editAs=\"oneCell\""
                     : a.mode == AnchorMode::Absolute ? " editAs=\"absolute\""
                                                      : "";
  std::string open = std::string("<xdr:twoCellAnchor") + mode + "><xdr:from><xdr:col>" +
                     std::to_string(col) + "</xdr:col><xdr:colOff>" + emu(dx) +
                     "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
                     emu(dy) + "</xdr:rowOff></xdr:from><xdr:to><xdr:col>" + std::to_string(tc) +
                     "</xdr:col><xdr:colOff>" + emu(tc_off) + "</xdr:colOff><xdr:row>" +
                     std::to_string(tr) + "</xdr:row><xdr:rowOff>" + emu(tr_off) +
                     "</xdr:rowOff></xdr:to>";
  return {std::move(open), "</xdr:twoCellAnchor>"};
}

// Writes the objects in the order given. Each must carry the member its kind names, since the
// switch below reads that member without a test of its own.
std::string write_drawing(const sheet::Sheet& sh, const style::Theme& theme,
                          const std::vector<write::DrawingObject>& objects) {
  // The root declares the prefixes the templates use freely: xdr, a, r and c. The prefixes for
  // extended charts are declared in chart(), on the elements that need them.
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">";
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const write::DrawingObject& o = objects[i];
    const Anchor* a = o.image   ? &o.image->anchor
                      : o.chart ? &o.chart->anchor
                      : o.shape ? &o.shape->anchor
                                : nullptr;
    // An object with no image, chart or shape is passed over but still uses up its index, so the
    // ids of the others keep to their places in the list.
    if (!a) continue;
    auto [open, close] = anchor_open(sh, *a);
    s += open;
    const std::string rel = o.rel_id.value_or(std::string());
    switch (o.kind) {
      case write::ObjectKind::Picture:
        s += picture(*o.image, i, rel);
        break;
      case write::ObjectKind::Chart:
        s += chart(*o.chart, i, rel);
        break;
      case write::ObjectKind::Shape:
        s += shape(*o.shape, i, theme);
        break;
    }
    // The schema wants clientData in every anchor, after the object, even when it is empty.
    s += "<xdr:clientData/>" + close;
  }
  return s + "</xdr:wsDr>";
}

// The declared type decides if it is in the table; otherwise the first bytes of the data do, and
// png is the last resort. A known type is not checked against the data.
std::string image_ext(std::string_view mime, const std::vector<std::uint8_t>& data) {
  const std::string m = plv_base::ascii::lower(mime);
  static constexpr std::pair<std::string_view, std::string_view> kExts[] = {
      {"image/png", "png"},    {"image/jpeg", "jpeg"}, {"image/jpg", "jpeg"},
      {"image/gif", "gif"},    {"image/bmp", "bmp"},   {"image/tiff", "tiff"},
      {"image/webp", "webp"},  {"image/x-emf", "emf"}, {"image/x-wmf", "wmf"},
      {"image/svg+xml", "svg"}};
  for (const auto& [k, e] : kExts)
    if (m == k) return std::string(e);
  // Two bytes are enough to tell a JPEG, while the PNG and GIF tests read four. The size checks
  // keep short or empty data from being read past its end.
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) return "jpeg";
  if (data.size() >= 4) {
    if (data[0] == 0x89 && data[1] == 0x50 && data[2] == 0x4E && data[3] == 0x47) return "png";
    if (data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8') return "gif";
  }
  return "png";
}

// The way back from image_ext. "png" has no row because it is what the fallback returns. An
// extension added to the table there needs a row here too, or its images would be declared as PNG.
// The match is exact, in the lower case image_ext gives.
std::string image_content_type(std::string_view ext) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"gif", "image/gif"},   {"bmp", "image/bmp"},   {"svg", "image/svg+xml"},
      {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}, {"jpeg", "image/jpeg"},
      {"tiff", "image/tiff"}, {"webp", "image/webp"}};
  for (const auto& [e, t] : kTypes)
    if (ext == e) return std::string(t);
  return "image/png";
}

}  // namespace cellwright_xlsx::drawing
