#include "cellwright_model/features_json.h"

#include "cellwright_core/json/forms.h"
#include "cellwright_model/b64.h"
#include "cellwright_model/style_json.h"
#include "common.h"

namespace cellwright_model::password {

using namespace cellwright_model::json_common;

namespace {
constexpr std::array<std::string_view, 2> kForms = {"Legacy", "Iterated"};
}

void write(Writer& w, const PasswordHash& h) {
  w.begin_object();
  if (const auto* l = std::get_if<Legacy>(&h.form)) {
    key_uint(w, "Legacy", l->value);
  } else {
    const auto& it = std::get<Iterated>(h.form);
    w.key("Iterated");
    w.begin_object();
    key_string(w, "algorithm", it.algorithm);
    key_string(w, "hash", it.hash);
    key_string(w, "salt", it.salt);
    key_uint(w, "spin_count", it.spin_count);
    w.end_object();
  }
  w.end_object();
}

bool read(Reader& r, PasswordHash& out) {
  std::size_t form = 0;
  bool payload = false;
  if (!cellwright_core::json::read_variant_tag(r, kForms, form, payload)) return false;
  if (!payload) {
    return r.fail(form == 0 ? "invalid type: unit variant, expected newtype variant"
                            : "invalid type: unit variant, expected struct variant");
  }
  if (form == 0) {
    Legacy l;
    if (!r.read_u(l.value, "u16")) return false;
    out.form = l;
  } else {
    static constexpr FieldSpec kFields[] = {{"algorithm"}, {"hash"}, {"salt"}, {"spin_count"}};
    Iterated it;
    // Spin counts are taken as stored; nothing is hashed while reading.
    if (!cellwright_core::json::read_struct(
            r, "PasswordHash::Iterated", kFields,
            [&](std::size_t i) {
              switch (i) {
                case 0:
                  return r.read_string(it.algorithm);
                case 1:
                  return r.read_string(it.hash);
                case 2:
                  return r.read_string(it.salt);
                default:
                  return r.read_u(it.spin_count, "u32");
              }
            },
            true)) {
      return false;
    }
    out.form = std::move(it);
  }
  return cellwright_core::json::finish_variant(r);
}

}  // namespace cellwright_model::password

namespace cellwright_model::features {

using namespace cellwright_model::json_common;
using cellwright_core::json::finish_variant;
using cellwright_core::json::read_list;
using cellwright_core::json::read_pair;
using cellwright_core::json::read_string_list;
using cellwright_core::json::read_struct;
using cellwright_core::json::read_unit_payload;
using cellwright_core::json::read_variant_tag;
namespace cj = cellwright_core::json;

namespace {

constexpr std::array<std::string_view, 8> kOperators = {"Between",        "NotBetween", "Equal",
                                                        "NotEqual",       "Greater",    "Less",
                                                        "GreaterOrEqual", "LessOrEqual"};
constexpr std::array<std::string_view, 6> kValueKinds = {"Min",     "Max",        "Number",
                                                         "Percent", "Percentile", "Formula"};
constexpr std::array<std::string_view, 18> kRuleTags = {
    "CellIs", "Expression",   "ContainsText", "NotContainsText", "BeginsWith", "EndsWith",
    "Blanks", "NoBlanks",     "Errors",       "NoErrors",        "Duplicate",  "Unique",
    "Top10",  "AboveAverage", "TimePeriod",   "ColorScale",      "DataBar",    "IconSet"};
constexpr std::array<std::string_view, 8> kValidationKinds = {
    "Any", "Whole", "Decimal", "List", "Date", "Time", "TextLength", "Custom"};
constexpr std::array<std::string_view, 3> kErrorStyles = {"Stop", "Warning", "Information"};
constexpr std::array<std::string_view, 7> kCriteria = {
    "Values", "Custom", "Top10", "AboveAverage", "FillColor", "FontColor", "Icon"};
constexpr std::array<std::string_view, 10> kTotals = {
    "None", "Average", "Count", "CountNums", "Max", "Min", "Sum", "StdDev", "Var", "Custom"};
constexpr std::array<std::string_view, 3> kAnchorModes = {"MoveAndSize", "MoveOnly", "Absolute"};
constexpr std::array<std::string_view, 9> kShapeKinds = {
    "Rectangle", "RoundedRectangle", "Ellipse", "Triangle", "Line",
    "Arrow",     "TextBox",          "Icon",    "Ink"};
constexpr std::array<std::string_view, 3> kTextAligns = {"Left", "Center", "Right"};
constexpr std::array<std::string_view, 3> kTextAnchors = {"Top", "Middle", "Bottom"};
constexpr std::array<std::string_view, 25> kChartKinds = {
    "ColumnClustered", "ColumnStacked", "ColumnStacked100", "BarClustered", "BarStacked",
    "BarStacked100",   "Line",          "LineMarkers",      "LineStacked",  "Pie",
    "Doughnut",        "Area",          "AreaStacked",      "Scatter",      "ScatterLines",
    "Bubble",          "Radar",         "Histogram",        "Waterfall",    "Funnel",
    "Treemap",         "Sunburst",      "BoxWhisker",       "Stock",        "Combo"};
constexpr std::array<std::string_view, 5> kLegend = {"None", "Bottom", "Top", "Left", "Right"};
constexpr std::array<std::string_view, 11> kDashes = {
    "Solid",        "Dot",     "Dash",   "LgDash",     "DashDot",      "LgDashDot",
    "LgDashDotDot", "SysDash", "SysDot", "SysDashDot", "SysDashDotDot"};
constexpr std::array<std::string_view, 6> kTrendKinds = {
    "Linear", "Exponential", "Logarithmic", "Polynomial", "Power", "MovingAverage"};
constexpr std::array<std::string_view, 3> kSparkKinds = {"Line", "Column", "WinLoss"};
constexpr std::array<std::string_view, 11> kPivotFuncs = {
    "Sum",          "Count",  "Average", "Max", "Min", "Product",
    "CountNumbers", "StdDev", "StdDevP", "Var", "VarP"};
constexpr std::array<std::string_view, 3> kPivotSorts = {"Asc", "Desc", "None"};
constexpr std::array<std::string_view, 3> kPivotLayouts = {"Compact", "Outline", "Tabular"};
constexpr std::array<std::string_view, 6> kShowAs = {
    "Normal", "PercentOfGrandTotal", "PercentOfColumnTotal", "PercentOfRowTotal", "RunningTotal",
    "Rank"};
constexpr std::array<std::string_view, 5> kDateGroups = {"None", "Years", "Quarters", "Months",
                                                         "Days"};
constexpr std::array<std::string_view, 2> kOrientations = {"Portrait", "Landscape"};

bool read_ranges(Reader& r, std::vector<RangeRef>& out) {
  return read_list(r, out, [](Reader& rr, RangeRef& x) { return cj::read(rr, x); });
}

void write_ranges(Writer& w, const std::vector<RangeRef>& v) {
  w.begin_array();
  for (const RangeRef& x : v) cj::write(w, x);
  w.end_array();
}

bool read_color(Reader& r, style::Color& c) { return style::read(r, c); }

bool read_opt_color(Reader& r, std::optional<style::Color>& c) {
  return read_opt(r, c, read_color);
}

void write_opt_color(Writer& w, const std::optional<style::Color>& c) {
  if (c) {
    style::write(w, *c);
  } else {
    w.null();
  }
}

template <class T, class Fn>
void write_list(Writer& w, const std::vector<T>& v, Fn&& one) {
  w.begin_array();
  for (const T& x : v) one(w, x);
  w.end_array();
}

template <class T>
bool read_records(Reader& r, std::vector<T>& out) {
  return read_list(r, out, [](Reader& rr, T& x) { return read(rr, x); });
}

template <class T>
void write_records(Writer& w, const std::vector<T>& v) {
  write_list(w, v, [](Writer& ww, const T& x) { write(ww, x); });
}

}  // namespace

// --- enumerations -----------------------------------------------------------------------

#define CW_ENUM_JSON(T, NAMES)                                   \
  void write(Writer& w, const T& e) { write_enum(w, e, NAMES); } \
  bool read(Reader& r, T& out) { return read_enum(r, out, NAMES); }
CW_ENUM_JSON(CfOperator, kOperators)
CW_ENUM_JSON(ValidationKind, kValidationKinds)
CW_ENUM_JSON(ErrorStyle, kErrorStyles)
CW_ENUM_JSON(TotalsFn, kTotals)
CW_ENUM_JSON(AnchorMode, kAnchorModes)
CW_ENUM_JSON(ShapeKind, kShapeKinds)
CW_ENUM_JSON(ChartKind, kChartKinds)
CW_ENUM_JSON(LegendPos, kLegend)
CW_ENUM_JSON(LineDash, kDashes)
CW_ENUM_JSON(SparklineKind, kSparkKinds)
CW_ENUM_JSON(Orientation, kOrientations)
#undef CW_ENUM_JSON

std::string_view name(ChartKind k) { return kChartKinds[static_cast<std::size_t>(k)]; }
std::string_view name(ShapeKind k) { return kShapeKinds[static_cast<std::size_t>(k)]; }
std::string_view name(LegendPos p) { return kLegend[static_cast<std::size_t>(p)]; }
std::string_view name(ValidationKind k) { return kValidationKinds[static_cast<std::size_t>(k)]; }
std::string_view name(ErrorStyle e) { return kErrorStyles[static_cast<std::size_t>(e)]; }

std::string text(const TrendlineKind& k) {
  std::string out(kTrendKinds[static_cast<std::size_t>(k.type)]);
  if (k.type == TrendlineKind::Type::Polynomial) out += "(" + std::to_string(k.order) + ")";
  if (k.type == TrendlineKind::Type::MovingAverage) out += "(" + std::to_string(k.period) + ")";
  return out;
}

// --- line records -------------------------------------------------------------------------

void write(Writer& w, const LineInfo& l) {
  w.begin_object();
  key_opt_f32(w, "size", l.size);
  key_bool(w, "hidden", l.hidden);
  key_uint(w, "outline", l.outline);
  key_bool(w, "collapsed", l.collapsed);
  w.key("style");
  if (l.style) {
    w.uint(*l.style);
  } else {
    w.null();
  }
  key_bool(w, "custom", l.custom);
  w.end_object();
}

bool read(Reader& r, LineInfo& out) {
  static constexpr FieldSpec kFields[] = {
      {"size", Need::Nullable}, {"hidden"}, {"outline"}, {"collapsed"}, {"style", Need::Nullable},
      {"custom", Need::Default}};
  LineInfo l;
  if (!read_struct(r, "LineInfo", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read_opt(r, l.size, [](Reader& rr, float& f) { return rr.read_f32(f); });
          case 1:
            return r.read_bool(l.hidden);
          case 2:
            return r.read_u(l.outline, "u8");
          case 3:
            return r.read_bool(l.collapsed);
          case 4:
            return read_opt(r, l.style,
                            [](Reader& rr, style::StyleId& s) { return rr.read_u(s, "u32"); });
          default:
            return r.read_bool(l.custom);
        }
      })) {
    return false;
  }
  out = l;
  return true;
}

// --- conditional formats ------------------------------------------------------------------

void write(Writer& w, const CfValueKind& v) {
  using K = CfValueKind::Kind;
  if (v.kind == K::Min || v.kind == K::Max) {
    w.string(kValueKinds[static_cast<std::size_t>(v.kind)]);
    return;
  }
  w.begin_object();
  w.key(kValueKinds[static_cast<std::size_t>(v.kind)]);
  if (v.kind == K::Formula) {
    w.string(v.formula);
  } else {
    // A threshold that is not finite has no number form; 0 keeps the file readable.
    w.f64(std::isfinite(v.number) ? v.number : 0.0);
  }
  w.end_object();
}

bool read(Reader& r, CfValueKind& out) {
  using K = CfValueKind::Kind;
  std::size_t k = 0;
  bool payload = false;
  if (!read_variant_tag(r, kValueKinds, k, payload)) return false;
  const K kind = static_cast<K>(k);
  if (!payload) {
    if (kind != K::Min && kind != K::Max)
      return r.fail("invalid type: unit variant, expected newtype variant");
    out = CfValueKind{kind, 0, {}};
    return true;
  }
  CfValueKind v{kind, 0, {}};
  bool ok;
  if (kind == K::Min || kind == K::Max) {
    ok = read_unit_payload(r);
  } else if (kind == K::Formula) {
    ok = r.read_string(v.formula);
  } else {
    ok = r.read_f64(v.number);
  }
  if (!ok || !finish_variant(r)) return false;
  out = std::move(v);
  return true;
}

namespace {

void write_style_key(Writer& w, const style::Style& s) {
  w.key("style");
  style::write(w, s);
}

void write_stops(Writer& w, const std::vector<std::pair<CfValueKind, style::Color>>& stops) {
  w.begin_array();
  for (const auto& [v, c] : stops) {
    w.begin_array();
    write(w, v);
    style::write(w, c);
    w.end_array();
  }
  w.end_array();
}

void write_thresholds(Writer& w, const std::vector<CfValueKind>& v) { write_records(w, v); }

struct RuleWriter {
  Writer& w;
  void operator()(const CfRule::CellIs& k) const {
    w.key("op");
    write(w, k.op);
    key_string(w, "a", k.a);
    key_opt_string(w, "b", k.b);
    write_style_key(w, k.style);
  }
  void operator()(const CfRule::Expression& k) const {
    key_string(w, "formula", k.formula);
    write_style_key(w, k.style);
  }
  template <int N>
  void operator()(const CfRule::TextRule<N>& k) const {
    key_string(w, "text", k.text);
    write_style_key(w, k.style);
  }
  template <int N>
  void operator()(const CfRule::StyleOnly<N>& k) const {
    write_style_key(w, k.style);
  }
  void operator()(const CfRule::Top10& k) const {
    key_bool(w, "bottom", k.bottom);
    key_bool(w, "percent", k.percent);
    key_uint(w, "rank", k.rank);
    write_style_key(w, k.style);
  }
  void operator()(const CfRule::AboveAverage& k) const {
    key_bool(w, "below", k.below);
    key_bool(w, "equal", k.equal);
    key_uint(w, "std_dev", k.std_dev);
    write_style_key(w, k.style);
  }
  void operator()(const CfRule::TimePeriod& k) const {
    key_string(w, "period", k.period);
    write_style_key(w, k.style);
  }
  void operator()(const CfRule::ColorScale& k) const {
    w.key("stops");
    write_stops(w, k.stops);
  }
  void operator()(const CfRule::DataBar& k) const {
    w.key("min");
    write(w, k.min);
    w.key("max");
    write(w, k.max);
    w.key("color");
    style::write(w, k.color);
    key_bool(w, "gradient", k.gradient);
    key_bool(w, "show_value", k.show_value);
  }
  void operator()(const CfRule::IconSet& k) const {
    key_string(w, "set", k.set);
    w.key("thresholds");
    write_thresholds(w, k.thresholds);
    key_bool(w, "reverse", k.reverse);
    key_bool(w, "show_value", k.show_value);
  }
};

bool read_stop(Reader& r, std::pair<CfValueKind, style::Color>& stop) {
  return read_pair(
      r, [&](Reader& rr) { return read(rr, stop.first); },
      [&](Reader& rr) { return style::read(rr, stop.second); });
}

// Reads the payload of rule kind `tag` into `out`.
bool read_rule_payload(Reader& r, std::size_t tag, CfRule& out) {
  const std::string name = "CfRule::" + std::string(kRuleTags[tag]);
  auto style_field = [&](style::Style& s) { return style::read(r, s); };
  switch (tag) {
    case 0: {
      static constexpr FieldSpec f[] = {{"op"}, {"a"}, {"b", Need::Nullable}, {"style"}};
      CfRule::CellIs k;
      if (!read_struct(
              r, name, f,
              [&](std::size_t i) {
                switch (i) {
                  case 0:
                    return read(r, k.op);
                  case 1:
                    return r.read_string(k.a);
                  case 2:
                    return read_opt_string(r, k.b);
                  default:
                    return style_field(k.style);
                }
              },
              true))
        return false;
      out.kind = std::move(k);
      return true;
    }
    case 1: {
      static constexpr FieldSpec f[] = {{"formula"}, {"style"}};
      CfRule::Expression k;
      if (!read_struct(
              r, name, f,
              [&](std::size_t i) {
                return i == 0 ? r.read_string(k.formula) : style_field(k.style);
              },
              true))
        return false;
      out.kind = std::move(k);
      return true;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
      static constexpr FieldSpec f[] = {{"text"}, {"style"}};
      std::string text;
      style::Style s;
      if (!read_struct(
              r, name, f,
              [&](std::size_t i) { return i == 0 ? r.read_string(text) : style_field(s); }, true))
        return false;
      if (tag == 2) out.kind = CfRule::ContainsText{std::move(text), std::move(s)};
      if (tag == 3) out.kind = CfRule::NotContainsText{std::move(text), std::move(s)};
      if (tag == 4) out.kind = CfRule::BeginsWith{std::move(text), std::move(s)};
      if (tag == 5) out.kind = CfRule::EndsWith{std::move(text), std::move(s)};
      return true;
    }
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {
      static constexpr FieldSpec f[] = {{"style"}};
      style::Style s;
      if (!read_struct(
              r, name, f, [&](std::size_t) { return style_field(s); }, true))
        return false;
      switch (tag) {
        case 6:
          out.kind = CfRule::Blanks{std::move(s)};
          break;
        case 7:
          out.kind = CfRule::NoBlanks{std::move(s)};
          break;
        case 8:
          out.kind = CfRule::Errors{std::move(s)};
          break;
        case 9:
          out.kind = CfRule::NoErrors{std::move(s)};
          break;
        case 10:
          out.kind = CfRule::Duplicate{std::move(s)};
          break;
        default:
          out.kind = CfRule::Unique{std::move(s)};
      }
      return true;
    }
    case 12: {
      static constexpr FieldSpec f[] = {{"bottom"}, {"percent"}, {"rank"}, {"style"}};
      CfRule::Top10 k;
      if (!read_struct(
              r, name, f,
              [&](std::size_t i) {
                switch (i) {
                  case 0:
                    return r.read_bool(k.bottom);
                  case 1:
                    return r.read_bool(k.percent);
                  case 2:
                    return r.read_u(k.rank, "u32");
                  default:
                    return style_field(k.style);
                }
              },
              true))
        return false;
      out.kind = std::move(k);
      return true;
    }
    case 13: {
      static constexpr FieldSpec f[] = {{"below"}, {"equal"}, {"std_dev"}, {"style"}};
      CfRule::AboveAverage k;
      if (!read_struct(
              r, name, f,
              [&](std::size_t i) {
                switch (i) {
                  case 0:
                    return r.read_bool(k.below);
                  case 1:
                    return r.read_bool(k.equal);
                  case 2:
                    return r.read_u(k.std_dev, "u8");
                  default:
                    return style_field(k.style);
                }
              },
              true))
        return false;
      out.kind = std::move(k);
      return true;
    }
    case 14: {
      static constexpr FieldSpec f[] = {{"period"}, {"style"}};
      CfRule::TimePeriod k;
      if (!read_struct(
              r, name, f,
              [&](std::size_t i) {
                return i == 0 ? r.read_string(k.period) : style_field(k.style);
              },
              true))
        return false;
      out.kind = std::move(k);
      return true;
    }
    case 15: {
      static constexpr FieldSpec f[] = {{"stops"}};
      CfRule::ColorScale k;
      if (!read_struct(
              r, name, f, [&](std::size_t) { return read_list(r, k.stops, read_stop); }, true))
        return false;
      out.kind = std::move(k);
      return true;
    }
    case 16: {
      static constexpr FieldSpec f[] = {{"min"}, {"max"}, {"color"}, {"gradient"}, {"show_value"}};
      CfRule::DataBar k;
      if (!read_struct(
              r, name, f,
              [&](std::size_t i) {
                switch (i) {
                  case 0:
                    return read(r, k.min);
                  case 1:
                    return read(r, k.max);
                  case 2:
                    return style::read(r, k.color);
                  case 3:
                    return r.read_bool(k.gradient);
                  default:
                    return r.read_bool(k.show_value);
                }
              },
              true))
        return false;
      out.kind = std::move(k);
      return true;
    }
    default: {
      static constexpr FieldSpec f[] = {{"set"}, {"thresholds"}, {"reverse"}, {"show_value"}};
      CfRule::IconSet k;
      if (!read_struct(
              r, name, f,
              [&](std::size_t i) {
                switch (i) {
                  case 0:
                    return r.read_string(k.set);
                  case 1:
                    return read_records(r, k.thresholds);
                  case 2:
                    return r.read_bool(k.reverse);
                  default:
                    return r.read_bool(k.show_value);
                }
              },
              true))
        return false;
      out.kind = std::move(k);
      return true;
    }
  }
}

}  // namespace

void write(Writer& w, const CfRule& rule) {
  w.begin_object();
  w.key(kRuleTags[rule.kind.index()]);
  w.begin_object();
  std::visit(RuleWriter{w}, rule.kind);
  w.end_object();
  w.end_object();
}

bool read(Reader& r, CfRule& out) {
  std::size_t tag = 0;
  bool payload = false;
  if (!read_variant_tag(r, kRuleTags, tag, payload)) return false;
  if (!payload) return r.fail("invalid type: unit variant, expected struct variant");
  CfRule rule;
  if (!read_rule_payload(r, tag, rule) || !finish_variant(r)) return false;
  out = std::move(rule);
  return true;
}

void write(Writer& w, const CondFormat& c) {
  w.begin_object();
  w.key("ranges");
  write_ranges(w, c.ranges);
  w.key("rule");
  write(w, c.rule);
  key_uint(w, "priority", c.priority);
  key_bool(w, "stop_if_true", c.stop_if_true);
  w.end_object();
}

bool read(Reader& r, CondFormat& out) {
  static constexpr FieldSpec kFields[] = {{"ranges"}, {"rule"}, {"priority"}, {"stop_if_true"}};
  CondFormat c;
  if (!read_struct(r, "CondFormat", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read_ranges(r, c.ranges);
          case 1:
            return read(r, c.rule);
          case 2:
            return r.read_u(c.priority, "u32");
          default:
            return r.read_bool(c.stop_if_true);
        }
      })) {
    return false;
  }
  out = std::move(c);
  return true;
}

// --- validation ---------------------------------------------------------------------------

void write(Writer& w, const Validation& v) {
  w.begin_object();
  w.key("ranges");
  write_ranges(w, v.ranges);
  w.key("kind");
  write(w, v.kind);
  w.key("op");
  write(w, v.op);
  key_string(w, "f1", v.f1);
  key_opt_string(w, "f2", v.f2);
  key_bool(w, "allow_blank", v.allow_blank);
  key_bool(w, "in_cell_dropdown", v.in_cell_dropdown);
  key_string(w, "input_title", v.input_title);
  key_string(w, "input_message", v.input_message);
  key_bool(w, "show_input", v.show_input);
  key_string(w, "error_title", v.error_title);
  key_string(w, "error_message", v.error_message);
  w.key("error_style");
  write(w, v.error_style);
  key_bool(w, "show_error", v.show_error);
  w.end_object();
}

bool read(Reader& r, Validation& out) {
  static constexpr FieldSpec kFields[] = {{"ranges"},
                                          {"kind"},
                                          {"op"},
                                          {"f1"},
                                          {"f2", Need::Nullable},
                                          {"allow_blank"},
                                          {"in_cell_dropdown"},
                                          {"input_title"},
                                          {"input_message"},
                                          {"show_input"},
                                          {"error_title"},
                                          {"error_message"},
                                          {"error_style"},
                                          {"show_error"}};
  Validation v;
  if (!read_struct(r, "Validation", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read_ranges(r, v.ranges);
          case 1:
            return read(r, v.kind);
          case 2:
            return read(r, v.op);
          case 3:
            return r.read_string(v.f1);
          case 4:
            return read_opt_string(r, v.f2);
          case 5:
            return r.read_bool(v.allow_blank);
          case 6:
            return r.read_bool(v.in_cell_dropdown);
          case 7:
            return r.read_string(v.input_title);
          case 8:
            return r.read_string(v.input_message);
          case 9:
            return r.read_bool(v.show_input);
          case 10:
            return r.read_string(v.error_title);
          case 11:
            return r.read_string(v.error_message);
          case 12:
            return read(r, v.error_style);
          default:
            return r.read_bool(v.show_error);
        }
      })) {
    return false;
  }
  out = std::move(v);
  return true;
}

// --- filters ------------------------------------------------------------------------------

namespace {

void write_condition(Writer& w, const FilterCondition& c) {
  w.begin_array();
  w.string(c.op);
  w.string(c.operand);
  w.end_array();
}

bool read_condition(Reader& r, FilterCondition& c) {
  return read_pair(
      r, [&](Reader& rr) { return rr.read_string(c.op); },
      [&](Reader& rr) { return rr.read_string(c.operand); });
}

}  // namespace

void write(Writer& w, const FilterCriterion& c) {
  w.begin_object();
  w.key(kCriteria[c.kind.index()]);
  std::visit(
      [&](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, FilterCriterion::Values>) {
          w.begin_object();
          w.key("values");
          string_list(w, k.values);
          key_bool(w, "blanks", k.blanks);
          w.end_object();
        } else if constexpr (std::is_same_v<T, FilterCriterion::Custom>) {
          w.begin_object();
          w.key("a");
          write_condition(w, k.a);
          w.key("b");
          if (k.b) {
            write_condition(w, *k.b);
          } else {
            w.null();
          }
          key_bool(w, "and", k.and_);
          w.end_object();
        } else if constexpr (std::is_same_v<T, FilterCriterion::Top10>) {
          w.begin_object();
          key_bool(w, "bottom", k.bottom);
          key_bool(w, "percent", k.percent);
          key_uint(w, "count", k.count);
          w.end_object();
        } else if constexpr (std::is_same_v<T, FilterCriterion::AboveAverage>) {
          w.boolean(k.above);
        } else if constexpr (std::is_same_v<T, FilterCriterion::Icon>) {
          w.begin_object();
          key_string(w, "set", k.set);
          w.key("id");
          if (k.id) {
            w.uint(*k.id);
          } else {
            w.null();
          }
          w.end_object();
        } else {
          style::write(w, k.color);
        }
      },
      c.kind);
  w.end_object();
}

bool read(Reader& r, FilterCriterion& out) {
  std::size_t tag = 0;
  bool payload = false;
  if (!read_variant_tag(r, kCriteria, tag, payload)) return false;
  if (!payload) {
    const bool newtype = tag == 3 || tag == 4 || tag == 5;
    return r.fail(newtype ? "invalid type: unit variant, expected newtype variant"
                          : "invalid type: unit variant, expected struct variant");
  }
  const std::string name = "FilterCriterion::" + std::string(kCriteria[tag]);
  FilterCriterion c;
  bool ok = false;
  switch (tag) {
    case 0: {
      static constexpr FieldSpec f[] = {{"values"}, {"blanks"}};
      FilterCriterion::Values k;
      ok = read_struct(
          r, name, f,
          [&](std::size_t i) {
            return i == 0 ? read_string_list(r, k.values) : r.read_bool(k.blanks);
          },
          true);
      c.kind = std::move(k);
      break;
    }
    case 1: {
      static constexpr FieldSpec f[] = {{"a"}, {"b", Need::Nullable}, {"and"}};
      FilterCriterion::Custom k;
      ok = read_struct(
          r, name, f,
          [&](std::size_t i) {
            if (i == 0) return read_condition(r, k.a);
            if (i == 1) return read_opt(r, k.b, read_condition);
            return r.read_bool(k.and_);
          },
          true);
      c.kind = std::move(k);
      break;
    }
    case 2: {
      static constexpr FieldSpec f[] = {{"bottom"}, {"percent"}, {"count"}};
      FilterCriterion::Top10 k;
      ok = read_struct(
          r, name, f,
          [&](std::size_t i) {
            if (i == 0) return r.read_bool(k.bottom);
            if (i == 1) return r.read_bool(k.percent);
            return r.read_u(k.count, "u32");
          },
          true);
      c.kind = k;
      break;
    }
    case 3: {
      FilterCriterion::AboveAverage k;
      ok = r.read_bool(k.above);
      c.kind = k;
      break;
    }
    case 4: {
      FilterCriterion::FillColor k;
      ok = style::read(r, k.color);
      c.kind = k;
      break;
    }
    case 5: {
      FilterCriterion::FontColor k;
      ok = style::read(r, k.color);
      c.kind = k;
      break;
    }
    default: {
      static constexpr FieldSpec f[] = {{"set"}, {"id", Need::Nullable}};
      FilterCriterion::Icon k;
      ok = read_struct(
          r, name, f,
          [&](std::size_t i) {
            if (i == 0) return r.read_string(k.set);
            return read_opt(r, k.id,
                            [](Reader& rr, std::uint32_t& v) { return rr.read_u(v, "u32"); });
          },
          true);
      c.kind = std::move(k);
      break;
    }
  }
  if (!ok || !finish_variant(r)) return false;
  out = std::move(c);
  return true;
}

void write(Writer& w, const Criteria& c) {
  w.begin_array();
  for (const auto& [col, crit] : c) {
    w.begin_array();
    w.uint(col);
    write(w, crit);
    w.end_array();
  }
  w.end_array();
}

bool read(Reader& r, Criteria& out) {
  return read_list(r, out, [](Reader& rr, std::pair<std::uint32_t, FilterCriterion>& e) {
    return read_pair(
        rr, [&](Reader& x) { return x.read_u(e.first, "u32"); },
        [&](Reader& x) { return read(x, e.second); });
  });
}

void write(Writer& w, const AutoFilter& f) {
  w.begin_object();
  w.key("range");
  cj::write(w, f.range);
  w.key("criteria");
  write(w, f.criteria);
  w.end_object();
}

bool read(Reader& r, AutoFilter& out) {
  static constexpr FieldSpec kFields[] = {{"range"}, {"criteria"}};
  AutoFilter f;
  if (!read_struct(r, "AutoFilter", kFields, [&](std::size_t i) {
        return i == 0 ? cj::read(r, f.range) : read(r, f.criteria);
      })) {
    return false;
  }
  out = std::move(f);
  return true;
}

// --- tables -------------------------------------------------------------------------------

void write(Writer& w, const XmlColumnPr& x) {
  w.begin_object();
  key_uint(w, "map_id", x.map_id);
  key_string(w, "xpath", x.xpath);
  key_string(w, "data_type", x.data_type);
  key_bool(w, "denormalized", x.denormalized);
  w.end_object();
}

bool read(Reader& r, XmlColumnPr& out) {
  static constexpr FieldSpec kFields[] = {{"map_id"}, {"xpath"}, {"data_type"}, {"denormalized"}};
  XmlColumnPr x;
  if (!read_struct(r, "XmlColumnPr", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_u(x.map_id, "u32");
          case 1:
            return r.read_string(x.xpath);
          case 2:
            return r.read_string(x.data_type);
          default:
            return r.read_bool(x.denormalized);
        }
      })) {
    return false;
  }
  out = std::move(x);
  return true;
}

void write(Writer& w, const TableColumn& c) {
  w.begin_object();
  key_string(w, "name", c.name);
  w.key("totals");
  write(w, c.totals);
  key_opt_string(w, "totals_label", c.totals_label);
  key_opt_string(w, "formula", c.formula);
  key_opt_string(w, "unique_name", c.unique_name);
  w.key("xml");
  if (c.xml) {
    write(w, *c.xml);
  } else {
    w.null();
  }
  w.end_object();
}

bool read(Reader& r, TableColumn& out) {
  static constexpr FieldSpec kFields[] = {{"name"},
                                          {"totals"},
                                          {"totals_label", Need::Default},
                                          {"formula", Need::Default},
                                          {"unique_name", Need::Default},
                                          {"xml", Need::Default}};
  TableColumn c;
  if (!read_struct(r, "TableColumn", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(c.name);
          case 1:
            return read(r, c.totals);
          case 2:
            return read_opt_string(r, c.totals_label);
          case 3:
            return read_opt_string(r, c.formula);
          case 4:
            return read_opt_string(r, c.unique_name);
          default:
            return read_opt(r, c.xml, [](Reader& rr, XmlColumnPr& x) { return read(rr, x); });
        }
      })) {
    return false;
  }
  out = std::move(c);
  return true;
}

void write(Writer& w, const Table& t) {
  w.begin_object();
  key_uint(w, "id", t.id);
  key_string(w, "name", t.name);
  w.key("range");
  cj::write(w, t.range);
  key_bool(w, "header_row", t.header_row);
  key_bool(w, "totals_row", t.totals_row);
  w.key("columns");
  write_records(w, t.columns);
  key_string(w, "style", t.style);
  key_bool(w, "banded_rows", t.banded_rows);
  key_bool(w, "banded_cols", t.banded_cols);
  key_bool(w, "first_col", t.first_col);
  key_bool(w, "last_col", t.last_col);
  key_bool(w, "filter_button", t.filter_button);
  w.key("filter");
  write(w, t.filter);
  key_opt_string(w, "table_type", t.table_type);
  w.key("connection_id");
  if (t.connection_id) {
    w.uint(*t.connection_id);
  } else {
    w.null();
  }
  w.end_object();
}

bool read(Reader& r, Table& out) {
  static constexpr FieldSpec kFields[] = {{"id"},
                                          {"name"},
                                          {"range"},
                                          {"header_row"},
                                          {"totals_row"},
                                          {"columns"},
                                          {"style"},
                                          {"banded_rows"},
                                          {"banded_cols"},
                                          {"first_col"},
                                          {"last_col"},
                                          {"filter_button"},
                                          {"filter", Need::Default},
                                          {"table_type", Need::Default},
                                          {"connection_id", Need::Default}};
  Table t;
  if (!read_struct(r, "Table", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_u(t.id, "u32");
          case 1:
            return r.read_string(t.name);
          case 2:
            return cj::read(r, t.range);
          case 3:
            return r.read_bool(t.header_row);
          case 4:
            return r.read_bool(t.totals_row);
          case 5:
            return read_records(r, t.columns);
          case 6:
            return r.read_string(t.style);
          case 7:
            return r.read_bool(t.banded_rows);
          case 8:
            return r.read_bool(t.banded_cols);
          case 9:
            return r.read_bool(t.first_col);
          case 10:
            return r.read_bool(t.last_col);
          case 11:
            return r.read_bool(t.filter_button);
          case 12:
            return read(r, t.filter);
          case 13:
            return read_opt_string(r, t.table_type);
          default:
            return read_opt(r, t.connection_id,
                            [](Reader& rr, std::uint32_t& v) { return rr.read_u(v, "u32"); });
        }
      })) {
    return false;
  }
  out = std::move(t);
  return true;
}

// --- drawing objects ----------------------------------------------------------------------

void write(Writer& w, const Anchor& a) {
  w.begin_object();
  w.key("cell");
  cj::write(w, a.cell);
  key_f32(w, "dx", a.dx);
  key_f32(w, "dy", a.dy);
  key_f32(w, "width", a.width);
  key_f32(w, "height", a.height);
  w.key("mode");
  write(w, a.mode);
  w.end_object();
}

bool read(Reader& r, Anchor& out) {
  static constexpr FieldSpec kFields[] = {{"cell"},  {"dx"},     {"dy"},
                                          {"width"}, {"height"}, {"mode", Need::Default}};
  Anchor a;
  if (!read_struct(r, "Anchor", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return cj::read(r, a.cell);
          case 1:
            return r.read_f32(a.dx);
          case 2:
            return r.read_f32(a.dy);
          case 3:
            return r.read_f32(a.width);
          case 4:
            return r.read_f32(a.height);
          default:
            return read(r, a.mode);
        }
      })) {
    return false;
  }
  out = a;
  return true;
}

void write(Writer& w, const ShapeFormat& f) {
  w.begin_object();
  key_bool(w, "no_line", f.no_line);
  key_opt_f32(w, "font_size", f.font_size);
  key_bool(w, "bold", f.bold);
  key_bool(w, "italic", f.italic);
  key_opt_string(w, "font", f.font);
  w.key("text_color");
  write_opt_color(w, f.text_color);
  w.key("text_outline");
  if (f.text_outline) {
    w.begin_array();
    style::write(w, f.text_outline->first);
    w.f32(std::isfinite(f.text_outline->second) ? f.text_outline->second : 0.0f);
    w.end_array();
  } else {
    w.null();
  }
  w.key("align");
  if (f.align) {
    write_enum(w, *f.align, kTextAligns);
  } else {
    w.null();
  }
  w.key("anchor");
  if (f.anchor) {
    write_enum(w, *f.anchor, kTextAnchors);
  } else {
    w.null();
  }
  key_bool(w, "rtl", f.rtl);
  w.end_object();
}

bool read(Reader& r, ShapeFormat& out) {
  static constexpr FieldSpec kFields[] = {
      {"no_line", Need::Default},      {"font_size", Need::Default}, {"bold", Need::Default},
      {"italic", Need::Default},       {"font", Need::Default},      {"text_color", Need::Default},
      {"text_outline", Need::Default}, {"align", Need::Default},     {"anchor", Need::Default},
      {"rtl", Need::Default}};
  ShapeFormat f;
  if (!read_struct(r, "ShapeFormat", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_bool(f.no_line);
          case 1:
            return read_opt(r, f.font_size, [](Reader& rr, float& x) { return rr.read_f32(x); });
          case 2:
            return r.read_bool(f.bold);
          case 3:
            return r.read_bool(f.italic);
          case 4:
            return read_opt_string(r, f.font);
          case 5:
            return read_opt_color(r, f.text_color);
          case 6:
            return read_opt(r, f.text_outline, [](Reader& rr, std::pair<style::Color, float>& p) {
              return read_pair(
                  rr, [&](Reader& x) { return style::read(x, p.first); },
                  [&](Reader& x) { return x.read_f32(p.second); });
            });
          case 7:
            return read_opt(r, f.align, [](Reader& rr, ShapeTextAlign& a) {
              return read_enum(rr, a, kTextAligns);
            });
          case 8:
            return read_opt(r, f.anchor, [](Reader& rr, ShapeTextAnchor& a) {
              return read_enum(rr, a, kTextAnchors);
            });
          default:
            return r.read_bool(f.rtl);
        }
      })) {
    return false;
  }
  out = std::move(f);
  return true;
}

void write(Writer& w, const Shape& s) {
  w.begin_object();
  key_uint(w, "id", s.id);
  w.key("kind");
  write(w, s.kind);
  w.key("anchor");
  write(w, s.anchor);
  w.key("fill");
  style::write(w, s.fill);
  w.key("line");
  style::write(w, s.line);
  key_string(w, "text", s.text);
  w.key("format");
  write(w, s.format);
  w.end_object();
}

bool read(Reader& r, Shape& out) {
  static constexpr FieldSpec kFields[] = {
      {"id"}, {"kind"}, {"anchor"}, {"fill"}, {"line"}, {"text"}, {"format", Need::Default}};
  Shape s;
  if (!read_struct(r, "Shape", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_u(s.id, "u32");
          case 1:
            return read(r, s.kind);
          case 2:
            return read(r, s.anchor);
          case 3:
            return style::read(r, s.fill);
          case 4:
            return style::read(r, s.line);
          case 5:
            return r.read_string(s.text);
          default:
            return read(r, s.format);
        }
      })) {
    return false;
  }
  out = std::move(s);
  return true;
}

namespace {
bool read_base64(Reader& r, std::vector<std::uint8_t>& out) {
  std::string_view text;
  if (!r.read_string_view(text)) return false;
  auto bytes = b64::decode(text);
  if (!bytes) return r.fail("invalid base64");
  out = std::move(*bytes);
  return true;
}
}  // namespace

void write(Writer& w, const Image& im) {
  w.begin_object();
  key_uint(w, "id", im.id);
  w.key("anchor");
  write(w, im.anchor);
  key_string(w, "data", b64::encode(im.data));
  key_string(w, "mime", im.mime);
  key_string(w, "alt", im.alt);
  w.end_object();
}

bool read(Reader& r, Image& out) {
  static constexpr FieldSpec kFields[] = {{"id"}, {"anchor"}, {"data"}, {"mime"}, {"alt"}};
  Image im;
  if (!read_struct(r, "Image", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_u(im.id, "u32");
          case 1:
            return read(r, im.anchor);
          case 2:
            return read_base64(r, im.data);
          case 3:
            return r.read_string(im.mime);
          default:
            return r.read_string(im.alt);
        }
      })) {
    return false;
  }
  out = std::move(im);
  return true;
}

// --- charts -------------------------------------------------------------------------------

void write(Writer& w, const TrendlineKind& k) {
  using T = TrendlineKind::Type;
  const std::string_view n = kTrendKinds[static_cast<std::size_t>(k.type)];
  if (k.type != T::Polynomial && k.type != T::MovingAverage) {
    w.string(n);
    return;
  }
  w.begin_object();
  key_uint(w, n, k.type == T::Polynomial ? k.order : k.period);
  w.end_object();
}

bool read(Reader& r, TrendlineKind& out) {
  using T = TrendlineKind::Type;
  std::size_t i = 0;
  bool payload = false;
  if (!read_variant_tag(r, kTrendKinds, i, payload)) return false;
  const T type = static_cast<T>(i);
  const bool has_data = type == T::Polynomial || type == T::MovingAverage;
  if (!payload) {
    if (has_data) return r.fail("invalid type: unit variant, expected newtype variant");
    out = TrendlineKind::of(type);
    return true;
  }
  TrendlineKind k = TrendlineKind::of(type);
  bool ok;
  if (type == T::Polynomial) {
    ok = r.read_u(k.order, "u8");
  } else if (type == T::MovingAverage) {
    ok = r.read_u(k.period, "u32");
  } else {
    ok = read_unit_payload(r);
  }
  if (!ok || !finish_variant(r)) return false;
  out = k;
  return true;
}

void write(Writer& w, const Trendline& t) {
  w.begin_object();
  w.key("kind");
  write(w, t.kind);
  key_opt_string(w, "name", t.name);
  key_f64(w, "forward", t.forward);
  key_f64(w, "backward", t.backward);
  key_opt_f64(w, "intercept", t.intercept);
  key_bool(w, "display_equation", t.display_equation);
  key_bool(w, "display_r_squared", t.display_r_squared);
  w.key("color");
  write_opt_color(w, t.color);
  key_opt_f32(w, "width", t.width);
  w.key("dash");
  if (t.dash) {
    write(w, *t.dash);
  } else {
    w.null();
  }
  w.end_object();
}

bool read(Reader& r, Trendline& out) {
  static constexpr FieldSpec kFields[] = {{"kind"},
                                          {"name", Need::Nullable},
                                          {"forward"},
                                          {"backward"},
                                          {"intercept", Need::Nullable},
                                          {"display_equation"},
                                          {"display_r_squared"},
                                          {"color", Need::Nullable},
                                          {"width", Need::Nullable},
                                          {"dash", Need::Nullable}};
  Trendline t;
  if (!read_struct(r, "Trendline", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read(r, t.kind);
          case 1:
            return read_opt_string(r, t.name);
          case 2:
            return r.read_f64(t.forward);
          case 3:
            return r.read_f64(t.backward);
          case 4:
            return read_opt(r, t.intercept, [](Reader& rr, double& x) { return rr.read_f64(x); });
          case 5:
            return r.read_bool(t.display_equation);
          case 6:
            return r.read_bool(t.display_r_squared);
          case 7:
            return read_opt_color(r, t.color);
          case 8:
            return read_opt(r, t.width, [](Reader& rr, float& x) { return rr.read_f32(x); });
          default:
            return read_opt(r, t.dash, [](Reader& rr, LineDash& d) { return read(rr, d); });
        }
      })) {
    return false;
  }
  out = std::move(t);
  return true;
}

void write(Writer& w, const Series& s) {
  w.begin_object();
  key_opt_string(w, "name", s.name);
  key_opt_string(w, "categories", s.categories);
  key_string(w, "values", s.values);
  key_opt_string(w, "bubble_sizes", s.bubble_sizes);
  w.key("color");
  write_opt_color(w, s.color);
  key_bool(w, "secondary", s.secondary);
  w.key("kind");
  if (s.kind) {
    write(w, *s.kind);
  } else {
    w.null();
  }
  key_bool(w, "smooth", s.smooth);
  w.key("trendlines");
  write_records(w, s.trendlines);
  w.end_object();
}

bool read(Reader& r, Series& out) {
  static constexpr FieldSpec kFields[] = {{"name", Need::Nullable},
                                          {"categories", Need::Nullable},
                                          {"values"},
                                          {"bubble_sizes", Need::Nullable},
                                          {"color", Need::Nullable},
                                          {"secondary"},
                                          {"kind", Need::Nullable},
                                          {"smooth", Need::Default},
                                          {"trendlines", Need::Default}};
  Series s;
  if (!read_struct(r, "Series", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read_opt_string(r, s.name);
          case 1:
            return read_opt_string(r, s.categories);
          case 2:
            return r.read_string(s.values);
          case 3:
            return read_opt_string(r, s.bubble_sizes);
          case 4:
            return read_opt_color(r, s.color);
          case 5:
            return r.read_bool(s.secondary);
          case 6:
            return read_opt(r, s.kind, [](Reader& rr, ChartKind& k) { return read(rr, k); });
          case 7:
            return r.read_bool(s.smooth);
          default:
            return read_records(r, s.trendlines);
        }
      })) {
    return false;
  }
  out = std::move(s);
  return true;
}

void write(Writer& w, const Chart& c) {
  w.begin_object();
  key_uint(w, "id", c.id);
  w.key("kind");
  write(w, c.kind);
  w.key("anchor");
  write(w, c.anchor);
  key_opt_string(w, "title", c.title);
  w.key("series");
  write_records(w, c.series);
  w.key("legend");
  write(w, c.legend);
  key_bool(w, "data_labels", c.data_labels);
  key_bool(w, "gridlines", c.gridlines);
  key_uint(w, "style", c.style);
  key_opt_string(w, "x_title", c.x_title);
  key_opt_string(w, "y_title", c.y_title);
  key_opt_string(w, "source", c.source);
  key_bool(w, "by_rows", c.by_rows);
  key_opt_string(w, "pivot", c.pivot);
  w.end_object();
}

bool read(Reader& r, Chart& out) {
  static constexpr FieldSpec kFields[] = {{"id"},
                                          {"kind"},
                                          {"anchor"},
                                          {"title", Need::Nullable},
                                          {"series"},
                                          {"legend"},
                                          {"data_labels"},
                                          {"gridlines"},
                                          {"style"},
                                          {"x_title", Need::Nullable},
                                          {"y_title", Need::Nullable},
                                          {"source", Need::Nullable},
                                          {"by_rows"},
                                          {"pivot", Need::Nullable}};
  Chart c;
  if (!read_struct(r, "Chart", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_u(c.id, "u32");
          case 1:
            return read(r, c.kind);
          case 2:
            return read(r, c.anchor);
          case 3:
            return read_opt_string(r, c.title);
          case 4:
            return read_records(r, c.series);
          case 5:
            return read(r, c.legend);
          case 6:
            return r.read_bool(c.data_labels);
          case 7:
            return r.read_bool(c.gridlines);
          case 8:
            return r.read_u(c.style, "u32");
          case 9:
            return read_opt_string(r, c.x_title);
          case 10:
            return read_opt_string(r, c.y_title);
          case 11:
            return read_opt_string(r, c.source);
          case 12:
            return r.read_bool(c.by_rows);
          default:
            return read_opt_string(r, c.pivot);
        }
      })) {
    return false;
  }
  out = std::move(c);
  return true;
}

void write(Writer& w, const Sparkline& s) {
  w.begin_object();
  w.key("cell");
  cj::write(w, s.cell);
  key_string(w, "source", s.source);
  w.key("kind");
  write(w, s.kind);
  w.key("color");
  style::write(w, s.color);
  key_bool(w, "markers", s.markers);
  w.end_object();
}

bool read(Reader& r, Sparkline& out) {
  static constexpr FieldSpec kFields[] = {{"cell"}, {"source"}, {"kind"}, {"color"}, {"markers"}};
  Sparkline s;
  if (!read_struct(r, "Sparkline", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return cj::read(r, s.cell);
          case 1:
            return r.read_string(s.source);
          case 2:
            return read(r, s.kind);
          case 3:
            return style::read(r, s.color);
          default:
            return r.read_bool(s.markers);
        }
      })) {
    return false;
  }
  out = std::move(s);
  return true;
}

void write(Writer& w, const Slicer& s) {
  w.begin_object();
  key_uint(w, "id", s.id);
  key_string(w, "table", s.table);
  key_string(w, "column", s.column);
  key_string(w, "caption", s.caption);
  w.key("anchor");
  write(w, s.anchor);
  w.key("selected");
  if (s.selected) {
    string_list(w, *s.selected);
  } else {
    w.null();
  }
  key_uint(w, "columns", s.columns);
  w.end_object();
}

bool read(Reader& r, Slicer& out) {
  static constexpr FieldSpec kFields[] = {{"id"},      {"table"},  {"column"},
                                          {"caption"}, {"anchor"}, {"selected", Need::Nullable},
                                          {"columns"}};
  Slicer s;
  if (!read_struct(r, "Slicer", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_u(s.id, "u32");
          case 1:
            return r.read_string(s.table);
          case 2:
            return r.read_string(s.column);
          case 3:
            return r.read_string(s.caption);
          case 4:
            return read(r, s.anchor);
          case 5:
            return read_opt(r, s.selected, read_string_list);
          default:
            return r.read_u(s.columns, "u32");
        }
      })) {
    return false;
  }
  out = std::move(s);
  return true;
}

// --- pivot tables -------------------------------------------------------------------------

void write(Writer& w, const PivotField& f) {
  w.begin_object();
  key_string(w, "source_col", f.source_col);
  w.key("sort");
  write_enum(w, f.sort, kPivotSorts);
  w.key("date_group");
  write_enum(w, f.date_group, kDateGroups);
  w.key("collapsed_items");
  string_list(w, f.collapsed_items);
  w.end_object();
}

bool read(Reader& r, PivotField& out) {
  static constexpr FieldSpec kFields[] = {{"source_col", Need::Default},
                                          {"sort", Need::Default},
                                          {"date_group", Need::Default},
                                          {"collapsed_items", Need::Default}};
  PivotField f;
  if (!read_struct(r, "PivotField", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(f.source_col);
          case 1:
            return read_enum(r, f.sort, kPivotSorts);
          case 2:
            return read_enum(r, f.date_group, kDateGroups);
          default:
            return read_string_list(r, f.collapsed_items);
        }
      })) {
    return false;
  }
  out = std::move(f);
  return true;
}

void write(Writer& w, const PivotValue& v) {
  w.begin_object();
  key_string(w, "source_col", v.source_col);
  w.key("func");
  write_enum(w, v.func, kPivotFuncs);
  key_string(w, "name", v.name);
  w.key("show_as");
  write_enum(w, v.show_as, kShowAs);
  key_opt_string(w, "number_format", v.number_format);
  w.end_object();
}

bool read(Reader& r, PivotValue& out) {
  static constexpr FieldSpec kFields[] = {{"source_col", Need::Default},
                                          {"func", Need::Default},
                                          {"name", Need::Default},
                                          {"show_as", Need::Default},
                                          {"number_format", Need::Default}};
  PivotValue v;
  if (!read_struct(r, "PivotValue", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(v.source_col);
          case 1:
            return read_enum(r, v.func, kPivotFuncs);
          case 2:
            return r.read_string(v.name);
          case 3:
            return read_enum(r, v.show_as, kShowAs);
          default:
            return read_opt_string(r, v.number_format);
        }
      })) {
    return false;
  }
  out = std::move(v);
  return true;
}

void write(Writer& w, const PivotFilter& f) {
  w.begin_object();
  key_string(w, "source_col", f.source_col);
  w.key("selected");
  if (f.selected) {
    string_list(w, *f.selected);
  } else {
    w.null();
  }
  w.end_object();
}

bool read(Reader& r, PivotFilter& out) {
  static constexpr FieldSpec kFields[] = {{"source_col", Need::Default},
                                          {"selected", Need::Default}};
  PivotFilter f;
  if (!read_struct(r, "PivotFilter", kFields, [&](std::size_t i) {
        return i == 0 ? r.read_string(f.source_col) : read_opt(r, f.selected, read_string_list);
      })) {
    return false;
  }
  out = std::move(f);
  return true;
}

void write(Writer& w, const PivotCalcField& f) {
  w.begin_object();
  key_string(w, "name", f.name);
  key_string(w, "formula", f.formula);
  w.end_object();
}

bool read(Reader& r, PivotCalcField& out) {
  static constexpr FieldSpec kFields[] = {{"name", Need::Default}, {"formula", Need::Default}};
  PivotCalcField f;
  if (!read_struct(r, "PivotCalcField", kFields,
                   [&](std::size_t i) { return r.read_string(i == 0 ? f.name : f.formula); })) {
    return false;
  }
  out = std::move(f);
  return true;
}

void write(Writer& w, const PivotTable& p) {
  w.begin_object();
  key_uint(w, "id", p.id);
  key_string(w, "name", p.name);
  key_string(w, "source", p.source);
  w.key("anchor");
  cj::write(w, p.anchor);
  w.key("rows");
  write_records(w, p.rows);
  w.key("columns");
  write_records(w, p.columns);
  w.key("values");
  write_records(w, p.values);
  w.key("filters");
  write_records(w, p.filters);
  w.key("layout");
  write_enum(w, p.layout, kPivotLayouts);
  key_bool(w, "grand_totals_rows", p.grand_totals_rows);
  key_bool(w, "grand_totals_cols", p.grand_totals_cols);
  key_bool(w, "subtotals", p.subtotals);
  key_bool(w, "subtotals_top", p.subtotals_top);
  key_string(w, "style", p.style);
  key_bool(w, "show_headers", p.show_headers);
  w.key("last_range");
  if (p.last_range) {
    cj::write(w, *p.last_range);
  } else {
    w.null();
  }
  w.key("calculated_fields");
  write_records(w, p.calculated_fields);
  key_bool(w, "values_on_rows", p.values_on_rows);
  w.key("values_position");
  if (p.values_position) {
    w.uint(*p.values_position);
  } else {
    w.null();
  }
  w.end_object();
}

bool read(Reader& r, PivotTable& out) {
  static constexpr FieldSpec kFields[] = {{"id", Need::Default},
                                          {"name", Need::Default},
                                          {"source", Need::Default},
                                          {"anchor", Need::Default},
                                          {"rows", Need::Default},
                                          {"columns", Need::Default},
                                          {"values", Need::Default},
                                          {"filters", Need::Default},
                                          {"layout", Need::Default},
                                          {"grand_totals_rows", Need::Default},
                                          {"grand_totals_cols", Need::Default},
                                          {"subtotals", Need::Default},
                                          {"subtotals_top", Need::Default},
                                          {"style", Need::Default},
                                          {"show_headers", Need::Default},
                                          {"last_range", Need::Default},
                                          {"calculated_fields", Need::Default},
                                          {"values_on_rows", Need::Default},
                                          {"values_position", Need::Default}};
  PivotTable p;
  if (!read_struct(r, "PivotTable", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_u(p.id, "u32");
          case 1:
            return r.read_string(p.name);
          case 2:
            return r.read_string(p.source);
          case 3:
            return cj::read(r, p.anchor);
          case 4:
            return read_records(r, p.rows);
          case 5:
            return read_records(r, p.columns);
          case 6:
            return read_records(r, p.values);
          case 7:
            return read_records(r, p.filters);
          case 8:
            return read_enum(r, p.layout, kPivotLayouts);
          case 9:
            return r.read_bool(p.grand_totals_rows);
          case 10:
            return r.read_bool(p.grand_totals_cols);
          case 11:
            return r.read_bool(p.subtotals);
          case 12:
            return r.read_bool(p.subtotals_top);
          case 13:
            return r.read_string(p.style);
          case 14:
            return r.read_bool(p.show_headers);
          case 15:
            return read_opt(r, p.last_range,
                            [](Reader& rr, RangeRef& x) { return cj::read(rr, x); });
          case 16:
            return read_records(r, p.calculated_fields);
          case 17:
            return r.read_bool(p.values_on_rows);
          default:
            return read_opt(r, p.values_position,
                            [](Reader& rr, std::uint64_t& v) { return rr.read_u(v, "u64"); });
        }
      })) {
    return false;
  }
  out = std::move(p);
  return true;
}

// --- comments and links -------------------------------------------------------------------

void write(Writer& w, const Comment& c) {
  w.begin_object();
  key_string(w, "author", c.author);
  key_string(w, "text", c.text);
  w.key("replies");
  w.begin_array();
  for (const auto& [author, text] : c.replies) {
    w.begin_array();
    w.string(author);
    w.string(text);
    w.end_array();
  }
  w.end_array();
  key_bool(w, "threaded", c.threaded);
  key_bool(w, "resolved", c.resolved);
  key_bool(w, "visible", c.visible);
  if (!c.dates.empty()) {
    w.key("dates");
    string_list(w, c.dates);
  }
  w.end_object();
}

bool read(Reader& r, Comment& out) {
  static constexpr FieldSpec kFields[] = {{"author"},
                                          {"text"},
                                          {"replies"},
                                          {"threaded"},
                                          {"resolved"},
                                          {"visible"},
                                          {"dates", Need::Default}};
  Comment c;
  if (!read_struct(r, "Comment", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(c.author);
          case 1:
            return r.read_string(c.text);
          case 2:
            return read_list(r, c.replies, [](Reader& rr, std::pair<std::string, std::string>& p) {
              return read_pair(
                  rr, [&](Reader& x) { return x.read_string(p.first); },
                  [&](Reader& x) { return x.read_string(p.second); });
            });
          case 3:
            return r.read_bool(c.threaded);
          case 4:
            return r.read_bool(c.resolved);
          case 5:
            return r.read_bool(c.visible);
          default:
            return read_string_list(r, c.dates);
        }
      })) {
    return false;
  }
  out = std::move(c);
  return true;
}

void write(Writer& w, const Hyperlink& h) {
  w.begin_object();
  key_string(w, "target", h.target);
  key_opt_string(w, "tooltip", h.tooltip);
  key_bool(w, "external", h.external);
  w.end_object();
}

bool read(Reader& r, Hyperlink& out) {
  static constexpr FieldSpec kFields[] = {
      {"target"}, {"tooltip", Need::Nullable}, {"external", Need::Default}};
  Hyperlink h;
  if (!read_struct(r, "Hyperlink", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(h.target);
          case 1:
            return read_opt_string(r, h.tooltip);
          default:
            return r.read_bool(h.external);
        }
      })) {
    return false;
  }
  out = std::move(h);
  return true;
}

// --- protection ---------------------------------------------------------------------------

void write(Writer& w, const SheetProtection& p) {
  w.begin_object();
  if (p.password) {
    w.key("password");
    password::write(w, *p.password);
  }
  if (p.password_hash) key_uint(w, "password_hash", *p.password_hash);
  key_bool(w, "select_locked", p.select_locked);
  key_bool(w, "select_unlocked", p.select_unlocked);
  key_bool(w, "format_cells", p.format_cells);
  key_bool(w, "format_columns", p.format_columns);
  key_bool(w, "format_rows", p.format_rows);
  key_bool(w, "insert_columns", p.insert_columns);
  key_bool(w, "insert_rows", p.insert_rows);
  key_bool(w, "delete_columns", p.delete_columns);
  key_bool(w, "delete_rows", p.delete_rows);
  key_bool(w, "sort", p.sort);
  key_bool(w, "autofilter", p.autofilter);
  w.end_object();
}

bool read(Reader& r, SheetProtection& out) {
  static constexpr FieldSpec kFields[] = {{"password", Need::Default},
                                          {"password_hash", Need::Default},
                                          {"select_locked"},
                                          {"select_unlocked"},
                                          {"format_cells"},
                                          {"format_columns"},
                                          {"format_rows"},
                                          {"insert_columns"},
                                          {"insert_rows"},
                                          {"delete_columns"},
                                          {"delete_rows"},
                                          {"sort"},
                                          {"autofilter"}};
  SheetProtection p;
  bool* flags[] = {&p.select_locked,  &p.select_unlocked, &p.format_cells,
                   &p.format_columns, &p.format_rows,     &p.insert_columns,
                   &p.insert_rows,    &p.delete_columns,  &p.delete_rows,
                   &p.sort,           &p.autofilter};
  if (!read_struct(r, "SheetProtection", kFields, [&](std::size_t i) {
        if (i == 0) {
          return read_opt(r, p.password, [](Reader& rr, password::PasswordHash& h) {
            return password::read(rr, h);
          });
        }
        if (i == 1) {
          return read_opt(r, p.password_hash,
                          [](Reader& rr, std::uint64_t& v) { return rr.read_u(v, "u64"); });
        }
        return r.read_bool(*flags[i - 2]);
      })) {
    return false;
  }
  out = std::move(p);
  return true;
}

void write(Writer& w, const EditRange& e) {
  w.begin_object();
  key_string(w, "title", e.title);
  w.key("ranges");
  write_ranges(w, e.ranges);
  w.key("password");
  if (e.password) {
    password::write(w, *e.password);
  } else {
    w.null();
  }
  if (e.security_descriptor) key_string(w, "security_descriptor", *e.security_descriptor);
  w.end_object();
}

bool read(Reader& r, EditRange& out) {
  static constexpr FieldSpec kFields[] = {
      {"title"}, {"ranges"}, {"password", Need::Nullable}, {"security_descriptor", Need::Default}};
  EditRange e;
  if (!read_struct(r, "EditRange", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(e.title);
          case 1:
            return read_ranges(r, e.ranges);
          case 2:
            return read_opt(r, e.password, [](Reader& rr, password::PasswordHash& h) {
              return password::read(rr, h);
            });
          default:
            return read_opt_string(r, e.security_descriptor);
        }
      })) {
    return false;
  }
  out = std::move(e);
  return true;
}

// --- page setup ---------------------------------------------------------------------------

namespace {

template <class T>
void write_opt_pair(Writer& w, const std::optional<std::pair<T, T>>& p) {
  if (!p) {
    w.null();
    return;
  }
  w.begin_array();
  w.uint(p->first);
  w.uint(p->second);
  w.end_array();
}

template <class T>
bool read_opt_pair(Reader& r, std::optional<std::pair<T, T>>& out, std::string_view expected) {
  return read_opt(r, out, [&](Reader& rr, std::pair<T, T>& p) {
    return read_pair(
        rr, [&](Reader& x) { return x.read_u(p.first, expected); },
        [&](Reader& x) { return x.read_u(p.second, expected); });
  });
}

bool read_u32_list(Reader& r, std::vector<std::uint32_t>& out) {
  return read_list(r, out, [](Reader& rr, std::uint32_t& v) { return rr.read_u(v, "u32"); });
}

}  // namespace

void write(Writer& w, const PrintSettings& p) {
  w.begin_object();
  w.key("orientation");
  write(w, p.orientation);
  key_string(w, "paper", p.paper);
  w.key("margins");
  w.begin_array();
  for (float m : {p.margins.left, p.margins.right, p.margins.top, p.margins.bottom,
                  p.margins.header, p.margins.footer}) {
    w.f32(std::isfinite(m) ? m : 0.0f);
  }
  w.end_array();
  w.key("print_area");
  if (p.print_area) {
    cj::write(w, *p.print_area);
  } else {
    w.null();
  }
  w.key("title_rows");
  write_opt_pair(w, p.title_rows);
  w.key("title_cols");
  write_opt_pair(w, p.title_cols);
  key_uint(w, "scale", p.scale);
  w.key("fit_to");
  write_opt_pair(w, p.fit_to);
  key_bool(w, "gridlines", p.gridlines);
  key_bool(w, "headings", p.headings);
  key_bool(w, "center_h", p.center_h);
  key_bool(w, "center_v", p.center_v);
  key_string(w, "header", p.header);
  key_string(w, "footer", p.footer);
  w.key("row_breaks");
  write_list(w, p.row_breaks, [](Writer& ww, std::uint32_t v) { ww.uint(v); });
  w.key("col_breaks");
  write_list(w, p.col_breaks, [](Writer& ww, std::uint32_t v) { ww.uint(v); });
  key_bool(w, "different_first", p.different_first);
  key_bool(w, "different_odd_even", p.different_odd_even);
  key_string(w, "first_header", p.first_header);
  key_string(w, "first_footer", p.first_footer);
  key_string(w, "even_header", p.even_header);
  key_string(w, "even_footer", p.even_footer);
  key_bool(w, "hf_scale_with_doc", p.hf_scale_with_doc);
  key_bool(w, "hf_align_with_margins", p.hf_align_with_margins);
  w.end_object();
}

bool read(Reader& r, PrintSettings& out) {
  static constexpr FieldSpec kFields[] = {{"orientation"},
                                          {"paper"},
                                          {"margins"},
                                          {"print_area", Need::Nullable},
                                          {"title_rows", Need::Nullable},
                                          {"title_cols", Need::Nullable},
                                          {"scale"},
                                          {"fit_to", Need::Nullable},
                                          {"gridlines"},
                                          {"headings"},
                                          {"center_h"},
                                          {"center_v"},
                                          {"header"},
                                          {"footer"},
                                          {"row_breaks"},
                                          {"col_breaks"},
                                          {"different_first", Need::Default},
                                          {"different_odd_even", Need::Default},
                                          {"first_header", Need::Default},
                                          {"first_footer", Need::Default},
                                          {"even_header", Need::Default},
                                          {"even_footer", Need::Default},
                                          {"hf_scale_with_doc", Need::Default},
                                          {"hf_align_with_margins", Need::Default}};
  PrintSettings p;
  if (!read_struct(r, "PrintSettings", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read(r, p.orientation);
          case 1:
            return r.read_string(p.paper);
          case 2: {
            if (r.peek() != Tok::Array) return r.invalid_type("an array of length 6");
            if (!r.enter_array()) return false;
            float* m[] = {&p.margins.left,   &p.margins.right,  &p.margins.top,
                          &p.margins.bottom, &p.margins.header, &p.margins.footer};
            for (std::size_t k = 0; k < 6; ++k) {
              const int more = r.next_element();
              if (more < 0) return false;
              if (more == 0)
                return r.fail("invalid length " + std::to_string(k) +
                              ", expected an array of length 6");
              if (!r.read_f32(*m[k])) return false;
            }
            return r.leave_array();
          }
          case 3:
            return read_opt(r, p.print_area,
                            [](Reader& rr, RangeRef& x) { return cj::read(rr, x); });
          case 4:
            return read_opt_pair(r, p.title_rows, "u32");
          case 5:
            return read_opt_pair(r, p.title_cols, "u32");
          case 6:
            return r.read_u(p.scale, "u16");
          case 7:
            return read_opt_pair(r, p.fit_to, "u16");
          case 8:
            return r.read_bool(p.gridlines);
          case 9:
            return r.read_bool(p.headings);
          case 10:
            return r.read_bool(p.center_h);
          case 11:
            return r.read_bool(p.center_v);
          case 12:
            return r.read_string(p.header);
          case 13:
            return r.read_string(p.footer);
          case 14:
            return read_u32_list(r, p.row_breaks);
          case 15:
            return read_u32_list(r, p.col_breaks);
          case 16:
            return r.read_bool(p.different_first);
          case 17:
            return r.read_bool(p.different_odd_even);
          case 18:
            return r.read_string(p.first_header);
          case 19:
            return r.read_string(p.first_footer);
          case 20:
            return r.read_string(p.even_header);
          case 21:
            return r.read_string(p.even_footer);
          case 22:
            return r.read_bool(p.hf_scale_with_doc);
          default:
            return r.read_bool(p.hf_align_with_margins);
        }
      })) {
    return false;
  }
  out = std::move(p);
  return true;
}

}  // namespace cellwright_model::features

namespace cellwright_model::cellmap {

using cellwright_core::json::Reader;
using cellwright_core::json::Tok;
using cellwright_core::json::Writer;

namespace {

template <class T>
void write_map(Writer& w, const std::map<CellRef, T>& m) {
  w.begin_object();
  for (const auto& [cell, rec] : m) {
    w.key(cell.a1());
    features::write(w, rec);
  }
  w.end_object();
}

template <class T>
bool read_map(Reader& r, std::map<CellRef, T>& out) {
  if (r.peek() != Tok::Object) return r.invalid_type("a map");
  if (!r.enter_object()) return false;
  std::map<std::string, T, std::less<>> by_key;  // a repeated key keeps its last record
  for (;;) {
    std::string_view key;
    const int more = r.next_key(key);
    if (more < 0) return false;
    if (more == 0) break;
    std::string k(key);
    T rec{};
    if (!features::read(r, rec)) return false;
    by_key.insert_or_assign(std::move(k), std::move(rec));
  }
  if (!r.leave_object()) return false;
  std::map<CellRef, T> result;
  for (auto& [key, rec] : by_key) {
    const auto a1 = cellwright_core::addr::parse_a1_prefix(key);
    if (!a1 || !a1->rest.empty()) return r.fail("invalid cell reference `" + key + "`");
    result.insert_or_assign(CellRef(a1->row, a1->col), std::move(rec));
  }
  out = std::move(result);
  return true;
}

}  // namespace

void write(Writer& w, const std::map<CellRef, features::Comment>& m) { write_map(w, m); }
void write(Writer& w, const std::map<CellRef, features::Hyperlink>& m) { write_map(w, m); }
bool read(Reader& r, std::map<CellRef, features::Comment>& out) { return read_map(r, out); }
bool read(Reader& r, std::map<CellRef, features::Hyperlink>& out) { return read_map(r, out); }

}  // namespace cellwright_model::cellmap
