#pragma once
// The presentation package over its ZIP container: parts by path,
// relationships, the slide list, what the conversion needs of each shape of a
// slide, the theme's colours and its minor font. Names are compared as
// written, prefix included ("p:sldIdLst", "r:id").
//
// A package serves one conversion request; relationship parts are parsed
// once per package and kept, since every shape's tags and charts look them
// up again.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_pptx_tc/xml.h"
#include "plv_pptx_tc/zip.h"

namespace plv_pptx_tc::package {

struct Rel {
  std::string id;
  std::string kind;    // the "Type" after its last "/"
  std::string target;  // a part path, or an external target as written
};

// The tag value by which the other add-in names its shapes.
inline constexpr std::string_view kShapeTag = "THINKCELLSHAPEDONOTDELETE";

struct SlideShape {
  std::string name;
  std::optional<std::string> tag;
  std::optional<std::string> chart;                        // chart part path
  std::optional<std::pair<std::string, std::string>> ole;  // program id, embedding part path
  std::optional<std::string> text;
  std::uint32_t id = 0;
};

// The part path of `target` relative to the part `base` ("/x" is absolute).
std::string resolve(std::string_view base, std::string_view target);

class Package {
 public:
  explicit Package(zip::Zip zip) : zip_(std::move(zip)) {}

  plv_base::Result<std::string, std::string> bytes(std::string_view part) const;
  plv_base::Result<xml::Element, std::string> xml(std::string_view part) const;

  const std::vector<Rel>& rels(std::string_view part) const;
  std::optional<std::string> rel_target(std::string_view part, std::string_view id) const;
  std::optional<std::string> rel_of_kind(std::string_view part, std::string_view kind) const;

  plv_base::Result<std::vector<std::string>, std::string> slides() const;
  plv_base::Result<std::vector<SlideShape>, std::string> shapes(std::string_view slide) const;
  // Appends the shapes of a shape tree (or group) in document order.
  void collect(std::string_view slide, const xml::Element& tree,
               std::vector<SlideShape>& out) const;

  // Scheme colour name (and the master's aliases, bg1, tx1 …) to "#RRGGBB".
  std::map<std::string, std::string> theme_colours(std::string_view slide) const;
  std::optional<std::string> minor_font(std::string_view slide) const;

 private:
  std::optional<std::string> theme_of(std::string_view slide, std::string* master) const;

  zip::Zip zip_;
  mutable std::map<std::string, std::vector<Rel>, std::less<>> rels_;
};

}  // namespace plv_pptx_tc::package
