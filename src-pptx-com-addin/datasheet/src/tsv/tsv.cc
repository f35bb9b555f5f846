#include "plv_pptx_datasheet/tsv.h"

namespace plv_pptx_datasheet::tsv {

std::vector<std::vector<std::string>> parse_tsv(std::string_view text) {
  // Windows and old Mac line ends both become line feeds.
  std::string t;
  t.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      t += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      t += text[i];
    }
  }
  if (!t.empty() && t.back() == '\n') t.pop_back();

  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\t') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else if (c == '"' && field.empty()) {
      // A quoted run: up to the next lone quote, "" standing for one quote.
      for (++i; i < t.size(); ++i) {
        if (t[i] != '"') {
          field += t[i];
        } else if (i + 1 < t.size() && t[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
    } else {
      field += c;
    }
  }
  row.push_back(std::move(field));
  rows.push_back(std::move(row));
  return rows;
}

}  // namespace plv_pptx_datasheet::tsv
