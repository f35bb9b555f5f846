#pragma once
// Package content kept as it was read, for writing back unchanged: the relationships and parts
// the model does not hold itself, a few workbook elements as text, and chart sheets. The
// workbook and each sheet hold it as a shared, read-only value; copies share it, and a part's
// bytes are shared by every copy of the part.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cellwright_model::preserved {

struct PreservedRel {
  std::string id;
  std::string rel_type;  // the relationship type URI
  // The resolved part name without a leading "/" for an internal relationship; the target as
  // read for an external one.
  std::string target;
  bool external = false;
  friend bool operator==(const PreservedRel&, const PreservedRel&) = default;
};

struct PreservedPart {
  std::string name;
  std::string content_type;
  std::vector<PreservedRel> rels;  // the part's own relationships, all of them
  std::shared_ptr<const std::vector<std::uint8_t>> data;
};

// An element kept as text, under its local name.
struct PreservedXml {
  std::string name;
  std::string xml;
  friend bool operator==(const PreservedXml&, const PreservedXml&) = default;
};

// A kept chart sheet.
struct PreservedSheet {
  std::string name;
  std::string rel_id;
  std::size_t position = 0;  // the number of loaded sheets before it
  std::uint8_t state = 0;    // 0 visible, 1 hidden, 2 very hidden
  friend bool operator==(const PreservedSheet&, const PreservedSheet&) = default;
};

struct Preserved {
  std::vector<PreservedRel> package_rels;  // relationships of the package root
  std::vector<PreservedRel> rels;          // relationships of the workbook or sheet part
  std::vector<PreservedPart> parts;
  std::vector<PreservedXml> xml;
  std::vector<PreservedSheet> sheets;
};

}  // namespace cellwright_model::preserved
