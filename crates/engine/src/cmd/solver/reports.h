#pragma once
// The Solver's Answer and Limits reports, written on new sheets before the model's sheet.

#include <atomic>
#include <cstdint>
#include <memory>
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

// The reports asked for, worked out on trial copies of the document made when they are asked
// for, so that the work (the Limits report runs a search per variable and bound) may leave the
// session's thread: `prepare_reports` on that thread, `work_reports` on any one thread (`stop`
// may be raised meanwhile from another, which ends the searches left with what they found),
// and `write_reports` of the work back on the session's thread adds the sheets in one step.
struct ReportWork {
  std::vector<ReportKind> kinds;
  ReportInput input;
  Snapshot from;  // the workbook the trials copy
  std::optional<whatif::Trial> answer;
  std::optional<Evaluator> limits;
  std::optional<EngineError> refused;  // why the reports cannot be made
  std::vector<ReportCells> lists;      // the reports' cells, once worked out
};
std::shared_ptr<ReportWork> prepare_reports(const DocState& doc, std::vector<ReportKind> kinds,
                                            ReportInput input);
void work_reports(ReportWork& work, const std::atomic<bool>* stop);
Or<std::vector<std::string>> write_reports(Session& session, const ReportWork& work);
// The three at once, on the session's thread.
Or<std::vector<std::string>> write_reports(Session& session, const std::vector<ReportKind>& kinds,
                                           const ReportInput& input);
void title(ReportCells& cells, ReportKind kind, std::string_view sheet_name);
// Headers in `row` from column B, bold, then the rows below; gives the row after a blank one.
std::uint32_t table(ReportCells& cells, std::uint32_t row, const std::vector<std::string>& headers,
                    const std::vector<std::vector<Value>>& rows);

// One data.solverReport, in the steps of a data.solver run: `ready_report` reads the
// parameters and makes the trial copies on the session's thread (null when the command would
// answer without any search, which the caller then runs as a plain command), `search_report`
// works the reports out on any one thread, and `finish_report` writes them as the command on
// the document they were asked for, refused when that document was closed or its cells
// changed meanwhile.
struct ReportRun {
  Json given;
  std::uint64_t doc = 0;
  std::shared_ptr<ReportWork> work;
  std::atomic<bool> stop{false};
};
std::unique_ptr<ReportRun> ready_report(Session& session, std::string_view params_json);
void search_report(ReportRun& run);
RunOutcome finish_report(Session& session, ReportRun& run);

Result report(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::solver
