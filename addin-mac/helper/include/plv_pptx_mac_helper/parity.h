// Plan mode: lays chart documents out without PowerPoint and writes, per
// chart, its scene, its shape lines and a log of every text measurement the
// layout asked for.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_pptx_engine/text/measure.h"

namespace plv_pptx_mac_helper::parity {

// The log: one line per call, each ending in a line break.
using Log = std::shared_ptr<std::string>;

// Passes every call through to the inner measurer and logs one line per call.
class Recording final : public plv_pptx_engine::text::MeasureText {
 public:
  Recording(std::unique_ptr<plv_pptx_engine::text::MeasureText> inner, Log log);

  plv_pptx_engine::text::MeasureResult measure(std::string_view text,
                                               const plv_pptx_engine::text::Font& font) override;
  plv_pptx_engine::text::WrapResult wrap(std::string_view text,
                                         const plv_pptx_engine::text::Font& font,
                                         double max_width) override;
  bool has_face(const plv_pptx_engine::text::Font& font) override;

 private:
  const std::string& font_fields(const plv_pptx_engine::text::Font& font);

  std::unique_ptr<plv_pptx_engine::text::MeasureText> inner_;
  Log log_;
  std::optional<plv_pptx_engine::text::Font> fields_font_;
  std::string fields_;
};

// The chart name of a document path: its last component without every
// trailing ".json" and then every trailing ".chart"; "chart" when there is
// no usable last component.
std::string chart_name(std::string_view path);

// Runs plan mode over its arguments (the output folder, then document paths
// and "--at left top"); charts that do not lay out are reported on `err`.
// The count of charts planned, or the message it ended with.
std::variant<std::size_t, std::string> run(
    const std::vector<std::string>& args,
    std::unique_ptr<plv_pptx_engine::text::MeasureText> measurer, std::ostream& err);

}  // namespace plv_pptx_mac_helper::parity
