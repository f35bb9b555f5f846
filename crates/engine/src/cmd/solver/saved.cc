// The Solver model kept with its sheet in hidden solver_* defined names, written by a run and
// read back as data.solver parameters by the run, the reports and the Solver dialog.
#include <cmath>

#include "cmd/solver/model.h"
#include "cmd/whatif/whatif.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::solver {

namespace {

using cellwright_model::workbook::DefinedName;

// Case is ignored, so "Solver_Adj" counts as well.
bool solver_name(std::string_view name) {
  return name.size() >= 7 && plv_base::ascii::iequal(name.substr(0, 7), "solver_");
}

// The value of the first name of that key for the sheet (or the workbook): trimmed, without
// leading "=".
std::optional<std::string_view> lookup(const Workbook& wb, std::size_t sheet,
                                       std::string_view key) {
  for (const DefinedName& n : wb.names) {
    if ((!n.scope || *n.scope == sheet) && plv_base::ascii::iequal(n.name, key)) {
      // The view given back points into the workbook's own name, so it holds only while `wb.names`
      // is left alone; callers copy what they keep.
      std::string_view v = plv_base::utf8::trim_white_space(n.formula);
      while (!v.empty() && v.front() == '=') v.remove_prefix(1);
      return v;
    }
  }
  return std::nullopt;
}

// A saved reference for the sheet it belongs to: sheet names and "$" removed.
std::string without_sheets(std::string_view text) {
  std::string out;
  // A flag rather than a test for an empty `out`, so that an empty first piece still keeps its
  // comma. "Sheet1!$A$1:$B$3,Sheet1!$D$4" comes out as "A1:B3,D4".
  bool first = true;
  for (const std::string_view raw : whatif::split_commas(text)) {
    const std::string_view piece = plv_base::utf8::trim_white_space(raw);
    if (!first) out += ",";
    first = false;
    for (char c : split_sheet(piece).rest) {
      if (c != '$') out += c;
    }
  }
  return out;
}

std::optional<double> number_of(const std::optional<std::string_view>& v) {
  return v ? num_text(*v) : std::nullopt;
}

}  // namespace

void save_model(Workbook& wb, const Model& m) {
  if (m.sheet >= wb.sheets.size()) return;
  // The sheet's old model goes as a whole before the new one is written: after a model of five
  // constraints, one of two would otherwise leave `solver_lhs3` to `solver_lhs5` behind. Names of
  // workbook scope and of other sheets stay.
  std::erase_if(wb.names, [&](const DefinedName& n) {
    return n.scope && *n.scope == m.sheet && solver_name(n.name);
  });
  // The reference stays good through the calls of `add`, which grow `wb.names` and not the sheets.
  const std::string& sheet_name = wb.sheet(m.sheet)->name;
  const auto add = [&](std::string name, std::string value) {
    wb.names.push_back(DefinedName{std::move(name), m.sheet, std::move(value), {}, true});
  };
  add("solver_opt", ref_text(sheet_name, m.objective.a1()));
  add("solver_typ", m.goal.kind == Goal::Max ? "1" : m.goal.kind == Goal::Min ? "2" : "3");
  add("solver_val", m.goal.kind == Goal::Value ? plain_number(m.goal.target) : "0");
  add("solver_adj", ref_text(sheet_name, m.variables_text));
  for (std::size_t i = 0; i < m.constraints.size(); ++i) {
    const Constraint& c = m.constraints[i];
    const std::string n = std::to_string(i + 1);
    add("solver_lhs" + n, ref_text(sheet_name, c.lhs_text));
    // The number stored is the place of the kind in `Rel` plus one, and `saved_model` reads 1 to 5
    // as <=, =, >=, int and bin. A new order in `Rel` would change the meaning of models already
    // saved.
    add("solver_rel" + n, std::to_string(static_cast<int>(c.rel.kind) + 1));
    std::string rhs;
    // Int and Bin have no right side to keep; the quoted word fills the name, and `saved_model`
    // goes by the relation code without reading it.
    if (c.rel == Rel::Int) {
      rhs = "\"integer\"";
    } else if (c.rel == Rel::Bin) {
      rhs = "\"binary\"";
    } else if (const double* x = std::get_if<double>(&c.rhs)) {
      rhs = plain_number(*x);
    } else {
      rhs = ref_text(sheet_name, c.rhs_text);
    }
    add("solver_rhs" + n, std::move(rhs));
  }
  add("solver_num", std::to_string(m.constraints.size()));
  add("solver_neg", m.non_negative ? "1" : "2");
  add("solver_eng", m.method == Method::Simplex ? "2" : m.method == Method::Grg ? "1" : "3");
  // Written for this method alone; for the others the names are absent, and `saved_model` then
  // leaves those parameters out.
  if (m.method == Method::Evolutionary) {
    add("solver_ssz", std::to_string(m.evo.population_size));
    add("solver_mrt", plain_number(m.evo.mutation_rate));
    add("solver_rsd", std::to_string(m.evo.random_seed));
    add("solver_rbv", m.evo.require_bounds ? "1" : "2");
  }
  add("solver_ver", "3");
}

// Gives nothing unless an objective is left once sheet names and "$" are removed; any other
// missing name falls back to a default or is left out.
std::optional<Json> saved_model(const Workbook& wb, std::size_t sheet) {
  if (wb.names.empty()) return std::nullopt;
  const auto opt = lookup(wb, sheet, "solver_opt");
  if (!opt) return std::nullopt;
  const std::string objective = without_sheets(*opt);
  if (objective.empty()) return std::nullopt;
  Json out = Json::object();
  out["objective"] = objective;
  const auto typ = lookup(wb, sheet, "solver_typ");
  // A missing or unknown code reads as "max".
  out["goal"] = typ && *typ == "2" ? "min" : typ && *typ == "3" ? "value" : "max";
  out["value"] = number_of(lookup(wb, sheet, "solver_val")).value_or(0);
  double count = number_of(lookup(wb, sheet, "solver_num")).value_or(0);
  // Names can hold any text, so the count is brought into range before it becomes an int: -3 gives
  // 0 and 2.7 gives 2.
  count = std::trunc(std::min(std::max(count, 0.0), static_cast<double>(kMaxConstraints)));
  Json constraints = Json::array();
  for (int i = 1; i <= static_cast<int>(count); ++i) {
    const std::string n = std::to_string(i);
    const auto lhs = lookup(wb, sheet, "solver_lhs" + n);
    const auto rel = lookup(wb, sheet, "solver_rel" + n);
    // An incomplete constraint, or one whose code is not a single digit from 1 to 5, is passed
    // over while the later ones are still read.
    if (!lhs || !rel || rel->size() != 1 || (*rel)[0] < '1' || (*rel)[0] > '5') continue;
    const std::string left = without_sheets(*lhs);
    static constexpr const char* kOps[] = {" <= ", " = ", " >= "};
    // Code "3" gives 2, which picks " >= "; "4" and "5" give 3 and 4, past the end of `kOps`, and
    // are dealt with before it is indexed.
    const int code = (*rel)[0] - '1';
    if (code >= 3) {
      constraints.push_back(left + (code == 3 ? " int" : " bin"));
      continue;
    }
    const std::string_view rhs = lookup(wb, sheet, "solver_rhs" + n).value_or("");
    // A number is kept as it was written; anything else is taken as a reference, so "Sheet1!$C$1"
    // becomes "C1".
    const std::string right = num_text(rhs) ? std::string(rhs) : without_sheets(rhs);
    constraints.push_back(left + kOps[code] + right);
  }
  out["variables"] = without_sheets(lookup(wb, sheet, "solver_adj").value_or(""));
  out["constraints"] = std::move(constraints);
  const auto neg = lookup(wb, sheet, "solver_neg");
  // On unless the name says "2", so a model without it reads as non-negative.
  out["nonNegative"] = !(neg && *neg == "2");
  const auto eng = lookup(wb, sheet, "solver_eng");
  out["method"] = eng && *eng == "2" ? "simplex" : eng && *eng == "3" ? "evolutionary" : "grg";
  if (auto x = number_of(lookup(wb, sheet, "solver_ssz"))) out["populationSize"] = *x;
  if (auto x = number_of(lookup(wb, sheet, "solver_mrt"))) out["mutationRate"] = *x;
  if (auto x = number_of(lookup(wb, sheet, "solver_rsd"))) out["randomSeed"] = *x;
  if (const auto rbv = lookup(wb, sheet, "solver_rbv")) out["requireBounds"] = *rbv != "2";
  return out;
}

}  // namespace cellwright_engine::cmd::solver
