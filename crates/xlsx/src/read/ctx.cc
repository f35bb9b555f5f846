/*
 * Carries the state of one workbook read and settles sheet names that do not clash. A name is cut
 * to length or given a default, then tested in lower case against the names already claimed. The
 * search claims nothing itself, so the reader must pass each name it uses to taken() before asking
 * for the next.
 */
#include <string>

#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/styles.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::read {

namespace {

std::string base_name(std::string_view name, std::size_t position) {
  std::string b = std::string(plv_base::utf8::prefix(name, 31));
  // Trimming only tests for blankness; spaces around a real name stay. A blank name at position 0
  // becomes "Sheet1".
  if (plv_base::utf8::trim_white_space(b).empty()) b = "Sheet" + std::to_string(position + 1);
  return b;
}

}  // namespace

Ctx::Ctx(package::Package pkg) : palette(styles::default_palette()), package(std::move(pkg)) {}

Result<std::optional<xml::El>> Ctx::optional_xml(std::string_view name) {
  auto tree = package.read_xml(name);
  if (!tree) {
    // Only an oversized part fails the read; a damaged one gives a warning and the same empty
    // result as a missing one.
    if (tree.error().is_too_large()) return tree.error();
    report.warn("skipped " + std::string(name) + ": " + tree.error().display());
    return std::optional<xml::El>();
  }
  if (!tree->has_value()) report.warn("missing part " + std::string(name));
  return tree;
}

// The first match wins, and the pointer lasts only as long as the caller's vector is left
// unchanged.
const package::Rel* find_rel(const std::vector<package::Rel>& rels, std::string_view type) {
  for (const package::Rel& r : rels)
    if (r.type == type) return &r;
  return nullptr;
}

std::string unique_name(const cellwright_model::workbook::Workbook& wb, std::string_view name,
                        std::size_t position) {
  std::string b = base_name(name, position);
  if (!wb.sheet_index(b)) return b;
  // Cutting to 25 leaves six of the 31 for a suffix such as " (999)".
  std::string cut = std::string(plv_base::utf8::prefix(b, 25));
  for (std::size_t n = 2;; ++n) {
    std::string c = cut + " (" + std::to_string(n) + ")";
    if (!wb.sheet_index(c)) return c;
  }
}

std::string mended_sheet_name(std::string_view name) {
  std::string out(name);
  // Replacing single bytes cannot split a UTF-8 character, as all seven are ASCII. "a/b" and "a?b"
  // both become "a_b", so uniqueness has to be settled after mending.
  for (char& c : out)
    if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos) c = '_';
  return out;
}

std::string Ctx::unique_sheet_name(std::string_view name, std::size_t position) {
  std::string b = base_name(name, position);
  if (!names_.count(plv_base::ascii::lower(b))) return b;
  std::string cut = std::string(plv_base::utf8::prefix(b, 25));
  // Sheets are never removed during a read, so every candidate below the one the last search
  // for this prefix stopped at is still taken; the search goes on from there.
  std::size_t& next = next_suffix_[plv_base::ascii::lower(cut)];
  // A prefix seen for the first time starts at zero, and the first duplicate is numbered 2.
  if (next < 2) next = 2;
  for (;; ++next) {
    std::string c = cut + " (" + std::to_string(next) + ")";
    if (!names_.count(plv_base::ascii::lower(c))) return c;
  }
}

void Ctx::taken(std::string_view name) { names_.insert(plv_base::ascii::lower(name)); }

}  // namespace cellwright_xlsx::read
