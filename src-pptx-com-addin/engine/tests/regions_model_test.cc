/*
 * Pins down how shaded regions are read from JSON, written back, listed from a document and
 * compared. The tests go from the parts to the whole: first single edges, then a complete region
 * with its defaults, then to_json and the round trip through from_json, and finally the list of a
 * document's regions and the ids of drawn elements. Reading treats errors in two ways: a mistyped
 * optional detail falls back to a default, while a span that cannot be read makes the whole region
 * unreadable. Writing puts the resolved values out, so reading them again gives an equal region
 * when its numbers are finite.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/shaded_regions/shaded_regions.h"

namespace plv_pptx_engine::shaded_regions {
namespace regions_model_test {

using plv_json::Value;

Value parse(const char* text) { return plv_json::must_parse(text); }

// The argument is any JSON text, not just an object, so that tests can put null, arrays or numbers
// where the regions belong.
Value document_with(const char* regions) {
  Value doc = Value::object();
  doc["annotations"]["shadedRegions"] = parse(regions);
  return doc;
}

RegionEdge category(std::int64_t i, CategoryAt at) {
  return RegionEdge{RegionEdge::Category{i, at}};
}

TEST(RegionsModel, RegionEdgesReadByTheirFirstMatchingForm) {
  struct Case {
    const char* json;
    // An empty optional means that the JSON must not be readable as an edge.
    std::optional<RegionEdge> want;
  };
  // The forms are tried in the order end, value, category. A text under "end" settles the matter
  // even when it is unknown, whereas a number there is passed over and "value" is used. Category
  // indices round half away from zero (1.5 to 2, -1.5 to -2) and saturate at the 64-bit limits;
  // the largest unsigned number must become the largest signed one and not wrap round to -1. "at"
  // is required and case-sensitive.
  const std::vector<Case> cases = {
      {R"({"end": "end"})", RegionEdge{RegionEdge::End{true}}},
      {R"({"end": "start"})", RegionEdge{RegionEdge::End{false}}},
      // An unknown "end" text does not fall through to "value".
      {R"({"end": "middle", "value": 3})", std::nullopt},
      {R"({"end": 5, "value": 3})", RegionEdge{RegionEdge::Value{3}}},
      {R"({"value": 2.5, "category": 1, "at": "before"})", RegionEdge{RegionEdge::Value{2.5}}},
      {R"({"value": "2"})", std::nullopt},
      {R"({"category": 1.5, "at": "before"})", category(2, CategoryAt::Before)},
      {R"({"category": 2, "at": "after"})", category(2, CategoryAt::After)},
      {R"({"category": -1.5, "at": "middle"})", category(-2, CategoryAt::Middle)},
      {R"({"category": 1e30, "at": "middle"})",
       category(std::numeric_limits<std::int64_t>::max(), CategoryAt::Middle)},
      {R"({"category": -1e30, "at": "after"})",
       category(std::numeric_limits<std::int64_t>::min(), CategoryAt::After)},
      {R"({"category": 18446744073709551615, "at": "after"})",
       category(std::numeric_limits<std::int64_t>::max(), CategoryAt::After)},
      {R"({"category": 1})", std::nullopt},
      {R"({"category": 1, "at": "Before"})", std::nullopt},
      {R"({"category": "1", "at": "before"})", std::nullopt},
      {R"(3)", std::nullopt},
      {R"("end")", std::nullopt},
      {R"(null)", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegionEdge::from_json(parse(c.json)), c.want) << c.json;
  }
}

TEST(RegionsModel, ValueEdgesReadByTheirFirstMatchingForm) {
  struct Case {
    const char* json;
    std::optional<ValueEdge> want;
  };
  // Here a bare number is the value form, so an object with "value" is not accepted, unlike for
  // the x edges above. "end" is again tried before "levelLine". An empty level line id is still a
  // readable edge; whether such a line exists is not decided at this stage.
  const std::vector<Case> cases = {
      {R"(7.5)", ValueEdge{ValueEdge::Value{7.5}}},
      {R"(-3)", ValueEdge{ValueEdge::Value{-3}}},
      {R"({"end": "end"})", ValueEdge{ValueEdge::End{true}}},
      {R"({"end": "start", "levelLine": "a"})", ValueEdge{ValueEdge::End{false}}},
      {R"({"end": "top", "levelLine": "a"})", std::nullopt},
      {R"({"levelLine": "ll1"})", ValueEdge{ValueEdge::LevelLine{"ll1"}}},
      {R"({"levelLine": ""})", ValueEdge{ValueEdge::LevelLine{""}}},
      {R"({"levelLine": 1})", std::nullopt},
      {R"({"value": 3})", std::nullopt},
      {R"("5")", std::nullopt},
      {R"([5])", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueEdge::from_json(parse(c.json)), c.want) << c.json;
  }
}

TEST(RegionsModel, RegionReadsWithTheDefaultsOfItsOptionalMembers) {
  const auto r = ShadedRegion::from_json(parse(R"({
    "x": {"from": {"category": 1.5, "at": "before"}, "to": {"category": 2, "at": "after"}},
    "y": {"from": 10, "to": {"end": "end"}, "rangeAxis": "rightAxis"},
    "label": {"text": "Forecast"},
    "fill": {},
    "border": {"width": 2},
    "unknown": true
  })"));
  // The assertions on optionals guard the member accesses after them, which would otherwise read
  // an empty optional.
  ASSERT_TRUE(r.has_value());
  ASSERT_TRUE(r->x.has_value());
  EXPECT_EQ(r->x->from, category(2, CategoryAt::Before));
  EXPECT_EQ(r->x->to, category(2, CategoryAt::After));
  ASSERT_TRUE(r->y.has_value());
  EXPECT_EQ(r->y->from, ValueEdge{ValueEdge::Value{10}});
  EXPECT_EQ(r->y->to, ValueEdge{ValueEdge::End{true}});
  // An unknown axis name clears only range_axis; the span itself stays usable.
  EXPECT_FALSE(r->y->range_axis.has_value());
  ASSERT_TRUE(r->label.has_value());
  EXPECT_EQ(r->label->text, "Forecast");
  // Without "visible" a label counts as hidden, even when it has text.
  EXPECT_FALSE(r->label->visible);
  ASSERT_TRUE(r->fill.has_value());
  EXPECT_EQ(r->fill->color, "#7F7F7F");
  EXPECT_EQ(r->fill->opacity, 0.15);
  ASSERT_TRUE(r->border.has_value());
  EXPECT_EQ(r->border->color, "#7F7F7F");
  // The given width is kept while colour and dash pattern take their defaults, so defaults apply
  // member by member and not to the border as a whole.
  EXPECT_EQ(r->border->width, 2);
  EXPECT_EQ(r->border->dash_array, "");
}

TEST(RegionsModel, UnusableMembersFallBackOrMakeTheRegionUnreadable) {
  // Optional members of the wrong type are simply absent.
  const auto loose = ShadedRegion::from_json(
      parse(R"({"x": null, "y": null, "label": "L", "fill": "red", "border": 3})"));
  ASSERT_TRUE(loose.has_value());
  // A null span counts as absent, which is different from the number or the empty object under "x"
  // further down: those make the region unreadable.
  EXPECT_EQ(*loose, ShadedRegion{});

  const auto typed = ShadedRegion::from_json(parse(
      R"({"label": {"text": 5, "visible": 1}, "fill": {"color": "", "opacity": "0.5"},
          "border": {"color": 1, "width": "2", "dashArray": [4, 2]}})"));
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->label, (RegionLabel{"", false}));
  EXPECT_EQ(typed->fill, (RegionFill{"", 0.15}));  // an empty colour text is kept
  // Border is initialised in the order colour, dash pattern, width. A colour or width of the wrong
  // type gives the grey default and 0, and a dash pattern given as an array is not converted to
  // text.
  EXPECT_EQ(typed->border, (Border{"#7F7F7F", "", 0}));

  // A span that is present but whose edges do not both read spoils the region.
  for (const char* bad : {
           R"({"x": {"from": {"category": 1}, "to": {"end": "end"}}})",
           R"({"x": {"from": {"end": "end"}}})",
           R"({"x": 5})",
           R"({"x": {}})",
           R"({"y": {"from": 1, "to": "2"}})",
           R"({"y": {"from": {"end": "middle"}, "to": 2}})",
           R"([])",
           R"("region")",
       }) {
    // Dropping a broken span instead would change the meaning of the region: one without an x span
    // stretches over the whole x extent of the plot. The last two inputs are not objects and fail
    // as a whole.
    EXPECT_FALSE(ShadedRegion::from_json(parse(bad)).has_value()) << bad;
  }
}

TEST(RegionsModel, RangeAxisReadsOnlyItsTwoNames) {
  // The name is passed as JSON text, with its quotes, so that a number can be tried as well. The
  // result is dereferenced unchecked, which relies on the span from 1 to 2 staying readable
  // whatever the axis name is.
  const auto axis_of = [](const char* name) {
    Value v = parse(R"({"y": {"from": 1, "to": 2}})");
    v["y"]["rangeAxis"] = parse(name);
    return ShadedRegion::from_json(v)->y->range_axis;
  };
  EXPECT_EQ(axis_of(R"("primaryRange")"), RangeAxis::Primary);
  EXPECT_EQ(axis_of(R"("secondaryRange")"), RangeAxis::Secondary);
  EXPECT_EQ(axis_of(R"("secondary")"), std::nullopt);
  EXPECT_EQ(axis_of(R"(1)"), std::nullopt);
}

TEST(RegionsModel, WritingMakesTheDefaultsExplicitAndDropsUnknownKeys) {
  const auto r = ShadedRegion::from_json(parse(R"({
    "x": {"from": {"category": 1.5, "at": "before"}, "to": {"end": "end"}},
    "y": {"from": 7.5, "to": {"levelLine": ""}, "rangeAxis": "bogus"},
    "label": {"text": "Q"},
    "fill": {},
    "border": {"width": 2},
    "id": "ignored"
  })"));
  ASSERT_TRUE(r.has_value());
  // The index appears as 2 because rounding took place on reading. The unknown axis name leaves no
  // "rangeAxis" key, not a default one, while the empty level line id is kept as it was.
  const Value want = parse(R"({
    "x": {"from": {"category": 2, "at": "before"}, "to": {"end": "end"}},
    "y": {"from": 7.5, "to": {"levelLine": ""}},
    "label": {"text": "Q", "visible": false},
    "fill": {"color": "#7F7F7F", "opacity": 0.15},
    "border": {"color": "#7F7F7F", "width": 2.0, "dashArray": ""}
  })");
  const Value got = ShadedRegion::to_json(*r);
  EXPECT_TRUE(plv_json::equal(got, want)) << plv_json::dump(got);
  // The category index is written as a JSON integer, the value as a number.
  EXPECT_TRUE(got["x"]["from"]["category"].is_number_integer());
  EXPECT_TRUE(got["y"]["from"].is_number_float());
  // Reading what was written gives the same region back.
  EXPECT_EQ(ShadedRegion::from_json(got), r);
}

TEST(RegionsModel, WritingEveryEdgeFormAndTheRangeAxisRoundTrips) {
  ShadedRegion r;
  // Covers the forms that the previous test leaves out: a value on x, a negative category, the
  // start of an axis and a named secondary axis.
  r.x = XRange{RegionEdge{RegionEdge::Value{-2.25}}, category(-3, CategoryAt::Middle)};
  r.y = YRange{ValueEdge{ValueEdge::End{false}}, ValueEdge{ValueEdge::LevelLine{"target"}},
               RangeAxis::Secondary};
  r.border = Border{"#112233", "4 2", 1.5};
  const Value got = ShadedRegion::to_json(r);
  // The label and the fill are unset in r, so their keys must be missing from the output, not
  // written as null or with defaults.
  const Value want = parse(R"({
    "x": {"from": {"value": -2.25}, "to": {"category": -3, "at": "middle"}},
    "y": {"from": {"end": "start"}, "to": {"levelLine": "target"}, "rangeAxis": "secondaryRange"},
    "border": {"color": "#112233", "width": 1.5, "dashArray": "4 2"}
  })");
  EXPECT_TRUE(plv_json::equal(got, want)) << plv_json::dump(got);
  EXPECT_EQ(ShadedRegion::from_json(got), r);

  r.y->range_axis = RangeAxis::Primary;
  // An axis that was set explicitly is written even when it is the primary one; only an unset one
  // is left out.
  EXPECT_EQ(ShadedRegion::to_json(r)["y"]["rangeAxis"], "primaryRange");
}

TEST(RegionsModel, NumbersThatAreNotFiniteAreWrittenAsNull) {
  const double inf = std::numeric_limits<double>::infinity();
  ShadedRegion r;
  // JSON has no form for NaN or infinity. The test puts such numbers into both x edges, a y edge,
  // the opacity and the border width, as each is written at its own place in the output.
  r.x = XRange{RegionEdge{RegionEdge::Value{NAN}}, RegionEdge{RegionEdge::Value{inf}}};
  r.y = YRange{ValueEdge{ValueEdge::Value{-inf}}, ValueEdge{ValueEdge::Value{1}}, std::nullopt};
  r.fill = RegionFill{"#000000", NAN};
  r.border = Border{"#000000", "", inf};
  const Value got = ShadedRegion::to_json(r);
  EXPECT_TRUE(got["x"]["from"]["value"].is_null());
  EXPECT_TRUE(got["x"]["to"]["value"].is_null());
  // A y value is written as a bare number, so here the edge itself becomes null, while an x edge
  // keeps its object with a null "value".
  EXPECT_TRUE(got["y"]["from"].is_null());
  EXPECT_TRUE(got["fill"]["opacity"].is_null());
  EXPECT_TRUE(got["border"]["width"].is_null());
  // The text form never holds a non-JSON token.
  EXPECT_EQ(plv_json::dump(got).find("nan"), std::string::npos);
}

TEST(RegionsModel, DocumentRegionsAreListedInIdOrderSkippingUnreadableOnes) {
  // Anything other than an object under "shadedRegions" gives an empty list, and so does a missing
  // or mistyped "annotations".
  for (const char* absent : {"null", "[]", R"("x")", "3"}) {
    EXPECT_TRUE(regions(document_with(absent)).empty()) << absent;
  }
  EXPECT_TRUE(regions(Value::object()).empty());
  EXPECT_TRUE(regions(parse(R"({"annotations": []})")).empty());

  // "bad" has a category edge without "at" and "n" is null, so neither is listed, yet they do not
  // stop the others from being read.
  const auto list = regions(document_with(R"({
    "b": {"y": {"from": 1, "to": 2}},
    "a1": {},
    "bad": {"x": {"from": {"category": 1}, "to": {"end": "end"}}},
    "a": {"label": {"text": "A", "visible": true}},
    "n": null
  })"));
  std::vector<std::string> ids;
  for (const auto& [id, region] : list) ids.push_back(id);
  // The ids are in text order, so "a" comes before "a1" although it was written later. The indices
  // 0 and 2 below depend on this order.
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "a1", "b"}));
  EXPECT_EQ(list[0].second.label, (RegionLabel{"A", true}));
  EXPECT_TRUE(list[2].second.y.has_value());
}

TEST(RegionsModel, ElementKeyAndRegionIdOfElementIds) {
  EXPECT_EQ(element_key("r1"), "shaded-region-r1");
  struct Case {
    const char* element_id;
    std::optional<std::string_view> want;
  };
  // After the prefix is removed, everything from the first "#" on is cut, and then one ending of
  // -body, -border or -label. The cut has to come first: "r1-label#2" ends in -label only once
  // "#2" is gone. If nothing is left, as for "shaded-region--body", there is no id. A name that
  // merely starts in a similar way, such as "shaded-regions", does not match.
  const std::vector<Case> cases = {
      {"shaded-region-r1-body", "r1"},
      {"shaded-region-r1-border", "r1"},
      {"shaded-region-r1-label", "r1"},
      {"shaded-region-r1-label#2", "r1"},
      {"shaded-region-r1#x-body", "r1"},
      {"shaded-region-r1", "r1"},
      {"shaded-region-a-b", "a-b"},
      {"shaded-region-x-body", "x"},
      {"shaded-region-x-label-body", "x-label"},  // only one ending is stripped
      {"shaded-region--body", std::nullopt},
      {"shaded-region--border", std::nullopt},
      {"shaded-region--label", std::nullopt},
      {"shaded-region-", std::nullopt},
      {"shaded-region-#1", std::nullopt},
      {"shaded-regions", std::nullopt},
      {"annotation-a-body", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(region_id_of(c.element_id), c.want) << c.element_id;
  }
  // The id is a slice of the element id it came from.
  const std::string id = "shaded-region-abc-body";
  const auto slice = region_id_of(id);
  ASSERT_TRUE(slice.has_value());
  // The prefix "shaded-region-" is 14 characters long, so the id must start at exactly that offset
  // in the same buffer.
  EXPECT_EQ(slice->data(), id.data() + 14);
}

TEST(RegionsModel, EqualityIsFieldByFieldWithDoubleSemantics) {
  ShadedRegion a;
  a.label = RegionLabel{"", false};
  ShadedRegion b;
  EXPECT_NE(a, b);  // an empty label is not an absent one
  b.label = RegionLabel{"", false};
  EXPECT_EQ(a, b);

  a.y = YRange{ValueEdge{ValueEdge::Value{0.0}}, ValueEdge{ValueEdge::End{true}}, std::nullopt};
  b.y = YRange{ValueEdge{ValueEdge::Value{-0.0}}, ValueEdge{ValueEdge::End{true}}, std::nullopt};
  // 0.0 and -0.0 compare equal as doubles, so a byte comparison of the fields would give a
  // different answer.
  EXPECT_EQ(a, b);
  b.y->range_axis = RangeAxis::Primary;
  EXPECT_NE(a, b);  // unset and Primary mean the same axis but are different values
  // Brings the two regions back to equal, so that the next difference can come only from the fill.
  b.y->range_axis.reset();

  a.fill = RegionFill{"#000000", NAN};
  b.fill = RegionFill{"#000000", NAN};
  // NaN is not equal to itself, so a region with a NaN opacity differs even from its own copy.
  // Code that looks for changes by comparing regions would see one every time.
  EXPECT_NE(a, b);
  // With a finite opacity in both, equality returns, which shows that NaN alone caused the
  // difference.
  b.fill->opacity = 0.5;
  a.fill->opacity = 0.5;
  EXPECT_EQ(a, b);

  // The same number in different variants differs.
  EXPECT_NE(ValueEdge{ValueEdge::Value{1}}, ValueEdge{ValueEdge::End{true}});
  EXPECT_NE(RegionEdge{RegionEdge::Value{1}}, category(1, CategoryAt::Middle));
  // Dash patterns are compared as text, so two spellings with different separators count as
  // different.
  EXPECT_NE((Border{"#000000", "4,2", 1}), (Border{"#000000", "4 2", 1}));

  // Copies share nothing.
  ShadedRegion c = a;
  c.label->text = "changed";
  EXPECT_EQ(a.label->text, "");
}

}  // namespace regions_model_test
}  // namespace plv_pptx_engine::shaded_regions
