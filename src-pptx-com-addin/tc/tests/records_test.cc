// The small readers every chart reader of the other add-in uses, and the
// shared mapping helpers that write what they read into chart documents.
#include <gtest/gtest.h>

#include "plv_pptx_tc/map.h"
#include "plv_pptx_tc/sequence.h"

namespace records_test {

namespace sq = plv_pptx_tc::sequence;
namespace mp = plv_pptx_tc::map;
using plv_json::Value;

// Wraps object XML in a root with a version element. The objects sit directly under that root,
// each with an id, so a test can fetch one with `d.object(1)` and one object can point to another
// by `idref`.
plv_pptx_tc::model::Doc doc_of(const std::string& objects) {
  auto r = plv_pptx_tc::model::Doc::parse("<root><version val=\"1\"/>" + objects + "</root>");
  EXPECT_TRUE(r.ok());
  return std::move(r.value());
}

// A fill counts as visible unless `m_bVisible` is 0, which hides it even when a theme index is
// present. A fractional index is cut, so 5.9 gives theme 5. Index 0 means no theme colour, and the
// reader then turns to `m_rgb`, whose bytes are hex: ff, 80 and 0a become `#FF800A`. All three
// bytes are needed; without `r` there is no fill at all.
TEST(Records, FillsAndNumberNames) {
  struct Case {
    std::string body;
    std::optional<sq::Fill> fill;
  } cases[] = {
      {"<m_fill><m_bVisible val=\"0\"/><m_col><m_msothmcolidx val=\"5\"/></m_col></m_fill>",
       std::nullopt},
      {"<m_fill><m_col><m_msothmcolidx val=\"5.9\"/></m_col></m_fill>", sq::Theme{5}},
      {"<m_fill><m_col><m_msothmcolidx val=\"0\"/><m_rgb r=\"ff\" g=\"80\" "
       "b=\"0a\"/></m_col></m_fill>",
       sq::Rgb{"#FF800A"}},
      {"<m_fill><m_col><m_rgb g=\"80\" b=\"0a\"/></m_col></m_fill>", std::nullopt},
      {"<m_fill/>", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto d = doc_of("<O id=\"1\">" + c.body + "</O>");
    EXPECT_EQ(sq::fill(d, *d.object(1)), c.fill) << c.body;
  }
  // Whole numbers must print without a decimal point or an exponent. 1e21 is there because it lies
  // beyond a 64-bit integer, whose signed limit is about 9.2e18, so a plain integer cast could not
  // produce its text.
  struct Name {
    double v;
    std::string text;
  } names[] = {{2024, "2024"}, {2.5, "2.5"}, {1e15, "1000000000000000"},
               {-12, "-12"},   {0.1, "0.1"}, {1e21, "1000000000000000000000"}};
  for (const auto& n : names) EXPECT_EQ(sq::number_name(n.v), n.text);
}

TEST(Records, PrecisionFormatsAndValueAxes) {
  // Object 1 tests how format fields are matched by name. `m_strPrefix1` and `m_strPrefix` both
  // count as the prefix, and so does a digit after `m_strSuffix`, but `m_strPrefixX` must be
  // passed over, or the prefix would read "no". Object 2 is an axis that reaches its breaks and
  // its title through `idref`.
  const auto d = doc_of(
      "<P "
      "id=\"1\"><m_strPrefix1>$</m_strPrefix1><m_strPrefix></m_strPrefix><m_strPrefixX>no</"
      "m_strPrefixX>"
      "<m_chDecimalSymbol></m_chDecimalSymbol><m_nDecimalDigits val=\"-1\"/><m_nMagnitude "
      "val=\"x\"/>"
      "<m_strSuffix2>%</m_strSuffix2></P>"
      "<CAxis id=\"2\"><m_vecintvlOrdinal><elem><begin val=\"0\"/><end "
      "val=\"10\"/></elem><elem><begin val=\"20\"/>"
      "<end val=\"30\"/></elem><elem><begin val=\"40\"/><end "
      "val=\"50\"/></elem></m_vecintvlOrdinal>"
      "<m_cdaxisbreak><elem idref=\"3\"/><elem idref=\"4\"/><elem idref=\"5\"/></m_cdaxisbreak>"
      "<m_linestyle><m_bVisible val=\"1\"/></m_linestyle><m_etickmark "
      "val=\"-4142\"/><m_fUserScaleUnit val=\"5\"/>"
      "<m_daxistitle idref=\"6\"/><m_bPercentage val=\"0\"/></CAxis>"
      "<CAxisBreak id=\"3\"><m_nOrdinal val=\"2.9\"/></CAxisBreak><CAxisBreak id=\"4\"><m_nOrdinal "
      "val=\"-1\"/></CAxisBreak>"
      "<CAxisBreak id=\"5\"><m_nOrdinal val=\"7\"/></CAxisBreak>"
      "<CTitle id=\"6\"><m_ppttb><m_bPlaced "
      "val=\"0\"/><m_bstrShapeName>T</m_bstrShapeName></m_ppttb></CTitle>");
  const sq::LabelFormat f = sq::prec_format(*d.object(1));
  EXPECT_EQ(f.prefix, "");  // the later child decides
  EXPECT_EQ(f.suffix, "%");
  // An empty symbol element reads as no symbol, while the empty prefix above is a real value that
  // replaces "$".
  EXPECT_FALSE(f.decimal_symbol.has_value());
  // The reader passes -1 on unchanged; the limits are applied later, by `custom_format`. The
  // unreadable magnitude "x" becomes 0.
  EXPECT_EQ(f.decimals, -1);
  EXPECT_EQ(f.magnitude, 0);
  const sq::ValueAxis a = sq::value_axis(d, *d.object(2));
  // Pairs come in the order of the break list, not sorted along the axis. Ordinal 2.9 is cut to 2
  // and picks the third interval, {40, 50}. The other two ordinals, -1 and 7, both lie outside 0
  // to 2 and together add only {0, 10}.
  EXPECT_EQ(a.breaks, (std::vector<std::pair<double, double>>{{40, 50}, {0, 10}}));
  // `m_linestyle` says visible here, so the tick mark value alone has to switch the line off.
  EXPECT_FALSE(a.line);  // tick marks of none
  EXPECT_EQ(a.unit, 5.0);
  EXPECT_EQ(a.id, 2u);
  // The title does have a shape name, "T", but `m_bPlaced` is 0, so no title shape is reported.
  EXPECT_FALSE(a.title_shape.has_value());
  EXPECT_EQ(a.percent, false);
}

TEST(MapHelpers, FontsFormatsAndFills) {
  Value target = Value::object();
  // Only the arguments that hold a value are written. The size is rounded to two decimals, so
  // 10.125 becomes 10.13.
  mp::set_font(target, std::string("Calibri"), 10.125, std::nullopt);
  EXPECT_EQ(plv_json::dump(target), "{\"fontFamily\":\"Calibri\",\"fontSize\":10.13}");
  // An absent argument leaves the earlier key alone instead of clearing it, so family and size
  // survive this second call.
  mp::set_font(target, std::nullopt, std::nullopt, std::string("#112233"));
  EXPECT_EQ(plv_json::dump(target),
            "{\"fontColor\":\"#112233\",\"fontFamily\":\"Calibri\",\"fontSize\":10.13}");
  sq::LabelFormat f;
  // `custom_format` forces its numbers into range: decimals of -3 become 0 and 14 becomes 10, and
  // a magnitude of -2 gives a `scaleDown` of 0. The separator key appears only once a decimal
  // symbol is set.
  f.decimals = -3;
  f.magnitude = -2;
  EXPECT_EQ(plv_json::dump(mp::custom_format(f)),
            "{\"decimalPlaces\":0,\"postfix\":\"\",\"prefix\":\"\",\"scaleDown\":0}");
  f.decimals = 14;
  f.decimal_symbol = ",";
  EXPECT_EQ(plv_json::dump(mp::custom_format(f)),
            "{\"decimalPlaces\":10,\"decimalSeparator\":\",\",\"postfix\":\"\",\"prefix\":\"\","
            "\"scaleDown\":0}");
  const std::map<std::string, std::string> theme{{"accent5", "#5B9BD5"}};
  // Theme index 9 stands for accent5, which the map holds. Index 7 would need accent3, which the
  // map lacks, and 0 and 17 resolve to no colour either.
  EXPECT_EQ(mp::resolve_fill(sq::Theme{9}, theme), "#5B9BD5");
  EXPECT_FALSE(mp::resolve_fill(sq::Theme{7}, theme).has_value());
  EXPECT_FALSE(mp::resolve_fill(sq::Theme{0}, theme).has_value());
  EXPECT_FALSE(mp::resolve_fill(sq::Theme{17}, theme).has_value());
  sq::SeriesData s;
  s.values = {1, std::nullopt, 3};
  // The middle point has a different fill but no value, so it is ignored and the two points with
  // values agree on theme 5. Once the third point loses its fill, a point with a value disagrees
  // and there is no uniform fill.
  s.point_fills = {sq::Fill{sq::Theme{5}}, sq::Fill{sq::Theme{2}}, sq::Fill{sq::Theme{5}}};
  EXPECT_EQ(mp::uniform_point_fill(s), sq::Fill{sq::Theme{5}});
  s.point_fills[2].reset();
  EXPECT_FALSE(mp::uniform_point_fill(s).has_value());
}

TEST(MapHelpers, CellsWidthRowsAxesAndArrows) {
  Value doc = Value::object();
  // The arguments are series, then category. For a bar the series array is padded with empty
  // objects up to index 2, and the override is keyed by category 5 inside that series. The
  // returned reference is written through directly.
  mp::bar_cell(doc, "clusteredBar", 2, 5)["color"] = Value("#FF0000");
  EXPECT_EQ(plv_json::dump(doc["bar"]),
            "{\"series\":[{},{},{\"overrides\":{\"5\":{\"color\":\"#FF0000\"}}}]}");
  // A waterfall nests the other way round: category 3 is the outer key and series 1 the inner one.
  mp::bar_cell(doc, "waterfall", 1, 3)["color"] = Value("#00FF00");
  EXPECT_EQ(plv_json::dump(doc["waterfall"]),
            "{\"overrides\":{\"3\":{\"1\":{\"color\":\"#00FF00\"}}}}");

  mp::Mapped m;
  m.document = plv_json::must_parse(
      R"({"seriesData":[["","a","b","c"],["s",1,2,3]],"legend":{"colors":["#111111"]},
          "annotations":{"dataLabels":{"visible":[true]},"levelArrows":{"tc0":{"anchorPoints":[{"columnIndex":0,"seriesIndex":0},{"columnIndex":1}]}},
          "differenceArrows":{"tc1":{"startSeries":1,"endSeries":0}}},
          "barMekko":{"overrides":{"0":{"0":"a","2":"b","x":"c"}}}})");
  // The width row goes in at index 1, straight below the header, so every series index held
  // elsewhere in the document must grow by one. The checks below cover each place that holds such
  // an index or has an entry per series. A missing width becomes an empty string, which keeps the
  // later widths in their columns.
  mp::insert_width_row(m, {30, std::nullopt, 70});
  EXPECT_EQ(plv_json::dump(m.document["seriesData"][1]), "[\"Width\",30,\"\",70]");
  EXPECT_EQ(plv_json::dump(m.document["legend"]["colors"]), "[\"#111111\",\"#111111\"]");
  // The new row gets a `false` in front, since widths are not to be labelled; the old entry moves
  // to index 1.
  EXPECT_EQ(plv_json::dump(m.document["annotations"]["dataLabels"]["visible"]), "[false,true]");
  // An anchor without a `seriesIndex` must stay without one.
  EXPECT_EQ(plv_json::dump(m.document["annotations"]["levelArrows"]["tc0"]["anchorPoints"]),
            "[{\"columnIndex\":0,\"seriesIndex\":1},{\"columnIndex\":1}]");
  EXPECT_EQ(plv_json::dump(m.document["annotations"]["differenceArrows"]["tc1"]),
            "{\"endSeries\":1,\"startSeries\":2}");
  // The inner keys are series numbers, so 0 becomes 1 and 2 becomes 3, while a key that is not a
  // number, such as "x", stays as it is.
  EXPECT_EQ(plv_json::dump(m.document["barMekko"]["overrides"]["0"]),
            "{\"1\":\"a\",\"3\":\"b\",\"x\":\"c\"}");

  Value axes = plv_json::must_parse(
      R"({"left":{"id":"primaryRange","axisTitle":{"id":"left-title-left"},"labels":{}},"bottom":{"id":"domain","labels":{}}})");
  // The axis is taken out of `axes` and returned, not stored under its new side. That lets the
  // left axis move to the bottom while the bottom axis is still waiting to be moved. Both sides in
  // the title id change, and the title is given rotation 0.
  const Value moved = mp::move_axis(axes, "left", "bottom");
  EXPECT_EQ(plv_json::dump(moved["axisTitle"]), "{\"id\":\"bottom-title-bottom\",\"rotation\":0}");
  EXPECT_EQ(plv_json::dump(moved["position"]), "\"bottom\"");
  // For the domain axis the new side is written into `labels`, where the range axis above carries
  // it in its own `position`.
  const Value domain = mp::move_axis(axes, "bottom", "left");
  EXPECT_EQ(plv_json::dump(domain["labels"]), "{\"position\":\"left\"}");
  EXPECT_FALSE(axes.contains("left") || axes.contains("bottom"));

  // Support depends on both the chart type and the kind of arrow: a line chart takes level arrows
  // but not the other kind, `stackedBar` and `waterfall` take the other kind, and a donut takes
  // neither.
  struct Arrow {
    std::string type;
    bool level, supported;
  } arrows[] = {{"line", true, true},      {"line", false, false},      {"donut", true, false},
                {"donut", false, false},   {"stackedBar", false, true}, {"mekko", true, false},
                {"waterfall", false, true}};
  for (const auto& a : arrows)
    EXPECT_EQ(mp::arrow_supported(a.type, a.level), a.supported) << a.type << a.level;
}

}  // namespace records_test
