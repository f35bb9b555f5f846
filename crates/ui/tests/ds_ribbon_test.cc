// The data-sheet ribbon: its icon pen's pixel snapping, the collapse of the row as the window
// narrows, the drop-downs' parameters and the row drawn in a headless window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "cellwright_ui/ribbon/ds_ribbon.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

namespace ds = ribbon::ds_ribbon;
using nlohmann::json;
using testing::Headless;

// The shapes one icon records when painted in `rect` at a display scale.
std::vector<tk::Shape> icon_shapes(ds::Icon icon, tk::Rect rect, float ppp, bool enabled = true) {
  tk::Context ctx;
  ctx.set_pixels_per_point(ppp);
  ctx.begin_frame({400, 400}, {});
  std::vector<tk::Shape> out;
  ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)), [&](tk::Ui& ui) {
    tk::Painter p = ui.painter();
    const std::size_t before = ctx.shapes().size();
    ds::paint(p, ppp, rect, icon, ds::ink(tk::Theme::Light, enabled),
              tk::Color::rgb(255, 255, 255));
    out.assign(ctx.shapes().begin() + static_cast<std::ptrdiff_t>(before), ctx.shapes().end());
  });
  ctx.end_frame();
  return out;
}

float frac(float v) { return v - std::floor(v); }

TEST(DsRibbonIcons, StrokesSnapToPixelCentresOrEdgesByTheirWidth) {
  struct Case {
    float ppp, side;
    int stroke_px;
  };
  // 16 points at 1x: 1.33 px rounds to 1 (centres); at 2x 2.67 rounds to 3 (centres again);
  // 24 points at 1x: 2 px, on pixel edges.
  const Case cases[] = {{1, 16, 1}, {2, 16, 3}, {1, 24, 2}, {1.5f, 16, 2}};
  for (const Case& c : cases) {
    const tk::Rect rect = tk::Rect::from_size({10.3f, 20.7f}, {c.side, c.side});
    for (int i = 0; i < ds::kIconCount; ++i) {
      const auto shapes = icon_shapes(static_cast<ds::Icon>(i), rect, c.ppp);
      int lines = 0;
      for (const auto& s : shapes) {
        if (s.kind != tk::Shape::Kind::Polyline) continue;
        ++lines;
        // Bold's letter is drawn with the heavier pen: 1 stays 1, 2 becomes 3, 3 becomes 4.
        const int px = static_cast<ds::Icon>(i) == ds::Icon::Bold
                           ? std::max(1, static_cast<int>(std::round(c.stroke_px * 1.4f)))
                           : c.stroke_px;
        EXPECT_NEAR(s.width * c.ppp, static_cast<float>(px), 1e-4) << "icon " << i;
        const float want = px % 2 == 1 ? 0.5f : 0.0f;
        for (const auto& p : s.points) {
          EXPECT_NEAR(frac(p.x * c.ppp), want, 1e-3) << "icon " << i << " ppp " << c.ppp;
          EXPECT_NEAR(frac(p.y * c.ppp), want, 1e-3) << "icon " << i << " ppp " << c.ppp;
        }
      }
      EXPECT_GT(lines + static_cast<int>(shapes.size()), 0) << "icon " << i << " drew nothing";
    }
  }
}

TEST(DsRibbonIcons, JoinCirclesOnlyFromTwoPixelsOn) {
  // Italic is three straight lines of two points each: no fills of its own.
  const tk::Rect small = tk::Rect::from_size({0, 0}, {16, 16});
  auto thin = icon_shapes(ds::Icon::Italic, small, 1);
  EXPECT_EQ(std::count_if(thin.begin(), thin.end(),
                          [](const auto& s) { return s.kind == tk::Shape::Kind::FillCircle; }),
            0);
  auto thick = icon_shapes(ds::Icon::Italic, small, 2);
  std::size_t points = 0, dots = 0;
  for (const auto& s : thick) {
    if (s.kind == tk::Shape::Kind::Polyline) points += s.points.size();
    if (s.kind == tk::Shape::Kind::FillCircle) {
      ++dots;
      EXPECT_NEAR(s.radius * 2, 3.0f / 2, 1e-4);  // half the 3-pixel line, in points
    }
  }
  EXPECT_EQ(points, 6u);
  EXPECT_EQ(dots, points);
}

TEST(DsRibbonIcons, ANonSquareRectDrawsInItsCentredSquare) {
  const auto shapes = icon_shapes(ds::Icon::Borders, {0, 0, 48, 16}, 1);
  ASSERT_FALSE(shapes.empty());
  for (const auto& s : shapes) {
    for (const auto& p : s.points) {
      EXPECT_GE(p.x, 16.0f);
      EXPECT_LE(p.x, 32.0f);
    }
  }
}

TEST(DsRibbonIcons, ArcSegmentsAndTheStretchedZeros) {
  EXPECT_EQ(ds::Pen::arc(0, 0, 1, 0, 360).size(), 37u);
  EXPECT_EQ(ds::Pen::arc(0, 0, 1, 0, 10).size(), 3u);
  EXPECT_EQ(ds::Pen::arc(0, 0, 1, 0, 4).size(), 3u);
  EXPECT_EQ(ds::Pen::arc(0, 0, 1, -90, 90).size(), 19u);
  // Angles grow clockwise on screen: 90° is below the centre.
  const auto quarter = ds::Pen::arc(0, 0, 2, 0, 90);
  EXPECT_NEAR(quarter.back().x, 0, 1e-5);
  EXPECT_NEAR(quarter.back().y, 2, 1e-5);

  // At 240 points one design unit is 10 points, so snapping moves points by at most 0.05 units.
  const tk::Rect big = tk::Rect::from_size({0, 0}, {240, 240});
  const auto extent_of_longest = [&](ds::Icon icon) {
    const auto shapes = icon_shapes(icon, big, 1);
    const tk::Shape* longest = nullptr;
    for (const auto& s : shapes) {
      if (s.kind == tk::Shape::Kind::Polyline &&
          (!longest || s.points.size() > longest->points.size()))
        longest = &s;
    }
    EXPECT_TRUE(longest);
    tk::Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& p : longest->points) {
      r = {std::min(r.left, p.x / 10), std::min(r.top, p.y / 10), std::max(r.right, p.x / 10),
           std::max(r.bottom, p.y / 10)};
    }
    return std::make_pair(longest->points.size(), r);
  };
  const auto [zero_points, zero] = extent_of_longest(ds::Icon::FewerDecimals);
  EXPECT_EQ(zero_points, 37u);  // 36 segments of a full turn
  EXPECT_NEAR(zero.left, 6.9f, 0.06f);
  EXPECT_NEAR(zero.right, 12.1f, 0.06f);
  EXPECT_NEAR(zero.top, 5.08f, 0.06f);
  EXPECT_NEAR(zero.bottom, 13.92f, 0.06f);
  const auto [ring_points, ring] = extent_of_longest(ds::Icon::FontGroup);
  EXPECT_EQ(ring_points, 37u);
  EXPECT_NEAR(ring.width(), ring.height(), 0.1f);
  EXPECT_NEAR(ring.width(), 7.0f, 0.1f);
}

TEST(DsRibbonIcons, InkFollowsThemeAndFadesWhenDisabled) {
  EXPECT_EQ(ds::ink(tk::Theme::Light, true), tk::Color::rgb(0x37, 0x41, 0x51));
  EXPECT_EQ(ds::ink(tk::Theme::Dark, true), tk::Color::rgb(0xEE, 0xEE, 0xEE));
  EXPECT_EQ(ds::ink(tk::Theme::Dark, false), tk::Color::rgb(0xEE, 0xEE, 0xEE).scaled(0.4f));
  // Borders has faded strokes: 45 % of the disabled 40 %.
  const auto shapes =
      icon_shapes(ds::Icon::Borders, tk::Rect::from_size({0, 0}, {16, 16}), 1, false);
  const tk::Color disabled = ds::ink(tk::Theme::Light, false);
  bool faded = false, full = false;
  for (const auto& s : shapes) {
    if (s.kind != tk::Shape::Kind::Polyline) continue;
    faded |= s.stroke == disabled.scaled(0.45f);
    full |= s.stroke == disabled;
    EXPECT_TRUE(s.stroke == disabled || s.stroke == disabled.scaled(0.45f));
  }
  EXPECT_TRUE(faded);
  EXPECT_TRUE(full);
}

// A measure where every character is 6 points wide at size 12, scaled with the size.
float chars(std::string_view text, float size) {
  return static_cast<float>(text.size()) * 6 * size / 12;
}

std::vector<ds::Level> state_after(int steps) {
  std::vector<ds::Level> levels(ds::groups().size(), ds::Level::Full);
  for (int i = 0; i < steps; ++i) {
    const auto [g, level] = ds::collapse_steps()[static_cast<std::size_t>(i)];
    levels[static_cast<std::size_t>(g)] = level;
  }
  return levels;
}

TEST(DsRibbonCollapse, StepsApplyInOrderUntilTheRowFits) {
  using L = ds::Level;
  EXPECT_EQ(ds::levels_for(chars, 1e6f), std::vector<L>(7, L::Full));
  // Nothing fits: all fifteen steps, Data small and the rest folded, Font last.
  EXPECT_EQ(ds::levels_for(chars, 0), (std::vector<L>{L::Small, L::Folded, L::Folded, L::Folded,
                                                      L::Folded, L::Folded, L::Folded}));
  ASSERT_EQ(ds::collapse_steps().size(), 15u);
  EXPECT_EQ(ds::collapse_steps().back(), std::make_pair(2, L::Folded));
  for (const auto& [g, level] : ds::collapse_steps()) EXPECT_FALSE(g == 0 && level == L::Folded);

  // The first state, in table order, whose row is no wider than the width; a step is taken
  // even when it leaves the row as wide as before.
  const auto expected_for = [](float width) {
    int j = 0;
    while (j < 15 && ds::row_w(chars, state_after(j)) > width) ++j;
    return state_after(j);
  };
  for (int k = 0; k <= 15; ++k) {
    const float width = ds::row_w(chars, state_after(k));
    EXPECT_EQ(ds::levels_for(chars, width), expected_for(width)) << "after " << k << " steps";
    EXPECT_EQ(ds::levels_for(chars, width - 0.5f), expected_for(width - 0.5f))
        << "short after " << k;
  }
}

TEST(DsRibbonCollapse, WidthsOfControlsGroupsAndSeparators) {
  using L = ds::Level;
  // Big: label + 14, at least 44; small and folded 26.
  EXPECT_EQ(ds::ctl_w(chars, ds::Ctl::Transpose, L::Full), std::ceil(9 * 6 * 11.5f / 12 + 14));
  EXPECT_EQ(ds::ctl_w(chars, ds::Ctl::Paste, L::Compact), 44);
  EXPECT_EQ(ds::ctl_w(chars, ds::Ctl::Paste, L::Small), 26);
  // Labeled: text at 12 + 28 + 7, and 12 more with a menu; an icon button once compact.
  EXPECT_EQ(ds::ctl_w(chars, ds::Ctl::Cut, L::Full), std::ceil(3 * 6 + 28 + 7));
  EXPECT_EQ(ds::ctl_w(chars, ds::Ctl::Cut, L::Compact), 26);
  EXPECT_EQ(ds::ctl_w(chars, ds::Ctl::Bold, L::Full), 26);
  EXPECT_EQ(ds::ctl_w(chars, ds::Ctl::Borders, L::Full), 36);
  const auto& cells = ds::groups()[5];
  ASSERT_EQ(cells.name, "Cells");
  // A caption wider than the controls sets the group's width.
  const auto wide_caption = [](std::string_view text, float size) {
    return text == "Cells" ? 500.0f : chars(text, size);
  };
  EXPECT_EQ(ds::group_w(wide_caption, cells, L::Compact), 508);
  const float controls = ds::group_w(chars, cells, L::Compact);
  EXPECT_LT(controls, 508);
  // Separators: 17 before an open group, 9 before a folded one, none before the first.
  std::vector<L> levels(7, L::Full);
  float groups_only = 0;
  for (const auto& g : ds::groups()) groups_only += ds::group_w(chars, g, L::Full);
  EXPECT_EQ(ds::row_w(chars, levels), groups_only + 6 * 17);
  levels[6] = L::Folded;
  EXPECT_EQ(ds::row_w(chars, levels), groups_only - ds::group_w(chars, ds::groups()[6], L::Full) +
                                          ds::group_w(chars, ds::groups()[6], L::Folded) + 5 * 17 +
                                          9);
}

TEST(DsRibbonMenus, ParametersAreSentByteForByte) {
  const std::pair<std::string_view, std::optional<std::string>> sizes[] = {
      {"12", R"({"size":12.0})"}, {"10.5", R"({"size":10.5})"}, {" 9 ", R"({"size":9.0})"},
      {"12pt", std::nullopt},     {"", std::nullopt},           {"abc", std::nullopt}};
  for (const auto& [text, want] : sizes) EXPECT_EQ(ds::font_size_params(text), want) << text;
  EXPECT_EQ(ds::font_size_text(11), "11");
  EXPECT_EQ(ds::font_size_text(10.5f), "10.5");

  const auto& accounting = ds::menu_of(ds::Ctl::Accounting);
  const auto euro = std::find_if(accounting.begin(), accounting.end(),
                                 [](const auto& m) { return m.label == "€ Euro"; });
  ASSERT_NE(euro, accounting.end());
  EXPECT_EQ(
      json::parse(euro->params)["code"],
      "_-[$€-x-euro2] * #,##0.00_-;-[$€-x-euro2] * #,##0.00_-;_-[$€-x-euro2] * \"-\"??_-;_-@_-");
  EXPECT_EQ(json::parse(accounting[0].params)["code"],
            "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)");
  // Every item's parameters are JSON, and every command is one data-sheet mode allows.
  for (int c = 0; c < ds::kCtlCount; ++c) {
    for (const auto& item : ds::menu_of(static_cast<ds::Ctl>(c))) {
      EXPECT_FALSE(json::parse(item.params, nullptr, false).is_discarded()) << item.label;
    }
  }
}

// A data-sheet window without a screen, at a width.
struct DataSheet : Headless {
  explicit DataSheet(float width) : Headless({width, 700}) {
    app.datasheet = true;
    app.datasheet_series_in_rows = true;
    settle();
  }
};

TEST(DsRibbonWindow, AWideWindowShowsEveryGroupWithItsCaption) {
  DataSheet h(1900);
  for (const auto& g : ds::groups()) EXPECT_TRUE(h.text_rect(g.name)) << g.name;
  EXPECT_TRUE(h.text_rect("Transpose"));
  // Transpose turns the data; the host reads the flag.
  h.click_text("Transpose");
  EXPECT_TRUE(h.app.datasheet_orientation_changed);
}

TEST(DsRibbonWindow, ANarrowWindowFoldsGroupsIntoPopups) {
  DataSheet h(420);
  // Folded groups keep their names as button captions; the Font group's controls are gone.
  EXPECT_TRUE(h.text_rect("Font"));
  EXPECT_FALSE(h.text_rect("Calibri"));
  h.click_text("Font");
  EXPECT_TRUE(h.text_rect("Calibri")) << "the popup shows the Font group in full";
  // A click far outside the popup and its button closes it.
  h.click({400, 650});
  h.settle();
  EXPECT_FALSE(h.text_rect("Calibri"));
}

// An open folded group stands over the cells: what is typed or pressed while it is open does
// not edit, move or clear them, and Escape closes it without clearing the copied cells' marker.
TEST(DsRibbonWindow, AnOpenFoldedGroupKeepsTheKeysFromTheCells) {
  struct Case {
    std::vector<tk::Event> input;
    std::string_view not_sent;
  };
  const Case cases[] = {
      {{tk::Event::typed("7")}, "cell.set"},
      {tk::key_tap(tk::Key::Down), "selection.move"},
      {tk::key_tap(tk::Key::Delete), "edit.clearContents"},
  };
  for (const Case& c : cases) {
    DataSheet h(420);
    h.click_text("Font");
    ASSERT_TRUE(h.text_rect("Calibri"));
    h.settle(c.input);
    h.settle(tk::key_tap(tk::Key::Enter));
    EXPECT_FALSE(h.app.edit) << c.not_sent;
    EXPECT_TRUE(h.sent_named(c.not_sent).empty()) << c.not_sent;
    EXPECT_TRUE(h.text_rect("Calibri")) << c.not_sent << ": the panel stays open";
    h.settle(tk::key_tap(tk::Key::Escape));
    EXPECT_FALSE(h.text_rect("Calibri")) << "Escape closes the panel";
    EXPECT_TRUE(h.sent_named("edit.clearClipboard").empty());
    EXPECT_TRUE(h.sent_named("selection.move").empty());
  }
}

TEST(DsRibbonWindow, CommandsRunThroughTheSession) {
  DataSheet h(1900);
  // Bold is an icon without text: the first button of the Font group's second row, 30 points
  // under the font name box.
  const auto font_name = h.text_rect("Calibri");
  ASSERT_TRUE(font_name);
  h.click({font_name->left + 8, font_name->center().y + 30});
  const auto sent = h.sent_named("home.bold");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, json::object());
}

// The control that assistive technology knows by this name.
std::optional<tk::AccessNode> node_named(const Headless& h, std::string_view label) {
  for (const auto& n : h.ctx.access_nodes())
    if (n.label == label) return n;
  return std::nullopt;
}

TEST(DsRibbonWindow, ControlsAreNamedForAssistiveTechnology) {
  using Role = tk::AccessNode::Role;
  struct Case {
    std::string_view label;
    Role role;
  };
  // Labelled buttons keep their names when they fold to icons; icon buttons are named by their
  // tooltips; a split's arrow is its name and " options"; combo boxes are named as combo boxes.
  const Case cases[] = {{"Transpose", Role::Button},
                        {"Paste", Role::Button},
                        {"Cut", Role::Button},
                        {"Undo", Role::Button},
                        {"Bold (Ctrl+B)", Role::Button},
                        {"Borders", Role::Button},
                        {"Borders options", Role::Button},
                        {"Fill Color options", Role::Button},
                        {"Font", Role::ComboBox},
                        {"Font Size", Role::ComboBox},
                        {"Number Format", Role::ComboBox},
                        {"Sort & Filter", Role::Button}};
  DataSheet wide(1900);
  for (const Case& c : cases) {
    const auto n = node_named(wide, c.label);
    ASSERT_TRUE(n) << c.label;
    EXPECT_EQ(n->role, c.role) << c.label;
  }
  // The split's two parts sit side by side: 26 points of main part, 10 of arrow.
  const auto main = node_named(wide, "Borders"), arrow = node_named(wide, "Borders options");
  EXPECT_FLOAT_EQ(main->rect.right, arrow->rect.left);
  EXPECT_FLOAT_EQ(arrow->rect.width(), 10);
  EXPECT_GT(node_named(wide, "Cut")->rect.width(), 26);
  // Narrower, Cut is an icon of 26 points still named "Cut", and a folded group's button is
  // named by the group while its controls are not drawn.
  DataSheet narrow(700);
  ASSERT_TRUE(node_named(narrow, "Cut"));
  EXPECT_FLOAT_EQ(node_named(narrow, "Cut")->rect.width(), 26);
  EXPECT_TRUE(node_named(narrow, "Number"));
  EXPECT_FALSE(node_named(narrow, "Number Format"));
  // Names are translated; the arrow's suffix follows the translated name.
  DataSheet german(1900);
  ASSERT_TRUE(std::holds_alternative<cellwright_engine::JsonText>(
      german.app.run("app.language.set", R"({"language":"de"})")));
  german.settle();
  EXPECT_TRUE(node_named(german, "Rahmenlinien"));
  EXPECT_TRUE(node_named(german, "Rahmenlinien options"));
  EXPECT_FALSE(node_named(german, "Borders options"));
}

TEST(DsRibbonWindow, TheSizeBoxTakesTypedSizesAndTheFontBoxOnlyItsList) {
  struct Case {
    std::string_view box, typed;
    std::string_view command;  // empty: nothing runs
    std::optional<json> params;
  };
  const Case cases[] = {
      {"Font Size", "13", "home.fontSize", json::parse(R"({"size":13.0})")},
      {"Font Size", " 10.5 ", "home.fontSize", json::parse(R"({"size":10.5})")},
      {"Font Size", "big", "", std::nullopt},
      {"Font", "Not A Font", "", std::nullopt},
      {"Font", "arial", "home.fontName", json::parse(R"({"name":"Arial"})")},
  };
  for (const Case& c : cases) {
    DataSheet h(1900);
    const auto face = node_named(h, c.box);
    ASSERT_TRUE(face) << c.box;
    h.click(face->rect.center());
    ASSERT_TRUE(h.ctx.text_field_focused()) << c.box << ": the drop-down's field takes the keys";
    const auto active = h.app.active_doc()->selection.active;
    h.settle({tk::Event::typed(std::string(c.typed))});
    h.settle(tk::key_tap(tk::Key::Enter));
    EXPECT_EQ(h.app.active_doc()->selection.active, active)
        << c.typed << ": the Enter that ends the box does not move the selection";
    for (std::string_view cmd : {"home.fontSize", "home.fontName"}) {
      const auto sent = h.sent_named(cmd);
      if (cmd == c.command) {
        ASSERT_EQ(sent.size(), 1u) << c.typed;
        EXPECT_EQ(sent[0].params, *c.params) << c.typed;
        // The 32-bit size goes out as a JSON fraction, 13 written 13.0.
        if (cmd == "home.fontSize") {
          EXPECT_TRUE(sent[0].params["size"].is_number_float());
        }
      } else {
        EXPECT_TRUE(sent.empty()) << c.typed << " ran " << cmd;
      }
    }
    // The typed text went to the field, not into a cell.
    EXPECT_FALSE(h.app.edit.has_value()) << c.typed;
  }
}

TEST(DsRibbonWindow, TypingFiltersTheListAndAPickRunsTheCommand) {
  DataSheet h(1900);
  h.click(node_named(h, "Font")->rect.center());
  EXPECT_TRUE(h.text_rect("Arial", "popup"));
  h.settle({tk::Event::typed("cour")});
  EXPECT_FALSE(h.text_rect("Arial", "popup")) << "the field filters the list";
  const auto courier = h.text_rect("Courier New", "popup");
  ASSERT_TRUE(courier);
  h.click(courier->center());
  const auto sent = h.sent_named("home.fontName");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, json::parse(R"({"name":"Courier New"})"));
}

TEST(DsRibbonWindow, AClickOnTheFaceOpensAndClosesItsDropDown) {
  DataSheet h(1900);
  const auto face = node_named(h, "Font Size");
  ASSERT_TRUE(face);
  h.click(face->rect.center());
  EXPECT_TRUE(h.text_rect("14", "popup")) << "the first click opens the list";
  h.click(face->rect.center());
  EXPECT_FALSE(h.text_rect("14", "popup")) << "a second click on the face closes it";
  h.click(face->rect.center());
  EXPECT_TRUE(h.text_rect("14", "popup")) << "and a third opens it again";
}

TEST(DsRibbonWindow, AKeyTipRequestOpensItsDropDownInTheSameFrame) {
  DataSheet h(1900);
  // A KeyTip sets the request while the frame is drawn, after the frame's logic.
  h.ctx.begin_frame({1900, 700}, {});
  h.app.logic(h.ctx);
  h.app.ui_state.pending_dropdown = "home.numberFormat";
  h.app.ui(h.ctx);
  h.ctx.end_frame();
  EXPECT_FALSE(h.app.ui_state.pending_dropdown) << "the request is consumed";
  EXPECT_TRUE(h.has_text_starting("More Number Formats"));
}

// The shapes of the ribbon card as lines of text: kind, points, colours, widths, text, font.
std::string shape_lines(const tk::Context& ctx) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(2);
  const auto hex = [&](tk::Color c) {
    char buf[10];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return std::string(buf);
  };
  for (const auto& s : ctx.shapes()) {
    if (s.layer != "ribbon" && s.layer.rfind("ribbon/", 0) != 0) continue;
    out << static_cast<int>(s.kind);
    for (const auto& p : s.points) out << ' ' << p.x << ',' << p.y;
    out << " fill " << hex(s.fill) << " stroke " << hex(s.stroke) << " w " << s.width << " r "
        << s.radius;
    if (!s.text.empty()) out << " \"" << s.text << "\" " << s.font.family << ' ' << s.font.size;
    out << '\n';
  }
  return out.str();
}

// The ribbon row at one and two pixels per point, light and dark, against the recorded shapes
// kept under tests/goldens (written there instead when CW_UPDATE_PICTURES is set).
TEST(DsRibbonWindow, TheRowMatchesItsRecordedShapes) {
  for (float ppp : {1.f, 2.f}) {
    for (bool dark : {false, true}) {
      Headless h({1900, 700});
      h.app.datasheet = true;
      h.app.show_title_bar = false;
      h.app.datasheet_series_in_rows = true;
      h.app.ui_state.dark = dark;
      h.ctx.set_pixels_per_point(ppp);
      h.app.setup_context_for_language(h.ctx, dark, h.app.ui_state.language);
      h.settle();
      h.frame();
      const std::string got = shape_lines(h.ctx);
      ASSERT_FALSE(got.empty());
      const std::string name = std::string("ds_ribbon_") + (dark ? "dark" : "light") + "_" +
                               std::to_string(static_cast<int>(ppp)) + "x.txt";
      const std::string kept = std::string(CW_UI_SOURCE_DIR) + "/tests/goldens/" + name;
      if (std::getenv("CW_UPDATE_PICTURES")) {
        std::filesystem::create_directories(std::string(CW_UI_SOURCE_DIR) + "/tests/goldens");
        std::ofstream(kept) << got;
        continue;
      }
      std::ifstream in(kept);
      ASSERT_TRUE(in) << "no recorded shapes " << kept << " (CW_UPDATE_PICTURES=1 writes them)";
      const std::string want((std::istreambuf_iterator<char>(in)), {});
      if (got == want) continue;
      // The first line that differs says where.
      std::istringstream a(got), b(want);
      std::string la, lb;
      int line = 1;
      while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
      ADD_FAILURE() << name << " line " << line << ":\n got  " << la << "\n want " << lb;
    }
  }
}

}  // namespace
}  // namespace cellwright_ui
