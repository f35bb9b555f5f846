// The card kit in place: the toolbar model turns each row into a group of
// modules of kit controls, the panels kit lays them out as a card or a list
// (measuring texts in the interface font at the card's scale) and paints
// them in the palette of the moment.
#include <algorithm>
#include <sstream>

#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/overlay/card.h"
#include "plv_pptx_ui/toolbar_model/card.h"
#include "plv_pptx_ui/toolbar_model/kit_controls.h"

namespace plv_pptx_mac_helper::overlay {

namespace {

namespace ta = toolbar_actions;
namespace paint = plv_pptx_ui::paint;
namespace kc = plv_pptx_ui::kit::controls;
namespace tm = plv_pptx_ui::toolbar_model;

class KitCard final : public CardKit {
 public:
  // One group per row, empty rows included, so that a group's index is its
  // row's and the kit's reading order is the rows' button order.
  std::vector<CardGroup> groups_of(const std::vector<ta::Row>& rows) override {
    std::vector<CardGroup> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
      CardGroup g;
      g.label = row.label;
      for (const auto& b : row.buttons) g.buttons.push_back(&b);
      out.push_back(std::move(g));
    }
    return out;
  }

  ControlSpec spec_of(const ta::Button& button) override {
    const kc::Spec spec = tm::kit_spec(tm::spec_of(button), button);
    return {static_cast<std::uint8_t>(spec.kind.index()), spec.enabled, spec.on};
  }

  std::string spoken(const CardGroup& group, const ta::Button& button) override {
    return tm::spoken(group.label, tm::spec_of(button));
  }

  Palette palette() override {
    Palette p;
    p.tokens = plv_pptx_ui::kit::tokens::Palette::current();
    std::ostringstream name;
    name << p.tokens;
    p.name = name.str();
    return p;
  }

  Laid lay_out(const std::vector<CardGroup>& groups, Layout layout, double scale) override {
    // The toolbar model clusters a row's buttons into modules under their
    // sub-headings; it reads rows, so the card's groups become rows again.
    std::vector<ta::Row> rows;
    rows.reserve(groups.size());
    for (const auto& g : groups) {
      ta::Row row;
      row.label = g.label;
      for (const ta::Button* b : g.buttons) row.buttons.push_back(*b);
      rows.push_back(std::move(row));
    }
    const auto [model_groups, order] = tm::groups_of(rows);
    Laid laid;
    laid.kit_groups.reserve(model_groups.size());
    std::size_t at = 0;  // position in `order`: the control's (row, button)
    for (const auto& mg : model_groups) {
      kc::Group group;
      group.label = mg.title;
      group.note = mg.text;
      for (const auto& mm : mg.modules) {
        kc::Module module;
        module.label = mm.title;
        for (const auto& spec : mm.specs) {
          const auto [r, i] = order[at++];
          module.specs.push_back(tm::kit_spec(spec, rows[r].buttons[i]));
        }
        group.modules.push_back(std::move(module));
      }
      laid.kit_groups.push_back(std::move(group));
    }
    laid.kit_layout = layout == Layout::List ? kc::list(laid.kit_groups, ui_measure(), scale)
                                             : kc::card(laid.kit_groups, ui_measure(), scale);
    const std::size_t n = std::min(order.size(), laid.kit_layout.boxes.size());
    laid.controls.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
      const kc::Rect& b = laid.kit_layout.boxes[k];
      laid.controls.push_back({order[k].first,
                               order[k].second,
                               {static_cast<float>(b.x0), static_cast<float>(b.y0),
                                static_cast<float>(b.x1), static_cast<float>(b.y1)}});
    }
    laid.width = static_cast<float>(laid.kit_layout.width);
    laid.height = static_cast<float>(laid.kit_layout.height);
    return laid;
  }

  std::vector<paint::Op> ops(const std::vector<CardGroup>&, const Laid& laid,
                             const Palette& palette, std::optional<std::size_t> focus, double scale,
                             float x, float y) override {
    return kc::ops(laid.kit_groups, laid.kit_layout, palette.tokens, std::nullopt, focus, scale, x,
                   y);
  }
};

CardKit* g_kit = nullptr;

}  // namespace

plv_pptx_ui::kit::controls::Measure ui_measure() {
  return [](std::string_view text, std::uint32_t weight, double size) {
    return coretext::ui_text_width(
        text, static_cast<std::uint16_t>(std::min<std::uint32_t>(weight, 1000)), size);
  };
}

CardKit& card_kit() {
  static KitCard kit;
  return g_kit ? *g_kit : kit;
}

void use_card_kit(CardKit* kit) { g_kit = kit; }

}  // namespace plv_pptx_mac_helper::overlay
