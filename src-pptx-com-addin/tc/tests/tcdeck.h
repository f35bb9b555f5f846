/*
 * Builds test decks in memory, as strings, from the data objects up to the zipped presentation.
 * `SequenceChart::write` adds a chart's objects to a `TcData`, whose `xml()` becomes the
 * `data_xml` of a `TcSlide`; `deck_of` then turns a list of slides into one package.
 * `chart_part_xml` makes the optional native chart that goes into `chart_xml`. Objects refer to
 * each other by numeric id, and the slide's tag refers to the chart by shape name, so both must
 * agree across the pieces. Text and names are pasted in without escaping, so callers must pass
 * text that is already valid XML.
 */
#pragma once
// Slides holding the other add-in's charts, built from what the readers look
// for: the slide's data object (an OLE object whose compound file holds the
// XML stream), the chart's native graphic frame with its chart part, and the
// tagged text shapes. `TcData` writes the data stream's XML object by object.

#include <optional>
#include <string>
#include <vector>

#include "deck.h"
#include "fixtures.h"

namespace tc_deck {

// The slide data: objects under <root>, the chart items listed in the container.
struct TcData {
  int version = 1;
  std::vector<int> items;
  std::string objects;

  // This only lists the id in the container. The object itself must be added with `object`, in any
  // order, because `xml()` puts the container first and all the objects after it.
  TcData& item(int id) {
    items.push_back(id);
    return *this;
  }
  // `body` is raw XML and becomes the element's content, usually joined from the helpers below.
  // Nothing checks that the id is unique.
  TcData& object(const std::string& cls, int id, const std::string& body) {
    objects += "<" + cls + " id=\"" + std::to_string(id) + "\">" + body + "</" + cls + ">";
    return *this;
  }
  std::string xml() const {
    // The container itself takes id 1, so no added object may use it.
    std::string s =
        "<root><version val=\"" + std::to_string(version) + "\"/><CContainerSE id=\"1\"><m_cse>";
    for (int i : items) s += "<elem idref=\"" + std::to_string(i) + "\"/>";
    return s + "</m_cse></CContainerSE>" + objects + "</root>";
  }
};

// Text is stored as the element's content under type 5, whereas a number sits in a `val` attribute
// under type 1.
inline std::string text_value(const std::string& t) {
  return "<m_varval type=\"5\">" + t + "</m_varval>";
}
inline std::string number_value(double v) {
  // `std::to_string` prints six decimals, so 2.5 starts as "2.500000" and is trimmed to "2.5". For
  // 100 the trimming stops at the point, giving "100.", and the next line drops the point; the
  // zeros before it are never touched. Anything past the sixth decimal is lost.
  std::string n = std::to_string(v);
  n.erase(n.find_last_not_of('0') + 1);
  if (n.back() == '.') n.pop_back();
  return "<m_varval type=\"1\" val=\"" + n + "\"/>";
}
// For a field that holds a list: `refs("ocol", {200, 201})` gives an `ocol` element with two
// `elem` children. `ref` below is for a single target and puts the `idref` on the field itself.
inline std::string refs(const std::string& field, const std::vector<int>& ids) {
  std::string s = "<" + field + ">";
  for (int i : ids) s += "<elem idref=\"" + std::to_string(i) + "\"/>";
  return s + "</" + field + ">";
}
inline std::string ref(const std::string& field, int id) {
  return "<" + field + " idref=\"" + std::to_string(id) + "\"/>";
}
inline std::string theme_fill(int index) {
  return "<m_fill><m_bVisible val=\"1\"/><m_col><m_msothmcolidx val=\"" + std::to_string(index) +
         "\"/></m_col></m_fill>";
}

// A category chart: categories × series values (nullopt: an empty cell), the
// kind code and the chart's shape name. Ids: 10 chart, 11 its shape, 12 the
// data table, 100+ series, 200+ columns, 1000+ cells, 5000+ labels.
struct SequenceChart {
  int kind = 0;
  std::vector<std::string> categories;
  std::vector<std::string> series;
  // Must hold a row for each series and an entry for each category, because `write` indexes it
  // without checking. A gap is written as `nullopt`, not by shortening the row.
  std::vector<std::vector<std::optional<double>>> values;  // [series][category]
  std::vector<int> series_theme;                           // theme fill index per series, 0 none
  // Has to match the `chart_shape` of the `TcSlide` that carries this data; both default to the
  // same name.
  std::string chart_shape = "TC-chart";
  std::string extra_chart;  // more fields of the chart object
  bool labels = true;

  // The ids are fixed, so one `TcData` can hold only one chart written this way; a second would
  // repeat every id.
  void write(TcData& d) const {
    d.item(10);
    d.object("CSequenceChartSE", 10,
             "<m_ect val=\"" + std::to_string(kind) + "\"/>" + ref("m_pptseqchart", 11) +
                 ref("m_dtable", 12) +
                 "<m_font><m_nSize val=\"12\"/><m_bstrNameAscii>+mn-lt</m_bstrNameAscii></m_font>" +
                 extra_chart);
    d.object("CPptSeqChart", 11, "<m_bstrShapeName>" + chart_shape + "</m_bstrShapeName>");
    std::vector<int> ser, col;
    // The series and column ids are worked out first because the data table, written next, already
    // refers to them.
    for (std::size_t s = 0; s < series.size(); ++s) ser.push_back(100 + static_cast<int>(s));
    for (std::size_t c = 0; c < categories.size(); ++c) col.push_back(200 + static_cast<int>(c));
    d.object("CDataTable", 12, refs("m_cscdser", ser) + refs("ocol", col));
    for (std::size_t s = 0; s < series.size(); ++s) {
      // `series_theme` may be shorter than `series`; the series left over get 0 and so no fill
      // element.
      const int fill = s < series_theme.size() ? series_theme[s] : 0;
      d.object(
          "CSeries", ser[s],
          "<m_varsrc>" + text_value(series[s]) + "</m_varsrc>" + (fill ? theme_fill(fill) : ""));
    }
    for (std::size_t c = 0; c < categories.size(); ++c) {
      std::vector<int> cells;
      // Category 3 of series 2 gets cell id 1000 + 300 + 2 = 1302 and label id 6302. With 100
      // series the ids would run into the next category, and from 50 categories on the cell ids
      // reach 6000, where the label ids begin.
      for (std::size_t s = 0; s < series.size(); ++s)
        cells.push_back(1000 + static_cast<int>(c * 100 + s));
      // The name `ocol` is used twice: in the data table it lists the columns, and in a column it
      // lists the cells in series order.
      d.object("CColumn", col[c],
               "<m_varsrcCategory>" + text_value(categories[c]) + "</m_varsrcCategory>" +
                   refs("ocol", cells));
      for (std::size_t s = 0; s < series.size(); ++s) {
        const auto v = values[s][c];
        // This tests for presence, not for zero, so a value of 0 is still written. An empty cell
        // is still added as an object, just without a value, so the later cells keep their series
        // position.
        std::string body = v ? "<m_varsrcAbsolute>" + number_value(*v) + "</m_varsrcAbsolute>" : "";
        if (labels) body += ref("m_scdlabel", 5000 + cells[s]);
        d.object("CCell", cells[s], body);
        // Written under the same condition as the reference above, so no cell points to a label
        // that does not exist.
        if (labels) d.object("CTextLabel", 5000 + cells[s], "");
      }
    }
  }
};

// A slide with the data object, the chart's graphic frame (tagged with the
// chart's shape name, with a chart part when one is given) and text shapes.
struct TcSlide {
  explicit TcSlide(std::string data, std::string shape = "TC-chart")
      : data_xml(std::move(data)), chart_shape(std::move(shape)) {}
  std::string data_xml;
  std::string chart_shape = "TC-chart";
  std::string chart_xml;                                   // the native chart part; empty: none
  std::vector<std::pair<std::string, std::string>> texts;  // tag value, text
  std::string prog_id = "TCLayout.ActiveDocument.1";

  // Stores the binary and XML parts in `deck` and returns the shapes and relationships that point
  // to them. `n` keeps part names apart between slides, so it must differ for each one; the
  // relationship ids can repeat because they belong to a single slide.
  tc_deck::Slide slide(Deck& deck, int n) const {
    const std::string k = std::to_string(n);
    tc_deck::Slide s;
    // The second stream makes the reader find the data by its stream name instead of taking
    // whatever is there.
    const auto cfb = tc_fixtures::cfb_of({{"think-cellXML", data_xml}, {"Other", "x"}});
    deck.parts["ppt/embeddings/oleObject" + k + ".bin"] = cfb.bytes;
    s.rels.push_back({"rIdOle", "oleObject", "../embeddings/oleObject" + k + ".bin", ""});
    s.shapes +=
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"think-cell data - do not "
        "delete\"/>"
        "</p:nvGraphicFramePr><a:graphic><a:graphicData><mc:AlternateContent><mc:Choice><p:oleObj "
        "progId=\"" +
        prog_id +
        "\" "
        "r:id=\"rIdOle\"/></mc:Choice></mc:AlternateContent></a:graphicData></a:graphic></"
        "p:graphicFrame>";
    deck.parts["ppt/tags/chart" + k + ".xml"] = tags_xml(chart_shape);
    s.rels.push_back({"rIdTagChart", "tags", "../tags/chart" + k + ".xml", ""});
    s.shapes +=
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"3\" "
        "name=\"Chart\"/><p:nvPr><p:custDataLst>"
        "<p:tags "
        "r:id=\"rIdTagChart\"/></p:custDataLst></p:nvPr></"
        "p:nvGraphicFramePr><a:graphic><a:graphicData>";
    // Without chart XML the tagged frame is still written, only with empty graphic data.
    if (!chart_xml.empty()) {
      deck.parts["ppt/charts/chart" + k + ".xml"] = chart_xml;
      s.rels.push_back({"rIdChart", "chart", "../charts/chart" + k + ".xml", ""});
      s.shapes += "<c:chart r:id=\"rIdChart\"/>";
    }
    s.shapes += "</a:graphicData></a:graphic></p:graphicFrame>";
    // Text shapes are numbered from 10 to stay clear of ids 2 and 3, used by the two frames. The
    // same number names the tag part and its relationship.
    int id = 10;
    for (const auto& [tag, text] : texts) {
      const std::string rid = "rIdT" + std::to_string(id);
      deck.parts["ppt/tags/t" + k + "_" + std::to_string(id) + ".xml"] = tags_xml(tag);
      s.rels.push_back({rid, "tags", "../tags/t" + k + "_" + std::to_string(id) + ".xml", ""});
      s.shapes += text_shape(id, "Text " + std::to_string(id), text, rid);
      ++id;
    }
    return s;
  }
};

inline std::string deck_of(const std::vector<TcSlide>& slides) {
  Deck deck;
  std::vector<Slide> out;
  for (std::size_t i = 0; i < slides.size(); ++i)
    out.push_back(slides[i].slide(deck, static_cast<int>(i + 1)));
  // Zipping has to come last, since each `slide` call above adds parts to `deck`.
  return deck.zip(out);
}

// A native chart part: groups of (element name, grouping, series of name and values).
struct PartSeries {
  // The defaults let a test give just a name and values, and add a colour or extra XML only where
  // it matters.
  PartSeries(std::string n, std::vector<double> v, std::string c = "", std::string e = "")
      : name(std::move(n)), values(std::move(v)), colour(std::move(c)), extra(std::move(e)) {}
  std::string name;
  std::vector<double> values;
  std::string colour;  // RRGGBB, empty: none
  std::string extra;   // more children of c:ser
};
struct PartGroup {
  PartGroup(std::string el, std::string g, std::vector<PartSeries> s, std::string e = "")
      : element(std::move(el)), grouping(std::move(g)), series(std::move(s)), extra(std::move(e)) {}
  std::string element = "c:barChart";
  std::string grouping = "stacked";
  std::vector<PartSeries> series;
  std::string extra;
};
inline std::string chart_part_xml(const std::vector<std::string>& categories,
                                  const std::vector<PartGroup>& groups) {
  std::string s = "<c:chartSpace xmlns:c=\"c\" xmlns:a=\"a\"><c:chart><c:plotArea><c:layout/>";
  // Counts across groups, not within one: a group of two series followed by a group of one gives
  // 0, 1 and 2.
  int order = 0;
  for (const auto& g : groups) {
    s += "<" + g.element + ">";
    // An empty grouping leaves the element out, for chart kinds that have none.
    if (!g.grouping.empty()) s += "<c:grouping val=\"" + g.grouping + "\"/>";
    s += g.extra;
    for (const auto& ser : g.series) {
      s += "<c:ser><c:idx val=\"" + std::to_string(order) + "\"/><c:order val=\"" +
           std::to_string(order) + "\"/>";
      ++order;
      s += "<c:tx><c:strRef><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" + ser.name +
           "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
      if (!ser.colour.empty())
        s += "<c:spPr><a:solidFill><a:srgbClr val=\"" + ser.colour + "\"/></a:solidFill></c:spPr>";
      s += ser.extra;
      s += "<c:cat><c:strRef><c:strCache><c:ptCount val=\"" + std::to_string(categories.size()) +
           "\"/>";
      for (std::size_t i = 0; i < categories.size(); ++i)
        s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + categories[i] + "</c:v></c:pt>";
      // The point count comes from this series' own values, so it may differ from the number of
      // categories. Values keep the six decimals of `std::to_string`, as in "2.500000".
      s += "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:numCache><c:ptCount val=\"" +
           std::to_string(ser.values.size()) + "\"/>";
      for (std::size_t i = 0; i < ser.values.size(); ++i)
        s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(ser.values[i]) +
             "</c:v></c:pt>";
      s += "</c:numCache></c:numRef></c:val></c:ser>";
    }
    s += "</" + g.element + ">";
  }
  return s + "<c:valAx/></c:plotArea></c:chart></c:chartSpace>";
}

}  // namespace tc_deck
