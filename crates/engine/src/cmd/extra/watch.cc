#include "cmd/hooks.h"

namespace cellwright_engine::cmd::extra {

namespace {
constexpr std::string_view kWatch = "_cw_watch";

const cellwright_model::workbook::DefinedName* watch_of(const Workbook& wb) {
  for (const auto& n : wb.names) {
    if (n.name == kWatch) return &n;
  }
  return nullptr;
}
}  // namespace

Snapshot keep_watch_list(const Workbook& current, Snapshot restored) {
  const auto* a = watch_of(current);
  const auto* b = watch_of(*restored);
  if (a == nullptr && b == nullptr) return restored;
  if (a != nullptr && b != nullptr && *a == *b) return restored;
  auto copy = std::make_shared<Workbook>(*restored);
  std::erase_if(copy->names, [](const auto& n) { return n.name == kWatch; });
  if (a != nullptr) copy->names.push_back(*a);
  return copy;
}

}  // namespace cellwright_engine::cmd::extra
