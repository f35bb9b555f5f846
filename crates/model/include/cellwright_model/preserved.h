#pragma once
// Package content kept as it was read, for writing back unchanged: the relationships and parts
// the model does not hold itself, a few workbook elements as text, and chart sheets. The
// workbook and each sheet hold it as a shared, read-only value; copies share it, and a part's
// bytes are shared by every copy of the part.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

// The shapes of a sheet's legacy (VML) drawing that the model does not draw itself: those of
// its embedded documents and form controls. The notes' shapes are not among them: the model
// writes the notes.
struct PreservedVml {
  std::vector<PreservedXml> types;    // shape types, named by their id
  std::string shapes;                 // the shapes, in the prefixes "v", "o" and "x"
  std::vector<std::uint32_t> blocks;  // the shape-id blocks (1,024 ids each) they use
  std::vector<PreservedRel> rels;     // the drawing's relationships, ids as read
};

struct Preserved {
  std::vector<PreservedRel> package_rels;  // relationships of the package root
  std::vector<PreservedRel> rels;          // relationships of the workbook or sheet part
  std::vector<PreservedPart> parts;
  std::vector<PreservedXml> xml;
  std::vector<PreservedSheet> sheets;
  // The macro project of a macro-enabled workbook: its workbook relationship and parts
  // (vbaProject.bin and what it reaches, such as its signature), exactly as they came. They
  // are written back only into a macro-enabled package, never read or run.
  std::vector<PreservedRel> macro_rels;
  std::vector<PreservedPart> macro_parts;
  // A sheet's embedded documents and form controls ("oleObjects" and "controls" elements in
  // `xml`, their parts in `parts`): how many, their drawing's shapes, and the last row and
  // column their anchors reach. Inserting or deleting rows or columns up to there moves the
  // cells under them, which they cannot follow: `anchors_moved` is then set, and a save
  // leaves them out and says so.
  std::optional<PreservedVml> vml;
  std::uint32_t embedded_count = 0;
  std::uint32_t control_count = 0;
  std::uint32_t anchor_last_row = 0;
  std::uint32_t anchor_last_col = 0;
  bool anchors_moved = false;
};

}  // namespace cellwright_model::preserved
