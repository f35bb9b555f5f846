/*
 * Parses small slide-data XML strings into a Doc and checks what its queries return. The tests
 * build up from lookup by id, through the choice among version-gated children and the reading of
 * numbers and references, to the grouping of shape names into chart items, which depends on
 * following those references. The item, owner and legend tests share the slide text in kSlide, so
 * an edit there can shift the expected results of all three.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plv_pptx_tc/model.h"

namespace model_test {

namespace m = plv_pptx_tc::model;

// A failed parse is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the empty root then lets the calling test run on.
m::Doc doc_of(const std::string& text) {
  auto r = m::Doc::parse(text);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r.value()) : m::Doc::parse("<root/>").value();
}

TEST(ModelParse, RootAndIndex) {
  auto bad = m::Doc::parse("<data/>");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "the slide data starts with <data>, not <root>");
  auto broken = m::Doc::parse("<root");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error(), "an unterminated tag");

  // Of the two objects with id 7 the later, B, wins. A plus sign is accepted, while a minus sign
  // or a leading space keeps the object out of the index. H's id is 2 to the power 64, which would
  // wrap to 0 in 64 bits, so the check on object(0) covers it together with the literal 0.
  const m::Doc d = doc_of(
      "<root><version val=\"+42\"/><A id=\"7\" n=\"1\"/><B id=\"7\" n=\"2\"/><C id=\"+8\"/>"
      "<D id=\"-9\"/><E id=\" 10\"/><F id=\"\"/><G id=\"0\"/><H "
      "id=\"18446744073709551616\"/></root>");
  EXPECT_EQ(d.version(), 42u);
  ASSERT_NE(d.object(7), nullptr);
  EXPECT_EQ(d.object(7)->name, "B");
  EXPECT_EQ(d.object(8)->name, "C");
  EXPECT_EQ(d.object(9), nullptr);
  EXPECT_EQ(d.object(10), nullptr);
  EXPECT_EQ(d.object(0), nullptr);
  EXPECT_EQ(doc_of("<root><version val=\"x\"/></root>").version(), 0u);
}

TEST(ModelField, VersionGatedVariants) {
  // At version 5 an endver of 5 is already over, so the fifth row passes over a and takes b, whose
  // endver is 6. The fourth row still returns its sole candidate although reqver 6 is above the
  // version. An unreadable reqver such as x does not rule its element out.
  struct Case {
    int version;
    std::string children, picked;
  } cases[] = {
      {5, "<f reqver=\"6\" n=\"a\"/><f n=\"b\"/>", "b"},
      {6, "<f reqver=\"6\" n=\"a\"/><f n=\"b\"/>", "b"},
      {5, "<f n=\"b\"/><f reqver=\"6\" n=\"a\"/>", "b"},
      {5, "<f reqver=\"6\" n=\"a\"/>", "a"},
      {5, "<f endver=\"5\" n=\"a\"/><f endver=\"6\" n=\"b\"/><f reqver=\"9\" n=\"c\"/>", "b"},
      {5, "<f reqver=\"5\" n=\"a\"/><f endver=\"5\" n=\"b\"/>", "a"},
      {5, "<f reqver=\"x\" n=\"a\"/><f reqver=\"9\" n=\"b\"/>", "a"},
      {5, "<g/>", ""},
  };
  for (const auto& c : cases) {
    const m::Doc d = doc_of("<root><version val=\"" + std::to_string(c.version) +
                            "\"/><O id=\"1\">" + c.children + "</O></root>");
    const auto* f = d.field(*d.object(1), "f");
    EXPECT_EQ(f ? std::string(f->attr("n").value_or("?")) : "", c.picked) << c.children;
  }
}

TEST(ModelVal, NumbersAndReferences) {
  const m::Doc d = doc_of(
      "<root><O id=\"1\"><a val=\"  2.5 \"/><b val=\"1e3\"/><c val=\"-INF\"/><d val=\"nan\"/><e "
      "val=\"1,5\"/>"
      "<f val=\"\"/><g/><h val=\"0x10\"/><i val=\".5\"/><j val=\"5.\"/><k val=\"1e\"/><r "
      "idref=\"2\"/><s idref=\"3\"/>"
      "</O><P id=\"2\"/></root>");
  const auto& o = *d.object(1);
  EXPECT_EQ(d.val(o, "a"), 2.5);
  EXPECT_EQ(d.val(o, "b"), 1000.0);
  EXPECT_EQ(d.val(o, "c"), -INFINITY);
  ASSERT_TRUE(d.val(o, "d").has_value());
  // NaN compares unequal to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(*d.val(o, "d")));
  // The whole text must be a number: 1,5 and 0x10 leave characters over, and 1e lacks its exponent
  // digits. Empty or absent values give nothing, not 0.
  for (const char* none : {"e", "f", "g", "h", "k", "zz"})
    EXPECT_FALSE(d.val(o, none).has_value()) << none;
  EXPECT_EQ(d.val(o, "i"), 0.5);
  EXPECT_EQ(d.val(o, "j"), 5.0);
  ASSERT_NE(d.deref(o, "r"), nullptr);
  EXPECT_EQ(d.deref(o, "r")->name, "P");
  EXPECT_EQ(d.deref(o, "s"), nullptr);
  EXPECT_EQ(d.deref(o, "a"), nullptr);
}

// A slide's data: a chart (1) with a series (3) naming shapes, a grid (4) and
// a reference to another chart (2); a legend (5) attached to the chart with
// its entry (6) and label (7); a gantt chart (2) of its own.
const char* kSlide =
    "<root><version val=\"3\"/>"
    "<CContainerSE id=\"100\"><m_cse><elem idref=\"1\"/><elem idref=\"2\"/><elem "
    "idref=\"5\"/><elem idref=\"999\"/></m_cse></CContainerSE>"
    "<CSequenceChartSE "
    "id=\"1\"><m_pptseqchart><m_bstrShapeName>chart-shape</m_bstrShapeName></m_pptseqchart>"
    "<m_ser idref=\"3\"/><m_grid idref=\"4\"/><m_other idref=\"2\"/><m_up "
    "idref=\"100\"/></CSequenceChartSE>"
    "<CGanttChartSE id=\"2\"><m_bstrShapeName>gantt-shape</m_bstrShapeName></CGanttChartSE>"
    "<CSeries "
    "id=\"3\"><m_bstrShapeName>series-label</m_bstrShapeName><m_bstrShapeName>chart-shape</"
    "m_bstrShapeName>"
    "<m_back idref=\"1\"/><m_bstrShapeName></m_bstrShapeName></CSeries>"
    "<CSmartGrid id=\"4\"><m_bstrShapeName>grid-shape</m_bstrShapeName></CSmartGrid>"
    "<CSequenceChartLegendSE id=\"5\"><m_cse "
    "idref=\"1\"/><m_bstrShapeName>legend-shape</m_bstrShapeName>"
    "<entries><elem idref=\"6\"/><elem idref=\"6\"/></entries></CSequenceChartLegendSE>"
    "<CSequenceChartLegendEntry id=\"6\"><m_legendlabel idref=\"7\"/></CSequenceChartLegendEntry>"
    "<CTextLabel id=\"7\"/>"
    "</root>";

TEST(ModelItems, ShapesStayWithinTheirItem) {
  const m::Doc d = doc_of(kSlide);
  const auto& items = d.items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].class_name, "CSequenceChartSE");
  // The walk from item 1 enters series 3, where the repeated and the empty name add nothing and
  // m_back closes a cycle that must not loop. Grid 4, item 2 and container 100 are also referenced
  // but contribute no names.
  EXPECT_EQ(items[0].shapes, (std::vector<std::string>{"chart-shape", "series-label"}));
  EXPECT_EQ(items[1].shapes, (std::vector<std::string>{"gantt-shape"}));
  EXPECT_EQ(items[2].id, 5u);
  EXPECT_EQ(items[2].shapes, (std::vector<std::string>{"legend-shape"}));
  EXPECT_TRUE(doc_of("<root><CContainerSE/></root>").items().empty());
  EXPECT_TRUE(doc_of("<root/>").items().empty());
}

TEST(ModelOwner, AShapeFindsItsChartAndWhatIsAttached) {
  const m::Doc d = doc_of(kSlide);
  struct Case {
    std::string shape, cls;
    std::vector<std::string> shapes, attached;
  } cases[] = {
      {"series-label",
       "CSequenceChartSE",
       {"chart-shape", "series-label", "legend-shape"},
       {"CSequenceChartLegendSE"}},
      {"legend-shape",
       "CSequenceChartSE",
       {"chart-shape", "series-label", "legend-shape"},
       {"CSequenceChartLegendSE"}},
      {"gantt-shape", "CGanttChartSE", {"gantt-shape"}, {}},
  };
  for (const auto& c : cases) {
    // Legend 5 points at chart 1 through m_cse, so a shape of either leads to the chart, with the
    // legend's shapes after its own and the legend's class in second.
    const auto owner = d.element_of_shape(c.shape);
    ASSERT_TRUE(owner.has_value()) << c.shape;
    EXPECT_EQ(owner->first.class_name, c.cls) << c.shape;
    EXPECT_EQ(owner->first.shapes, c.shapes) << c.shape;
    EXPECT_EQ(owner->second, c.attached) << c.shape;
  }
  EXPECT_FALSE(d.element_of_shape("grid-shape").has_value());
  EXPECT_FALSE(d.element_of_shape("CHART-SHAPE").has_value());
}

TEST(ModelLegend, LabelsOfTheEntriesAttachedToAChart) {
  const m::Doc d = doc_of(kSlide);
  // Goes from chart 1 to its legend 5, on to entry 6 and by m_legendlabel to label 7. The results
  // point into d.
  const auto labels = d.legend_labels(1);
  ASSERT_EQ(labels.size(), 2u);  // reached twice, listed twice
  EXPECT_EQ(labels[0], d.object(7));
  EXPECT_TRUE(d.legend_labels(2).empty());
}

TEST(ModelItems, ManyItemsAndDeepChainsStayBounded) {
  // 10,000 chart items each reaching a chain of objects: every item's walk
  // is linear in what it reaches.
  std::string text = "<root><CContainerSE id=\"1\"><m_cse>";
  for (int i = 0; i < 10000; ++i) text += "<elem idref=\"" + std::to_string(10 + 2 * i) + "\"/>";
  text += "</m_cse></CContainerSE>";
  for (int i = 0; i < 10000; ++i) {
    // Items take even ids from 10 and their X objects the odd id above, so none collide. Item 9999
    // gets 10 + 19998 = 20008, and its shape name is found on X 20009.
    const int id = 10 + 2 * i;
    text += "<CSequenceChartSE id=\"" + std::to_string(id) + "\"><a idref=\"" +
            std::to_string(id + 1) + "\"/></CSequenceChartSE>";
    text += "<X id=\"" + std::to_string(id + 1) + "\"><m_bstrShapeName>s" + std::to_string(i) +
            "</m_bstrShapeName></X>";
  }
  text += "</root>";
  const m::Doc d = doc_of(text);
  EXPECT_EQ(d.items().size(), 10000u);
  const auto owner = d.element_of_shape("s9999");
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(owner->first.id, 10u + 2 * 9999);
}

}  // namespace model_test
