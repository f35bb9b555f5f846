/*
 * Makes the pick lists and button groups that toolbar rows are built from, and maps arrow label
 * identities to document paths. palette_choice lists a palette and then calls keep_current, which
 * may append a stored colour the palette lacks, so the selected index is known only after that
 * call. stroke_button takes its choices from a module's config, while option_buttons turns a ready
 * list into one group with the current option disabled. Nothing here keeps state or changes the
 * document: buttons only describe the write to be made.
 */
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace plv_pptx_ui_model::menus::toolbar_actions {

using plv_json::Value;

namespace {

// "rgb…", or "#" and three or six hexadecimal digits.
bool is_colour_literal(std::string_view s) {
  // This prefix is matched in lower case only, and what follows it is not checked. A text shorter
  // than three characters simply fails to match.
  if (s.substr(0, 3) == "rgb") return true;
  if (s.empty() || s[0] != '#' || (s.size() != 4 && s.size() != 7)) return false;
  for (char c : s.substr(1))
    if (!plv_base::ascii::is_hex_digit(c)) return false;
  return true;
}

// Gives null for a null or non-object input, so lookups can be nested without a test at each
// level.
const Value* member_in(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}

}  // namespace

// A key without a label of its own is shown as it stands.
std::string label_of(std::string_view key) {
  if (key == "labelText") return "Label";
  if (key == "quickStyle") return "Quick style";
  if (key == "displayType") return "Show";
  if (key == "formatInput") return "Format";
  if (key == "seriesVisibility") return "Manage series";
  return std::string(key);
}

// Makes sure a current colour is among the options. The caller passes its own search result, and
// the returned index is valid only when the returned flag is true.
std::pair<bool, std::size_t> keep_current(Options& options, bool found, std::size_t index,
                                          std::string_view current) {
  const std::string_view colour = plv_base::utf8::trim_white_space(current);
  // Text that is no colour literal is never appended, but a match already found is kept, so a
  // palette entry in some other notation can still be selected.
  if (!is_colour_literal(colour)) return {found, index};
  if (found) return {true, index};
  // The trimmed form is stored, so " #abc " is added as "#abc", and its index is the new last one.
  options.push_back(Option{std::string(colour), Value(colour)});
  return {true, options.size() - 1};
}

std::pair<Options, std::optional<std::size_t>> palette_choice(std::span<const std::string> palette,
                                                              const Value& current) {
  // A current value that is not text is treated as no colour.
  const std::string c = current.is_string() ? current.get<std::string>() : std::string();
  Options options;
  options.reserve(palette.size() + 1);
  for (const std::string& colour : palette) options.push_back(Option{colour, Value(colour)});
  bool found = false;
  std::size_t index = palette.size();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // Compared without regard to ASCII case, and the first match wins.
    if (plv_base::ascii::iequal(palette[i], c)) {
      found = true;
      index = i;
      break;
    }
  }
  const auto [kept, at] = keep_current(options, found, index, c);
  return {std::move(options), kept ? std::optional<std::size_t>(at) : std::nullopt};
}

// Flattens a list in which header elements name the group of the elements after them. After a
// header "Solid", the value "Thin|2" gets the label "Solid Thin" but keeps "Thin|2" as its value.
Options stroke_style_choices(const Value& options) {
  Options out;
  if (!options.is_array()) return out;
  std::string header;
  for (const Value& element : options) {
    const Value* value = member_in(&element, "value");
    const std::string v = value && value->is_string() ? value->get<std::string>() : std::string();
    const Value* is_header = member_in(&element, "isHeader");
    if (is_header && is_header->is_boolean() && is_header->get<bool>()) {
      header = v;
      continue;
    }
    // Under the header "None" the label is just "None". A value without "|" is used whole, since
    // the search then gives npos.
    std::string label =
        header == "None" ? std::string("None") : header + " " + v.substr(0, v.find('|'));
    out.push_back(Option{std::move(label), Value(v)});
  }
  return out;
}

Button stroke_button(std::string id, const Value& config, std::string_view current, How how) {
  const Value* controls = member_in(&config, "controls");
  const Value* options = member_in(member_in(controls, "strokeStyle"), "options");
  // A module without stroke options gives an empty list, and the button then shows only the
  // current text.
  Options choices = stroke_style_choices(options ? *options : Value());
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].value.is_string() && choices[i].value.get_ref<const std::string&>() == current) {
      chosen = i;
      break;
    }
  }
  // The label is copied here because choices is moved into the act just below. A style that
  // matches no option is shown as it was passed.
  const std::string shown = chosen ? choices[*chosen].label : std::string(current);
  Button b = button(std::move(id), shown + " \xE2\x96\xBE",
                    Act::Choose{chosen, "strokeStyle", std::move(choices)});
  b.how = std::move(how);
  return b;
}

// Gives the path of the arrow that a label part belongs to: "arrowLabelPart-a1-absolute-format"
// becomes "annotations.cagrs.a1" if "a1" is found under cagrs. An identity with another prefix, or
// an id found nowhere, gives no path.
std::optional<std::string> arrow_part_base(const Value& document, std::string_view identity) {
  constexpr std::string_view kPrefix = "arrowLabelPart-";
  if (identity.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view id = identity.substr(kPrefix.size());
  constexpr std::string_view kAbsolute = "-absolute-format";
  constexpr std::string_view kPercentage = "-percentage-format";
  // At most one format suffix is removed. An id with neither suffix is used whole.
  if (id.size() > 15 && id.ends_with(kAbsolute)) {
    id.remove_suffix(kAbsolute.size());
  } else if (id.size() > 17 && id.ends_with(kPercentage)) {
    id.remove_suffix(kPercentage.size());
  }
  // The id becomes a path segment: one holding a "." would name another
  // member, so it names no arrow.
  if (id.find('.') != std::string_view::npos) return std::nullopt;
  const Value* annotations = member_in(&document, "annotations");
  // Searched in this order, so an id present in two collections resolves to the earlier one.
  for (const char* collection : {"differenceArrows", "levelArrows", "cagrs"}) {
    const Value* arrow = member_in(member_in(annotations, collection), id);
    if (arrow && arrow->is_object())
      return "annotations." + std::string(collection) + "." + std::string(id);
  }
  return std::nullopt;
}

Options options_from_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  Options out;
  out.reserve(pairs.size());
  for (const auto& [label, value] : pairs) out.push_back(Option{label, Value(value)});
  return out;
}

// Builds one radio group. Items are numbered from first, so a list split over several calls can
// share one current index: with first = 3 and current = 4, the second item is checked. Without a
// current index none is checked and every button can write.
std::vector<Button> option_buttons(const std::vector<OptionItem>& items, std::size_t first,
                                   std::optional<std::size_t> current, std::string_view write_path,
                                   std::string_view id_prefix, const How& how) {
  std::vector<Button> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const OptionItem& item = items[i];
    const std::size_t k = first + i;
    const bool checked = current && *current == k;
    Act act = checked ? Act(Act::Disabled{}) : Act(Act::Set{std::string(write_path), item.value});
    Button b = button(std::string(id_prefix) + "." + item.key, item.description, std::move(act));
    b.group = std::string(id_prefix);
    b.checked = checked;
    b.how = how;
    out.push_back(std::move(b));
  }
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
