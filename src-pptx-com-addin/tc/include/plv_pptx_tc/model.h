#pragma once
// The other add-in's slide data as a navigable model: a flat list of objects
// under <root>, each with a numeric "id", pointing at each other with
// "idref". Fields may come in variants gated by data versions ("reqver",
// "endver"); `field` picks the one that applies. Names and attribute names
// are compared exactly; a repeated attribute counts by its first.
//
// The model is built once per data object and only read afterwards; the
// chart items are found once and kept, since each shape lookup and legend
// search asks for them again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_pptx_tc/xml.h"

namespace plv_pptx_tc::model {

struct Item {
  std::string class_name;
  std::vector<std::string> shapes;
  std::uint64_t id = 0;
};

// An unsigned decimal attribute: an optional "+", digits, within 64 bits.
std::optional<std::uint64_t> parse_uint(std::string_view text);
// A number attribute: trimmed of white space, a decimal floating-point text
// ("inf", "infinity" and "nan" in any case too).
std::optional<double> parse_number(std::string_view text);

class Doc {
 public:
  static plv_base::Result<Doc, std::string> parse(std::string_view bytes);

  const xml::Element& root() const { return root_; }
  std::uint64_t version() const { return version_; }

  bool applies(const xml::Element& e) const;
  const xml::Element* field(const xml::Element& e, std::string_view name) const;
  std::optional<double> val(const xml::Element& e, std::string_view name) const;
  const xml::Element* deref(const xml::Element& e, std::string_view name) const;
  const xml::Element* object(std::uint64_t id) const;

  const std::vector<Item>& items() const;
  std::optional<std::pair<Item, std::vector<std::string>>> element_of_shape(
      std::string_view shape) const;
  std::vector<const xml::Element*> legend_labels(std::uint64_t chart_id) const;

 private:
  // The item whose object's "m_cse" names another existing item: that item's id.
  std::optional<std::uint64_t> attached_to(const Item& item) const;

  xml::Element root_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::uint64_t version_ = 0;
  mutable std::optional<std::vector<Item>> items_;
};

}  // namespace plv_pptx_tc::model
