#pragma once
// Writing a spreadsheet package: the state one save carries from writer to writer (the parts,
// content types, counters, shared strings and relationship lists) and the workbook writer
// that assembles the ZIP container.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_model/cell.h"
#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/style.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/dropped.h"
#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/package.h"

namespace cellwright_xlsx {

// The package flavour; it only selects the content type of the workbook part.
class XlsxKind {
 public:
  enum Value : std::uint8_t { Xlsx = 0, Xlsm = 1, Xltx = 2, Xltm = 3 };
  constexpr XlsxKind(Value v = Xlsx) : v_(v) {}
  constexpr operator Value() const { return v_; }
  // From the extension of a path: xlsm, xltx and xltm in any ASCII case; xlsx otherwise.
  static XlsxKind from_path(std::string_view path);
  std::string_view content_type() const;
  bool macro_enabled() const { return v_ == Xlsm || v_ == Xltm; }

 private:
  Value v_;
};

}  // namespace cellwright_xlsx

namespace cellwright_xlsx::write {

// A string hash that also takes views, so lookups need not copy the text.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// The shared-string table: distinct texts in order of first use, compared byte for byte.
class Sst {
 public:
  std::uint32_t index(std::string_view text);
  const std::vector<std::string>& strings() const { return strings_; }
  std::uint64_t count() const { return count_; }

 private:
  std::vector<std::string> strings_;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> index_;
  std::uint64_t count_ = 0;
};

// One relationships part being built; ids run rId1, rId2, ... in insertion order.
class Rels {
 public:
  struct Entry {
    std::string id;
    std::string type;  // full type URI, as written
    std::string target;
    bool external = false;
  };
  std::string add(std::string_view short_type, std::string_view target);
  std::string add_external(std::string_view short_type, std::string_view target);
  std::string add_uri(std::string_view type_uri, std::string_view target);
  // The type URI is stored already escaped for an attribute value.
  std::string add_raw(std::string_view escaped_type_uri, std::string_view target, bool external);
  std::string xml() const;
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::string push(std::string type, std::string_view target, bool external);
  std::vector<Entry> entries_;
};

// Differential styles collected while sheets are written; equal styles share one entry.
class Dxfs {
 public:
  std::uint32_t id(const cellwright_model::style::Style& style);
  const std::vector<cellwright_model::style::Style>& styles() const { return list_; }

 private:
  std::vector<cellwright_model::style::Style> list_;
  std::unordered_map<cellwright_model::style::Style, std::uint32_t,
                     cellwright_model::style::StyleHash>
      index_;
};

// Cell pictures gathered while writing; the same picture object always gets one position.
class PicturesOut {
 public:
  // 1-based position of the picture, appended when not listed yet.
  std::uint32_t index(const std::shared_ptr<const cellwright_model::cell::CellPicture>& picture);
  const std::vector<std::shared_ptr<const cellwright_model::cell::CellPicture>>& list() const {
    return list_;
  }
  bool empty() const { return list_.empty(); }

 private:
  std::vector<std::shared_ptr<const cellwright_model::cell::CellPicture>> list_;
  std::unordered_map<const cellwright_model::cell::CellPicture*, std::uint32_t> index_;
};

struct KeptPackageRel {
  std::string type_uri;
  std::string target;
  bool external = false;
};

// The part names one save gives kept parts, so that they never clash with the writer's own.
struct KeptOut {
  std::unordered_set<std::string> used;  // lower-case names given out
  std::uint32_t counter = 0;
  // The kept part's own name when it is one that keeps it and still free, else a new one.
  std::string claim(std::string_view name);
};

// The package being written.
struct Out {
  std::vector<std::pair<std::string, std::string>> parts;
  std::vector<std::pair<std::string, std::string>> overrides;
  Dxfs dxfs;
  Sst sst;
  std::vector<std::string> chartex_formulas;
  std::vector<std::string> persons;
  PicturesOut pictures;
  std::vector<KeptPackageRel> kept_package_rels;  // package relationships still to add
  KeptOut kept;
  std::map<std::string, std::string> defaults;
  bool dynamic_arrays = false;
  bool full_calc = false;
  struct Counters {
    std::uint32_t drawings = 0;
    std::uint32_t pictures = 0;
    std::uint32_t charts = 0;
    std::uint32_t comments = 0;
    std::uint32_t table_parts = 0;
    std::uint32_t table_ids = 0;
  } counters;

  // The media parts written so far, by the hash of their bytes: a picture that many anchors
  // show, on any sheet, is one file. Entries point at the workbook's own bytes.
  std::unordered_map<std::size_t,
                     std::vector<std::pair<const std::vector<std::uint8_t>*, std::string>>>
      media;

  // Table names given so far in this save, ASCII letters lowered: table names are unique
  // across the workbook.
  std::unordered_set<std::string> table_names;
  // The first block of 1,024 note-shape ids no notes drawing has used yet, and the blocks the
  // kept drawing shapes of the workbook use, which notes never take.
  std::uint64_t vml_next_block = 0;
  std::unordered_set<std::uint64_t> vml_kept_blocks;

  void part(std::string name, std::optional<std::string_view> content_type, std::string bytes);
  void default_type(std::string_view extension, std::string_view content_type);
  // Position of a person's display name, appended when not listed yet.
  std::uint32_t person(std::string_view name);

 private:
  std::unordered_map<std::string, std::uint32_t> person_index_;
};

// A sheet entry the model does not represent (a kept chart sheet), standing before the model
// sheet at `position`.
struct KeptSheetEntry {
  std::string name;
  cellwright_model::sheet::Visibility state = cellwright_model::sheet::Visibility::Visible;
  std::string rel_id;
  std::size_t position = 0;
};

// What the kept-content writer made of the workbook-level kept content.
struct KeptWorkbook {
  std::string elements;                 // kept workbook elements after "sheets"
  std::vector<KeptSheetEntry> entries;  // in position order
};

// The sheet's kept content once its parts are written.
class SheetKept {
 public:
  virtual ~SheetKept() = default;
  virtual std::string elements() const { return {}; }
  virtual std::optional<std::string> page_setup_id() const { return std::nullopt; }
  // The sheet's kept legacy drawing when the sheet has no notes: the id of its relationship.
  virtual std::optional<std::string> lone_vml(Rels&, Out&) { return std::nullopt; }
  // The notes drawing the model wrote, with the kept drawing's shapes added.
  virtual std::string notes_vml(std::string generated, std::string_view, Out&) { return generated; }
};

enum class ObjectKind : std::uint8_t { Picture, Chart, Shape };

// One floating object handed to the drawing writer.
struct DrawingObject {
  ObjectKind kind = ObjectKind::Picture;
  const cellwright_model::features::Image* image = nullptr;
  const cellwright_model::features::Chart* chart = nullptr;
  const cellwright_model::features::Shape* shape = nullptr;
  std::optional<std::string> rel_id;  // none for shapes
};

// The writers of the objects the model holds only in part: kept parts, drawings, charts,
// PivotTables and cell pictures. The base writes none of them: a sheet's floating objects
// and cell pictures are left out, so no package points at parts it lacks.
class ObjectWriters {
 public:
  virtual ~ObjectWriters() = default;

  // Kept content.
  virtual KeptWorkbook write_workbook(const cellwright_model::workbook::Workbook&, Rels&,
                                      Out&) const {
    return {};
  }
  virtual std::string workbook_elements(const cellwright_model::workbook::Workbook&,
                                        std::string_view) const {
    return {};
  }
  // The macro project, which only a macro-enabled package holds: false leaves it out.
  virtual bool writes_macros() const { return false; }
  virtual void write_macros(const cellwright_model::workbook::Workbook&, Rels&, Out&) const {}
  virtual std::unique_ptr<SheetKept> sheet_kept(const cellwright_model::sheet::Sheet&, Rels&,
                                                Out&) const {
    return std::make_unique<SheetKept>();
  }

  // Drawings: false leaves every sheet's pictures, charts and shapes out.
  virtual bool draws() const { return false; }
  // Charts: false leaves chart frames out of the drawings, so no empty chart part is written.
  virtual bool writes_charts() const { return false; }
  virtual std::string write_drawing(const cellwright_model::sheet::Sheet&,
                                    const cellwright_model::style::Theme&,
                                    const std::vector<DrawingObject>&) const {
    return {};
  }
  virtual std::string image_ext(std::string_view, const std::vector<std::uint8_t>&) const {
    return "png";
  }
  virtual std::string image_content_type(std::string_view ext) const {
    return "image/" + std::string(ext);
  }
  virtual std::string write_chart(const cellwright_model::workbook::Workbook&, std::size_t,
                                  const cellwright_model::features::Chart&) const {
    return {};
  }
  virtual std::string write_chartex(const cellwright_model::workbook::Workbook&, std::size_t,
                                    const cellwright_model::features::Chart&, Out&) const {
    return {};
  }
  virtual std::string chartex_style_xml() const { return {}; }
  virtual std::string chartex_colors_xml() const { return {}; }

  // Cell pictures: false writes each picture cell as #VALUE! without "vm".
  virtual bool pictures() const { return false; }
  virtual Status write_pictures(Out&, Rels&) const { return ok_status(); }

  // PivotTables: false when the calls below write none.
  virtual bool pivots() const { return false; }
  virtual void pivot_add_sheet(const cellwright_model::workbook::Workbook&, std::size_t, Out&,
                               Rels&) const {}
  virtual std::string pivot_workbook_xml(Rels&) const { return {}; }
  virtual std::vector<std::string> pivot_number_formats(
      const cellwright_model::workbook::Workbook&) const {
    return {};
  }
  virtual void pivot_finish(
      const cellwright_model::workbook::Workbook&, Out&,
      const std::function<std::optional<std::uint32_t>(std::string_view)>&) const {}
  // How many of the sheet's PivotTables a save leaves out (their source does not resolve).
  virtual std::size_t pivots_unplaced(const cellwright_model::workbook::Workbook&,
                                      std::size_t) const {
    return 0;
  }
};

inline constexpr unsigned kMaxWriteThreads = 8;

struct Options {
  // Threads that deflate the large parts and write a large sheet's rows; 0 takes the
  // machine's cores, at most kMaxWriteThreads. The package is the same on any number.
  unsigned threads = 0;
};

// The whole package, or IoError Invalid for a workbook the format cannot hold.
Result<package::Bytes> write_xlsx(const cellwright_model::workbook::Workbook& workbook,
                                  XlsxKind kind, const Options& options = {});
Result<package::Bytes> write_xlsx(const cellwright_model::workbook::Workbook& workbook,
                                  XlsxKind kind, const ObjectWriters& objects,
                                  const Options& options = {});

// The workbook's objects that a write of this flavour with these writers leaves out (slicers
// always: no writer exists for them; the macro project in a package that is not
// macro-enabled), so that a save can say what the file lacks.
DroppedObjects left_out(const cellwright_model::workbook::Workbook& workbook,
                        const ObjectWriters& objects, XlsxKind kind = XlsxKind::Xlsx);
// The same for the writers `write_xlsx(workbook, kind)` uses.
DroppedObjects left_out(const cellwright_model::workbook::Workbook& workbook,
                        XlsxKind kind = XlsxKind::Xlsx);

// The package content a workbook keeps from the file it was read from, by kind (chart sheets,
// embedded documents, form controls, links to other workbooks, sparkline groups beyond their
// sparklines' records): what a save in a format that holds no kept content, such as the JSON
// workbook, leaves out.
DroppedObjects kept_objects(const cellwright_model::workbook::Workbook& workbook);

// An absolute A1 reference for defined names: $A:$B, $1:$2, $C$3 or $A$1:$B$2.
std::string abs_range(const cellwright_core::addr::RangeRef& range);

// The parts of a package in the order they go into the ZIP container (for tests and tools).
std::string content_types_xml(const Out& out);

}  // namespace cellwright_xlsx::write
