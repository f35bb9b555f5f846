#pragma once
// What the pivot reader and writers share inside the library.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plv_base/utf8.h"

namespace cellwright_xlsx::pivot::detail {

inline constexpr std::string_view kDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

inline std::string_view trim(std::string_view s) { return plv_base::utf8::trim_white_space(s); }

// The largest kept part: a table whose definition, cache or records are larger is written
// afresh from its record.
inline constexpr std::size_t kMaxKeptPartBytes = 67108864;

// One attribute of a start tag in a part's text: its name as written, where its value lies in
// the text (between the quotes) and the depth of its element (0 for the root).
struct AttrAt {
  std::string_view name;
  std::size_t from = 0, to = 0;
  std::size_t depth = 0;
};
// Calls `visit` for every attribute of every start tag of the text, in order. Comments,
// processing instructions and character data sections are passed over; a text cut off ends the
// walk where it is cut.
void each_attr(std::string_view text, const std::function<void(const AttrAt&)>& visit);
// The text with the value of each attribute `replace` gives a new value for replaced by it.
std::string replace_attrs(std::string_view text,
                          const std::function<std::optional<std::string>(const AttrAt&)>& replace);
// The text with the root element's unprefixed attribute `name` set to `value`: its value
// replaced where the root has it, else the attribute added after the root's name.
std::string with_root_attr(std::string_view text, std::string_view name, std::string_view value);
// An attribute's name without its prefix.
inline std::string_view local_name(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The options of a report's definition kept for a save that writes the table afresh, by the
// form their value must read as: a value that does not is left out, and the writer's own
// default stands. A save writes only these, whatever a workbook of Cellwright's own format
// names, so that no text of it becomes an attribute name.
enum class OptionForm : std::uint8_t { Flag, Count, Text };
struct Option {
  std::string_view name;
  OptionForm form;
};
inline constexpr Option kViewOptions[] = {{"applyNumberFormats", OptionForm::Flag},
                                          {"applyBorderFormats", OptionForm::Flag},
                                          {"applyFontFormats", OptionForm::Flag},
                                          {"applyPatternFormats", OptionForm::Flag},
                                          {"applyAlignmentFormats", OptionForm::Flag},
                                          {"applyWidthHeightFormats", OptionForm::Flag},
                                          {"useAutoFormatting", OptionForm::Flag},
                                          {"itemPrintTitles", OptionForm::Flag},
                                          {"indent", OptionForm::Count},
                                          {"multipleFieldFilters", OptionForm::Flag},
                                          {"autoFormatId", OptionForm::Count},
                                          {"chartFormat", OptionForm::Count},
                                          {"asteriskTotals", OptionForm::Flag},
                                          {"showDataTips", OptionForm::Flag},
                                          {"showMemberPropertyTips", OptionForm::Flag},
                                          {"showEmptyRow", OptionForm::Flag},
                                          {"showEmptyCol", OptionForm::Flag},
                                          {"showItems", OptionForm::Flag},
                                          {"fieldPrintTitles", OptionForm::Flag},
                                          {"printDrill", OptionForm::Flag},
                                          {"disableFieldList", OptionForm::Flag},
                                          {"editData", OptionForm::Flag},
                                          {"enableWizard", OptionForm::Flag},
                                          {"enableFieldProperties", OptionForm::Flag},
                                          {"gridDropZones", OptionForm::Flag},
                                          {"customListSort", OptionForm::Flag},
                                          {"preserveFormatting", OptionForm::Flag},
                                          {"showDataDropDown", OptionForm::Flag},
                                          {"showMultipleLabel", OptionForm::Flag},
                                          {"fieldListSortAscending", OptionForm::Flag},
                                          {"visualTotals", OptionForm::Flag},
                                          {"published", OptionForm::Flag},
                                          {"tag", OptionForm::Text},
                                          {"vacatedStyle", OptionForm::Text}};

inline constexpr Option kFieldOptions[] = {{"insertPageBreak", OptionForm::Flag},
                                           {"hideNewItems", OptionForm::Flag},
                                           {"includeNewItemsInFilter", OptionForm::Flag},
                                           {"showDropDowns", OptionForm::Flag},
                                           {"dataSourceSort", OptionForm::Flag},
                                           {"nonAutoSortDefault", OptionForm::Flag},
                                           {"dragToRow", OptionForm::Flag},
                                           {"dragToCol", OptionForm::Flag},
                                           {"dragToPage", OptionForm::Flag},
                                           {"dragToData", OptionForm::Flag},
                                           {"dragOff", OptionForm::Flag},
                                           {"multipleItemSelectionAllowed", OptionForm::Flag},
                                           {"showPropTip", OptionForm::Flag},
                                           {"showPropCell", OptionForm::Flag},
                                           {"showPropAsCaption", OptionForm::Flag},
                                           {"autoShow", OptionForm::Flag},
                                           {"topAutoShow", OptionForm::Flag},
                                           {"itemPageCount", OptionForm::Count},
                                           {"rankBy", OptionForm::Count}};

inline constexpr Option kX14Options[] = {{"hideValuesRow", OptionForm::Flag},
                                         {"fillDownLabelsDefault", OptionForm::Flag},
                                         {"visualTotalsForSets", OptionForm::Flag},
                                         {"calculatedMembersInFilters", OptionForm::Flag},
                                         {"enableEdit", OptionForm::Flag},
                                         {"autoApply", OptionForm::Flag},
                                         {"altText", OptionForm::Text},
                                         {"altTextSummary", OptionForm::Text}};

// Excel 2016's defaults for the subtotals of fields added to the report later.
inline constexpr Option kX16Options[] = {{"EnabledSubtotalsDefault", OptionForm::Flag},
                                         {"SubtotalsOnTopDefault", OptionForm::Flag}};

inline constexpr Option kCacheOptions[] = {{"missingItemsLimit", OptionForm::Count},
                                           {"enableRefresh", OptionForm::Flag},
                                           {"backgroundQuery", OptionForm::Flag},
                                           {"optimizeMemory", OptionForm::Flag},
                                           {"upgradeOnRefresh", OptionForm::Flag}};

// Whether the text is an unsigned 32-bit count in plain decimal.
inline bool is_count(std::string_view value) {
  std::uint32_t n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  return !value.empty() && error == std::errc() && end == value.data() + value.size();
}

// Whether `name` is an option of the list and `value` reads as its form does once read.
template <std::size_t N>
bool option_fits(const Option (&list)[N], std::string_view name, std::string_view value) {
  for (const Option& o : list) {
    if (o.name != name) continue;
    if (o.form == OptionForm::Flag) return value == "0" || value == "1";
    if (o.form == OptionForm::Count) return is_count(value);
    return true;
  }
  return false;
}

}  // namespace cellwright_xlsx::pivot::detail
