/*
 * Turns the XML of a native chart part into groups of series with values, names, colours and label
 * settings. `parse` walks the plot area, where `kind_of` decides which children are charts, and
 * hands each series to `read_series`. That in turn relies on `points` for cached data and on
 * `colour` for fills, which applies theme lookups and brightness changes through `lum`. Optional
 * details that are missing or malformed are left out; only a part without a plot area or without a
 * chart in it is an error.
 */
#include "plv_pptx_tc/chart_part.h"

#include <algorithm>
#include <cmath>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_tc/model.h"

namespace plv_pptx_tc::chart_part {

namespace {

std::optional<std::int64_t> signed_int(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // `parse_uint` accepts a plus sign of its own, so a second one must be turned away here or "++5"
  // would read as 5. The "x" makes the parse fail, also when nothing follows the sign.
  const auto u = model::parse_uint(t.empty() || t[0] == '+' ? std::string_view("x") : t);
  if (!u) return std::nullopt;
  if (negative) {
    if (*u > 9223372036854775808ull) return std::nullopt;
    // The magnitude 2^63 has no positive signed counterpart to negate, so it is answered directly.
    return *u == 9223372036854775808ull ? INT64_MIN : -static_cast<std::int64_t>(*u);
  }
  if (*u > 9223372036854775807ull) return std::nullopt;
  return static_cast<std::int64_t>(*u);
}

std::optional<std::string_view> child_val(const xml::Element& e, std::string_view name) {
  const xml::Element* c = e.child(name);
  return c != nullptr ? c->attr("val") : std::nullopt;
}

bool is_true(std::optional<std::string_view> v) {
  return v == std::optional<std::string_view>("true") || v == std::optional<std::string_view>("1");
}

std::optional<double> decimal(std::optional<std::string_view> v) {
  return v ? model::parse_number(*v) : std::nullopt;
}

long round_away(double v) { return static_cast<long>(std::llround(v)); }
int clamp_channel(double v) { return static_cast<int>(std::clamp<long>(round_away(v), 0, 255)); }

// The caller must make sure that two characters exist at `at`. "1F" gives 1 * 16 + 15 = 31.
std::optional<int> hex_pair(std::string_view s, std::size_t at) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const int a = digit(s[at]), b = digit(s[at + 1]);
  if (a < 0 || b < 0) return std::nullopt;
  return a * 16 + b;
}

// The position list of a data source: max(count, largest index + 1) long.
std::size_t list_length(const CachedPoints& p) {
  // The cache may be sparse and its count too low: a count of 3 with a point at index 5 gives a
  // length of 6. Because of the cap, callers must still check each index against the list.
  std::uint64_t n = p.count;
  for (const auto& [idx, _] : p.entries) n = std::max<std::uint64_t>(n, idx + 1);
  // A declared count is the file's claim: it is held to what a chart can draw.
  return static_cast<std::size_t>(std::min<std::uint64_t>(n, 1u << 20));
}

Series read_series(const xml::Element& ser, const Theme& theme) {
  Series s;
  if (const xml::Element* tx = ser.child("c:tx")) {
    const CachedPoints p = points(*tx);
    // A name taken from a cell sits in a cache; one typed in directly is a bare "c:v".
    if (!p.entries.empty()) {
      s.name = p.entries.front().second;
    } else if (const xml::Element* v = tx->find("c:v")) {
      s.name = v->text;
    }
  }
  const xml::Element* val = ser.child("c:val");
  if (val == nullptr) val = ser.child("c:yVal");
  if (val != nullptr) {
    const CachedPoints p = points(*val);
    // Positions without a point stay empty: a count of 4 with points at 0 and 2 leaves 1 and 3 as
    // gaps. Text that is not a number gives a gap too.
    s.values.assign(list_length(p), std::nullopt);
    for (const auto& [idx, text] : p.entries) {
      if (idx < s.values.size()) s.values[idx] = model::parse_number(text);
    }
  }
  if (const xml::Element* sp = ser.child("c:spPr")) {
    s.colour = colour(*sp, theme);
    // A series drawn as a line may have no fill of its own, so the colour of its outline stands
    // in.
    if (!s.colour) {
      if (const xml::Element* ln = sp->child("a:ln")) s.colour = colour(*ln, theme);
    }
    if (const xml::Element* ln = sp->child("a:ln")) {
      if (auto d = child_val(*ln, "a:prstDash"); d && *d != "solid") s.dash = std::string(*d);
    }
  }
  if (const xml::Element* labels = ser.child("c:dLbls")) {
    // A "c:delete" that is set wins over "c:showVal". The same rule holds for each single point
    // below, whose setting is kept as an exception beside that of the series.
    s.labels_shown =
        !is_true(child_val(*labels, "c:delete")) && is_true(child_val(*labels, "c:showVal"));
    for (const xml::Element* l : labels->children_named("c:dLbl")) {
      const auto idx = child_val(*l, "c:idx");
      const auto index = idx ? model::parse_uint(*idx) : std::nullopt;
      if (!index) continue;
      const bool shown = !is_true(child_val(*l, "c:delete")) && is_true(child_val(*l, "c:showVal"));
      s.point_labels.emplace_back(*index, shown);
    }
    const xml::Element* txpr = labels->child("c:txPr");
    // Without a text style for the whole series, the first point label that has one supplies the
    // label colour.
    if (txpr == nullptr) {
      for (const xml::Element* l : labels->children_named("c:dLbl")) {
        if ((txpr = l->child("c:txPr")) != nullptr) break;
      }
    }
    if (txpr != nullptr) {
      if (const xml::Element* def = txpr->find("a:defRPr")) s.label_colour = colour(*def, theme);
    }
  }
  if (const xml::Element* marker = ser.child("c:marker")) {
    if (auto sym = child_val(*marker, "c:symbol"); sym && *sym != "none")
      s.marker = std::string(*sym);
  }
  for (const xml::Element* pt : ser.children_named("c:dPt")) {
    const auto idx = child_val(*pt, "c:idx");
    const auto index = idx ? model::parse_uint(*idx) : std::nullopt;
    const xml::Element* sp = pt->child("c:spPr");
    if (!index || sp == nullptr) continue;
    if (auto c = colour(*sp, theme)) s.point_colours.emplace_back(*index, std::move(*c));
  }
  return s;
}

// Sorts a plot area child by its name without prefix; flat and 3-D forms count as one kind.
// Another name ending in "Chart", such as "radarChart", is kept as Other with its name, while axes
// and layout give nothing and are skipped by `parse`.
std::optional<Kind> kind_of(std::string_view local) {
  auto is = [&](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), local) != names.end();
  };
  if (is({"barChart", "bar3DChart"})) return Kind{KindTag::Bar, ""};
  if (is({"lineChart", "line3DChart"})) return Kind{KindTag::Line, ""};
  if (is({"areaChart", "area3DChart"})) return Kind{KindTag::Area, ""};
  if (is({"scatterChart", "bubbleChart"})) return Kind{KindTag::Scatter, ""};
  if (is({"pieChart", "pie3DChart", "ofPieChart", "doughnutChart"})) return Kind{KindTag::Pie, ""};
  if (local.size() >= 5 && local.substr(local.size() - 5) == "Chart")
    return Kind{KindTag::Other, std::string(local)};
  return std::nullopt;
}

}  // namespace

// Reads the cached copy of referenced cells, or literal data when there is no reference or it has
// no cache. Points keep document order, and one without a valid index or a "c:v" is dropped.
CachedPoints points(const xml::Element& source) {
  CachedPoints out;
  const xml::Element* ref = source.child("c:strRef");
  if (ref == nullptr) ref = source.child("c:numRef");
  if (ref == nullptr) ref = source.child("c:multiLvlStrRef");
  const xml::Element* cache = nullptr;
  if (ref != nullptr) {
    for (const auto& c : ref->children) {
      if (c.name.size() >= 5 && c.name.substr(c.name.size() - 5) == "Cache") {
        cache = &c;
        break;
      }
    }
  }
  if (cache == nullptr) {
    cache = source.child("c:strLit");
    if (cache == nullptr) cache = source.child("c:numLit");
  }
  if (cache == nullptr) return out;
  if (auto count = child_val(*cache, "c:ptCount"))
    out.count = model::parse_uint(*count).value_or(0);
  const xml::Element* level = cache->child("c:lvl");
  // Multi-level categories nest their points inside levels; only the first level is read.
  const xml::Element& holder = level != nullptr ? *level : *cache;
  for (const xml::Element* pt : holder.children_named("c:pt")) {
    const auto idx = pt->attr("idx");
    const auto index = idx ? model::parse_uint(*idx) : std::nullopt;
    const xml::Element* v = pt->child("c:v");
    if (!index || v == nullptr) continue;
    out.entries.emplace_back(*index, v->text);
  }
  return out;
}

// Scales and shifts lightness in HSL while hue and saturation stay as they are. Pure red with
// lum_mod 0.5 and lum_off 0: L goes from 0.5 to 0.25, C = 0.5, X = 0 and m2 = 0, so red becomes
// 127.5, rounded to 128, and the result is {128, 0, 0}.
std::array<int, 3> lum(int red, int green, int blue, double lum_mod, double lum_off) {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const double M = std::max({r, g, b}), m = std::min({r, g, b}), d = M - m;
  const double L = (M + m) / 2;
  double H = 0, S = 0;
  // Greys have no hue, and skipping them avoids dividing by zero: d is 0, and for black and white
  // so is the divisor of S.
  if (d != 0) {
    S = d / (1 - std::fabs(2 * L - 1));
    if (M == r) {
      H = std::fmod((g - b) / d, 6.0);
      // `fmod` keeps the sign, so hues between magenta and red come out negative: -0.5 becomes
      // 5.5, which the switch handles in its default case.
      if (H < 0) H += 6;
    } else if (M == g) {
      H = (b - r) / d + 2;
    } else {
      H = (r - g) / d + 4;
    }
  }
  const double L2 = std::clamp(L * lum_mod + lum_off, 0.0, 1.0);
  const double C = (1 - std::fabs(2 * L2 - 1)) * S;
  const double X = C * (1 - std::fabs(std::fmod(H, 2.0) - 1));
  const double m2 = L2 - C / 2;
  double c[3] = {0, 0, 0};
  switch (static_cast<int>(H)) {
    case 0:
      c[0] = C, c[1] = X;
      break;
    case 1:
      c[0] = X, c[1] = C;
      break;
    case 2:
      c[1] = C, c[2] = X;
      break;
    case 3:
      c[1] = X, c[2] = C;
      break;
    case 4:
      c[0] = X, c[2] = C;
      break;
    default:
      c[0] = C, c[2] = X;
      break;
  }
  return {clamp_channel((c[0] + m2) * 255), clamp_channel((c[1] + m2) * 255),
          clamp_channel((c[2] + m2) * 255)};
}

// Accepts a solid fill or an element that directly holds one, and reads only the first colour
// inside it. The answer is "#RRGGBB", or nothing for another kind of fill, an unknown theme name
// or bad digits.
std::optional<std::string> colour(const xml::Element& e, const Theme& theme) {
  const xml::Element* solid = e.name == "a:solidFill" ? &e : e.child("a:solidFill");
  if (solid == nullptr || solid->children.empty()) return std::nullopt;
  const xml::Element& c = solid->children.front();
  std::string text;
  if (c.name == "a:srgbClr") {
    auto v = c.attr("val");
    if (!v) return std::nullopt;
    text = plv_base::ascii::upper(*v);
  } else if (c.name == "a:sysClr") {
    auto v = c.attr("lastClr");
    if (!v) return std::nullopt;
    text = plv_base::ascii::upper(*v);
  } else if (c.name == "a:schemeClr") {
    auto v = c.attr("val");
    if (!v) return std::nullopt;
    auto it = theme.find(std::string(*v));
    if (it == theme.end()) return std::nullopt;
    text = it->second;
    text.erase(0, text.find_first_not_of('#') == std::string::npos ? text.size()
                                                                   : text.find_first_not_of('#'));
  } else if (c.name == "a:prstClr") {
    auto v = c.attr("val");
    if (v == std::optional<std::string_view>("black"))
      text = "000000";
    else if (v == std::optional<std::string_view>("white"))
      text = "FFFFFF";
    else
      return std::nullopt;
  } else {
    return std::nullopt;
  }
  // `hex_pair` reads without a bounds check, so this test must come first.
  if (text.size() < 6) return std::nullopt;
  const auto r = hex_pair(text, 0), g = hex_pair(text, 2), b = hex_pair(text, 4);
  if (!r || !g || !b) return std::nullopt;
  int ch[3] = {*r, *g, *b};
  auto modifier = [&](std::string_view name) -> std::optional<double> {
    auto v = decimal(child_val(c, name));
    if (!v) return std::nullopt;
    // Modifiers are stored in thousandths of a percent: 75000 becomes 0.75.
    return *v / 100000;
  };
  const auto mod = modifier("a:lumMod"), off = modifier("a:lumOff");
  // The changes are applied in a fixed order, lightness, tint, shade, whatever their order in the
  // XML. Each step rounds to whole channels, so swapping them can change the result.
  if (mod || off) {
    const auto l = lum(ch[0], ch[1], ch[2], mod.value_or(1), off.value_or(0));
    std::copy(l.begin(), l.end(), ch);
  }
  if (const auto t = modifier("a:tint")) {
    // Moves each channel towards white: 100 with a tint of 0.4 gives 155 * 0.6 + 100 = 193. A tint
    // of 1 changes nothing.
    for (int& v : ch) v = clamp_channel((255 - v) * (1 - *t) + v);
  }
  if (const auto s = modifier("a:shade")) {
    for (int& v : ch) v = clamp_channel(v * *s);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (int v : ch) {
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

plv_base::Result<ChartPart, std::string> parse(const xml::Element& root, const Theme& theme) {
  const xml::Element* chart = root.child("c:chart");
  const xml::Element* plot = chart != nullptr ? chart->child("c:plotArea") : nullptr;
  if (plot == nullptr) return plv_base::fail(std::string("the chart part has no plot area"));
  ChartPart out;
  for (const auto& element : plot->children) {
    const std::size_t colon = element.name.rfind(':');
    const std::string_view local = colon == std::string::npos
                                       ? std::string_view(element.name)
                                       : std::string_view(element.name).substr(colon + 1);
    auto kind = kind_of(local);
    if (!kind) continue;
    Group g;
    g.kind = std::move(*kind);
    g.gap_width = decimal(child_val(element, "c:gapWidth"));
    if (auto v = child_val(element, "c:barDir")) g.bar_dir = std::string(*v);
    if (auto v = child_val(element, "c:grouping")) g.grouping = std::string(*v);
    std::vector<std::pair<std::int64_t, const xml::Element*>> ordered;
    for (const xml::Element* ser : element.children_named("c:ser")) {
      const auto o = child_val(*ser, "c:order");
      // A missing or unreadable order counts as 0; the stable sort then keeps such series in
      // document order.
      ordered.emplace_back(o ? signed_int(*o).value_or(0) : 0, ser);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [_, ser] : ordered) {
      g.series.push_back(read_series(*ser, theme));
      // All groups share one category list, taken from the first series that yields a non-empty
      // one. Positions without a point become empty names.
      if (!out.categories.empty()) continue;
      const xml::Element* cat = ser->child("c:cat");
      if (cat == nullptr) cat = ser->child("c:xVal");
      if (cat == nullptr) continue;
      const CachedPoints p = points(*cat);
      std::vector<std::string> names(list_length(p));
      for (const auto& [idx, text] : p.entries)
        if (idx < names.size()) names[idx] = text;
      out.categories = std::move(names);
    }
    out.groups.push_back(std::move(g));
  }
  if (out.groups.empty())
    return plv_base::fail(std::string("the chart part has no chart in its plot area"));
  return out;
}

}  // namespace plv_pptx_tc::chart_part
