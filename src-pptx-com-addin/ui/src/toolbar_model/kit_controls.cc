/*
 * Turns the toolbar card's descriptions of controls and list rows into the values the panels kit
 * draws. kit_spec converts one control and kit_row one menu row, and both get line pictures from
 * kit_preview and chart pictures from the kit. Named icons resolve against a constant sorted
 * table, so nothing here holds mutable state and the functions can be called in any order. A
 * picture that cannot be found never drops a control or a row: it becomes a blank or general icon,
 * a plain dropdown, or a row without a picture.
 */
#include "plv_pptx_ui/toolbar_model/kit_controls.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plv_pptx_ui::toolbar_model {

namespace icons = kit::icons;
namespace kc = kit::controls;
using icons::IconKind;

namespace {

// Sorted by name, so a lookup is a binary search.
constexpr std::array<std::pair<std::string_view, IconKind>, 45> kIcons{{
    {"alignment.center", IconKind::AlignCenter},
    {"alignment.edge", IconKind::AlignEdge},
    {"axis", IconKind::AxisLeft},
    {"axis.bottom", IconKind::AxisBottom},
    {"axis.right", IconKind::AxisRight},
    {"axis.top", IconKind::AxisTop},
    {"bold", IconKind::Bold},
    {"columnType.contribution", IconKind::ColumnStep},
    {"columnType.start", IconKind::ColumnStart},
    {"columnType.total", IconKind::ColumnTotal},
    {"coverage.fullWidth", IconKind::BreakFullWidth},
    {"coverage.local", IconKind::BreakLocal},
    {"data", IconKind::DataTable},
    {"display.segmented", IconKind::ColumnSegmented},
    {"display.solid", IconKind::ColumnSolid},
    {"italic", IconKind::Italic},
    {"labelPosition.bottom", IconKind::LabelBelow},
    {"labelPosition.chart-top", IconKind::LabelAboveChart},
    {"labelPosition.default", IconKind::LabelInside},
    {"labelPosition.top", IconKind::LabelTop},
    {"line.smooth", IconKind::LineSmooth},
    {"line.straight", IconKind::LineStraight},
    {"markers.off", IconKind::LinePlain},
    {"markers.on", IconKind::LineWithPoints},
    {"menu", IconKind::Area},
    {"orientation.horizontal", IconKind::OrientHorizontal},
    {"orientation.vertical", IconKind::OrientVertical},
    {"overflow.alternating", IconKind::OverflowAlternate},
    {"overflow.none", IconKind::OverflowNone},
    {"overflow.other", IconKind::OverflowWrap},
    {"overflow.rotation", IconKind::OverflowRotate},
    {"seriesOptions", IconKind::TwoLines},
    {"seriesType.bars", IconKind::SeriesStacked},
    {"seriesType.clustered", IconKind::SeriesClustered},
    {"seriesType.line", IconKind::SeriesLine},
    {"shape.none", IconKind::ShapeNone},
    {"shape.pill", IconKind::ShapePill},
    {"shape.plain", IconKind::ShapeEllipse},
    {"shape.rounded", IconKind::ShapeRounded},
    {"side.bottom", IconKind::AxisAtBottom},
    {"side.left", IconKind::AxisAtLeft},
    {"side.right", IconKind::AxisAtRight},
    {"side.top", IconKind::AxisAtTop},
    {"swap", IconKind::SwapEnds},
    {"underline", IconKind::Underline},
}};

// The strict comparison also refuses a name listed twice, since a lookup would reach just the
// first of the pair.
constexpr bool sorted_by_name() {
  for (std::size_t i = 1; i < kIcons.size(); ++i)
    if (!(kIcons[i - 1].first < kIcons[i].first)) return false;
  return true;
}
static_assert(sorted_by_name(), "the icon names are looked up by binary search");

icons::Icon icon_or_blank(std::string_view name) {
  // A name without a picture still takes its place in the row.
  return kit_icon(name).value_or(icons::Icon::of(IconKind::NoStroke));
}

// kit_preview deals with Stroke, Wave and SlashPair itself, so those forms do not arrive here. A
// form without a case of its own is drawn as a solid line.
icons::Dash dash_of(LinePreview::Form form) {
  switch (form) {
    case LinePreview::Form::Dashed:
      return icons::Dash::Dashed;
    case LinePreview::Form::Dotted:
      return icons::Dash::Dotted;
    case LinePreview::Form::DashDot:
      return icons::Dash::DashDot;
    case LinePreview::Form::LongDash:
      return icons::Dash::LongDash;
    default:
      return icons::Dash::Solid;
  }
}

}  // namespace

std::optional<icons::Icon> kit_icon(std::string_view name) {
  const auto it = std::lower_bound(kIcons.begin(), kIcons.end(), name,
                                   [](const auto& e, std::string_view n) { return e.first < n; });
  // A miss lands on a neighbour, not on nothing: "axis.left" stops at "axis.right", and the
  // comparison of names turns that into nullopt. The end test has to come first, because a name
  // that sorts after "underline" leaves no entry to read.
  if (it == kIcons.end() || it->first != name) return std::nullopt;
  return icons::Icon::of(it->second);
}

// The string beside the icon is a caption. Strokes and breaks take theirs from the kit and can
// come back as nullopt; the dash forms always give a picture, with an empty caption that kit_row
// replaces by the row's label.
std::optional<std::pair<icons::Icon, std::string>> kit_preview(const LinePreview& preview) {
  switch (preview.form) {
    case LinePreview::Form::Stroke:
      return icons::stroke_preview(preview.value);
    case LinePreview::Form::Wave:
    case LinePreview::Form::SlashPair:
      return icons::break_preview(preview.value);
    default:
      return std::pair{icons::Icon::dash_line(dash_of(preview.form)), std::string()};
  }
}

kc::Spec kit_spec(const Spec& spec, const toolbar_actions::Button& button) {
  kc::Spec out;
  // A text set on the spec wins, even an empty one; the cleaned button label is used when the spec
  // has no text at all.
  out.label = spec.text.value_or(clean_label(button.label));
  out.enabled = spec.enabled;
  out.on = spec.checked;
  // The visitor names its return type because each branch builds a different kit type, and all of
  // them have to convert to the one variant.
  out.kind = std::visit(
      [&](const auto& k) -> kc::Kind {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, kind::TextButton>) {
          return kc::Button{k.label};
        } else if constexpr (std::is_same_v<K, kind::Dropdown>) {
          return kc::Dropdown{k.label};
        } else if constexpr (std::is_same_v<K, kind::FontFamily>) {
          return kc::FontDropdown{k.label};
        } else if constexpr (std::is_same_v<K, kind::ColourSets>) {
          return kc::ColourDropdown{k.swatches, k.label};
        } else if constexpr (std::is_same_v<K, kind::Edit>) {
          return kc::TextField{k.label};
        } else if constexpr (std::is_same_v<K, kind::Colour>) {
          return kc::ColourButton{k.colour};
        } else if constexpr (std::is_same_v<K, kind::Decrease>) {
          return kc::StepDown{};
        } else if constexpr (std::is_same_v<K, kind::FontSize>) {
          return kc::StepValue{k.size};
        } else if constexpr (std::is_same_v<K, kind::Increase>) {
          return kc::StepUp{};
        } else if constexpr (std::is_same_v<K, kind::Toggle>) {
          return kc::IconToggle{icon_or_blank(k.icon)};
        } else if constexpr (std::is_same_v<K, kind::Icon>) {
          return kc::Segment{icon_or_blank(k.icon)};
        } else if constexpr (std::is_same_v<K, kind::Reset>) {
          return kc::ResetButton{};
        } else if constexpr (std::is_same_v<K, kind::ChartType>) {
          // A chart type the kit has no picture for gets the general Chart icon, so the dropdown
          // keeps its shape.
          const auto chart = icons::chart_icon_of(k.chart_type);
          return kc::ChartTypeDropdown{
              chart ? icons::Icon::of_chart(*chart) : icons::Icon::of(IconKind::Chart), k.label};
        } else if constexpr (std::is_same_v<K, kind::LineStyle>) {
          auto picture = kit_preview(k.preview);
          // Without a picture the control becomes a plain dropdown, which still shows the label.
          if (!picture) return kc::Dropdown{k.label};
          return kc::LineStyleDropdown{picture->first, k.label, picture->second};
        } else if constexpr (std::is_same_v<K, kind::Scale>) {
          return kc::Exponent{k.exponent};
        } else if constexpr (std::is_same_v<K, kind::Check>) {
          return kc::Checkbox{};
        } else if constexpr (std::is_same_v<K, kind::Menu>) {
          std::vector<icons::Icon> pictures;
          // Unknown names add a blank picture, so the pictures keep the count and order of
          // k.icons.
          for (const auto& name : k.icons) pictures.push_back(icon_or_blank(name));
          return kc::IconsDropdown{k.flag, std::move(pictures), k.label};
        } else if constexpr (std::is_same_v<K, kind::Step>) {
          // The flag comes from the exact caption "Smaller". Rewording or translating that caption
          // changes the flag along with the text.
          return kc::SizeStep{k.caption == "Smaller", k.caption};
        } else {
          // Slider is the last kind left at this point. A new kind added without its own branch
          // stops the build here instead of being treated as a slider.
          static_assert(std::is_same_v<K, kind::Slider>);
          return kc::Slider{static_cast<std::int64_t>(k.index), 0,
                            static_cast<std::int64_t>(k.largest)};
        }
      },
      spec.kind);
  // Segments come from kind::Icon alone. Other controls keep the default group and none marker,
  // even if their button names a group.
  if (std::holds_alternative<kc::Segment>(out.kind)) {
    out.group = button.group;
    out.is_none = spec.none_marker;
  }
  return out;
}

kit::menu::Item kit_row(const ListRow& row) {
  kit::menu::Item item;
  item.label = row.label;
  // Returning here leaves the swatches, icon and preview at their defaults, whatever the row
  // carries.
  if (row.heading) {
    item.kind = kit::menu::ItemKind::Header;
    item.enabled = false;  // a heading is never hit or chosen
    return item;
  }
  item.swatches = row.swatches;
  // Any flag other than zero sets this; the number itself goes no further.
  item.own_font = row.flag != 0;
  // A chart type without a kit picture leaves the icon unset, unlike the general icon kit_spec
  // puts in its place.
  if (row.chart_type)
    if (const auto chart = icons::chart_icon_of(*row.chart_type))
      item.icon = icons::Icon::of_chart(*chart);
  if (row.preview)
    if (auto picture = kit_preview(*row.preview)) {
      item.preview = picture->first;
      // A Dotted row labelled "Dots" has no caption from kit_preview, so it is captioned "Dots"; a
      // stroke with a caption from the kit keeps that one.
      item.caption = picture->second.empty() ? row.label : picture->second;
    }
  return item;
}

}  // namespace plv_pptx_ui::toolbar_model
