// The row scanner against the element parser: a row the scanner takes reads exactly as the
// element parser reads the same text (the same view, the same count against the parse's
// bound), and it is only ever taken whole: cut short, it waits or is declined.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_xlsx/sheet_read.h"
#include "cellwright_xlsx/xml.h"

namespace {

std::size_t nodes_of(const cellwright_xlsx::xml::El& e) {
  std::size_t n = 1 + e.attrs.size();
  for (const auto& c : e.children) n += nodes_of(c);
  return n;
}

bool name_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_xlsx::xml::RawOffer;
  using Kind = cellwright_xlsx::xml::RawStep::Kind;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The parser offers start tags only: "<" and a name's first character.
  if (size < 2 || text[0] != '<' || !name_start(data[1])) return 0;
  const RawOffer whole{text, true, cellwright_xlsx::xml::kMaxDepth - 1,
                       cellwright_xlsx::xml::kMaxLiveNodes};
  cellwright_xlsx::sheet_read::RowScanner scanner;
  const auto step = scanner.scan(whole);
  if (step.kind == Kind::More) std::abort();
  if (step.kind != Kind::Taken) return 0;
  if (step.used < 2 || step.used > size) std::abort();
  const std::string_view row = text.substr(0, step.used);
  auto tree = cellwright_xlsx::xml::parse("<w>" + std::string(row) + "</w>");
  if (!tree || tree->children.size() != 1) std::abort();
  cellwright_xlsx::sheet_read::RowView want;
  std::vector<std::string> texts;
  cellwright_xlsx::sheet_read::view_row(tree->children[0], want, texts);
  if (!(scanner.row() == want) || scanner.nodes() != nodes_of(tree->children[0])) std::abort();
  // Cut at a point the row's last byte picks, the row is not taken.
  const std::size_t cut = 1 + static_cast<unsigned char>(row.back()) % (step.used - 1);
  RawOffer part = whole;
  part.from = row.substr(0, cut);
  part.final = false;
  if (scanner.scan(part).kind == Kind::Taken) std::abort();
  part.final = true;
  if (scanner.scan(part).kind != Kind::Declined) std::abort();
  return 0;
}
