// The CPU's drawing of draw lists on its own: shapes built by the immediate-mode library itself,
// drawn over a known background, and the pixels checked against values worked out from the
// geometry and the blend the OpenGL renderer applies.

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "cellwright_ui/tk.h"
#include "tk/soft_raster.h"

namespace cellwright_ui::tk {
namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

class SoftRaster : public ::testing::Test {
 protected:
  static constexpr int kW = 64, kH = 48;
  const ImTextureID kAtlas = reinterpret_cast<ImTextureID>(std::uintptr_t{1});
  const ImTextureID kPicture = reinterpret_cast<ImTextureID>(std::uintptr_t{2});

  void SetUp() override {
    prev_ = ImGui::GetCurrentContext();
    gui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(gui_);
    ImGuiIO& io = ImGui::GetIO();
    font_ = io.Fonts->AddFontDefault();
    unsigned char* px = nullptr;
    io.Fonts->GetTexDataAsRGBA32(&px, &atlas_.width, &atlas_.height);
    atlas_.rgba = px;
    io.Fonts->SetTexID(kAtlas);
    list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    list_->_ResetForNewFrame();
    list_->PushClipRect({0, 0}, {kW, kH});
    list_->PushTextureID(kAtlas);
    // The library's shared data takes its white pixel and line textures from the atlas.
    ImGui::GetDrawListSharedData()->Font = font_;
    ImGui::GetDrawListSharedData()->FontSize = font_->FontSize;
    ImGui::GetDrawListSharedData()->TexUvWhitePixel = io.Fonts->TexUvWhitePixel;
    ImGui::GetDrawListSharedData()->TexUvLines = io.Fonts->TexUvLines;
    ImGui::GetDrawListSharedData()->InitialFlags = ImDrawListFlags_AntiAliasedLines |
                                                   ImDrawListFlags_AntiAliasedLinesUseTex |
                                                   ImDrawListFlags_AntiAliasedFill;
    ImGui::GetDrawListSharedData()->SetCircleTessellationMaxError(0.30f);
    list_->Flags = ImGui::GetDrawListSharedData()->InitialFlags;
  }
  void TearDown() override {
    list_.reset();
    ImGui::DestroyContext(gui_);
    ImGui::SetCurrentContext(prev_);
  }

  // Draws the list over a canvas of `clear`.
  soft::Canvas draw(Color clear) {
    ImDrawData dd;
    ImDrawList* lists[] = {list_.get()};
    dd.Valid = true;
    dd.CmdLists = lists;
    dd.CmdListsCount = 1;
    dd.TotalVtxCount = list_->VtxBuffer.Size;
    dd.TotalIdxCount = list_->IdxBuffer.Size;
    dd.DisplayPos = {0, 0};
    dd.DisplaySize = {kW, kH};
    dd.FramebufferScale = {1, 1};
    soft::Canvas cv;
    cv.reset(kW, kH, clear);
    soft::draw(
        dd,
        [&](ImTextureID id) {
          if (id == kAtlas) return atlas_;
          if (id == kPicture) return picture_;
          return soft::TextureView{};
        },
        cv);
    return cv;
  }
  static Rgb at(const soft::Canvas& cv, int x, int y) {
    const std::uint32_t p = cv.pixels[static_cast<std::size_t>(y) * cv.width + x];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
  }
  static void near(const Rgb& got, const Rgb& want, int slack, const std::string& where) {
    EXPECT_LE(std::abs(got.r - want.r), slack) << where << " r " << got.r << " want " << want.r;
    EXPECT_LE(std::abs(got.g - want.g), slack) << where << " g " << got.g << " want " << want.g;
    EXPECT_LE(std::abs(got.b - want.b), slack) << where << " b " << got.b << " want " << want.b;
  }

  ImGuiContext* prev_ = nullptr;
  ImGuiContext* gui_ = nullptr;
  ImFont* font_ = nullptr;
  soft::TextureView atlas_;
  soft::TextureView picture_;
  std::unique_ptr<ImDrawList> list_;
};

const Color kBlue = Color::rgb(0, 0, 255);
const Color kWhite = Color::rgb(255, 255, 255);

TEST_F(SoftRaster, FilledRectanglesCoverThePixelsWhoseCentresTheyHoldAndBlendByAlpha) {
  // Opaque: exactly the 20 × 10 pixels from (10, 10), nothing around them.
  list_->AddRectFilled({10, 10}, {30, 20}, IM_COL32(200, 40, 60, 255));
  // Half-transparent red over the blue background: src·a + dst·(1 − a) with a = 128/255.
  list_->AddRectFilled({40, 30}, {50, 40}, IM_COL32(255, 0, 0, 128));
  // Over the opaque one: red at 128/255 over (200, 40, 60).
  list_->AddRectFilled({25, 15}, {35, 25}, IM_COL32(255, 0, 0, 128));
  const soft::Canvas cv = draw(kBlue);
  const double a = 128.0 / 255.0;
  auto mix = [a](int s, int d) { return static_cast<int>(std::lround(s * a + d * (1 - a))); };
  struct Case {
    int x, y;
    Rgb want;
  } cases[] = {
      {10, 10, {200, 40, 60}},
      {29, 14, {200, 40, 60}},
      {20, 19, {200, 40, 60}},
      {9, 10, {0, 0, 255}},
      {30, 12, {0, 0, 255}},
      {20, 20, {0, 0, 255}},
      {10, 9, {0, 0, 255}},
      {45, 35, {mix(255, 0), 0, mix(0, 255)}},
      {27, 17, {mix(255, 200), mix(0, 40), mix(0, 60)}},
      {32, 22, {mix(255, 0), 0, mix(0, 255)}},
  };
  for (const Case& c : cases)
    near(at(cv, c.x, c.y), c.want, 1, "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")");
}

TEST_F(SoftRaster, RoundedCornersAndSmoothLinesFollowTheirGeometry) {
  // A rounded rectangle: its middle and edges full, its corner's outside clear, and the pixels
  // on the arc partly covered.
  const float r = 10;
  list_->AddRectFilled({4, 4}, {44, 34}, IM_COL32(0, 0, 0, 255), r);
  const soft::Canvas cv = draw(kWhite);
  for (int y = 4; y < 34; ++y) {
    for (int x = 4; x < 44; ++x) {
      // Distance of the pixel centre from the nearest corner circle's centre, when it lies in
      // a corner square.
      const float cx = x + 0.5f, cy = y + 0.5f;
      const float ox = cx < 4 + r ? 4 + r : cx > 44 - r ? 44 - r : cx;
      const float oy = cy < 4 + r ? 4 + r : cy > 34 - r ? 34 - r : cy;
      const float d = std::hypot(cx - ox, cy - oy);
      const Rgb got = at(cv, x, y);
      const std::string where = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
      if (d < r - 1.5f) {
        near(got, {0, 0, 0}, 2, where);
      } else if (d > r + 1.5f) {
        near(got, {255, 255, 255}, 2, where);
      }
    }
  }
  // Pixels on the arc are grey: the edge is smoothed.
  int grey = 0;
  for (int y = 4; y < 14; ++y) {
    for (int x = 4; x < 14; ++x) {
      const Rgb g = at(cv, x, y);
      grey += g.r > 20 && g.r < 235;
    }
  }
  EXPECT_GE(grey, 5);
}

TEST_F(SoftRaster, ALineOfOnePixelPutsOnePixelOfInkInEachColumn) {
  // Black on white: the ink in a column is 255 less each channel, summed over the rows. A line
  // one pixel thick puts one pixel's worth across its width; a diagonal √2.
  list_->AddLine({4, 10}, {60, 10}, IM_COL32(0, 0, 0, 255), 1.0f);
  list_->AddLine({4, 20}, {30, 46}, IM_COL32(0, 0, 0, 255), 1.0f);
  const soft::Canvas cv = draw(kWhite);
  auto ink = [&](int x, int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) sum += (255 - at(cv, x, y).r) / 255.0;
    return sum;
  };
  for (int x : {8, 20, 40, 55}) EXPECT_NEAR(ink(x, 4, 16), 1.0, 0.2) << "column " << x;
  for (int x : {10, 15, 22}) EXPECT_NEAR(ink(x, 16, 48), std::sqrt(2.0), 0.3) << "column " << x;
  // Far from both lines nothing is drawn.
  near(at(cv, 40, 30), {255, 255, 255}, 0, "away from the lines");
  near(at(cv, 30, 13), {255, 255, 255}, 0, "three rows under the line");
}

TEST_F(SoftRaster, VertexColoursAreInterpolatedAcrossTheShape) {
  // Red on the left, blue on the right: each column the linear mix at its centre.
  list_->AddRectFilledMultiColor({0, 0}, {40, 8}, IM_COL32(255, 0, 0, 255),
                                 IM_COL32(0, 0, 255, 255), IM_COL32(0, 0, 255, 255),
                                 IM_COL32(255, 0, 0, 255));
  const soft::Canvas cv = draw(kWhite);
  for (int x : {0, 7, 19, 20, 33, 39}) {
    const double t = (x + 0.5) / 40.0;
    const int red = static_cast<int>(std::lround(255 * (1 - t)));
    near(at(cv, x, 4), {red, 0, 255 - red}, 2, "column " + std::to_string(x));
  }
}

TEST_F(SoftRaster, GlyphsShowTheAtlasTexelsAndAClipRectangleCutsThem) {
  // The built-in face drawn at its own size: each pixel of a glyph is its atlas texel's
  // coverage of the text colour over the background.
  const ImFontGlyph* g = font_->FindGlyph('H');
  ASSERT_TRUE(g);
  const ImVec2 pos{10, 10};
  list_->AddText(font_, font_->FontSize, pos, IM_COL32(255, 0, 0, 255), "H");
  // The same glyph again, cut by a clip rectangle through its middle.
  const ImVec2 pos2{40, 10};
  const float cut = pos2.x + (g->X0 + g->X1) / 2;
  list_->PushClipRect({0, 0}, {cut, kH});
  list_->AddText(font_, font_->FontSize, pos2, IM_COL32(255, 0, 0, 255), "H");
  list_->PopClipRect();
  const soft::Canvas cv = draw(kWhite);
  int inked = 0, cut_off = 0;
  for (int dy = 0; dy < static_cast<int>(g->Y1 - g->Y0); ++dy) {
    for (int dx = 0; dx < static_cast<int>(g->X1 - g->X0); ++dx) {
      const int tx = static_cast<int>(std::lround(g->U0 * atlas_.width)) + dx;
      const int ty = static_cast<int>(std::lround(g->V0 * atlas_.height)) + dy;
      const int alpha = atlas_.rgba[(static_cast<std::size_t>(ty) * atlas_.width + tx) * 4 + 3];
      const int rest = static_cast<int>(std::lround(255 * (1 - alpha / 255.0)));
      const Rgb want{255, rest, rest};
      const int x = static_cast<int>(pos.x + g->X0) + dx, y = static_cast<int>(pos.y + g->Y0) + dy;
      near(at(cv, x, y), want, 1, "glyph pixel " + std::to_string(dx) + "," + std::to_string(dy));
      inked += alpha > 0;
      const int x2 = static_cast<int>(pos2.x + g->X0) + dx;
      if (x2 < static_cast<int>(cut)) {
        near(at(cv, x2, y), want, 1, "kept half " + std::to_string(dx) + "," + std::to_string(dy));
      } else {
        near(at(cv, x2, y), {255, 255, 255}, 0, "cut half " + std::to_string(dx));
        cut_off += alpha > 0;
      }
    }
  }
  EXPECT_GT(inked, 10);
  EXPECT_GT(cut_off, 2);
}

TEST_F(SoftRaster, ClipRectanglesAreTakenAsTheRendererTakesItsScissor) {
  // The scissor box's corner and size are truncated to whole pixels: from 10.7 with a width
  // of 9.5 the columns 10 to 18 are drawn, and rows likewise.
  list_->PushClipRect({10.7f, 5.2f}, {20.2f, 15.9f});
  list_->AddRectFilled({0, 0}, {kW, kH}, IM_COL32(0, 128, 0, 255));
  list_->PopClipRect();
  const soft::Canvas cv = draw(kWhite);
  int x0 = kW, x1 = -1;
  for (int x = 0; x < kW; ++x)
    if (at(cv, x, 10).g == 128 && at(cv, x, 10).r == 0) x0 = std::min(x0, x), x1 = std::max(x1, x);
  EXPECT_EQ(x0, 10);
  EXPECT_EQ(x1, 18);
  // Rows: the box's bottom edge, counted from the framebuffer's bottom as OpenGL does, is
  // int(48 − 15.9) = 32 and its height int(10.7) = 10: rows 6 to 15 from the top.
  int y0 = kH, y1 = -1;
  for (int y = 0; y < kH; ++y)
    if (at(cv, 12, y).g == 128 && at(cv, 12, y).r == 0) y0 = std::min(y0, y), y1 = std::max(y1, y);
  EXPECT_EQ(y0, 6);
  EXPECT_EQ(y1, 15);
}

TEST_F(SoftRaster, PicturesAreSampledLinearlyWithTheirEdgesClamped) {
  // A black and a white texel stretched over four pixels: the centres fall at a quarter and
  // three quarters between texel centres, and past the edges the edge texels hold.
  const std::uint8_t px[] = {0, 0, 0, 255, 255, 255, 255, 255};
  picture_ = {px, 2, 1};
  list_->PushTextureID(kPicture);
  list_->AddImage(kPicture, {0, 0}, {4, 2});
  list_->PopTextureID();
  const soft::Canvas cv = draw(kBlue);
  const int want[] = {0, 64, 191, 255};
  for (int x = 0; x < 4; ++x)
    near(at(cv, x, 0), {want[x], want[x], want[x]}, 1, "column " + std::to_string(x));
  // A texture the renderer never had samples as opaque black.
  list_->_ResetForNewFrame();
  list_->PushClipRect({0, 0}, {kW, kH});
  list_->PushTextureID(reinterpret_cast<ImTextureID>(std::uintptr_t{99}));
  list_->AddImage(reinterpret_cast<ImTextureID>(std::uintptr_t{99}), {0, 0}, {4, 4});
  near(at(draw(kBlue), 1, 1), {0, 0, 0}, 0, "missing texture");
}

TEST_F(SoftRaster, ALineThatDoublesBackStaysFullWidthNextToTheTurn) {
  // A scatter line whose X values go 1, 3, 2 folds back over itself; spikes turn almost all
  // the way round; a thin closed triangle turns sharply at its tip. Each segment next to the
  // sharp turn keeps its ink across its width: pixels on and beside its middle are solid. And
  // the turn is cut flat: no miter reaches far past the point.
  struct Case {
    const char* name;
    std::vector<Vec2> pts;
    bool closed;
    std::size_t turn;  // the index of the sharp turn
  } cases[] = {
      {"fold back", {{6, 40}, {54, 8}, {30, 24}}, false, 1},
      {"spike", {{4, 30}, {30, 30}, {58, 33}, {30, 36}, {4, 36}}, false, 2},
      {"sharper spike", {{4, 20}, {58, 21}, {4, 22}}, false, 1},
      {"closed sliver", {{58, 24}, {6, 18}, {6, 30}}, true, 0},
  };
  const float w = 4;
  Context ctx;
  for (const Case& c : cases) {
    list_->_ResetForNewFrame();
    list_->PushClipRect({0, 0}, {kW, kH});
    list_->PushTextureID(kAtlas);
    Painter(ctx, list_.get(), {0, 0, kW, kH}, "lines").polyline(c.pts, w, Color::rgb(0, 0, 0),
                                                                c.closed);
    const soft::Canvas cv = draw(kWhite);
    const std::size_t n = c.pts.size();
    const Vec2 tip = c.pts[c.turn];
    auto toward = [&](std::size_t other) {
      const Vec2 far = c.pts[other];
      const float len = std::hypot(far.x - tip.x, far.y - tip.y);
      return Vec2{(far.x - tip.x) / len, (far.y - tip.y) / len};
    };
    const Vec2 a = toward((c.turn + n - 1) % n), b = toward((c.turn + 1) % n);
    const float bl = std::hypot(a.x + b.x, a.y + b.y);
    const Vec2 out = bl > 1e-3f ? Vec2{-(a.x + b.x) / bl, -(a.y + b.y) / bl} : Vec2{-a.x, -a.y};
    const Rgb past = at(cv, static_cast<int>(tip.x + out.x * w), static_cast<int>(tip.y + out.y * w));
    EXPECT_GE(past.r, 200) << c.name << ": a line's width past the turn";
    for (const std::size_t other : {(c.turn + n - 1) % n, (c.turn + 1) % n}) {
      const Vec2 d = toward(other), nrm{-d.y, d.x};
      for (float along = 2; along <= 14; along += 1) {
        for (float across : {-1.0f, 0.0f, 1.0f}) {
          const float x = tip.x + d.x * along + nrm.x * across;
          const float y = tip.y + d.y * along + nrm.y * across;
          const Rgb got = at(cv, static_cast<int>(x), static_cast<int>(y));
          EXPECT_LE(got.r, 40) << c.name << ": toward point " << other << ", " << along
                               << " along and " << across << " across";
        }
      }
    }
  }
}

TEST_F(SoftRaster, StraightAndGentlyBendingLinesAreTheLibrarysOwnPolyline) {
  // Only sharp turns are drawn another way: every other line is the library's polyline, vertex
  // for vertex, thin or thick, open or closed, with repeated points or without.
  struct Case {
    std::vector<Vec2> pts;
    float width;
    bool closed;
  } cases[] = {
      {{{4, 4}, {60, 4}}, 1, false},
      {{{4, 40}, {20, 30}, {36, 34}, {52, 10}}, 2.5f, false},
      {{{4, 40}, {20, 30}, {20, 30}, {36, 34}}, 3, false},
      {{{10, 10}, {50, 10}, {50, 40}, {10, 40}}, 2, true},
      {{{8, 8}, {30, 40}, {52, 8}}, 6, false},  // a turn of about 110 degrees: a short miter
  };
  Context ctx;
  for (const Case& c : cases) {
    list_->_ResetForNewFrame();
    list_->PushClipRect({0, 0}, {kW, kH});
    list_->PushTextureID(kAtlas);
    std::vector<ImVec2> im_pts;
    for (Vec2 v : c.pts) im_pts.push_back({v.x, v.y});
    list_->AddPolyline(im_pts.data(), static_cast<int>(im_pts.size()), IM_COL32(0, 0, 0, 255),
                       c.closed ? ImDrawFlags_Closed : ImDrawFlags_None, c.width);
    std::vector<ImDrawVert> want(list_->VtxBuffer.begin(), list_->VtxBuffer.end());
    list_->_ResetForNewFrame();
    list_->PushClipRect({0, 0}, {kW, kH});
    list_->PushTextureID(kAtlas);
    Painter(ctx, list_.get(), {0, 0, kW, kH}, "lines").polyline(c.pts, c.width,
                                                                Color::rgb(0, 0, 0), c.closed);
    ASSERT_EQ(list_->VtxBuffer.Size, static_cast<int>(want.size())) << c.pts.size() << " points";
    for (std::size_t i = 0; i < want.size(); ++i) {
      const ImDrawVert& got = list_->VtxBuffer[static_cast<int>(i)];
      EXPECT_EQ(got.pos.x, want[i].pos.x) << "vertex " << i;
      EXPECT_EQ(got.pos.y, want[i].pos.y) << "vertex " << i;
      EXPECT_EQ(got.col, want[i].col) << "vertex " << i;
    }
  }
}

}  // namespace
}  // namespace cellwright_ui::tk
