// The toolbar request's entry and the dispatch by element kind.
#include <variant>

#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

// The answer for "no toolbar"; present gives the same one when it receives no modules.
Value closed() { return Value::object({{"closed", true}}); }

// An empty list turns into the closed answer, which lets a module builder say "nothing to show" by
// returning no modules. The flag tells the chart-wide toolbar (true) from an element's toolbar
// (false).
Value present(bool general, std::vector<Value> modules) {
  if (modules.empty()) return closed();
  Value list = Value::array();
  for (auto& m : modules) list.push_back(std::move(m));
  Value out = Value::object();
  out["general"] = general;
  out["modules"] = std::move(list);
  return out;
}

// Stores the controls under their keys and records the sequence of the pairs in "keyOrder", so the
// display order does not depend on how the object orders its members. Keys must differ: a repeated
// one would be listed twice while only its last control is kept. "keyOrder" is written last and
// would replace a control of that name.
Value controls(ControlPairs pairs) {
  Value order = Value::array();
  Value out = Value::object();
  for (auto& [key, control] : pairs) {
    order.push_back(Value(key));
    out[key] = std::move(control);
  }
  out["keyOrder"] = std::move(order);
  return out;
}

// The selection decides first, and the pointer target counts only when the selection is neither
// closed, mixed nor empty. With nothing selected the chart-wide modules are shown, and these can
// still end in the closed answer if the chart type has none.
Description toolbar(const Context& context, bool suppress) {
  using Outcome = routing::Projection::Outcome;
  const Outcome outcome = routing::project(detail::selection(context), suppress).outcome;
  if (outcome == Outcome::Closed || outcome == Outcome::Mixed) return closed();
  if (outcome == Outcome::Nothing) return present(true, general_modules(context));
  // The element path looks at the element under the pointer only; the type
  // the selection shares is not passed on.
  return element_toolbar(context, detail::target(context));
}

// Each case only fills the module list; the closing call to present turns a list left empty into
// the closed answer. A target of no known kind closes the toolbar before any builder runs.
Description element_toolbar(const Context& context, const Target& target) {
  using K = routing::ElementKind;
  const auto kind = routing::element_type(target);
  if (!kind) return closed();
  std::vector<Value> modules;
  switch (*kind) {
    case K::WaterfallConnector:
      modules = detail::connector_module(context, target);
      break;
    case K::Line:
      modules = series_line_modules(context, target, "line");
      break;
    case K::Area:
      modules = series_line_modules(context, target, "area");
      break;
    case K::Pie:
    case K::SeriesLabel:
    case K::PieCenterLabel: {
      // The three pie kinds share one builder, which learns from this value which part was hit.
      const PieKind pie = *kind == K::Pie           ? PieKind::Slice
                          : *kind == K::SeriesLabel ? PieKind::SeriesLabel
                                                    : PieKind::Other;
      auto list = pie_modules(context, target, pie);
      // No list at all is a refusal, unlike an empty list, which goes on to present and closes the
      // toolbar.
      if (!list) return Refusal{3};
      modules = std::move(*list);
      break;
    }
    case K::Scatter:
      modules = scatter_modules(detail::doc(context), target);
      break;
    case K::LinePoint:
      modules = line_point_modules(detail::doc(context), target);
      break;
    case K::Legend:
      modules = legend_modules(context, target.classes);
      break;
    case K::Axis:
      modules = detail::axis_line_module(context, target);
      break;
    case K::Gridline:
      modules = detail::gridline_module(context, target);
      break;
    case K::LevelLine:
      modules = detail::level_line_module(context, target);
      break;
    case K::ShadedRegion:
      modules = detail::shaded_region_module(context, target);
      break;
    case K::Break:
      modules = detail::break_module(context, target);
      break;
    case K::Multiline:
      modules = detail::multiline_modules(context, target);
      break;
    case K::Bar:
    case K::Waterfall:
      // Bars and waterfall columns share a builder; the last argument tells it which of them it
      // has.
      modules = bar_toolbars::bar_modules(context, target.attrs, *kind == K::Waterfall);
      break;
    case K::DataLabel:
      modules = bar_toolbars::data_label_modules(context, target);
      break;
    case K::TotalLabel:
      modules = bar_toolbars::total_label_modules(context, target);
      break;
    case K::LevelLineLabel: {
      // A non-empty attribute on the target takes precedence, and annotation_id is asked only
      // without one. If neither gives an id, the list stays empty and the toolbar closes.
      std::optional<std::string> id;
      if (const auto a = target.attr("data-level-line-id"); a && !a->empty())
        id = std::string(*a);
      else
        id = annotation_id(target);
      if (id) modules = bar_toolbars::level_line_label_modules(context, *id);
      break;
    }
    case K::AxisLabel:
      modules = bar_toolbars::axis_label_modules(context, target);
      break;
    case K::SizeKey:
      modules = bar_toolbars::size_key_modules(context, target);
      break;
    case K::Arrow:
      // arrow_config yields a bare config, so the module is wrapped here; without a config the
      // list stays empty.
      if (auto config = arrow_config(context, target))
        modules.push_back(detail::module("arrow", "Arrow", std::move(*config)));
      break;
    case K::ArrowLabelPart:
      modules = arrow_label_part_modules(context, target);
      break;
  }
  return present(false, std::move(modules));
}

}  // namespace plv_pptx_ui_model::menus::toolbar
