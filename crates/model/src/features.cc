/*
 * Answers small questions about sheet features, such as which style a conditional rule carries,
 * how many icons a set has, where chart labels may stand and which table column a name means. Both
 * label functions start from label_family(), so a chart kind is sorted into its family in one
 * place.
 */
#include "cellwright_model/features.h"

namespace cellwright_model::features {

namespace {
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
}  // namespace

// A kind with a style member yields a pointer into this rule, good while the rule lives and keeps
// its kind; the others yield null. The test is made at compile time, so a new kind needs no case
// here.
const style::Style* CfRule::style() const {
  return std::visit(
      [](const auto& k) -> const style::Style* {
        if constexpr (requires { k.style; }) {
          return &k.style;
        } else {
          return nullptr;
        }
      },
      kind);
}

// The leading digit decides: a name starting with 4 gives 4, while 0 to 3 or no digit gives 3, and
// 5 to 9 give 5.
std::uint32_t icon_count(std::string_view set) {
  if (set.empty() || set[0] < '0' || set[0] > '9') return 3;
  const int d = set[0] - '0';
  if (d <= 3) return 3;
  return d == 4 ? 4 : 5;
}

namespace {

// The kinds alike in where their labels can stand.
enum class LabelFamily : std::uint8_t { None, ClusteredBars, StackedBars, Points };

LabelFamily label_family(ChartKind kind) {
  switch (kind) {
    case ChartKind::ColumnClustered:
    case ChartKind::BarClustered:
      return LabelFamily::ClusteredBars;
    case ChartKind::ColumnStacked:
    case ChartKind::ColumnStacked100:
    case ChartKind::BarStacked:
    case ChartKind::BarStacked100:
      return LabelFamily::StackedBars;
    case ChartKind::Line:
    case ChartKind::LineMarkers:
    case ChartKind::LineStacked:
    case ChartKind::Scatter:
    case ChartKind::ScatterLines:
    case ChartKind::Bubble:
      return LabelFamily::Points;
    default:
      return LabelFamily::None;
  }
}

}  // namespace

bool label_place_fits(ChartKind kind, LabelPlace place) {
  using P = LabelPlace;
  switch (label_family(kind)) {
    case LabelFamily::ClusteredBars:
      return place == P::Center || place == P::InsideEnd || place == P::InsideBase ||
             place == P::OutsideEnd;
    case LabelFamily::StackedBars:
      return place == P::Center || place == P::InsideEnd || place == P::InsideBase;
    case LabelFamily::Points:
      return place == P::Center || place == P::Left || place == P::Right || place == P::Above ||
             place == P::Below;
    default:
      return false;
  }
}

// The place returned for a family has to stay among those label_place_fits() accepts for it. A
// kind in no family has no usual place and fits none.
std::optional<LabelPlace> usual_label_place(ChartKind kind) {
  switch (label_family(kind)) {
    case LabelFamily::ClusteredBars:
      return LabelPlace::OutsideEnd;
    case LabelFamily::StackedBars:
      return LabelPlace::Center;
    case LabelFamily::Points:
      return LabelPlace::Above;
    default:
      return std::nullopt;
  }
}

// Case is ignored for ASCII letters alone; other bytes must match exactly. With duplicate names
// the first column wins.
std::optional<std::size_t> Table::column_index(std::string_view column) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& name = columns[i].name;
    if (name.size() != column.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) same = fold(name[k]) == fold(column[k]);
    if (same) return i;
  }
  return std::nullopt;
}

bool EditRange::contains(std::uint32_t row, std::uint32_t col) const {
  for (const RangeRef& r : ranges) {
    // Both corners belong to the range. Start must not lie past end, or the range matches nothing.
    if (r.start.row <= row && row <= r.end.row && r.start.col <= col && col <= r.end.col)
      return true;
  }
  return false;
}

std::optional<HfPage> parse_hf_page(std::string_view text) {
  if (text == "odd" || text == "all") return HfPage::Odd;
  if (text == "even") return HfPage::Even;
  if (text == "first") return HfPage::First;
  return std::nullopt;
}

const std::vector<std::uint8_t>& PictureBytes::empty_bytes() {
  static const std::vector<std::uint8_t> kNone;
  return kNone;
}

}  // namespace cellwright_model::features
