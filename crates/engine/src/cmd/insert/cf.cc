// Conditional-format rules: one added from a JSON description, rules cleared from ranges or a
// whole sheet, and the list read, pruned and reordered. The rule is read whole before the
// transaction, so a bad word or style refuses the command without a change.

#include <algorithm>

#include "cellwright_core/json.h"
#include "cellwright_core/parse.h"
#include "cellwright_model/features_json.h"
#include "cmd/data/validation.h"
#include "cmd/edit/edit.h"
#include "cmd/format/format.h"
#include "cmd/frame.h"
#include "cmd/insert/insert.h"

namespace cellwright_engine::cmd::insert {

using cellwright_model::features::CfOperator;
using cellwright_model::features::CfRule;
using cellwright_model::features::CfValueKind;
using cellwright_model::features::CondFormat;
using cellwright_model::style::Color;
using cellwright_model::style::Style;

namespace {

// Turns a JSON rule description into a CfRule and its style, and edits or lists the cond_formats
// of one sheet. Edits first resolve their target from the parameters, then hand transact a body
// that fetches the sheet from the context and changes its list there; listing reads the active
// workbook directly, with no transaction. What ties the commands together is the priority number,
// where the lowest applies first. Adding shifts the existing numbers up, clearing may leave gaps,
// and managing sorts by them and renumbers from 1, so positions sent by a caller count places in
// priority order, not in the stored list.
constexpr std::string_view kCfCommand = "home.conditionalFormat";

// An unrecognised preset is not refused: it falls through to the last branch, light red fill with
// dark red text, which is also how read_rule's default word gets its style.
Style preset_style(std::string_view preset) {
  using cellwright_model::style::BorderStyle;
  using cellwright_model::style::PatternType;
  Style s;
  const auto fill = [&](std::uint32_t rgb) {
    s.fill.pattern = PatternType::Solid;
    s.fill.fg = Color::rgb(rgb);
  };
  if (preset == "lightRedFill") {
    fill(0xFFC7CE);
  } else if (preset == "redText") {
    s.font.color = Color::rgb(0x9C0006);
  } else if (preset == "yellowFill" || preset == "yellowFillDarkYellowText") {
    fill(0xFFEB9C);
    s.font.color = Color::rgb(0x9C5700);
  } else if (preset == "greenFill" || preset == "greenFillDarkGreenText") {
    fill(0xC6EFCE);
    s.font.color = Color::rgb(0x006100);
  } else if (preset == "redBorder") {
    for (auto* line : {&s.borders.left, &s.borders.right, &s.borders.top, &s.borders.bottom}) {
      line->style = BorderStyle::Thin;
      line->color = Color::rgb(0xC00000);
    }
  } else {
    fill(0xFFC7CE);
    s.font.color = Color::rgb(0x9C0006);
  }
  return s;
}

// Strips every leading equals sign, not just one, so "==A1" becomes "A1"; text without one comes
// back unchanged.
std::string without_equals(std::string_view text) {
  while (text.starts_with('=')) text.remove_prefix(1);
  return std::string(text);
}

// A typed rule value as formula text: numbers as they are, "=..." without its "=", anything
// else a string literal.
std::string value_formula(const Json* v) {
  // A missing value becomes empty input rather than an error. The number test comes before the
  // string fallback, so a typed 5 stays the number 5 and is not quoted into text.
  const std::string input = v == nullptr ? std::string() : edit::json_to_input(*v);
  if (cellwright_core::parse::parse_number_text_in(input, cellwright_core::date::DateSystem::D1900))
    return input;
  if (input.starts_with('=')) return without_equals(input);
  std::string quoted = "\"";
  // A quote inside a formula string literal is written twice, so the input a"b becomes "a""b"; a
  // single one would end the literal early.
  for (char c : input) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

CfValueKind bar_end(const Json* v, bool is_min) {
  // Anything but an object, including an absent key, selects the automatic end: the lowest value
  // for the minimum side, the highest for the maximum.
  if (v == nullptr || !v->is_object()) return is_min ? CfValueKind::min() : CfValueKind::max();
  const std::string type(str_param(*v, "type").value_or(""));
  // "value" is a number, or a formula's text: read by hand, as neither type is wrong here.
  const Json* value = member(*v, "value");
  if (type == "formula")
    return CfValueKind::of_formula(
        value != nullptr && value->is_string() ? value->get<std::string>() : std::string());
  // A missing or non-numeric value counts as 0. An object whose type is absent or unknown ends as
  // a plain number, so {"value": 20} gives Number 20, while {"type": "percent", "value": 20} gives
  // Percent 20.
  const double n = value != nullptr && value->is_number() ? value->get<double>() : 0;
  using K = CfValueKind::Kind;
  if (type == "min") return CfValueKind::min();
  if (type == "max") return CfValueKind::max();
  if (type == "percent") return CfValueKind::of(K::Percent, n);
  if (type == "percentile") return CfValueKind::of(K::Percentile, n);
  return CfValueKind::of(K::Number, n);
}

Or<CfRule> read_rule(const Json& rule_in) {
  // A rule that is not an object is read as an empty one, so every default below applies: the
  // preset style and a "cellIs" rule with the "greater" operator.
  const Json rule = rule_in.is_object() ? rule_in : Json::object();
  Style style;
  // An explicit style object wins over a preset and is patched onto a blank Style, so only what it
  // names is set. The string alternative of the result is the refusal message, returned before the
  // rule type is even looked at.
  if (const Json* st = member(rule, "style"); st != nullptr && st->is_object()) {
    auto patched = format::patched_style(Style(), *st);
    if (auto* m = std::get_if<std::string>(&patched)) return bad(kCfCommand, std::move(*m));
    style = std::get<Style>(std::move(patched));
  } else {
    style = preset_style(str_param(rule, "preset").value_or("lightRedFillDarkRedText"));
  }
  const std::string type(str_param(rule, "type").value_or("cellIs"));
  const std::string text(str_param(rule, "text").value_or(""));
  CfRule out;
  if (type == "cellIs") {
    // Several words may map to one operator, such as "greater" and "greaterThan". A word outside
    // this table refuses the command instead of falling back, unlike an unknown preset.
    static constexpr std::pair<std::string_view, CfOperator> kOps[] = {
        {"between", CfOperator::Between},
        {"notBetween", CfOperator::NotBetween},
        {"equal", CfOperator::Equal},
        {"notEqual", CfOperator::NotEqual},
        {"greater", CfOperator::Greater},
        {"greaterThan", CfOperator::Greater},
        {"less", CfOperator::Less},
        {"lessThan", CfOperator::Less},
        {"greaterOrEqual", CfOperator::GreaterOrEqual},
        {"greaterThanOrEqual", CfOperator::GreaterOrEqual},
        {"lessOrEqual", CfOperator::LessOrEqual},
        {"lessThanOrEqual", CfOperator::LessOrEqual}};
    const std::string op(str_param(rule, "operator").value_or("greater"));
    std::optional<CfOperator> found;
    for (const auto& [w, o] : kOps)
      if (w == op) found = o;
    if (!found) return bad(kCfCommand, "unknown operator `" + op + "`");
    CfRule::CellIs c;
    c.op = *found;
    c.a = value_formula(member(rule, "value"));
    // The second operand is set only when the key is present, so operators that compare with one
    // value leave it at its default.
    if (const Json* b = member(rule, "value2")) c.b = value_formula(b);
    c.style = style;
    out.kind = std::move(c);
  } else if (type == "expression") {
    out.kind = CfRule::Expression{without_equals(str_param(rule, "formula").value_or("")), style};
  } else if (type == "containsText") {
    out.kind = CfRule::ContainsText{text, style};
  } else if (type == "notContainsText") {
    out.kind = CfRule::NotContainsText{text, style};
  } else if (type == "beginsWith") {
    out.kind = CfRule::BeginsWith{text, style};
  } else if (type == "endsWith") {
    out.kind = CfRule::EndsWith{text, style};
  } else if (type == "blanks") {
    out.kind = CfRule::Blanks{style};
  } else if (type == "noBlanks") {
    out.kind = CfRule::NoBlanks{style};
  } else if (type == "errors") {
    out.kind = CfRule::Errors{style};
  } else if (type == "noErrors") {
    out.kind = CfRule::NoErrors{style};
  } else if (type == "duplicate") {
    out.kind = CfRule::Duplicate{style};
  } else if (type == "unique") {
    out.kind = CfRule::Unique{style};
  } else if (type == "top10") {
    const Json* rank = member(rule, "rank");
    // Only a non-negative whole number is taken as the rank; 2.5, -3 or a string falls back to 10.
    const bool whole = rank != nullptr && rank->is_number_unsigned();
    out.kind = CfRule::Top10{bool_param(rule, "bottom").value_or(false),
                             bool_param(rule, "percent").value_or(false),
                             whole ? u32_param(rule, "rank").value_or(10) : 10u, style};
  } else if (type == "aboveAverage") {
    out.kind = CfRule::AboveAverage{bool_param(rule, "below").value_or(false), false, 0, style};
  } else if (type == "timePeriod") {
    out.kind = CfRule::TimePeriod{std::string(str_param(rule, "period").value_or("today")), style};
  } else if (type == "colorScale") {
    std::vector<Color> colors;
    const Json* list = member(rule, "colors");
    // Entries that do not read as colors are dropped, which moves the later ones up a place. The
    // red, yellow and green default is used only when there is no array at all; an empty array
    // stays empty.
    if (list != nullptr && list->is_array()) {
      for (const auto& v : *list)
        if (auto c = format::color_param(&v)) colors.push_back(*c);
    } else {
      colors = {Color::rgb(0xF8696B), Color::rgb(0xFFEB84), Color::rgb(0x63BE7B)};
    }
    // Covers lists too short for the stops below: a single color gives that color at the minimum
    // and automatic colors at the 50th percentile and the maximum.
    const auto at = [&](std::size_t i) {
      return i < colors.size() ? colors[i] : Color::automatic();
    };
    CfRule::ColorScale scale;
    // Exactly two colors make a two-stop scale. Any other count makes three stops, so a fourth
    // color and those after it are ignored.
    if (colors.size() == 2) {
      scale.stops = {{CfValueKind::min(), at(0)}, {CfValueKind::max(), at(1)}};
    } else {
      scale.stops = {{CfValueKind::min(), at(0)},
                     {CfValueKind::of(CfValueKind::Kind::Percentile, 50), at(1)},
                     {CfValueKind::max(), at(2)}};
    }
    out.kind = std::move(scale);
  } else if (type == "dataBar") {
    CfRule::DataBar bar;
    bar.min = bar_end(member(rule, "min"), true);
    bar.max = bar_end(member(rule, "max"), false);
    bar.color = format::color_param(member(rule, "color")).value_or(Color::rgb(0x638EC6));
    bar.gradient = bool_param(rule, "gradient").value_or(true);
    bar.show_value = true;
    out.kind = std::move(bar);
  } else if (type == "iconSet") {
    CfRule::IconSet icons;
    icons.set = std::string(str_param(rule, "set").value_or("3TrafficLights1"));
    icons.reverse = bool_param(rule, "reverse").value_or(false);
    out.kind = std::move(icons);
  } else {
    return bad(kCfCommand, "unknown rule type `" + type + "`");
  }
  return out;
}

Json rule_json(const CfRule& rule) {
  // Goes through the model's own writer and parses the text back, so the listing has the same
  // shape as the model's JSON form of a rule and needs no second mapping here.
  std::string text;
  cellwright_core::json::Writer w(text);
  cellwright_model::features::write(w, rule);
  return Json::parse(text);
}

}  // namespace

Result add_cf(Session& session, const Json& params) {
  // Without a rule the command only queues a request for the dialog and returns an empty result,
  // leaving the workbook untouched.
  if (!params.is_object() || !params.contains("rule")) {
    session.ui_requests.push_back(UiRequest{UiRequest::Kind::Dialog, "newFormattingRule", "{}"});
    return Json();
  }
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  auto ranges_r = target_ranges(session, params);
  if (auto* e = error_of(ranges_r)) return *e;
  auto rule_r = read_rule(params["rule"]);
  if (auto* e = error_of(rule_r)) return *e;
  CondFormat record;
  record.ranges = std::get<std::vector<RangeRef>>(std::move(ranges_r));
  record.rule = std::get<CfRule>(std::move(rule_r));
  record.priority = 1;
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    auto& list = std::get<Sheet*>(sh)->cond_formats;
    // Makes room for the new rule at priority 1: existing priorities 1 and 2 become 2 and 3.
    // Inserting at the front also lets the new rule win a tie, since the sorts in this file are
    // stable.
    for (auto& cf : list) cf.priority += 1;
    list.insert(list.begin(), record);
    return Json{{"rules", list.size()}};
  });
}

Result clear_cf(Session& session, const Json& params) {
  const bool whole = bool_param(params, "sheet").value_or(false);
  // "sheet": true means the whole sheet, not a sheet index.
  Json p = params;
  if (whole) p.erase("sheet");
  auto si_r = target_sheet(session, p);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  std::vector<RangeRef> ranges;
  // Ranges are resolved only when they are needed, so clearing a whole sheet cannot be refused
  // because of a bad range or selection.
  if (!whole) {
    auto ranges_r = target_ranges(session, p);
    if (auto* e = error_of(ranges_r)) return *e;
    ranges = std::get<std::vector<RangeRef>>(std::move(ranges_r));
  }
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    auto& list = std::get<Sheet*>(sh)->cond_formats;
    if (whole) {
      list.clear();
      return Json();
    }
    // Only the selected cells lose their rules, as Excel's Clear Rules from Selected Cells
    // does: a rule over a whole column keeps the cells around the selection, and its formulas
    // still read at each of them as they did.
    for (auto& cf : list)
      for (const RangeRef& t : ranges) cmd::data::remove_rule_cells(cf, t);
    // A rule whose last cell was removed applies nowhere and is dropped. The remaining priorities
    // are not renumbered; gaps do no harm because only their relative order is compared.
    std::erase_if(list, [](const CondFormat& cf) { return cf.ranges.empty(); });
    return Json();
  });
}

namespace {

// The rules in the order they apply, ties in list order.
std::vector<const CondFormat*> rules_by_priority(const std::vector<CondFormat>& list) {
  // The result points into the given list, so it is valid only while that list is neither changed
  // nor destroyed.
  std::vector<const CondFormat*> out;
  out.reserve(list.size());
  for (const CondFormat& cf : list) out.push_back(&cf);
  std::stable_sort(out.begin(), out.end(), [](const CondFormat* a, const CondFormat* b) {
    return a->priority < b->priority;
  });
  return out;
}

}  // namespace

Result manage_cf(Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  // The presence of a key decides between editing and listing, whatever its value; an edit key
  // with an unusable value still runs the transaction, which then just sorts and renumbers.
  const bool edits =
      params.is_object() &&
      (params.contains("delete") || params.contains("moveUp") || params.contains("moveDown"));
  if (!edits) {
    Json rules = Json::array();
    const auto* sheet = session.active_doc()->workbook->sheet(si);
    if (sheet != nullptr) {
      for (const CondFormat* cf : rules_by_priority(sheet->cond_formats)) {
        Json ranges = Json::array();
        for (const auto& r : cf->ranges) ranges.push_back(r.a1());
        rules.push_back({{"ranges", ranges}, {"rule", rule_json(cf->rule)}});
      }
    }
    return Json{{"rules", rules}};
  }
  // Yields no position for a missing key or for a value that is not an unsigned integer, and the
  // matching step below is then skipped.
  const auto position = [&](std::string_view key) -> std::optional<std::size_t> {
    const Json* v = member(params, key);
    if (v == nullptr || !v->is_number_unsigned()) return std::nullopt;
    return static_cast<std::size_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), SIZE_MAX));
  };
  const auto del = position("delete"), up = position("moveUp"), down = position("moveDown");
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    auto& list = std::get<Sheet*>(sh)->cond_formats;
    // A read file keeps its rules in file order with their own priorities: the positions
    // the rules manager shows and sends are places in priority order.
    std::stable_sort(list.begin(), list.end(), [](const CondFormat& a, const CondFormat& b) {
      return a.priority < b.priority;
    });
    // The steps run in a fixed order, each on the list the previous one left. With rules A, B, C,
    // deleting 0 and moving up 1 first leaves B, C and then gives C, B. A position past the end is
    // ignored.
    if (del && *del < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*del));
    // Position 0 is already first and has no neighbour above; the lower bound keeps the
    // subtraction from wrapping around.
    if (up && *up >= 1 && *up < list.size()) std::swap(list[*up], list[*up - 1]);
    if (down && *down + 1 < list.size()) std::swap(list[*down], list[*down + 1]);
    // The swaps move records but not their priority numbers, so without renumbering the next sort
    // would undo the move. It also removes ties and gaps, leaving list order and priority order
    // the same.
    std::uint32_t n = 1;
    for (auto& cf : list) cf.priority = n++;
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::insert
