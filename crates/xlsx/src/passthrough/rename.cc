// Kept chart parts follow what is done to a worksheet they draw from, a rename or rows and
// columns inserted, deleted or moved: every "f" element that names the sheet goes through the
// formula parser, the change and the printer as a cell's formula would.

#include <memory>

#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::passthrough {

using cellwright_model::preserved::Preserved;

namespace {

// Every formula is taken when `sheet` is empty.
bool names(std::string_view formula, std::string_view sheet) {
  if (sheet.empty()) return true;
  for (const std::string& n : sheet_names_in(formula))
    if (plv_base::ascii::iequal(n, sheet)) return true;
  return false;
}

// The formula after `fn`, in the file's spelling; none when it does not parse.
std::optional<std::string> rewritten(std::string_view file_text, const ExprFn& fn) {
  const std::string program = fmla::from_file(plv_base::ascii::trim_c_space(file_text));
  auto parsed = cellwright_formula::parser::parse_syntax(program, false);
  if (!parsed) return std::nullopt;
  return fmla::text_to_file(cellwright_formula::printer::print(fn(std::move(*parsed))));
}

// The part's text with its "f" elements that name `sheet` rewritten; none when nothing changed.
std::optional<std::string> rewrite_in_part(std::string_view text, std::string_view sheet,
                                           const ExprFn& fn) {
  std::string out;
  std::size_t copied = 0, at = 0;
  bool changed = false;
  while ((at = text.find('<', at)) != text.npos) {
    // A start tag whose local name is "f": "<f>", "<c:f>", "<cx:f dir=...>".
    std::size_t name_end = at + 1;
    while (name_end < text.size() && text[name_end] != '>' && text[name_end] != ' ' &&
           text[name_end] != '/')
      ++name_end;
    const std::string_view qname = text.substr(at + 1, name_end - at - 1);
    const std::size_t colon = qname.rfind(':');
    const std::string_view local = colon == qname.npos ? qname : qname.substr(colon + 1);
    const std::size_t open_end = text.find('>', at);
    if (local != "f" || open_end == text.npos || text[open_end - 1] == '/') {
      ++at;
      continue;
    }
    const std::string close = "</" + std::string(qname) + ">";
    const std::size_t close_at = text.find(close, open_end);
    if (close_at == text.npos) break;
    std::string decoded;
    xml::decode_text_into(decoded, text.substr(open_end + 1, close_at - open_end - 1));
    if (names(decoded, sheet))
      if (auto r = rewritten(decoded, fn); r && *r != plv_base::ascii::trim_c_space(decoded)) {
        out.append(text.substr(copied, open_end + 1 - copied));
        out += xml::esc(*r);
        copied = close_at;
        changed = true;
      }
    at = close_at + close.size();
  }
  if (!changed) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::shared_ptr<const Preserved> rewrite_chart_formulas(const Preserved& kept,
                                                        std::string_view sheet, const ExprFn& fn) {
  std::shared_ptr<Preserved> copy;
  for (std::size_t i = 0; i < kept.parts.size(); ++i) {
    const auto& p = kept.parts[i];
    if (p.content_type.find("chart") == std::string::npos || !p.data) continue;
    const std::string_view text(reinterpret_cast<const char*>(p.data->data()), p.data->size());
    auto r = rewrite_in_part(text, sheet, fn);
    if (!r) continue;
    if (!copy) copy = std::make_shared<Preserved>(kept);
    copy->parts[i].data = std::make_shared<const std::vector<std::uint8_t>>(r->begin(), r->end());
  }
  return copy;
}

std::shared_ptr<const Preserved> rename_sheet(const Preserved& kept, std::string_view old_name,
                                              std::string_view new_name) {
  return rewrite_chart_formulas(kept, old_name, [&](cellwright_formula::ast::Expr e) {
    return cellwright_formula::adjust::rename_sheet(std::move(e), old_name, new_name);
  });
}

std::uint64_t unusable_chart_sheets(const cellwright_model::workbook::Workbook& wb) {
  if (!wb.kept) return 0;
  std::uint64_t n = 0;
  for (const auto& cs : wb.kept->sheets)
    if (!chart_sheet_usable(wb, *wb.kept, cs)) ++n;
  return n;
}

}  // namespace cellwright_xlsx::passthrough
