// Border presets: each cell's change depends on where it lies in its range, and "none" also
// clears the facing edges of the cells just outside.
#include <array>
#include <map>

#include "cmd/format/format.h"

namespace cellwright_engine::cmd::format {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_model::style::BorderLine;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::StyleId;
namespace change = cellwright_model::style::change;

namespace {

// Names are matched exactly, including case.
constexpr std::array<std::pair<std::string_view, BorderStyle>, 13> kLineNames = {{
    {"none", BorderStyle::None},
    {"thin", BorderStyle::Thin},
    {"medium", BorderStyle::Medium},
    {"thick", BorderStyle::Thick},
    {"dashed", BorderStyle::Dashed},
    {"dotted", BorderStyle::Dotted},
    {"double", BorderStyle::Double},
    {"hair", BorderStyle::Hair},
    {"mediumDashed", BorderStyle::MediumDashed},
    {"dashDot", BorderStyle::DashDot},
    {"mediumDashDot", BorderStyle::MediumDashDot},
    {"dashDotDot", BorderStyle::DashDotDot},
    {"slantDashDot", BorderStyle::SlantDashDot},
}};

// A missing or unknown name falls back to a thin line, so a misspelt style still draws a border.
BorderStyle line_style(const Json& params) {
  const auto s = str_param(params, "style");
  if (!s) return BorderStyle::Thin;
  for (const auto& [name, style] : kLineNames) {
    if (name == *s) return style;
  }
  return BorderStyle::Thin;
}

}  // namespace

// Resolves the sheet, the ranges and the protection first, then restyles in one transaction. For
// "none" it makes a second pass around each range, because a shared edge can be stored on either
// of the two neighbouring cells.
Result borders(Session& session, const Json& params) {
  const std::string preset(str_param(params, "preset").value_or("bottom"));
  Color color = Color::automatic();
  if (params.is_object()) {
    auto it = params.find("color");
    if (it != params.end()) {
      // A colour that can't be read leaves the automatic one in place.
      if (auto c = color_param(&*it)) color = *c;
    }
  }
  const BorderLine line{line_style(params), color};

  auto sheet = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet)) return *e;
  auto ranges = target_ranges(session, params);
  if (auto* e = std::get_if<EngineError>(&ranges)) return *e;
  const std::size_t index = std::get<std::size_t>(sheet);
  // Must pass before the transaction opens, so a protected sheet is refused with nothing changed.
  PLV_TRY(format_protection(session, index));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // Over a filtered list each block of shown rows is framed as a range of its own.
  const auto list =
      unfiltered(doc->workbook->sheet(index), std::get<std::vector<RangeRef>>(ranges));

  return transact(session, [&](Ctx& ctx) -> Result {
    // Every cell of every range is written, so the bound holds for the ranges together.
    std::uint64_t total = 0;
    // Summed in 64 bits and compared before the first write. Overlapping ranges count twice, as
    // their cells are also written twice.
    for (const RangeRef& r : list) total += r.cell_count();
    if (total > kMaxBorderCells) return bad("home.borders", std::string_view("selection too large"));
    // Cells with the same old style and the same position flags get the same new style.
    std::map<std::pair<StyleId, unsigned>, StyleId> derived;
    // The cache above is shared by all the ranges, so a large block costs only a few style
    // derivations: a uniformly styled one has at most nine kinds of position, namely corners,
    // sides and middle.
    auto& styles = ctx.workbook.styles;
    for (const RangeRef& r : list) {
      auto sm = ctx.sheet_mut(index);
      if (auto* e = std::get_if<EngineError>(&sm)) return *e;
      Sheet& s = *std::get<Sheet*>(sm);
      // The 64-bit counters can step past the last index without wrapping round.
      for (std::uint64_t row = r.start.row; row <= r.end.row; ++row) {
        for (std::uint64_t col = r.start.col; col <= r.end.col; ++col) {
          const auto rr = static_cast<std::uint32_t>(row);
          const auto cc = static_cast<std::uint32_t>(col);
          // Position is judged within this range alone. A single cell lies on all four edges,
          // giving flags 15; the middle of a 3 by 3 block lies on none, giving 0.
          const change::Edges edges{rr == r.start.row, rr == r.end.row, cc == r.start.col,
                                    cc == r.end.col};
          const unsigned flags = (edges.top ? 1u : 0u) | (edges.bottom ? 2u : 0u) |
                                 (edges.left ? 4u : 0u) | (edges.right ? 8u : 0u);
          const StyleId old = s.style_id(rr, cc);
          auto key = std::make_pair(old, flags);
          auto it = derived.find(key);
          if (it == derived.end())
            it = derived.emplace(key, styles.derive(old, change::border_preset(preset, line, edges)))
                     .first;
          s.set_style(rr, cc, it->second);
        }
      }
      if (preset != "none") continue;
      // The steps point from the range towards the outside cell, (-1, 0) being the cell above, and
      // tell clear_border_side which facing edge to remove. Cells whose style doesn't change are
      // not written.
      const auto clear = [&](std::uint32_t row, std::uint32_t col, int row_step, int col_step) {
        const StyleId old = s.style_id(row, col);
        const StyleId id = styles.derive(old, change::clear_border_side(row_step, col_step));
        if (id != old) s.set_style(row, col, id);
      };
      // Row 0 has no neighbour above, and subtracting from it would wrap; kMaxRow is itself a
      // valid row, so there is nothing below it. Cells touching the range only at a corner are
      // left alone, since they share no edge with it.
      for (std::uint64_t col = r.start.col; col <= r.end.col; ++col) {
        const auto cc = static_cast<std::uint32_t>(col);
        if (r.start.row > 0) clear(r.start.row - 1, cc, -1, 0);
        if (r.end.row < kMaxRow) clear(r.end.row + 1, cc, 1, 0);
      }
      // The same for the columns to the left and right.
      for (std::uint64_t row = r.start.row; row <= r.end.row; ++row) {
        const auto rr = static_cast<std::uint32_t>(row);
        if (r.start.col > 0) clear(rr, r.start.col - 1, 0, -1);
        if (r.end.col < kMaxCol) clear(rr, r.end.col + 1, 0, 1);
      }
    }
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::format
