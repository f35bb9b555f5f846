// The row of a shaded region: fill colour and opacity, border colour, width
// and dashes, and the region's label. Every button names its region through
// its how; the paths of the acts are relative to the region.
#include <cmath>

#include "menus/toolbar_actions/module_reading.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

// Builds the buttons from the module's config. Without an identity that starts with
// "shaded-region-" and leaves a plain id, the row comes back with its label and no buttons, since
// the id is spliced into a dotted path.
Row shaded_region_row(const Value& module, const ToolbarInputsView& inputs) {
  Row row;
  row.label = mr::caption(module, "Shaded region");
  const Value* config = mr::config_of(module);
  const auto found = mr::identity_after(config, "shaded-region-");
  if (!found || !mr::plain_id(*found)) return row;
  const std::string& id = *found;
  const How how = How::RegionPart{"annotations.shadedRegions." + id};

  // The opacity in whole percent, halves away from zero; the option shown is
  // the 5% step at or below it, within 5% to 100%.
  const auto opacity = mr::number(mr::member(config, "opacity"));
  // A stored 0.15 gives 15, which is also the value taken when no opacity is stored.
  const double scaled = opacity ? std::round(*opacity * 100) : 15;
  // The range is tested before the cast because converting a NaN, an infinity or a value too large
  // for the integer type is undefined.
  const std::int64_t p =
      std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? static_cast<std::int64_t>(scaled) : 15;
  // Turns the percentage into an index into steps. 37 gives 37 / 5 - 1 = 6, the 35% option; 3 is
  // raised to index 0, and 250 is held at index 19. The button label shows p itself, so it can
  // read 37% while 35% is marked.
  const std::size_t k =
      static_cast<std::size_t>(std::min<std::int64_t>(std::max<std::int64_t>(p / 5, 1) - 1, 19));
  Options steps;
  for (int i = 1; i <= 20; ++i)
    steps.push_back(Option{std::to_string(5 * i) + "%", Value(5.0 * i / 100)});

  // Stamps the region on the button; one pushed straight into the row would carry a relative path
  // without its region.
  const auto add = [&](Button b) {
    b.how = how;
    row.buttons.push_back(std::move(b));
  };
  const Value* fill = mr::member(config, "color");
  auto [fills, fill_at] = palette_choice(inputs.palette, fill ? *fill : Value());
  add(button("shadedRegion.fillColor", "Colour \xE2\x96\xBE",
             Act::Choose{fill_at, "fill.color", std::move(fills)}));
  add(button("shadedRegion.opacity", "Opacity " + std::to_string(p) + "%" + std::string(mr::kDrop),
             Act::Choose{k, "fill.opacity", std::move(steps)}));
  const Value* border = mr::member(config, "borderColor");
  auto [borders, border_at] = palette_choice(inputs.palette, border ? *border : Value());
  add(button("shadedRegion.borderColor", "Colour \xE2\x96\xBE",
             Act::Choose{border_at, "border.color", std::move(borders)}));
  const double w = mr::number_or(mr::member(config, "borderWidth"), 0);
  // A step that would leave 0 to 6 is disabled, not clamped: from 5.75 the up button would reach
  // 6.25, so it does nothing.
  const auto width_step = [](double x) -> Act {
    if (x < 0 || x > 6) return Act::Disabled{};
    return Act::Set{"border.width", Value(x)};
  };
  add(button("shadedRegion.borderWidth.down", mr::kMinus, width_step(w - 0.5)));
  add(button("shadedRegion.borderWidth.value", settings::js_number(w) + " px", Act::Disabled{}));
  add(button("shadedRegion.borderWidth.up", "+", width_step(w + 0.5)));
  auto [dashes, dash_at] = dash_choice(mr::text_or(mr::member(config, "borderDash"), ""));
  // The label is copied out here because dashes is moved into the act just below.
  const std::string shown = dash_at ? dashes[*dash_at].label : std::string("Style");
  add(button("shadedRegion.borderStyle", shown + std::string(mr::kDrop),
             Act::Choose{dash_at, "border.dashArray", std::move(dashes)}));
  const std::string text = mr::text_or(mr::member(config, "labelText"), "");
  // The sample text is only a caption. The act receives the real text, which is empty in that
  // case.
  add(button("shadedRegion.labelText", text.empty() ? std::string("e.g. Forecast") : text,
             Act::Text{"label.text", text}));
  const bool visible = mr::is_true(mr::member(config, "labelVisible"));
  // The press stores the opposite of the visibility now shown.
  Button show =
      button("shadedRegion.labelVisible", "Show", Act::Set{"label.visible", Value(!visible)});
  show.checked = visible;
  add(std::move(show));
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
