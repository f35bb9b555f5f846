#pragma once
// The frame's draw lists drawn on the CPU, the way the OpenGL renderer draws them: the same
// triangles over the clear colour, each command cut to its clip rectangle as the renderer's
// scissor cuts it, vertex colours interpolated and multiplied by the bilinear texture sample,
// and blended source-alpha over what lies below. A window whose OpenGL context is still being
// made shows its first frames this way.

#include <cstdint>
#include <functional>
#include <vector>

#include <imgui.h>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::tk::soft {

// A texture's pixels as RGBA rows, top first, borrowed for one draw; no pixels samples as
// opaque black, as OpenGL samples a texture that was never made.
struct TextureView {
  const std::uint8_t* rgba = nullptr;
  int width = 0;
  int height = 0;
};

// A picture in the layout of a 24-bit TrueColor X visual: 0x00RRGGBB per pixel, rows top
// first.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  void reset(int w, int h, Color clear);
  // As RGBA rows, opaque, the way a screenshot of the window gives it.
  Image to_image() const;
};

using TextureLookup = std::function<TextureView(ImTextureID)>;

// Draws every command of `data` over the canvas; the canvas is the framebuffer, sized
// DisplaySize × FramebufferScale.
void draw(const ImDrawData& data, const TextureLookup& texture_of, Canvas& canvas);

}  // namespace cellwright_ui::tk::soft
