#pragma once
// The Solver's Answer and Limits reports, written on new sheets before the model's sheet.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/solver/solver.h"

namespace cellwright_engine::cmd::solver {

enum class ReportKind : std::uint8_t { Answer, Limits };

struct ReportInput {
  std::vector<double> original;
  std::vector<double> values;
  std::string message;
  Model model;
  Problem problem;
  std::uint64_t max_evaluations = 20000;
};

struct ReportCell {
  Value value;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool bold = false;
};
using ReportCells = std::vector<ReportCell>;

// The kinds `reports` names, in the order first named; none without the key.
Or<std::optional<std::vector<ReportKind>>> report_kinds(std::string_view id, const Json& params);
Or<std::vector<std::string>> write_reports(Session& session, const std::vector<ReportKind>& kinds,
                                           const ReportInput& input);
void title(ReportCells& cells, ReportKind kind, std::string_view sheet_name);
// Headers in `row` from column B, bold, then the rows below; gives the row after a blank one.
std::uint32_t table(ReportCells& cells, std::uint32_t row, const std::vector<std::string>& headers,
                    const std::vector<std::vector<Value>>& rows);

Result report(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::solver
