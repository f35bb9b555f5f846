#pragma once
// The window's vector icons: 121 numbered drawings on a 16 × 16 grid, scaled into any square
// and drawn in the caller's colour.

#include <optional>
#include <string_view>
#include <vector>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::icons {

inline constexpr int kCount = 121;

// The pen: draws in grid units from the icon square's top-left corner.
class G {
 public:
  G(tk::Painter& p, tk::Vec2 origin, float unit) : p_(&p), origin_(origin), unit_(unit) {}
  tk::Vec2 at(float x, float y) const { return {origin_.x + x * unit_, origin_.y + y * unit_}; }
  float unit() const { return unit_; }
  void line(std::initializer_list<tk::Vec2> pts, tk::Color c, float width = 1.15f);
  void poly(std::initializer_list<tk::Vec2> pts, tk::Color c);
  void poly(const std::vector<tk::Vec2>& pts, tk::Color c);
  void rect(std::optional<tk::Color> fill, std::optional<tk::Color> outline, float x, float y,
            float w, float h);
  void text(std::string_view text, tk::Color c, bool bold, bool italic, float x, float y,
            float size);
  void dot(float x, float y, float r, tk::Color c);
  void ring(float x, float y, float r, tk::Color c, float width = 1);
  void curve(tk::Vec2 a, tk::Vec2 b, tk::Vec2 c, tk::Vec2 d, tk::Color col, float width);
  tk::Painter& painter() { return *p_; }

 private:
  tk::Painter* p_;
  tk::Vec2 origin_;
  float unit_;
};

// Draws icon `icon` in the largest square centred in `rect`; numbers past 120 draw nothing.
void paint(tk::Painter& painter, tk::Rect rect, int icon, tk::Color color);
// The icon of one of the thirty names, matched whole and ignoring ASCII case.
std::optional<int> from_name(std::string_view name);

}  // namespace cellwright_ui::icons
