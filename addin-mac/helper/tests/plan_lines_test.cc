// A plan's shape lines are held in one text; each (name, line) pair read
// from it must be the pair its shape writes alone, and the numbers a line
// writes must be printf's, however often the same values come back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/tests/one_core.h"
#include "plv_pptx_mac_helper/shape_line.h"

namespace {

using plv_pptx_mac_helper::chart::plan_lines;
using plv_pptx_mac_helper::chart::PlanLines;
using plv_pptx_mac_helper::chart::shape_line;
using plv_pptx_scene::PathSeg;
using plv_pptx_ui::plan::ShapeKind;
using plv_pptx_ui::plan::ShapeSpec;

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(at, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

std::string printf_places(double v, int places) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

ShapeSpec box(std::string name, ShapeKind kind, double x, double y, double w, double h) {
  ShapeSpec s;
  s.name = std::move(name);
  s.kind = kind;
  s.x = x, s.y = y, s.w = w, s.h = h;
  return s;
}

ShapeSpec label(std::string name, std::string text) {
  ShapeSpec s = box(std::move(name), ShapeKind::Text, 1.5, 2.25, 30, 12);
  s.text.emplace();
  s.text->text = std::move(text);
  s.text->font = "Arial";
  return s;
}

ShapeSpec outline(std::string name, const std::vector<double>& values) {
  ShapeSpec s = box(std::move(name), ShapeKind::Freeform, values[0], values[1], 5, 5);
  s.fill = 0x102030;
  auto& path = s.path.emplace();
  path.push_back(PathSeg::move(values[0], values[1]));
  for (std::size_t i = 2; i + 1 < values.size(); i += 2)
    path.push_back(PathSeg::line(values[i], values[i + 1]));
  path.push_back(PathSeg::quad(values[1], values[0], values[3], values[2]));
  path.push_back(PathSeg::close());
  return s;
}

TEST(PlanLines, EachPairIsTheOneItsShapeWritesAlone) {
  std::vector<ShapeSpec> specs = {
      box("frame", ShapeKind::Rect, 0, 0, 600, 337.5),
      label("dataLabel-0-1", "12\n%"),
      outline("segments-0-0#0badf00d", {10, 20, 10, 320, 40, 320, 40, 20}),
      // One name twice (a plan may hold that) and an empty one: each pair
      // still reads its own.
      label("dataLabel-0-1", "13"),
      box("", ShapeKind::Line, 5, 5, 0, 100),
  };
  const PlanLines lines = plan_lines(specs);
  ASSERT_EQ(lines.size(), specs.size());
  std::string joined;
  std::size_t i = 0;
  for (const auto& [name, line] : lines) {
    ASSERT_LT(i, specs.size());
    EXPECT_EQ(name, specs[i].name);
    EXPECT_EQ(line, shape_line(specs[i]));
    EXPECT_EQ(lines[i].first, name);
    EXPECT_EQ(lines[i].second, line);
    joined += shape_line(specs[i]) + "\n";
    ++i;
  }
  EXPECT_EQ(i, specs.size());
  EXPECT_EQ(lines.text(), joined);
  EXPECT_TRUE(plan_lines({}).empty());
  EXPECT_EQ(plan_lines({}).text(), "");
  EXPECT_EQ(plan_lines(specs), lines);
  specs.pop_back();
  EXPECT_FALSE(plan_lines(specs) == lines);
}

// A plan of tens of thousands of shapes is written in parts side by side:
// joined, they must be the lines written one after another, each pair where
// it was, at every way the count divides into parts; and so must the lines
// a caller alone on one core writes in place.
TEST(PlanLines, APlanWrittenInPartsIsThePlanWrittenInTurn) {
  for (const std::size_t count : {8191u, 16384u, 16385u, 40001u}) {
    std::vector<ShapeSpec> specs;
    specs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const double at = static_cast<double>(i % 977) * 0.37;
      if (i % 3 == 0) {
        specs.push_back(label("totalLabel-" + std::to_string(i), std::to_string(i)));
      } else if (i % 1000 == 1) {
        specs.push_back(outline("segments-" + std::to_string(i), {at, 1, at + 2, 3, at, 5}));
      } else {
        specs.push_back(box("segment-" + std::to_string(i), ShapeKind::Rect, at, 2, 3, 4));
      }
    }
    plv_test::on_all_cores_and_on_one([&] {
      const PlanLines lines = plan_lines(specs);
      ASSERT_EQ(lines.size(), count);
      std::string joined;
      for (std::size_t i = 0; i < count; ++i) {
        const std::string line = shape_line(specs[i]);
        ASSERT_EQ(lines.name(i), specs[i].name) << count << " at " << i;
        ASSERT_EQ(lines.line(i), line) << count << " at " << i;
        joined += line + "\n";
      }
      EXPECT_EQ(lines.text(), joined) << count;
    });
  }
}

// The parts split the plan's text, not its count of shapes: a long chart's
// few merged series (a point for each of thousands of bars) come first or
// last, or one of them holds more than a part's share, and the parts around
// them are then short or empty. Joined, they are still the lines in turn.
TEST(PlanLines, APlanOfAFewLongOutlinesInPartsIsThePlanWrittenInTurn) {
  auto long_outline = [](std::size_t k, std::size_t points) {
    std::vector<double> values;
    for (std::size_t p = 0; p < points; ++p) {
      values.push_back(static_cast<double>((p * 31 + k) % 1009) * 0.25);
      values.push_back(static_cast<double>((p * 17 + k) % 613) * 0.5);
    }
    return outline("segments-" + std::to_string(k) + "-0#0000000" + std::to_string(k), values);
  };
  const struct {
    const char* name;
    std::size_t labels;
    std::vector<std::size_t> outlines;  // points of each long outline
    bool last;                          // the outlines after the labels
  } cases[] = {
      {"three series first", 20000, {40000, 40000, 40000}, false},
      {"two long lines first", 2000, {90000, 80000}, false},
      {"one outline beyond a part", 100, {200000}, false},
      {"series last", 9000, {30000, 10, 30000}, true},
      {"no outline", 30000, {}, false},
  };
  for (const auto& c : cases) {
    std::vector<ShapeSpec> specs{box("frame", ShapeKind::Rect, 0, 0, 600, 337.5)};
    if (!c.last) {
      for (std::size_t k = 0; k < c.outlines.size(); ++k)
        specs.push_back(long_outline(k, c.outlines[k]));
    }
    for (std::size_t i = 0; i < c.labels; ++i)
      specs.push_back(label("totalLabel-" + std::to_string(i), std::to_string(i * 7)));
    if (c.last) {
      for (std::size_t k = 0; k < c.outlines.size(); ++k)
        specs.push_back(long_outline(k, c.outlines[k]));
    }
    plv_test::on_all_cores_and_on_one([&] {
      const PlanLines lines = plan_lines(specs);
      ASSERT_EQ(lines.size(), specs.size()) << c.name;
      std::string joined;
      for (std::size_t i = 0; i < specs.size(); ++i) {
        const std::string line = shape_line(specs[i]);
        ASSERT_EQ(lines.name(i), specs[i].name) << c.name << " at " << i;
        ASSERT_EQ(lines.line(i), line) << c.name << " at " << i;
        joined += line + "\n";
      }
      EXPECT_EQ(lines.text(), joined) << c.name;
    });
  }
}

// A chart's numbers come back again and again, at three places in paths
// and four in boxes: every one must still read as printf writes it at its
// own places, whatever was written before it. The values include zeros of
// both signs, values a place apart, long ones and values the same at one
// count of places but not at the other.
TEST(PlanLines, RepeatedNumbersReadAsPrintfWritesThem) {
  std::vector<double> values = {0.0,      -0.0, 0.0005, 0.00049, 1e17,       -1e17, 123.4565,
                                123.4575, 0.1,  0.7,    2.675,   1234567.25, 7.0,   -7.0};
  for (int i = 0; i < 600; ++i) values.push_back(static_cast<double>((i * 7919) % 997) / 8 - 40);
  std::vector<ShapeSpec> specs;
  for (std::size_t k = 0; k + 8 <= values.size(); k += 3) {
    std::vector<double> part(values.begin() + static_cast<std::ptrdiff_t>(k),
                             values.begin() + static_cast<std::ptrdiff_t>(k + 8));
    specs.push_back(outline("segments-" + std::to_string(k), part));
    specs.push_back(
        box("tick-" + std::to_string(k), ShapeKind::Rect, part[0], part[1], part[2], part[3]));
    specs.back().opacity = 1 - part[4];
  }
  const PlanLines lines = plan_lines(specs);
  ASSERT_EQ(lines.size(), specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const ShapeSpec& s = specs[i];
    const auto f = split(lines.line(i), '\t');
    ASSERT_GE(f.size(), 12u) << lines.line(i);
    EXPECT_EQ(f[3], printf_places(s.x, 4)) << s.name;
    EXPECT_EQ(f[4], printf_places(s.y, 4)) << s.name;
    EXPECT_EQ(f[5], printf_places(s.w, 4)) << s.name;
    EXPECT_EQ(f[6], printf_places(s.h, 4)) << s.name;
    EXPECT_EQ(f[11], printf_places(1 - s.opacity, 4)) << s.name;
    if (!s.path) continue;
    ASSERT_EQ(f.size(), 13u);
    const auto segs = split(f[12], '|');
    ASSERT_EQ(segs.size(), s.path->size());
    for (std::size_t k = 0; k < segs.size(); ++k) {
      const PathSeg& seg = (*s.path)[k];
      std::string want;
      switch (seg.op) {
        case PathSeg::Op::Move:
        case PathSeg::Op::Line:
          want = std::string(seg.op == PathSeg::Op::Move ? "M " : "L ") + printf_places(seg.x, 3) +
                 " " + printf_places(seg.y, 3);
          break;
        case PathSeg::Op::Quad:
          want = "Q " + printf_places(seg.cx, 3) + " " + printf_places(seg.cy, 3) + " " +
                 printf_places(seg.x, 3) + " " + printf_places(seg.y, 3);
          break;
        case PathSeg::Op::Close:
          want = "Z";
          break;
      }
      EXPECT_EQ(segs[k], want) << s.name << " segment " << k;
    }
  }
}

}  // namespace
