// The row of a text edited in place (title, subtitle, footnote, a multiline
// text or an axis title): font, size and, for axis titles only, bold,
// italic, underline and colour of the whole text element.
#include <algorithm>
#include <array>

#include "menus/toolbar_actions/module_reading.h"
#include "plv_base/ascii.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;
namespace mr = module_reading;

// The font and size shown come from the module's config, with Arial and 14 as fallbacks, while
// weight, style, decoration and colour are read from the document under the axis path. Without a
// text path the buttons are still added, but disabled; with a text path outside the axes the last
// four stay disabled.
Row wysiwyg_row(const Value& module, const std::optional<std::string>& text_path,
                const Value& document) {
  static constexpr std::array<std::string_view, 8> kFonts = {
      "Arial",  "Calibri",         "Courier New",  "Helvetica",
      "Tahoma", "Times New Roman", "Trebuchet MS", "Verdana"};
  const Value* config = mr::config_of(module);
  const std::string font = mr::text_or(mr::member(config, "fontFamily"), "Arial");
  const double size = mr::number_or(mr::member(config, "fontSize"), 14);
  std::vector<std::string> fonts;
  // A font outside the list goes in front, so the current font is in the menu and its index can be
  // found below. "Georgia" gives nine entries with index 0; "Calibri" gives eight with index 1.
  if (std::find(kFonts.begin(), kFonts.end(), font) == kFonts.end()) fonts.push_back(font);
  for (std::string_view f : kFonts) fonts.emplace_back(f);
  const std::optional<std::string> axis =
      text_path && text_path->starts_with("axes.") ? text_path : std::optional<std::string>();

  Row row;
  row.label = "Text";
  const auto add = [&](Button b) {
    b.how = How::SetValue{};
    row.buttons.push_back(std::move(b));
  };
  if (text_path) {
    Options options;
    std::optional<std::size_t> at;
    for (const auto& f : fonts) {
      if (!at && f == font) at = options.size();
      options.push_back(Option{f, Value(f)});
    }
    add(button("wysiwyg.fontFamily", font + std::string(mr::kDrop),
               Act::Choose{at, *text_path + ".fontFamily", std::move(options)}));
  } else {
    add(button("wysiwyg.fontFamily", font + std::string(mr::kDrop), Act::Disabled{}));
  }
  // A step that would leave 4 to 72 is disabled instead of clamped: at 72 the up step asks for 73
  // and is disabled, while the down step still sets 71.
  const auto step_to = [&](double x) -> Act {
    if (!text_path || x < 4 || x > 72) return Act::Disabled{};
    return Act::Set{*text_path + ".fontSize", Value(x)};
  };
  add(button("wysiwyg.fontSize.down", "A-", step_to(size - 1)));
  // The value between the steps opens the list of sizes, as a person
  // expects of it, instead of only showing the size.
  if (text_path) {
    auto [sizes, at] = font_size_choice(size, 4, 72);
    add(button("wysiwyg.fontSize.value", mr::shortest(size) + " pt",
               Act::Choose{at, *text_path + ".fontSize", std::move(sizes)}));
  } else {
    row.buttons.push_back(
        button("wysiwyg.fontSize.value", mr::shortest(size) + " pt", Act::Disabled{}));
  }
  add(button("wysiwyg.fontSize.up", "A+", step_to(size + 1)));

  for (const auto& [id, label, key, on, off] :
       {std::tuple{"wysiwyg.bold", "B", "fontWeight", "bold", "normal"},
        std::tuple{"wysiwyg.italic", "I", "fontStyle", "italic", "normal"},
        std::tuple{"wysiwyg.underline", "U", "textDecoration", "underline", "none"}}) {
    Button b = button(id, label, Act::Disabled{});
    if (axis) {
      const std::string at = *axis + "." + key;
      const auto now = mr::text(path::get(document, at));
      // A stored weight of "700" counts as bold too, so a click on it writes "normal". Any other
      // weight, such as "600", shows unchecked and a click writes "bold".
      b.checked = now && (*now == on || (std::string_view(key) == "fontWeight" && *now == "700"));
      b.act = Act::Set{at, Value(b.checked ? off : on)};
    }
    add(std::move(b));
  }
  if (axis) {
    Options options = options_from_pairs(
        {{"Black", "#000000"}, {"Dark grey", "#333333"}, {"Grey", "#595959"}, {"Navy", "#1f3864"}});
    const std::string stored = mr::text_or(path::get(document, *axis + ".fontColor"), "");
    bool found = false;
    std::size_t index = options.size();
    // Only text as long as "#rrggbb" can match an option. Letter case is ignored, so a stored
    // "#1F3864" selects Navy at index 3. Without a match, index stays at options.size() and found
    // stays false.
    if (stored.size() == 7)
      for (std::size_t i = 0; i < options.size() && !found; ++i)
        if (plv_base::ascii::iequal(options[i].value.get_ref<const std::string&>(), stored)) {
          found = true;
          index = i;
        }
    // This has to run before the options are moved into the action below. When kept is false, the
    // menu opens with no entry selected.
    const auto [kept, at] = keep_current(options, found, index, stored);
    add(button("wysiwyg.fontColor", "Colour \xE2\x96\xBE",
               Act::Choose{kept ? std::optional<std::size_t>(at) : std::nullopt,
                           *axis + ".fontColor", std::move(options)}));
  } else {
    add(button("wysiwyg.fontColor", "Colour \xE2\x96\xBE", Act::Disabled{}));
  }
  return row;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
