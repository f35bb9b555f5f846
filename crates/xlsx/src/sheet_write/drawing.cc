// The sheet's drawing part: pictures, charts and shapes gathered into one drawing, with the
// media and chart parts it refers to.

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "internal.h"

namespace cellwright_xlsx::sheet_write::detail {

using namespace cellwright_model;
using cellwright_model::sheet::DrawnObject;

namespace {

// Builds one drawing part for a sheet from its pictures, charts and shapes and returns the element
// that points to it. Pictures and charts first get their own parts and a relationship in the
// drawing's list; shapes need neither. The collected objects are then sorted into the sheet's
// drawing order and handed to the object writers. Part numbers and the table of media already
// stored live in `out`, so equal pictures can share a part beyond one drawing.
bool extended(features::ChartKind k) {
  using features::ChartKind;
  return k == ChartKind::Histogram || k == ChartKind::Waterfall || k == ChartKind::Funnel ||
         k == ChartKind::Treemap || k == ChartKind::Sunburst || k == ChartKind::BoxWhisker;
}

}  // namespace

std::string drawing(const workbook::Workbook& wb, std::size_t index, const sheet::Sheet& sh,
                    write::Rels& rels, write::Out& out, const write::ObjectWriters& objects) {
  if (!objects.draws()) return {};
  const bool charts = objects.writes_charts() && !sh.charts.empty();
  // A picture without bytes can't be written, so it doesn't count towards needing a drawing.
  const bool pictures = std::any_of(sh.images.begin(), sh.images.end(),
                                    [](const features::Image& i) { return !i.data.empty(); });
  if (!pictures && !charts && sh.shapes.empty()) return {};
  // Numbered only after the early returns, so a sheet with nothing to draw uses up no number.
  std::string d = std::to_string(++out.counters.drawings);
  write::Rels drels;
  std::vector<write::DrawingObject> list;
  std::unordered_map<std::string, std::string> rel_of;  // media target -> its id here
  for (const auto& img : sh.images) {
    if (img.data.empty()) continue;
    const std::vector<std::uint8_t>& bytes = img.data.get();
    // The hash just narrows the search. Different pictures may share one, which is why each entry
    // keeps a list and the bytes are compared below.
    const std::size_t hash = std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    auto& same_hash = out.media[hash];
    const std::string* target = nullptr;
    // The address is compared first, which spares a full comparison when the same data comes round
    // again.
    for (const auto& [seen, t] : same_hash)
      if (seen == &bytes || *seen == bytes) {
        target = &t;
        break;
      }
    if (!target) {
      std::string k = std::to_string(++out.counters.pictures);
      std::string ext = objects.image_ext(img.mime, bytes);
      out.default_type(ext, objects.image_content_type(ext));
      out.part("xl/media/image" + k + "." + ext, std::nullopt,
               std::string(bytes.begin(), bytes.end()));
      // The table keeps the address of the bytes, not a copy, so the picture data must stay in
      // place as long as `out.media` is searched.
      same_hash.emplace_back(&bytes, "../media/image" + k + "." + ext);
      target = &same_hash.back().second;
    }
    write::DrawingObject o;
    o.kind = write::ObjectKind::Picture;
    o.image = &img;
    // A picture used twice in the drawing gives two objects but one relationship, since both find
    // the same target here.
    auto [it, added] = rel_of.try_emplace(*target);
    if (added) it->second = drels.add("image", *target);
    o.rel_id = it->second;
    list.push_back(o);
  }
  for (const auto& ch : sh.charts) {
    if (!charts) break;
    // Both chart forms draw on this counter, so chart1.xml may be followed by chartEx2.xml.
    std::string c = std::to_string(++out.counters.charts);
    write::DrawingObject o;
    o.kind = write::ObjectKind::Chart;
    o.chart = &ch;
    // These kinds go in a chartEx part, which comes with style and color parts and a relationship
    // list of its own naming them.
    if (extended(ch.kind)) {
      out.part("xl/charts/chartEx" + c + ".xml", "application/vnd.ms-office.chartex+xml",
               objects.write_chartex(wb, index, ch, out));
      out.part("xl/charts/style" + c + ".xml", "application/vnd.ms-office.chartstyle+xml",
               objects.chartex_style_xml());
      out.part("xl/charts/colors" + c + ".xml", "application/vnd.ms-office.chartcolorstyle+xml",
               objects.chartex_colors_xml());
      write::Rels crels;
      crels.add_uri("http://schemas.microsoft.com/office/2011/relationships/chartStyle",
                    "style" + c + ".xml");
      crels.add_uri("http://schemas.microsoft.com/office/2011/relationships/chartColorStyle",
                    "colors" + c + ".xml");
      out.part("xl/charts/_rels/chartEx" + c + ".xml.rels", std::nullopt, crels.xml());
      o.rel_id = drels.add_uri("http://schemas.microsoft.com/office/2014/relationships/chartEx",
                               "../charts/chartEx" + c + ".xml");
    } else {
      out.part("xl/charts/chart" + c + ".xml",
               "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
               objects.write_chart(wb, index, ch));
      o.rel_id = drels.add("chart", "../charts/chart" + c + ".xml");
    }
    list.push_back(o);
  }
  for (const auto& shape : sh.shapes) {
    write::DrawingObject o;
    o.kind = write::ObjectKind::Shape;
    o.shape = &shape;
    list.push_back(o);
  }
  // The drawing part lists its anchors back to front, so the objects go in the sheet's
  // drawing order, whatever their kinds; the parts they refer to keep the numbers given above.
  {
    using sheet::ObjectKind;
    // Objects are matched by address: the list entries point at the same elements of the sheet's
    // vectors that the drawing order names by index. The vectors must not change in between.
    std::unordered_map<const void*, std::size_t> rank;
    const auto order = sh.drawing_order();
    for (std::size_t i = 0; i < order.size(); ++i) {
      const DrawnObject& d = order[i];
      const void* at = d.kind == ObjectKind::Shape   ? static_cast<const void*>(&sh.shapes[d.index])
                       : d.kind == ObjectKind::Image ? static_cast<const void*>(&sh.images[d.index])
                       : d.kind == ObjectKind::Chart ? static_cast<const void*>(&sh.charts[d.index])
                                                     : nullptr;
      if (at) rank.emplace(at, i);
    }
    const auto rank_of = [&](const write::DrawingObject& o) {
      const void* at = o.image   ? static_cast<const void*>(o.image)
                       : o.chart ? static_cast<const void*>(o.chart)
                                 : static_cast<const void*>(o.shape);
      const auto it = rank.find(at);
      // An object the drawing order doesn't name goes behind all the named ones. The stable sort
      // keeps such objects as they were collected: pictures, charts, shapes.
      return it != rank.end() ? it->second : order.size();
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](const write::DrawingObject& a, const write::DrawingObject& b) {
                       return rank_of(a) < rank_of(b);
                     });
  }
  out.part("xl/drawings/drawing" + d + ".xml",
           "application/vnd.openxmlformats-officedocument.drawing+xml",
           objects.write_drawing(sh, wb.theme, list));
  // A drawing of shapes alone refers to no other part, so it gets no relationship file.
  if (!drels.empty())
    out.part("xl/drawings/_rels/drawing" + d + ".xml.rels", std::nullopt, drels.xml());
  // This relationship belongs to the sheet's list, unlike those in `drels`, which start from the
  // drawing.
  return "<drawing r:id=\"" + rels.add("drawing", "../drawings/drawing" + d + ".xml") + "\"/>";
}

}  // namespace cellwright_xlsx::sheet_write::detail
