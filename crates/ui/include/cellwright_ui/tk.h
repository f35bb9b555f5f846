#pragma once
// The window's toolkit layer. Everything the spreadsheet window draws goes through these
// types; the immediate-mode library behind them stays in the sources, so no other module sees
// its headers. The layer adds what that library lacks: its own input queue (pointer, keys,
// text, focus) applied to the library once a frame, an injected clock, side, top and bottom
// panels, per-identifier memory, a theme preference with the system's theme, font families,
// a zoom factor, repaint requests from any thread, and a record of every shape painted, which
// tests read without a screen.

#include <any>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cellwright_ui::tk {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// A rectangle as (left, top, right, bottom) in logical points.
struct Rect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  static Rect from_size(Vec2 min, Vec2 size) {
    return {min.x, min.y, min.x + size.x, min.y + size.y};
  }
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  Vec2 center() const { return {(left + right) / 2, (top + bottom) / 2}; }
  Vec2 min() const { return {left, top}; }
  Vec2 max() const { return {right, bottom}; }
  bool contains(Vec2 p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect expand(float d) const { return {left - d, top - d, right + d, bottom + d}; }
  Rect shrink(float d) const { return expand(-d); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A colour as the toolkit keeps it: red, green, blue, alpha with the alpha premultiplied.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, 255};
  }
  // From a straight (not premultiplied) colour and its alpha.
  static Color straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  static constexpr Color transparent() { return {0, 0, 0, 0}; }
  // The straight colour this premultiplied one stands for: what a renderer that blends
  // straight alpha needs.
  Color unmultiplied() const;
  // Each of the four bytes times `f`, rounded half up and capped at 255.
  Color scaled(float f) const;
  friend bool operator==(const Color&, const Color&) = default;
};

// ---------------------------------------------------------------------------------------------
// Input

enum class Key : std::uint8_t {
  None,
  Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Insert, Delete, Backspace, Space,
  Enter, Escape,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Plus, Minus, Equals,
  Comma, Period, Semicolon, Quote, Backtick,
  // The modifier keys themselves: key tips tell a lone Alt tap from a chord by them.
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, LeftSuper, RightSuper,
  Count
};

struct Modifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class Button : std::uint8_t { Primary, Secondary, Middle };

// Pointer shapes. The header and edge resizers are the same shape as the plain
// horizontal and vertical resizers on this desktop.
enum class Cursor { Arrow, Text, Hand, Move, ResizeColumn, ResizeRow, ResizeNWSE, Crosshair, Cell };

// One input event of the window's own queue: from the window system, from tests or from
// control-channel batches.
struct Event {
  enum class Kind : std::uint8_t { PointerMoved, PointerButton, PointerGone, Scroll, Key, Text, Focus };
  Kind kind = Kind::PointerMoved;
  Vec2 pos;                // PointerMoved, PointerButton; Scroll: the wheel delta in lines
  Button button = Button::Primary;
  bool down = false;       // PointerButton, Key; Focus: the window has input focus
  Key key = Key::None;
  Modifiers mods;
  std::string text;        // Text: UTF-8 characters typed
  bool repeat = false;     // Key: a press the keyboard's auto-repeat made
  // PointerButton: when the window system reported it, on the context's clock (below zero:
  // when a frame takes it in). A window whose frames are slow takes the two presses of a
  // double-click frames apart; they are a double-click by when they came, not by those frames.
  double at_ms = -1;

  static Event moved(Vec2 p) { return {Kind::PointerMoved, p, {}, false, Key::None, {}, {}, false}; }
  static Event press(Vec2 p, Button b = Button::Primary) {
    return {Kind::PointerButton, p, b, true, Key::None, {}, {}, false};
  }
  static Event release(Vec2 p, Button b = Button::Primary) {
    return {Kind::PointerButton, p, b, false, Key::None, {}, {}, false};
  }
  static Event gone() { return {Kind::PointerGone, {}, {}, false, Key::None, {}, {}, false}; }
  static Event scroll(Vec2 delta) { return {Kind::Scroll, delta, {}, false, Key::None, {}, {}, false}; }
  static Event key_down(Key k, Modifiers m = {}) {
    return {Kind::Key, {}, {}, true, k, m, {}, false};
  }
  static Event key_up(Key k, Modifiers m = {}) { return {Kind::Key, {}, {}, false, k, m, {}, false}; }
  static Event typed(std::string t) { return {Kind::Text, {}, {}, false, Key::None, {}, std::move(t), false}; }
  static Event focus(bool on) { return {Kind::Focus, {}, {}, on, Key::None, {}, {}, false}; }
};

// A click at a point: press and release.
std::vector<Event> click_at(Vec2 p, Button b = Button::Primary);
// A key pressed and released.
std::vector<Event> key_tap(Key k, Modifiers m = {});

// ---------------------------------------------------------------------------------------------
// Painting

struct Font {
  std::string family = "ui";
  float size = 13;
  friend bool operator==(const Font&, const Font&) = default;
};

// One painted shape as the record keeps it.
struct Shape {
  enum class Kind : std::uint8_t {
    FillRect, StrokeRect, Polyline, Polygon, FillCircle, StrokeCircle, Bezier, Text, Shadow,
    // A picture stretched over the rectangle (min and max) and tinted by `fill`.
    Picture
  };
  Kind kind = Kind::FillRect;
  std::vector<Vec2> points;  // rectangles: min and max; circles: the centre; text: its min
  Color fill;
  Color stroke;
  float width = 0;    // stroke width; circles: the radius is `radius`
  float radius = 0;   // corner radius or circle radius
  bool closed = false;
  std::string text;
  Font font;
  Rect clip;
  std::string layer;  // the panel or area that painted it
  float angle = 0;    // text: radians, clockwise on screen, about its top-left corner
  // Picture: the texture's name (`Texture::name`); its label is kept in `text`.
  std::uintptr_t texture = 0;
};

// A picture handed to the renderer: its RGBA pixels are uploaded once, with linear filtering,
// and the texture lives as long as this handle. Shapes name it by `name()`; a shape whose
// texture is gone draws nothing.
class Texture {
 public:
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
  std::uintptr_t name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& label() const { return label_; }
  // The decoded size the texture takes: width × height × 4.
  std::size_t bytes() const { return static_cast<std::size_t>(width_) * height_ * 4; }

  struct Registry;

 private:
  friend class Context;
  Texture() = default;
  std::weak_ptr<Registry> registry_;
  std::uintptr_t name_ = 0;
  int width_ = 0, height_ = 0;
  std::string label_;
};

enum class Align : std::uint8_t { LeftTop, LeftCenter, CenterTop, Center, RightCenter, RightTop };

class Context;

// Paints into one layer, clipped, and records each shape.
class Painter {
 public:
  Painter(Context& ctx, void* draw_list, Rect clip, std::string layer);
  // A painter that draws nothing and keeps its shapes in `sink` instead of the frame's record:
  // drawings made for a shape list painted later.
  static Painter into(Context& ctx, std::vector<Shape>* sink, Rect clip);

  Rect clip() const { return clip_; }
  Context& context() const { return *ctx_; }
  Painter with_clip(Rect clip) const;

  void fill_rect(Rect r, float radius, Color c);
  // The fill of a panel's whole rectangle, under everything else drawn there. Recorded like
  // `fill_rect`. Opaque backdrops are painted under every layer at the frame's end, the
  // largest by the renderer's clear instead: a software rasteriser pays for each shaded pixel
  // and a whole-window clear costs next to nothing.
  void backdrop(Rect r, Color c);
  // An outline inside the rectangle's edge.
  void stroke_rect(Rect r, float radius, float width, Color c);
  // An outline outside the rectangle's edge.
  void stroke_rect_outside(Rect r, float radius, float width, Color c);
  void polyline(const std::vector<Vec2>& pts, float width, Color c, bool closed = false);
  void line(Vec2 a, Vec2 b, float width, Color c) { polyline({a, b}, width, c); }
  // Any simple polygon, convex or not.
  void polygon(const std::vector<Vec2>& pts, Color fill);
  void fill_circle(Vec2 c, float radius, Color col);
  void stroke_circle(Vec2 c, float radius, float width, Color col);
  void bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float width, Color c);
  // Text placed by its anchor; returns its rectangle.
  Rect text(Vec2 anchor, Align align, std::string_view text, const Font& font, Color c);
  // Records text that the library draws itself (in fields), without drawing it again.
  void note_text(Vec2 min, std::string_view text, const Font& font, Color c);
  // The soft shadow of a pop-up under the rectangle.
  void shadow(Rect r, float radius, Vec2 offset, float blur, float spread, Color c);
  // Text turned by `angle` radians (clockwise on screen) about its top-left corner `min`.
  void text_rotated(Vec2 min, float angle, std::string_view text, const Font& font, Color c);
  // A picture stretched over the rectangle, its colours multiplied by `tint`.
  void picture(Rect r, const Texture& texture, Color tint = Color::rgb(255, 255, 255));
  // Paints a shape as the record keeps it (clipped to its own clip within this painter's):
  // shape lists built elsewhere, edited, then painted.
  void draw(const Shape& s);
  // The same, the record taking the shape's storage.
  void draw(Shape&& s);

 private:
  void record(Shape s);
  // Text whose top-left corner is known: no measuring.
  void text_at(Vec2 min, std::string_view text, const Font& font, Color c);
  // The lines of a polyline, not recorded.
  void add_polyline(const std::vector<Vec2>& pts, float width, Color c, bool closed);
  Context* ctx_;
  void* list_;
  Rect clip_;
  std::string layer_;
  std::vector<Shape>* sink_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Theme, style and fonts

enum class Theme : std::uint8_t { Light, Dark };
enum class ThemePreference : std::uint8_t { Light, Dark, System };

struct WidgetLook {
  Color bg_fill;       // a button's background
  Color bg_stroke;
  float bg_stroke_width = 0;
  Color fg;            // text and icon
  float fg_width = 1;
};

// The toolkit's look for one theme.
struct Style {
  Color panel_fill;
  Color window_fill;
  Color field_fill;
  Color hyperlink;
  Color selection_bg;
  Color selection_stroke;
  float selection_stroke_width = 1;
  WidgetLook noninteractive;
  WidgetLook inactive;
  WidgetLook hovered;
  WidgetLook active;
  float window_rounding = 6;
  float menu_rounding = 4;
  Color shadow;
  Vec2 shadow_offset{0, 4};
  float shadow_blur = 16;
  float shadow_spread = 0;
  Vec2 item_spacing{8, 4};
  Vec2 button_padding{4, 3};
  float interact_height = 20;
  float text_field_width = 160;
  // The named text styles and the font each uses.
  std::map<std::string, Font> text_styles;

  static Style default_for(Theme t);
};

// The bytes of a font file, mapped read-only, so that a large fallback face costs only the
// pages of the few glyphs and tables ever read from it.
class FontBytes {
 public:
  // The file mapped, if it can be opened and is a regular file of at most `max_size` bytes.
  static std::shared_ptr<const FontBytes> map_file(const std::string& path, std::size_t max_size);
  ~FontBytes();
  FontBytes(const FontBytes&) = delete;
  FontBytes& operator=(const FontBytes&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  FontBytes() = default;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// Font data: the bytes of a font file and the face inside it.
struct FontData {
  std::shared_ptr<const FontBytes> bytes;
  std::uint32_t index = 0;
};

// The toolkit's font set: the font data by name, and each family's ordered list of them. A
// glyph comes from the first face of the list that has it.
struct FontDefinitions {
  std::map<std::string, FontData> data;
  std::map<std::string, std::vector<std::string>> families;
  // The toolkit's own faces and its proportional and monospace families.
  static FontDefinitions builtin();
};

// ---------------------------------------------------------------------------------------------
// Interaction

struct Response {
  Rect rect;
  std::uint32_t id = 0;
  bool hovered = false;
  bool held = false;           // the primary button is down on it
  bool clicked = false;        // primary click (or keyboard activation)
  bool double_clicked = false;
  bool secondary_clicked = false;
  bool drag_started = false;
  bool dragged = false;
  bool drag_stopped = false;
  bool changed = false;        // a field's value changed
  bool has_focus = false;
  bool lost_focus = false;
  std::optional<Vec2> pointer;  // pointer position when known
};

enum class Sense : std::uint8_t { Hover, Click, Drag, ClickAndDrag };

// What the desktop's assistive technology is told about one control of the frame: its role,
// the name it is read out by, and where it is.
struct AccessNode {
  enum class Role : std::uint8_t { Button, ComboBox };
  Role role = Role::Button;
  std::string label;
  Rect rect;
  std::uint32_t id = 0;
};

enum class PanelSide : std::uint8_t { Left, Right, Top, Bottom };

struct PanelFrame {
  Color fill;
  float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
  Color stroke;
  float stroke_width = 0;
  static PanelFrame none(Color fill) { return {fill, 0, 0, 0, 0, {}, 0}; }
  static PanelFrame uniform(Color fill, float margin) {
    return {fill, margin, margin, margin, margin, {}, 0};
  }
};

struct PanelOptions {
  PanelSide side = PanelSide::Right;
  std::string id;
  bool resizable = false;
  bool separator = true;
  float default_size = 200;      // width of a side panel
  float min_size = 0;
  float max_size = 1e9f;
  std::optional<float> exact_size;  // height of a top or bottom panel (else its content's)
  PanelFrame frame;
};

class Ui;

// ---------------------------------------------------------------------------------------------
// The context of one window

// A handle that asks the window for another frame; usable from any thread.
class Repainter {
 public:
  Repainter() = default;
  explicit Repainter(std::shared_ptr<std::function<void()>> wake) : wake_(std::move(wake)) {}
  void request() const {
    if (wake_ && *wake_) (*wake_)();
  }

 private:
  std::shared_ptr<std::function<void()>> wake_;
};

// An RGBA image, rows top first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// What the application asks of its window; the window applies them after the frame.
struct WindowCommand {
  // StartMove hands a drag of the window's own title bar to the window manager.
  enum class Kind : std::uint8_t { Close, CancelClose, Focus, InnerSize, StartMove, Maximize };
  Kind kind = Kind::Close;
  Vec2 size;        // InnerSize, in points
  bool on = false;  // Maximize: maximised (true) or restored
};

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The clock in milliseconds; the wall clock unless a test injects its own.
  void set_clock(std::function<double()> clock);
  double now_ms() const;

  // One frame: input applied, then the caller's drawing, then `end_frame`. Events that would
  // undo a state change made earlier in the same frame (a press and its release) wait for the
  // next frame, so no click is lost.
  void begin_frame(Vec2 screen_size, std::vector<Event> events);
  void end_frame();
  // Events still waiting for a later frame.
  std::size_t pending_events() const;
  std::uint64_t frame_number() const;

  // The whole drawing area of this frame, and what the panels drawn so far have left of it.
  Rect screen_rect() const;
  Rect available_rect() const;

  // Panels take their space from the available area, the first drawn the outermost.
  void panel(const PanelOptions& options, const std::function<void(Ui&)>& body);
  void central_panel(const PanelFrame& frame, const std::function<void(Ui&)>& body);
  // A dialog window: a title bar with a close box over the body, `width` wide and at least
  // `min_height` high, centred on the screen and `lift` points above its centre. Answers false
  // when the close box was clicked this frame.
  struct WindowOptions {
    std::string id;
    std::string title;
    float width = 380;
    float min_height = 0;
    float lift = 40;
    // Whether what lies beside the window (the cells, the ribbon, the sheet tabs) is kept from
    // the pointer while it is open.
    bool modal = true;
  };
  bool window(const WindowOptions& options, const std::function<void(Ui&)>& body);
  // A free area at a fixed position on a layer ("popup", "tooltip", "foreground"). With `clip`
  // nothing of it shows outside that rectangle, as a box that belongs to one panel.
  void area(const std::string& id, Vec2 pos, const std::string& layer, float max_width,
            bool frame, const std::function<void(Ui&)>& body,
            std::optional<Color> frame_fill = std::nullopt,
            std::optional<Rect> clip = std::nullopt);
  // The outer size an area had when last drawn (its frame included), if it was.
  std::optional<Vec2> area_size(const std::string& id, bool frame);
  // A modal layer over the whole window with a dimmed backdrop; the body draws the box.
  void modal(const std::string& id, Color backdrop, float width,
             const std::function<void(Ui&)>& body);
  // A painter on the foreground layer over everything; `layer` names its shapes in the record.
  Painter foreground_painter(std::string layer = "foreground");

  // Input of this frame.
  bool key_pressed(Key k) const;
  bool key_down(Key k) const;
  Modifiers modifiers() const;
  // Removes a press from this frame's input, so later code does not see it.
  bool consume_key(Key k, Modifiers mods = {});
  // Removes every press of the key, with any modifiers, and its key events from this frame's
  // input: the key that ended a field's editing is then not seen again by what is drawn later.
  void swallow_key(Key k);
  std::optional<Vec2> pointer() const;
  bool pointer_down(Button b = Button::Primary) const;
  // Whether this frame took in the primary button's second press of a double-click: within
  // kDoubleClickMs of the first by when each came (`Event::at_ms`), near where it was.
  bool double_clicked() const;
  // The pointer's shape for this frame: the arrow unless something under the pointer asks
  // for another; the window shows the last one asked for when the frame is presented.
  void set_cursor(Cursor c);
  Cursor cursor() const;
  // Where the primary button last went down (none when it never did).
  std::optional<Vec2> press_origin() const;
  // The key and text events applied this frame, in order; code that acts on one may erase it
  // so that later code does not see it.
  std::vector<Event>& frame_events();
  Vec2 scroll_delta() const;
  bool window_focused() const;
  bool any_popup_open() const;
  // Closes every open pop-up (menus included); call inside a frame.
  void close_all_popups();
  bool text_field_focused() const;
  // Takes the keyboard from the widget that holds it (a text field being edited), at the
  // start of the next frame.
  void drop_widget_focus();
  // The same at once, inside a frame before its widgets are drawn: the press that ended the
  // edit goes on to the widget under the pointer in this frame.
  void drop_widget_focus_now();

  // Output of this frame.
  void copy_text(std::string text);
  std::optional<std::string> take_copied_text();
  // Addresses a widget asked to open this frame (a link's click); the owner of the window
  // hands them to the desktop.
  void open_url(std::string url);
  std::vector<std::string> take_opened_urls();
  void set_title(std::string title);
  std::optional<std::string> take_title();
  void request_repaint();
  void request_repaint_after(double ms);
  // Whether a repaint was asked for this frame, and the soonest asked-for delay.
  bool repaint_requested() const;
  std::optional<double> repaint_after() const;
  Repainter repainter() const;
  void set_waker(std::function<void()> wake);
  // Window commands, and captures of the presented frame: asked for in one frame, the image
  // (tagged with the caller's number) comes back among a later frame's results.
  void send_window_command(WindowCommand command);
  std::vector<WindowCommand> take_window_commands();
  void request_capture(std::uint64_t user_data);
  std::vector<std::uint64_t> take_capture_requests();
  void deliver_capture(std::uint64_t user_data, Image image);
  std::vector<std::pair<std::uint64_t, Image>> take_captures();

  // Per-identifier memory that lives until the window closes, and temporary memory of the
  // same kind (cleared by nothing but its owner).
  std::any* memory(const std::string& key);
  void set_memory(const std::string& key, std::any value);
  void forget(const std::string& key);
  template <class T>
  T* get(const std::string& key) {
    std::any* a = memory(key);
    return a ? std::any_cast<T>(a) : nullptr;
  }

  // Theme and style.
  void set_style(Theme t, Style s);
  const Style& style(Theme t) const;
  const Style& style() const { return style(theme()); }
  void set_theme_preference(ThemePreference p);
  ThemePreference theme_preference() const;
  void set_fallback_theme(Theme t);
  // What the window system reports about the desktop's theme (none on this platform unless a
  // host or a test says so).
  void set_system_theme(std::optional<Theme> t);
  std::optional<Theme> system_theme() const;
  Theme theme() const;

  // Device pixels per point of the window; the zoom is this times the interface scale.
  float pixels_per_point() const;
  void set_pixels_per_point(float p);
  // Zoom: logical points per screen pixel.
  float zoom_factor() const;
  void set_zoom_factor(float z);
  bool keyboard_zoom_enabled() const;
  void set_keyboard_zoom(bool on);

  // Fonts: installed before the next frame starts.
  void set_fonts(FontDefinitions defs);
  const FontDefinitions& fonts() const;
  bool has_family(const std::string& family) const;
  Vec2 text_size(std::string_view text, const Font& font);
  // How far the font's baseline lies below the top of a line of its text.
  float ascent(const Font& font);
  // How many times the glyph atlas was built.
  std::size_t atlas_builds() const;
  // Builds the atlases of these fonts for the installed definitions and zoom ahead of the frame
  // that first draws with them, all at once on threads of their own: a first frame otherwise
  // asks for each size in turn, and each costs milliseconds of rasterising. Between frames.
  void prepare_fonts(const std::vector<Font>& fonts);

  // Pictures: the pixels are handed to the renderer, which uploads them before the next
  // presented frame. An image without pixels (or with too few for its size) gives none.
  std::shared_ptr<Texture> upload_texture(Image image, std::string label);
  // The pictures alive now, each with its pixels while the renderer has not taken them yet.
  void each_picture(const std::function<void(std::uintptr_t name, Image* pending)>& fn);

  // The record of this frame's shapes (cleared at each frame's start), and the commands the
  // last frame left for a renderer.
  const std::vector<Shape>& shapes() const;
  // The controls this frame described for assistive technology, in drawing order.
  const std::vector<AccessNode>& access_nodes() const;
  // Those of the last finished frame, for readers that run while a frame is being built.
  const std::vector<AccessNode>& last_frame_access_nodes() const;
  // The colour a renderer clears the window to before the last frame's triangles: that of
  // the largest opaque panel backdrop (white when there is none). That backdrop is then left
  // out of the triangles.
  Color clear_color() const;
  bool recording() const;
  void set_recording(bool on);

  // Internal: the library's state and the renderer's hooks.
  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------------------------
// A layout region inside a panel or area

class Ui {
 public:
  explicit Ui(Context& ctx);

  Context& ctx() { return *ctx_; }
  Painter painter();
  // The region's rectangle and what is left of it at the cursor.
  Rect max_rect() const;
  Rect available() const;
  Vec2 cursor() const;
  float available_width() const;

  // Reserves space at the cursor and senses input on it.
  Response allocate(Vec2 size, Sense sense, std::string_view id_salt = {});
  Response interact(Rect r, std::string_view id_salt, Sense sense);
  void space(float points);
  void set_min_width(float w);

  // Layout: items side by side (wrapping when asked), or from the right end backwards.
  void horizontal(const std::function<void(Ui&)>& body, bool wrap = false, float spacing = -1,
                  bool centered = false);
  void right_to_left(const std::function<void(Ui&)>& body);
  // `spacing` between the items; the style's when negative.
  void vertical(const std::function<void(Ui&)>& body, float spacing = -1);
  // A child region at a rectangle.
  void child_at(Rect r, const std::function<void(Ui&)>& body);

  void push_id(std::string_view id);
  void pop_id();
  std::uint32_t make_id(std::string_view salt) const;
  std::string id_key(std::string_view salt) const;

  // Widgets of the toolkit.
  Response label(std::string_view text, std::optional<Color> color = {},
                 std::optional<Font> font = {}, bool wrap = false, bool italic = false);
  Response strong(std::string_view text);
  Response heading(std::string_view text);
  Response link(std::string_view text);
  Response button(std::string_view text, std::optional<Font> font = {},
                  std::optional<Vec2> min_size = {}, std::optional<Color> fill = {});
  Response small_button(std::string_view text);
  Response selectable(bool selected, std::string_view text);
  // A disabled checkbox ignores clicks and is drawn faded, so it does not look clickable.
  Response checkbox(bool* value, std::string_view text, std::optional<Font> font = {},
                    bool enabled = true);
  // A single-line text field; `hint` shows while it is empty. With `select_on_click` a click
  // that gives it the keyboard selects its whole text, so what is typed next replaces it.
  Response text_field(const std::string& id, std::string* text, float width,
                      std::string_view hint = {}, std::optional<Font> font = {},
                      bool request_focus = false, bool select_on_click = false);
  Response drag_value(const std::string& id, float* value, float min, float max,
                      std::string_view prefix);
  // A radio button: a round mark and its caption.
  Response radio(bool selected, std::string_view text);
  // A text box of one line (`rows` 1) or several; `password` masks its characters.
  Response text_edit(const std::string& id, std::string* text, float width, int rows,
                     bool password, std::string_view hint = {}, bool request_focus = false);
  // A multi-line editor of exactly `size`, in `font` and `color`, on a transparent ground:
  // text typed over a drawing. `reset` forgets its cursor and undo history before it is drawn;
  // `caret_to_end` puts the cursor after the last character in a frame that it has the
  // keyboard (the response's `has_focus`).
  Response text_area(const std::string& id, std::string* text, Vec2 size, const Font& font,
                     Color color, bool request_focus, bool reset, bool caret_to_end = false);
  // A number dragged by `speed` per point or typed, without limits.
  Response drag_number(const std::string& id, double* value, double speed, float width = 90);
  // A straight slider from `min` to `max` with the value shown.
  Response slider(const std::string& id, float* value, float min, float max, float width);
  Response slider_log(const std::string& id, float* value, float min, float max, float width);
  void separator();
  void tooltip(const Response& r, std::string_view text);
  // Tells assistive technology that the control of `r` has this role and name.
  void describe(const Response& r, AccessNode::Role role, std::string_view label);
  // Describes a button of a dialog or a message box by its caption (elsewhere nothing).
  void describe_over_sheet(const Response& r, std::string_view label);
  // A closed combo box: its text, and the list drawn by `body` while open.
  void combo(const std::string& id, std::string_view text, const std::function<void(Ui&)>& body,
             float min_width = 0);
  // A pop-up list anchored under a response, open while `open_id` is the open pop-up.
  void open_popup(const std::string& id);
  bool popup_open(const std::string& id) const;
  bool popup_below(const std::string& id, const Response& anchor, float min_width,
                   const std::function<void(Ui&)>& body);
  void close_popup();
  bool context_menu(const Response& r, const std::string& id, float min_width,
                    const std::function<void(Ui&)>& body);
  Response menu_item(std::string_view text);
  bool menu_button(const std::string& id, std::string_view text,
                   const std::function<void(Ui&)>& body);
  bool submenu(std::string_view text, const std::function<void(Ui&)>& body);
  bool inside_menu() const;
  // True in the first frame of the window being drawn (a dialog that just came up).
  bool window_appearing() const;
  // Whether the pointer is over the window this region draws in and not over something drawn
  // on top of it (a dialog, a drop-down list, a menu); a press held elsewhere or a menu open
  // elsewhere on the screen leaves it so.
  bool window_hovered() const;
  bool collapsing(const std::string& id, std::string_view header,
                  const std::function<void(Ui&)>& body);
  // The area scrolls `reveal` into view when it holds a rectangle after `body` ran: the body
  // may set it to one it has just laid out.
  void scroll_area(const std::string& id, float max_height, bool horizontal,
                   const std::function<void(Ui&)>& body, float scroll_by = 0,
                   const std::optional<Rect>* reveal = nullptr);
  // A vertical list of `count` rows, each `row_height` high, scrolled in at most `max_height`:
  // only the rows in view are laid out and drawn (`body` gets each one's index), so a list of
  // a million rows costs what the visible ones cost.
  void list_rows(const std::string& id, std::size_t count, float row_height, float max_height,
                 const std::function<void(Ui&, std::size_t)>& body);
  // A grid: each item is one cell, `end_row` starts the next row.
  void grid(const std::string& id, int columns, bool striped, const std::function<void(Ui&)>& body);
  void end_row();
  // A frame around content: fill, margin, radius, outline.
  Rect frame(Color fill, float margin, float radius, std::optional<Color> stroke, float min_width,
             float min_height, const std::function<void(Ui&)>& body);

  struct State;
  State& state() { return *state_; }

 private:
  Context* ctx_;
  std::shared_ptr<State> state_;
};

// PNG bytes of an RGBA image (rows top first).
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba);
// The pixels of a PNG, or none when the bytes are no PNG.
std::optional<Image> decode_png(const std::vector<std::uint8_t>& bytes);

}  // namespace cellwright_ui::tk
