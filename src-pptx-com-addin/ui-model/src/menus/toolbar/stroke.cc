// The one stroke style list of the toolbar and the "width|dash" value that
// names an entry of it.
#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

namespace {

// One dash pattern with its heading and the widths offered for it. The views point at string
// literals, which is why the static table below can hold them for the life of the program.
struct StrokeGroup {
  std::string_view heading;
  std::string_view dash;
  std::vector<std::string_view> widths;
};

Value stroke_heading(std::string_view text) {
  return Value::object({{"isHeader", true}, {"text", Value(text)}, {"value", Value(text)}});
}

// The dash stays in the value even when it is empty: width 1.5 with dash "5,5" gives "1.5|5,5",
// while solid width 2 gives "2|". The press code splits at that bar.
Value stroke_option(std::string_view width, std::string_view dash) {
  return Value::object(
      {{"text", "svg"}, {"value", Value(std::string(width) + "|" + std::string(dash))}});
}

}  // namespace

Value stroke_style_options() {
  static const std::vector<StrokeGroup> kGroups = {
      {"Solid", "", {"0.5", "1", "1.5", "2", "3", "4"}},
      {"Dashed", "5,5", {"0.5", "1", "1.5", "2", "3", "4"}},
      {"Dotted", "2,2", {"0.5", "1", "1.5", "2", "3", "4"}},
      // The dash-dot pattern has no width 1.
      {"Dash-dot", "10,5,2,5", {"0.5", "1.5", "2", "3", "4"}},
  };
  Value out = Value::array();
  out.push_back(stroke_heading("None"));
  out.push_back(stroke_option("0", ""));
  for (const auto& g : kGroups) {
    out.push_back(stroke_heading(g.heading));
    for (auto w : g.widths) out.push_back(stroke_option(w, g.dash));
  }
  return out;
}

// A null or falsy dash adds nothing after the bar, which matches the form of the solid entries
// above.
std::string encode_stroke_style(const Value& width, const Value* dash) {
  std::string out = settings::js_string(width);
  out += '|';
  if (detail::truthy(dash)) out += settings::js_string(*dash);
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
