// The toolbar's number text against the JavaScript engine the runner embeds
// (toFixed, the grouping regular expression and String(x) on random doubles,
// byte for byte), and where the toolbar's previews and the drawn labels
// knowingly part.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plv_pptx_chartops/worker.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_base/number_text.h"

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

}  // namespace js_numbers_test
