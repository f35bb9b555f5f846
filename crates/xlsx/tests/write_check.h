#pragma once
// Helpers of the writer tests: a written package opened again part by part, and Expat as a
// strict XML parser over each part.

#include <expat.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/write.h"

namespace write_check {

struct Parts {
  std::vector<std::string> order;
  std::map<std::string, std::string> text;
  const std::string& operator[](const std::string& name) const {
    static const std::string kNone = "<missing part>";
    auto it = text.find(name);
    return it == text.end() ? kNone : it->second;
  }
  bool has(const std::string& name) const { return text.count(name) > 0; }
};

inline Parts unzip(const cellwright_xlsx::package::Bytes& bytes) {
  Parts p;
  auto pkg = cellwright_xlsx::package::Package::open(bytes);
  if (!pkg) return p;
  for (const auto& n : pkg->names()) {
    p.order.push_back(n);
    auto b = pkg->read_limited(n, cellwright_xlsx::package::kMaxPartBytes);
    if (b && *b) p.text[n] = std::string((*b)->begin(), (*b)->end());
  }
  return p;
}

// Empty when the text is well-formed XML (UTF-8), else Expat's message and line.
inline std::string expat_error(const std::string& text) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  std::string err;
  if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR)
    err = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
          std::to_string(XML_GetCurrentLineNumber(parser)) + " column " +
          std::to_string(XML_GetCurrentColumnNumber(parser));
  XML_ParserFree(parser);
  return err;
}

// Every XML part of the package that Expat refuses, with its message.
inline std::vector<std::string> bad_parts(const Parts& p) {
  std::vector<std::string> bad;
  for (const auto& [name, text] : p.text) {
    if (name.rfind("xl/media/", 0) == 0) continue;
    std::string e = expat_error(text);
    if (!e.empty()) bad.push_back(name + ": " + e);
  }
  return bad;
}

inline Parts write(const cellwright_model::workbook::Workbook& wb,
                   cellwright_xlsx::XlsxKind kind = cellwright_xlsx::XlsxKind::Xlsx) {
  auto r = cellwright_xlsx::write::write_xlsx(wb, kind);
  if (!r) return Parts();
  return unzip(*r);
}

// The text between the first `open` and the next `close` after it, both included.
inline std::string element(const std::string& text, const std::string& open,
                           const std::string& close) {
  auto a = text.find(open);
  if (a == std::string::npos) return {};
  auto b = text.find(close, a);
  if (b == std::string::npos) return {};
  return text.substr(a, b + close.size() - a);
}

}  // namespace write_check
