// The card kit in place: one group per toolbar row, one box per button,
// sized from an estimate of its label's width, drawn as rounded boxes with
// their labels on a light card.
#include <algorithm>

#include "plv_pptx_mac_helper/overlay/card.h"

namespace plv_pptx_mac_helper::overlay {

namespace {

namespace ta = toolbar_actions;
namespace paint = plv_pptx_ui::paint;

constexpr float kPad = 8, kGap = 6, kTitle = 16, kControl = 24, kFont = 11;

// A label's width in the interface font at 11 points, by an average glyph
// width; the kit measures with the platform's text engine.
float label_width(std::string_view text, double scale) {
  std::size_t glyphs = 0;
  for (unsigned char c : text) glyphs += (c & 0xC0) != 0x80;
  return static_cast<float>(glyphs * 6.2 * scale);
}

std::string choice_label(const ta::Act::Choose& c) {
  if (c.current && *c.current < c.options.size()) return c.options[*c.current].label;
  return std::string();
}

class PlainKit final : public CardKit {
 public:
  std::vector<CardGroup> groups_of(const std::vector<ta::Row>& rows) override {
    std::vector<CardGroup> out;
    for (const auto& row : rows) {
      if (row.buttons.empty()) continue;
      CardGroup g;
      g.label = row.label;
      for (const auto& b : row.buttons) g.buttons.push_back(&b);
      out.push_back(std::move(g));
    }
    return out;
  }

  ControlSpec spec_of(const ta::Button& button) override {
    ControlSpec s;
    s.enabled = button.enabled();
    s.checked = button.checked;
    if (button.act.is<ta::Act::Choose>()) {
      s.kind = 1;
    } else if (button.act.is<ta::Act::Text>()) {
      s.kind = 12;
    } else if (button.act.is<ta::Act::Set>() && button.checked) {
      s.kind = 9;
    }
    return s;
  }

  std::string spoken(const ta::Button& button) override {
    std::string value;
    if (const auto* c = button.act.get<ta::Act::Choose>()) value = choice_label(*c);
    if (const auto* t = button.act.get<ta::Act::Text>()) value = t->current;
    if (spec_of(button).kind == 9) value = button.checked ? "on" : "off";
    return value.empty() ? button.label : button.label + ", " + value;
  }

  Palette palette() override {
    Palette p;
    p.name = "light";
    p.background = {1, 1, 1, 1};
    p.border = {0.82f, 0.82f, 0.84f, 1};
    p.text = {0.11f, 0.11f, 0.12f, 1};
    p.muted = {0.6f, 0.6f, 0.62f, 1};
    p.control = {0.95f, 0.95f, 0.96f, 1};
    p.focus = {0.0f, 0.48f, 1.0f, 1};
    return p;
  }

  Laid lay_out(const std::vector<CardGroup>& groups, Layout layout, double scale) override {
    const float s = static_cast<float>(scale);
    const float pad = kPad * s, gap = kGap * s, title = kTitle * s, control = kControl * s;
    Laid laid;
    if (layout == Layout::Card) {
      // Groups side by side: a title over a row of controls.
      float x = pad;
      for (std::size_t g = 0; g < groups.size(); ++g) {
        float cx = x;
        for (std::size_t i = 0; i < groups[g].buttons.size(); ++i) {
          const float w = label_width(groups[g].buttons[i]->label, scale) + 2 * pad;
          laid.controls.push_back({g, i, {cx, pad + title, cx + w, pad + title + control}});
          cx += w + gap;
        }
        const float group_width = std::max(cx - gap - x, label_width(groups[g].label, scale));
        x += group_width + 2 * gap;
      }
      laid.width = groups.empty() ? 2 * pad : x - 2 * gap + pad;
      laid.height = 2 * pad + title + control;
      return laid;
    }
    // One control a line, each group under its title.
    float y = pad, widest = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      widest = std::max(widest, label_width(groups[g].label, scale));
      y += title;
      for (std::size_t i = 0; i < groups[g].buttons.size(); ++i) {
        widest = std::max(widest, label_width(groups[g].buttons[i]->label, scale) + 2 * pad);
        laid.controls.push_back({g, i, {pad, y, 0, y + control}});
        y += control + gap;
      }
    }
    for (auto& c : laid.controls) c.box.x1 = pad + widest;
    laid.width = widest + 2 * pad;
    laid.height = y - (laid.controls.empty() ? 0 : gap) + pad;
    return laid;
  }

  std::vector<paint::Op> ops(const std::vector<CardGroup>& groups, const Laid& laid,
                             const Palette& palette, std::optional<std::size_t> focus, double scale,
                             float x, float y) override {
    const float s = static_cast<float>(scale);
    std::vector<paint::Op> out;
    out.push_back(paint::RoundRect{{x, y, x + laid.width, y + laid.height},
                                   6 * s,
                                   palette.background,
                                   std::pair{palette.border, 1.0f * s}});
    // Each group's title above its first control.
    std::vector<bool> titled(groups.size(), false);
    for (std::size_t i = 0; i < laid.controls.size(); ++i) {
      const LaidControl& c = laid.controls[i];
      const ta::Button& b = *groups[c.group].buttons[c.index];
      if (!titled[c.group]) {
        titled[c.group] = true;
        paint::Text t;
        t.x = x + c.box.x0;
        t.y = y + c.box.y0 - kTitle * s;
        t.box_height = kTitle * s;
        t.size = 10 * s;
        t.weight = 600;
        t.colour = palette.muted;
        t.text = groups[c.group].label;
        out.push_back(std::move(t));
      }
      const bool focused = focus == i;
      const paint::Box box{x + c.box.x0, y + c.box.y0, x + c.box.x1, y + c.box.y1};
      out.push_back(paint::RoundRect{box, 4 * s, b.checked ? palette.border : palette.control,
                                     focused ? std::optional(std::pair{palette.focus, 2.0f * s})
                                             : std::optional(std::pair{palette.border, 1.0f * s})});
      paint::Text t;
      t.x = (box.x0 + box.x1) / 2;
      t.y = box.y0;
      t.box_height = box.y1 - box.y0;
      t.size = kFont * s;
      t.colour = b.enabled() ? palette.text : palette.muted;
      t.centred = true;
      t.text = b.label;
      out.push_back(std::move(t));
    }
    return out;
  }
};

CardKit* g_kit = nullptr;

}  // namespace

CardKit& card_kit() {
  static PlainKit plain;
  return g_kit ? *g_kit : plain;
}

void use_card_kit(CardKit* kit) { g_kit = kit; }

}  // namespace plv_pptx_mac_helper::overlay
