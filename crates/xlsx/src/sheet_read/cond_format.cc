// Conditional formats and the data-bar extensions of newer files.

#include <algorithm>
#include <string>

#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/styles.h"
#include "plv_base/utf8.h"
#include "sheet_read/features.h"

namespace cellwright_xlsx::sheet_read {

using namespace cellwright_model::features;
using cellwright_core::addr::RangeRef;

std::vector<RangeRef> sqref_ranges(std::string_view text) {
  std::vector<RangeRef> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
      ++i;
    std::size_t j = i;
    while (j < text.size() &&
           !(text[j] == ' ' || text[j] == '\t' || text[j] == '\n' || text[j] == '\r'))
      ++j;
    if (j > i)
      if (auto r = RangeRef::parse(text.substr(i, j - i))) out.push_back(*r);
    i = j;
  }
  return out;
}

std::vector<RangeRef> rule_ranges(std::string_view text) {
  std::vector<RangeRef> ranges = sqref_ranges(text);
  (void)fmla::lead_with_formula_range(ranges);
  return ranges;
}

CfOperator cf_op(const std::string* t) {
  if (!t) return CfOperator::Between;
  const std::string& s = *t;
  if (s == "notBetween") return CfOperator::NotBetween;
  if (s == "equal") return CfOperator::Equal;
  if (s == "notEqual") return CfOperator::NotEqual;
  if (s == "greaterThan") return CfOperator::Greater;
  if (s == "lessThan") return CfOperator::Less;
  if (s == "greaterThanOrEqual") return CfOperator::GreaterOrEqual;
  if (s == "lessThanOrEqual") return CfOperator::LessOrEqual;
  return CfOperator::Between;
}

CfValueKind cfvo(const xml::El& el) {
  std::string val;
  if (const std::string* v = el.attr("val"))
    val = *v;
  else if (const xml::El* f = el.child("f"))
    val = f->text;
  const std::string* type = el.attr("type");
  std::string_view t = type ? std::string_view(*type) : std::string_view("num");
  if (t == "min") return CfValueKind::min();
  if (t == "max") return CfValueKind::max();
  // Excel's automatic ends (its extension's form) draw other bars than the lowest and highest
  // value, so they are kept apart from them.
  if (t == "autoMin") return CfValueKind::auto_min();
  if (t == "autoMax") return CfValueKind::auto_max();
  if (t == "formula") return CfValueKind::of_formula(fmla::from_file(val));
  auto n = xml::parse_f64(val);
  if (!n) return CfValueKind::of_formula(fmla::from_file(val));
  CfValueKind::Kind k = t == "percent"      ? CfValueKind::Kind::Percent
                        : t == "percentile" ? CfValueKind::Kind::Percentile
                                            : CfValueKind::Kind::Number;
  return CfValueKind::of(k, *n);
}

namespace {

// Whether a data bar element, of the main list or of the extension (both default to a tenth
// and nine tenths of the cell), asks for other lengths; a saved bar has those defaults.
bool own_bar_lengths(const xml::El& bar) {
  const auto differs = [&](const char* name, std::uint32_t fallback) {
    return bar.attr(name) && bar.attr_u32(name).value_or(fallback + 1) != fallback;
  };
  return differs("minLength", 10) || differs("maxLength", 90);
}

// Whether an extension's data bar asks for what a bar here is not drawn with and a saved bar
// does not hold: a border, a direction or axis of its own, or bars of negative values in a
// colour of their own (each bar here grows from the left, without border or axis).
bool own_bar_looks(const xml::El& bar) {
  const auto set_to_other = [&](const char* name, std::string_view fallback) {
    const std::string* v = bar.attr(name);
    return v && *v != fallback;
  };
  return bar.attr_bool("border") == true || set_to_other("direction", "context") ||
         set_to_other("axisPosition", "automatic") || bar.child("negativeFillColor") ||
         bar.child("axisColor");
}

// The rule a "cfRule" element describes, with its formulas and format already read (the
// main list and the extension list keep them apart); none, after a warning for a type not
// supported, when there is no such rule.
std::optional<CfRule::Kind> rule_of(read::Ctx& ctx, const xml::El& rule,
                                    const cellwright_model::style::Style& style,
                                    const std::vector<std::string>& formulas) {
  std::string text = rule.attr("text") ? *rule.attr("text") : std::string();
  const std::string* type = rule.attr("type");
  std::string_view t = type ? std::string_view(*type) : std::string_view();
  std::string first = formulas.empty() ? std::string() : formulas[0];
  std::optional<CfRule::Kind> r;
  if (t == "cellIs") {
    CfRule::CellIs k{cf_op(rule.attr("operator")), first, std::nullopt, style};
    if (formulas.size() >= 2) k.b = formulas[1];
    r = k;
  } else if (t == "expression") {
    r = CfRule::Expression{first, style};
  } else if (t == "containsText") {
    r = CfRule::ContainsText{text, style};
  } else if (t == "notContainsText") {
    r = CfRule::NotContainsText{text, style};
  } else if (t == "beginsWith") {
    r = CfRule::BeginsWith{text, style};
  } else if (t == "endsWith") {
    r = CfRule::EndsWith{text, style};
  } else if (t == "containsBlanks") {
    r = CfRule::Blanks{style};
  } else if (t == "notContainsBlanks") {
    r = CfRule::NoBlanks{style};
  } else if (t == "containsErrors") {
    r = CfRule::Errors{style};
  } else if (t == "notContainsErrors") {
    r = CfRule::NoErrors{style};
  } else if (t == "duplicateValues") {
    r = CfRule::Duplicate{style};
  } else if (t == "uniqueValues") {
    r = CfRule::Unique{style};
  } else if (t == "top10") {
    r = CfRule::Top10{rule.attr_bool("bottom") == true, rule.attr_bool("percent") == true,
                      rule.attr_u32("rank").value_or(10), style};
  } else if (t == "aboveAverage") {
    r = CfRule::AboveAverage{
        rule.attr_bool("aboveAverage") == false, rule.attr_bool("equalAverage") == true,
        static_cast<std::uint8_t>(std::min<std::uint32_t>(rule.attr_u32("stdDev").value_or(0), 3)),
        style};
  } else if (t == "timePeriod") {
    const std::string* p = rule.attr("timePeriod");
    r = CfRule::TimePeriod{p ? *p : std::string("today"), style};
  } else if (t == "colorScale") {
    const xml::El* cs = rule.child("colorScale");
    if (!cs) return std::nullopt;
    std::vector<CfValueKind> values;
    std::vector<cellwright_model::style::Color> colors;
    cs->each("cfvo", [&](const xml::El& v) { values.push_back(cfvo(v)); });
    cs->each("color",
             [&](const xml::El& c) { colors.push_back(styles::read_color(c, ctx.palette)); });
    CfRule::ColorScale k;
    for (std::size_t i = 0; i < values.size() && i < colors.size(); ++i)
      k.stops.emplace_back(values[i], colors[i]);
    r = std::move(k);
  } else if (t == "dataBar") {
    const xml::El* db = rule.child("dataBar");
    if (!db) return std::nullopt;
    std::vector<CfValueKind> values;
    db->each("cfvo", [&](const xml::El& v) { values.push_back(cfvo(v)); });
    CfRule::DataBar k;
    if (!values.empty()) k.min = values[0];
    if (values.size() >= 2) k.max = values[1];
    if (const xml::El* c = db->child("color")) k.color = styles::read_color(*c, ctx.palette);
    k.show_value = db->attr_bool("showValue").value_or(true);
    k.gradient = true;
    r = std::move(k);
  } else if (t == "iconSet") {
    const xml::El* is = rule.child("iconSet");
    if (!is) return std::nullopt;
    CfRule::IconSet k;
    const std::string* set = is->attr("iconSet");
    k.set = set ? *set : "3TrafficLights1";
    is->each("cfvo", [&](const xml::El& v) {
      if (v.attr_bool("gte") == false)
        k.greater.push_back(static_cast<std::uint32_t>(k.thresholds.size()));
      k.thresholds.push_back(cfvo(v));
    });
    k.reverse = is->attr_bool("reverse") == true;
    k.show_value = is->attr_bool("showValue").value_or(true);
    r = std::move(k);
  } else {
    ctx.report.warn("conditional format type \"" + std::string(t) + "\" is not supported");
  }
  return r;
}

}  // namespace

void read_conditional_formatting(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                                 const xml::El& el) {
  const std::string* sq = el.attr("sqref");
  std::vector<RangeRef> ranges = rule_ranges(sq ? std::string_view(*sq) : std::string_view());
  if (ranges.empty()) return;
  for (const xml::El& rule : el.children) {
    if (rule.name != "cfRule") continue;
    cellwright_model::style::Style style;
    if (auto d = rule.attr_u32("dxfId"); d && *d < ctx.dxf_styles.size())
      style = ctx.dxf_styles[*d];
    std::vector<std::string> formulas;
    rule.each("formula", [&](const xml::El& f) {
      formulas.push_back(fmla::from_file(plv_base::utf8::trim_white_space(f.text)));
    });
    std::optional<std::string> ext_id;
    if (const xml::El* ext_lst = rule.child("extLst"))
      for (const xml::El& ext : ext_lst->children)
        if (ext.name == "ext")
          if (const xml::El* id = ext.child("id")) {
            std::string_view t = plv_base::utf8::trim_white_space(id->text);
            if (!t.empty()) ext_id = std::string(t);
            break;
          }
    std::optional<CfRule::Kind> r = rule_of(ctx, rule, style, formulas);
    if (!r) continue;
    if (ext_id) ctx.cf_ext_ids.emplace_back(*ext_id, sheet.cond_formats.size());
    if (std::holds_alternative<CfRule::DataBar>(*r) && own_bar_lengths(*rule.child("dataBar"))) {
      ctx.dropped.data_bar_lengths += 1;
      ctx.cf_own_lengths.push_back(sheet.cond_formats.size());
    }
    sheet.cond_formats.push_back(CondFormat{ranges, CfRule{std::move(*r)},
                                            rule.attr_u32("priority").value_or(0),
                                            rule.attr_bool("stopIfTrue") == true});
  }
}

namespace {

// An extension rule with no rule of the main list: its formulas are "f" children, its format
// a "dxf" child of its own and its cells the "sqref" beside it. False when it is not read
// whole (no cells, a format of icons of its own, or a type that is not supported).
bool read_extension_rule(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet, const xml::El& cf,
                         const xml::El& rule) {
  const xml::El* sq = cf.child("sqref");
  std::vector<RangeRef> ranges = rule_ranges(sq ? std::string_view(sq->text) : std::string_view());
  if (ranges.empty()) return false;
  // Scales, bars and icons Excel writes in the main list as well; an icon set of the
  // extension alone is one of the sets that list cannot name.
  const std::string* type = rule.attr("type");
  if (!type || *type == "colorScale" || *type == "dataBar" || *type == "iconSet") return false;
  cellwright_model::style::Style style;
  if (const xml::El* d = rule.child("dxf")) style = styles::read_differential(*d, ctx.palette);
  std::vector<std::string> formulas;
  rule.each("f", [&](const xml::El& f) {
    formulas.push_back(fmla::from_file(plv_base::utf8::trim_white_space(f.text)));
  });
  std::optional<CfRule::Kind> r = rule_of(ctx, rule, style, formulas);
  if (!r) return false;
  sheet.cond_formats.push_back(CondFormat{std::move(ranges), CfRule{std::move(*r)},
                                          rule.attr_u32("priority").value_or(0),
                                          rule.attr_bool("stopIfTrue") == true});
  return true;
}

}  // namespace

Status read_cf_extensions(read::Ctx& ctx, cellwright_model::sheet::Sheet& sheet,
                          const xml::El& el) {
  bool skipped = false;
  // A rule left out that covers cells is one the file shows, counted for the save; one without
  // cells is nothing a save could lose.
  const auto count_unread = [&](const xml::El& cf) {
    if (const xml::El* sq = cf.child("sqref"); sq && !sqref_ranges(sq->text).empty())
      ctx.dropped.extension_cond_formats += 1;
  };
  for (const xml::El& cf : el.children) {
    if (cf.name != "conditionalFormatting") continue;
    for (const xml::El& rule : cf.children) {
      if (rule.name != "cfRule") continue;
      const std::string* id = rule.attr("id");
      std::optional<std::size_t> index;
      if (id)
        for (const auto& [ext, i] : ctx.cf_ext_ids)
          if (ext == *id) {
            index = i;
            break;
          }
      const xml::El* bar = rule.child("dataBar");
      if (!index && !bar) {
        // A rule of the extension alone: Excel keeps here the rules whose formulas name
        // another sheet, which the main list of older files could not hold.
        if (!read_extension_rule(ctx, sheet, cf, rule)) {
          skipped = true;
          count_unread(cf);
        }
        continue;
      }
      CfRule::DataBar* target = nullptr;
      if (index && *index < sheet.cond_formats.size())
        target = std::get_if<CfRule::DataBar>(&sheet.cond_formats[*index].rule.kind);
      if (!target || !bar) {
        skipped = true;
        // A bar of the extension alone is a rule of the file that is not read.
        if (!index) count_unread(cf);
        continue;
      }
      target->gradient = bar->attr_bool("gradient").value_or(true);
      // The extension's ends are those Excel draws: the main list, which cannot name the
      // automatic ends, holds the lowest and highest value in their place.
      std::vector<CfValueKind> ends;
      bar->each("cfvo", [&](const xml::El& v) { ends.push_back(cfvo(v)); });
      if (!ends.empty()) target->min = ends[0];
      if (ends.size() >= 2) target->max = ends[1];
      if (own_bar_lengths(*bar) && std::find(ctx.cf_own_lengths.begin(), ctx.cf_own_lengths.end(),
                                             *index) == ctx.cf_own_lengths.end()) {
        ctx.dropped.data_bar_lengths += 1;
        ctx.cf_own_lengths.push_back(*index);
      }
      ctx.dropped.data_bar_looks += own_bar_looks(*bar);
      for (const auto& [k, v] : bar->attrs)
        if (k != "gradient") skipped = true;
      for (const xml::El& c : bar->children)
        if (c.name != "cfvo") skipped = true;
    }
  }
  if (skipped) ctx.report.warn("some Excel 2010 conditional format extensions were skipped");
  return ok_status();
}

}  // namespace cellwright_xlsx::sheet_read
