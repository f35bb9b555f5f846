// The view switches and the single-purpose page-setup commands.
#include <gtest/gtest.h>

#include "cmd/view/view.h"
#include "engine_fixture.h"

namespace view_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_model::features::Orientation;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

// Wraps the shared fixture so that parameters can be written as Json values. run() expects success
// and hands back the parsed answer, while refused() expects failure and hands back the error text.
struct View : Book {
  Json run(std::string_view id, const Json& params = Json::object()) {
    return ok(s, id, params.dump());
  }
  std::string refused(std::string_view id, const Json& params) {
    return fails(s, id, params.dump());
  }
  // Sets the selection directly on the document instead of through a command. The text must parse,
  // as the result is dereferenced unchecked.
  void select(const char* a1) {
    doc().selection = selection::Selection::range(*RangeRef::parse(a1));
  }
  const cellwright_model::features::PrintSettings& print() { return sheet().print; }
};

TEST_F(View, ZoomAnswersThePercentAndLeavesTheDocumentUnmodified) {
  const struct {
    double percent;
    // Fractions are cut off, so 150.9 gives 150, and the result is held between 10 and 400.
    int zoom;
  } cases[] = {{150.9, 150}, {5, 10}, {1000, 400}, {100, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(run("view.zoom", {{"percent", c.percent}}), (Json{{"zoom", c.zoom}}));
    EXPECT_EQ(sheet().zoom, c.zoom);
  }
  // saved still equals workbook, so zooming does not count as an unsaved change.
  EXPECT_EQ(doc().saved, doc().workbook);
  EXPECT_NE(refused("view.zoom", Json::object()).find("missing `percent`"), std::string::npos);
  EXPECT_EQ(run("view.zoom100"), (Json{{"zoom", 100}}));
  select("A1:E5");  // five columns of 64 are 320 wide, five rows of 20 are 100 high
  // 320 × 3.75 is 1200, which is the width this answer corresponds to.
  EXPECT_EQ(run("view.zoomToSelection"), (Json{{"zoom", 375}}));
  // Columns 0 to 93 make 94 columns of 64. The same 1200 divided by 6016 is 19.9 percent, cut to
  // 19.
  doc().selection.ranges = {RangeRef(CellRef(0, 0), CellRef(4, 93))};  // 6016 wide
  EXPECT_EQ(run("view.zoomToSelection"), (Json{{"zoom", 19}}));
}

TEST_F(View, ViewModesAreSettingsNotEdits) {
  EXPECT_EQ(run("view.pageLayout"), (Json{{"view", "pageLayout"}}));
  EXPECT_EQ(sheet().view, cellwright_model::sheet::SheetViewMode::PageLayout);
  EXPECT_EQ(doc().saved, doc().workbook);
  // A sheet can be given by index, as here, or by name, as in the refused call that follows.
  EXPECT_EQ(run("view.pageBreakPreview", {{"sheet", 0}}), (Json{{"view", "pageBreakPreview"}}));
  EXPECT_NE(refused("view.normal", {{"sheet", "Nope"}}).find("Nope"), std::string::npos);
  // The refused command left the view as the previous one had set it.
  EXPECT_EQ(sheet().view, cellwright_model::sheet::SheetViewMode::PageBreakPreview);
  EXPECT_EQ(run("view.normal"), (Json{{"view", "normal"}}));
}

TEST_F(View, FreezePanesToggles) {
  doc().selection = selection::Selection::at(1, 1);
  // The pair counts the rows above and the columns left of the cell, so B2 gives 1 and 1. Calling
  // it again with panes frozen releases them.
  EXPECT_EQ(run("view.freezePanes"), (Json{{"freeze", {1, 1}}}));
  EXPECT_EQ(run("view.freezePanes"), (Json{{"freeze", nullptr}}));
  // C4 has three rows above it and two columns to its left.
  EXPECT_EQ(run("view.freezePanes", {{"cell", "C4"}}), (Json{{"freeze", {3, 2}}}));
  EXPECT_EQ(run("view.freezePanes", {{"cell", "A1"}}), (Json{{"freeze", nullptr}}));
  EXPECT_EQ(run("view.freezeTopRow"), (Json{{"freeze", {1, 0}}}));
  // Freezing the first column replaces the frozen top row instead of adding to it.
  EXPECT_EQ(run("view.freezeFirstColumn"), (Json{{"freeze", {0, 1}}}));
  EXPECT_EQ(run("view.unfreezePanes"), (Json{{"freeze", nullptr}}));
  ok(s, "edit.undo");
  // Unfreezing is a step that can be undone, and undo brings back the state just before it, the
  // frozen first column.
  EXPECT_EQ(sheet().freeze, CellRef(0, 1));
}

TEST_F(View, FlagsToggleOrTakeOn) {
  const struct {
    const char* id;
    // The lambdas capture nothing, which is what lets them convert to this plain function pointer.
    bool (*get)(const cellwright_model::sheet::Sheet&);
    bool start;
  } cases[] = {
      {"view.gridlines", [](const auto& s) { return s.show_gridlines; }, true},
      {"view.headings", [](const auto& s) { return s.show_headings; }, true},
      {"view.showZeros", [](const auto& s) { return s.show_zeros; }, true},
      {"view.rightToLeft", [](const auto& s) { return s.right_to_left; }, false},
      {"pageLayout.printGridlines", [](const auto& s) { return s.print.gridlines; }, false},
      {"pageLayout.printHeadings", [](const auto& s) { return s.print.headings; }, false},
  };
  for (const auto& c : cases) {
    // Without "on" the flag flips. The next call passes the value it already has, which must stay
    // put and not flip back, and the last one restores the starting value for the cases that
    // follow.
    EXPECT_EQ(run(c.id), (Json{{"on", !c.start}})) << c.id;
    EXPECT_EQ(c.get(sheet()), !c.start);
    EXPECT_EQ(run(c.id, {{"on", !c.start}}), (Json{{"on", !c.start}})) << c.id;
    EXPECT_EQ(run(c.id, {{"on", c.start}}), (Json{{"on", c.start}})) << c.id;
  }
  EXPECT_EQ(run("view.formulaBar"), (Json{{"on", false}}));
  EXPECT_EQ(run("view.formulaBar", {{"on", true}}), (Json{{"on", true}}));
}

TEST_F(View, PageSetupValuesGoThroughTheCheckedReaders) {
  // The capital L shows that the name is matched without regard to case.
  run("pageLayout.orientation", {{"orientation", "Landscape"}});
  EXPECT_EQ(print().orientation, Orientation::Landscape);
  run("pageLayout.orientation");
  EXPECT_EQ(print().orientation, Orientation::Portrait);
  EXPECT_NE(refused("pageLayout.orientation", {{"orientation", "upright"}})
                .find("orientation must be portrait or landscape, not `upright`"),
            std::string::npos);
  run("pageLayout.size", {{"paper", "a4"}});
  EXPECT_EQ(print().paper, "a4");
  EXPECT_NE(refused("pageLayout.size", {{"paper", "Napkin"}}).find("unknown paper size `Napkin`"),
            std::string::npos);
  // A refused paper name leaves the earlier choice in place.
  EXPECT_EQ(print().paper, "a4");
  run("pageLayout.size");
  // Without a paper name the command falls back to Letter.
  EXPECT_EQ(print().paper, "Letter");

  // The preset is applied first and single margins on top of it, so left becomes 2 while the other
  // five values come from "narrow".
  run("pageLayout.margins", {{"preset", "narrow"}, {"left", 2}});
  EXPECT_EQ(print().margins,
            (cellwright_model::features::Margins{2, 0.25f, 0.75f, 0.75f, 0.3f, 0.3f}));
  run("pageLayout.margins", {{"preset", "wide"}, {"top", 30}});
  // A top margin of 30 is cut to 20, whereas the negative one below is refused.
  EXPECT_EQ(print().margins, (cellwright_model::features::Margins{1, 1, 20, 1, 0.5f, 0.5f}));
  run("pageLayout.margins", {{"preset", "odd"}});
  // An unknown preset is not an error and leaves the top margin at the 20 set before.
  EXPECT_EQ(print().margins.top, 20.0f);
  EXPECT_NE(refused("pageLayout.margins", {{"top", -1}})
                .find("margin `top` must be a non-negative number"),
            std::string::npos);
}

TEST_F(View, AreasTitlesScalingAndBreaks) {
  run("pageLayout.printArea", {{"range", "B2:D9"}});
  EXPECT_EQ(print().print_area, RangeRef::parse("B2:D9"));
  run("pageLayout.printArea", {{"clear", true}});
  EXPECT_FALSE(print().print_area);
  EXPECT_NE(refused("pageLayout.printArea", {{"range", "?"}}).find("not a range"),
            std::string::npos);

  run("pageLayout.printTitles", {{"rows", "1:2"}, {"cols", "A:B"}});
  // Titles are zero-based pairs with both ends included, so rows 1:2 become 0 and 1.
  EXPECT_EQ(print().title_rows, std::pair(0u, 1u));
  EXPECT_EQ(print().title_cols, std::pair(0u, 1u));
  run("pageLayout.printTitles", {{"rows", "$3:$3"}});
  EXPECT_EQ(print().title_rows, std::pair(2u, 2u));
  // Each call sets both titles: leaving out "cols" clears the columns set before.
  EXPECT_FALSE(print().title_cols);

  run("pageLayout.scaleToFit", {{"scale", 50}, {"width", 1}});
  EXPECT_EQ(print().scale, 50);
  // The side that was not given is stored as 0.
  EXPECT_EQ(print().fit_to, (std::pair<std::uint16_t, std::uint16_t>(1, 0)));
  run("pageLayout.scaleToFit", {{"scale", 75.9}});
  EXPECT_EQ(print().scale, 75);
  // Giving a scale without a width or height drops the earlier fit. 75.9 is cut to 75.
  EXPECT_FALSE(print().fit_to);

  run("pageLayout.breaks", {{"cell", "C5"}});
  // Repeating a break must not store it twice. C5 puts one before row index 4 and one before
  // column index 2.
  run("pageLayout.breaks", {{"cell", "C5"}});
  EXPECT_EQ(print().row_breaks, (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(print().col_breaks, (std::vector<std::uint32_t>{2}));
  // A1 has nothing above or to its left, so no break is added there.
  run("pageLayout.breaks", {{"cell", "A1"}});
  EXPECT_EQ(print().row_breaks.size(), 1u);
  run("pageLayout.breaks", {{"cell", "B2"}});
  run("pageLayout.breaks", {{"cell", "C5"}, {"remove", true}});
  // Removing C5's breaks leaves those of B2, at index 1 in both directions.
  EXPECT_EQ(print().row_breaks, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(print().col_breaks, (std::vector<std::uint32_t>{1}));
  // When both are given, reset wins and nothing is inserted.
  run("pageLayout.breaks", {{"reset", true}, {"insert", true}});
  EXPECT_TRUE(print().row_breaks.empty() && print().col_breaks.empty());
}

TEST_F(View, HeaderAndFooterTextsAndSections) {
  run("pageLayout.headerFooter", {{"footer", "&CConfidential"}});
  const Json r =
      run("pageLayout.headerFooter",
          {{"part", "footer"}, {"section", "right"}, {"text", "Page &[Page] of &[Pages]"}});
  // Setting one section keeps the others: the centre text stays and the right section is added
  // after it, with &[Page] and &[Pages] turned into their short codes.
  EXPECT_EQ(r["footer"], "&CConfidential&RPage &P of &N");
  EXPECT_EQ(r.size(), 8u);
  // No part is named, so the text goes to the header. "centre" is accepted besides "center".
  run("pageLayout.headerFooter",
      {{"page", "first"}, {"section", "centre"}, {"text", "&[Tab]"}, {"differentFirst", true}});
  EXPECT_EQ(print().first_header, "&C&A");
  EXPECT_TRUE(print().different_first);
  run("pageLayout.headerFooter", {{"evenHeader", std::string(400, 'e')}});
  // Longer texts are cut to 255 characters instead of being refused.
  EXPECT_EQ(print().even_header.size(), 255u);
  const struct {
    Json params;
    const char* message;
  } bad[] = {
      {{{"part", "side"}}, "`part` must be header or footer, not `side`"},
      {{{"section", "middle"}}, "`section` must be left, center or right, not `middle`"},
      {{{"section", "left"}, {"page", "last"}}, "`page` must be odd, even or first, not `last`"},
      {{{"sheet", "Nope"}, {"header", "x"}}, "Nope"},
  };
  for (const auto& c : bad)
    EXPECT_NE(refused("pageLayout.headerFooter", c.params).find(c.message), std::string::npos)
        << c.message;
}

TEST_F(View, Themes) {
  run("pageLayout.theme", {{"name", "ocean"}, {"majorFont", "Georgia"}});
  EXPECT_EQ(doc().workbook->theme.name, "ocean");
  EXPECT_EQ(doc().workbook->theme.colors[4], 0x1F78B4u);
  EXPECT_EQ(doc().workbook->theme.major_font, "Georgia");
  Json colors = Json::array();
  // The index is written in decimal digits but read as hexadecimal, so entry 11 becomes "#000011",
  // which is 0x11 or 17. The added zero keeps each colour at six digits.
  for (int i = 0; i < 12; ++i)
    colors.push_back("#0000" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  run("pageLayout.theme", {{"colors", colors}});
  // Giving colours without a name does not keep "ocean" as the theme's name.
  EXPECT_EQ(doc().workbook->theme.name, "Wright");
  EXPECT_EQ(doc().workbook->theme.colors[11], 0x11u);
  // Eleven colours are left and the name is unknown as well; the refusal that comes back is about
  // the name.
  colors.erase(colors.begin());
  EXPECT_NE(refused("pageLayout.theme", {{"name", "Mars"}, {"colors", colors}})
                .find("unknown theme `Mars`"),
            std::string::npos);
  // The first entry of the theme list must have the same colours as a default-constructed Theme,
  // so the two have to change together.
  EXPECT_EQ(cmd::view::themes[0].colors, cellwright_model::style::Theme().colors);
}

}  // namespace view_test
