// The chart-wide module: chart type, orientation, series, waterfall columns
// and quick style.
#include <array>

#include "menus/toolbar/common.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

namespace {

// A row describes a chart type that has a chart-wide toolbar; a type without a row gets no
// modules. An empty vertical label means the type has no orientation control, as for pie and
// scatter.
struct GeneralKind {
  std::string_view type;
  bool transitions;  // switchable among the eight (and combo for combo)
  std::string_view vertical;
  std::string_view horizontal;
};

// The lookup goes by type, so the order of the rows is free. The count must match them: a larger
// one would leave blank rows at the end, which an empty chart type would match.
constexpr std::array<GeneralKind, 14> kGeneralKinds = {{
    {"clusteredBar", true, "Vertical bars", "Horizontal bars"},
    {"stackedBar", true, "Vertical bars", "Horizontal bars"},
    {"stackedBar100", true, "Vertical bars", "Horizontal bars"},
    {"mekko", true, "Vertical bars", "Horizontal bars"},
    {"barMekko", true, "Vertical bars", "Horizontal bars"},
    {"line", true, "Vertical line", "Sideways line"},
    {"stackedArea", true, "Vertical area", "Sideways area"},
    {"stackedArea100", true, "Vertical area", "Sideways area"},
    {"combo", true, "Vertical combo", "Horizontal combo"},
    {"waterfall", false, "Vertical waterfall", "Horizontal waterfall"},
    {"pie", false, "", ""},
    {"donut", false, "", ""},
    {"scatter", false, "", ""},
    {"bubble", false, "", ""},
}};

// This is also the order in which the chart types are offered.
constexpr std::array<std::string_view, 8> kSwitchable = {
    "stackedBar",  "stackedBar100",  "clusteredBar", "line",
    "stackedArea", "stackedArea100", "barMekko",     "mekko"};

// Matches the exact text and returns a pointer into the constant table, so it stays valid for the
// whole run.
const GeneralKind* general_kind(std::string_view type) {
  for (const auto& k : kGeneralKinds)
    if (k.type == type) return &k;
  return nullptr;
}

}  // namespace

// The result includes the current type, so a dropdown can show it as selected: "line" gives the
// eight switchable types, "combo" gives those eight plus itself, and "waterfall" or an unknown
// type gives an empty list.
std::vector<std::string> chart_type_transitions(std::string_view chart_type) {
  const GeneralKind* kind = general_kind(chart_type);
  if (!kind || !kind->transitions) return {};
  std::vector<std::string> out(kSwitchable.begin(), kSwitchable.end());
  if (chart_type == "combo") out.emplace_back("combo");
  return out;
}

// A missing, empty or non-text orientation reads as "vertical"; any other text is passed on as the
// current value unchanged.
Value orientation_control(const Value& document, std::string_view vertical_label,
                          std::string_view horizontal_label) {
  const Value* o = detail::member(document, "orientation");
  Value control = Value::object();
  control["type"] = "segmentedToggle";
  control["currentValue"] = detail::is_nonempty_text(o) ? *o : Value("vertical");
  Value options = Value::array();
  options.push_back(detail::icon_option(vertical_label, "vertical"));
  options.push_back(detail::icon_option(horizontal_label, "horizontal"));
  control["options"] = std::move(options);
  return control;
}

// Yields one module, or none when "chartType" is not a text or has no row, in which case the
// toolbar closes. The sequence of the emplace_back calls matters, because controls turns it into
// "keyOrder".
std::vector<Value> general_modules(const Context& context) {
  const Value& document = detail::doc(context);
  const Value* type_value = detail::member(document, "chartType");
  if (!detail::is_text(type_value)) return {};
  const std::string& type = type_value->get_ref<const std::string&>();
  const GeneralKind* kind = general_kind(type);
  if (!kind) return {};
  ControlPairs pairs;
  const auto transitions = chart_type_transitions(type);
  // The list is either empty or has at least eight entries, so this test drops the dropdown for
  // types that cannot be switched.
  if (transitions.size() > 1) {
    Value options = Value::array();
    for (const auto& t : transitions) options.push_back(Value(t));
    pairs.emplace_back("chartType", Value::object({{"label", "Chart type"},
                                                   {"options", std::move(options)},
                                                   {"currentValue", *type_value}}));
  }
  // A waterfall gets its orientation later than other types. It ends up with seriesVisibility,
  // columnProperties, orientation, quickStyle, while a line chart has chartType, orientation,
  // seriesVisibility, quickStyle.
  const bool waterfall = type == "waterfall";
  if (!kind->vertical.empty() && !waterfall)
    pairs.emplace_back("orientation",
                       orientation_control(document, kind->vertical, kind->horizontal));
  pairs.emplace_back("seriesVisibility",
                     Value::object({{"label", "Manage Series"}, {"icon", "svg"}}));
  if (waterfall) {
    pairs.emplace_back("columnProperties",
                       Value::object({{"label", "Column Properties"}, {"icon", "svg"}}));
    pairs.emplace_back("orientation",
                       orientation_control(document, kind->vertical, kind->horizontal));
  }
  pairs.emplace_back("quickStyle", Value::object({{"label", "Quick style"}}));
  Value config = Value::object();
  config["chartType"] = *type_value;
  config["controls"] = controls(std::move(pairs));
  std::vector<Value> out;
  out.push_back(detail::module("generalChart", "Chart Settings", std::move(config)));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
