/*
 * Turns the toolbar's rows of buttons into a description of what to show: the control for each
 * button, its text and state, and the heading it stands under. groups_of walks the rows, asking
 * sub_label for the heading and spec_of for the control. spec_of goes by the button's dotted id,
 * its action and its label, so a renamed id segment can change the control without any error.
 * colour_list, line_style and dash_preview look into a choice's values to see whether it can be
 * shown as colours or lines. next_enabled steps through entries past disabled ones, and spoken
 * puts a finished spec into words.
 */
#include "plv_pptx_ui/toolbar_model/card.h"
#include "plv_base/ascii.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace plv_pptx_ui::toolbar_model {

using plv_json::Value;
namespace ta = toolbar_actions;

namespace {

constexpr std::string_view kOpensList = "\xE2\x96\xBE";  // "▾"

// For "line.smoothness.off" this is "off"; an id without a dot is its own last segment.
std::string_view last_segment(std::string_view id) {
  const auto dot = id.rfind('.');
  return dot == std::string_view::npos ? id : id.substr(dot + 1);
}

// For "line.smoothness.off" this is "smoothness". Without a dot the result is empty, and with a
// single dot it is the part before it.
std::string_view second_to_last_segment(std::string_view id) {
  const auto dot = id.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view head = id.substr(0, dot);
  const auto before = head.rfind('.');
  return before == std::string_view::npos ? head : head.substr(before + 1);
}

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// Null when nothing is selected, the index is out of range or the value is no string. The pointer
// leads into the choice, so it is valid no longer than the choice itself.
const std::string* selected_text(const ta::Act::Choose& choice) {
  if (!choice.current || *choice.current >= choice.options.size()) return nullptr;
  const Value& v = choice.options[*choice.current].value;
  return v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
}

// The path a button writes: that of its value write, choice or text field.
std::optional<std::string> path_of(const ta::Button& b) {
  if (const auto* set = b.act.get<ta::Act::Set>()) return set->path;
  if (const auto* choice = b.act.get<ta::Act::Choose>()) return choice->path;
  if (const auto* text = b.act.get<ta::Act::Text>()) return text->path;
  return std::nullopt;
}

// Common start of the specs: the enabled and checked states come from the button here, so the
// branches of spec_of have just the kind and the text to choose.
Spec made(const ta::Button& b, Kind kind, std::optional<std::string> text = std::nullopt) {
  Spec s;
  s.kind = std::move(kind);
  s.text = std::move(text);
  s.enabled = b.enabled();
  s.checked = b.checked;
  return s;
}

// Adds the path the button writes and marks the choice whose id ends in "none"; specs built by
// made alone leave both at their defaults.
Spec icon(const ta::Button& b, std::string name) {
  Spec s = made(b, kind::Icon{std::move(name)}, clean_label(b.label));
  s.path = path_of(b);
  s.none_marker = last_segment(b.id) == "none";
  return s;
}

// Rule 7's icons of position-like choices.
std::string position_icon(std::string_view before, std::string_view last) {
  // A suffix from the id is used only after it matched a known word. Anything else gets the
  // fallback name of its family, so an unexpected id can't produce an icon name that isn't listed
  // here.
  if (before == "labelShape") {
    if (last == "none" || last == "pill" || last == "rounded") return "shape." + std::string(last);
    return "shape.plain";
  }
  if (before == "smoothness") return last == "off" ? "line.straight" : "line.smooth";
  if (before == "axisPosition") {
    if (last == "left" || last == "right" || last == "bottom") return "side." + std::string(last);
    return "side.top";
  }
  if (before == "labelPosition") {
    if (last == "top" || last == "bottom" || last == "chart-top")
      return "labelPosition." + std::string(last);
    return "labelPosition.default";
  }
  if (before == "overflowStrategy") {
    if (last == "none" || last == "rotation" || last == "alternating")
      return "overflow." + std::string(last);
    return "overflow.other";
  }
  // Families not named above end here, the draw points of a line among them.
  return last == "off" ? "markers.off" : "markers.on";
}

// Rules 12 and 13: a line style or a plain list for a choice, else by the
// action and the "▾" mark.
Spec choice_or_plain(const ta::Button& b) {
  const std::string label = clean_label(b.label);
  if (const auto* choice = b.act.get<ta::Act::Choose>()) {
    // The preview comes from the selected value, so one and the same choice can show as a line or
    // as a list, depending on what is picked.
    if (auto preview = line_style(choice->path, choice->options, choice->current))
      return made(b, kind::LineStyle{label, std::move(*preview)});
    return made(b, kind::Dropdown{label});
  }
  if (b.act.is<ta::Act::Text>()) return made(b, kind::Edit{label});
  // Asks the raw label, because clean_label has already taken the mark off the other one.
  if (std::string_view(b.label).ends_with(kOpensList)) return made(b, kind::Dropdown{label});
  return made(b, kind::TextButton{label});
}

Spec colour(const ta::Button& b, const ColourList& list) {
  // White stands in when no colour is selected or the selected one can't be read.
  paint::Rgba c{1, 1, 1, 1};
  if (list.current)
    if (auto read = rgba(*list.current)) c = *read;
  const std::string label = clean_label(b.label);
  // A bare "Colour" doesn't say what is coloured, so a font colour gets a fuller text; a label
  // that says more is kept.
  std::string text = last_segment(b.id) == "fontColor" && label == "Colour" ? "Font colour" : label;
  return made(b, kind::Colour{c}, std::move(text));
}

std::string hex2(float channel) {
  // Rounds and keeps the value within two digits: 0.5 gives 127.5, so 128 and "80", while 1.2 is
  // held at "FF".
  const long v = std::min(255L, std::lround(channel * 255.0));
  char out[3];
  std::snprintf(out, sizeof out, "%02X", static_cast<unsigned>(std::max(0L, v)));
  return out;
}

}  // namespace

// Marks go first and white space second, because the mark follows the space: "Font ▾" loses the
// mark, then the blank, and leaves "Font".
std::string clean_label(std::string_view label) {
  while (label.ends_with(kOpensList)) label.remove_suffix(kOpensList.size());
  return std::string(plv_base::ascii::trim_c_space_end(label));
}

// Chooses the control for a button by rules tried in order, where the first match wins; moving a
// rule can change the control of ids that match two. Where the last segment alone would not settle
// the meaning, the rule also tests the rest of the id or the action.
Spec spec_of(const ta::Button& b) {
  const std::string_view id = b.id;
  const std::string_view last = last_segment(id);
  const std::string label = clean_label(b.label);
  const auto* choice = b.act.get<ta::Act::Choose>();

  // 1. Sliders.
  if (auto range = ta::slider(b)) return made(b, kind::Slider{range->first, range->second});
  // 2. and 3.
  if (id == "charts.sameScale")
    return made(
        b, kind::TextButton{label},
        "Only charts whose values run the same way (columns and lines, or bars) can share a scale");
  if (id == "generalChart.data") return made(b, kind::Menu{"", {"data"}, false}, "Data");
  // 4. Buttons that open a panel.
  if (b.act.is<ta::Act::Table>()) {
    if (last == "seriesVisibility")
      return made(b, kind::Menu{"", {"seriesOptions"}, false}, "Series Options");
    if (last == "columnProperties")
      return made(
          b,
          kind::Menu{"", {"columnType.start", "columnType.contribution", "columnType.total"}, true},
          "Column types");
    // Tables without a rule of their own share the "menu" entry and are told apart by their label.
    return made(b, kind::Menu{label, {"menu"}, true}, label);
  }
  // 5. Check boxes.
  if (id == "shadedRegion.labelVisible") return made(b, kind::Check{}, "Show label");
  // The dots on both sides tie the match to whole segments, so a longer segment name that merely
  // starts the same way is not caught.
  if (contains(id, ".seriesVisibility.visible.") || contains(id, ".seriesVisibility.legend."))
    return made(b, kind::Check{}, label);
  // 6. By the last segment.
  const bool font_size = contains(id, ".fontSize.");
  if (last == "up" && font_size) return made(b, kind::Increase{}, "Increase font size");
  if (last == "down" && font_size) return made(b, kind::Decrease{}, "Decrease font size");
  if (last == "value" && font_size) {
    std::string size = label;
    // Takes off the blank and the unit, three characters, so "12 pt" becomes "12"; a label without
    // the unit is shown as it is.
    if (size.ends_with(" pt")) size.resize(size.size() - 3);
    return made(b, kind::FontSize{std::move(size)});
  }
  if (last == "bold") return made(b, kind::Toggle{"bold"}, "Bold");
  if (last == "italic") return made(b, kind::Toggle{"italic"}, "Italic");
  if (last == "underline") return made(b, kind::Toggle{"underline"}, "Underline");
  if (last == "reverseDirection" && id.starts_with("arrow."))
    return made(b, kind::Toggle{"swap"}, "Swap the arrow start and end points");
  if (id.starts_with("generalChart.quickStyle.") && (last == "sizeUp" || last == "sizeDown")) {
    const bool up = last == "sizeUp";
    // A disabled step names the bound that stopped it instead of what it would do. 96 and 6 are
    // the same bounds that write_for keeps to in the text toolbar.
    std::string text = b.enabled() ? std::string("All text 1 pt ") + (up ? "larger" : "smaller")
                                   : std::string("All text is at ") + (up ? "96" : "6") + " pt";
    return made(b, kind::Step{up ? "Larger" : "Smaller"}, std::move(text));
  }
  // Words such as "center", "start" or "none" are too common to decide by themselves, hence the
  // second test on the id here and in the rules below.
  if ((last == "edge" || last == "center") && id.starts_with("categoryAlignment."))
    return icon(b, "alignment." + std::string(last));
  if ((last == "start" || last == "contribution" || last == "total") && contains(id, ".type."))
    return icon(b, "columnType." + std::string(last));
  if ((last == "solid" || last == "segmented") && contains(id, ".display."))
    return icon(b, "display." + std::string(last));
  if ((last == "vertical" || last == "horizontal") && contains(id, ".orientation."))
    return icon(b, "orientation." + std::string(last));
  if ((last == "local" || last == "fullWidth") && id.starts_with("break.coverageMode."))
    return icon(b, "coverage." + std::string(last));
  // 7. Position-like choices.
  if (contains(id, ".axisPosition.") || contains(id, ".labelPosition.") ||
      contains(id, ".overflowStrategy.") || id.starts_with("arrow.labelShape.") ||
      id.starts_with("line.drawPoints.") || id.starts_with("line.smoothness."))
    return icon(b, position_icon(second_to_last_segment(id), last));
  // 8. and 9.
  if (contains(id, ".seriesVisibility.type."))
    return icon(b, last == "line"        ? "seriesType.line"
                   : last == "clustered" ? "seriesType.clustered"
                                         : "seriesType.bars");
  if (contains(id, ".axisToggle.") || contains(id, ".seriesVisibility.axis.")) {
    // The side is read from the wording of the label and not from the id, so a reworded label
    // falls back to the plain axis icon.
    if (label == "Top axis") return icon(b, "axis.top");
    if (label == "Bottom axis") return icon(b, "axis.bottom");
    if (label == "Right axis") return icon(b, "axis.right");
    return icon(b, "axis");
  }
  // 10. By the last segment once more.
  if (last == "scaleDown") {
    std::string exponent = label;
    // Cuts a leading "×10^", which is 5 bytes because the sign takes two in UTF-8: "×10^3" leaves
    // "3". The literal is split because "10" right after the escape would be read as more hex
    // digits.
    if (exponent.starts_with("\xC3\x97"
                             "10^"))
      exponent.erase(0, 5);
    return made(b, kind::Scale{std::move(exponent)}, "Scale");
  }
  // The picture needs a selected string value that has an icon; other chart type choices become a
  // plain list. A button with this id but no choice passes on to the later rules.
  if (last == "chartType" && choice) {
    if (const std::string* type = selected_text(*choice); type && has_chart_icon(*type))
      return made(b, kind::ChartType{label, *type}, label);
    return made(b, kind::Dropdown{label});
  }
  if (last == "resetColor") return made(b, kind::Reset{}, "Reset fill");
  if (last == "resetStroke") return made(b, kind::Reset{}, "Reset stroke");
  if (last == "resetFontColor") return made(b, kind::Reset{}, "Reset colour");
  // Worked out ahead of the next two rules because both step aside for a list of colours, which
  // rule 11 then takes.
  const auto colours = colour_list(b.act);
  if (last == "fontFamily" && !colours) {
    if (choice && id.starts_with("generalChart.quickStyle."))
      return made(b, kind::FontFamily{label});
    return choice_or_plain(b);
  }
  if (last == "setColours" && !colours) {
    if (choice && id.starts_with("generalChart.quickStyle.")) {
      // The index is checked before use; with no valid selection the control shows its label and
      // no swatches.
      const bool picked = choice->current && *choice->current < choice->options.size();
      return made(b, kind::ColourSets{
                         label, picked ? option_swatches(choice->options[*choice->current].value)
                                       : std::vector<paint::Rgba>{}});
    }
    return choice_or_plain(b);
  }
  // 11. to 13.
  if (colours) return colour(b, *colours);
  return choice_or_plain(b);
}

// Finds the heading a button stands under, or nothing. The table is tried from top to bottom, and
// the last segment counts only when no rule matched: "gridline.lineColor" gets "Color" from the
// table, "title.fontColor" gets it from its last segment.
std::optional<std::string> sub_label(std::string_view id) {
  struct Rule {
    // Texts for Contains and Starts end in a dot, so that they match a whole segment; Is compares
    // the entire id.
    enum How { Contains, Starts, Is } how;
    std::string_view text;
    std::string_view heading;
  };
  static constexpr Rule kRules[] = {
      {Rule::Contains, ".fontSize.", "Font size"},
      {Rule::Contains, ".orientation.", "Orientation"},
      {Rule::Contains, ".axisToggle.", "Axis"},
      {Rule::Contains, ".axisPosition.", "Position"},
      {Rule::Contains, ".labelPosition.", "Label position"},
      {Rule::Starts, "categoryAlignment.", "Category position"},
      {Rule::Is, "gridline.strokeStyle", "Line Style"},
      {Rule::Is, "gridline.lineColor", "Color"},
      {Rule::Is, "break.breakStyle", "Break Style"},
      {Rule::Starts, "break.coverageMode.", "Coverage"},
      {Rule::Contains, ".overflowStrategy.", "Overflow strategy"},
      {Rule::Starts, "arrow.labelShape.", "Label shape"},
      {Rule::Starts, "line.drawPoints.", "Markers"},
      {Rule::Starts, "line.smoothness.", "Smoothness"},
      {Rule::Is, "line.fillOpacity", "Fill Opacity"},
      {Rule::Is, "shadedRegion.opacity", "Opacity %"},
      {Rule::Is, "shadedRegion.fillColor", "Fill"},
      {Rule::Is, "shadedRegion.labelText", "Label"},
      {Rule::Is, "shadedRegion.labelVisible", "Label"},
      {Rule::Is, "shadedRegion.borderColor", "Border"},
      {Rule::Is, "shadedRegion.borderStyle", "Style"},
      {Rule::Starts, "shadedRegion.borderWidth.", "Width"},
      {Rule::Is, "generalChart.data", "Data"},
  };
  for (const Rule& r : kRules) {
    const bool hit = r.how == Rule::Contains ? contains(id, r.text)
                     : r.how == Rule::Starts ? id.starts_with(r.text)
                                             : id == r.text;
    if (hit) return std::string(r.heading);
  }
  const std::string_view last = last_segment(id);
  if (last == "chartType") return "Chart type";
  if (last == "fontColor") return "Color";
  if (last == "bold" || last == "italic" || last == "underline" || last == "quickStyle")
    return "Style";
  if (last == "fontFamily") return "Font";
  if (last == "seriesVisibility") return "Series";
  if (last == "columnProperties") return "Column types";
  return std::nullopt;
}

// Makes one group per row, even for a row without buttons, and gathers neighbouring buttons with
// the same heading into one module. In a row labelled "Title", the headings "Font size", "Font
// size", none, none, "Axis", none give four modules: "Font size" with two specs, "Title" with two,
// "Axis" with one, and one with an empty title.
std::pair<std::vector<Group>, std::vector<std::pair<std::size_t, std::size_t>>> groups_of(
    const std::vector<ta::Row>& rows) {
  std::pair<std::vector<Group>, std::vector<std::pair<std::size_t, std::size_t>>> out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Group group{rows[r].label, {}, std::nullopt};
    std::vector<std::optional<std::string>> module_labels;
    bool unlabelled = false;
    for (std::size_t i = 0; i < rows[r].buttons.size(); ++i) {
      const ta::Button& b = rows[r].buttons[i];
      std::optional<std::string> s = sub_label(b.id);
      // Compares headings and not titles, so two neighbours without a heading match as well. Only
      // the last module is asked: the headings A, B, A make three modules. module_labels grows in
      // step with the modules.
      if (!group.modules.empty() && module_labels.back() == s) {
        group.modules.back().specs.push_back(spec_of(b));
      } else {
        std::string title;
        if (s) {
          title = *s;
        } else if (!unlabelled) {
          // The row's label goes to the first module without a heading; a later one stays untitled
          // instead of repeating it.
          title = rows[r].label;
          unlabelled = true;
        }
        group.modules.push_back(Module{std::move(title), {spec_of(b)}});
        module_labels.push_back(std::move(s));
      }
      // Adds one pair per spec, in the order the specs are appended, so that a position among all
      // specs leads back to its row and button.
      out.second.emplace_back(r, i);
    }
    out.first.push_back(std::move(group));
  }
  return out;
}

// A choice counts as a list of colours when it has at least one string value and normalize accepts
// every string. Values of other types are passed over, but a single string that is no colour
// rejects the whole list.
std::optional<ColourList> colour_list(const ta::Act& act) {
  const auto* choice = act.get<ta::Act::Choose>();
  if (!choice) return std::nullopt;
  std::vector<std::string> colours;
  for (const ta::Option& o : choice->options) {
    if (!o.value.is_string()) continue;
    auto normal = normalize(o.value.get_ref<const std::string&>());
    if (!normal) return std::nullopt;
    colours.push_back(std::move(*normal));
  }
  if (colours.empty()) return std::nullopt;
  ColourList list;
  if (choice->current && *choice->current < colours.size())
    list.current = colours[*choice->current];
  return list;
}

// Reads the "swatches" array of an option's value. A value of another shape gives an empty list,
// and entries that are not six hex digits are skipped, so the result can be shorter than the
// array.
std::vector<paint::Rgba> option_swatches(const Value& value) {
  std::vector<paint::Rgba> out;
  const Value* swatches = value.is_object() ? plv_json::find(value, "swatches") : nullptr;
  if (!swatches || !swatches->is_array()) return out;
  for (const Value& s : *swatches) {
    if (!s.is_string()) continue;
    std::string_view t = plv_base::ascii::trim_c_space(s.get_ref<const std::string&>());
    while (t.starts_with('#')) t.remove_prefix(1);
    // The cast matters because isxdigit is undefined for negative char values, which bytes outside
    // ASCII can have.
    if (t.size() != 6 || !std::all_of(t.begin(), t.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        }))
      continue;
    // stoul throws on text that is no number; the check above has made sure of six hex digits.
    const unsigned long n = std::stoul(std::string(t), nullptr, 16);
    out.push_back(paint::Rgba{static_cast<float>((n >> 16) & 0xFF) / 255.0f,
                              static_cast<float>((n >> 8) & 0xFF) / 255.0f,
                              static_cast<float>(n & 0xFF) / 255.0f, 1.0f});
  }
  return out;
}

// Compares the whole pattern text, so "5, 5" with a blank is not recognised. For a pattern outside
// the list there is no preview, and the choice is then shown as a dropdown.
std::optional<LinePreview> dash_preview(std::string_view dashes) {
  using F = LinePreview::Form;
  F form;
  if (dashes.empty())
    form = F::Solid;
  else if (dashes == "5,5")
    form = F::Dashed;
  else if (dashes == "2,2")
    form = F::Dotted;
  else if (dashes == "10,5,2,5")
    form = F::DashDot;
  else if (dashes == "10,5")
    form = F::LongDash;
  else
    return std::nullopt;
  return LinePreview{form, std::string(dashes)};
}

// Gives nothing unless a valid index leads to a string value. Stroke and break names are tried for
// any path.
std::optional<LinePreview> line_style(std::string_view path, const ta::Options& options,
                                      std::optional<std::size_t> selected) {
  if (!selected || *selected >= options.size() || !options[*selected].value.is_string())
    return std::nullopt;
  const std::string& text = options[*selected].value.get_ref<const std::string&>();
  if (auto p = stroke_preview(text)) return p;
  if (auto p = break_preview(text)) return p;
  // Dash patterns need the test on the path because dash_preview takes an empty text as a solid
  // line; without it, an empty value of an unrelated choice could be drawn as one.
  if (path.ends_with("dashArray")) return dash_preview(text);
  return std::nullopt;
}

// Finds the next enabled entry from current in strides of step, going round at both ends. With
// four entries, entry 0 disabled, current 3 and step 1, it tries 0, then 1, and returns {true, 1}.
// The flag tells whether the position may be used; an empty list gives {false, 0}.
std::pair<bool, std::size_t> next_enabled(const std::vector<bool>& enabled,
                                          std::optional<std::size_t> current, std::int64_t step) {
  const auto n = static_cast<std::int64_t>(enabled.size());
  if (n == 0) return {false, 0};
  // With no current entry the start lies just outside the list, so a step of 1 reaches entry 0
  // first and a step of -1 reaches the last.
  const std::int64_t start = current ? static_cast<std::int64_t>(*current) : (step <= 0 ? n : -1);
  // Steps are reduced first so that no product overflows.
  const std::int64_t s = step % n;
  auto at = [&](std::int64_t k) {
    // The remainder takes the sign of the dividend in C++, so n is added and reduced once more to
    // land in 0 to n - 1.
    return static_cast<std::size_t>((((start % n) + (k % n) * s) % n + n) % n);
  };
  for (std::int64_t k = 1; k < n; ++k) {
    const std::size_t p = at(k);
    if (enabled[p]) return {true, p};
  }
  // After n strides the walk is back at its start, so the current entry comes last and is returned
  // even when disabled.
  const std::size_t p = at(n);
  return {enabled[p], p};
}

// Puts a control into words. Controls that show a value are read as heading and value, such as
// "Font size: 12", or as the value alone when the group has no name. Icons, toggles, check boxes
// and menus fall to the end and use their text, or the group's name without one.
std::string spoken(std::string_view group, const Spec& spec) {
  auto with_group = [&](const std::string& value) {
    return group.empty() ? value : std::string(group) + ": " + value;
  };
  const Kind& k = spec.kind;
  if (const auto* c = std::get_if<kind::Colour>(&k)) {
    if (!spec.text) return std::string(group);
    // The colour is read out as hex digits after the text, such as "Fill #FF0000"; opacity is left
    // out.
    return *spec.text + " #" + hex2(c->colour.r) + hex2(c->colour.g) + hex2(c->colour.b);
  }
  // The label wins over spec.text here, which can hold a long explanation, as for the shared scale
  // button.
  if (const auto* t = std::get_if<kind::TextButton>(&k)) return t->label;
  if (const auto* d = std::get_if<kind::Dropdown>(&k)) return with_group(d->label);
  if (const auto* f = std::get_if<kind::FontFamily>(&k)) return with_group(f->label);
  if (const auto* e = std::get_if<kind::Edit>(&k)) return with_group(e->label);
  if (const auto* f = std::get_if<kind::FontSize>(&k)) return with_group(f->size);
  if (const auto* c = std::get_if<kind::ChartType>(&k)) return with_group(c->label);
  if (const auto* c = std::get_if<kind::ColourSets>(&k)) return with_group(c->label);
  if (const auto* l = std::get_if<kind::LineStyle>(&k)) return with_group(l->label);
  if (const auto* s = std::get_if<kind::Scale>(&k)) return with_group("\xC3\x97 10^" + s->exponent);
  if (const auto* s = std::get_if<kind::Slider>(&k)) return with_group(std::to_string(s->index));
  if (std::holds_alternative<kind::Step>(k)) return std::string(group);
  return spec.text ? *spec.text : std::string(group);
}

}  // namespace plv_pptx_ui::toolbar_model
