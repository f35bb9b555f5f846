#pragma once
// A PivotTable's parts as a file gave them. The record holds only part of what a definition and
// its cache say: a field that groups another's items by ranges or by hand-picked groups, for one,
// has no place in it. So a save writes a table back from these parts, rather than from the
// record, for as long as the record is the one read with them; a table changed since is
// written afresh from its record.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_model/features.h"
#include "cellwright_model/style.h"

namespace cellwright_model::features {

// Style ids a kept part's text names, with what they named in the file it came from: a save
// gives the same formats and styles the ids of its own styles part.
struct PivotKeptStyles {
  std::vector<std::pair<std::uint32_t, std::string>> num_fmts;  // numFmtId, format code
  std::vector<std::pair<std::uint32_t, style::Style>> dxfs;     // dxfId, differential style
};

// A cache definition with its records, shared by the kept tables that use it.
struct PivotKeptCache {
  std::string part;        // its part name in the file read
  std::string definition;  // its text
  PivotKeptStyles styles;
  // The records part's text and the id of the definition's relationship to it, when it has one.
  std::optional<std::string> records;
  std::string records_rel_id;
};

// The items a field's cache held when the file was read, for a field the file filtered by
// marking the items it hides. Such a filter hides only the items it names, so an item the source
// gains later is shown; the record keeps the items shown, and a refresh tells the new ones by
// their absence from this list.
struct PivotKnownItems {
  std::string source_col;
  std::vector<std::string> labels;
  // The field's selection when the list was last brought up to date: one changed since is the
  // user's own choice among the items then known, which the list takes in before showing more.
  std::vector<std::string> shown;
};

// What a read gave of one table beside its record.
struct PivotKept {
  PivotTable as_read;  // the record as read, without `kept`
  // What the table had that the record cannot hold ("the grouped field "Region2""), for the
  // save that writes the table from its record to name.
  std::vector<std::string> lacks;
  // The definition's text and its cache, when they can be written back (else empty and none).
  std::string definition;
  PivotKeptStyles styles;
  std::shared_ptr<const PivotKeptCache> cache;
  std::vector<PivotKnownItems> known_items;
  // The report was laid out again from the source since it was read: the cache's records may
  // be older than the cells the report now shows, so a save asks Excel to refresh the cache
  // when it opens the file.
  bool refreshed = false;
};

// Whether the table is still the one read with its kept parts, which a save writes back. A
// report that lines or cells inserted or deleted around it moved whole, its size and its cell
// offsets as read, still is: the save writes its new place into the kept text.
inline bool unchanged(const PivotTable& table) {
  if (!table.kept || !table.kept->cache) return false;
  const PivotTable& read = table.kept->as_read;
  if (table.anchor == read.anchor && table.last_range == read.last_range) return table == read;
  if (!table.last_range || !read.last_range) return false;
  const auto offset = [](const PivotTable& t) {
    return std::pair(t.anchor.row - t.last_range->start.row,
                     t.anchor.col - t.last_range->start.col);
  };
  const auto size = [](const PivotTable& t) {
    return std::pair(t.last_range->end.row - t.last_range->start.row,
                     t.last_range->end.col - t.last_range->start.col);
  };
  if (offset(table) != offset(read) || size(table) != size(read)) return false;
  PivotTable placed = table;
  placed.anchor = read.anchor;
  placed.last_range = read.last_range;
  return placed == read;
}

}  // namespace cellwright_model::features
