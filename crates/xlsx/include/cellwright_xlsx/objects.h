#pragma once
// The package objects the model holds only in part: kept parts, PivotTables, drawings and
// cell pictures, and the object writers a save uses by default.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cellwright_model/cell.h"
#include "cellwright_model/features.h"
#include "cellwright_model/preserved.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/drawing.h"
#include "cellwright_xlsx/error.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/pivot.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/richdata.h"
#include "cellwright_xlsx/write.h"
#include "cellwright_xlsx/xml.h"
#include "plv_base/result.h"

namespace cellwright_xlsx::passthrough {

using Kept = std::shared_ptr<const cellwright_model::preserved::Preserved>;
struct SheetScan;

// Gathers, over one read, the package content the model does not hold, within a byte and a
// part allowance that the sheets use first and the workbook level last.
class KeptReader {
 public:
  static constexpr std::uint64_t kBytes = 268435456;  // 256 MiB of kept parts per read
  static constexpr std::uint64_t kParts = 4096;

  static KeptReader create(read::Ctx& ctx);
  Kept sheet(read::Ctx& ctx, std::string_view part, std::string_view sheet_name);
  // `positions` holds, per "sheet" entry of the workbook part, the model index of the
  // worksheet it was read into, none when it was not read as a worksheet.
  Kept workbook(read::Ctx& ctx, std::string_view part, const xml::El& root,
                const std::vector<std::optional<std::size_t>>& positions);

  // Keeps every part the roots reach, all or nothing: done, or the reason.
  // `seen` holds the normalised names kept earlier in this scope; `allowed` lists modelled
  // kinds the walk may follow; `code` admits parts whose content type says they can hold code
  // (a macro project or an embedded document, kept as bytes and never read or run);
  // `outside` admits relationships of the parts reached that point outside the package (the
  // paths of linked workbooks, kept as text).
  plv_base::Status keep_through(read::Ctx& ctx, cellwright_model::preserved::Preserved& holder,
                                const std::vector<cellwright_model::preserved::PreservedRel>& roots,
                                std::unordered_set<std::string>& seen,
                                const std::vector<std::string_view>& allowed = {},
                                bool code = false, bool outside = false);
  // The links to other workbooks (the "externalLink" parts and the workbook's
  // "externalReferences"), kept before the sheets are read so that formulas naming them can
  // be kept too: whether they were. Their targets are kept as data and never followed.
  bool links(read::Ctx& ctx, const std::vector<cellwright_model::preserved::PreservedRel>& rels,
             const xml::El& root);

  bool enabled() const { return enabled_; }
  bool strict() const { return strict_; }
  std::uint64_t bytes_left() const { return bytes_left_; }
  std::uint64_t parts_left() const { return parts_left_; }

 private:
  struct AnchoredCount {
    std::uint32_t objects = 0;
    std::uint32_t controls = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;
  };
  static void count_anchored(const xml::El& tree, AnchoredCount& count);
  // A sheet's embedded documents and form controls with their parts and drawing shapes, kept
  // whole into `result` or dropped with a warning and counted.
  void keep_anchored(read::Ctx& ctx,
                     const std::vector<cellwright_model::preserved::PreservedRel>& rels,
                     const SheetScan& scan, cellwright_model::preserved::Preserved& result,
                     std::unordered_set<std::string>& seen, const std::string& sheet_name);
  // Their shapes in the sheet's legacy drawing and the parts those use; the reason on failure.
  std::optional<std::string> keep_drawing(
      read::Ctx& ctx, const std::vector<cellwright_model::preserved::PreservedRel>& rels,
      const SheetScan& scan, cellwright_model::preserved::Preserved& trial,
      std::unordered_set<std::string>& trial_seen, cellwright_model::preserved::PreservedVml& vml,
      AnchoredCount& count);

  std::unordered_map<std::string, std::string> defaults_;   // lower-case extension -> type
  std::unordered_map<std::string, std::string> overrides_;  // normalised name -> type
  cellwright_model::preserved::Preserved links_;            // kept links, joined to the workbook's
  std::unordered_set<std::string> links_seen_;
  std::uint64_t bytes_left_ = kBytes;
  std::uint64_t parts_left_ = kParts;
  bool enabled_ = true;
  bool strict_ = false;
};

}  // namespace cellwright_xlsx::passthrough

namespace cellwright_xlsx::objects {

// The object writers a save uses by default: kept content goes back into the package.
class Writers : public write::ObjectWriters {
 public:
  write::KeptWorkbook write_workbook(const cellwright_model::workbook::Workbook& wb,
                                     write::Rels& rels, write::Out& out) const override;
  std::string workbook_elements(const cellwright_model::workbook::Workbook& wb,
                                std::string_view name) const override;
  std::unique_ptr<write::SheetKept> sheet_kept(const cellwright_model::sheet::Sheet& sheet,
                                               write::Rels& rels, write::Out& out) const override;

  bool writes_macros() const override { return true; }
  void write_macros(const cellwright_model::workbook::Workbook& wb, write::Rels& rels,
                    write::Out& out) const override;
  bool draws() const override { return true; }
  std::string write_drawing(const cellwright_model::sheet::Sheet& sheet,
                            const cellwright_model::style::Theme& theme,
                            const std::vector<write::DrawingObject>& objects) const override;
  std::string image_ext(std::string_view mime,
                        const std::vector<std::uint8_t>& data) const override;
  std::string image_content_type(std::string_view ext) const override;
  bool writes_charts() const override { return true; }
  std::string write_chart(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                          const cellwright_model::features::Chart& chart) const override;
  std::string write_chartex(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                            const cellwright_model::features::Chart& chart,
                            write::Out& out) const override;
  std::string chartex_style_xml() const override;
  std::string chartex_colors_xml() const override;

  bool pictures() const override { return true; }
  Status write_pictures(write::Out& out, write::Rels& rels) const override;

  // One pivot writer per save: a save starts with its first sheet and ends with the workbook's
  // list of caches, which the writer of the workbook part asks for last.
  bool pivots() const override { return true; }
  void pivot_add_sheet(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                       write::Out& out, write::Rels& rels) const override;
  std::string pivot_workbook_xml(write::Rels& rels) const override;
  std::vector<std::string> pivot_number_formats(
      const cellwright_model::workbook::Workbook& wb) const override;
  void pivot_finish(const cellwright_model::workbook::Workbook& wb, write::Out& out,
                    const std::function<std::optional<std::uint32_t>(std::string_view)>& format_id)
      const override;
  std::size_t pivots_unplaced(const cellwright_model::workbook::Workbook& wb,
                              std::size_t sheet) const override;

 private:
  mutable pivot::PivotWriter pivot_;
};

}  // namespace cellwright_xlsx::objects
