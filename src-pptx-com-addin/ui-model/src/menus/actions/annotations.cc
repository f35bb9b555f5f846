// New annotations from the context menu: CAGR, difference and level arrows,
// level lines and axis breaks. Each is one new record under a fresh key.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "menus/actions/common.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/numfmt.h"

namespace plv_pptx_ui_model::menus::actions {

using commands::Command;
using plv_json::Value;

namespace {

bool kind_in(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The series an arrow may run between: a combination chart's bar series,
// else the series the chart has (its rows when the facts list none). Only
// the non-negative integers of the facts' lists count.
class SeriesList {
 public:
  // Prefers the listed series. When there are none, series are counted instead and a series'
  // number is its position. A combination chart never falls back this way: with no bar series
  // listed its size is 0, since a count would take in the lines too.
  explicit SeriesList(const Context& context) {
    const auto& facts = context.facts;
    const bool combo = context.chart_type() == "combo";
    const auto& listed = combo ? facts.bar_series_indexes : facts.series_indexes;
    if (listed)
      for (const Value& v : *listed)
        if (const auto s = index_number(&v)) listed_.push_back(*s);
    if (!combo && listed_.empty()) {
      explicit_ = false;
      count_ = facts.series_count;
    }
  }
  std::uint64_t size() const { return explicit_ ? listed_.size() : count_; }
  // The position must be below size(). With series 3 and 5 listed, at(1) is 5 and find(5) is 1, so
  // the two undo each other.
  std::uint64_t at(std::uint64_t i) const { return explicit_ ? listed_[i] : i; }
  // The position of the series, or none.
  std::optional<std::uint64_t> find(std::uint64_t s) const {
    if (!explicit_) return s < count_ ? std::optional<std::uint64_t>(s) : std::nullopt;
    const auto it = std::find(listed_.begin(), listed_.end(), s);
    if (it == listed_.end()) return std::nullopt;
    return static_cast<std::uint64_t>(it - listed_.begin());
  }

 private:
  bool explicit_ = true;
  std::vector<std::uint64_t> listed_;
  std::uint64_t count_ = 0;
};

// A selected bar: an entry of type "bar" with a non-negative integral
// column.
struct SelectedBar {
  std::uint64_t column;
  // Points into the selection entry, so a SelectedBar must not outlive the context's selection.
  const Value* series;  // its "seriesIndex", when it has one
};

// Keeps the order of the selection; callers that need the bars by column sort them. Entries of
// another type, or without a usable column, are passed over.
std::vector<SelectedBar> selected_bars(const Context& context) {
  std::vector<SelectedBar> out;
  for (const Value& e : context.selection) {
    const Value* type = member(e, "type");
    if (!type || !type->is_string() || type->get_ref<const std::string&>() != "bar") continue;
    const auto column = index_number(member(e, "columnIndex"));
    if (!column) continue;
    out.push_back(SelectedBar{*column, member(e, "seriesIndex")});
  }
  return out;
}

// Column c and its right-hand neighbour, or its left-hand one for the last
// column; a chart without counted columns counts two.
std::uint64_t neighbour(const SceneFacts& facts, std::uint64_t c) {
  const std::uint64_t columns = facts.column_count == 0 ? 2 : facts.column_count;
  if (c + 1 < columns) return c + 1;
  return c == 0 ? 0 : c - 1;
}

// Anything but a number, such as null or the text "total", gives way to the fallback.
Value number_or(const Value* series, Value fallback) {
  return series && series->is_number() ? *series : std::move(fallback);
}

OptCommand created(const Value& document, std::string_view collection, Value record,
                   const keys::Clock& clock) {
  return Command::create_object_property(
      cat("annotations.", collection, ".", unique_key(document, clock)), std::move(record));
}

// A waterfall column's end of a level arrow: a total column's total bar
// unless it shows its segments and a segment was named.
Value waterfall_anchor(const Context& context, std::uint64_t k, const Value* series) {
  // The column is capped before the cast, as a number beyond the signed range would otherwise come
  // out negative.
  const auto meta = bar_toolbars::waterfall_metadata(
      context.document, static_cast<std::int64_t>(
                            std::min<std::uint64_t>(k, std::numeric_limits<std::int64_t>::max())));
  Value s;
  if (!series || !series->is_number()) {
    const bool named_total =
        series && series->is_string() && series->get_ref<const std::string&>() == "total";
    // Without a numbered segment the end is the total bar, if the column is a total or "total" was
    // named, and otherwise null, which anchor_type turns into the top of the column.
    s = meta.is_total || named_total ? Value("total") : Value(nullptr);
  } else {
    // A numbered segment is kept on ordinary columns and on totals that show their segments. On a
    // total without them there is no such segment to attach to, so the total bar is used.
    s = meta.is_total && !meta.show_segments ? Value("total") : *series;
  }
  return anchor(k, s, anchor_type(context, s));
}

}  // namespace

// Guards the arrow commands by the chart type stored in the document. A missing type, or one not
// in the list, such as a pie or scatter chart, takes no arrows.
bool draws_arrows(const Value& document) {
  const Value* type = member(document, "chartType");
  if (!type || !type->is_string()) return false;
  return kind_in(type->get_ref<const std::string&>(),
                 {"line", "combo", "barMekko", "waterfall", "stackedBar", "stackedArea",
                  "clusteredBar", "stackedBar100", "stackedArea100"});
}

// Adds the look that the arrow kinds share. It is applied last, so these members overwrite any of
// the same name in the record, while the rest of the record is kept.
Value arrow_line(const Value& document, Value record) {
  if (!record.is_object()) record = Value::object();
  const Value* type = member(document, "chartType");
  record["chartType"] = type && type->is_string() ? *type : Value("");
  record["labelShape"] = "pill";
  record["lineColor"] = "#000000";
  record["lineWidth"] = 1.5;
  record["lineStyle"] = "solid";
  return record;
}

// Builds the record with its two anchor points but does not store it. Exactly two selected bars
// decide the ends when use_selection is set; otherwise the ends come from the given column and
// series by rules that depend on the chart type.
Value level_arrow(const Context& context, std::optional<std::uint32_t> column, const Value* series,
                  bool use_selection) {
  Value points = Value::array();
  const std::vector<SelectedBar> bars = selected_bars(context);
  // With one bar or more than two, the selection does not define a pair and is ignored. The points
  // follow the order of selection, and each bar keeps its own series.
  if (use_selection && bars.size() == 2) {
    for (const SelectedBar& bar : bars) {
      const Value s = selected_series(context, bar.series);
      points.push_back(anchor(bar.column, s, anchor_type(context, s)));
    }
  } else {
    const std::string_view type = context.chart_type();
    const SceneFacts& facts = context.facts;
    // Without a column the arrow runs between columns 0 and 1. With one, it runs from that column
    // to its neighbour.
    const std::uint64_t a = column ? *column : 0;
    const std::uint64_t b = column ? neighbour(facts, *column) : 1;
    if (type == "combo") {
      // The type is worked out once from the shared series, so both ends attach alike: at line
      // points for a line series, at bar tops for a bar series or null.
      const Value s = number_or(series, nullptr);
      const std::string t = anchor_type(context, s);
      points.push_back(anchor(a, s, t));
      points.push_back(anchor(b, s, t));
    } else if (type == "barMekko") {
      // The number of points comes from the helper, which returns two, already in the order start
      // and end.
      for (Value& p : bar_mekko_anchors(context, column, number_or(series, nullptr)))
        points.push_back(std::move(p));
    } else if (type == "waterfall") {
      // The last column pairs with the one before it, as on other bars: a
      // column past the last would anchor nothing.
      points.push_back(waterfall_anchor(context, a, series));
      points.push_back(waterfall_anchor(context, b, series));
    } else if (type == "stackedBar" || type == "stackedBar100") {
      for (Value& p : stacked_anchors(facts, column, number_or(series, nullptr)))
        points.push_back(std::move(p));
    } else if (type == "clusteredBar") {
      // In a clustered chart the fallback is series 0 rather than null, so that each end names one
      // bar of the group.
      const Value s = number_or(series, 0);
      points.push_back(anchor(a, s, "barTop"));
      points.push_back(anchor(b, s, "barTop"));
    } else if (type == "line" || type == "stackedArea" || type == "stackedArea100") {
      const Value s = number_or(series, 0);
      points.push_back(anchor(0, s, "linePoint"));
      points.push_back(anchor(1, s, "linePoint"));
    } else {
      points.push_back(anchor(0, nullptr, "barTop"));
      points.push_back(anchor(1, nullptr, "barTop"));
    }
  }
  // The members common to new level arrows are set here, and arrow_line adds the shared look
  // around them.
  return arrow_line(context.document, Value::object({{"anchorPoints", std::move(points)},
                                                     {"verticalLinePositionIndex", nullptr},
                                                     {"displayMode", "percentage"},
                                                     {"label", ""},
                                                     {"fontSize", 8}}));
}

// Handles the three arrow actions; an action that is neither of the two named ones makes a CAGR
// arrow. The start and end are first filled with defaults, then replaced by the first rule that
// fits: selected bars, a single clustered column, the mekko order, or the given column.
OptCommand add_arrow(const Context& context, std::string_view action,
                     const std::optional<ArrowAnchor>& at, const keys::Clock& clock) {
  const Value& document = context.document;
  if (!draws_arrows(document)) return std::nullopt;
  if (action == "showLevelArrow") {
    // With an anchor the selection may override it. Without one the selection is not consulted and
    // the arrow gets its default columns.
    Value record = at ? level_arrow(context, at->column, &at->series, true)
                      : level_arrow(context, std::nullopt, nullptr, false);
    return created(document, "levelArrows", std::move(record), clock);
  }
  const bool difference = action == "showDifferenceArrow";
  const SeriesList list(context);
  // Null stands in for a position past the end of the list, so the empty list of a chart without
  // series does no harm here.
  auto series_at = [&](std::uint64_t i) {
    return i < list.size() ? Value(list.at(i)) : Value(nullptr);
  };
  const bool is_clustered = clustered(document);
  // With one column there are no two columns to compare, so in a clustered chart the arrow runs
  // between two series of that column instead.
  const bool single = is_clustered && context.facts.column_count == 1 && list.size() >= 2;
  const bool mekko = context.chart_type() == "barMekko";
  // Columns 0 and 1 with no series hold unless a branch below changes them, as for a CAGR arrow on
  // a bar mekko chart without an anchor.
  Value start = 0, end = 1, start_series = nullptr, end_series = nullptr;
  if (!at) {
    if (single) {
      start = 0;
      end = 0;
      start_series = series_at(0);
      end_series = series_at(1);
    } else if (difference && mekko) {
      // Only difference arrows follow the mekko column order here, because the first two columns
      // in that order need not be 0 and 1.
      const auto [a, b] = bar_mekko_pair(context, std::nullopt);
      start = a;
      end = b;
    } else if (is_clustered) {
      start_series = series_at(0);
      end_series = series_at(0);
    }
  } else {
    // The series to use where a bar names none. It is set only for clustered charts, where a
    // series missing from the list is replaced by the first one; elsewhere it stays null.
    Value r = nullptr;
    if (const auto v = index_number(&at->series); v && is_clustered)
      r = list.find(*v) ? Value(*v) : series_at(0);
    std::vector<SelectedBar> bars = selected_bars(context);
    // From two bars up, the outermost ones are the ends and those in between do not matter:
    // columns 4, 1 and 3 give an arrow from 1 to 4.
    if (bars.size() >= 2) {
      const auto& order = context.facts.mekko_column_order;
      // A mekko column ranks by its place in the column order, and one not listed there by its own
      // number.
      auto rank = [&](std::uint64_t c) -> std::uint64_t {
        if (!mekko) return c;
        const auto it = std::find(order.begin(), order.end(), c);
        return it == order.end() ? c : static_cast<std::uint64_t>(it - order.begin());
      };
      // Stable, so two bars of the same column stay in the order they were selected, and the one
      // picked first supplies the start series.
      std::stable_sort(bars.begin(), bars.end(), [&](const SelectedBar& x, const SelectedBar& y) {
        return rank(x.column) < rank(y.column);
      });
      start = bars.front().column;
      end = bars.back().column;
      // Mekko arrows made this way keep null for both series, while on other charts each end takes
      // the series of its own bar.
      if (!mekko) {
        auto own = [&](const SelectedBar& b) {
          return b.series && !b.series->is_null() ? *b.series : r;
        };
        start_series = own(bars.front());
        end_series = own(bars.back());
      }
    } else if (single) {
      const auto rv = index_number(&r);
      // The position in the list is needed to reach the next series. With series 0, 1 and 2,
      // starting from 1 ends at 2, and starting from 2 wraps round to 0.
      const std::uint64_t i = rv ? list.find(*rv).value_or(0) : 0;
      start = 0;
      end = 0;
      start_series = series_at(i);
      end_series = i + 1 < list.size() ? series_at(i + 1) : series_at(0);
    } else if (difference && mekko) {
      const auto [a, b] = bar_mekko_pair(context, at->column);
      start = a;
      end = b;
    } else {
      start = 0;
      // The arrow starts at the first column, so its end is at least column 1; a given column 0
      // would make both ends the same. Column 3 gives 0 to 3, column 0 gives 0 to 1.
      end = at->column > 1 ? at->column : 1;
      start_series = r;
      end_series = r;
    }
  }
  Value record = Value::object({{"start", std::move(start)},
                                {"end", std::move(end)},
                                {"startSeries", start_series},
                                {"endSeries", end_series}});
  // A difference arrow needs a display mode. A CAGR arrow gets its label members only when it was
  // made at an anchor.
  if (difference) {
    record["displayMode"] = "percentage";
  } else if (at) {
    record["label"] = "";
    record["fontSize"] = 8;
  }
  return created(document, difference ? "differenceArrows" : "cagrs",
                 arrow_line(document, std::move(record)), clock);
}

// Puts a line halfway up the value range. Scatter charts are allowed here although they take no
// arrows. Without a range that has numbers at both ends there is no place for the line and no
// command.
OptCommand add_level_line(const Context& context, const keys::Clock& clock) {
  const Value& document = context.document;
  if (!draws_arrows(document) && context.chart_type() != "scatter") return std::nullopt;
  const auto& range = context.facts.value_range;
  if (!range || range->empty() || !range->front().is_number() || !range->back().is_number())
    return std::nullopt;
  const double value = (range->front().get<double>() + range->back().get<double>()) * 0.5;
  // A document number must be finite; ends near the largest doubles add up
  // past it.
  if (!std::isfinite(value)) return std::nullopt;
  // One key serves as both the record's id and its name in the collection, so it is made once; a
  // second call might not give the same key.
  const std::string key = unique_key(document, clock);
  Value record = Value::object({{"id", key},
                                {"value", value},
                                {"axisPosition", "left"},
                                {"color", "#000000"},
                                {"width", 1.5},
                                {"dashArray", ""},
                                {"layer", "foreground"},
                                {"label", numfmt::js_to_fixed(1, value)},
                                {"labelVisible", true},
                                {"labelPosition", "right"},
                                {"labelFontFamily", "Arial"},
                                {"labelFontSize", 10},
                                {"labelFontColor", "#000000"},
                                {"labelBackground", true}});
  std::vector<Command> list;
  // The collection has to exist before a record is created in it, so the command that sets it goes
  // first. When it is already there it must not be set again, as that would drop the stored lines.
  if (!context.at("annotations.levelLines"))
    list.push_back(Command::set_property("annotations.levelLines", Value::object()));
  list.push_back(
      Command::create_object_property(cat("annotations.levelLines.", key), std::move(record)));
  return one_or_composite(std::move(list));
}

// Places a new break around the middle of the value domain, between the existing transitions
// nearest to it on either side. It needs a primary value axis and a known domain.
OptCommand add_break(const Value& document, const SceneFacts& facts, const keys::Clock& clock) {
  const auto side = position_by_role(document, "primaryRange");
  if (!side || !facts.value_domain) return std::nullopt;
  const auto [low, high] = *facts.value_domain;
  const double mid = (low + high) * 0.5;
  // The infinities mean that no transition has been found yet, and the finite test below uses them
  // to tell whether both sides have one.
  double below = -std::numeric_limits<double>::infinity();
  double above = std::numeric_limits<double>::infinity();
  if (facts.break_transitions) {
    for (double t : *facts.break_transitions) {
      if (t < mid && t > below) below = t;
      // A transition exactly at the middle counts as above it, so it is never missed or taken for
      // both sides.
      if (t >= mid && t < above) above = t;
    }
  }
  double start, end;
  if (!std::isfinite(below) || !std::isfinite(above)) {
    // Without a transition on both sides the break takes a tenth of the domain, centred: a domain
    // of 0 to 100 gives 45 to 55.
    start = mid - 0.05 * (high - low);
    end = mid + 0.05 * (high - low);
  } else {
    // The break fills the gap less a tenth at either end, so it does not touch its neighbours.
    // Transitions at 20 and 80 give 26 to 74.
    const double inset = 0.1 * (above - below);
    start = below + inset;
    end = above - inset;
  }
  // A domain with extreme ends can overflow in the sums above, and an infinite or undefined number
  // must not reach the document.
  if (!std::isfinite(start) || !std::isfinite(end)) return std::nullopt;
  const std::string path = cat("axes.", *side, ".breaks");
  const Value* old = value_at(document, path);
  // The stored list is copied and extended, since the command replaces the whole list at the path.
  // Anything stored there that is not an array is replaced by a new list.
  Value breaks = old && old->is_array() ? *old : Value::array();
  // Breaks cut the value axis into pieces; a list longer than the chart's
  // own index bound is no real chart's, and stays as it is.
  if (breaks.size() + 1 > path::index_bound(document)) return std::nullopt;
  const Value* type = member(document, "chartType");
  const bool line = type && type->is_string() && type->get_ref<const std::string&>() == "line";
  breaks.push_back(Value::object({{"id", unique_key(document, clock)},
                                  {"domainStart", start},
                                  {"domainEnd", end},
                                  {"gapPixels", 4},
                                  {"coverageMode", line ? "fullWidth" : "local"}}));
  return Command::change_property(path, std::move(breaks));
}

}  // namespace plv_pptx_ui_model::menus::actions
