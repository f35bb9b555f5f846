// The saved Solver model reader on arbitrary defined names: each line of the input is one
// name, "name=formula", scoped to the first sheet (workbook-level when the line starts with
// "*"). The reader answers in bounded work with at most 1000 constraints, and what it gives
// goes through the constraint reader without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include "cellwright_engine/session.h"

#include "cmd/solver/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cellwright_engine::cmd::solver;
  static cellwright_engine::Session* session = [] {
    auto* s = new cellwright_engine::Session();
    s->new_workbook();
    return s;
  }();
  cellwright_model::workbook::Workbook wb = *session->active_doc()->workbook;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty() && wb.names.size() < 4000) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    std::optional<std::size_t> scope = 0;
    if (!line.empty() && line.front() == '*') {
      scope.reset();
      line.remove_prefix(1);
    }
    const std::size_t eq = line.find('=');
    wb.names.push_back(
        {std::string(line.substr(0, eq)),
         scope,
         eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1)),
         {},
         true});
  }
  const auto got = saved_model(wb, 0);
  if (!got) return 0;
  if (!got->is_object() || !(*got)["constraints"].is_array() ||
      (*got)["constraints"].size() > kMaxConstraints || !(*got)["objective"].is_string()) {
    __builtin_trap();
  }
  // Each saved constraint text goes through the constraint reader without harm.
  for (const auto& c : (*got)["constraints"]) (void)parse_constraint(wb, 0, c);
  return 0;
}
