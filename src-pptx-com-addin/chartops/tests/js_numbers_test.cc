// The toolbar's number text against the JavaScript engine the runner embeds
// (toFixed, the grouping regular expression and String(x) on random doubles,
// byte for byte), and where the toolbar's previews and the drawn labels
// knowingly part.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plv_base/number_text.h"
#include "plv_pptx_chartops/worker.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace js_numbers_test {

using plv_json::Value;
using namespace std::chrono_literals;
namespace numfmt = plv_pptx_ui_model::menus::numfmt;

// apply(values, digits): for every pair, [toFixed, grouped label, String].
const char* kOracle = R"JS(
globalThis.plvChartOps = {
  apply(op, chart, args) {
    const values = JSON.parse(chart).map(Number);
    const digits = JSON.parse(args);
    const out = [];
    values.forEach((x, i) => {
      const d = digits[i];
      const s = x.toFixed(d);
      const dot = s.indexOf('.');
      const int = dot < 0 ? s : s.slice(0, dot);
      const frac = dot < 0 ? '' : s.slice(dot + 1);
      const label = int.replace(/\B(?=(\d{3})+(?!\d))/g, ',') + (frac ? '.' + frac : '');
      out.push([s, label, String(x)]);
    });
    return JSON.stringify(out);
  },
};
)JS";

std::vector<double> samples() {
  std::mt19937_64 rng(20261218);
  std::vector<double> out = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.005,
                             0.125,
                             9.995,
                             2.5,
                             -2.5,
                             99.5,
                             1e-7,
                             123.456,
                             5e-324,
                             -5e-324,
                             2.2250738585072014e-308,
                             999999999999999900000.0,
                             -999999999999999900000.0,
                             1e20,
                             0.1 + 0.2};
  auto below_1e21 = [&](double x) { return std::isfinite(x) && std::fabs(x) < 1e21; };
  while (out.size() < 1500) {
    const std::uint64_t bits = rng();
    double x = std::bit_cast<double>(bits);
    switch (out.size() % 5) {
      case 0:  // any magnitude
        break;
      case 1:  // subnormal
        x = std::bit_cast<double>(bits & 0x800fffffffffffffULL);
        break;
      case 2:  // near 10^21
        x = 1e21 - static_cast<double>(bits % (1ULL << 20)) * 65536.0;
        break;
      case 3:  // everyday label values, half of them negative
        x = std::ldexp(static_cast<double>(bits >> 11), -static_cast<int>(bits % 60)) *
            (bits & 1 ? -1 : 1);
        break;
      default:  // exact halves at the rounded place
        x = static_cast<double>(bits % 2000001) / 8 - 125000;
        break;
    }
    if (below_1e21(x)) out.push_back(x);
  }
  return out;
}

TEST(JsNumbers, AgreeWithSpiderMonkey) {
  const std::vector<double> xs = samples();
  std::mt19937 rng(7);
  Value values = Value::array();
  Value digits = Value::array();
  std::vector<std::uint32_t> ds;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const std::uint32_t d = i % 7 == 0 ? 100 : i % 7 == 1 ? 0 : rng() % 101;
    ds.push_back(d);
    values.push_back(plv_base::number_text::js(xs[i]));
    digits.push_back(d);
  }
  plv_pptx_chartops::worker::Runner runner(kOracle, plv_pptx_chartops::engine::Limits{});
  auto answer = runner.call("oracle", plv_json::dump(values), plv_json::dump(digits));
  ASSERT_TRUE(std::holds_alternative<std::string>(answer));
  const Value out = plv_json::must_parse(std::get<std::string>(answer));
  ASSERT_EQ(out.size(), xs.size());
  Value format = numfmt::default_format();
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double x = xs[i];
    const std::uint32_t d = ds[i];
    format["decimalPlaces"] = d;
    EXPECT_EQ(numfmt::js_to_fixed(d, x), out[i][0].get<std::string>()) << x << " " << d;
    EXPECT_EQ(numfmt::format_data_label(format, x), out[i][1].get<std::string>()) << x << " " << d;
    EXPECT_EQ(plv_base::number_text::js(x), out[i][2].get<std::string>()) << x;
    // The engine prints the magnitude with the same rounding.
    if (x >= 0) {
      EXPECT_EQ(plv_pptx_engine::bar::js_to_fixed(d, x), out[i][0].get<std::string>()) << x;
    }
  }
}

// The drawn labels put the minus sign before the prefix, drop the sign of a
// value that rounds to zero and honour "forceDecimals"; the toolbar's
// previews keep ECMAScript's toFixed text whole. Both are as their readers
// expect; this pins where they differ, so a change on either side shows.
TEST(JsNumbers, PreviewsAndDrawnLabelsDiffer) {
  struct Case {
    const char* format;
    double x;
    const char* drawn;
    const char* preview;
  };
  const Case cases[] = {
      {R"({"prefix":"$"})", -5, "-$5", "$-5"},
      {R"({"decimalPlaces":1})", -0.04, "0.0", "-0.0"},
      {R"({"decimalPlaces":2,"forceDecimals":false})", 1.5, "1.5", "1.50"},
      {R"({"decimalPlaces":1,"prefix":"$"})", 1234.25, "$1,234.3", "$1,234.3"},
  };
  for (const Case& c : cases) {
    const Value format = plv_json::must_parse(c.format);
    const Value record = Value::object({{"customFormat", format}, {"mode", "custom"}});
    EXPECT_EQ(plv_pptx_engine::bar::format_number(record, c.x), c.drawn) << c.format;
    EXPECT_EQ(numfmt::format_data_label(format, c.x), c.preview) << c.format;
  }
}

// An arrow's preview numbers: the change between two bars and the growth
// rate over some periods, computed the way a script computes them (Math.pow
// included, which need not agree with the C library's pow in the last bit)
// and printed with toFixed and the grouping rule.
const char* kArrowOracle = R"JS(
globalThis.plvChartOps = {
  apply(op, chart, args) {
    const cases = JSON.parse(chart);
    const digits = JSON.parse(args);
    const text = (x, d) => {
      const s = x.toFixed(d);
      const dot = s.indexOf('.');
      const int = dot < 0 ? s : s.slice(0, dot);
      const frac = dot < 0 ? '' : s.slice(dot + 1);
      return int.replace(/\B(?=(\d{3})+(?!\d))/g, ',') + (frac ? '.' + frac : '');
    };
    return JSON.stringify(cases.map(([s, e, periods], i) => {
      const difference = (e - s) / Math.abs(s) * 100;
      const rate = (Math.pow(e / s, 1 / periods) - 1) * 100;
      return [text(e - s, digits[i]), text(difference, digits[i]), text(rate, digits[i])];
    }));
  },
};
)JS";

TEST(JsNumbers, ArrowPreviewNumbersAgreeWithSpiderMonkey) {
  namespace menus = plv_pptx_ui_model::menus;
  namespace toolbar = plv_pptx_ui_model::menus::toolbar;
  std::mt19937_64 rng(20261219);
  std::uniform_real_distribution<double> magnitude(-3, 7);
  Value cases = Value::array();
  Value digits = Value::array();
  std::vector<std::array<double, 3>> inputs;
  while (inputs.size() < 600) {
    // Positive bar values of everyday sizes, a few growth periods.
    const double s = std::pow(10.0, magnitude(rng)) * (1 + static_cast<double>(rng() % 1000) / 7);
    const double e = std::pow(10.0, magnitude(rng)) * (1 + static_cast<double>(rng() % 1000) / 3);
    const double periods = static_cast<double>(1 + rng() % 12);
    inputs.push_back({s, e, periods});
    cases.push_back(Value::array({Value(s), Value(e), Value(periods)}));
    digits.push_back(static_cast<int>(rng() % 5));
  }
  plv_pptx_chartops::worker::Runner runner(kArrowOracle, plv_pptx_chartops::engine::Limits{});
  auto answer = runner.call("oracle", plv_json::dump(cases), plv_json::dump(digits));
  ASSERT_TRUE(std::holds_alternative<std::string>(answer));
  const Value out = plv_json::must_parse(std::get<std::string>(answer));
  ASSERT_EQ(out.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto [s, e, periods] = inputs[i];
    Value format = numfmt::default_format();
    format["decimalPlaces"] = digits[i];
    // Two series of one category: the difference between their bars.
    const Value doc = plv_json::must_parse(R"({"chartType":"clusteredBar"})");
    menus::SceneFacts facts;
    facts.series_values = std::vector<std::vector<Value>>{{Value(s)}, {Value(e)}};
    const std::vector<Value> selection;
    const menus::Target target;
    const menus::Context two_bars{doc, target, selection, facts};
    const auto change = toolbar::arrow_raw_values(
        two_bars, plv_json::must_parse(R"({"start":0,"end":0,"startSeries":0,"endSeries":1})"),
        "difference");
    ASSERT_TRUE(change.absolute && change.percentage);
    EXPECT_EQ(numfmt::format_data_label(format, *change.absolute), out[i][0].get<std::string>())
        << s << " " << e;
    EXPECT_EQ(numfmt::format_data_label(format, *change.percentage), out[i][1].get<std::string>())
        << s << " " << e;
    // One series over periods + 1 categories: the growth from the first to the last.
    const Value stacked = plv_json::must_parse(R"({"chartType":"stackedBar"})");
    menus::SceneFacts row;
    std::vector<Value> cells(static_cast<std::size_t>(periods) + 1, Value(1));
    cells.front() = Value(s);
    cells.back() = Value(e);
    row.series_values = std::vector<std::vector<Value>>{cells};
    const menus::Context periods_apart{stacked, target, selection, row};
    Value arrow = Value::object({{"start", 0}, {"end", static_cast<int>(periods)}});
    const auto growth = toolbar::arrow_raw_values(periods_apart, arrow, "cagr");
    ASSERT_TRUE(growth.percentage) << s << " " << e;
    EXPECT_EQ(numfmt::format_data_label(format, *growth.percentage), out[i][2].get<std::string>())
        << s << " " << e << " over " << periods;
  }
}

}  // namespace js_numbers_test
