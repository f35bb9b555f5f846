// Conditional formats: one "conditionalFormatting" per format with its rule, every formula
// made from the rule's parameters, and the 2009 extension of solid and automatic data bars.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/xml.h"
#include "internal.h"
#include "plv_base/number_text.h"

namespace cellwright_xlsx::sheet_write {

using namespace cellwright_model;
using features::CfValueKind;
using features::CfRule;
using features::CondFormat;

namespace {

// Writes a sheet's conditional formats as XML, and for some data bars a second copy of the rule in
// an extension element. `cond_formats` drives the rest: it ranks the formats, puts the range that
// formulas are read from first, has `cf_rule_xml` write the rule and gathers the extension bars.
// The two copies of a bar are tied by an id made from the written priority, so both must be given
// the same one. Differential styles get their numbers from `out.dxfs` as the rules are written.
std::string formula_el(std::string_view text) {
  return "<formula>" + xml::esc(fmla::text_to_file(text)) + "</formula>";
}

std::string time_period_formula(std::string_view period, const std::string& c) {
  // Both forms drop the time of day, so a cell holding today at 15:00 still compares equal to
  // TODAY().
  std::string f = "FLOOR(" + c + ",1)";
  std::string rd = "ROUNDDOWN(" + c + ",0)";
  if (period == "tomorrow") return f + "=TODAY()+1";
  if (period == "yesterday") return f + "=TODAY()-1";
  // Today and the six days before it match; the second condition shuts out future dates.
  if (period == "last7Days") return "AND(TODAY()-" + f + "<=6," + f + "<=TODAY())";
  // WEEKDAY counts from Sunday as 1. On a Wednesday (4) this reaches from 3 days back to 3 days
  // ahead, Sunday to Saturday.
  if (period == "thisWeek")
    return "AND(TODAY()-" + rd + "<=WEEKDAY(TODAY())-1," + rd + "-TODAY()<=7-WEEKDAY(TODAY()))";
  // On a Wednesday this takes dates 4 to 10 days back, the Sunday to Saturday before the current
  // week.
  if (period == "lastWeek")
    return "AND(TODAY()-" + rd + ">=(WEEKDAY(TODAY())),TODAY()-" + rd + "<(WEEKDAY(TODAY())+7))";
  // On a Wednesday this takes dates 4 to 10 days ahead, starting on the next Sunday.
  if (period == "nextWeek")
    return "AND(" + rd + "-TODAY()>(7-WEEKDAY(TODAY()))," + rd + "-TODAY()<(15-WEEKDAY(TODAY())))";
  // The year is compared too, or the same month of another year would match.
  if (period == "thisMonth")
    return "AND(MONTH(" + c + ")=MONTH(TODAY()),YEAR(" + c + ")=YEAR(TODAY()))";
  // EDATE carries over the year end: in January it gives December of the year before, for the
  // month and the year alike.
  if (period == "lastMonth")
    return "AND(MONTH(" + c + ")=MONTH(EDATE(TODAY(),0-1)),YEAR(" + c + ")=YEAR(EDATE(TODAY(),0-1)))";
  if (period == "nextMonth")
    return "AND(MONTH(" + c + ")=MONTH(EDATE(TODAY(),0+1)),YEAR(" + c + ")=YEAR(EDATE(TODAY(),0+1)))";
  // Any period not matched above, "today" among them, gets the test for today.
  return f + "=TODAY()";
}

// Whether a data bar needs the 2009 extension: the main list can name neither a solid fill nor
// the automatic ends, which Excel reads from the extension alone.
bool extended(const CfRule::DataBar& bar) {
  const auto automatic = [](const CfValueKind& t) {
    return t.kind == CfValueKind::Kind::AutoMin || t.kind == CfValueKind::Kind::AutoMax;
  };
  return !bar.gradient || automatic(bar.min) || automatic(bar.max);
}

// The id depends on the priority alone. It differs between the bars of one sheet because
// `cf_priorities` gives no number twice.
std::string bar_id(std::uint32_t priority) {
  std::string s = "{00000000-0000-0000-0000-";
  s += detail::hex_upper(priority, 12);
  s += '}';
  return s;
}

}  // namespace

// Makes a string literal for a formula, doubling the quotes inside: say "hi" becomes "say ""hi""".
// XML escaping is a separate step that comes later, in `formula_el`.
std::string quote(std::string_view text) {
  std::string s = "\"";
  for (char ch : text) {
    if (ch == '"') s += '"';
    s += ch;
  }
  return s + "\"";
}

// Gives one threshold as an empty element. Each result ends in "/>", and the icon-set branch of
// `cf_rule_xml` relies on that to insert an attribute before the last two characters.
std::string cfvo_xml(const CfValueKind& t) {
  switch (t.kind) {
    // The 2006 list has no automatic ends; Excel writes the lowest and highest value there.
    case CfValueKind::Kind::Min:
    case CfValueKind::Kind::AutoMin:
      return "<cfvo type=\"min\"/>";
    case CfValueKind::Kind::Max:
    case CfValueKind::Kind::AutoMax:
      return "<cfvo type=\"max\"/>";
    case CfValueKind::Kind::Number:
      return "<cfvo type=\"num\" val=\"" + plv_base::number_text::ooxml(t.number) + "\"/>";
    case CfValueKind::Kind::Percent:
      return "<cfvo type=\"percent\" val=\"" + plv_base::number_text::ooxml(t.number) + "\"/>";
    case CfValueKind::Kind::Percentile:
      return "<cfvo type=\"percentile\" val=\"" + plv_base::number_text::ooxml(t.number) + "\"/>";
    case CfValueKind::Kind::Formula:
      return "<cfvo type=\"formula\" val=\"" + xml::esc_attr(fmla::text_to_file(t.formula)) + "\"/>";
  }
  // Reached when the kind holds a value outside the cases above; the lowest value then stands in.
  return "<cfvo type=\"min\"/>";
}

// The extension's form of a threshold. Unlike `cfvo_xml` it keeps the automatic ends as types of
// their own and puts values in a child element instead of an attribute.
std::string x14_cfvo(const CfValueKind& t) {
  // The text goes in as it is, so a formula has to be escaped by the caller.
  auto with = [](const char* type, const std::string& f) {
    return std::string("<x14:cfvo type=\"") + type + "\"><xm:f>" + f + "</xm:f></x14:cfvo>";
  };
  switch (t.kind) {
    case CfValueKind::Kind::Min: return "<x14:cfvo type=\"min\"/>";
    case CfValueKind::Kind::Max: return "<x14:cfvo type=\"max\"/>";
    case CfValueKind::Kind::AutoMin:
      return "<x14:cfvo type=\"autoMin\"/>";
    case CfValueKind::Kind::AutoMax:
      return "<x14:cfvo type=\"autoMax\"/>";
    case CfValueKind::Kind::Number:
      return with("num", plv_base::number_text::ooxml(t.number));
    case CfValueKind::Kind::Percent:
      return with("percent", plv_base::number_text::ooxml(t.number));
    case CfValueKind::Kind::Percentile:
      return with("percentile", plv_base::number_text::ooxml(t.number));
    case CfValueKind::Kind::Formula: return with("formula", xml::esc(fmla::text_to_file(t.formula)));
  }
  return "<x14:cfvo type=\"min\"/>";
}

// Replaces the priorities with ranks 1, 2, 3 and so on, returned in the order of `formats`.
// Priorities 5, 2, 5 sort to positions 1, 0, 2 and come back as 2, 1, 3; the stable sort lets the
// earlier of two equal formats go first.
std::vector<std::uint32_t> cf_priorities(const std::vector<CondFormat>& formats) {
  std::vector<std::size_t> order(formats.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return formats[a].priority < formats[b].priority;
  });
  std::vector<std::uint32_t> written(formats.size());
  for (std::size_t k = 0; k < order.size(); ++k) written[order[k]] = static_cast<std::uint32_t>(k + 1);
  return written;
}

// A rule whose first range is not its leftmost one (cells inserted beside it or a cut pasted
// to its left made it start farther right, "C2 B3:B11") is written led by the leftmost range,
// where readers take its formulas from. None for a rule written as it is.
std::optional<CondFormat> led_by_its_leftmost_range(const CondFormat& format) {
  // Index 0 means the first range already leads, so no copy is made.
  if (fmla::formula_range(format.ranges) == 0) return std::nullopt;
  CondFormat out = format;
  // The pointers lead into the copy `out`, so the formulas are rewritten there and the caller's
  // format stays untouched. Other rule kinds add none: the formulas `cf_rule_xml` makes for them
  // start from the first range, so reordering the ranges is enough.
  std::vector<std::string*> formulas;
  if (auto* c = std::get_if<CfRule::CellIs>(&out.rule.kind)) {
    formulas.push_back(&c->a);
    if (c->b) formulas.push_back(&*c->b);
  } else if (auto* e = std::get_if<CfRule::Expression>(&out.rule.kind)) {
    formulas.push_back(&e->formula);
  }
  detail::lead_with_leftmost_range(out.ranges, formulas);
  return out;
}

std::string cf_rule_xml(const CondFormat& format, std::uint32_t priority, write::Out& out) {
  // Formulas made here refer to the first cell of the first range. That is why the ranges must
  // already be in their final order when this is called.
  std::string c = format.ranges.empty() ? std::string("A1") : format.ranges.front().start.a1();
  std::string p = " priority=\"" + std::to_string(priority) + "\"";
  if (format.stop_if_true) p += " stopIfTrue=\"1\"";
  // The start tag is left open so that callers can add attributes; each of them has to write the
  // closing ">" itself.
  auto head = [&](const char* type, const style::Style& st) {
    return std::string("<cfRule type=\"") + type + "\" dxfId=\"" +
           std::to_string(out.dxfs.id(st)) + "\"" + p;
  };
  // Type and operator are passed separately because they differ for one rule: "notContainsText"
  // goes with "notContains".
  auto text_rule = [&](const char* type, const char* op, const std::string& text,
                       const style::Style& st, const std::string& formula) {
    return head(type, st) + " operator=\"" + op + "\" text=\"" + xml::esc_attr(text) + "\">" +
           formula_el(formula) + "</cfRule>";
  };
  // An empty formula means no formula element, as the duplicate and unique rules need.
  auto simple = [&](const char* type, const style::Style& st, const std::string& formula) {
    return head(type, st) + ">" + (formula.empty() ? std::string() : formula_el(formula)) + "</cfRule>";
  };
  return std::visit(
      [&](const auto& r) -> std::string {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, CfRule::CellIs>) {
          std::string s = head("cellIs", r.style) + " operator=\"" + std::string(cf_op_name(r.op)) +
                          "\">" + formula_el(r.a);
          // The second formula is there for operators with two bounds, such as between.
          if (r.b) s += formula_el(*r.b);
          return s + "</cfRule>";
        } else if constexpr (std::is_same_v<T, CfRule::Expression>) {
          return simple("expression", r.style, r.formula);
        } else if constexpr (std::is_same_v<T, CfRule::ContainsText>) {
          // SEARCH gives an error when the text is not found, so "contains" is the negated error
          // test and "does not contain" the plain one.
          return text_rule("containsText", "containsText", r.text, r.style,
                           "NOT(ISERROR(SEARCH(" + quote(r.text) + "," + c + ")))");
        } else if constexpr (std::is_same_v<T, CfRule::NotContainsText>) {
          return text_rule("notContainsText", "notContains", r.text, r.style,
                           "ISERROR(SEARCH(" + quote(r.text) + "," + c + "))");
        } else if constexpr (std::is_same_v<T, CfRule::BeginsWith>) {
          // For "ab" on C2 this gives LEFT(C2,LEN("ab"))="ab".
          return text_rule("beginsWith", "beginsWith", r.text, r.style,
                           "LEFT(" + c + ",LEN(" + quote(r.text) + "))=" + quote(r.text));
        } else if constexpr (std::is_same_v<T, CfRule::EndsWith>) {
          return text_rule("endsWith", "endsWith", r.text, r.style,
                           "RIGHT(" + c + ",LEN(" + quote(r.text) + "))=" + quote(r.text));
        } else if constexpr (std::is_same_v<T, CfRule::Blanks>) {
          // TRIM makes a cell of nothing but spaces count as blank.
          return simple("containsBlanks", r.style, "LEN(TRIM(" + c + "))=0");
        } else if constexpr (std::is_same_v<T, CfRule::NoBlanks>) {
          return simple("notContainsBlanks", r.style, "LEN(TRIM(" + c + "))>0");
        } else if constexpr (std::is_same_v<T, CfRule::Errors>) {
          return simple("containsErrors", r.style, "ISERROR(" + c + ")");
        } else if constexpr (std::is_same_v<T, CfRule::NoErrors>) {
          return simple("notContainsErrors", r.style, "NOT(ISERROR(" + c + "))");
        } else if constexpr (std::is_same_v<T, CfRule::Duplicate>) {
          return simple("duplicateValues", r.style, "");
        } else if constexpr (std::is_same_v<T, CfRule::Unique>) {
          return simple("uniqueValues", r.style, "");
        } else if constexpr (std::is_same_v<T, CfRule::Top10>) {
          std::string s = head("top10", r.style);
          if (r.percent) s += " percent=\"1\"";
          if (r.bottom) s += " bottom=\"1\"";
          return s + " rank=\"" + std::to_string(r.rank) + "\"></cfRule>";
        } else if constexpr (std::is_same_v<T, CfRule::AboveAverage>) {
          std::string s = head("aboveAverage", r.style);
          // These attributes are written just where the rule departs from the format's defaults:
          // above the average, the average itself left out, no standard deviations.
          if (r.below) s += " aboveAverage=\"0\"";
          if (r.equal) s += " equalAverage=\"1\"";
          if (r.std_dev != 0) s += " stdDev=\"" + std::to_string(r.std_dev) + "\"";
          return s + "></cfRule>";
        } else if constexpr (std::is_same_v<T, CfRule::TimePeriod>) {
          return head("timePeriod", r.style) + " timePeriod=\"" + xml::esc_attr(r.period) + "\">" +
                 formula_el(time_period_formula(r.period, c)) + "</cfRule>";
        } else if constexpr (std::is_same_v<T, CfRule::ColorScale>) {
          std::string s = "<cfRule type=\"colorScale\"" + p + "><colorScale>";
          // The thresholds all come before the colors, and readers pair them by position, so both
          // loops must run over the stops in the same order.
          for (const auto& [t, col] : r.stops) s += cfvo_xml(t);
          for (const auto& [t, col] : r.stops) s += "<color " + styles::color_attrs(col) + "/>";
          return s + "</colorScale></cfRule>";
        } else if constexpr (std::is_same_v<T, CfRule::DataBar>) {
          std::string s = "<cfRule type=\"dataBar\"" + p + "><dataBar";
          if (!r.show_value) s += " showValue=\"0\"";
          s += '>';
          s += cfvo_xml(r.min);
          s += cfvo_xml(r.max);
          s += "<color ";
          // An automatic color has no value to write here, so a fixed one takes its place.
          s += r.color.is_auto() ? std::string("rgb=\"FF638EC6\"") : styles::color_attrs(r.color);
          s += "/></dataBar>";
          // This id leads to the bar's copy in the extension. `cond_formats` makes that copy under
          // the same `extended` test, so neither is written without the other.
          if (extended(r)) {
            s += "<extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" "
                 "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:id>";
            s += bar_id(priority);
            s += "</x14:id></ext></extLst>";
          }
          return s + "</cfRule>";
        } else {
          static_assert(std::is_same_v<T, CfRule::IconSet>);
          std::uint32_t n = features::icon_count(r.set);
          std::vector<CfValueKind> defaults;
          // Even steps in whole percent: three icons give 0, 33 and 67, five give 0, 20, 40, 60
          // and 80.
          for (std::uint32_t i = 0; i < n; ++i)
            defaults.push_back(CfValueKind::of(CfValueKind::Kind::Percent,
                                               std::round(i * 100.0 / n)));
          std::vector<CfValueKind> th;
          // Where the rule's own thresholds start in the written list: a rule of one fewer
          // than the icons gets the set's first point before them.
          std::size_t first = 0;
          if (r.thresholds.size() == n) {
            th = r.thresholds;
          } else if (n > 0 && r.thresholds.size() == n - 1) {
            th.push_back(defaults.front());
            th.insert(th.end(), r.thresholds.begin(), r.thresholds.end());
            first = 1;
          } else {
            // A threshold list of any other length can't be matched to the icons, so the even
            // steps replace it.
            th = defaults;
          }
          // False when the even steps replaced the rule's thresholds; its "greater" marks would
          // then point at points that are not its own.
          const bool own = th.size() == r.thresholds.size() + first;
          std::string s = "<cfRule type=\"iconSet\"" + p + "><iconSet iconSet=\"" + xml::esc_attr(r.set) + "\"";
          if (r.reverse) s += " reverse=\"1\"";
          if (!r.show_value) s += " showValue=\"0\"";
          s += ">";
          for (std::size_t i = 0; i < th.size(); ++i) {
            std::string v = cfvo_xml(th[i]);
            // `greater` holds positions in the rule's own list. With two thresholds for three
            // icons `first` is 1, so a mark on 0 lands on the second written point and the added
            // first point gets none.
            const bool greater =
                own && i >= first &&
                std::find(r.greater.begin(), r.greater.end(), i - first) != r.greater.end();
            // Goes in before the closing "/>" and makes the test strictly greater instead of
            // greater or equal.
            if (greater) v.insert(v.size() - 2, " gte=\"0\"");
            s += v;
          }
          return s + "</iconSet></cfRule>";
        }
      },
      format.rule.kind);
}

namespace detail {

std::string cond_formats(const sheet::Sheet& sh, write::Out& out, std::string& ext) {
  // Ranks cover the skipped formats too, so prio[i] lines up with format i; a skipped one leaves a
  // gap in the numbers, not a changed order.
  auto prio = cf_priorities(sh.cond_formats);
  std::string s, bars;
  for (std::size_t i = 0; i < sh.cond_formats.size(); ++i) {
    // Has to come first: a format without ranges has no cell to lead with and nothing to put in
    // sqref.
    if (sh.cond_formats[i].ranges.empty()) continue;
    const std::optional<CondFormat> led = led_by_its_leftmost_range(sh.cond_formats[i]);
    // From here on `f` is used for both copies of a bar, so they name the same ranges in the same
    // order.
    const CondFormat& f = led ? *led : sh.cond_formats[i];
    s += "<conditionalFormatting sqref=\"" + sqref(f.ranges) + "\">" + cf_rule_xml(f, prio[i], out) +
         "</conditionalFormatting>";
    if (const auto* bar = std::get_if<CfRule::DataBar>(&f.rule.kind); bar && extended(*bar))
      bars += "<x14:conditionalFormatting><x14:cfRule type=\"dataBar\" id=\"" + bar_id(prio[i]) +
              "\"><x14:dataBar" + (bar->gradient ? "" : " gradient=\"0\"") + ">" +
              x14_cfvo(bar->min) + x14_cfvo(bar->max) + "</x14:dataBar></x14:cfRule><xm:sqref>" +
              sqref(f.ranges) + "</xm:sqref></x14:conditionalFormatting>";
  }
  // Excel reads the extension's rules only under this uri of its own; under another it leaves
  // the bars with their gradient.
  if (!bars.empty())
    ext = "<ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
          "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" "
          "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
          "<x14:conditionalFormattings>" + bars + "</x14:conditionalFormattings></ext>";
  // `ext` is assigned only when some bar needs the extension; otherwise it keeps what the caller
  // passed in.
  return s;
}

}  // namespace detail

}  // namespace cellwright_xlsx::sheet_write
