// The options of one print job, the paper table and the page geometry of a sheet.
#include <cmath>

#include "cmd/print/print.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::print {

// Only a wrong value is refused. A `sheets` or `range` that is not text is treated as absent and
// leaves the default, as does a blank range.
Or<PrintOptions> PrintOptions::from_params(const Json& params, std::string_view command) {
  PrintOptions out;
  if (const Json* s = member(params, "sheets"); s && s->is_string()) {
    const auto& text = s->get_ref<const std::string&>();
    if (text == "all" || text == "workbook") {
      out.all_sheets = true;
    } else if (text != "active") {
      return bad(command, "`sheets` must be active or all, not `" + text + "`");
    }
  }
  if (const Json* r = member(params, "range"); r && r->is_string()) {
    const std::string_view text =
        plv_base::utf8::trim_white_space(r->get_ref<const std::string&>());
    if (!text.empty()) {
      // A sheet prefix is dropped: the range is always one of the active sheet.
      const auto parsed = RangeRef::parse(split_sheet(text).rest);
      if (!parsed) return bad(command, "not a range: `" + std::string(text) + "`");
      out.range = *parsed;
    }
  }
  if (const Json* f = member(params, "fitToPage"); f && f->is_boolean())
    out.fit_to_page = f->get<bool>();
  return out;
}

// The name is folded before the lookup, so "US Letter", "us-letter" and "US_LETTER" all become
// "usletter". Sizes are width by height in points, 72 to the inch.
std::optional<PaperSize> known_paper(std::string_view name) {
  std::string key;
  for (const char c : plv_base::utf8::trim_white_space(name)) {
    if (c == ' ' || c == '-' || c == '_') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Names here must be lower case without spaces, hyphens or underscores, or the folded key can
  // never match them.
  static constexpr struct {
    std::string_view name;
    PaperSize size;
  } kPapers[] = {
      {"letter", {612, 792}},     {"usletter", {612, 792}},    {"legal", {612, 1008}},
      {"uslegal", {612, 1008}},   {"a4", {595.28f, 841.89f}},  {"a3", {841.89f, 1190.55f}},
      {"a5", {419.53f, 595.28f}}, {"b4", {708.66f, 1000.63f}}, {"b5", {498.9f, 708.66f}},
      {"tabloid", {792, 1224}},   {"11x17", {792, 1224}},      {"ledger", {1224, 792}},
      {"executive", {522, 756}},
  };
  for (const auto& p : kPapers)
    if (p.name == key) return p.size;
  return std::nullopt;
}

PageGeometry page_geometry(const PrintSettings& settings) {
  PageGeometry g;
  const PaperSize paper = known_paper(settings.paper).value_or(PaperSize{612, 792});
  const bool landscape = settings.orientation == cellwright_model::features::Orientation::Landscape;
  // Landscape swaps the sides of whatever the table holds. Ledger is already wider than tall, so
  // in landscape it comes out 792 wide and 1224 high.
  g.width = landscape ? paper.height : paper.width;
  g.height = landscape ? paper.width : paper.height;
  const auto& m = settings.margins;
  const float inches[6] = {m.left, m.right, m.top, m.bottom, m.header, m.footer};
  for (int i = 0; i < 6; ++i) {
    float v = inches[i];
    // This has to come before the clamp, which would let a NaN through.
    if (!std::isfinite(v)) v = 0.5f;
    g.margins[i] = std::clamp(v, 0.0f, 20.0f) * 72.0f;
  }
  // At least an inch stays printable each way.
  const auto keep_inch = [](float extent, float& a, float& b) {
    // Both margins shrink by one factor, which keeps their ratio. On a 612 point width, two
    // margins of 360 give 540 / 720 = 0.75, so each becomes 270 and 72 points remain. An extent
    // under an inch takes both margins to zero.
    if (extent - a - b < 72.0f) {
      const float factor = std::max(extent - 72.0f, 0.0f) / std::max(a + b, 1.0f);
      a *= factor;
      b *= factor;
    }
  };
  keep_inch(g.width, g.margins[0], g.margins[1]);
  keep_inch(g.height, g.margins[2], g.margins[3]);
  return g;
}

}  // namespace cellwright_engine::cmd::print
