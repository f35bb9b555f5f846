/*
 * Builds the small toolbar for a chart text: which buttons it has, where they sit, how they are
 * painted and what a press writes. buttons decides the list from the element's key, layout places
 * it, hit and ops read the placed list, and write_for turns a button into a property write that
 * apply stores in the chart document. A button's value depends on its kind, 0xRRGGBB for colours
 * and 1, 2, 3 for left, centre and right; active, ops and write_for all rely on that coding.
 */
#include "plv_pptx_ui/text_toolbar.h"

#include <algorithm>
#include <cstdio>

#include "plv_pptx_ui/text_edit.h"

namespace plv_pptx_ui::text_toolbar {
namespace {

bool white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Handles ASCII letters alone, so the result does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t find_color(std::string_view s) {
  constexpr std::string_view kWord = "color";
  // Adding to i instead of subtracting from the size keeps a text shorter than the word from
  // wrapping round below zero.
  for (std::size_t i = 0; i + kWord.size() <= s.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < kWord.size() && same; ++k) same = lower(s[i + k]) == kWord[k];
    if (same) return i;
  }
  return std::string_view::npos;
}

// A "<" with no ">" after it.
bool open_tag(std::string_view s) {
  const auto lt = s.rfind('<');
  return lt != std::string_view::npos && s.find('>', lt) == std::string_view::npos;
}

// The result is still a tail of s, which strip_colours relies on to turn lengths back into
// positions.
std::string_view skip_white(std::string_view s) {
  while (!s.empty() && white(s.front())) s.remove_prefix(1);
  return s;
}

constexpr paint::Rgba kInk{34 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1};
constexpr paint::Rgba kEdge{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};

// Tells whether a button is lit for the current style. Smaller and Larger fall to the default,
// since they step a value and have no "on" state. With no colour in the style, no colour button is
// lit.
bool active(const Button& b, const EditStyle& style) {
  switch (b.kind) {
    case Button::Kind::Bold:
      return style.bold;
    case Button::Kind::Italic:
      return style.italic;
    case Button::Kind::Colour:
      return style.colour && *style.colour == b.value;
    case Button::Kind::Align:
      return style.align == b.value;
    default:
      return false;
  }
}

}  // namespace

// The order here is the order on screen from left to right. Alignment is offered for text boxes
// alone, which makes 11 buttons instead of 8.
std::vector<Button> buttons(std::string_view key) {
  using K = Button::Kind;
  std::vector<Button> out = {{K::Bold, 0},          {K::Italic, 0},        {K::Smaller, 0},
                             {K::Larger, 0},        {K::Colour, 0x000000}, {K::Colour, 0x595959},
                             {K::Colour, 0x0063FF}, {K::Colour, 0xC00000}};
  if (const auto kind = text_edit::kind_of(key); kind && kind->tag == text_edit::Kind::Tag::TextBox)
    for (std::uint32_t a : {1u, 2u, 3u}) out.push_back({K::Align, a});
  return out;
}

TextToolbarLayout layout(std::string_view key, const paint::Box& text, double zoom,
                         float top_limit) {
  const std::vector<Button> list = buttons(key);
  const auto n = static_cast<double>(list.size());
  const auto u = [zoom](double units) { return static_cast<float>(units * zoom); };
  TextToolbarLayout out;
  // Buttons are 24 units wide with gaps of 2 and a margin of 3 at both ends: 8 of them take 6 +
  // 192 + 14 = 212. The empty case avoids a negative gap.
  const float width = list.empty() ? u(6) : u(6 + 24 * n + 2 * (n - 1));
  const float above = text.y0 - u(6 + 30);
  // The bar sits above the text unless that would cross top_limit, and otherwise below. At zoom 1
  // with the text's top at 100, above is 64, so a limit of 50 leaves it there and one of 80 moves
  // it down.
  const float top = top_limit <= above ? above : text.y1 + u(6);
  out.box = paint::Box{text.x0, top, text.x0 + width, top + u(30)};
  for (std::size_t i = 0; i < list.size(); ++i) {
    const float left = text.x0 + u(3 + 26.0 * static_cast<double>(i));
    out.buttons.push_back(Placed{list[i], paint::Box{left, top + u(3), left + u(24), top + u(27)}});
  }
  return out;
}

// Edges count as inside and the first match wins; a point in a margin or gap gives nothing.
std::optional<Button> hit(const std::vector<Placed>& placed, float x, float y) {
  for (const Placed& p : placed)
    if (p.box.x0 <= x && x <= p.box.x1 && p.box.y0 <= y && y <= p.box.y1) return p.button;
  return std::nullopt;
}

// Returns the drawing steps from back to front: the panel, then for each button its highlight, if
// lit, and its sign. box, placed and zoom belong to one layout call, because letters and bars are
// sized by zoom and not by the placed boxes.
std::vector<paint::Op> ops(const paint::Box& box, const std::vector<Placed>& placed,
                           const EditStyle& style, double zoom) {
  const auto u = [zoom](double units) { return static_cast<float>(units * zoom); };
  std::vector<paint::Op> out;
  out.push_back(paint::RoundRect{box, u(4), paint::Rgba{1, 1, 1, 0.98f}, std::pair{kEdge, u(1)}});
  for (const Placed& p : placed) {
    const paint::Box& b = p.box;
    const float cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    if (active(p.button, style))
      out.push_back(
          paint::RoundRect{b, u(3), paint::Rgba{220 / 255.0f, 232 / 255.0f, 1, 1}, std::nullopt});
    switch (p.button.kind) {
      case Button::Kind::Bold:
      case Button::Kind::Italic:
      case Button::Kind::Larger:
      case Button::Kind::Smaller: {
        paint::Text t;
        t.x = cx;
        t.y = cy - u(8);
        t.box_height = u(16);
        t.size = u(13);
        t.weight = p.button.kind == Button::Kind::Bold ? 700 : 400;
        t.colour = kInk;
        t.centred = true;
        t.text = p.button.kind == Button::Kind::Bold     ? "B"
                 : p.button.kind == Button::Kind::Italic ? "I"
                 : p.button.kind == Button::Kind::Larger ? "A+"
                                                         : "A\xE2\x88\x92";
        out.push_back(std::move(t));
        break;
      }
      case Button::Kind::Colour: {
        // Half the side of the swatch: 7.2 for a button 24 wide.
        const float half = 0.3f * (b.x1 - b.x0);
        const std::uint32_t c = p.button.value;
        const paint::Rgba fill{((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                               (c & 0xFF) / 255.0f, 1};
        out.push_back(paint::RoundRect{paint::Box{cx - half, cy - half, cx + half, cy + half}, u(2),
                                       fill, std::pair{kEdge, u(1)}});
        break;
      }
      case Button::Kind::Align: {
        // At zoom 1 the outer bars run from cx - 5 to cx + 5. The middle one is 6 wide, so it
        // starts at cx - 5, cx - 3 or cx - 1 to sit left, centred or right.
        const float middle = p.button.value == 1   ? cx - u(5)
                             : p.button.value == 3 ? cx - u(1)
                                                   : cx - u(3);
        const std::pair<float, float> bars[] = {
            {cx - u(5), u(10)}, {middle, u(6)}, {cx - u(5), u(10)}};
        const float tops[] = {cy - u(5), cy - u(1), cy + u(3)};
        for (int i = 0; i < 3; ++i)
          out.push_back(paint::Boxes{{paint::Box{bars[i].first, tops[i],
                                                 bars[i].first + bars[i].second, tops[i] + u(1.5)}},
                                     kInk,
                                     std::nullopt});
        break;
      }
    }
  }
  return out;
}

// style and font_size must be those in force before the press: bold and italic write the opposite
// of the current state, and the size buttons step by 1 from the current size.
StyleWrite write_for(const Button& button, const EditStyle& style, double font_size) {
  using K = Button::Kind;
  switch (button.kind) {
    case K::Bold:
      return {"fontWeight", plv_json::Value(style.bold ? "normal" : "bold")};
    case K::Italic:
      return {"fontStyle", plv_json::Value(style.italic ? "normal" : "italic")};
    case K::Smaller:
      // Sizes stop at 6 here and at 96 below; a further press at the bound writes the bound again.
      return {"fontSize", plv_json::Value(std::max(font_size - 1, 6.0))};
    case K::Larger:
      return {"fontSize", plv_json::Value(std::min(font_size + 1, 96.0))};
    case K::Colour: {
      char hex[8];
      // The mask leaves six digits, so the "#", the digits and the closing null exactly fill the 8
      // bytes.
      std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(button.value & 0xFFFFFFu));
      return {"fontColor", plv_json::Value(hex)};
    }
    case K::Align:
      return {"textAlign", plv_json::Value(button.value == 2   ? "center"
                                           : button.value == 3 ? "right"
                                                               : "left")};
  }
  // Reached when the kind matches no case above.
  return {"fontWeight", plv_json::Value("bold")};
}

// Removes colour settings inside the tags of an HTML text and leaves the word "color" outside tags
// alone. Finished text moves from rest to out, and each turn takes at least the word itself off
// rest, so the loop ends.
std::string strip_colours(std::string_view html) {
  std::string_view rest = html;
  std::string out;
  while (true) {
    const std::size_t p = find_color(rest);
    if (p == std::string_view::npos) {
      out += rest;
      return out;
    }
    // The tag may have been opened in a part already moved to out, as happens with a second colour
    // in one tag. So when rest has no bracket before the word, out is asked instead.
    const bool in_tag = open_tag(rest.substr(0, p)) ||
                        (rest.substr(0, p).find('<') == std::string_view::npos &&
                         rest.substr(0, p).find('>') == std::string_view::npos && open_tag(out));
    const std::string_view after = skip_white(rest.substr(p + 5));
    std::optional<std::size_t> end;  // the end of the span to remove, in `rest`
    if (in_tag && !after.empty()) {
      const std::size_t a = rest.size() - after.size();
      if (after.front() == ':') {
        const auto stop = rest.find_first_of("\"';", a);
        // A style declaration goes together with its semicolon, but a closing quote stays, since
        // it ends the attribute.
        end = stop == std::string_view::npos ? rest.size() : rest[stop] == ';' ? stop + 1 : stop;
      } else if (after.front() == '=') {
        const std::string_view value = skip_white(after.substr(1));
        const std::size_t b = rest.size() - value.size();
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
          const auto close = rest.find(value.front(), b + 1);
          // An unclosed quote leaves end unset, and the word is then kept as it stands.
          if (close != std::string_view::npos) end = close + 1;
        } else {
          const auto stop = rest.find_first_of(" >", b);
          end = stop == std::string_view::npos ? rest.size() : stop;
        }
      }
    }
    // Nothing to remove: the word is copied as well, so the next search starts behind it.
    if (!end) {
      out += rest.substr(0, p + 5);
      rest.remove_prefix(p + 5);
      continue;
    }
    // Drops the spaces before the setting too, so that font color="red" size="2" becomes font
    // size="2".
    std::size_t keep = p;
    while (keep > 0 && rest[keep - 1] == ' ') --keep;
    out += rest.substr(0, keep);
    rest.remove_prefix(*end);
  }
}

// Looks the element up afresh for each write. If it isn't found, the error names the key and
// writes already made remain; an empty list succeeds without a lookup.
plv_base::Status apply(plv_json::Value& document, std::string_view key,
                       const std::vector<StyleWrite>& writes) {
  for (const auto& w : writes) {
    plv_json::Value* object = text_edit::element_mut(document, key);
    if (!object) return "the chart document has no " + std::string(key);
    (*object)[w.key] = w.value;
    // A new colour for the element also takes the colours out of its text, so that none set there
    // competes with it.
    if (w.key != "fontColor") continue;
    const plv_json::Value* text = plv_json::find(*object, "text");
    if (text && text->is_string())
      (*object)["text"] = plv_json::Value(strip_colours(text->get_ref<const std::string&>()));
  }
  return {};
}

}  // namespace plv_pptx_ui::text_toolbar
