/*
 * Pins the exact JSON text a scene is written as, and the value behaviour of the element members
 * held out of line. The small tests compare literal text, so member order, indentation and number
 * forms all count as part of the format. element_json cuts one element out of a whole written
 * scene; the larger tests join such cuts, or text built by hand, into the expected output. The
 * text from to_json is then compared with what write_json hands over piece by piece, both on
 * several cores and on one. The last tests run the same writes on an optional and on an OutOfLine
 * holder, then check that copied elements share nothing.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/tests/one_core.h"
#include "plv_pptx_scene/scene.h"

namespace plv_pptx_scene {
namespace scene_test {

// The unset optionals renders and settled leave no member behind, while historyDependent is
// written even when false. An empty element list stays on one line as "[]".
TEST(Scene, FreshSceneSerialises) {
  const Scene s = Scene::make("chart-1", "seed", 400, 300);
  EXPECT_EQ(s.schema, 1u);
  EXPECT_TRUE(s.elements.empty());
  EXPECT_FALSE(s.layout.renders.has_value());
  EXPECT_FALSE(s.layout.settled.has_value());
  EXPECT_FALSE(s.layout.history_dependent);
  EXPECT_EQ(to_json(s),
            "{\n"
            "  \"schema\": 1,\n"
            "  \"chartId\": \"chart-1\",\n"
            "  \"producer\": \"seed\",\n"
            "  \"frame\": {\n"
            "    \"width\": 400.0,\n"
            "    \"height\": 300.0\n"
            "  },\n"
            "  \"elements\": [],\n"
            "  \"layout\": {\n"
            "    \"historyDependent\": false\n"
            "  }\n"
            "}");
}

// Writes a scene holding just this element and returns the text between the array's brackets. The
// element keeps its four-space indentation and carries no separator or final newline, so callers
// can join results with ",\n".
std::string element_json(const Element& e) {
  Scene s = Scene::make("c", "p", 1, 1);
  s.elements.push_back(e);
  const std::string all = to_json(s);
  // The 16 is the length of the searched text itself: two spaces, ten characters of quoted name,
  // ": [" and the newline. It has to change together with that text.
  const std::size_t from = all.find("  \"elements\": [\n") + 16;
  // Nested arrays close at a deeper indentation and newlines inside strings are escaped, so this
  // match can only be the end of the element list.
  const std::size_t to = all.find("\n  ],\n  \"layout\"");
  return all.substr(from, to - from);
}

// Optional members that are unset are left out, and so is visible while it keeps its default of
// true.
TEST(Scene, MinimalElementHasOnlyIdKindAndBounds) {
  Element e;
  e.id = "plot";
  e.kind = ElementKind::PlotArea;
  e.bounds = {1.5, 2, 3, 4};
  EXPECT_EQ(element_json(e),
            "    {\n"
            "      \"id\": \"plot\",\n"
            "      \"kind\": \"plotArea\",\n"
            "      \"bounds\": {\n"
            "        \"x\": 1.5,\n"
            "        \"y\": 2.0,\n"
            "        \"w\": 3.0,\n"
            "        \"h\": 4.0\n"
            "      }\n"
            "    }");
}

// Sets the optional members in one go and compares the whole text, so a member written in another
// place fails here even if the JSON would mean the same.
TEST(Scene, FullElementWritesMembersInOrder) {
  Element e;
  e.id = "segment-0-1";
  e.kind = ElementKind::Segment;
  e.series = 0;
  e.category = 1;
  e.side = Side::Bottom;
  e.key = "k";
  e.bounds = {0, 0, 10, 20};
  Text t;
  // Text follows the same rule as the element: fields left at their defaults, such as the font
  // family, do not appear.
  t.content = "a";
  t.bold = true;
  t.unturned = std::make_pair(5.0, 6.0);
  e.text = t;
  e.fill = Paint{};  // present but empty
  e.stroke = Paint::rgb("#112233");
  e.stroke->palette_slot = 3;
  e.stroke_width_pt = 0.75;
  e.placement = "inside";
  e.rounded = std::make_pair(Side::Bottom, 4.0);
  // A quad lists its control point before its end point, so (1, 2, 3, 4) curves by (1, 2) to (3,
  // 4). Closing has no points and is written as a bare string, not an object.
  e.path = std::vector<PathSeg>{PathSeg::move(10, 20.5), PathSeg::quad(1, 2, 3, 4),
                                PathSeg::line(0, 0), PathSeg::close()};
  // An empty list that is set differs from an unset one: it is written as "[]", just as the empty
  // fill is written as "{}".
  e.dash = std::vector<double>{};
  e.corner_pt = 2;
  e.fill_opacity = 0.5;
  e.gradient = Gradient{"#000000", "#ffffff"};
  e.visible = false;
  EXPECT_EQ(element_json(e),
            R"(    {
      "id": "segment-0-1",
      "kind": "segment",
      "series": 0,
      "category": 1,
      "side": "bottom",
      "key": "k",
      "bounds": {
        "x": 0.0,
        "y": 0.0,
        "w": 10.0,
        "h": 20.0
      },
      "text": {
        "content": "a",
        "bold": true,
        "unturned": [
          5.0,
          6.0
        ]
      },
      "fill": {},
      "stroke": {
        "rgb": "#112233",
        "paletteSlot": 3
      },
      "strokeWidthPt": 0.75,
      "placement": "inside",
      "rounded": [
        "bottom",
        4.0
      ],
      "path": [
        {
          "move": [
            10.0,
            20.5
          ]
        },
        {
          "quad": [
            1.0,
            2.0,
            3.0,
            4.0
          ]
        },
        {
          "line": [
            0.0,
            0.0
          ]
        },
        "close"
      ],
      "dash": [],
      "cornerPt": 2.0,
      "fillOpacity": 0.5,
      "gradient": {
        "top": "#000000",
        "bottom": "#ffffff"
      },
      "visible": false
    })");
}

// A number is written with the fewest digits that read back as the same double, and a whole number
// keeps ".0".
TEST(Scene, NumberForms) {
  struct Case {
    double value;
    const char* text;
  };
  // The cases sit on both sides of each switch to exponent form: 1e16 takes an exponent while the
  // double just below it is written out, and 0.00001 is written out while 0.000001 becomes "1e-6".
  // Negative zero keeps its sign. JSON has no NaN or infinity, so both become null.
  const Case cases[] = {
      {12, "12.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {0.75, "0.75"},
      {0.00001234, "0.00001234"},
      {-3.5, "-3.5"},
      {1e16, "1e+16"},
      {std::nextafter(1e16, 0), "9999999999999998.0"},
      {2.5e20, "2.5e+20"},
      {1.5e-7, "1.5e-7"},
      {4.440892098500626e-16, "4.440892098500626e-16"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {-1e300, "-1e+300"},
      {5e-324, "5e-324"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.text;

  // Inside an element a NaN keeps its member, with null as the value; the member is not dropped.
  Element e;
  e.id = "x";
  e.bounds.x = std::nan("");
  EXPECT_NE(element_json(e).find("\"x\": null"), std::string::npos);
}

TEST(Scene, StringEscapes) {
  Element e;
  e.id = "q\"b\\";
  Text t;
  t.content = std::string("a\tb\nc\x1f\b\f\r\x01 \xc3\xa9\x7f");
  e.text = t;
  const std::string json = element_json(e);
  EXPECT_NE(json.find(R"("id": "q\"b\\")"), std::string::npos) << json;
  EXPECT_NE(json.find("\"content\": \"a\\tb\\nc\\u001f\\b\\f\\r\\u0001 \xc3\xa9\x7f\""),
            std::string::npos)
      << json;
}

TEST(Scene, LayoutDiagnostics) {
  Scene s = Scene::make("c", "p", 1, 1);
  s.layout.renders = 3;
  s.layout.settled = true;
  s.layout.history_dependent = true;
  // A trace with nothing in it still takes its place in the list, with both of its objects written
  // as "{}".
  RenderTrace empty;
  RenderTrace full;
  // Inserted out of order: written in side order.
  full.requests[Side::Right].push_back({"r", 2});
  full.stacks[Side::Left].push_back({"legend", 1.5, false});
  // Top is inserted after Left but has to be written before it.
  full.stacks[Side::Top].push_back({"title", 8, true});
  s.layout.trace = {empty, full};
  s.layout.unported = {"annotations"};
  const std::string json = to_json(s);
  // Layout is the scene's last member, so the rest of the text also holds the scene's closing
  // brace.
  const std::string layout = json.substr(json.find("  \"layout\""));
  EXPECT_EQ(layout,
            R"(  "layout": {
    "renders": 3,
    "settled": true,
    "historyDependent": true,
    "trace": [
      {
        "stacks": {},
        "requests": {}
      },
      {
        "stacks": {
          "top": [
            {
              "id": "title",
              "distance": 8.0,
              "visible": true
            }
          ],
          "left": [
            {
              "id": "legend",
              "distance": 1.5,
              "visible": false
            }
          ]
        },
        "requests": {
          "right": [
            {
              "id": "r",
              "amount": 2.0
            }
          ]
        }
      }
    ],
    "unported": [
      "annotations"
    ]
  }
})");
}

// The pieces of a written scene, joined, are its text, whatever the piece
// size: each piece but the last is at least that long, and no piece runs
// much past it, so a path of many points (about 50 KB here) is cut inside
// the path, not only between elements.
TEST(Scene, WrittenInPiecesIsTheWholeText) {
  Scene s = Scene::make("c", "p", 10, 5);
  Element line;
  line.id = "line-0";
  line.kind = ElementKind::Line;
  // The path starts out unset, so it must be given a value before anything is pushed through the
  // arrow.
  line.path.emplace();
  line.path->push_back(PathSeg::move(0, 1));
  for (int i = 1; i < 400; ++i) line.path->push_back(PathSeg::line(i * 0.125, i % 7 + 0.1));
  line.path->push_back(PathSeg::quad(1, 2, 3.5, 4));
  line.path->push_back(PathSeg::close());
  for (int k = 0; k < 3; ++k) {
    Element label;
    label.id = "label-" + std::to_string(k);
    label.kind = ElementKind::TickLabel;
    label.bounds = {1.0 * k, 2, 3, 4};
    s.elements.push_back(label);
  }
  // Puts the long path between labels, so that cuts fall before, inside and after it with elements
  // on both sides.
  s.elements.insert(s.elements.begin() + 1, line);
  s.layout.unported = {"x"};
  const std::string whole = to_json(s);
  // A size of 1 asks for a cut at every chance the writer has, while the last two sizes must give
  // the whole text in one piece.
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{100}, std::size_t{4096}, whole.size(), whole.size() + 1}) {
    std::vector<std::string> pieces;
    write_json(s, piece, [&](std::string_view p) { pieces.emplace_back(p); });
    std::string joined;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      // The last piece holds whatever remains and may be shorter than asked for.
      if (k + 1 < pieces.size()) {
        EXPECT_GE(pieces[k].size(), piece) << piece;
      }
      // A piece may run past the asked size to finish what it was writing, but by less than 512
      // bytes.
      EXPECT_LT(pieces[k].size(), piece + 512) << piece;
      joined += pieces[k];
    }
    EXPECT_EQ(joined, whole) << piece;
    // When the size equals the text's length, the limit is reached exactly at the end, and no
    // empty second piece may follow.
    if (piece >= whole.size()) {
      EXPECT_EQ(pieces.size(), 1u) << piece;
    }
  }
}

// A path long enough to be written in parts on several threads reads as the
// one written point by point, and so does the same path written in place by
// a caller alone on one core: its items are built here from the format.
TEST(Scene, LongPathWrittenInPartsReadsAsOne) {
  Element line;
  line.id = "line-0";
  line.kind = ElementKind::Line;
  std::vector<PathSeg>& path = line.path.emplace();
  path.push_back(PathSeg::move(0.5, -1));
  // Mixes the segment kinds so that neighbouring items differ in length. The test for closing
  // comes first: 38 leaves 5 by 11 and 3 by 7, and becomes a close, not a quad. The coordinates
  // also cross number forms, since i * 1e15 takes an exponent from i = 10 on.
  for (int i = 1; i < 70001; ++i) {
    if (i % 11 == 5) {
      path.push_back(PathSeg::close());
    } else if (i % 7 == 3) {
      path.push_back(PathSeg::quad(i * 0.1, -i / 3.0, i + 0.25, 1e-7 * i));
    } else {
      path.push_back(PathSeg::line(i / 7.0, i * 1e15));
    }
  }
  std::string items;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const PathSeg& p = path[i];
    // The first item opens the array and each later one begins with the comma that ends its
    // predecessor. The closing bracket is added in the comparison below.
    items += i == 0 ? "[\n" : ",\n";
    if (p.op == PathSeg::Op::Close) {
      items += "        \"close\"";
      continue;
    }
    const char* key = p.op == PathSeg::Op::Move   ? "move"
                      : p.op == PathSeg::Op::Line ? "line"
                                                  : "quad";
    std::vector<double> numbers{p.x, p.y};
    // The control point goes first, in the order the format has it.
    if (p.op == PathSeg::Op::Quad) numbers = {p.cx, p.cy, p.x, p.y};
    items += "        {\n          \"" + std::string(key) + "\": [";
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      items += (k == 0 ? "\n" : ",\n") + std::string(12, ' ') + number_text(numbers[k]);
    }
    items += "\n          ]\n        }";
  }
  const std::string json = element_json(line);
  // No comma follows the closing bracket because path is the last member this element writes.
  EXPECT_NE(json.find("      \"path\": " + items + "\n      ]\n"), std::string::npos);

  Scene s = Scene::make("c", "p", 10, 5);
  s.elements.push_back(line);
  // Taken once, outside the callback, so that each run inside is held against the same text.
  const std::string whole = to_json(s);
  plv_test::on_all_cores_and_on_one([&] {
    EXPECT_EQ(plv_test::first_difference(to_json(s), whole), "");
    for (const std::size_t piece : {std::size_t{4096}, std::size_t{1} << 20}) {
      std::string joined;
      std::size_t longest = 0;
      write_json(s, piece, [&](std::string_view p) {
        joined += p;
        longest = std::max(longest, p.size());
      });
      EXPECT_EQ(plv_test::first_difference(joined, whole), "") << piece;
      // The bound is looser than for the short scene: a piece of 4096 may reach just under 8704
      // bytes.
      EXPECT_LT(longest, 2 * piece + 512) << piece;
    }
  });
}

// A scene of thousands of elements, written in parts on several threads or
// in place by a caller alone on one core, reads as its elements written one
// scene each and joined in order: every part boundary (and the caller's own
// first part) keeps the separators, the indentation and the order; a long
// path inside one part is parted as well.
TEST(Scene, ManyElementsWrittenInPartsReadAsOne) {
  // The first two counts lie on either side of a power of two; only the last is large enough to
  // include element 3000 with its long path.
  for (const std::size_t count : {std::size_t{2047}, std::size_t{2048}, std::size_t{5121}}) {
    Scene s = Scene::make("c", "p", 10, 5);
    for (std::size_t k = 0; k < count; ++k) {
      Element e;
      e.id = "e-" + std::to_string(k);
      e.kind = k % 3 == 0 ? ElementKind::Total : ElementKind::Segment;
      // Element 0 gets a height of -0.1 * 0, which is negative zero and is written as "-0.0".
      e.bounds = {k / 7.0, 1e-6 * static_cast<double>(k), 3, -0.1 * static_cast<double>(k)};
      // Series and text come and go on different cycles, so element lengths vary: 1 has a series
      // alone, 3 a text alone and 6 both. The quote in the text needs escaping.
      if (k % 5 == 1) e.series = static_cast<std::uint32_t>(k);
      if (k % 3 == 0) e.text.emplace().content = "t\"" + std::to_string(k);
      if (k == 3000) {
        std::vector<PathSeg>& path = e.path.emplace();
        path.push_back(PathSeg::move(0, 1));
        for (int i = 1; i < 70000; ++i) path.push_back(PathSeg::line(i / 3.0, i % 11));
      }
      s.elements.push_back(std::move(e));
    }
    std::string elements;
    for (std::size_t k = 0; k < count; ++k) {
      elements += k == 0 ? "[\n" : ",\n";
      // Each element is written in a scene of its own, which keeps the expected text independent
      // of how a large scene is divided.
      elements += element_json(s.elements[k]);
    }
    plv_test::on_all_cores_and_on_one([&] {
      const std::string whole = to_json(s);
      EXPECT_NE(whole.find("  \"elements\": " + elements + "\n  ],\n  \"layout\""),
                std::string::npos)
          << count;
      std::string joined;
      write_json(s, 4096, [&](std::string_view p) { joined += p; });
      EXPECT_EQ(plv_test::first_difference(joined, whole), "") << count;
    });
  }
}

TEST(Scene, KindAndSideNames) {
  const char* names[] = {"plotArea",  "segment",  "total",      "dataLabel",  "axis",
                         "tickLabel", "gridline", "axisTitle",  "title",      "subtitle",
                         "footnote",  "legend",   "legendItem", "annotation", "textBox",
                         "point",     "line",     "connector",  "other"};
  // Ties each enumerator's number to its name, so the table must follow the enum's order. A new
  // kind needs its name at the same position and a higher loop bound.
  for (int i = 0; i < 19; ++i) {
    const auto kind = static_cast<ElementKind>(i);
    EXPECT_EQ(kind_name(kind), names[i]);
    EXPECT_EQ(kind_from_name(names[i]), kind);
  }
  // Names are matched with their case, and an unknown name gives no value.
  EXPECT_FALSE(kind_from_name("Segment").has_value());
  EXPECT_EQ(side_name(Side::Left), "left");
  EXPECT_EQ(side_from_name("right"), Side::Right);
  EXPECT_FALSE(side_from_name("middle").has_value());
  // The colour text is kept as given; the short form is not expanded to six digits.
  EXPECT_EQ(Paint::rgb("#abc").rgb_text, "#abc");
  EXPECT_FALSE(Paint::rgb("#abc").palette_slot.has_value());
}

// Text with its content alone.
Text content_only(std::string content) {
  Text t;
  t.content = std::move(content);
  return t;
}

// Text in every state an element's member can take: none, plain, and
// styled with a long font name that does not fit in a string's own room.
Text styled_text(std::string content) {
  Text t;
  t.content = std::move(content);
  t.font_family = "A font family name longer than any short string";
  t.size_pt = 9.5;
  t.bold = true;
  t.color = "#112233";
  t.unturned = std::pair{4.0, 5.0};
  return t;
}

// An out-of-line member is read and written as an optional is: each step of
// a sequence of writes leaves both in the same state.
TEST(Scene, OutOfLineMembersActAsOptionals) {
  using Step = void (*)(std::optional<Text>&, OutOfLine<Text>&);
  // The order matters, since each step starts from the state the last one left. Writing through
  // the arrow needs the value set just before it, and the emplace has to discard all the styling
  // of "d", not only its content.
  const std::pair<const char*, Step> steps[] = {
      {"a value",
       [](auto& o, auto& h) {
         o = styled_text("a");
         h = styled_text("a");
       }},
      {"a value over a value",
       [](auto& o, auto& h) {
         o = content_only("b");
         h = content_only("b");
       }},
      {"a field through the arrow",
       [](auto& o, auto& h) {
         o->align = "right";
         h->align = "right";
       }},
      {"nothing",
       [](auto& o, auto& h) {
         o = std::nullopt;
         h = std::nullopt;
       }},
      {"an empty optional",
       [](auto& o, auto& h) {
         const std::optional<Text> none;
         o = none;
         h = none;
       }},
      {"a full optional",
       [](auto& o, auto& h) {
         const std::optional<Text> full = styled_text("c");
         o = full;
         h = full;
       }},
      {"a moved optional",
       [](auto& o, auto& h) {
         o = std::optional<Text>(styled_text("d"));
         h = std::optional<Text>(styled_text("d"));
       }},
      {"an emplaced value",
       [](auto& o, auto& h) {
         o.emplace().content = "e";
         h.emplace().content = "e";
       }},
      {"a reset",
       [](auto& o, auto& h) {
         o.reset();
         h.reset();
       }},
      {"a copy of a holder",
       [](auto& o, auto& h) {
         const OutOfLine<Text> other = styled_text("f");
         // The optional takes the value inside the holder, while the holder is assigned from the
         // holder itself.
         o = *other;
         h = other;
       }},
      {"a copy of an empty holder",
       [](auto& o, auto& h) {
         const OutOfLine<Text> other;
         o = std::nullopt;
         h = other;
       }},
  };
  std::optional<Text> plain;
  OutOfLine<Text> held;
  for (const auto& [name, step] : steps) {
    step(plain, held);
    SCOPED_TRACE(name);
    // Stops the test when the two disagree, since the checks below dereference both on the
    // strength of the optional alone.
    ASSERT_EQ(held.has_value(), plain.has_value());
    EXPECT_EQ(static_cast<bool>(held), static_cast<bool>(plain));
    EXPECT_TRUE(held == plain);
    EXPECT_EQ(held == std::nullopt, !plain);
    EXPECT_EQ(held.as_optional(), plain);
    EXPECT_EQ(held.value_or(content_only("none")), plain.value_or(content_only("none")));
    if (plain) {
      EXPECT_EQ(*held, *plain);
      EXPECT_EQ(held->content, plain->content);
      EXPECT_EQ(held.value(), *plain);
    } else {
      // An empty holder throws the same exception type as an empty std::optional.
      EXPECT_THROW((void)held.value(), std::bad_optional_access);
    }
    // Assigning the holder to itself keeps what it holds.
    OutOfLine<Text>& same = held;
    // Runs after each step, so self-assignment is tried on empty holders as well as full ones.
    held = same;
    EXPECT_TRUE(held == plain);
  }
}

// Elements copy their out-of-line members deeply: a copy written to leaves
// the original as it was, and equality compares the values held.
TEST(Scene, ElementCopiesOwnTheirOutOfLineMembers) {
  Element original;
  original.id = "label";
  original.text = styled_text("12.5");
  original.gradient = Gradient{"#000000", "#ffffff"};
  Element copy = original;
  EXPECT_EQ(copy, original);
  // Equal values at different addresses: the copy has its own text and does not share the
  // original's.
  EXPECT_NE(&*copy.text, &*original.text);
  copy.text->content = "13";
  copy.gradient->top = "#ff0000";
  EXPECT_EQ(original.text->content, "12.5");
  EXPECT_EQ(original.gradient->top, "#000000");
  EXPECT_NE(copy, original);
  // Restoring the copy before each further change makes every inequality below the result of one
  // change alone.
  copy = original;
  EXPECT_EQ(copy, original);
  copy.gradient.reset();
  EXPECT_NE(copy, original);
  copy = original;
  copy.placement = "early";
  EXPECT_TRUE(copy.placement == "early");
  EXPECT_FALSE(copy.placement == "late");
  EXPECT_FALSE(original.placement == "early");
  EXPECT_NE(copy, original);
  copy = original;
  // Here the copy gains a member the original never had, which must neither appear in the original
  // nor be missed by the comparison.
  copy.hover_path.emplace().push_back(PathSeg::move(1, 2));
  EXPECT_FALSE(original.hover_path.has_value());
  EXPECT_NE(copy, original);

  // A moved element takes the held values with it, and element JSON is the
  // same as that of its copy.
  const std::string text_of_original = element_json(original);
  copy = original;
  // The copy is not read again after the move; only the new element is compared with the text
  // taken beforehand.
  Element moved = std::move(copy);
  EXPECT_EQ(element_json(moved), text_of_original);
}

}  // namespace scene_test
}  // namespace plv_pptx_scene
