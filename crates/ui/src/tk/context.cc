// The context of one window: the library's state, the input queue applied once a frame, the
// clock, memory, theme, zoom and the font atlas.

#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "tk/impl.h"

namespace cellwright_ui::tk {

// Channels are stored multiplied by alpha, rounded to the nearest step: straight(200, 100, 0, 128)
// gives {100, 50, 0, 128}, as 200 * 128 / 255 is 100.39. Alpha itself is kept as given.
Color Color::straight(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto mul = [a](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::lround(c * (a / 255.0)));
  };
  return {mul(r), mul(g), mul(b), a};
}

// Undoes the multiplication in `straight`, but only to within rounding: 100 at alpha 128 comes
// back as 199, not 200. Zero alpha has no colour to recover and would divide by zero. The cap at
// 255 is for a channel larger than its alpha, such as 200 at alpha 100, which would give 510.
Color Color::unmultiplied() const {
  if (a == 0) return {0, 0, 0, 0};
  if (a == 255) return *this;
  auto div = [this](std::uint8_t c) {
    return static_cast<std::uint8_t>(std::min<long>(255, std::lround(c * 255.0 / a)));
  };
  return {div(r), div(g), div(b), a};
}

// Alpha is scaled along with the colour channels, so the result is still a premultiplied colour,
// only fainter. Halves round up (101 at 0.5 becomes 51), and the clamp keeps a factor above 1 or
// below 0 from wrapping in the byte.
Color Color::scaled(float f) const {
  auto s = [f](std::uint8_t c) {
    const double v = std::floor(c * static_cast<double>(f) + 0.5);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  };
  return {s(r), s(g), s(b), s(a)};
}

// Queued at once, these take three frames to play: `apply_input` stops at a press that follows a
// move, then at a release of a button that has already changed in the frame.
std::vector<Event> click_at(Vec2 p, Button b) {
  return {Event::moved(p), Event::press(p, b), Event::release(p, b)};
}

// Takes two frames, as `apply_input` lets a key change only once in each; the key is therefore
// seen held for one frame.
std::vector<Event> key_tap(Key k, Modifiers m) { return {Event::key_down(k, m), Event::key_up(k, m)}; }

Style Style::default_for(Theme t) {
  Style s;
  const bool dark = t == Theme::Dark;
  s.panel_fill = dark ? Color::rgb(27, 27, 27) : Color::rgb(248, 248, 248);
  s.window_fill = dark ? Color::rgb(27, 27, 27) : Color::rgb(248, 248, 248);
  s.field_fill = dark ? Color::rgb(10, 10, 10) : Color::rgb(255, 255, 255);
  s.hyperlink = dark ? Color::rgb(90, 170, 255) : Color::rgb(0, 155, 255);
  s.selection_bg = dark ? Color::rgb(0, 92, 128) : Color::rgb(144, 209, 255);
  s.selection_stroke = dark ? Color::rgb(192, 222, 255) : Color::rgb(0, 83, 125);
  s.noninteractive = {Color::transparent(), Color::rgb(60, 60, 60), 1,
                      dark ? Color::rgb(140, 140, 140) : Color::rgb(80, 80, 80), 1};
  s.inactive = {dark ? Color::rgb(60, 60, 60) : Color::rgb(230, 230, 230), {}, 0,
                dark ? Color::rgb(180, 180, 180) : Color::rgb(60, 60, 60), 1};
  s.hovered = {dark ? Color::rgb(70, 70, 70) : Color::rgb(220, 220, 220), {}, 1,
               dark ? Color::rgb(240, 240, 240) : Color::rgb(0, 0, 0), 1.5f};
  s.active = {dark ? Color::rgb(55, 55, 55) : Color::rgb(165, 165, 165), {}, 1,
              dark ? Color::rgb(255, 255, 255) : Color::rgb(0, 0, 0), 2};
  s.shadow = Color::straight(0, 0, 0, dark ? 96 : 32);
  // "ui" at 13 points is the key of the default atlas, the one inside the library, so Body and
  // Button text need no atlas of their own.
  s.text_styles = {{"Small", {"ui", 10}}, {"Body", {"ui", 13}}, {"Button", {"ui", 13}},
                   {"Heading", {"ui", 18}}, {"Monospace", {"mono", 12}}};
  return s;
}

FontDefinitions FontDefinitions::builtin() {
  FontDefinitions d;
  // The library's own embedded face stands for the toolkit's built-in faces; it has no
  // bytes of ours.
  d.data["builtin"] = FontData{};
  // `rasterise` turns to "proportional" for a family that is not defined, so this entry also
  // serves the "ui" and "mono" names of the default style.
  d.families["proportional"] = {"builtin"};
  d.families["monospace"] = {"builtin"};
  return d;
}

namespace {

int imgui_key_slot(Key k) { return static_cast<int>(k); }

// Wall time may step backwards when the system clock is set; `begin_frame` guards its frame time
// against that.
double wall_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Context::Context() : impl_(std::make_unique<Impl>()) {
  IMGUI_CHECKVERSION();
  // Must come before CreateContext: the library has to free each block with the partner of the
  // function that allocated it, and the free function installed here is what spares the lent font
  // buffers.
  install_allocator();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  impl_->gui = ImGui::CreateContext();
  ImGui::SetCurrentContext(impl_->gui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Tells the library that the renderer honours the vertex offset of each draw command, so one
  // draw list may hold more than 65536 vertices even with 16-bit indices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // `start_key` copies this builder from the library's atlas into each separate one, so setting it
  // here covers them all.
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  // Enter and keypad Enter share one Key, so nothing reading keys here can tell them apart.
  const std::pair<ImGuiKey, Key> map[] = {
      {ImGuiKey_Tab, Key::Tab},         {ImGuiKey_LeftArrow, Key::Left},
      {ImGuiKey_RightArrow, Key::Right}, {ImGuiKey_UpArrow, Key::Up},
      {ImGuiKey_DownArrow, Key::Down},  {ImGuiKey_PageUp, Key::PageUp},
      {ImGuiKey_PageDown, Key::PageDown}, {ImGuiKey_Home, Key::Home},
      {ImGuiKey_End, Key::End},         {ImGuiKey_Insert, Key::Insert},
      {ImGuiKey_Delete, Key::Delete},   {ImGuiKey_Backspace, Key::Backspace},
      {ImGuiKey_Space, Key::Space},     {ImGuiKey_Enter, Key::Enter},
      {ImGuiKey_Escape, Key::Escape},   {ImGuiKey_KeyPadEnter, Key::Enter},
      {ImGuiKey_A, Key::A},             {ImGuiKey_C, Key::C},
      {ImGuiKey_V, Key::V},             {ImGuiKey_X, Key::X},
      {ImGuiKey_Y, Key::Y},             {ImGuiKey_Z, Key::Z}};
  for (auto [ik, k] : map) io.KeyMap[ik] = imgui_key_slot(k);
  impl_->clock = wall_ms;
  impl_->available = {0, 0, impl_->screen.x, impl_->screen.y};
  impl_->apply_style();
  // A caller's own context is made current again; with none before, this one stays current.
  ImGui::SetCurrentContext(previous ? previous : impl_->gui);
}

Context::~Context() {
  if (impl_->in_frame) {
    ImGui::SetCurrentContext(impl_->gui);
    ImGui::EndFrame();
  }
  // The atlases of their own go first; the default one's font data stays lent until the
  // library's atlas, which holds it, is gone with the library's context.
  impl_->retired.clear();
  // The entry without an atlas of its own is moved out of the map so that it outlives clear() and
  // DestroyContext. As a local it is destroyed when the body ends, and only then does its
  // destructor take the buffers back. Any earlier, the library's free would no longer find them in
  // the lent table and would pass them to std::free.
  std::unique_ptr<Impl::KeyAtlas> in_library;
  for (auto& [key, a] : impl_->atlases)
    if (!a->atlas) in_library = std::move(a);
  impl_->last_atlas.atlas = nullptr;
  impl_->atlases.clear();
  ImGui::DestroyContext(impl_->gui);
}

// Event times (`at_ms`) are compared with this clock for double-clicks, so both must count from
// the same origin.
void Context::set_clock(std::function<double()> clock) { impl_->clock = std::move(clock); }
double Context::now_ms() const { return impl_->clock(); }

// The same bounds as the widgets' own: a second press within 300 ms and 6 points of the first.
void Context::Impl::note_primary_press(const Event& e) {
  constexpr double kDoubleClickMs = 300;
  constexpr float kDoubleClickPoints = 6;
  // A negative event time means the sender gave none, and the clock is read instead.
  const double at = e.at_ms >= 0 ? e.at_ms : clock();
  const float dx = e.pos.x - first_press_at.x, dy = e.pos.y - first_press_at.y;
  // Both bounds are exclusive, and the distance is compared squared to spare a root. Presses at
  // (10, 10) and (13, 14), 250 ms apart, pair up: 9 + 16 = 25 is below 36. At exactly 300 ms they
  // do not.
  if (at - first_press_ms < kDoubleClickMs &&
      dx * dx + dy * dy < kDoubleClickPoints * kDoubleClickPoints) {
    double_click = true;
    first_press_ms = -1e300;  // a third press begins the next double-click
    return;
  }
  // A press too late or too far away becomes the first of a new pair: of presses on one spot at 0,
  // 400 and 600 ms, the last two make the double-click.
  first_press_ms = at;
  first_press_at = e.pos;
}

// Applies events in order until one would blur with what this frame has already taken, then leaves
// it and the rest in `waiting`. Nothing is reordered or skipped past the stopping point, so a
// press cannot overtake the move before it. Must run before NewFrame, which derives clicks and key
// presses from the io state written at the end.
void Context::Impl::apply_input(std::vector<Event> events) {
  ImGuiIO& io = ImGui::GetIO();
  pressed.clear();
  frame_events.clear();
  scroll = {};
  double_click = false;
  std::vector<Event> all = std::move(waiting);
  waiting.clear();
  // Keys held for the field that asked for the focus last frame come before the newer events.
  all.insert(all.begin(), std::make_move_iterator(held_keys.begin()),
             std::make_move_iterator(held_keys.end()));
  held_keys.clear();
  all.insert(all.end(), std::make_move_iterator(events.begin()),
             std::make_move_iterator(events.end()));
  bool key_changed[static_cast<int>(Key::Count)] = {};
  // Button values index this array directly, so they must stay within 0 to 2.
  bool button_changed[3] = {};
  // A key pressed or a wheel turned this frame is seen with the modifiers held with it: a
  // modifier released after it (as some senders order a chord: Ctrl down, A down, Ctrl up,
  // A up) waits for the next frame, or Ctrl+A would be read as a plain A and Ctrl+wheel as a
  // scroll.
  bool key_pressed_here = false;
  bool scrolled_here = false;
  bool moved_after_button = false;
  bool moved = false;
  std::size_t i = 0;
  for (; i < all.size(); ++i) {
    const Event& e = all[i];
    // A break inside the switch leaves only the switch, so this flag ends the loop. It is tested
    // before ++i runs, which leaves `i` on the first event not applied.
    bool stop = false;
    switch (e.kind) {
      case Event::Kind::PointerMoved:
        // A move after a button change this frame would place the press elsewhere.
        if (moved_after_button) {
          stop = true;
          break;
        }
        pointer = e.pos;
        moved = true;
        break;
      case Event::Kind::PointerGone:
        // Only the position is lost: a held button stays held until its release arrives.
        pointer.reset();
        break;
      case Event::Kind::PointerButton: {
        const int b = static_cast<int>(e.button);
        // A press or release after a move waits a frame, so the move is seen with the
        // button as it was.
        if (button_changed[b] || moved) {
          stop = true;
          break;
        }
        button_changed[b] = true;
        moved_after_button = true;
        pointer = e.pos;
        // A click carries the modifiers held with it (Shift-click, Command-click).
        mods = e.mods;
        buttons[b] = e.down;
        if (e.button == Button::Primary && e.down) note_primary_press(e);
        break;
      }
      case Event::Kind::Scroll:
        // A Scroll event carries its distance in `pos`. Several in one frame add up.
        scroll.x += e.pos.x;
        scroll.y += e.pos.y;
        scrolled_here = true;
        break;
      case Event::Kind::Key: {
        const int k = static_cast<int>(e.key);
        // Key 0 and values past the table are dropped for good, not kept waiting; they would
        // otherwise index outside the key arrays.
        if (k <= 0 || k >= static_cast<int>(Key::Count)) break;
        if (key_changed[k] || ((key_pressed_here || scrolled_here) && e.mods != mods)) {
          stop = true;
          break;
        }
        if (e.down) key_pressed_here = true;
        key_changed[k] = true;
        mods = e.mods;
        if (e.down) pressed.emplace_back(e.key, e.mods);
        frame_events.push_back(e);
        keys_down[k] = e.down;
        break;
      }
      case Event::Kind::Text:
        // The text goes to the library's queue and to `frame_events` as well;
        // `hold_keys_for_focus` needs the second copy to replay it.
        io.AddInputCharactersUTF8(e.text.c_str());
        frame_events.push_back(e);
        break;
      case Event::Kind::Focus:
        // Focus events reuse `down` to say whether the window gained or lost the focus.
        focused = e.down;
        break;
    }
    if (stop) break;
  }
  waiting.assign(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(i)),
                 std::make_move_iterator(all.end()));
  // Input may change what the frame shows after the part that shows it was painted (a
  // click's release selects a cell the grid has already drawn), so a frame that took input
  // asks for the next one; waiting events need it anyway. Without this the change would
  // only appear at the host's next idle wake.
  if (i > 0 || !waiting.empty()) repaint = true;
  // The library takes -FLT_MAX as no mouse at all, so nothing is hovered once the pointer has
  // left.
  io.MousePos = pointer ? ImVec2(pointer->x, pointer->y) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = buttons[b];
  io.MouseWheel = scroll.y;
  io.MouseWheelH = scroll.x;
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) io.KeysDown[k] = keys_down[k];
  io.KeyCtrl = mods.ctrl;
  io.KeyShift = mods.shift;
  io.KeyAlt = mods.alt;
  io.KeySuper = mods.super;
}

// Puts this frame's typing back for the next frame, when the field that asked for the focus can
// receive it. The limit is two frames in a row: with requests in frames 10, 11 and 12, the first
// two hold the keys and the third lets them through, so a field that keeps asking cannot block
// typing forever. A frame without a request starts the count again.
void Context::Impl::hold_keys_for_focus() {
  if (focus_asked_frame == 0 || focus_asked_frame + 1 < frame) focus_asked_since = frame;
  focus_asked_frame = frame;
  if (frame - focus_asked_since >= 2) return;
  ImGuiIO& io = ImGui::GetIO();
  auto is_key = [](const Event& e) {
    return e.kind == Event::Kind::Key || e.kind == Event::Kind::Text;
  };
  for (const Event& e : frame_events) {
    if (!is_key(e)) continue;
    held_keys.push_back(e);
    if (e.kind != Event::Kind::Key || !e.down) continue;
    // Seen up until the replay, so the replayed press is a new press to every reader.
    const int k = static_cast<int>(e.key);
    keys_down[k] = false;
    io.KeysDown[k] = false;
    io.KeysDownDuration[k] = -1;
  }
  // The held events leave every place they could be read this frame: this list, `pressed` and the
  // library's character queue. Otherwise a key would act now and again on replay, and a second
  // call in this frame would hold it twice.
  frame_events.erase(std::remove_if(frame_events.begin(), frame_events.end(), is_key),
                     frame_events.end());
  pressed.clear();
  io.InputQueueCharacters.resize(0);
  repaint = true;
}

// The colour of the largest backdrop becomes the clear colour, so it needs no rectangle of its
// own; the first wins a tie, and white stands when there are none. The others go in the background
// list, behind all windows. Must run before Render closes the draw lists.
void Context::Impl::paint_backdrops() {
  clear = Color::rgb(255, 255, 255);
  const Backdrop* largest = nullptr;
  const auto area = [](const Rect& r) { return r.width() * r.height(); };
  for (const Backdrop& b : backdrops)
    if (!largest || area(b.rect) > area(largest->rect)) largest = &b;
  if (largest) clear = largest->color;
  ImDrawList* under = ImGui::GetBackgroundDrawList();
  for (const Backdrop& b : backdrops) {
    if (b.color == clear) continue;
    under->AddRectFilled(ImVec2(b.rect.left, b.rect.top), ImVec2(b.rect.right, b.rect.bottom),
                         im_color(b.color));
  }
}

void Context::begin_frame(Vec2 screen_size, std::vector<Event> events) {
  Impl& m = *impl_;
  ImGui::SetCurrentContext(m.gui);
  // A frame left open by the caller is finished first, as its state is about to be reset.
  if (m.in_frame) end_frame();
  m.screen = screen_size;
  m.repaint = false;
  m.repaint_after.reset();
  m.copied.reset();
  m.shapes.clear();
  // Swapping keeps the last frame's nodes readable through `last_frame_access_nodes` while this
  // frame fills its own list.
  m.access_before.swap(m.access);
  m.access.clear();
  m.backdrops.clear();
  m.bare = {};
  m.cursor = Cursor::Arrow;
  const double now = m.clock();
  ImGuiIO& io = ImGui::GetIO();
  // The first frame has no predecessor and counts as a sixtieth of a second. The library needs a
  // time step above zero, so a clock that stood still or went back gives 0.001 ms.
  const double dt = m.last_frame_ms < 0 ? 1000.0 / 60 : now - m.last_frame_ms;
  io.DeltaTime = static_cast<float>(std::max(dt, 0.001) / 1000.0);
  m.last_frame_ms = now;
  io.DisplaySize = ImVec2(screen_size.x, screen_size.y);
  io.DisplayFramebufferScale = ImVec2(m.zoom, m.zoom);
  // Comes before NewFrame, which needs a built default font, and before `frame` is raised, so an
  // atlas used in the frame just ended still counts as recent.
  m.maintain_atlases();
  // The theme setters raise no flag; comparing with the theme last applied is what picks their
  // changes up.
  if (m.style_dirty || m.theme() != m.applied_theme) m.apply_style();
  m.apply_input(std::move(events));
  ImGui::NewFrame();
  if (m.drop_focus) {
    m.drop_focus = false;
    ImGui::ClearActiveID();
    ImGui::FocusWindow(nullptr);
  }
  m.in_frame = true;
  m.available = {0, 0, screen_size.x, screen_size.y};
  ++m.frame;
  if (ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Tab], false) && !io.KeyCtrl) m.tab_frame = m.frame;
}

void Context::end_frame() {
  Impl& m = *impl_;
  if (!m.in_frame) return;
  ImGui::SetCurrentContext(m.gui);
  m.paint_backdrops();
  ImGui::Render();
  m.in_frame = false;
}

std::size_t Context::pending_events() const { return impl_->waiting.size(); }
std::uint64_t Context::frame_number() const { return impl_->frame; }
Rect Context::screen_rect() const { return {0, 0, impl_->screen.x, impl_->screen.y}; }
Rect Context::available_rect() const { return impl_->available; }

bool Context::key_pressed(Key k) const {
  return std::any_of(impl_->pressed.begin(), impl_->pressed.end(),
                     [k](const auto& p) { return p.first == k; });
}
bool Context::key_down(Key k) const { return impl_->keys_down[static_cast<int>(k)]; }
Modifiers Context::modifiers() const { return impl_->mods; }
// Needs the exact modifiers, unlike `key_pressed`, and removes one press from both `pressed` and
// `frame_events`, so later readers of either miss it. The release event stays, and so does the
// key's state in the library.
bool Context::consume_key(Key k, Modifiers mods) {
  auto& p = impl_->pressed;
  auto it = std::find_if(p.begin(), p.end(),
                         [&](const auto& e) { return e.first == k && e.second == mods; });
  if (it == p.end()) return false;
  p.erase(it);
  auto& ev = impl_->frame_events;
  auto e = std::find_if(ev.begin(), ev.end(), [&](const Event& x) {
    return x.kind == Event::Kind::Key && x.down && x.key == k && x.mods == mods;
  });
  if (e != ev.end()) ev.erase(e);
  return true;
}
// Drops presses and releases of the key alike, whatever the modifiers.
void Context::swallow_key(Key k) {
  auto& p = impl_->pressed;
  p.erase(std::remove_if(p.begin(), p.end(), [&](const auto& e) { return e.first == k; }),
          p.end());
  auto& ev = impl_->frame_events;
  ev.erase(std::remove_if(ev.begin(), ev.end(),
                          [&](const Event& e) { return e.kind == Event::Kind::Key && e.key == k; }),
           ev.end());
}
std::optional<Vec2> Context::pointer() const { return impl_->pointer; }
bool Context::pointer_down(Button b) const { return impl_->buttons[static_cast<int>(b)]; }
bool Context::double_clicked() const { return impl_->double_click; }
void Context::set_cursor(Cursor c) { impl_->cursor = c; }
Cursor Context::cursor() const { return impl_->cursor; }
std::optional<Vec2> Context::press_origin() const {
  const ImGuiIO& io = impl_->gui->IO;
  const ImVec2 p = io.MouseClickedPos[0];
  if (p.x <= -FLT_MAX / 2 || p.y <= -FLT_MAX / 2) return std::nullopt;
  // The library keeps the last press position after the button is up, so it counts only while the
  // button is held or in the frame of its release.
  if (!io.MouseDown[0] && !io.MouseReleased[0]) return std::nullopt;
  return Vec2{p.x, p.y};
}
std::vector<Event>& Context::frame_events() { return impl_->frame_events; }
Vec2 Context::scroll_delta() const { return impl_->scroll; }
bool Context::window_focused() const { return impl_->focused; }
bool Context::any_popup_open() const {
  ImGuiContext& g = *impl_->gui;
  return g.OpenPopupStack.Size > 0;
}
void Context::close_all_popups() {
  ImGuiContext& g = *impl_->gui;
  // Works on the library's current context, not on `g`, so this window's context must be current,
  // as it is between `begin_frame` and `end_frame`.
  if (g.OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
}
bool Context::text_field_focused() const {
  ImGuiContext& g = *impl_->gui;
  // The text state keeps its ID after the field loses the focus, so it counts only while it
  // matches the active widget. The zero test stops two empty IDs from matching.
  return g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
}

// The last copy in a frame wins, and `begin_frame` discards it, so the host must take it before
// the next frame. Titles, links and window commands wait until taken.
void Context::copy_text(std::string text) { impl_->copied = std::move(text); }
void Context::open_url(std::string url) { impl_->opened_urls.push_back(std::move(url)); }
std::vector<std::string> Context::take_opened_urls() { return std::exchange(impl_->opened_urls, {}); }
std::optional<std::string> Context::take_copied_text() {
  auto t = std::move(impl_->copied);
  // A moved-from optional still holds a value, so without the reset the next call would return a
  // hollow string.
  impl_->copied.reset();
  return t;
}
void Context::send_window_command(WindowCommand c) { impl_->window_commands.push_back(c); }
std::vector<WindowCommand> Context::take_window_commands() { return std::exchange(impl_->window_commands, {}); }
void Context::request_capture(std::uint64_t user_data) { impl_->capture_requests.push_back(user_data); }
std::vector<std::uint64_t> Context::take_capture_requests() { return std::exchange(impl_->capture_requests, {}); }
void Context::deliver_capture(std::uint64_t user_data, Image image) {
  impl_->captures.emplace_back(user_data, std::move(image));
}
std::vector<std::pair<std::uint64_t, Image>> Context::take_captures() { return std::exchange(impl_->captures, {}); }
void Context::set_title(std::string title) { impl_->title = std::move(title); }
std::optional<std::string> Context::take_title() {
  auto t = std::move(impl_->title);
  impl_->title.reset();
  return t;
}
void Context::request_repaint() { impl_->repaint = true; }
void Context::request_repaint_after(double ms) {
  auto& r = impl_->repaint_after;
  // The soonest request wins: 500, then 200, then 900 leaves 200. `begin_frame` clears it.
  r = r ? std::min(*r, ms) : ms;
}
bool Context::repaint_requested() const { return impl_->repaint; }
std::optional<double> Context::repaint_after() const { return impl_->repaint_after; }
Repainter Context::repainter() const { return Repainter(impl_->waker); }
void Context::set_waker(std::function<void()> wake) { *impl_->waker = std::move(wake); }

// The pointer reaches into the stored entry: `forget` on the key ends it, and `set_memory` on the
// key replaces the value behind it.
std::any* Context::memory(const std::string& key) {
  auto it = impl_->memory.find(key);
  return it == impl_->memory.end() ? nullptr : &it->second;
}
void Context::set_memory(const std::string& key, std::any value) {
  impl_->memory[key] = std::move(value);
}
void Context::forget(const std::string& key) { impl_->memory.erase(key); }

void Context::set_style(Theme t, Style s) {
  impl_->styles[static_cast<int>(t)] = std::move(s);
  impl_->style_dirty = true;
  // During a frame the change waits for the next `begin_frame`, so one frame is not drawn in two
  // styles. Between frames it is applied at once, with this context current because `apply_style`
  // writes to the current one.
  if (!impl_->in_frame) {
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(impl_->gui);
    impl_->apply_style();
    ImGui::SetCurrentContext(prev);
  }
}
const Style& Context::style(Theme t) const { return impl_->styles[static_cast<int>(t)]; }
void Context::set_theme_preference(ThemePreference p) { impl_->preference = p; }
ThemePreference Context::theme_preference() const { return impl_->preference; }
void Context::set_fallback_theme(Theme t) { impl_->fallback = t; }
void Context::set_system_theme(std::optional<Theme> t) { impl_->system = t; }
std::optional<Theme> Context::system_theme() const { return impl_->system; }
Theme Context::theme() const { return impl_->theme(); }

float Context::pixels_per_point() const { return impl_->pixels_per_point; }
void Context::set_pixels_per_point(float p) { impl_->pixels_per_point = p > 0 ? p : 1; }
float Context::zoom_factor() const { return impl_->zoom; }
void Context::set_zoom_factor(float z) {
  impl_->zoom = std::clamp(z, 0.25f, 8.0f);
  // The atlas is rasterised at the zoomed size, so text stays sharp.
  impl_->fonts_dirty = true;
}
bool Context::keyboard_zoom_enabled() const { return impl_->keyboard_zoom; }
void Context::set_keyboard_zoom(bool on) { impl_->keyboard_zoom = on; }

// Atlases already built keep their own copy of the old definitions, so they stay usable until they
// are rebuilt.
void Context::set_fonts(FontDefinitions defs) {
  impl_->fonts = std::move(defs);
  impl_->fonts_dirty = true;
}
const FontDefinitions& Context::fonts() const { return impl_->fonts; }
bool Context::has_family(const std::string& family) const {
  return impl_->fonts.families.count(family) > 0;
}
std::size_t Context::atlas_builds() const { return impl_->builds; }

const std::vector<Shape>& Context::shapes() const { return impl_->shapes; }
const std::vector<AccessNode>& Context::access_nodes() const { return impl_->access; }
const std::vector<AccessNode>& Context::last_frame_access_nodes() const {
  return impl_->access_before;
}
void Context::drop_widget_focus() { impl_->drop_focus = true; }
// Within a frame the active widget is released at once, but its window keeps the focus; the
// deferred path in `begin_frame` clears both.
void Context::drop_widget_focus_now() {
  if (!impl_->in_frame) {
    impl_->drop_focus = true;
    return;
  }
  ImGui::SetCurrentContext(impl_->gui);
  ImGui::ClearActiveID();
}
Color Context::clear_color() const { return impl_->clear; }
bool Context::recording() const { return impl_->recording; }
void Context::set_recording(bool on) { impl_->recording = on; }

void Context::Impl::apply_style() {
  applied_theme = theme();
  style_dirty = false;
  const Style& s = styles[static_cast<int>(applied_theme)];
  // Starts from a fresh style and replaces the current one whole at the end, so nothing of the
  // previous theme lingers.
  ImGuiStyle st;
  if (applied_theme == Theme::Dark) {
    ImGui::StyleColorsDark(&st);
  } else {
    ImGui::StyleColorsLight(&st);
  }
  st.WindowRounding = s.window_rounding;
  st.PopupRounding = s.menu_rounding;
  st.ChildRounding = 0;
  st.FrameRounding = 3;
  st.WindowBorderSize = 0;
  st.PopupBorderSize = 1;
  st.ItemSpacing = im(s.item_spacing);
  // A framed widget is as tall as its text plus twice this padding, so 13-point text fills
  // `interact_height`: a height of 21 gives a padding of 4. Heights below 13 give none.
  st.FramePadding = ImVec2(s.button_padding.x, std::max(0.f, (s.interact_height - 13) / 2));
  st.WindowPadding = ImVec2(8, 8);
  auto* c = st.Colors;
  c[ImGuiCol_Text] = im_color4(s.noninteractive.fg);
  c[ImGuiCol_WindowBg] = im_color4(s.panel_fill);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = im_color4(s.window_fill);
  c[ImGuiCol_FrameBg] = im_color4(s.field_fill);
  c[ImGuiCol_FrameBgHovered] = im_color4(s.field_fill);
  c[ImGuiCol_FrameBgActive] = im_color4(s.field_fill);
  // An inactive stroke with zero alpha would be invisible, so the noninteractive one is used for
  // borders instead.
  c[ImGuiCol_Border] = im_color4(s.inactive.bg_stroke.a ? s.inactive.bg_stroke : s.noninteractive.bg_stroke);
  c[ImGuiCol_Button] = im_color4(s.inactive.bg_fill);
  c[ImGuiCol_ButtonHovered] = im_color4(s.hovered.bg_fill);
  c[ImGuiCol_ButtonActive] = im_color4(s.active.bg_fill);
  c[ImGuiCol_Header] = im_color4(s.selection_bg);
  c[ImGuiCol_HeaderHovered] = im_color4(s.hovered.bg_fill);
  c[ImGuiCol_HeaderActive] = im_color4(s.active.bg_fill);
  c[ImGuiCol_TextSelectedBg] = im_color4(s.selection_bg);
  c[ImGuiCol_CheckMark] = im_color4(s.selection_stroke);
  c[ImGuiCol_SliderGrab] = im_color4(s.selection_stroke);
  c[ImGuiCol_SliderGrabActive] = im_color4(s.hyperlink);
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100 / 255.f);
  ImGui::GetStyle() = st;
}

}  // namespace cellwright_ui::tk
