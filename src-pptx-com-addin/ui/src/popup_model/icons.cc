// The menu icons: one small line drawing per topic (an axis, a title, a
// gridline, an arrow, a chart type, ...), with a mark for what the row does
// to it: a plus to show or add, a slash to hide, a minus to remove and a
// small eye for the eye variants. All strokes are in "currentColor", so
// the popup draws each icon in its row's text colour.
#include <algorithm>
#include <array>

#include "plv_base/ascii.h"

#include "plv_pptx_ui/popup_model.h"

namespace plv_pptx_ui::popup_model {
namespace {

// A name's position is its icon index: menu_icons builds its table in this order and icon_of
// returns the position, so inserting a name shifts the ones after it. The size is written out: a
// name too many does not compile, while one too few leaves an empty name at the end. A new name
// also needs a drawing in kOwn or, once its verb and "Eye" are cut off, in kTopics.
constexpr std::array<std::string_view, 103> kNames = {
    "addAxisBreak", "axisLabel", "axisTitle", "bubbleChart", "cagrArrow", "chartType", "clusteredBarChart",
    "dataLabel", "differenceArrow", "donutChart", "eye", "eyeSlash", "footnote", "hideAxisLabel", "hideAxisTitle",
    "hideCAGRArrow", "hideCAGRArrowEye", "hideDataLabel", "hideDifferenceArrow", "hideDifferenceArrowEye",
    "hideFootnote", "hideHorizontalGridlines", "hideHorizontalGridlinesEye", "hideHorizontalLine", "hideLegend",
    "hideLevelArrow", "hideLevelArrowEye", "hideLevelLine", "hideLinePoints", "hideMultiline", "hideRightYAxis",
    "hideSeriesLabel", "hideSizeKey", "hideSubtitle", "hideTickMarks", "hideTitle", "hideTotalLabel",
    "hideVerticalGridlines", "hideVerticalGridlinesEye", "hideXAxis", "hideXAxisLabel", "hideYAxis",
    "hideYAxisLabel", "horizontalGridlines", "legend", "levelArrow", "lineChart", "lineWithMarkers",
    "lineWithoutMarkers", "mekkoChart", "pieChart", "removeAxisBreak", "reset", "scatterChart", "seriesLabel",
    "showAxisLabel", "showAxisTitle", "showCAGRArrow", "showCAGRArrowEye", "showDataLabel", "showDifferenceArrow",
    "showDifferenceArrowEye", "showFootnote", "showHorizontalGridlines", "showHorizontalGridlinesEye",
    "showHorizontalLine", "showLegend", "showLevelArrow", "showLevelArrowEye", "showLevelLine", "showLinePoints",
    "showRightYAxis", "showSeriesLabel", "showShadedArea", "showShadedCategories", "showShadedValueRange",
    "showSizeKey", "showSubtitle", "showTextBox", "showTickMarks", "showTitle", "showTotalLabel",
    "showVerticalGridlines", "showVerticalGridlinesEye", "showXAxis", "showXAxisLabel", "showYAxis",
    "showYAxisLabel", "sizeKey", "stackedBar100Chart", "stackedBarChart", "subtitle", "textBox", "tickMarks",
    "title", "totalLabel", "transposeIcon", "verticalGridlines", "waterfallChart", "xAxis", "xAxisLabel", "yAxis",
    "yAxisLabel",
};

// Spans x 1 to 13 in the lower left, clear of the plus and minus, which start at x 16.
constexpr std::string_view kEye = R"(<path d="M1 17c2-3 4-4.5 6-4.5s4 1.5 6 4.5c-2 3-4 4.5-6 4.5S3 20 1 17z"/><circle cx="7" cy="17" r="1.5"/>)";

// The drawing of a topic, by the topic's name with the verb cut off.
std::string_view topic_drawing(std::string_view t) {
  struct Topic {
    std::string_view name;
    std::string_view drawing;
  };
  // Fragments without an svg element of their own: svg_of wraps them and sets the stroke and
  // fill="none". A shape that is to be filled must therefore say so itself, as the shaded topics
  // do.
  static constexpr Topic kTopics[] = {
      {"AxisBreak", R"(<path d="M4 12h16M9 4l-3 16M17 4l-3 16"/>)"},
      {"AxisLabel", R"(<path d="M4 18h16M7 6h10M12 6v8"/>)"},
      {"AxisTitle", R"(<path d="M5 4v16M10 7h9M10 12h7M10 17h9"/>)"},
      {"XAxisLabel", R"(<path d="M3 8h18M6 14l4 6M10 14l-4 6M14 14h6M17 14v6"/>)"},
      {"YAxisLabel", R"(<path d="M16 3v18M4 5l3 4 3-4M7 9v5M4 17h6"/>)"},
      {"XAxis", R"(<path d="M3 18h18M6 18v3M12 18v3M18 18v3"/>)"},
      {"YAxis", R"(<path d="M6 3v18M3 6h3M3 12h3M3 18h3"/>)"},
      {"RightYAxis", R"(<path d="M18 3v18M18 6h3M18 12h3M18 18h3"/>)"},
      {"TickMarks", R"(<path d="M3 12h18M6 12v4M12 12v4M18 12v4"/>)"},
      {"CAGRArrow", R"(<path d="M4 20L19 5M19 5h-6M19 5v6"/>)"},
      {"DifferenceArrow", R"(<path d="M6 4v16M18 4v16M6 12h12M15 9l3 3-3 3"/>)"},
      {"LevelArrow", R"(<path d="M4 8h16M4 16h16M12 8v8M9 13l3 3 3-3"/>)"},
      {"LevelLine", R"(<path d="M3 12h18" stroke-dasharray="3 2"/><path d="M5 20V14M10 20V9M15 20V15"/>)"},
      {"HorizontalLine", R"(<path d="M3 12h18"/>)"},
      {"HorizontalGridlines", R"(<path d="M3 5h18M3 10h18M3 15h18M3 20h18"/>)"},
      {"VerticalGridlines", R"(<path d="M5 3v18M10 3v18M15 3v18M20 3v18"/>)"},
      {"DataLabel", R"(<rect x="5" y="3" width="14" height="8" rx="2"/><path d="M8 21v-6M16 21v-9"/>)"},
      {"TotalLabel", R"(<path d="M8 3h8M12 3v5"/><path d="M9 21v-10M15 21v-10"/>)"},
      {"SeriesLabel", R"(<path d="M3 17l6-6 4 3 5-6M19 7h2M19 11h2"/>)"},
      {"LinePoints", R"(<path d="M3 18l6-7 5 4 7-8"/><circle cx="9" cy="11" r="2"/><circle cx="14" cy="15" r="2"/>)"},
      {"Legend", R"(<rect x="3" y="5" width="4" height="4"/><rect x="3" y="13" width="4" height="4"/><path d="M10 7h11M10 15h11"/>)"},
      {"SizeKey", R"(<circle cx="7" cy="15" r="4"/><circle cx="16" cy="13" r="6"/>)"},
      {"Title", R"(<path d="M4 5h16M12 5v14"/>)"},
      {"Subtitle", R"(<path d="M4 8h16M7 14h10"/>)"},
      {"Footnote", R"(<path d="M4 5h16M4 9h16M4 19h9"/>)"},
      {"TextBox", R"(<rect x="3" y="4" width="18" height="16" rx="1"/><path d="M8 9h8M12 9v7"/>)"},
      {"Multiline", R"(<path d="M4 6h16M4 11h16M4 16h10"/>)"},
      {"ShadedArea", R"(<rect x="5" y="5" width="14" height="14" fill="currentColor" fill-opacity="0.35"/>)"},
      {"ShadedCategories", R"(<rect x="8" y="3" width="8" height="18" fill="currentColor" fill-opacity="0.35"/>)"},
      {"ShadedValueRange", R"(<rect x="3" y="8" width="18" height="8" fill="currentColor" fill-opacity="0.35"/>)"},
  };
  // Case is ignored because a name without a verb starts in lower case: "axisTitle" has to find
  // "AxisTitle" just as "showAxisTitle" does. Whole names are compared, so "XAxisLabel" cannot
  // stop at "XAxis" and the order of the table does not matter.
  for (const Topic& topic : kTopics)
    if (plv_base::ascii::iequal(topic.name, t)) return topic.drawing;
  // An unknown topic gives an empty drawing, not an error; the icon then shows its marks alone, or
  // nothing.
  return {};
}

// The drawings of the names that are not a verb and a topic.
std::string_view own_drawing(std::string_view n) {
  struct Own {
    std::string_view name;
    std::string_view drawing;
  };
  // These names are looked up whole, before any verb or suffix is cut. "eye" has to be here, since
  // the suffix test looks for a capital "Eye" and no topic has that name.
  static constexpr Own kOwn[] = {
      {"bubbleChart", R"(<circle cx="8" cy="15" r="4"/><circle cx="16" cy="8" r="3"/><circle cx="18" cy="17" r="2"/>)"},
      {"chartType", R"(<path d="M4 20V12M9 20V6M14 20V10M19 20V4M2 21h20"/>)"},
      {"clusteredBarChart", R"(<path d="M4 20V10M7 20V6M12 20V12M15 20V8M20 20V14M2 21h20"/>)"},
      {"donutChart", R"(<circle cx="12" cy="12" r="8"/><circle cx="12" cy="12" r="3.5"/><path d="M12 4v4.5"/>)"},
      {"eye", R"(<path d="M2 12c3-5 6-7 10-7s7 2 10 7c-3 5-6 7-10 7S5 17 2 12z"/><circle cx="12" cy="12" r="3"/>)"},
      {"eyeSlash", R"(<path d="M2 12c3-5 6-7 10-7s7 2 10 7c-3 5-6 7-10 7S5 17 2 12z"/><path d="M4 20L20 4"/>)"},
      {"lineChart", R"(<path d="M3 18l6-7 5 4 7-9M2 21h20"/>)"},
      {"lineWithMarkers", R"(<path d="M3 18l6-7 5 4 7-9"/><circle cx="9" cy="11" r="2"/><circle cx="14" cy="15" r="2"/><circle cx="21" cy="6" r="1.5"/>)"},
      {"lineWithoutMarkers", R"(<path d="M3 18l6-7 5 4 7-9"/>)"},
      {"mekkoChart", R"(<path d="M3 4h5v16H3zM8 9h8v11H8zM16 6h5v14h-5z"/>)"},
      {"pieChart", R"(<circle cx="12" cy="12" r="8"/><path d="M12 4v8h8"/>)"},
      {"reset", R"(<path d="M5 12a7 7 0 1 0 2-5M5 4v4h4"/>)"},
      {"scatterChart", R"(<circle cx="6" cy="16" r="1.5"/><circle cx="10" cy="9" r="1.5"/><circle cx="15" cy="13" r="1.5"/><circle cx="19" cy="6" r="1.5"/><path d="M2 21h20"/>)"},
      {"stackedBar100Chart", R"(<path d="M4 3h5v18H4zM4 10h5M15 3h5v18h-5zM15 13h5"/>)"},
      {"stackedBarChart", R"(<path d="M4 9h5v12H4zM4 14h5M15 4h5v17h-5zM15 12h5"/>)"},
      {"transposeIcon", R"(<path d="M5 8h12l-3-3M19 16H7l3 3"/>)"},
      {"waterfallChart", R"(<path d="M3 8h4v12H3zM8 5h4v5H8zM13 10h4v4h-4zM18 6h3v14h-3z"/>)"},
  };
  // Compared with case, unlike the topics: these names are spelt here just as in kNames.
  for (const Own& o : kOwn)
    if (o.name == n) return o.drawing;
  return {};
}

// Builds the complete svg text of one icon. For "hideLevelArrowEye" there is no own drawing, so
// "hide" and then "Eye" are cut off, "LevelArrow" gives the drawing, and the slash and the small
// eye are added to it.
std::string svg_of(std::string_view name) {
  std::string body(own_drawing(name));
  if (body.empty()) {
    std::string_view topic = name;
    // Stays empty for a name without a verb, such as "legend", which then gets its plain topic
    // drawing.
    std::string_view mark;
    // At most one verb is cut, and only in lower case at the very start. The break keeps the rest
    // of the name from being tested against the later verbs.
    for (std::string_view verb : {"show", "hide", "add", "remove"}) {
      if (topic.starts_with(verb)) {
        mark = verb;
        topic.remove_prefix(verb.size());
        break;
      }
    }
    // Cut before the lookup, because no topic in the table carries the suffix.
    const bool eye = topic.ends_with("Eye");
    if (eye) topic.remove_suffix(3);
    body = topic_drawing(topic);
    // A plus centred on (19, 18) in the lower right, with a heavier stroke than the 1.8 of the
    // drawing so that it stands out.
    if (mark == "show" || mark == "add") body += R"(<path d="M19 15v6M16 18h6" stroke-width="2.5"/>)";
    // Runs from corner to corner across the whole drawing.
    if (mark == "hide") body += R"(<path d="M3 21L21 3" stroke-width="2.5"/>)";
    // The horizontal bar of the plus, in the same place.
    if (mark == "remove") body += R"(<path d="M16 18h6" stroke-width="2.5"/>)";
    // Added last, so it is painted over the slash, which runs through its centre at (7, 17).
    if (eye) body += kEye;
  }
  // The view box is 27 units wide from -1, which leaves a margin around the drawings for thick
  // strokes and round ends. At 24 pixels a stroke of 1.8 units comes out 1.6 pixels wide. The
  // first literal is made a std::string because two plain literals cannot be joined with +.
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="-1 -1 27 27" )") +
         R"(fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)" +
         body + "</svg>";
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. Entry i belongs to kNames[i], which is what makes an index from icon_of valid here.
const std::vector<MenuIcon>& menu_icons() {
  static const std::vector<MenuIcon> table = [] {
    std::vector<MenuIcon> out;
    out.reserve(kNames.size());
    for (std::string_view name : kNames) out.push_back(MenuIcon{name, svg_of(name)});
    return out;
  }();
  return table;
}

// Finds the exact spelling, case included: "addAxisBreak" gives 0 and "axisLabel" gives 1.
std::optional<std::size_t> icon_of(std::string_view name) {
  const auto it = std::find(kNames.begin(), kNames.end(), name);
  // Without this test an unknown name would give the table's size, an index one past its last
  // icon.
  if (it == kNames.end()) return std::nullopt;
  return static_cast<std::size_t>(it - kNames.begin());
}

}  // namespace plv_pptx_ui::popup_model
