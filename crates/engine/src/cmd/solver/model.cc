// Reading the data.solver parameters into a model, and writing a model back as parameters.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "cellwright_core/parse.h"
#include "cellwright_formula/printer.h"
#include "cmd/solver/model.h"
#include "cmd/whatif/whatif.h"
#include "plv_base/utf8.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::solver {

namespace {

// Turns loosely spelled JSON parameters into a checked solver model, and turns such a model back
// into parameters that read the same way. Control enters at parse_model, which settles the
// objective first, because its sheet becomes the default for the variables and the constraints
// after it. References go through cells_of, which bounds how many cells a text may expand to, and
// the first problem met ends the reading with an error value. The model keeps the reference texts
// as given beside the resolved cells, and model_params writes from those texts. The remaining
// helpers format numbers, absolute references and label-based cell names.
constexpr std::string_view kSolver = "data.solver";

EngineError bad_solver(std::string message) { return bad(kSolver, std::move(message)); }

// The view borrows from `params`, so it must not outlive them. A missing member and one that is
// not a text give the same empty view; a caller that must tell them apart has to look at the
// member itself.
std::string_view text_member(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_ref<const std::string&>())
                                        : std::string_view();
}

// The first of the keys that holds a text, else empty.
std::string_view first_text(const Json& params, std::initializer_list<std::string_view> keys) {
  for (auto k : keys) {
    const Json* v = member(params, k);
    // A key that holds something other than a text doesn't end the search, so a later alias can
    // still supply it.
    if (v != nullptr && v->is_string()) return v->get_ref<const std::string&>();
  }
  return {};
}

// A missing sheet or an unstored cell counts as having no formula. parse_model needs a true answer
// for the objective and a false one for each variable.
bool stored_formula(const Workbook& wb, std::size_t sheet, CellRef at) {
  const auto* s = wb.sheet(sheet);
  if (s == nullptr) return false;
  const auto* c = s->cells.get(at.row, at.col);
  return c != nullptr && static_cast<bool>(c->formula);
}

using Cells = std::pair<std::size_t, std::vector<CellRef>>;

// These spellings go into the texts model_params writes, so parse_constraint must keep recognising
// each of them.
const char* rel_symbol(Rel rel) {
  switch (rel.kind) {
    case Rel::Le:
      return "<=";
    case Rel::Eq:
      return "=";
    case Rel::Ge:
      return ">=";
    case Rel::Int:
      return "int";
    case Rel::Bin:
      return "bin";
  }
  return "";
}

}  // namespace

std::optional<Rel> Rel::parse(std::string_view text) {
  const std::string t = plv_base::ascii::lower(plv_base::utf8::trim_white_space(text));
  if (t == "<=" || t == "=<" || t == "le" || t == "≤") return Rel(Le);
  if (t == "=" || t == "==" || t == "eq") return Rel(Eq);
  if (t == ">=" || t == "=>" || t == "ge" || t == "≥") return Rel(Ge);
  if (t == "int" || t == "integer") return Rel(Int);
  if (t == "bin" || t == "binary") return Rel(Bin);
  return std::nullopt;
}

// Numbers and references share the same text fields, so an empty result tells parse_constraint to
// try the text as a reference. No workbook is passed in: the date system is fixed, and a
// workbook's own setting plays no part.
std::optional<double> num_text(std::string_view text) {
  auto v = cellwright_core::parse::parse_number_text_in(plv_base::utf8::trim_white_space(text),
                                                        cellwright_core::date::DateSystem::D1900);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::string plain_number(double x) {
  // The zero test also catches negative zero, which would otherwise print as `-0`. Infinities and
  // NaN have no digits to write and become `0` too.
  if (x == 0 || !std::isfinite(x)) return "0";
  // Fixed notation can run long: the largest doubles take 309 digits, and 5e-324 takes 324
  // decimals. The buffer holds either with room for a sign, which is why the error code in `r`
  // isn't checked.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string abs_ref(std::uint32_t row, std::uint32_t col) {
  // Rows count from zero inside and from one in text, so row 4 is written as `$5`.
  return "$" + cellwright_core::addr::col_to_letters(col) + "$" + std::to_string(row + 1);
}

// On success there is at least one cell, since a text with no piece in it is an error. Cells come
// out piece by piece and row by row within a piece; constraints pair their two sides by this
// order.
Or<Cells> cells_of(const Workbook& wb, std::string_view text, std::size_t default_sheet,
                   std::size_t limit) {
  std::vector<CellRef> cells;
  std::optional<std::size_t> sheet;
  for (const std::string_view raw : whatif::split_commas(text)) {
    const std::string_view piece = plv_base::utf8::trim_white_space(raw);
    if (piece.empty()) continue;
    const SheetSplit split = split_sheet(piece);
    std::size_t here = default_sheet;
    if (split.sheet) {
      auto i = wb.sheet_index(*split.sheet);
      if (!i) return bad_solver("no sheet named `" + *split.sheet + "`");
      here = *i;
    }
    // The first piece fixes the sheet for the whole text. A piece without a sheet name means
    // default_sheet, not the sheet of the piece before it, so `Sheet2!A1,B1` fails when the
    // default is another sheet.
    if (!sheet) sheet = here;
    if (*sheet != here) return bad_solver("all cells of a reference must be on one sheet");
    auto range = RangeRef::parse(plv_base::utf8::trim_white_space(split.rest));
    if (!range) return bad_solver("not a reference: `" + std::string(piece) + "`");
    // Counted in 64 bits and checked before any cell is added, so a huge range is refused without
    // filling memory. B2:C4 gives 3 rows times 2 columns, 6 cells. Overlapping pieces count their
    // shared cells twice.
    const std::uint64_t count = (std::uint64_t{range->end.row} - range->start.row + 1) *
                                (std::uint64_t{range->end.col} - range->start.col + 1);
    if (cells.size() + count > limit) {
      return bad_solver("too many cells (at most " + std::to_string(limit) + ")");
    }
    for (std::uint32_t r = range->start.row; r <= range->end.row; ++r) {
      for (std::uint32_t c = range->start.col; c <= range->end.col; ++c) cells.emplace_back(r, c);
    }
  }
  if (!sheet) return bad_solver("not a reference: `" + std::string(text) + "`");
  return Cells{*sheet, std::move(cells)};
}

// Both accepted shapes, a text and an object, are first reduced to a left text, a relation and a
// JSON right side, so the checks after that are shared.
Or<Constraint> parse_constraint(const Workbook& wb, std::size_t sheet, const Json& value) {
  std::string lhs_text;
  std::optional<Rel> rel;
  // The right side as given: a JSON value (objects) or a text (texts).
  const Json* rhs_json = nullptr;
  Json rhs_holder;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // Looked for before a lone `=`, which is part of most of them: splitting `B5 <= 10` at the `=`
    // would leave `B5 <` on the left. Here it splits at offset 3 into `B5` and `10`. The order of
    // this list decides, not the position in the text.
    static constexpr std::string_view kSymbols[] = {"<=", ">=", "=<", "=>", "≤", "≥", "=="};
    std::size_t at = std::string::npos;
    std::string_view symbol;
    for (auto sym : kSymbols) {
      at = text.find(sym);
      if (at != std::string::npos) {
        symbol = sym;
        break;
      }
    }
    if (at == std::string::npos) {
      at = text.find('=');
      if (at != std::string::npos) symbol = "=";
    }
    if (at != std::string::npos) {
      lhs_text = std::string(plv_base::utf8::trim_white_space(std::string_view(text).substr(0, at)));
      rhs_holder = std::string(plv_base::utf8::trim_white_space(std::string_view(text).substr(at + symbol.size())));
      // Points at a local, so rhs_holder has to stay in scope until the right side has been read
      // below.
      rhs_json = &rhs_holder;
      rel = Rel::parse(symbol);
    } else {
      const std::string_view trimmed = plv_base::utf8::trim_white_space(text);
      const std::string lower = plv_base::ascii::lower(trimmed);
      static constexpr std::pair<std::string_view, Rel::Kind> kEndings[] = {
          {"integer", Rel::Int}, {"binary", Rel::Bin}, {"int", Rel::Int}, {"bin", Rel::Bin}};
      for (const auto& [ending, kind] : kEndings) {
        // The size test keeps the subtraction from wrapping on texts shorter than the ending.
        // `B2:B4 int` leaves `B2:B4` as the left side; no space is required before the ending.
        if (lower.size() >= ending.size() &&
            std::string_view(lower).substr(lower.size() - ending.size()) == ending) {
          rel = Rel(kind);
          lhs_text = std::string(plv_base::utf8::trim_white_space(trimmed.substr(0, trimmed.size() - ending.size())));
          break;
        }
      }
      if (!rel) return bad_solver("not a constraint: `" + text + "`");
    }
  } else if (value.is_object()) {
    lhs_text = std::string(plv_base::utf8::trim_white_space(first_text(value, {"lhs", "cell", "range"})));
    const std::string_view op = first_text(value, {"op", "relation"});
    rel = Rel::parse(op);
    if (!rel) return bad_solver("unknown constraint relation `" + std::string(op) + "`");
    rhs_json = member(value, "rhs");
    // `value` is consulted only when `rhs` is absent; an `rhs` of the wrong type is an error
    // further down.
    if (rhs_json == nullptr) rhs_json = member(value, "value");
  } else {
    return bad_solver(R"(a constraint is a string like "B5 <= 10" or {lhs, op, rhs})");
  }

  Constraint out;
  out.rel = *rel;
  out.lhs_text = lhs_text;
  auto left = cells_of(wb, lhs_text, sheet, kMaxConstraintCells);
  if (failed(left)) return err(left);
  if (std::get<Cells>(left).first != sheet) {
    return EngineError::failed("Constraint cells must be on the objective cell's sheet.");
  }
  out.lhs = std::move(std::get<Cells>(left).second);
  // Int and Bin take no right side, so one given in an object is ignored and `rhs` stays in its
  // empty state.
  if (out.rel == Rel::Int || out.rel == Rel::Bin) return out;

  if (rhs_json != nullptr && rhs_json->is_number()) {
    const double x = rhs_json->get<double>();
    if (!std::isfinite(x)) return bad_solver("the constraint's right side must be a number");
    out.rhs = x;
    // A JSON number has no text of its own, and model_params needs one to write the constraint
    // back.
    out.rhs_text = plain_number(x);
    return out;
  }
  if (rhs_json == nullptr || !rhs_json->is_string()) {
    return bad_solver("missing the constraint's right side");
  }
  std::string_view right = plv_base::utf8::trim_white_space(rhs_json->get_ref<const std::string&>());
  while (!right.empty() && right.front() == '=') right.remove_prefix(1);
  // Trimmed again because removing the equals signs can expose a space, as in `= C3`.
  right = plv_base::utf8::trim_white_space(right);
  out.rhs_text = std::string(right);
  if (auto x = num_text(right)) {
    out.rhs = *x;
    return out;
  }
  auto cells = cells_of(wb, right, sheet, kMaxConstraintCells);
  if (failed(cells)) return err(cells);
  if (std::get<Cells>(cells).first != sheet) {
    return EngineError::failed("Constraint cells must be on the objective cell's sheet.");
  }
  auto& rc = std::get<Cells>(cells).second;
  // With B2:B4 on the left, C2 serves all three cells and C2:C4 pairs up one to one, but C2:C3 is
  // refused. Only the counts are compared, not the shapes.
  if (rc.size() != 1 && rc.size() != out.lhs.size()) {
    return EngineError::failed(
        "The constraint's two sides must be the same size (or the right side one cell).");
  }
  out.rhs = std::move(rc);
  return out;
}

// Never fails: a setting that is missing, unreadable or not finite keeps its default, and one out
// of range is pulled to the nearest limit.
EvoOptions evo_options(const Json& params) {
  EvoOptions o;
  const auto read = [&](std::string_view key) -> std::optional<double> {
    const Json* v = member(params, key);
    if (v == nullptr) return std::nullopt;
    if (v->is_number()) {
      const double x = v->get<double>();
      return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
    }
    if (v->is_string()) return num_text(v->get_ref<const std::string&>());
    return std::nullopt;
  };
  const auto clamp = [](double x, double lo, double hi) { return std::min(std::max(x, lo), hi); };
  if (auto x = read("populationSize")) {
    // Clamping comes before the cast because converting a double that doesn't fit the integer type
    // is undefined. A size of 5 becomes 10, and 12.9 becomes 12.
    o.population_size = static_cast<std::uint32_t>(std::trunc(clamp(*x, 10, 1000)));
  }
  if (auto x = read("mutationRate")) o.mutation_rate = clamp(*x, 0, 1);
  if (auto x = read("randomSeed")) {
    o.random_seed = static_cast<std::uint64_t>(std::trunc(clamp(*x, 0, 4294967295.0)));
  }
  if (auto x = read("convergence")) o.convergence = clamp(*x, 0, 1);
  if (auto x = read("generationsWithoutImprovement")) {
    o.generations_without_improvement =
        static_cast<std::uint32_t>(std::trunc(clamp(*x, 1, 100000)));
  }
  if (auto b = bool_param(params, "requireBounds")) o.require_bounds = *b;
  return o;
}

Or<Model> parse_model(const Session& session, const Json& params) {
  auto doc = active(session);
  if (failed(doc)) return err(doc);
  const Workbook& wb = *std::get<const DocState*>(doc)->workbook;
  Model m;

  const std::string_view objective = first_text(params, {"objective", "setObjective", "set"});
  // The limit of one makes any larger range fail, and whatever went wrong is reported with the
  // same message below.
  auto obj = cells_of(wb, objective, wb.active_sheet, 1);
  if (failed(obj) || std::get<Cells>(obj).second.empty()) {
    return EngineError::failed("The objective must be a single cell.");
  }
  m.sheet = std::get<Cells>(obj).first;
  m.objective = std::get<Cells>(obj).second.front();
  if (!stored_formula(wb, m.sheet, m.objective)) {
    return EngineError::failed("The objective cell must contain a formula.");
  }

  const Json* goal_json = member(params, "goal");
  // `to` is tried when `goal` is missing or not a text; with neither usable, the goal is to
  // maximise.
  if (goal_json == nullptr || !goal_json->is_string()) goal_json = member(params, "to");
  const std::string goal = goal_json != nullptr && goal_json->is_string()
                               ? plv_base::ascii::lower(goal_json->get_ref<const std::string&>())
                               : std::string("max");
  if (goal == "max" || goal == "maximum" || goal == "maximize") {
    m.goal.kind = Goal::Max;
  } else if (goal == "min" || goal == "minimum" || goal == "minimize") {
    m.goal.kind = Goal::Min;
  } else if (goal == "value" || goal == "valueof" || goal == "value of") {
    m.goal.kind = Goal::Value;
    std::optional<double> target;
    if (const Json* v = member(params, "value")) {
      if (v->is_number()) {
        target = v->get<double>();
      } else if (v->is_string()) {
        target = num_text(v->get_ref<const std::string&>());
      }
    }
    if (!target || !std::isfinite(*target)) {
      return bad_solver("goal `value` needs a number in `value`");
    }
    m.goal.target = *target;
  } else {
    return bad_solver("unknown goal `" + goal + "` (max, min or value)");
  }

  m.variables_text = std::string(first_text(params, {"variables", "changing", "byChanging"}));
  auto vars = cells_of(wb, m.variables_text, m.sheet, kMaxVariables);
  if (const EngineError* e = error_of(vars)) {
    // Depends on how cells_of words its limit error. If that wording changes, this test must
    // follow, or too many cells would be reported as a bad reference.
    if (e->message.rfind("too many", 0) == 0) {
      return EngineError::failed("Too many variable cells (at most " +
                                 std::to_string(kMaxVariables) + ").");
    }
    return EngineError::failed("The variable cells must be a reference like B2:B4.");
  }
  if (std::get<Cells>(vars).first != m.sheet) {
    return EngineError::failed("The variable cells must be on the objective cell's sheet.");
  }
  // Repeats are dropped and first-seen order is kept, so `B2:B4,B3` gives three variables. The
  // limit was applied before this, to the four cells as listed.
  for (const CellRef& c : std::get<Cells>(vars).second) {
    if (std::find(m.variables.begin(), m.variables.end(), c) == m.variables.end()) {
      m.variables.push_back(c);
    }
  }
  for (const CellRef& c : m.variables) {
    if (stored_formula(wb, m.sheet, c)) {
      return EngineError::failed("Variable cells must hold constants, not formulas.");
    }
  }

  if (const Json* list = member(params, "constraints")) {
    if (!list->is_array()) return bad_solver("`constraints` must be an array");
    if (list->size() > kMaxConstraints) {
      return EngineError::failed("Too many constraints (at most " +
                                 std::to_string(kMaxConstraints) + ").");
    }
    // Each constraint is bounded by itself in cells_of; this running sum bounds the left cells of
    // all of them together.
    std::size_t left_cells = 0;
    for (const Json& entry : *list) {
      auto c = parse_constraint(wb, m.sheet, entry);
      if (failed(c)) return err(c);
      Constraint& con = std::get<Constraint>(c);
      left_cells += con.lhs.size();
      if (left_cells > kMaxConstraintCells) {
        return EngineError::failed("Too many constraints (at most " +
                                   std::to_string(kMaxConstraintCells) + " cells).");
      }
      if (con.rel == Rel::Int || con.rel == Rel::Bin) {
        for (const CellRef& cell : con.lhs) {
          // Needs the complete variable list, so the variables must be read before the
          // constraints.
          if (std::find(m.variables.begin(), m.variables.end(), cell) == m.variables.end()) {
            return EngineError::failed("Integer and binary constraints must be on variable cells.");
          }
        }
      }
      m.constraints.push_back(std::move(con));
    }
  }

  m.non_negative = bool_param(params, "nonNegative").value_or(true);

  std::string method = plv_base::ascii::lower(text_member(params, "method"));
  // Only an absent or non-text method falls back to the default; a text that names no method is an
  // error.
  if (member(params, "method") == nullptr || !member(params, "method")->is_string()) method = "grg";
  // Lets spellings such as `Simplex LP` and `simplex-lp` meet as `simplexlp`. The error message
  // below shows the method in this reduced form.
  std::erase_if(method, [](char c) { return c == ' ' || c == '_' || c == '-'; });
  if (method == "simplex" || method == "simplexlp" || method == "lp" || method == "linear") {
    m.method = Method::Simplex;
  } else if (method == "grg" || method == "grgnonlinear" || method == "nonlinear") {
    m.method = Method::Grg;
  } else if (method == "evolutionary" || method == "evo" || method == "genetic") {
    m.method = Method::Evolutionary;
  } else {
    return bad_solver("unknown method `" + method + "` (grg, simplex or evolutionary)");
  }
  m.evo = evo_options(params);
  return m;
}

// A sheet name already in a piece is dropped in favour of `sheet_name`, and pieces that don't
// parse are left out silently. `B2:B4, D2` becomes $B$2:$B$4 and $D$2, each behind the sheet
// prefix, joined by a comma without a space.
std::string ref_text(std::string_view sheet_name, std::string_view text) {
  const std::string prefix = cellwright_formula::printer::quote_sheet(sheet_name) + "!";
  std::string out;
  for (const std::string_view raw : whatif::split_commas(text)) {
    const std::string_view piece = plv_base::utf8::trim_white_space(raw);
    if (piece.empty()) continue;
    auto range = RangeRef::parse(plv_base::utf8::trim_white_space(split_sheet(piece).rest));
    if (!range) continue;
    if (!out.empty()) out += ",";
    out += prefix + abs_ref(range->start.row, range->start.col);
    if (range->end != range->start) out += ":" + abs_ref(range->end.row, range->end.col);
  }
  return out;
}

std::string cell_name(const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  const auto label = [&](std::uint32_t r, std::uint32_t c) -> std::optional<std::string> {
    const auto v = sheet.value(r, c);
    // Numbers and blank texts are passed over, so the search goes on to the nearest real text.
    if (v.is_text() && !plv_base::utf8::trim_white_space(v.as_text()).empty()) return std::string(v.as_text());
    return std::nullopt;
  };
  std::optional<std::string> row_label, col_label;
  // Walks left from the neighbouring cell to column 0. The test runs before the decrement takes
  // effect in the body, so an unsigned column of 0 gives no steps at all. The next loop does the
  // same upwards.
  for (std::uint32_t c = col; c-- > 0 && !row_label;) row_label = label(row, c);
  for (std::uint32_t r = row; r-- > 0 && !col_label;) col_label = label(r, col);
  // With `Profit` to the left and `Jan` above, the name is `Profit Jan`. One label alone is used
  // as it is, and with none the name is empty.
  if (row_label && col_label) return *row_label + " " + *col_label;
  return row_label ? *row_label : col_label.value_or("");
}

Json model_params(const Workbook& wb, const Model& m) {
  Json out = Json::object();
  const auto* s = wb.sheet(m.sheet);
  const std::string name = s != nullptr ? s->name : std::string();
  // The objective carries its sheet name, so variables and constraints written without one resolve
  // to the same sheet when parse_model reads this back.
  out["objective"] = cellwright_formula::printer::quote_sheet(name) + "!" + m.objective.a1();
  out["goal"] = m.goal.kind == Goal::Max ? "max" : m.goal.kind == Goal::Min ? "min" : "value";
  out["value"] = m.goal.kind == Goal::Value ? m.goal.target : 0.0;
  out["variables"] = m.variables_text;
  Json list = Json::array();
  for (const auto& c : m.constraints) {
    if (c.rel == Rel::Int || c.rel == Rel::Bin) {
      // Constraints are written in the text form that parse_constraint splits, for example `B2:B4
      // int` or `B5 <= 10`.
      list.push_back(c.lhs_text + " " + rel_symbol(c.rel));
    } else {
      list.push_back(c.lhs_text + " " + rel_symbol(c.rel) + " " + c.rhs_text);
    }
  }
  out["constraints"] = std::move(list);
  out["nonNegative"] = m.non_negative;
  out["method"] = m.method == Method::Simplex ? "simplex"
                  : m.method == Method::Grg   ? "grg"
                                              : "evolutionary";
  // Written for this method alone, so evolutionary settings held by a model with another method
  // come back as defaults after a round trip.
  if (m.method == Method::Evolutionary) {
    out["populationSize"] = m.evo.population_size;
    out["mutationRate"] = m.evo.mutation_rate;
    out["randomSeed"] = m.evo.random_seed;
    out["convergence"] = m.evo.convergence;
    out["generationsWithoutImprovement"] = m.evo.generations_without_improvement;
    out["requireBounds"] = m.evo.require_bounds;
  }
  return out;
}

}  // namespace cellwright_engine::cmd::solver
