/*
 * Reads level anchors into comparable references and decides whether two grips denote the same
 * handle. An anchor becomes one of two reference forms, and two references are equal only when
 * form and fields agree. Grip comparison follows the same pattern: the variant index first, then
 * the fields of that alternative. The same index also selects the drag name, so the order of
 * alternatives in GripKind matters here.
 */
#include <algorithm>

#include "plv_pptx_engine/annotations/grips.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::annotations {
namespace {

namespace doc = plv_pptx_engine::document;

}  // namespace

// A kind other than "levelLine", or no kind, gives a Point. Absent fields become an empty id or 0,
// and numbers keep their fraction.
LevelRef LevelRef::of(const plv_json::Value& anchor) {
  const auto kind = doc::string(doc::member(&anchor, "kind"));
  if (kind && *kind == "levelLine") {
    return LevelRef{Line{doc::string(doc::member(&anchor, "lineId")).value_or(""),
                         doc::number(doc::member(&anchor, "positionIndex")).value_or(0.0)}};
  }
  return LevelRef{Point{doc::number(doc::member(&anchor, "columnIndex")).value_or(0.0),
                        doc::number(doc::member(&anchor, "seriesIndex")).value_or(0.0)}};
}

// The index test comes first so that the std::get calls on b cannot throw. Numbers are compared
// exactly, with no tolerance.
bool operator==(const LevelRef& a, const LevelRef& b) {
  if (a.ref.index() != b.ref.index()) return false;
  if (const auto* la = std::get_if<LevelRef::Line>(&a.ref)) {
    const auto& lb = std::get<LevelRef::Line>(b.ref);
    return la->line_id == lb.line_id && la->position_index == lb.position_index;
  }
  const auto& pa = std::get<LevelRef::Point>(a.ref);
  const auto& pb = std::get<LevelRef::Point>(b.ref);
  return pa.column == pb.column && pa.series == pb.series;
}

bool same_kind(const GripKind& a, const GripKind& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, grip::ArrowEnd>) {
          return x.cagr == y.cagr && x.is_start == y.is_start && x.start == y.start &&
                 x.end == y.end;
        } else if constexpr (std::is_same_v<T, grip::LevelAnchor>) {
          return x.first == y.first && x.first_ref == y.first_ref && x.second_ref == y.second_ref;
        } else if constexpr (std::is_same_v<T, grip::LevelSpine>) {
          return x.positions == y.positions && x.position_index == y.position_index;
        } else if constexpr (std::is_same_v<T, grip::DifferenceConnector>) {
          return x.level == y.level && x.p1 == y.p1 && x.p2 == y.p2 && x.offset == y.offset &&
                 x.below == y.below;
        } else if constexpr (std::is_same_v<T, grip::DifferenceLabel>) {
          return x.index == y.index && x.a == y.a && x.b == y.b;
        } else if constexpr (std::is_same_v<T, grip::CagrEnd>) {
          return x.is_start == y.is_start && x.reference == y.reference && x.offset == y.offset;
        } else {
          // Takes the one alternative not named above. A further alternative would land here too,
          // and compile only if it had these four fields.
          return x.start_reference == y.start_reference && x.end_reference == y.end_reference &&
                 x.start_offset == y.start_offset && x.end_offset == y.end_offset;
        }
      },
      a);
}

std::string_view drag_kind(const GripKind& kind) {
  // Indexed by variant position, so names must stay in the order of the GripKind alternatives, one
  // for each. The views point at literals and never dangle.
  static constexpr std::string_view kNames[] = {
      "arrow_end",           "level_arrow_anchor", "level_arrow_spine", "difference_connector",
      "difference_label",    "cagr_end",           "cagr_both"};
  return kNames[kind.index()];
}

}  // namespace plv_pptx_engine::annotations
