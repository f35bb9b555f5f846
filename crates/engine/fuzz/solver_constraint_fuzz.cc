// The Solver constraint reader on arbitrary bytes, read as a constraint text and, when the
// bytes are JSON, as that value: it answers within its limits, and what it accepts is whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>
#include "cellwright_engine/session.h"

#include "cmd/solver/model.h"

namespace {

using namespace cellwright_engine::cmd::solver;

void check(const cellwright_model::workbook::Workbook& wb, const nlohmann::json& value) {
  auto r = parse_constraint(wb, 0, value);
  const auto* c = std::get_if<Constraint>(&r);
  if (c == nullptr) return;
  if (c->lhs.empty() || c->lhs.size() > kMaxConstraintCells) __builtin_trap();
  const bool whole = c->rel == Rel::Int || c->rel == Rel::Bin;
  if (whole != std::holds_alternative<std::monostate>(c->rhs)) __builtin_trap();
  if (const auto* cells = std::get_if<std::vector<cellwright_core::addr::CellRef>>(&c->rhs)) {
    if (cells->size() != 1 && cells->size() != c->lhs.size()) __builtin_trap();
  }
  if (const double* x = std::get_if<double>(&c->rhs); x != nullptr && !std::isfinite(*x)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static cellwright_engine::Session* session = [] {
    auto* s = new cellwright_engine::Session();
    s->new_workbook();
    return s;
  }();
  const auto& wb = *session->active_doc()->workbook;
  const std::string text(reinterpret_cast<const char*>(data), size);
  check(wb, nlohmann::json(text));
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_discarded()) check(wb, parsed);
  return 0;
}
