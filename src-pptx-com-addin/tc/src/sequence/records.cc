// The small readers every chart reader of the other add-in uses.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_tc/sequence.h"

namespace plv_pptx_tc::sequence {

namespace {

// A number as written: no white space around it.
std::optional<double> exact_number(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  // Comparing lengths detects the padding: " 12" trims from three characters to two and is
  // refused.
  if (plv_base::utf8::trim_white_space(*text).size() != text->size()) return std::nullopt;
  return model::parse_number(*text);
}

// The sign is split off because from_chars accepts a minus but not a plus: "+5" gives 5 and "-3"
// gives -3. A lone sign, a non-digit or a value beyond int64 gives nullopt.
std::optional<std::int64_t> signed_int(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view t = *text;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (!plv_base::ascii::is_digit(c)) return std::nullopt;
  std::int64_t v = 0;
  const std::string digits = (negative ? "-" : "") + std::string(t);
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
  return v;
}

// Cuts toward zero, so 2.9 gives 2. The range tests come before the cast, which would be undefined
// for larger values, and return the int64 limits; NaN gives 0.
std::int64_t truncated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<std::int64_t>(v);
}

}  // namespace

// Whole values below 1e15 go through an integer, so 2024.0 reads "2024" and -0.0 reads "0". Others
// get the shortest fixed notation that reads back to the same double, such as "0.1".
std::string number_name(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (v == std::trunc(v) && std::fabs(v) < 1e15)
    return std::to_string(static_cast<std::int64_t>(v));
  // Fixed notation gets long at the extremes: the largest double has 309 digits and tiny ones stay
  // below 350 characters, so 512 is enough and r.ec needs no test.
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Lets callers treat inline fields and references alike. Once an idref is present the field itself
// is no longer an answer: an unreadable or unknown id gives null.
const xml::Element* resolved_field(const model::Doc& doc, const xml::Element& e,
                                   std::string_view name) {
  const xml::Element* f = doc.field(e, name);
  if (f == nullptr) return nullptr;
  if (const auto ref = f->attr("idref")) {
    const auto id = model::parse_uint(*ref);
    return id ? doc.object(*id) : nullptr;
  }
  return f;
}

// Type "5" returns its text as a string, even if it looks like a number or is empty. Type "1" must
// hold a clean number in val. Callers choose by the variant's type; column extents, for instance,
// ignore strings.
std::optional<VarValue> varval(const model::Doc& doc, const xml::Element& e) {
  const xml::Element* f = doc.field(e, "m_varval");
  if (f == nullptr) return std::nullopt;
  const auto type = f->attr("type");
  if (type == std::optional<std::string_view>("5")) return VarValue(f->text);
  if (type == std::optional<std::string_view>("1")) {
    if (auto v = exact_number(f->attr("val"))) return VarValue(*v);
  }
  return std::nullopt;
}

std::optional<Rect> rect(const model::Doc& doc, const xml::Element* e) {
  if (e == nullptr) return std::nullopt;
  const xml::Element* f = doc.field(*e, "m_rectPosition");
  if (f == nullptr) return std::nullopt;
  const auto l = exact_number(f->attr("left")), t = exact_number(f->attr("top")),
             r = exact_number(f->attr("right")), b = exact_number(f->attr("bottom"));
  // One missing or malformed edge discards the whole rectangle, so the legend and label geometry
  // never works with a made-up edge.
  if (!l || !t || !r || !b) return std::nullopt;
  return Rect{*l, *t, *r, *b};
}

// Appends to out without clearing it or removing duplicates; the callers use sets and maps for
// that. References at any depth below e are found, and zero ids are dropped.
void collect_refs(const xml::Element& e, std::vector<std::uint64_t>& out) {
  xml::preorder(e, [&](const xml::Element& x) {
    if (const auto ref = x.attr("idref")) {
      if (const auto id = model::parse_uint(*ref); id && *id != 0) out.push_back(*id);
    }
    return true;
  });
}

std::optional<Fill> fill(const model::Doc& doc, const xml::Element& e) {
  const xml::Element* f = doc.field(e, "m_fill");
  if (f == nullptr || f->children.empty()) return std::nullopt;
  // Just an explicit 0 hides the fill. When m_bVisible is missing the fill counts as visible.
  if (doc.val(*f, "m_bVisible") == std::optional<double>(0)) return std::nullopt;
  const xml::Element* col = doc.field(*f, "m_col");
  if (col == nullptr) return std::nullopt;
  // A theme index above zero takes precedence, and m_rgb is read just when there is none.
  if (const auto idx = doc.val(*col, "m_msothmcolidx"); idx && *idx > 0)
    return Theme{truncated(*idx)};
  const xml::Element* rgb = doc.field(*col, "m_rgb");
  if (rgb == nullptr) return std::nullopt;
  const auto r = rgb->attr("r"), g = rgb->attr("g"), b = rgb->attr("b");
  if (!r || !g || !b) return std::nullopt;
  // The components are joined as text, not converted: r "1f", g "4e" and b "79" give "#1F4E79".
  return Rgb{"#" + plv_base::ascii::upper(std::string(*r) + std::string(*g) + std::string(*b))};
}

LabelFormat prec_format(const xml::Element& e) {
  LabelFormat out;
  // The last child whose name is the stem followed only by digits.
  auto last = [&](std::string_view stem) -> const xml::Element* {
    for (auto it = e.children.rbegin(); it != e.children.rend(); ++it) {
      const std::string_view n = it->name;
      if (n.substr(0, stem.size()) != stem) continue;
      bool digits = true;
      // The stem matched, so n is at least that long and substr cannot throw. A bare stem leaves
      // digits true. Of "m_nMagnitude2" followed by "m_nMagnitude1" the latter wins, since
      // position counts and not the number.
      for (char c : n.substr(stem.size())) digits = digits && plv_base::ascii::is_digit(c);
      if (digits) return &*it;
    }
    return nullptr;
  };
  if (const auto* c = last("m_strPrefix")) out.prefix = c->text;
  if (const auto* c = last("m_strSuffix")) out.suffix = c->text;
  if (const auto* c = last("m_nDecimalDigits")) out.decimals = signed_int(c->attr("val"));
  // An empty symbol leaves the record's initial one in place, unlike prefix and suffix, which are
  // stored even when empty.
  if (const auto* c = last("m_chDecimalSymbol"); c && !c->text.empty())
    out.decimal_symbol = c->text;
  if (const auto* c = last("m_chGroupingSymbol"); c && !c->text.empty())
    out.grouping_symbol = c->text;
  if (const auto* c = last("m_nMagnitude")) out.magnitude = signed_int(c->attr("val")).value_or(0);
  return out;
}

ValueAxis value_axis(const model::Doc& doc, const xml::Element& axis) {
  ValueAxis out;
  if (const xml::Element* title = doc.deref(axis, "m_daxistitle")) {
    const xml::Element* tb = doc.field(*title, "m_ppttb");
    // A title that is not marked as placed leaves both title fields unset.
    if (tb != nullptr && doc.val(*tb, "m_bPlaced") == std::optional<double>(1)) {
      if (const xml::Element* name = doc.field(*tb, "m_bstrShapeName"))
        out.title_shape = name->text;
      if (const xml::Element* font = doc.field(*tb, "m_font"))
        out.title_size = doc.val(*font, "m_nSize");
    }
  }
  // Collected before the breaks are read, because each break names its interval by position in
  // this list.
  std::vector<std::pair<double, double>> intervals;
  if (const xml::Element* list = doc.field(axis, "m_vecintvlOrdinal")) {
    for (const xml::Element* elem : list->children_named("elem")) {
      const auto b = doc.val(*elem, "begin"), e = doc.val(*elem, "end");
      if (b && e) intervals.emplace_back(*b, *e);
    }
  }
  if (const auto id = axis.attr("id")) out.id = model::parse_uint(*id).value_or(0);
  out.min = doc.val(axis, "m_fMinValue");
  out.max = doc.val(axis, "m_fMaxValue");
  out.unit = doc.val(axis, "m_fScaleUnit");
  if (!out.unit) out.unit = doc.val(axis, "m_fUserScaleUnit");
  const xml::Element* line = doc.field(axis, "m_linestyle");
  const auto tick = doc.val(axis, "m_etickmark");
  // A missing tick mark does not hide the line; the value -4142 does, even when the line style is
  // visible.
  out.line = line != nullptr && doc.val(*line, "m_bVisible") == std::optional<double>(1) &&
             (!tick || *tick != -4142);
  if (const xml::Element* breaks = doc.field(axis, "m_cdaxisbreak")) {
    for (const xml::Element* elem : breaks->children_named("elem")) {
      const auto ref = elem->attr("idref");
      const auto id = ref ? model::parse_uint(*ref) : std::nullopt;
      const xml::Element* b = id ? doc.object(*id) : nullptr;
      if (b == nullptr) continue;
      const auto ordinal = doc.val(*b, "m_nOrdinal");
      if (!ordinal) continue;
      // NaN and negative ordinals become 0, and 1.7 becomes 1. The bound is tested as a double
      // before the cast, so a huge ordinal is skipped instead of overflowing. With three
      // intervals, ordinal 3 is skipped too.
      const double o = std::isnan(*ordinal) || *ordinal < 0 ? 0 : std::trunc(*ordinal);
      if (o < static_cast<double>(intervals.size()))
        out.breaks.push_back(intervals[static_cast<std::size_t>(o)]);
    }
  }
  if (const xml::Element* user = doc.field(axis, "m_precUser"); user && !user->children.empty())
    out.format = prec_format(*user);
  if (const auto p = doc.val(axis, "m_bPercentage")) out.percent = *p != 0;
  return out;
}

}  // namespace plv_pptx_tc::sequence
