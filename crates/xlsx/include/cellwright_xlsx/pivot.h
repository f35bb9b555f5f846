#pragma once
// PivotTables in a package. Reading turns each table definition whose cache takes its data from
// a worksheet range into the model's pivot record, beside which it keeps the parts it read;
// the cells the table showed are read with the sheet. Writing puts a table whose record is
// still the one read back from those parts, on the cache it was read with. Any other table gets
// a cache built afresh from its source's current values (tables of one source share it, as they
// do in the files the reading application writes), which asks the reading application to
// refresh it on load. The table definitions are written once the styles writer has given the
// value formats their ids.
//
//   CachesIn::create -> read_pivots (per sheet)            -> PivotTable records
//   PivotWriter::add_sheet (per sheet) -> number_formats -> finish -> workbook_xml

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cellwright_core/date_system.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_model/features.h"
#include "cellwright_model/pivot_kept.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::pivot {

// Names of fields and data fields are equal when their full Unicode lower-case forms are.
bool same(std::string_view a, std::string_view b);
// The full Unicode lower-case form `same` compares.
std::string lower(std::string_view name);
// "Sum", "Count", ... as value names spell the function.
std::string_view func_label(cellwright_model::features::PivotFunc func);

// ---------------------------------------------------------------------------------------
// Reading

// Fields a cache may have; later ones are not read.
inline constexpr std::size_t kMaxCacheFields = 16384;

struct GroupIn {
  std::optional<std::uint32_t> base;
  int kind = 5;  // 1 years, 2 quarters, 3 months, 4 days, 5 anything else
  std::vector<std::string> items;
  // Where the file fixed the groups' start or end (autoStart or autoEnd off), those dates as
  // serials; `unread_bounds` when a fixed one does not read as a date.
  std::optional<double> start, end;
  bool unread_bounds = false;
};

// Where a shared item stands in the order the pivot engine sorts items in: its class (0 numbers
// and dates, 1 text, 2 booleans, 3 errors, 4 blank), then its number, then its lower-case label.
struct ItemRank {
  std::uint8_t cls = 1;
  double number = 0;
};

struct FieldIn {
  std::optional<GroupIn> group;
  std::string name;
  std::vector<std::string> labels;
  std::vector<ItemRank> ranks;  // one per shared item, beside `labels`
  std::optional<std::string> formula;
  bool database = true;
  // What item indexes of the table definition index: the group's items, else the shared ones.
  const std::vector<std::string>& item_labels() const;
};

struct CacheIn {
  std::string source;
  std::vector<FieldIn> fields;
  // The definition's options a cache written afresh keeps (`PivotForm::cache_options`).
  std::vector<std::pair<std::string, std::string>> options;
  // The cache's parts as read, for the tables on it that a save writes back as read; none when
  // they cannot be kept (too large, or reaching other parts).
  std::shared_ptr<const cellwright_model::features::PivotKeptCache> kept;
};

// The pivot reading of one workbook: the caches the workbook part lists, each cache part read
// once however many tables use it.
struct CachesIn {
  std::unordered_map<std::uint32_t, std::string> by_id;
  std::unordered_map<std::string, std::optional<CacheIn>> parsed;
  std::uint32_t next_id = 1;

  static CachesIn create(const xml::El& workbook_root, const std::vector<package::Rel>& rels);
};

Result<std::vector<cellwright_model::features::PivotTable>> read_pivots(
    read::Ctx& ctx, CachesIn& caches, std::string_view part, std::string_view sheet_name);

// The label of one shared or group item element.
std::string item_label_el(const xml::El& el, bool date1904);

// ---------------------------------------------------------------------------------------
// Writing

// Bounds of one save's memory: source cells per table, items per field, values in records.
inline constexpr std::uint64_t kMaxWriteSourceCells = 10000000;
inline constexpr std::size_t kMaxItems = 1048576;
inline constexpr std::uint64_t kMaxRecordValues = 2000000;

struct Stats {
  std::optional<double> min, max;
  bool blank = false, text = false, number = false, fraction = false, boolean = false,
       error = false, long_text = false;
  void add(const cellwright_core::value::Value& value);
  bool non_numeric() const { return text || boolean || error; }
};

struct FieldGroup {
  std::optional<std::size_t> par;
  std::vector<std::string> items;
  std::size_t base = 0;
  std::optional<double> start, end;
  // Whether the start and the end follow the source's dates (else they are fixed).
  bool auto_start = true, auto_end = true;
  int kind = 0;  // 1 years, 2 quarters, 3 months, 4 days
};

// Item keys to their positions, in one open-addressed table: a source of a million rows looks
// each of its values up, and a probe over a flat array stays in cache where the nodes of a
// node-based map do not. Positions are given in insertion order, from 0.
class ItemIndex {
 public:
  std::optional<std::uint32_t> find(std::string_view key) const;
  // Adds a key not yet present, at the next position.
  void insert(std::string_view key);
  std::size_t size() const { return keys_.size(); }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t pos = kEmpty;
  };
  std::vector<Slot> slots_;
  std::vector<std::string> keys_;
};

struct CField {
  std::optional<FieldGroup> group;
  std::string name;
  std::vector<cellwright_core::value::Value> items;
  std::optional<std::string> formula;
  std::optional<std::size_t> column;
  Stats stats;
  ItemIndex item_index;
  bool shared = false;
  std::vector<std::string> item_labels() const;
};

// Per row field then column field of a table: the cache field it shows, if any.
using AxisMap = std::vector<std::optional<std::size_t>>;

struct Cache {
  std::vector<CField> fields;
};

struct SourceOut {
  cellwright_core::addr::RangeRef range;  // the cells the cache reads
  std::size_t sheet = 0;
  std::string xml;  // the worksheetSource element
  // The source as written runs past the rows in use (whole columns): its empty rows give each
  // field the blank item the reading application finds there.
  bool past_used = false;
  friend bool operator==(const SourceOut&, const SourceOut&) = default;
};

// One table queued for its definition part, on the cache it shares with the other tables of
// the same source.
struct Pending {
  std::string part;
  std::shared_ptr<const Cache> cache;  // set when the caches are written
  AxisMap axis;
  std::size_t sheet = 0;
  std::size_t table = 0;
  std::uint32_t cache_id = 0;
  // A table written back as read: the ids its differential styles have in this package.
  bool kept = false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> dxf_ids;  // as read, as written
};

// A kept cache definition written back for the kept tables on it.
struct KeptCacheOut {
  std::shared_ptr<const cellwright_model::features::PivotKeptCache> cache;
  std::uint32_t id = 0;
  // A table on it was refreshed since the file was read.
  bool refreshed = false;
};

// The tables of one source, written on one cache.
struct CacheGroup {
  std::uint32_t id = 0;
  SourceOut source;
  std::vector<std::size_t> members;  // positions in the queue of tables
};

std::optional<SourceOut> resolve_source(const cellwright_model::workbook::Workbook& workbook,
                                        std::string_view text, std::size_t sheet, int depth);
// The resolved source of a table a save writes: none when it does not resolve or exceeds the
// bound of source cells, and the table is left out.
std::optional<SourceOut> placed_source(const cellwright_model::workbook::Workbook& workbook,
                                       const cellwright_model::features::PivotTable& table,
                                       std::size_t sheet);
std::string range_source_xml(std::string_view sheet_name,
                             const cellwright_core::addr::RangeRef& range);
// The names of the fields a cache of the source has, one per column: its header row's labels,
// made unique.
std::vector<std::string> field_names(const cellwright_model::workbook::Workbook& workbook,
                                     const SourceOut& source);

// The identity of a value as a shared item (texts differing only in case are one item).
void key(const cellwright_core::value::Value& value, std::string& out);
std::string label(const cellwright_core::value::Value& value);
std::optional<std::string> iso(cellwright_core::date::DateSystem system, double serial);
std::string mdy(cellwright_core::date::DateSystem system, double serial);
void item_xml(const cellwright_core::value::Value& value, cellwright_core::date::DateSystem system,
              bool as_date, std::string& out);

// The PivotTables of one save: caches written sheet by sheet, table definitions queued until
// the styles writer has given their value formats ids.
class PivotWriter {
 public:
  void add_sheet(const cellwright_model::workbook::Workbook& workbook, std::size_t sheet,
                 write::Out& out, write::Rels& sheet_rels);
  // The workbook part's pivotCaches element (empty without caches), one relationship per cache.
  std::string workbook_xml(write::Rels& workbook_rels) const;
  std::vector<std::string> number_formats(
      const cellwright_model::workbook::Workbook& workbook) const;
  // Writes every queued table definition and empties the queue.
  void finish(const cellwright_model::workbook::Workbook& workbook, write::Out& out,
              const std::function<std::optional<std::uint32_t>(std::string_view)>& format_id);

  const std::vector<Pending>& pending() const { return pending_; }

 private:
  // Writes each group's cache definition and records and points its tables at the cache.
  void write_caches(const cellwright_model::workbook::Workbook& workbook, write::Out& out);

  // Writes each kept cache definition with its records, with this package's format ids.
  void write_kept_caches(
      write::Out& out,
      const std::function<std::optional<std::uint32_t>(std::string_view)>& format_id);

  std::vector<std::pair<std::uint32_t, std::string>> caches_;
  std::vector<CacheGroup> groups_;
  std::vector<KeptCacheOut> kept_caches_;
  std::vector<Pending> pending_;
  std::uint32_t tables_ = 0;
};

std::string axis_fields_xml(std::string_view element, const std::vector<std::size_t>& fields,
                            bool values, std::size_t position);

// Whether a save writes the table back from the parts it was read from: it is unchanged since.
bool written_as_read(const cellwright_model::features::PivotTable& table);

// What a save of the workbook leaves out of the PivotTables it writes from their records, one
// text per table that loses something (which table, and which fields or values), so that the
// save can say so; nothing for the tables it writes back as read.
std::vector<std::string> save_losses(const cellwright_model::workbook::Workbook& workbook);

// What a save in a format that holds no kept parts (the JSON workbook) leaves out of the
// PivotTables read from a file: per table that has any, what its record and form cannot hold.
std::vector<std::string> json_losses(const cellwright_model::workbook::Workbook& workbook);

}  // namespace cellwright_xlsx::pivot
