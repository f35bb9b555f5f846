// Sheet protection, allow-edit ranges, the sheet's filter and its data validations.

#include <optional>
#include <string>
#include <vector>

#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/xml.h"
#include "internal.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::sheet_write {

using namespace cellwright_model;
using features::FilterCriterion;
using cellwright_core::addr::RangeRef;

namespace {

// Turns a sheet's protection, allow-edit ranges, autofilter and data validations into worksheet
// XML. The four functions in detail each return one finished element, or an empty string when
// there is nothing to write, so a caller can append the result without testing it. A filter runs
// from sheet_autofilter through autofilter_xml, which picks the element for each criterion and
// takes ids for colour filters from out.dxfs. Validation formulas are first moved, on a copy, to
// the range that readers anchor them to, and then put in file form by validation_formula.
std::string_view custom_op(std::string_view op) {
  op = plv_base::utf8::trim_white_space(op);
  if (op == "<=") return "lessThanOrEqual";
  if (op == "<>") return "notEqual";
  if (op == ">=") return "greaterThanOrEqual";
  if (op == ">") return "greaterThan";
  if (op == "<") return "lessThan";
  return {};
}

// An operator custom_op does not know, "=" included, leaves the attribute out, and the schema then
// reads the condition as equal. So "=" with operand 5 gives only val 5, and ">" with 5 adds
// greaterThan.
std::string custom_filter(const features::FilterCondition& c) {
  std::string s = "<customFilter";
  if (auto op = custom_op(c.op); !op.empty()) s += " operator=\"" + std::string(op) + "\"";
  return s + " val=\"" + xml::esc_attr(c.operand) + "\"/>";
}

}  // namespace

std::string autofilter_xml(const RangeRef& range, const features::Criteria& criteria,
                           write::Out& out) {
  std::string s = "<autoFilter ref=\"" + range.a1() + "\"";
  if (criteria.empty()) return s + "/>";
  s += ">";
  // The key goes out unchanged as colId, which the format counts from zero at the left edge of the
  // filter range, so criteria have to be keyed by that offset and not by the sheet's column.
  for (const auto& [col, crit] : criteria) {
    s += "<filterColumn colId=\"" + std::to_string(col) + "\">";
    std::visit(
        [&](const auto& k) {
          using T = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<T, FilterCriterion::Values>) {
            s += "<filters";
            if (k.blanks) s += " blank=\"1\"";
            s += ">";
            for (const auto& v : k.values) s += "<filter val=\"" + xml::esc_attr(v) + "\"/>";
            s += "</filters>";
          } else if constexpr (std::is_same_v<T, FilterCriterion::Custom>) {
            s += "<customFilters";
            if (k.and_) s += " and=\"1\"";
            s += ">" + custom_filter(k.a);
            if (k.b) s += custom_filter(*k.b);
            s += "</customFilters>";
          } else if constexpr (std::is_same_v<T, FilterCriterion::Top10>) {
            s += "<top10";
            // The schema's default is the top items, so only a bottom filter needs the attribute.
            if (k.bottom) s += " top=\"0\"";
            if (k.percent) s += " percent=\"1\"";
            s += " val=\"" + std::to_string(k.count) + "\"/>";
          } else if constexpr (std::is_same_v<T, FilterCriterion::AboveAverage>) {
            s += k.above ? "<dynamicFilter type=\"aboveAverage\"/>"
                         : "<dynamicFilter type=\"belowAverage\"/>";
          } else if constexpr (std::is_same_v<T, FilterCriterion::FillColor>) {
            // A colour filter holds no colour itself: it names a differential style by id. The
            // style is built with nothing but the solid fill set, and the font case below sets
            // nothing but the font colour.
            style::Style st;
            st.fill.pattern = style::PatternType::Solid;
            st.fill.fg = k.color;
            s += "<colorFilter dxfId=\"" + std::to_string(out.dxfs.id(st)) + "\"/>";
          } else if constexpr (std::is_same_v<T, FilterCriterion::FontColor>) {
            style::Style st;
            st.font.color = k.color;
            // cellColor defaults to true, meaning the fill is compared; without the 0 this would
            // be read as a fill filter.
            s += "<colorFilter dxfId=\"" + std::to_string(out.dxfs.id(st)) + "\" cellColor=\"0\"/>";
          } else {
            s += "<iconFilter iconSet=\"" + xml::esc_attr(k.set) + "\"";
            if (k.id) s += " iconId=\"" + std::to_string(*k.id) + "\"";
            s += "/>";
          }
        },
        crit.kind);
    s += "</filterColumn>";
  }
  return s + "</autoFilter>";
}

std::string validation_formula(std::string_view text) {
  std::string_view t = plv_base::utf8::trim_white_space(text);
  // Text that opens with a quote, such as a literal list "Yes,No", is only escaped and skips the
  // formula conversion. Otherwise one leading "=" is dropped, since the file stores formulas
  // without it: "=A1>0" is converted as "A1>0".
  if (!t.empty() && t.front() == '"') return xml::esc(t);
  if (!t.empty() && t.front() == '=') t.remove_prefix(1);
  return xml::esc(fmla::text_to_file(t));
}

namespace detail {

std::string sheet_protection(const sheet::Sheet& sh) {
  if (!sh.protection) return {};
  const auto& p = *sh.protection;
  std::string s = "<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"";
  // These attributes are locks, not permissions: 1 forbids the action and is the schema's default.
  // Only an allowed action is written, as 0.
  auto perm = [&](bool allowed, const char* name) {
    if (allowed) s += std::string(" ") + name + "=\"0\"";
  };
  perm(p.format_cells, "formatCells");
  perm(p.format_columns, "formatColumns");
  perm(p.format_rows, "formatRows");
  perm(p.insert_columns, "insertColumns");
  perm(p.insert_rows, "insertRows");
  perm(p.delete_columns, "deleteColumns");
  perm(p.delete_rows, "deleteRows");
  perm(p.sort, "sort");
  perm(p.autofilter, "autoFilter");
  // The two selection locks default to 0, the reverse of those above, so they are written only
  // when selecting is forbidden.
  if (!p.select_locked) s += " selectLockedCells=\"1\"";
  if (!p.select_unlocked) s += " selectUnlockedCells=\"1\"";
  if (p.password) s += password_attrs(*p.password, "");
  return s + "/>";
}

std::string protected_ranges(const sheet::Sheet& sh) {
  std::string inner;
  for (const auto& r : sh.edit_ranges) {
    if (r.ranges.empty()) continue;
    inner += "<protectedRange name=\"" + xml::esc_attr(r.title) + "\" sqref=\"" + sqref(r.ranges) + "\"";
    if (r.password) inner += password_attrs(*r.password, "");
    if (r.security_descriptor)
      inner += " securityDescriptor=\"" + xml::esc_attr(*r.security_descriptor) + "\"";
    inner += "/>";
  }
  // Entries without ranges were skipped, so the test is on the text built and not on edit_ranges;
  // a sheet holding only such entries gets no empty wrapper.
  if (inner.empty()) return {};
  return "<protectedRanges>" + inner + "</protectedRanges>";
}

std::string sheet_autofilter(const sheet::Sheet& sh, write::Out& out) {
  if (!sh.autofilter) return {};
  // One shared cell with any table is enough to drop the sheet's own filter: a table on A1:C10 and
  // a filter on C10:D20 meet at C10, and nothing is written.
  for (const auto& t : sh.tables)
    if (t.range.intersection(sh.autofilter->range)) return {};
  return autofilter_xml(sh.autofilter->range, sh.autofilter->criteria, out);
}

std::string validations(const sheet::Sheet& sh) {
  using features::ValidationKind;
  std::string inner;
  std::size_t n = 0;
  for (const auto& own : sh.validations) {
    if (own.ranges.empty()) continue;
    // Written led by its leftmost range, where readers take its formulas from.
    std::optional<features::Validation> led;
    // Zero means the range that formulas are read from already stands first, and the validation is
    // written straight from the model. Otherwise a copy is reordered, because the sheet is const
    // and must keep its stored order.
    if (fmla::formula_range(own.ranges) != 0) {
      led = own;
      // The pointers reach into the copy, so both formulas are shifted in place by the same
      // distance as the leading range.
      std::vector<std::string*> formulas{&led->f1};
      if (led->f2) formulas.push_back(&*led->f2);
      detail::lead_with_leftmost_range(led->ranges, formulas);
    }
    const features::Validation& v = led ? *led : own;
    // Counts the validations written, not those stored, so that the count attribute matches the
    // children.
    ++n;
    // Indexed by the numeric value of ValidationKind, so the order here has to follow the enum; a
    // new kind needs its name at the same position.
    static const char* kTypes[] = {"none", "whole", "decimal", "list", "date", "time", "textLength", "custom"};
    inner += "<dataValidation type=\"" + std::string(kTypes[static_cast<int>(v.kind)]) + "\"";
    if (v.error_style == features::ErrorStyle::Warning) inner += " errorStyle=\"warning\"";
    if (v.error_style == features::ErrorStyle::Information) inner += " errorStyle=\"information\"";
    // "between" is the schema's default, and the kinds Any, List and Custom compare nothing, so an
    // operator is written only where it has a meaning.
    if (v.op != features::CfOperator::Between && v.kind != ValidationKind::Any &&
        v.kind != ValidationKind::List && v.kind != ValidationKind::Custom)
      inner += " operator=\"" + std::string(cf_op_name(v.op)) + "\"";
    if (v.allow_blank) inner += " allowBlank=\"1\"";
    // The file's flag is inverted: showDropDown set to 1 hides the arrow in the cell.
    if (!v.in_cell_dropdown) inner += " showDropDown=\"1\"";
    if (v.show_input) inner += " showInputMessage=\"1\"";
    if (v.show_error) inner += " showErrorMessage=\"1\"";
    auto attr = [&](const char* name, const std::string& text) {
      if (!text.empty()) inner += std::string(" ") + name + "=\"" + xml::esc_attr(text) + "\"";
    };
    attr("errorTitle", v.error_title);
    attr("error", v.error_message);
    attr("promptTitle", v.input_title);
    attr("prompt", v.input_message);
    inner += " sqref=\"" + sqref(v.ranges) + "\">";
    if (!v.f1.empty()) inner += "<formula1>" + validation_formula(v.f1) + "</formula1>";
    if (v.f2 && !v.f2->empty()) inner += "<formula2>" + validation_formula(*v.f2) + "</formula2>";
    inner += "</dataValidation>";
  }
  if (n == 0) return {};
  return "<dataValidations count=\"" + std::to_string(n) + "\">" + inner + "</dataValidations>";
}

}  // namespace detail

}  // namespace cellwright_xlsx::sheet_write
