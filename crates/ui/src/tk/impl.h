#pragma once
// The toolkit layer's private state: the only place besides the other files of this folder
// that sees the immediate-mode library.

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <set>
#include <unordered_map>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::tk {

inline ImVec2 im(Vec2 v) { return {v.x, v.y}; }
inline Vec2 vec(ImVec2 v) { return {v.x, v.y}; }
inline ImU32 im_color(Color c) {
  const Color s = c.unmultiplied();
  return IM_COL32(s.r, s.g, s.b, s.a);
}
inline ImVec4 im_color4(Color c) {
  const Color s = c.unmultiplied();
  return {s.r / 255.f, s.g / 255.f, s.b / 255.f, s.a / 255.f};
}
inline Rect rect_of(const ImRect& r) { return {r.Min.x, r.Min.y, r.Max.x, r.Max.y}; }
inline ImRect im_rect(Rect r) { return {r.left, r.top, r.right, r.bottom}; }

// A family at one pixel size, as built into the atlas.
struct FontKey {
  std::string family;
  int half_points = 26;  // the size in half points
  friend bool operator<(const FontKey& a, const FontKey& b) {
    return std::tie(a.family, a.half_points) < std::tie(b.family, b.half_points);
  }
};
// A key looked up without copying the family's name.
struct FontKeyRef {
  std::string_view family;
  int half_points = 26;
  // In the order of FontKey's own.
  static bool less(std::string_view af, int ah, std::string_view bf, int bh) {
    const int c = af.compare(bf);
    return c < 0 || (c == 0 && ah < bh);
  }
  friend bool operator<(const FontKey& a, const FontKeyRef& b) {
    return less(a.family, a.half_points, b.family, b.half_points);
  }
  friend bool operator<(const FontKeyRef& a, const FontKey& b) {
    return less(a.family, a.half_points, b.family, b.half_points);
  }
};

struct Context::Impl {
  ImGuiContext* gui = nullptr;
  // Set while a dialog window that came up this frame draws its body, until a text field
  // takes the keyboard focus from it.
  bool focus_first_field = false;
  // A text field that asks for the keyboard focus gets it a frame or two later; keys typed
  // meanwhile (at once after the double-click that opened it) would reach no field, or the
  // grid. So the frame's keys are held from the ask and replayed in the next frame, held again
  // while the field still asks, for at most two frames of asking: a field that never takes the
  // focus cannot keep them, and they then reach the window as keys typed that much later.
  std::vector<Event> held_keys;
  std::uint64_t focus_asked_frame = 0;
  std::uint64_t focus_asked_since = 0;
  void hold_keys_for_focus();
  std::function<double()> clock;
  std::vector<Event> waiting;
  std::uint64_t frame = 0;
  // The frame in which Tab (with or without Shift, not with Ctrl) was last pressed; 0: never.
  std::uint64_t tab_frame = 0;
  double last_frame_ms = -1;
  Vec2 screen{800, 600};
  Rect available;
  bool in_frame = false;
  Cursor cursor = Cursor::Arrow;

  // This frame's input, as our own widgets read it.
  std::vector<std::pair<Key, Modifiers>> pressed;
  std::vector<Event> frame_events;
  Modifiers mods;
  bool keys_down[static_cast<int>(Key::Count)] = {};
  std::optional<Vec2> pointer;
  bool buttons[3] = {};
  // The primary button's last press that may begin a double-click (when it came and where),
  // and whether this frame took in the press that ended one.
  double first_press_ms = -1e300;
  Vec2 first_press_at;
  bool double_click = false;
  Vec2 scroll;
  bool focused = true;

  // Output.
  std::optional<std::string> copied;
  std::vector<std::string> opened_urls;
  std::optional<std::string> title;
  std::vector<WindowCommand> window_commands;
  float pixels_per_point = 1;
  std::vector<std::uint64_t> capture_requests;
  std::vector<std::pair<std::uint64_t, Image>> captures;
  bool repaint = false;
  std::optional<double> repaint_after;
  std::shared_ptr<std::function<void()>> waker = std::make_shared<std::function<void()>>();

  std::unordered_map<std::string, std::any> memory;

  Style styles[2] = {Style::default_for(Theme::Light), Style::default_for(Theme::Dark)};
  ThemePreference preference = ThemePreference::Light;
  Theme fallback = Theme::Light;
  std::optional<Theme> system;
  Theme applied_theme = Theme::Light;
  // A style changed since the library's colours were last set from it.
  bool style_dirty = false;
  float zoom = 1;
  bool keyboard_zoom = true;

  FontDefinitions fonts = FontDefinitions::builtin();
  // Set when the font definitions or the zoom changed: every family and size is then drawn
  // from new faces or at a new pixel size, and is built again when next used.
  bool fonts_dirty = true;
  // The characters past Latin-1 the window has drawn, in the order first seen, and each one's
  // place in that order.
  std::vector<ImWchar> glyphs;
  std::unordered_map<ImWchar, std::size_t> glyph_index;
  // Each family and size has an atlas of its own, built the first time it is asked for, so a
  // new size (a new zoom of the sheet) costs the rasterising of that one size, in the frame
  // that needs it, and never the whole set again. `fonts_gen` counts the changes of the
  // definitions and zoom; an atlas built before one is stale. An atlas holds the first
  // `glyph_count` characters of `glyphs`, and is `missing` one when a text drawn with it had a
  // later one.
  struct KeyAtlas {
    std::unique_ptr<ImFontAtlas> atlas;
    ImFont* font = nullptr;
    // The definitions it was built from: it points into their font data, which it borrows
    // instead of copying once per family and size.
    FontDefinitions defs;
    std::uint64_t fonts_gen = 0;
    std::size_t glyph_count = 0;
    bool missing = false;
    std::uint64_t used_frame = 0;
    KeyAtlas() = default;
    KeyAtlas(const KeyAtlas&) = delete;
    KeyAtlas& operator=(const KeyAtlas&) = delete;
    ~KeyAtlas();
  };
  std::map<FontKey, std::unique_ptr<KeyAtlas>, std::less<>> atlases;
  // The atlas last asked for by family and size: a frame of cells asks for a handful of fonts
  // thousands of times. Forgotten whenever an atlas is built or dropped.
  struct LastAtlas {
    std::string family;
    int half_points = 0;
    KeyAtlas* atlas = nullptr;
  } last_atlas;
  KeyAtlas* find_atlas(std::string_view family, int half_points);
  // Atlases replaced during a frame: its draw lists may still point at their glyphs and
  // textures until the frame is shown, so they live until the next frame starts.
  std::vector<std::unique_ptr<KeyAtlas>> retired;
  std::uint64_t fonts_gen = 1;
  // The texture names the atlases are given: a renderer maps each to a texture of its own.
  std::uintptr_t next_texture = 0;
  std::size_t builds = 0;

  // The pictures handed to the renderer; a texture's handle takes its entry out when dropped.
  std::shared_ptr<Texture::Registry> pictures;

  std::vector<Shape> shapes;
  std::vector<AccessNode> access;
  std::vector<AccessNode> access_before;  // the last finished frame's
  bool drop_focus = false;
  struct Backdrop {
    Rect rect;
    Color color;
  };
  std::vector<Backdrop> backdrops;
  Color clear = Color::rgb(255, 255, 255);
  // The last backdrop and the draw list it lies under, with the list's length then: a fill
  // of the same colour inside it, before anything else was drawn there, changes no pixel.
  struct Bare {
    const void* list = nullptr;
    int vertices = 0;
    Backdrop backdrop;
  };
  Bare bare;
  bool recording = true;

  // The pop-up opened this frame by a request, for `any_popup_open`.
  std::string layer_of_window;

  Theme theme() const {
    switch (preference) {
      case ThemePreference::Light: return Theme::Light;
      case ThemePreference::Dark: return Theme::Dark;
      case ThemePreference::System: return system.value_or(fallback);
    }
    return Theme::Light;
  }

  void note_glyphs(std::string_view text, const Font& font);
  ImFont* font_for(const Font& f);
  // Before a frame: the library's own atlas, the stale atlases the last frame used built
  // again, and the long unused ones dropped.
  void maintain_atlases();
  KeyAtlas& build_key(const FontKey& key);
  // The three steps of a build: the atlas made and given the definitions (on the context's
  // thread), its glyphs rasterised (on any thread: it reads only what it is given) and the
  // atlas named and installed (on the context's thread again).
  struct StartedKey {
    FontKey key;
    std::unique_ptr<KeyAtlas> made;
    ImFontAtlas* atlas = nullptr;
  };
  StartedKey start_key(const FontKey& key);
  static void rasterise(StartedKey& started, const FontDefinitions& defs,
                        const std::vector<ImWchar>& glyphs, float zoom);
  KeyAtlas& finish_key(StartedKey started);
  // The always-present characters and the generation of the definitions brought up to date.
  void settle_fonts();
  // Every atlas whose glyphs the last frame's draw lists may show, with its texture name.
  void each_atlas(const std::function<void(ImFontAtlas&)>& fn);
  void apply_style();
  void apply_input(std::vector<Event> events);
  void note_primary_press(const Event& e);
  // Paints the frame's backdrops under every window, all but those of the clear colour.
  void paint_backdrops();
};

struct Texture::Registry {
  std::mutex lock;
  // By texture name: the pixels until the renderer has uploaded them, then none.
  std::map<std::uintptr_t, std::optional<Image>> live;
};

enum class Flow : std::uint8_t { Vertical, Horizontal, RightToLeft, Grid };

// The arrow keys and Enter in a combo box's open list: the entry they highlight (-1: none
// yet), whether Enter picks it this frame, and what the list's last drawing counted.
struct ListKeys {
  int highlight = -1;
  bool activate = false;
  int next = 0;       // the index the next entry drawn takes
  int count = 0;      // entries the last drawing had
  int selected = -1;  // the entry the last drawing showed as chosen
};

struct Ui::State {
  Rect rect;
  Vec2 cursor;
  Flow flow = Flow::Vertical;
  bool wrap = false;
  bool centered = false;
  float spacing = -1;
  float row_top = 0;
  float row_height = 0;
  bool first = true;
  Vec2 extent;  // the furthest point reached by an item
  std::string id_path;
  std::vector<std::size_t> id_marks;
  ImDrawList* draw_list = nullptr;
  std::string layer;
  Rect clip;
  bool in_menu = false;
  // The keys of the open list of a combo box, shared by every region of its pop-up, and the
  // keys the next pop-up drawn from this region takes.
  std::shared_ptr<ListKeys> list_keys;
  std::shared_ptr<ListKeys> next_list_keys;
  // Grids.
  std::string grid_key;
  int columns = 0;
  int column = 0;
  int row = 0;
  std::vector<float> col_widths;
  std::vector<float> col_seen;
  bool striped = false;
  float min_width = 0;
};

// A region inside `parent` at `r`, sharing its layer and identifiers.
std::shared_ptr<Ui::State> child_state(const Ui::State& parent, Rect r);

// A window over the whole screen, brought to the front, that takes the pointer so nothing
// drawn before it reacts to a press, a hover or the wheel; painted with `fill` when given.
// Answers whether it was pressed this frame.
bool pointer_backdrop(Context& ctx, const std::string& id, std::optional<Color> fill);

// Installs the library's allocator, which leaves lent font data alone, once per process.
void install_allocator();
// Font data the atlas may point at but must not free; `lend` takes the buffers of `defs`,
// `take_back` gives them back.
void lend(const FontDefinitions& defs);
void take_back(const FontDefinitions& defs);

// The "Body" text style of the context's look, the toolkit's default font otherwise.
inline Font body_font(Context& ctx) {
  auto it = ctx.style().text_styles.find("Body");
  return it == ctx.style().text_styles.end() ? Font{} : it->second;
}

// Makes the library draw its own fields in `f` until `pop_font`.
inline void push_font(Context& ctx, const Font& f) {
  ImFont* font = ctx.impl().font_for(f);
  if (font) ImGui::PushFont(font);
  ImGui::SetWindowFontScale(font ? f.size / (font->FontSize * font->Scale) : 1.f);
}
inline void pop_font(Context& ctx, const Font& f) {
  ImFont* font = ctx.impl().font_for(f);
  ImGui::SetWindowFontScale(1.f);
  if (font) ImGui::PopFont();
}

// The GLU tessellator's triangles of a simple polygon.
std::vector<Vec2> triangulate(const std::vector<Vec2>& pts);

// The library edits a text box in a copy of its own and writes that copy back, so a text
// changed from outside while the box is being edited (a value a script sets) would be put
// back. Called before the box with its label, this ends such an edit so that the box reads the
// new text; called after it, the other remembers the text the box left.
void follow_outside_text(Context& ctx, const char* label, const std::string& text);
// Whether the text box LABEL (in the current id scope) holds the keyboard.
bool box_active(const char* label);
// Selects the text of the box LABEL when a Tab or Shift+Tab brought the keyboard to it;
// WAS_ACTIVE: it held the keyboard before this frame's drawing of it.
void select_when_tabbed_in(Context& ctx, const char* label, bool was_active);
void remember_box_text(Context& ctx, const char* label, const std::string& text);

}  // namespace cellwright_ui::tk
