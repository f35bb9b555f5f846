/*
 * Joins a sheet name and a PivotTable name into one text and takes it apart again, undoing the
 * quoting: `'It''s'!P1` gives `It's` and `P1`.
 */
#include "cmd/pivot/chart_link.h"

#include "cellwright_formula/printer.h"

namespace cellwright_engine::pivot {

std::string chart_link(std::string_view sheet, std::string_view pivot) {
  return cellwright_formula::printer::quote_sheet(sheet) + "!" + std::string(pivot);
}

std::optional<std::pair<std::string, std::string>> parse_chart_link(std::string_view text) {
  std::string sheet;
  std::size_t i = 0;
  if (!text.empty() && text.front() == '\'') {
    // A quoted name doubles its apostrophes.
    for (i = 1;; ++i) {
      if (i >= text.size()) return std::nullopt;
      if (text[i] == '\'') {
        if (i + 1 < text.size() && text[i + 1] == '\'') {
          sheet.push_back('\'');
          ++i;
          continue;
        }
        ++i;
        break;
      }
      sheet.push_back(text[i]);
    }
    if (i >= text.size() || text[i] != '!') return std::nullopt;
  } else {
    // An unquoted sheet name runs to the last `!`.
    i = text.rfind('!');
    if (i == std::string_view::npos) return std::nullopt;
    sheet = std::string(text.substr(0, i));
  }
  // Both branches leave `i` on the `!`, so the name starts one past it; an empty half makes the
  // text no link.
  std::string name(text.substr(i + 1));
  if (sheet.empty() || name.empty()) return std::nullopt;
  return std::make_pair(std::move(sheet), std::move(name));
}

}  // namespace cellwright_engine::pivot
