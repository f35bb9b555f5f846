// Headers and footers in the page layout view: each page shows them as they print, and a click
// in a page's header or footer band opens an editor for its three sections in readable form
// ("&[Page]"), stored as page-setup codes when the editor closes with changed text.

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/chartview.h"
#include "cmd/print/print.h"
#include "grid/internal.h"
#include "paper_view/internal.h"

namespace cellwright_ui::paper_view {

namespace paper = cellwright_engine::paper;
namespace print = cellwright_engine::cmd::print;
using json_util::Json;

namespace {

// Doubles as the tab's name in ui_state.ribbon_tab: begin stores it there, and restore_tab
// compares against it to see whether the tab is still showing.
constexpr std::string_view kTab = "Header & Footer";

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx), so "aé" is 2 although
// it takes 3 bytes. HfEdit's cursor is kept in these characters and goes through byte_at before it
// touches a string.
std::size_t chars(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The byte offset of character `index` (the end when past it).
std::size_t byte_at(std::string_view s, std::size_t index) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // For "aéb" and index 2 the loop passes a at byte 0 and é at byte 1, skips é's second byte and
    // answers 3. The result is the start of a character or the end of the string, so inserting or
    // erasing there does not split one.
    if (n == index) return i;
    ++n;
  }
  return s.size();
}

// The reference points into the sheet, so it must not be kept across a command that may replace
// the sheet. The cases must stay paired with variant_key: the editor reads its text here and
// stores it back under that key.
const std::string& text_of(const Sheet& sheet, Variant v, bool footer) {
  const auto& p = sheet.print;
  switch (v) {
    case Variant::Even:
      return footer ? p.even_footer : p.even_header;
    case Variant::First:
      return footer ? p.first_footer : p.first_header;
    case Variant::Normal:
      break;
  }
  return footer ? p.footer : p.header;
}

// Null when no document is active. Callers look the sheet up again through this after a commit
// instead of keeping an older pointer.
const Sheet* sheet_at(const SheetApp& app, std::size_t index) {
  const auto* doc = app.active_doc();
  return doc ? doc->workbook->sheet(index) : nullptr;
}

// The tab goes back just when the Header & Footer tab is still showing; if another tab was chosen
// meanwhile, that choice stays.
void restore_tab(SheetApp& app, const HfEdit& e) {
  if (app.ui_state.ribbon_tab == kTab) app.ui_state.ribbon_tab = e.saved_tab;
}

float editor_text_size(double zoom) {
  return static_cast<float>(std::clamp(zoom * 13.333333, 4.0, 120.0));
}

}  // namespace

// The first-page test comes first and wins. With both options on, pages 1, 2, 3 and 4 give First,
// Even, Normal and Even. `n` is the page's place in the count starting at 1, not the number
// printed on it.
Variant variant_for(const Sheet& sheet, std::size_t n) {
  if (sheet.print.different_first && n == 1) return Variant::First;
  if (sheet.print.different_odd_even && n % 2 == 0) return Variant::Even;
  return Variant::Normal;
}

// These are the parameter names that pageLayout.headerFooter takes, one for each text that text_of
// can return.
std::string_view variant_key(Variant v, bool footer) {
  switch (v) {
    case Variant::Even:
      return footer ? "evenFooter" : "evenHeader";
    case Variant::First:
      return footer ? "firstFooter" : "firstHeader";
    case Variant::Normal:
      break;
  }
  return footer ? "footer" : "header";
}

// The result is indexed by section (0 left, 1 centre, 2 right) and is in unmirrored view
// coordinates; whoever draws or hit-tests on the screen directly has to pass it through
// mirrored().
std::array<tk::Rect, 3> section_rects(const Geo& geo, const paper::PageGrid& g, std::size_t i,
                                      std::size_t j, bool footer) {
  const LayoutRect page = page_rect(g, i, j);
  const double top = footer ? page.y + page.height - g.margins[3] : page.y;
  const double height = footer ? g.margins[3] : g.margins[2];
  // The floor of 3 keeps each third at least one unit wide when the side margins use up the page.
  // A page 800 wide with side margins of 100 gives thirds of 200, starting 100, 300 and 500 from
  // its left edge.
  const double third = std::max(page.width - g.margins[0] - g.margins[1], 3.0) / 3;
  std::array<tk::Rect, 3> out;
  for (int k = 0; k < 3; ++k) {
    // A right-to-left sheet's view is shown mirrored, its header and footer not: the left
    // section is shown, and prints, at the page's left, so it lies in the layout's last third.
    const int third_at = layout_third(geo, k);
    tk::Rect r = screen_rect(geo, {page.x + g.margins[0] + third * third_at, top, third, height});
    r.top += 3;
    // A margin thinner than the two 3-pixel insets would turn the rectangle upside down, so the
    // bottom stays at least one layout unit below the top.
    r.bottom = std::max(r.bottom - 3, r.top + static_cast<float>(geo.zoom));
    out[static_cast<std::size_t>(k)] = r;
  }
  return out;
}

// Opens the editor on one page's header or footer and answers whether it is open. The sheet passed
// in is not used: the commits inside may replace it, so the index is what counts.
bool begin(SheetApp& app, std::size_t sheet_index, const Sheet& /*sheet*/, std::size_t i,
           std::size_t j, int section, bool footer) {
  section = std::clamp(section, 0, 2);
  auto& st = app.paper;
  // The same header or footer is already open: the section and cursor move, and the typed text
  // stays as it is. Loading it again from the sheet would lose what was typed.
  if (st.edit && st.edit->sheet == sheet_index && st.edit->page_row == i &&
      st.edit->page_col == j && st.edit->footer == footer) {
    HfEdit& e = *st.edit;
    if (e.section != section) {
      e.section = section;
      e.cursor = chars(e.sections[static_cast<std::size_t>(section)]);
      e.pending_cursor = e.cursor;
    }
    e.focus_request = true;
    return true;
  }
  if (st.edit) commit(app);
  // A cell entry still open is stored first. If it is refused, no header or footer is opened and
  // the entry keeps the keyboard.
  if (app.edit && !app.commit_edit(0, 0, false, false)) return false;
  // The commits above may have replaced the sheet: it is looked up again.
  const Sheet* sheet = sheet_at(app, sheet_index);
  if (!sheet) return false;
  Variant v;
  if (st.cache.grid && st.cache.sheet == sheet_index) {
    const auto number = st.cache.grid->page_number(i, j);
    // A page without a number counts as page 1, the same fallback paint_headers_footers uses, so
    // the editor opens on the text that the page shows.
    v = variant_for(*sheet, number ? number->first : 1);
  } else {
    // With no cached grid for this sheet there is no page number to ask for, so the page in row 0,
    // column 0 is taken as the first.
    v = i == 0 && j == 0 && sheet->print.different_first ? Variant::First : Variant::Normal;
  }
  HfEdit e;
  const auto parts = print::split_header_footer(text_of(*sheet, v, footer));
  for (std::size_t k = 0; k < 3; ++k) e.sections[k] = print::codes_to_fields(parts[k]);
  // Copied after the conversion to readable fields, so commit compares readable text with readable
  // text. Opening and closing the editor without typing thus stores nothing, even if converting
  // there and back would spell the codes differently.
  e.originals = e.sections;
  e.sheet = sheet_index;
  e.page_row = i;
  e.page_col = j;
  e.section = section;
  e.cursor = chars(e.sections[static_cast<std::size_t>(section)]);
  e.pending_cursor = e.cursor;
  e.focus_request = true;
  e.footer = footer;
  e.variant = v;
  // If the tab is already showing, saving its own name would make restore_tab lead back to it
  // after the editor has closed, so "Home" is saved instead.
  e.saved_tab = app.ui_state.ribbon_tab == kTab ? "Home" : app.ui_state.ribbon_tab;
  app.ui_state.ribbon_tab = std::string(kTab);
  app.ui_state.ribbon_collapsed = false;
  st.edit = std::move(e);
  return true;
}

// Closes the editor and drops the typed text without running a command.
void cancel(SheetApp& app) {
  auto& st = app.paper;
  if (!st.edit) return;
  const HfEdit e = std::move(*st.edit);
  st.edit.reset();
  restore_tab(app, e);
}

// Closes the editor and stores its text if it changed. There is no return value: a caller that has
// to know whether the command was refused checks st.edit afterwards, which is set again just in
// that case.
void commit(SheetApp& app) {
  auto& st = app.paper;
  if (!st.edit) return;
  HfEdit e = std::move(*st.edit);
  // The state is cleared before the command runs, so nothing that runs during it finds the editor
  // open. `e` holds the text until the result is known.
  st.edit.reset();
  restore_tab(app, e);
  if (e.sections == e.originals) return;
  print::Sections codes;
  for (std::size_t k = 0; k < 3; ++k) codes[k] = print::fields_to_codes(e.sections[k]);
  // One key is sent, that of the text being edited: an even page's footer goes out as
  // "evenFooter", and the other texts are not part of the command.
  const Json params{
      {"sheet", e.sheet},
      {std::string(variant_key(e.variant, e.footer)), print::join_header_footer(codes)}};
  auto r = app.run("pageLayout.headerFooter", params.dump());
  if (auto* err = std::get_if<std::string>(&r)) {
    // The typed text is kept: the editor stays open with it while the alert shows.
    app.alert(*err);
    // restore_tab has already switched away above, so the tab has to be set again along with the
    // editor. e.saved_tab is untouched and serves the next close.
    app.ui_state.ribbon_tab = std::string(kTab);
    st.edit = std::move(e);
  }
}

namespace {

// Scrolls the view, as the last frame laid it out, so that the header (or the footer) of the
// page is on screen: its page's top edge, or its bottom edge, in view.
void reveal_zone(SheetApp& app, std::size_t page_row, std::size_t page_col, bool footer) {
  const auto& st = app.paper;
  // Before a first frame there is no geometry to scroll by, and a zoom of zero would break the
  // division below.
  if (!st.last_geo || !st.last_grid || st.last_geo->zoom <= 0) return;
  const Geo& geo = *st.last_geo;
  const LayoutRect page = page_rect(*st.last_grid, page_row, page_col);
  const double h = geo.viewport.height() / geo.zoom;
  auto* v = app.view_mut();
  if (!v) return;
  double y = v->second;
  // Scrolls just when the page's bottom edge is below the view. With a page from 20 to 1020, a gap
  // of 20, a view 600 high and y at 0, y becomes 1020 - 600 + 20 = 440, and the view ends one gap
  // below the page.
  if (footer && page.y + page.height > y + h) y = page.y + page.height - h + st.last_grid->gap;
  if (!footer && page.y < y) y = page.y - st.last_grid->gap;
  // Kept from going above the pages here; the lower end is limited by show() when it lays out the
  // next frame.
  v->second = static_cast<float>(std::max(y, 0.0));
}

}  // namespace

// Moves between the header and the footer of the same page, keeping the section. Nothing happens
// if the wanted one is already open.
void go_to(SheetApp& app, bool footer) {
  auto& st = app.paper;
  if (!st.edit || st.edit->footer == footer) return;
  // A copy, because commit empties st.edit and the page and section are still needed to open the
  // other editor.
  const HfEdit e = *st.edit;
  commit(app);
  if (st.edit) return;  // the commit was refused and kept the editor
  if (const Sheet* s = sheet_at(app, e.sheet)) {
    if (begin(app, e.sheet, *s, e.page_row, e.page_col, e.section, footer))
      reveal_zone(app, e.page_row, e.page_col, footer);
  }
}

// Puts a readable field such as "&[Page]" at the cursor of the current section. It turns into a
// code when commit stores the text.
void insert_field(SheetApp& app, std::string_view text) {
  auto& st = app.paper;
  if (!st.edit) return;
  HfEdit& e = *st.edit;
  std::string& s = e.sections[static_cast<std::size_t>(std::clamp(e.section, 0, 2))];
  s.insert(byte_at(s, e.cursor), text);
  // A cursor past the end is pulled back to the end, where byte_at has put the text. With "Page "
  // and the cursor at 5, inserting "&[Page]" leaves it at 5 + 7 = 12.
  e.cursor = std::min(e.cursor, chars(s)) + chars(text);
  e.pending_cursor = e.cursor;
  e.focus_request = true;
}

// The option decides which text a page shows, so the open text is stored under its present variant
// first and the editor is then opened anew. Turning on "differentFirst" while on page 1 thus
// reopens it on the first page's own text.
void set_option(SheetApp& app, std::string_view key, bool value) {
  auto& st = app.paper;
  if (!st.edit) return;
  const HfEdit e = *st.edit;
  commit(app);
  // The text was refused and its editor is open again: the option is left unchanged, so that the
  // text still belongs to the variant it was typed for.
  if (st.edit) return;
  app.run_or_alert("pageLayout.headerFooter",
                   Json{{"sheet", e.sheet}, {std::string(key), value}}.dump());
  if (const Sheet* s = sheet_at(app, e.sheet))
    begin(app, e.sheet, *s, e.page_row, e.page_col, e.section, e.footer);
}

// The order is shared with the labels in presets_menu, which passes the index of the chosen label:
// index 2, "Page 1 of ?", is "&CPage &P of &N". A change to one list needs the same change in the
// other.
const std::array<std::string_view, 7>& preset_codes() {
  static constexpr std::array<std::string_view, 7> kCodes = {
      "", "&CPage &P", "&CPage &P of &N", "&C&A", "&C&F", "&C&A, Page &P", "&C&F, Page &P"};
  return kCodes;
}

void apply_preset(SheetApp& app, bool footer, std::size_t index) {
  auto& st = app.paper;
  if (index >= preset_codes().size()) return;
  // The sheet and variant are read before cancel, which clears st.edit. The preset goes to the
  // variant of the page being edited, so on an even page it sets the even text.
  const std::size_t sheet = st.edit ? st.edit->sheet : 0;
  const Variant v = st.edit ? st.edit->variant : Variant::Normal;
  cancel(app);
  app.run_or_alert("pageLayout.headerFooter",
                   Json{{"sheet", sheet},
                        {std::string(variant_key(v, footer)), std::string(preset_codes()[index])}}
                       .dump());
}

// Draws in unmirrored view coordinates; show() calls it through paint_mirrored, which flips the
// result for a right-to-left sheet.
void paint_headers_footers(SheetApp& app, tk::Context& ctx, tk::Painter& painter, const Geo& geo,
                           const paper::PageGrid& g, const Workbook& wb, std::size_t sheet_index,
                           const Sheet& sheet) {
  const auto* doc = app.active_doc();
  if (!doc) return;
  tk::Painter p = painter.with_clip(geo.viewport);
  std::optional<paper::HfZone> hover;
  if (const auto pointer = ctx.pointer()) {
    // The pointer is where the mirrored view shows it, so it is turned back into the layout before
    // the page grid is asked.
    const tk::Vec2 at = mirrored(geo, *pointer);
    if (geo.viewport.contains(at))
      hover = g.hf_zone_at(geo.origin_x + (at.x - geo.viewport.left) / geo.zoom,
                           geo.origin_y + (at.y - geo.viewport.top) / geo.zoom);
  }
  const auto& pr = sheet.print;
  std::pair<std::string, std::string> when;
  // The date and time are worked out once for the frame, and not at all when the sheet has no
  // header or footer text to use them.
  if (!pr.header.empty() || !pr.footer.empty() || !pr.first_header.empty() ||
      !pr.first_footer.empty() || !pr.even_header.empty() || !pr.even_footer.empty())
    when = print::hf_date_time(wb, app.now());
  const std::string title = doc->display_title();
  const std::string path = doc->path ? doc->path->string() : std::string();
  const paper::PageSpan v = visible_pages(geo, g);
  const auto& edit = app.paper.edit;
  std::size_t walked = 0;
  for (std::size_t j = v.first_col; j <= v.last_col && walked < kMaxPagesPerFrame; ++j) {
    for (std::size_t i = v.first_row; i <= v.last_row && walked < kMaxPagesPerFrame; ++i) {
      // Counted before the visibility test, so pages skipped below use up the frame's limit too.
      // Both loops check it; otherwise the outer one would start another column after the inner
      // one stopped.
      ++walked;
      const LayoutRect page = page_rect(g, i, j);
      const tk::Rect page_screen = screen_rect(geo, page);
      if (!(page_screen.right > geo.viewport.left && page_screen.left < geo.viewport.right &&
            page_screen.bottom > geo.viewport.top && page_screen.top < geo.viewport.bottom))
        continue;
      const auto number = g.page_number(i, j);
      const Variant var = variant_for(sheet, number ? number->first : 1);
      for (const bool footer : {false, true}) {
        // The header or footer being edited is left to paint_editor; drawing the stored text as
        // well would show it beneath the typed one.
        if (edit && edit->sheet == sheet_index && edit->page_row == i && edit->page_col == j &&
            edit->footer == footer)
          continue;
        const auto rects = section_rects(geo, g, i, j, footer);
        const bool hovered = hover && hover->page_row == i && hover->page_col == j &&
                             (hover->part == paper::HfPart::Footer) == footer;
        if (hovered)
          for (const tk::Rect& r : rects) p.stroke_rect(r, 0, 1, tk::Color::rgb(185, 185, 185));
        const std::string& text = text_of(sheet, var, footer);
        if (number && !text.empty()) {
          // The text gets the printed number, whereas the variant above was chosen by the page's
          // place in the count. The two can differ.
          print::HfContext hc{sheet.name,    title,       path,
                              when.first,    when.second, g.printed_number(i, j).value_or(1),
                              number->second};
          const auto sections = print::expand_header_footer(text, hc);
          for (std::size_t k = 0; k < 3; ++k) {
            const auto& s = sections[k];
            if (s.text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
            // Points become pixels at 96/72, then follow the zoom: 10 points at zoom 1 is 13.33,
            // and 72 points at zoom 2 is 192, which is cut to 120.
            const float size = static_cast<float>(std::clamp(
                std::clamp<double>(s.size.value_or(10), 1, 72) * 96 / 72 * geo.zoom, 4.0, 120.0));
            const tk::Font font{s.bold ? "ui-bold" : "ui", size};
            std::vector<std::string_view> lines;
            std::string_view rest = s.text;
            // Gives at least one line, and a trailing line break gives an empty last line, which
            // counts towards the footer's height below.
            while (true) {
              const auto nl = rest.find('\n');
              lines.push_back(rest.substr(0, nl));
              if (nl == std::string_view::npos) break;
              rest.remove_prefix(nl + 1);
            }
            const float lh = size * 1.2f;
            // A header starts at its distance from the page's top and grows downwards. A footer
            // grows upwards, so its start is moved up by all its lines: two lines of 19.2 pixels
            // start 38.4 above the footer's distance from the bottom edge.
            float y = footer
                          ? screen_rect(geo, {0, page.y + page.height - g.margins[5], 0, 0}).top -
                                lh * static_cast<float>(lines.size())
                          : screen_rect(geo, {0, page.y + g.margins[4], 0, 0}).top;
            const tk::Rect r = rects[k];
            // Aligned in the layout as its place there, so that the mirror shows it aligned
            // as its section.
            const int side = layout_third(geo, static_cast<int>(k));
            for (const auto line : lines) {
              const tk::Align align = side == 0   ? tk::Align::LeftTop
                                      : side == 1 ? tk::Align::CenterTop
                                                  : tk::Align::RightTop;
              const float x = side == 0 ? r.left : side == 1 ? r.center().x : r.right;
              p.text({x, y}, align, line, font, tk::Color::rgb(0, 0, 0));
              y += lh;
            }
          }
        } else if (hovered && text.empty()) {
          // The hint stands in the centre section whichever third the pointer is over, and shows
          // just while there is no stored text.
          p.text(rects[1].center(), tk::Align::Center,
                 app.ui_state.language.tr(footer ? "Add footer" : "Add header"),
                 tk::Font{"ui", editor_text_size(geo.zoom)}, tk::Color::rgb(120, 120, 120));
        }
      }
    }
  }
}

namespace {

// The open editor's keys: typed text, line breaks, deletion and cursor movement in the current
// section. The events it takes are removed, so the grid and the shell's shortcuts do not see
// them.
void edit_keys(tk::Context& ctx, HfEdit& e) {
  auto& events = ctx.frame_events();
  std::string& s = e.sections[static_cast<std::size_t>(e.section)];
  // The cursor is brought back into the text before the keys use it, since Backspace and the arrow
  // keys count from it.
  e.cursor = std::min(e.cursor, chars(s));
  // The index moves on just for an event that is left in the list; after an erase the next event
  // already stands at the same index.
  for (std::size_t i = 0; i < events.size();) {
    const tk::Event& ev = events[i];
    bool taken = true;
    if (ev.kind == tk::Event::Kind::Text) {
      std::string t;
      // Control characters are dropped, so a line break gets in through the Enter key and not
      // through typed text. The unsigned cast lets the bytes of non-ASCII characters, 0x80 and
      // above, pass.
      for (const char c : ev.text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) t += c;
      s.insert(byte_at(s, e.cursor), t);
      e.cursor += chars(t);
    } else if (ev.kind == tk::Event::Kind::Key && ev.down) {
      using K = tk::Key;
      switch (ev.key) {
        case K::Enter:
          s.insert(byte_at(s, e.cursor), "\n");
          ++e.cursor;
          break;
        case K::Backspace:
          if (e.cursor > 0) {
            // Erases the whole character before the cursor: in "aé" with the cursor at 2 the
            // offsets are 1 and 3, so both bytes of é go and the cursor ends at 1.
            const std::size_t a = byte_at(s, e.cursor - 1), b = byte_at(s, e.cursor);
            s.erase(a, b - a);
            --e.cursor;
          }
          break;
        case K::Delete:
          if (e.cursor < chars(s)) {
            const std::size_t a = byte_at(s, e.cursor), b = byte_at(s, e.cursor + 1);
            s.erase(a, b - a);
          }
          break;
        case K::Left:
          e.cursor = e.cursor > 0 ? e.cursor - 1 : 0;
          break;
        case K::Right:
          e.cursor = std::min(e.cursor + 1, chars(s));
          break;
        case K::Home:
          e.cursor = 0;
          break;
        case K::End:
          e.cursor = chars(s);
          break;
        default:
          // Keys without a meaning here stay in the list for the grid and the shell.
          taken = false;
          break;
      }
    } else {
      taken = false;
    }
    if (taken) {
      // `ev` refers into this list, so the erase has to come after its last use.
      events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Needs an open editor. It draws straight to the screen, not through paint_mirrored, so each
// rectangle is mirrored here and the text keeps the side its section names.
void paint_editor(SheetApp& app, tk::Ui& ui, const SectionAreas& areas, const Geo& geo,
                  const paper::PageGrid& g) {
  HfEdit& e = *app.paper.edit;
  tk::Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const auto rects = section_rects(geo, g, e.page_row, e.page_col, e.footer);
  tk::Painter p = ui.painter().with_clip(mirrored(geo, geo.viewport));
  const tk::Font font{"ui", editor_text_size(geo.zoom)};
  for (int k = 0; k < 3; ++k) {
    // Drawn where the view shows the section, its text on the side the section names, as
    // it prints on a sheet of either direction.
    const tk::Rect r = mirrored(geo, rects[static_cast<std::size_t>(k)]);
    const int side = k;
    p.fill_rect(r, 0, tk::Color::rgb(255, 255, 255));
    if (k == e.section) {
      p.stroke_rect(r, 0, 1.5f, tokens.accent);
    } else {
      p.stroke_rect(r, 0, 1, tk::Color::rgb(160, 160, 160));
    }
    const std::string& text = e.sections[static_cast<std::size_t>(k)];
    const tk::Align align = side == 0   ? tk::Align::LeftTop
                            : side == 1 ? tk::Align::CenterTop
                                        : tk::Align::RightTop;
    const float x = side == 0 ? r.left + 3 : side == 1 ? r.center().x : r.right - 3;
    float y = r.top + 2;
    std::string_view rest = text;
    std::size_t line_start = 0;  // characters before this line
    const float lh = font.size * 1.2f;
    while (true) {
      const auto nl = rest.find('\n');
      const std::string_view line = rest.substr(0, nl);
      const tk::Rect drawn = p.text({x, y}, align, line, font, tk::Color::rgb(0, 0, 0));
      if (k == e.section) {
        const std::size_t n = chars(line);
        // The cursor belongs to one line at most, because the line break between two lines counts
        // as a character. In "ab\ncd" the first line covers cursors 0 to 2 and the second 3 to 5,
        // so cursor 3 is drawn before the c.
        if (e.cursor >= line_start && e.cursor <= line_start + n) {
          const std::string_view before = line.substr(0, byte_at(line, e.cursor - line_start));
          // Measured from where the line was really drawn, which for centred and right-aligned
          // text depends on the line's width.
          const float cx = drawn.left + ctx.text_size(before, font).x;
          p.line({cx, y}, {cx, y + lh}, 1, tokens.text);
        }
        line_start += n + 1;
      }
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
      y += lh;
    }
    if (k != e.section) {
      const auto& area = areas[static_cast<std::size_t>(k)];
      if (area && area->clicked) {
        // This section's box is already painted by now, so its accent frame and caret appear from
        // the next frame on.
        e.section = k;
        e.cursor = chars(e.sections[static_cast<std::size_t>(k)]);
        e.pending_cursor = e.cursor;
        e.focus_request = true;
      }
    }
  }
  e.focus_request = false;
  e.pending_cursor.reset();
}

}  // namespace

// Must be called before show() registers the "grid" area, because a press goes to the first area
// under it. Entries stay empty for the current section and for sections out of view.
SectionAreas section_areas(SheetApp& app, tk::Ui& ui, const Geo& geo, const paper::PageGrid& g) {
  SectionAreas out;
  const auto& e = app.paper.edit;
  if (!e) return out;
  const auto rects = section_rects(geo, g, e->page_row, e->page_col, e->footer);
  for (int k = 0; k < 3; ++k) {
    // A click on the current section falls through to the grid area, where hf_interaction calls
    // begin, which finds the same editor open and keeps its text.
    if (k == e->section) continue;
    // Cut to the viewport so that a section scrolled partly out does not take presses meant for
    // the rulers.
    const tk::Rect r = grid::intersect(rects[static_cast<std::size_t>(k)], geo.viewport);
    if (!(r.right > r.left && r.bottom > r.top)) continue;
    out[static_cast<std::size_t>(k)] =
        ui.interact(mirrored(geo, r), "hf_section" + std::to_string(k), tk::Sense::Click);
  }
  return out;
}

// One gesture is handled at a time, in the order object drag, fill handle, cell selection, click;
// each drag returns early so that the later ones do not act on the same movement. The editor's
// keys and painting come last, so a header opened by this frame's click is already drawn.
void hf_interaction(SheetApp& app, tk::Ui& ui, const tk::Response& response,
                    const SectionAreas& areas, const Geo& geo, const paper::PageGrid& g,
                    const Sheet& sheet, std::size_t sheet_index) {
  auto& st = app.paper;
  tk::Context& ctx = ui.ctx();
  // A one-time request: the flag is cleared as it is read, and the centre section of the first
  // page's header opens.
  if (std::exchange(st.start_header, false))
    begin(app, sheet_index, sheet, g.first_page_row, g.first_page_col, 1, false);
  using cellwright_core::addr::CellRef;
  using cellwright_core::addr::RangeRef;
  // The cell of a page under a point of the screen, none off the pages' cells.
  const auto cell_under = [&](std::optional<tk::Vec2> at) -> std::optional<CellRef> {
    if (!at) return std::nullopt;
    const tk::Vec2 p = mirrored(geo, *at);
    if (!geo.viewport.contains(p)) return std::nullopt;
    const double x = geo.origin_x + (p.x - geo.viewport.left) / geo.zoom;
    const double y = geo.origin_y + (p.y - geo.viewport.top) / geo.zoom;
    // A page's margins can hold a header or footer zone, and the gaps between pages hold no cells;
    // neither gives a cell.
    if (g.hf_zone_at(x, y) || !g.on_cells(x, y)) return std::nullopt;
    return CellRef(g.row_at(y), g.col_at(x));
  };
  const auto span = [](CellRef a, CellRef b) {
    // Puts the corners in order whichever way the drag went: from B5 to D2 gives B2:D5.
    return RangeRef(CellRef(std::min(a.row, b.row), std::min(a.col, b.col)),
                    CellRef(std::max(a.row, b.row), std::max(a.col, b.col)));
  };
  // The object drawn under a point of a page's cells, placed by that page's geometry.
  const auto object_at = [&](std::optional<tk::Vec2> at) -> std::optional<chartview::Hit> {
    const auto c = cell_under(at);
    if (!c) return std::nullopt;
    const auto pg = internal::cell_page_geo(app, c->row, c->col);
    if (!pg) return std::nullopt;
    // `at` holds a point here, since cell_under has answered with a cell for it.
    const tk::Vec2 p = mirrored(geo, *at);
    return chartview::hit(*pg, sheet, p.x, p.y, app.selected_object);
  };
  // The resize cursor over the selected object's handle, and while resizing.
  if (response.hovered && !st.edit) {
    bool resize = st.object && st.object->resize;
    if (!st.object && app.selected_object)
      if (const auto o = object_at(ctx.pointer()); o && o->id == *app.selected_object)
        resize = grid::on_resize_handle(*o, mirrored(geo, *ctx.pointer()));
    if (resize) ctx.set_cursor(tk::Cursor::ResizeNWSE);
  }
  // Where a point lies on the sheet, in sheet pixels from the corner of the grabbed object's
  // anchor cell, by the page whose cells are under it, or over a margin or a gap by the page
  // the drag was last over: an object follows the pointer over each page's cells as it
  // follows it over the normal grid, and a page's margins are that page's sheet run on.
  const auto on_sheet = [&](std::optional<tk::Vec2> at,
                            const grid::GridDrag::ObjectGrab& grab) -> std::optional<tk::Vec2> {
    if (!at) return std::nullopt;
    const tk::Vec2 p = mirrored(geo, *at);
    const double x = geo.origin_x + (p.x - geo.viewport.left) / geo.zoom;
    const double y = geo.origin_y + (p.y - geo.viewport.top) / geo.zoom;
    // Remembers the page just while the pointer is over cells. Over a margin or a gap the last
    // page stays in force, so the object does not jump as the pointer crosses between pages.
    if (cell_under(at))
      if (const auto page = g.page_at(x, y)) st.object_page = page;
    if (!st.object_page) return std::nullopt;
    const auto [i, j] = *st.object_page;
    // The remembered page may no longer exist if the grid has been laid out anew with fewer pages
    // during the drag.
    if (i >= g.row_bands.size() || j >= g.col_bands.size()) return std::nullopt;
    // The left edge of the page's cells. With a gap of 20, pages 800 wide and a left margin of 70,
    // page column 1 gives 20 + 820 + 70 = 910.
    const double left = g.gap + static_cast<double>(j) * (g.gap + g.page_width) + g.margins[0];
    const double top = g.gap + static_cast<double>(i) * (g.gap + g.page_height) + g.margins[2];
    // The page's first cell is placed relative to the grabbed object's anchor, then the pointer's
    // distance into the page is added. If the page's first column starts at 640, the anchor's
    // column at 600 and the pointer is 25 past the cells' left edge, x is 65.
    return tk::Vec2{
        static_cast<float>(g.cols.start(g.col_bands[j].first) - g.cols.start(grab.col) + (x - left)),
        static_cast<float>(g.rows.start(g.row_bands[i].first) - g.rows.start(grab.row) + (y - top))};
  };
  if (response.drag_started && !st.edit) {
    // A chart, picture or shape takes a drag that starts on it before the cells do.
    if (const auto o = object_at(ctx.press_origin())) {
      app.selected_object = o->id;
      st.object = grid::object_grab(sheet, *o, mirrored(geo, *ctx.press_origin()));
      // Forgets the page of the last drag, so that on_sheet takes the page under this press.
      st.object_page.reset();
      if (st.object) {
        // The grab is then measured on the sheet, where the steps are.
        if (const auto at = on_sheet(ctx.press_origin(), *st.object)) {
          st.object->press = *at;
        } else {
          st.object.reset();
        }
      }
    }
  }
  if (st.object) {
    if (response.dragged || response.drag_stopped)
      if (const auto at = on_sheet(ctx.pointer(), *st.object))
        grid::object_drag_step(app, sheet, *st.object, *at, 1.0f);
    // Also ends when the pointer is up without a reported stop, so the object does not stay
    // grabbed.
    if (response.drag_stopped || !ctx.pointer_down()) st.object.reset();
    return;
  }
  if (response.drag_started && !st.edit) {
    const auto* doc = app.active_doc();
    const auto press = ctx.press_origin();
    // The fill handle: the small square at the selection's bottom-right corner.
    std::optional<tk::Rect> corner;
    RangeRef cur;
    if (doc) {
      cur = grid::current_range(doc->selection);
      corner = cell_screen_rect(app, cur.end.row, cur.end.col);
    }
    // The press may miss the corner by 5 pixels each way: with the corner at 300, 200 a press at
    // 304, 197 takes the handle, and one at 306, 200 starts a selection.
    if (press && corner && std::fabs(press->x - corner->right) <= 5 &&
        std::fabs(press->y - corner->bottom) <= 5) {
      // Source and target start out equal, so letting go without reaching another cell runs no
      // command.
      st.fill = std::make_pair(cur.a1(), cur.a1());
    } else if (const auto c = cell_under(press)) {
      st.select_anchor = std::make_pair(c->row, c->col);
    }
  }
  if (st.fill && (response.dragged || response.drag_stopped)) {
    const auto source = RangeRef::parse(st.fill->first);
    if (const auto c = cell_under(ctx.pointer()); c && source)
      st.fill->second = grid::fill_target(*source, c->row, c->col).a1();
    if (response.drag_stopped) {
      // The drag is cleared before the command runs, so a failed fill does not leave it active.
      const auto [from, to] = *std::exchange(st.fill, std::nullopt);
      if (from != to) {
        const RunResult r = app.run_command(
            "edit.autoFill",
            json_util::Json{{"source", from}, {"target", to}, {"mode", "series"}}.dump());
        if (const auto* e = std::get_if<std::string>(&r))
          app.message = std::make_pair(std::string(kAppTitle), clean_error(*e));
      }
    }
    return;
  }
  if (st.select_anchor && (response.dragged || response.drag_stopped)) {
    const CellRef anchor(st.select_anchor->first, st.select_anchor->second);
    // Off the cells the range last selected stays, and the drag picks up again when the pointer
    // returns. The anchor is passed as the active cell, so it stays put while the range grows.
    if (const auto c = cell_under(ctx.pointer()))
      grid::select_ranges(app, span(anchor, *c), false, anchor.row, anchor.col);
    if (response.drag_stopped) st.select_anchor.reset();
    return;
  }
  if (response.clicked) {
    std::optional<paper::HfZone> zone;
    std::optional<tk::Vec2> at = response.pointer ? response.pointer : ctx.pointer();
    if (at) at = mirrored(geo, *at);
    if (at && geo.viewport.contains(*at)) {
      const double x = geo.origin_x + (at->x - geo.viewport.left) / geo.zoom;
      const double y = geo.origin_y + (at->y - geo.viewport.top) / geo.zoom;
      zone = g.hf_zone_at(x, y);
      if (!zone && g.on_cells(x, y)) {
        // A click on a page's cells selects the cell under it.
        if (st.edit) commit(app);
        const std::uint32_t row = g.row_at(y), col = g.col_at(x);
        // An object drawn over the cells takes the click, as in the normal grid.
        if (const auto pg = internal::cell_page_geo(app, row, col)) {
          if (const auto h = chartview::hit(*pg, sheet, at->x, at->y, app.selected_object)) {
            app.selected_object = h->id;
            return;
          }
        }
        app.selected_object.reset();
        const auto* doc = app.active_doc();
        if (ctx.modifiers().shift && doc) {
          // Shift extends from the active cell, which stays where it is.
          const CellRef active = doc->selection.active;
          grid::select_ranges(app, span(active, CellRef(row, col)), false, active.row, active.col);
        } else {
          grid::select_ranges(app, RangeRef::single(CellRef(row, col)),
                              ctx.modifiers().ctrl || ctx.modifiers().super, row, col);
        }
        return;
      }
    }
    if (zone) {
      const Sheet* now = sheet_at(app, sheet_index);
      // The zone's section is counted in the layout, from its left, and has to be turned into the
      // section's own side: on a right-to-left sheet the layout's last third is section 0, the
      // left one.
      if (now && !begin(app, sheet_index, *now, zone->page_row, zone->page_col,
                        layout_third(geo, zone->section), zone->part == paper::HfPart::Footer))
        return;
    } else if (st.edit) {
      // A click on neither cells nor a header or footer, such as in the gap between pages, closes
      // the editor and stores its text.
      commit(app);
    }
  }
  if (!st.edit) return;
  // Escape is taken before edit_keys, which would leave it in the list for the grid and the shell.
  if (ctx.consume_key(tk::Key::Escape)) {
    cancel(app);
    return;
  }
  // The keys are applied before painting, so a typed character shows in the same frame.
  edit_keys(ctx, *st.edit);
  paint_editor(app, ui, areas, geo, g);
}

}  // namespace cellwright_ui::paper_view
