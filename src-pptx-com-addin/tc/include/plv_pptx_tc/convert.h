#pragma once
// One chart of the other add-in, from a saved copy of the presentation to a
// chart document: `find` reads everything the conversion needs of the chart
// that owns a slide shape, `convert` turns it into a document with notes. A
// refusal is a code and a message the helper answers as its error line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_pptx_tc/chart_part.h"
#include "plv_pptx_tc/map.h"
#include "plv_pptx_tc/pie.h"
#include "plv_pptx_tc/scatter.h"
#include "plv_pptx_tc/sequence.h"

namespace plv_pptx_tc {

struct Refusal {
  std::string code;
  std::string message;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// The program id of the other add-in's data object on a slide.
inline constexpr std::string_view kDataProgId = "TCLayout.ActiveDocument.1";

struct Found {
  std::optional<sequence::Sequence> sequence;
  std::optional<pie::Pie> pie;
  std::optional<scatter::Scatter> scatter;
  std::string class_name;
  std::vector<std::string> shapes;
  std::vector<std::string> attached;
  std::optional<std::string> chart_shape;
  std::optional<chart_part::ChartPart> chart_part;
  std::optional<std::string> minor_font;
  std::map<std::string, std::string> theme;
  std::map<std::string, std::string> texts;
  std::uint64_t version = 0;
};

plv_base::Result<Found, Refusal> find(std::string_view deck, std::uint64_t slide,
                                      std::string_view shape);
// (A namespace holds the mappers, so the step that picks one is `convert`.)
plv_base::Result<map::Mapped, Refusal> convert(const Found& found, double width, double height);

// The map context "tcmap" fills from what was found.
map::MapContext context_of(const Found& found, double width, double height);

}  // namespace plv_pptx_tc
