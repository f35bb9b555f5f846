// The Solver pages: the model's parameters (objective, goal, variable cells, constraints,
// method) edited in the dialog's values for "data.solver", the search those values start on a
// thread of its own, and the results page that keeps or restores the solution and asks for
// the reports.

#include <atomic>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "cmd/solver/reports.h"
#include "cmd/solver/solver.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::dialogs {

namespace {

struct Method {
  const char* value;
  const char* caption;
  const char* description;
};

constexpr Method kMethods[] = {
    {"grg", "GRG Nonlinear",
     "GRG Nonlinear: a local optimum of a smooth model, from the current values."},
    {"simplex", "Simplex LP",
     "Simplex LP: for linear models; integer and binary constraints by branch and bound."},
    {"evolutionary", "Evolutionary",
     "Evolutionary: a genetic search for models that aren't smooth; every variable cell needs "
     "bounds."},
};

constexpr const char* kConstraintOperators[] = {"<=", "=", ">=", "int", "bin"};

// Any value but the two others reads as GRG, which is what the engine runs for it.
const Method& method_of(const Json& v) {
  const auto m = text_of(v, "method");
  for (const Method& x : kMethods) {
    if (m == x.value) return x;
  }
  return kMethods[0];
}

bool takes_no_bound(std::string_view op) { return op == "int" || op == "bin"; }

}  // namespace

std::optional<std::string> constraint_item(std::string_view lhs, std::string_view op,
                                           std::string_view rhs) {
  const std::string left(plv_base::ascii::trim_c_space(lhs));
  if (left.empty()) return std::nullopt;
  std::string item = left + " " + std::string(op);
  if (!takes_no_bound(op)) item += " " + std::string(plv_base::ascii::trim_c_space(rhs));
  return item;
}

struct SolverRun {
  // A data.solver search, or the searches of data.solverReport's reports.
  std::unique_ptr<cellwright_engine::cmd::solver::Run> run;
  std::unique_ptr<cellwright_engine::cmd::solver::ReportRun> report;
  std::atomic<bool> done{false};
  // What ended the search instead of its method (set before `done`).
  std::optional<std::string> fault;
  // Where the answer goes when a command started the run; the page's results otherwise.
  std::function<void(const RunResult&)> answer;
  std::thread worker;

  ~SolverRun() {
    // A window that closes mid-run ends the search instead of waiting for the whole of it.
    stop();
    if (worker.joinable()) worker.join();
  }
  void stop() {
    if (run) run->stop = true;
    if (report) report->stop = true;
  }
};

namespace {

constexpr std::string_view kSolverId = cellwright_engine::cmd::solver::kSolverId;
constexpr std::string_view kReportId = "data.solverReport";

void search_in_place(SolverRun& job) {
  try {
    if (job.run) {
      cellwright_engine::cmd::solver::search(*job.run);
    } else {
      cellwright_engine::cmd::solver::search_report(*job.report);
    }
  } catch (const std::exception& e) {
    job.fault = std::string("Solver stopped with an internal error: ") + e.what();
  } catch (...) {
    job.fault = "Solver stopped with an internal error.";
  }
  job.done.store(true, std::memory_order_release);
}

}  // namespace

std::optional<RunResult> start_solver(SheetApp& app, const Dialog& d, tk::Context& ctx) {
  return start_solver_run(app, ok_params(d), ctx);
}

namespace {

// Starts the job's search on the Solver worker. `id` is the command the job stands for, `make`
// fills the job (false when the command would answer without a search); the command's answer
// when there is nothing to search, or a host's stand-in gave it.
std::optional<RunResult> start_job(SheetApp& app, std::string_view id, const std::string& params,
                                   tk::Context& ctx, const std::function<bool(SolverRun&)>& make) {
  if (app.solver_run) return RunResult(std::string("Solver is already running."));
  // A host or a test that stands in for the command answers as it would for the plain run.
  if (app.on_session_command) {
    if (auto answer = app.on_session_command(id, params)) {
      app.after_engine();
      return *answer;
    }
  }
  auto job = std::make_shared<SolverRun>();
  if (!make(*job)) {
    RunResult r = app.session().run(id, params);
    app.after_engine();
    return r;
  }
  app.solver_run = job;
  const tk::Repainter wake = ctx.repainter();
  SolverRun* raw = job.get();
  try {
    job->worker = std::thread([raw, wake] {
      search_in_place(*raw);
      wake.request();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the search holds the window, as a plain run does.
    search_in_place(*raw);
  }
  ctx.request_repaint();
  return std::nullopt;
}

}  // namespace

std::optional<RunResult> start_solver_run(SheetApp& app, const std::string& params,
                                          tk::Context& ctx) {
  return start_job(app, kSolverId, params, ctx, [&](SolverRun& job) {
    job.run = cellwright_engine::cmd::solver::ready(app.session(), params);
    return job.run != nullptr;
  });
}

std::optional<RunResult> start_solver_report(SheetApp& app, const std::string& params,
                                             tk::Context& ctx) {
  return start_job(app, kReportId, params, ctx, [&](SolverRun& job) {
    job.report = cellwright_engine::cmd::solver::ready_report(app.session(), params);
    return job.report != nullptr;
  });
}

void solver_answer_to(SheetApp& app, std::function<void(const RunResult&)> answer) {
  if (app.solver_run) app.solver_run->answer = std::move(answer);
}

void stop_solver(SheetApp& app) {
  if (app.solver_run) app.solver_run->stop();
}

std::optional<std::uint64_t> solver_evaluations(const SheetApp& app) {
  if (!app.solver_run) return std::nullopt;
  const SolverRun& job = *app.solver_run;
  // The reports search only for the Limits report, whose searches count from 0 each.
  const auto* evaluator = job.run                    ? &*job.run->evaluator
                          : job.report->work->limits ? &*job.report->work->limits
                                                     : nullptr;
  return evaluator ? evaluator->evaluations.load(std::memory_order_relaxed) : 0;
}

void solver_answered(SheetApp& app, const RunResult& r) {
  if (const auto* result = std::get_if<JsonText>(&r)) {
    // The Parameters page gives its place, and what it came back to, to the results.
    std::unique_ptr<Dialog> parent;
    if (app.dialog && app.dialog->id == "solver") {
      parent = std::move(app.dialog->parent);
      app.dialog.reset();
    }
    std::optional<Dialog> other = std::move(app.dialog);
    app.dialog.reset();
    app.open_dialog("solverResults", result->text);
    if (app.dialog && !app.dialog->parent) {
      if (other) {
        app.dialog->parent = std::make_unique<Dialog>(std::move(*other));
      } else {
        app.dialog->parent = std::move(parent);
      }
    }
    return;
  }
  app.message =
      std::make_pair(std::string("Solver Parameters"), clean_error(std::get<std::string>(r)));
}

void poll_solver(SheetApp& app) {
  if (!app.solver_run || !app.solver_run->done.load(std::memory_order_acquire)) return;
  const std::shared_ptr<SolverRun> job = std::move(app.solver_run);
  if (job->worker.joinable()) job->worker.join();
  RunResult r = job->fault ? RunResult(*job->fault)
                : job->run
                    ? cellwright_engine::cmd::solver::finish(app.session(), *job->run)
                    : cellwright_engine::cmd::solver::finish_report(app.session(), *job->report);
  app.after_engine();
  if (job->answer) {
    job->answer(r);
    return;
  }
  if (job->report) {
    // The Results page asked for the reports and has closed: only a refusal has to be shown.
    if (const auto* e = std::get_if<std::string>(&r))
      app.message = std::make_pair(std::string("Solver Results"), clean_error(*e));
    return;
  }
  solver_answered(app, r);
}

void solver(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok, bool& open) {
  Json& v = json(d.values);
  ui.horizontal([&](tk::Ui& row) {
    row.label("Set Objective:");
    value_box(row, v, "objective", 200);
  });
  ui.horizontal([&](tk::Ui& row) {
    row.label("To:");
    const std::pair<const char*, const char*> goals[] = {
        {"max", "Max"}, {"min", "Min"}, {"value", "Value Of:"}};
    for (const auto& [value, caption] : goals) {
      if (row.radio(text_of(v, "goal") == value, caption).clicked) v["goal"] = value;
    }
    value_box(row, v, "value", 80);
  });
  ui.label("By Changing Variable Cells:");
  value_box(ui, v, "variables", 420);
  ui.label("Subject to the Constraints:");
  std::vector<std::string> items;
  if (const Json& c = member(v, "constraints"); c.is_array()) {
    for (const Json& item : c)
      items.push_back(item.is_string() ? item.get<std::string>() : dump(item));
  }
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  ui.frame(t.field_bg, 6, 3, t.field_border, 420, 90, [&](tk::Ui& box) {
    box.scroll_area("constraints", 110, false, [&](tk::Ui& list) {
      for (std::size_t i = 0; i < items.size(); ++i) {
        list.push_id(std::to_string(i));
        if (list.selectable(i == d.selected, items[i]).clicked) d.selected = i;
        list.pop_id();
      }
    });
  });
  bool changed = false;
  ui.horizontal([&](tk::Ui& row) {
    value_box(row, v, "newLhs", 110);
    const std::string op = value_text(v, "newOp");
    row.combo(
        "solverOp", op,
        [&](tk::Ui& list) {
          for (const char* o : kConstraintOperators) {
            if (list.selectable(op == o, o).clicked) {
              v["newOp"] = o;
              list.close_popup();
            }
          }
        },
        60);
    if (!takes_no_bound(op)) value_box(row, v, "newRhs", 110);
    const tk::Response add = row.button("Add");
    describe_button(row, add, "Add");
    if (add.clicked) {
      if (auto item = constraint_item(value_text(v, "newLhs"), op, value_text(v, "newRhs"))) {
        items.push_back(std::move(*item));
        v["newLhs"] = "";
        v["newRhs"] = "";
        changed = true;
      }
    }
    if (gated_button(row, "Delete", d.selected < items.size()).clicked) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(d.selected));
      changed = true;
    }
  });
  if (changed) {
    v["constraints"] = items;
    ui.ctx().request_repaint();
  }
  const Json& nn = member(v, "nonNegative");
  bool non_negative = !nn.is_boolean() || nn.get<bool>();
  if (ui.checkbox(&non_negative, "Make Unconstrained Variables Non-Negative").changed)
    v["nonNegative"] = non_negative;
  const Method& method = method_of(v);
  ui.horizontal([&](tk::Ui& row) {
    row.label("Select a Solving Method:");
    row.combo("solverMethod", method.caption, [&](tk::Ui& list) {
      for (const Method& m : kMethods) {
        if (list.selectable(text_of(v, "method") == m.value, m.caption).clicked) {
          v["method"] = m.value;
          list.close_popup();
        }
      }
    });
  });
  ui.label(method.description, t.text_muted, small_font(ui.ctx()), true);
  if (app.solver_run) {
    ui.space(8);
    ui.label("Solving\xE2\x80\xA6");
    if (button_row(ui, "", " Stop ").second) stop_solver(app);
    return;
  }
  const auto [solve, close] = button_row(ui, "  Solve  ", " Close ");
  if (solve && !plv_base::ascii::trim_c_space(value_text(v, "objective")).empty()) ok = true;
  if (close) open = false;
}

std::optional<std::string> solver_report_params(const Dialog& d) {
  const Json& v = json(d.values);
  const Json& values = member(v, "values");
  if (!values.is_object() || values.empty()) return std::nullopt;
  Json reports = Json::array();
  if (flag_of(v, "answerReport") == true) reports.push_back("answer");
  if (flag_of(v, "limitsReport") == true) reports.push_back("limits");
  if (reports.empty()) return std::nullopt;
  return dump(Json{{"reports", std::move(reports)},
                   {"model", member(v, "model")},
                   {"values", values},
                   {"original", member(v, "original")},
                   {"message", member(v, "message")}});
}

void solver_results(SheetApp& app, tk::Ui& ui, Dialog& d, bool& open) {
  Json& v = json(d.values);
  ui.label(text_of(v, "message").value_or(""), std::nullopt, std::nullopt, true);
  const bool changed = flag_of(v, "changed") == true;
  if (changed) {
    ui.space(4);
    const bool restore = flag_of(v, "restore") == true;
    if (ui.radio(!restore, "Keep Solver Solution").clicked) v["restore"] = false;
    if (ui.radio(restore, "Restore Original Values").clicked) v["restore"] = true;
  }
  if (const Json& values = member(v, "values"); values.is_object() && !values.empty()) {
    ui.space(4);
    ui.label("Reports:");
    const std::pair<const char*, const char*> boxes[] = {{"answerReport", "Answer"},
                                                         {"limitsReport", "Limits"}};
    for (const auto& [key, caption] : boxes) {
      bool on = flag_of(v, key) == true;
      ui.push_id(key);
      if (ui.checkbox(&on, caption).changed) v[key] = on;
      ui.pop_id();
    }
  }
  bool ok = false;
  ok_cancel(ui, ok, open);
  if (!ok) return;
  if (changed && flag_of(v, "restore") == true) app.run_or_alert("edit.undo", "{}");
  if (const auto params = solver_report_params(d)) {
    // The reports search on the Solver worker as a run does.
    if (auto now = start_solver_report(app, *params, ui.ctx())) {
      if (const auto* e = std::get_if<std::string>(&*now))
        app.message = std::make_pair(std::string("Solver Results"), clean_error(*e));
    }
  }
  open = false;
}

}  // namespace cellwright_ui::dialogs
