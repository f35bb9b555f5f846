// Layout regions, panels and the toolkit's widgets. The layout is our own (a cursor in a
// rectangle, vertical, in rows or from the right); the library senses the input on each
// item and draws its own fields, check boxes, pop-ups and scroll areas where we place them.

#include <algorithm>
#include <cmath>

#include "tk/impl.h"

// The string helpers build on the library header that impl.h brings.
#include <imgui_stdlib.h>

namespace cellwright_ui::tk {

namespace {

Vec2 spacing_of(Context& ctx) { return ctx.style().item_spacing; }

// The cursor and the extent both start at the top left corner, so a region whose body places
// nothing measures zero. The clip starts as the layout rectangle; panels and areas set a wider one
// afterwards, because their frame's margin lies outside it.
std::shared_ptr<Ui::State> make_state(Rect r, ImDrawList* dl, std::string layer, std::string id) {
  auto s = std::make_shared<Ui::State>();
  s->rect = r;
  s->cursor = r.min();
  s->row_top = r.top;
  s->extent = r.min();
  s->draw_list = dl;
  s->layer = std::move(layer);
  s->clip = r;
  s->id_path = std::move(id);
  return s;
}

ImGuiWindow* current_window() { return ImGui::GetCurrentWindow(); }

// Items are placed without the library's own cursor, so the window's furthest reach has to be
// raised by hand for its content size to include them.
void note_extent(Rect r) {
  ImGuiWindow* w = current_window();
  if (!w) return;
  w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, r.right);
  w->DC.CursorMaxPos.y = std::max(w->DC.CursorMaxPos.y, r.bottom);
}

// Runs `body` in a new region of the current library window.
void run_region(Context& ctx, std::shared_ptr<Ui::State> st, const std::function<void(Ui&)>& body,
                Vec2* used = nullptr) {
  Ui ui(ctx);
  // The state is copied, so `body` moves the copy's cursor and extent while `st` keeps its
  // starting values. The size used is the copy's extent less the corner of `st`: a left of 10 and
  // an extent of 110 give 100.
  ui.state() = *st;
  body(ui);
  if (used) *used = {ui.state().extent.x - st->rect.left, ui.state().extent.y - st->rect.top};
}

// Panels are placed anew each frame, so nothing about them is saved or moved by hand. A click in
// one must not raise it, or it would cover the areas and pop-ups above.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
    ImGuiWindowFlags_NoNavFocus;

}  // namespace

// The new region has an empty state; whoever makes it must fill or replace that state before
// anything is placed in it.
Ui::Ui(Context& ctx) : ctx_(&ctx), state_(std::make_shared<State>()) {}

Painter Ui::painter() { return Painter(*ctx_, state_->draw_list, state_->clip, state_->layer); }

Rect Ui::max_rect() const { return state_->rect; }
Rect Ui::available() const {
  const State& s = *state_;
  switch (s.flow) {
    case Flow::RightToLeft:
      // Items fill this flow from the right, so what is free ends at the cursor and begins at the
      // rectangle's left edge.
      return {s.rect.left, s.rect.top, s.cursor.x, s.rect.bottom};
    case Flow::Horizontal:
      return {s.cursor.x, s.rect.top, s.rect.right, s.rect.bottom};
    case Flow::Grid: {
      // The next cell: right of the columns already filled in this row, at their widths of
      // last frame.
      const Vec2 sp = s.spacing >= 0 ? Vec2{s.spacing, s.spacing} : spacing_of(*ctx_);
      float x = s.rect.left;
      for (int c = 0; c < s.column; ++c) {
        x += (c < static_cast<int>(s.col_widths.size()) ? s.col_widths[c] : 0.f) + sp.x;
      }
      return {x, s.row_top, s.rect.right, s.rect.bottom};
    }
    default:
      return {s.cursor.x, s.cursor.y, s.rect.right, s.rect.bottom};
  }
}
Vec2 Ui::cursor() const { return state_->cursor; }
float Ui::available_width() const { return std::max(0.f, available().width()); }
void Ui::set_min_width(float w) { state_->min_width = w; }

// The path's length before the push is remembered, not the id, so an id that itself contains a
// slash is still taken off whole.
void Ui::push_id(std::string_view id) {
  state_->id_marks.push_back(state_->id_path.size());
  state_->id_path += "/";
  state_->id_path += id;
}
void Ui::pop_id() {
  // A pop without a push is ignored.
  if (state_->id_marks.empty()) return;
  state_->id_path.resize(state_->id_marks.back());
  state_->id_marks.pop_back();
}
std::string Ui::id_key(std::string_view salt) const {
  std::string k = state_->id_path;
  k += "/";
  k += salt;
  return k;
}
// The id hashes the region's own path and the salt, not the library's id stack, so pushing ids on
// the library does not tell two items apart here; push_id() does.
std::uint32_t Ui::make_id(std::string_view salt) const {
  const std::string k = id_key(salt);
  return ImHashStr(k.c_str(), k.size());
}

// Places one item by the region's flow, moves the cursor past it and grows the extent, from which
// the enclosing row, column, panel or area later takes its size. The input is sensed last, on the
// final rectangle.
Response Ui::allocate(Vec2 size, Sense sense, std::string_view id_salt) {
  State& s = *state_;
  // A negative spacing means the style's; zero is a real value that packs the items tightly. A set
  // spacing holds for both axes.
  const Vec2 sp = s.spacing >= 0 ? Vec2{s.spacing, s.spacing} : spacing_of(*ctx_);
  Rect r;
  switch (s.flow) {
    case Flow::Vertical:
      r = Rect::from_size(s.cursor, size);
      // In this flow the gap is added after the item, so the cursor already stands at the next
      // one. The extent stops at the item's bottom, which keeps the last gap out of the measured
      // height.
      s.cursor.y = r.bottom + sp.y;
      break;
    case Flow::Horizontal: {
      float x = s.first ? s.cursor.x : s.cursor.x + sp.x;
      // With the right edge at 200, the cursor at 150 and a gap of 8, an item 60 wide would end at
      // 218 and so starts a new line. The first item does not wrap, however wide it is.
      if (s.wrap && !s.first && x + size.x > s.rect.right) {
        s.row_top += s.row_height + sp.y;
        s.row_height = 0;
        x = s.rect.left;
      }
      // A centred item takes its place from the whole rectangle's height, so the caller must have
      // set a sensible bottom.
      const float y = s.centered ? s.rect.top + (s.rect.height() - size.y) / 2 : s.row_top;
      r = Rect::from_size({x, y}, size);
      s.cursor.x = r.right;
      s.cursor.y = s.row_top;
      s.row_height = std::max(s.row_height, size.y);
      break;
    }
    case Flow::RightToLeft: {
      // From a right edge of 300, a first item 40 wide lands at 260; with a gap of 8, the next, 50
      // wide, lands at 202.
      const float x = (s.first ? s.cursor.x : s.cursor.x - sp.x) - size.x;
      const float y = s.rect.top + (s.rect.height() - size.y) / 2;
      r = Rect::from_size({x, y}, size);
      s.cursor.x = r.left;
      break;
    }
    case Flow::Grid: {
      auto width_of = [&](int c) {
        return c < static_cast<int>(s.col_widths.size()) ? s.col_widths[c] : 0.f;
      };
      // With columns 50 and 30 wide and a gap of 8, the third cell starts 96 from the left. A
      // column without a known width counts as zero.
      float x = s.rect.left;
      for (int c = 0; c < s.column; ++c) x += width_of(c) + sp.x;
      r = Rect::from_size({x, s.row_top}, size);
      // The widest item of each column is gathered apart from the widths used for placing, so the
      // cells of one frame all line up by the same widths.
      if (static_cast<int>(s.col_seen.size()) <= s.column) s.col_seen.resize(s.column + 1, 0);
      s.col_seen[s.column] = std::max(s.col_seen[s.column], size.x);
      s.row_height = std::max(s.row_height, size.y);
      ++s.column;
      break;
    }
  }
  s.first = false;
  s.extent.x = std::max(s.extent.x, r.right);
  s.extent.y = std::max(s.extent.y, r.bottom);
  note_extent(r);
  return interact(r, id_salt.empty() ? std::string_view("#auto") : id_salt, sense);
}

Response Ui::interact(Rect r, std::string_view id_salt, Sense sense) {
  Response resp;
  resp.rect = r;
  resp.pointer = ctx_->pointer();
  // Automatic ids follow the item's place, as the library's own do.
  std::string salt(id_salt);
  // The place is counted in eighths of a point: a left of 10.5 gives 84. An item that moves gets
  // another id and loses its press or drag, so anything that moves while held needs a salt of its
  // own.
  if (salt == "#auto") {
    salt += std::to_string(static_cast<int>(r.left * 8)) + "," +
            std::to_string(static_cast<int>(r.top * 8));
  }
  const ImGuiID id = make_id(salt);
  resp.id = id;
  const ImRect bb = im_rect(r);
  // The library forgets an active item that is not kept alive each frame, so without this a
  // press held on our own areas (a drag over the grid) would end on the frame after it began.
  ImGui::KeepAliveID(id);
  // For an item the library clips away, the response has only its rectangle, pointer and id; the
  // flags keep their defaults.
  if (!ImGui::ItemAdd(bb, id)) return resp;
  // Hover items skip the button logic. Rows and columns are allocated this way after their
  // children, over the same ground, and so do not compete with them for the press.
  if (sense == Sense::Hover) {
    resp.hovered = ImGui::IsItemHovered();
    return resp;
  }
  bool hovered = false, held = false;
  const bool pressed =
      ImGui::ButtonBehavior(bb, id, &hovered, &held,
                            static_cast<int>(ImGuiButtonFlags_PressedOnClickRelease) |
                                static_cast<int>(ImGuiButtonFlags_MouseButtonLeft));
  resp.hovered = hovered;
  resp.held = held;
  ImGuiIO& io = ImGui::GetIO();
  // A response lasts one frame, so whether a drag was under way is kept in the context's memory.
  // That is how the first frame of a drag and the frame of its release are told from those
  // between.
  const std::string drag_key = id_key(salt) + "#dragging";
  bool* was_dragging = ctx_->get<bool>(drag_key);
  // Copied out now, before the memory is written or forgotten below.
  const bool dragging_before = was_dragging && *was_dragging;
  if (sense == Sense::Drag || sense == Sense::ClickAndDrag) {
    if (held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
      resp.dragged = true;
      if (!dragging_before) resp.drag_started = true;
      ctx_->set_memory(drag_key, true);
    } else if (dragging_before && !held) {
      resp.drag_stopped = true;
      ctx_->forget(drag_key);
    }
  }
  // Releasing the button over the item counts as a press for the library even after a drag; the
  // earlier state keeps that release from also being a click.
  resp.clicked = pressed && !dragging_before && !resp.dragged && sense != Sense::Drag;
  resp.double_clicked = hovered && ctx_->double_clicked();
  // The button logic above listens to the left button only, so the right one is read from the
  // mouse state directly.
  resp.secondary_clicked =
      ImGui::IsMouseHoveringRect(bb.Min, bb.Max) && io.MouseClicked[1] && ImGui::IsWindowHovered();
  return resp;
}

// Only the cursor moves, not the extent, so space after the last item adds nothing to the region's
// measured size. The usual gap between items still comes on top. A grid ignores it, since its
// cells are placed by column and not by the cursor.
void Ui::space(float points) {
  State& s = *state_;
  switch (s.flow) {
    case Flow::Vertical:
      s.cursor.y += points;
      break;
    case Flow::Horizontal:
      s.cursor.x += points;
      break;
    case Flow::RightToLeft:
      s.cursor.x -= points;
      break;
    case Flow::Grid:
      break;
  }
}

// The child shares the parent's id path, so the same explicit salt used in both gives one id;
// push_id() keeps them apart. Flow, spacing and minimum width are not handed down.
std::shared_ptr<Ui::State> child_state(const Ui::State& parent, Rect r) {
  auto c = std::make_shared<Ui::State>();
  c->rect = r;
  c->cursor = r.min();
  c->row_top = r.top;
  c->extent = r.min();
  c->id_path = parent.id_path;
  c->draw_list = parent.draw_list;
  c->layer = parent.layer;
  c->clip = parent.clip;
  c->in_menu = parent.in_menu;
  c->list_keys = parent.list_keys;
  return c;
}

void Ui::horizontal(const std::function<void(Ui&)>& body, bool wrap, float spacing, bool centered) {
  const Rect avail = available();
  Rect r{avail.left, avail.top, state_->rect.right, avail.bottom};
  // To the right of the cursor lie the items already placed in this flow, so the row may use only
  // what is left of it.
  if (state_->flow == Flow::RightToLeft) r = avail;
  if (state_->flow == Flow::Grid)
    r = {avail.left, state_->row_top, state_->rect.right, avail.bottom};
  auto c = child_state(*state_, r);
  c->flow = Flow::Horizontal;
  c->wrap = wrap;
  c->spacing = spacing;
  c->centered = centered;
  Ui child(*ctx_);
  child.state_ = c;
  // A centred row needs its height: the one it had last frame.
  const std::string hkey = id_key("#row") + std::to_string(static_cast<int>(r.top));
  if (centered && state_->flow == Flow::Vertical) {
    float* last = ctx_->get<float>(hkey);
    c->rect.bottom = c->rect.top + (last ? *last : 0);
  }
  body(child);
  // The row height is counted beside the extent because a centred row has no height on its first
  // frame: an item 20 high then hangs from 10 above the top to 10 below it. The extent alone would
  // say 10, the row height says 20, and the next frame is placed right.
  float h = std::max(c->extent.y, c->row_top + c->row_height) - r.top;
  if (centered) {
    float* last = ctx_->get<float>(hkey);
    if (state_->flow == Flow::Vertical) {
      h = std::max(h, 0.f);
      if (!last || *last != h) ctx_->set_memory(hkey, h);
      if (last) h = std::max(h, *last);
    } else {
      // In any other flow a centred row fills the height it was offered, so there is nothing to
      // remember.
      h = r.height();
    }
  }
  const float w = (state_->flow == Flow::Grid || state_->flow == Flow::RightToLeft)
                      ? c->extent.x - r.left
                      : std::max(c->extent.x - r.left, 0.f);
  // The row is one item of its parent, placed where it started.
  allocate({std::max(w, 0.f), std::max(h, 0.f)}, Sense::Hover, "#row");
}

void Ui::right_to_left(const std::function<void(Ui&)>& body) {
  const Rect avail = available();
  auto c = child_state(*state_, avail);
  c->flow = Flow::RightToLeft;
  c->cursor = {avail.right, avail.top};
  // Below other items the region is one row, as tall as its tallest item was last frame, so
  // its items centre in that row and not in all the height left.
  const bool in_row = state_->flow == Flow::Horizontal || state_->flow == Flow::RightToLeft;
  const std::string hkey = id_key("#rtl-height");
  if (!in_row) {
    const float* last = ctx_->get<float>(hkey);
    c->rect.bottom = c->rect.top + (last ? *last : ctx_->style().interact_height);
  }
  Ui child(*ctx_);
  child.state_ = c;
  body(child);
  // The region takes the rest of the row.
  if (in_row) {
    // The parent's cursor goes to the far end, which leaves no room after this region in a
    // horizontal row: it should be the row's last item.
    state_->cursor.x = state_->flow == Flow::Horizontal ? avail.right : avail.left;
  } else {
    // An item of height H centred in a row of height R ends at (R + H) / 2 below its top.
    const float row = c->rect.height();
    // With R = 24 and H = 30 the item ends 27 below the top, and 2 · 27 − 24 gives back 30. An
    // empty region comes out negative and is held at zero.
    const float h = std::max(0.f, 2 * (c->extent.y - avail.top) - row);
    // The items were centred in the old height, so another frame is needed to place them; once
    // both heights agree, no more are asked for.
    if (h != row) {
      ctx_->set_memory(hkey, h);
      ctx_->request_repaint();
    }
    allocate({avail.width(), h}, Sense::Hover, "#rtl");
  }
}

void Ui::vertical(const std::function<void(Ui&)>& body, float spacing) {
  const Rect avail = available();
  auto c =
      child_state(*state_, {avail.left, state_->flow == Flow::Grid ? state_->row_top : avail.top,
                            state_->rect.right, avail.bottom});
  c->spacing = spacing;
  Ui child(*ctx_);
  child.state_ = c;
  body(child);
  // The column becomes one item of the parent, as large as what its body placed and not as the
  // room it was offered.
  allocate({std::max(0.f, c->extent.x - c->rect.left), std::max(0.f, c->extent.y - c->rect.top)},
           Sense::Hover, "#col");
}

// Nothing is allocated in the parent: its cursor and extent stay put, and the caller answers for
// the room that `r` takes.
void Ui::child_at(Rect r, const std::function<void(Ui&)>& body) {
  auto c = child_state(*state_, r);
  Ui child(*ctx_);
  child.state_ = c;
  body(child);
}

// ---------------------------------------------------------------------------------------------
// Panels

void Context::panel(const PanelOptions& o, const std::function<void(Ui&)>& body) {
  Impl& m = *impl_;
  // What the panels so far have left of the window. Each panel cuts its strip off at the end, so
  // the order of calls decides the corners: a top panel made before a left one spans the full
  // width.
  Rect& av = m.available;
  const bool side = o.side == PanelSide::Left || o.side == PanelSide::Right;
  const std::string size_key = "panel/" + o.id + "/size";
  float size = o.exact_size.value_or(o.default_size);
  if (side) {
    if (float* kept = get<float>(size_key)) size = *kept;
    // The inner max keeps the bounds in order, as std::clamp requires, when the largest size given
    // is below the smallest.
    size = std::clamp(size, o.min_size, std::max(o.min_size, o.max_size));
  } else if (!o.exact_size) {
    // A top or bottom panel without an exact size is as tall as its content was last frame, and
    // has no height on its first.
    float* kept = get<float>(size_key);
    size = kept ? *kept : 0;
  }
  Rect r;
  switch (o.side) {
    case PanelSide::Left:
      r = {av.left, av.top, av.left + size, av.bottom};
      break;
    case PanelSide::Right:
      r = {av.right - size, av.top, av.right, av.bottom};
      break;
    case PanelSide::Top:
      r = {av.left, av.top, av.right, av.top + size};
      break;
    case PanelSide::Bottom:
      r = {av.left, av.bottom - size, av.right, av.bottom};
      break;
  }
  ImGui::SetNextWindowPos(ImVec2(r.left, r.top));
  // At least one point each way, because the library takes a zero size as a request to fit the
  // window to its content.
  ImGui::SetNextWindowSize(ImVec2(std::max(r.width(), 1.f), std::max(r.height(), 1.f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  ImGui::Begin(("##panel-" + o.id).c_str(), nullptr, kPanelFlags);
  // Begin has already read these, and popping them before the body runs keeps them from windows
  // opened inside it.
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  Painter p(*this, dl, r, o.id);
  p.backdrop(r, o.frame.fill);
  const Rect inner{r.left + o.frame.margin_left, r.top + o.frame.margin_top,
                   r.right - o.frame.margin_right, r.bottom - o.frame.margin_bottom};
  auto st = make_state(inner, dl, o.id, o.id);
  // The body is laid out inside the margins but may paint over the whole panel.
  st->clip = r;
  Vec2 used;
  run_region(*this, st, body, &used);
  if (o.frame.stroke_width > 0) p.stroke_rect(r, 0, o.frame.stroke_width, o.frame.stroke);
  const Color sep = style().noninteractive.bg_stroke;
  if (o.separator) {
    switch (o.side) {
      case PanelSide::Left:
        // Half a point inwards, so a line one wide fills the last column inside the panel: a right
        // edge of 200 gives 199.5, covering 199 to 200.
        p.line({r.right - 0.5f, r.top}, {r.right - 0.5f, r.bottom}, 1, sep);
        break;
      case PanelSide::Right:
        p.line({r.left + 0.5f, r.top}, {r.left + 0.5f, r.bottom}, 1, sep);
        break;
      case PanelSide::Top:
        p.line({r.left, r.bottom - 0.5f}, {r.right, r.bottom - 0.5f}, 1, sep);
        break;
      case PanelSide::Bottom:
        p.line({r.left, r.top + 0.5f}, {r.right, r.top + 0.5f}, 1, sep);
        break;
    }
  }
  if (side && o.resizable) {
    // The inner edge is a handle that resizes the panel.
    const float x = o.side == PanelSide::Right ? r.left : r.right;
    Ui edge(*this);
    edge.state() = *make_state(r, dl, o.id, o.id);
    Response h = edge.interact({x - 3, r.top, x + 3, r.bottom}, "#resize", Sense::Drag);
    if (h.hovered || h.dragged) set_cursor(Cursor::ResizeColumn);
    if (h.dragged) {
      const float d = ImGui::GetIO().MouseDelta.x;
      // A right panel grows as the pointer goes left: a move of −5 takes 240 to 245.
      size = o.side == PanelSide::Right ? size - d : size + d;
    }
    // Written on every frame, dragged or not, so after the first one the kept width stands and a
    // changed default no longer matters. The new width shows on the next frame.
    set_memory(size_key, std::clamp(size, o.min_size, std::max(o.min_size, o.max_size)));
  } else if (!side && !o.exact_size) {
    // Content 20 high with margins of 4 above and below gives 28. The small tolerance keeps
    // rounding from asking for repaints without end.
    const float h = used.y + o.frame.margin_top + o.frame.margin_bottom;
    float* kept = get<float>(size_key);
    if (!kept || std::abs(*kept - h) > 0.01f) {
      set_memory(size_key, h);
      request_repaint();
    }
  }
  ImGui::End();
  // The strip is cut by the rectangle drawn this frame, not by a size just stored, so the
  // neighbours meet the panel where it is seen.
  switch (o.side) {
    case PanelSide::Left:
      av.left = r.right;
      break;
    case PanelSide::Right:
      av.right = r.left;
      break;
    case PanelSide::Top:
      av.top = r.bottom;
      break;
    case PanelSide::Bottom:
      av.bottom = r.top;
      break;
  }
}

void Context::central_panel(const PanelFrame& frame, const std::function<void(Ui&)>& body) {
  Impl& m = *impl_;
  const Rect r = m.available;
  ImGui::SetNextWindowPos(ImVec2(r.left, r.top));
  ImGui::SetNextWindowSize(ImVec2(std::max(r.width(), 1.f), std::max(r.height(), 1.f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  ImGui::Begin("##panel-central", nullptr, kPanelFlags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  Painter p(*this, dl, r, "central");
  p.backdrop(r, frame.fill);
  const Rect inner{r.left + frame.margin_left, r.top + frame.margin_top,
                   r.right - frame.margin_right, r.bottom - frame.margin_bottom};
  auto st = make_state(inner, dl, "central", "central");
  st->clip = r;
  run_region(*this, st, body);
  ImGui::End();
  // Nothing is left for later panels, so this one has to come after them.
  m.available = {r.left, r.top, r.left, r.top};
}

// The kept size is the content's alone; a frame adds 8 on each side, so 100 × 40 becomes 116 × 56.
// There is no size until the area has been shown once.
std::optional<Vec2> Context::area_size(const std::string& id, bool frame) {
  const Vec2* kept = get<Vec2>("area/" + id + "/size");
  if (!kept) return std::nullopt;
  const float pad = frame ? 16 : 0;
  return Vec2{kept->x + pad, kept->y + pad};
}

void Context::area(const std::string& id, Vec2 pos, const std::string& layer, float max_width,
                   bool frame, const std::function<void(Ui&)>& body,
                   std::optional<Color> frame_fill, std::optional<Rect> clip) {
  const std::string size_key = "area/" + id + "/size";
  const Rect screen = screen_rect();
  const Rect shown = clip ? Rect{std::max(clip->left, screen.left), std::max(clip->top, screen.top),
                                 std::min(clip->right, screen.right),
                                 std::min(clip->bottom, screen.bottom)}
                          : screen;
  // A guess for the first frame, until the content has been measured.
  Vec2 size{max_width, 20};
  if (Vec2* kept = get<Vec2>(size_key)) size = *kept;
  const float pad = frame ? 8 : 0;
  const Rect r = Rect::from_size(pos, {size.x + 2 * pad, size.y + 2 * pad});
  ImGui::SetNextWindowPos(im(pos));
  ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  // A tooltip takes no input, so one lying under the pointer does not steal the hover from the
  // item it belongs to.
  ImGui::Begin(("##area-" + id).c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav | (layer == "tooltip" ? ImGuiWindowFlags_NoInputs : 0));
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  // Done each frame, so areas stack in the order they are called, the last on top.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  Painter p(*this, dl, shown, layer);
  if (frame) {
    const Style& s = style();
    p.shadow(r, s.menu_rounding, s.shadow_offset, s.shadow_blur, s.shadow_spread, s.shadow);
    p.fill_rect(r, s.menu_rounding, frame_fill.value_or(s.window_fill));
    p.stroke_rect(r, s.menu_rounding, 1, s.noninteractive.bg_stroke);
  }
  // The layout gets the full width allowed and practically no bottom, not last frame's size;
  // otherwise content that grows would be held to its old measure.
  auto st = make_state({r.left + pad, r.top + pad, r.left + pad + max_width, 1e6f}, dl, layer, id);
  st->clip = shown;
  Vec2 used;
  run_region(*this, st, body, &used);
  const Vec2 now{std::max(1.f, used.x), std::max(1.f, used.y)};
  // The window and its frame were drawn at the old size, so a change needs one more frame to show.
  if (!(now == size)) {
    set_memory(size_key, now);
    request_repaint();
  }
  ImGui::End();
}

bool pointer_backdrop(Context& ctx, const std::string& id, std::optional<Color> fill) {
  const Rect scr = ctx.screen_rect();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(scr.width(), scr.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  ImGui::Begin(("##modal-back-" + id).c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  // Without a fill the backdrop is invisible but still takes the pointer.
  if (fill) Painter(ctx, ImGui::GetWindowDrawList(), scr, id + "-backdrop").fill_rect(scr, 0, *fill);
  // A click on the backdrop does nothing; the button only keeps it from what lies behind.
  ImGui::SetCursorScreenPos(ImVec2(0, 0));
  const bool pressed = ImGui::InvisibleButton(
      "##backdrop", ImVec2(std::max(1.f, scr.width()), std::max(1.f, scr.height())));
  const bool activated = ImGui::IsItemActivated();
  ImGui::End();
  // True on the frame the button goes down and again on the frame it is released over the
  // backdrop, so one click can be reported twice.
  return pressed || activated;
}

void Context::modal(const std::string& id, Color backdrop, float width,
                    const std::function<void(Ui&)>& body) {
  const Rect scr = screen_rect();
  // The backdrop goes first: both windows are brought to the front as they are made, and the
  // dialog must end up above it.
  pointer_backdrop(*this, id, backdrop);
  const std::string size_key = "modal/" + id + "/height";
  float h = 120;
  if (float* kept = get<float>(size_key)) h = *kept;
  const float pad = 14;
  // Centred across and 40 above the middle: on a screen 800 high, a dialog of 200 starts at 260.
  // The height is last frame's and serves only for this; the area measures its own.
  const Rect r =
      Rect::from_size({(scr.width() - width) / 2, (scr.height() - h) / 2 - 40}, {width, h});
  area(id, r.min(), "popup", width - 2 * 8, true, [&](Ui& ui) {
    // The area's frame already pads by 8, so 6 more make up the 14 at the top.
    ui.space(pad - 8);
    body(ui);
  });
  // The area has just stored its content's size under this key, without padding; 16 puts back the
  // 8 above and the 8 below. A content height of 150 gives a dialog of 166.
  if (Vec2* used = get<Vec2>("area/" + id + "/size")) {
    if (std::abs(used->y + 16 - h) > 0.5f) {
      set_memory(size_key, used->y + 16);
      request_repaint();
    }
  }
}

Painter Context::foreground_painter(std::string layer) {
  // The library draws this list over all its windows, so these shapes are not covered by panels,
  // areas or dialogs.
  return Painter(*this, ImGui::GetForegroundDrawList(), screen_rect(), std::move(layer));
}

}  // namespace cellwright_ui::tk
