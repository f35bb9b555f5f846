#pragma once
// Package content the model does not hold, kept as it was read and written back: the helpers
// that read relationships as written, rewrite relationship ids inside kept XML, and place kept
// parts and relationships in the package being written.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cellwright_formula/ast.h"
#include "cellwright_model/preserved.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "plv_base/result.h"

namespace cellwright_xlsx::passthrough {

// The relationships namespaces whose prefixes mark relationship-id attributes.
inline constexpr std::string_view kRelsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kStrictRelsNs =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";

// A reason why content was not kept; it ends up in a warning.
using KeepStatus = plv_base::Result<void, std::string>;

// The last "/"-separated segment of a relationship type; empty for an empty type.
std::string_view kind(std::string_view type);
// Whether the type's kind equals `k`, ASCII case-insensitively.
bool is_kind(std::string_view type, std::string_view k);

// "{folder}/_rels/{file}.rels", or "_rels/{file}.rels" for a name without folder; the empty
// name (the package root) gives "_rels/.rels".
std::string rels_part_name(std::string_view part);

// The part's relationships exactly as written (full type URIs), internal targets resolved to
// part names; the empty name stands for the package root.
plv_base::Result<std::vector<cellwright_model::preserved::PreservedRel>, std::string> raw_rels(
    read::Ctx& ctx, std::string_view part);

// Given a relationship-id value as written, the text to write, or none to refuse it.
using IdCallback = std::function<std::optional<std::string>(std::string_view)>;

// The fragment re-serialised with every relationship-id attribute replaced by what the
// callback gives; none when the fragment cannot be read or an id is refused.
std::optional<std::string> map_rel_ids(std::string_view fragment, const IdCallback& callback);
// One start or empty-element tag rewritten the same way; `prefixes` gathers the prefixes bound
// to a relationships namespace.
std::optional<std::string> map_start(std::string_view tag, std::vector<std::string>& prefixes,
                                     const IdCallback& callback);
// The value, as written, of the first prefixed attribute with local name "id".
std::optional<std::string> rel_id_attr(std::string_view tag);

// The elements a worksheet part keeps (the first "picture", "oleObjects" and "controls",
// each plain or inside an AlternateContent), its last "pageSetup" id and its last
// "legacyDrawing" id.
struct SheetScan {
  std::vector<std::pair<std::string, std::string>> fragments;  // (name, text)
  std::optional<std::string> page_setup;
  std::optional<std::string> legacy_drawing;
};
// Scans the root's direct children; none when the text is not well-formed.
std::optional<SheetScan> scan_sheet(std::string_view text);
// Adds a scanned element: declares the root's namespaces it lacks and names it.
void push_fragment(SheetScan& scan, std::string_view text, std::string_view local_name,
                   const std::vector<std::pair<std::string, std::string>>& root_ns);

// Legacy (VML) drawings: the shape types and shapes of a drawing other than the notes'
// shapes, with their shape-id blocks; none when the drawing does not use the usual "v", "o"
// and "x" prefixes or cannot be cut into shapes.
std::optional<cellwright_model::preserved::PreservedVml> vml_shapes(std::string_view text);
// The last row and column (0-based) the shapes' cell anchors reach.
std::pair<std::uint32_t, std::uint32_t> vml_extent(std::string_view shapes);
// A drawing of the kept shapes alone, and a notes drawing written by the model with the kept
// shapes (and their blocks) added.
std::string vml_drawing(const cellwright_model::preserved::PreservedVml& vml);
std::string merge_vml(std::string notes, const cellwright_model::preserved::PreservedVml& vml);

// Writing back.
using NameMap = std::unordered_map<std::string, std::string>;  // normalised old -> new name
using IdMap = std::unordered_map<std::string, std::string>;    // old id -> new id

NameMap write_parts(write::Out& out,
                    const std::vector<cellwright_model::preserved::PreservedPart>& parts);
std::string part_rels_xml(const std::vector<cellwright_model::preserved::PreservedRel>& rels,
                          const NameMap& names);
std::optional<std::string> rel_target(const cellwright_model::preserved::PreservedRel& rel,
                                      const NameMap& names);
IdMap attach(write::Rels& rels, const std::vector<cellwright_model::preserved::PreservedRel>& kept,
             const NameMap& names);
std::unordered_set<std::string> reachable(const cellwright_model::preserved::Preserved& kept,
                                          const cellwright_model::preserved::PreservedRel& rel);

// The kept content of one sheet once its parts are in the package.
class SheetKeptOut final : public write::SheetKept {
 public:
  static std::unique_ptr<SheetKeptOut> write(
      std::shared_ptr<const cellwright_model::preserved::Preserved> kept, write::Rels& rels,
      write::Out& out);
  std::string elements() const override;
  std::optional<std::string> page_setup_id() const override;
  std::optional<std::string> lone_vml(write::Rels& rels, write::Out& out) override;
  std::string notes_vml(std::string generated, std::string_view part, write::Out& out) override;

 private:
  bool anchored_ = false;  // the embedded documents and form controls are written
  NameMap names_;
  IdMap ids_;
  std::shared_ptr<const cellwright_model::preserved::Preserved> kept_;
};

// Chart sheets: whether one can be written into this workbook (its name free, every sheet its
// charts refer to present), the formulas of a chart part and the sheets a formula names.
bool chart_sheet_usable(const cellwright_model::workbook::Workbook& wb,
                        const cellwright_model::preserved::Preserved& kept,
                        const cellwright_model::preserved::PreservedSheet& chart_sheet);
void chart_formulas(const xml::El& el, std::vector<std::string>& list);
std::vector<std::string> sheet_names_in(std::string_view formula);
// The kept content with every formula of its kept chart parts that names worksheet `sheet`
// run through `fn` (a rename, or rows and columns of that sheet inserted, deleted or moved),
// as the sheet's cell formulas are; with `sheet` empty, every formula (a table's columns
// deleted, which a formula names without its sheet); null when no formula changed.
using ExprFn = std::function<cellwright_formula::ast::Expr(cellwright_formula::ast::Expr)>;
std::shared_ptr<const cellwright_model::preserved::Preserved> rewrite_chart_formulas(
    const cellwright_model::preserved::Preserved& kept, std::string_view sheet, const ExprFn& fn);
// The kept content with a worksheet's new name in the formulas of its kept chart parts, as a
// cell's formulas follow a rename; null when no formula names the sheet. A formula that names
// it but does not parse is left as it is: its chart sheet is then left out on save, and the
// save says so.
std::shared_ptr<const cellwright_model::preserved::Preserved> rename_sheet(
    const cellwright_model::preserved::Preserved& kept, std::string_view old_name,
    std::string_view new_name);
// How many kept chart sheets a save of the workbook cannot write.
std::uint64_t unusable_chart_sheets(const cellwright_model::workbook::Workbook& wb);

write::KeptWorkbook write_workbook(const cellwright_model::workbook::Workbook& wb,
                                   write::Rels& rels, write::Out& out);
std::string workbook_elements(const cellwright_model::workbook::Workbook& wb,
                              std::string_view name);
// The workbook's macro project into a macro-enabled package: the kept parts and relationship
// as they came when they still hold the model's project, else the model's bytes as the usual
// "xl/vbaProject.bin". Nothing without a project.
void write_macros(const cellwright_model::workbook::Workbook& wb, write::Rels& rels,
                  write::Out& out);

}  // namespace cellwright_xlsx::passthrough
