#pragma once
// The Solver model: the data.solver parameters read into variable cells, an objective, a goal
// and constraints (with every message that reading gives), written back as parameters, and
// kept with a sheet in hidden solver_* defined names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::solver {

using cellwright_model::workbook::Workbook;

struct Goal {
  enum Kind : std::uint8_t { Max, Min, Value };
  Kind kind = Max;
  double target = 0;  // for Value
  friend bool operator==(const Goal&, const Goal&) = default;
};

// The relation of a constraint; the saved model writes its position plus one.
struct Rel {
  enum Kind : std::uint8_t { Le, Eq, Ge, Int, Bin };
  Kind kind = Le;
  constexpr Rel() = default;
  constexpr Rel(Kind k) : kind(k) {}  // NOLINT: a Kind is a Rel
  // The relation a text names ("<=", "le", "≥", "int", ...), or none.
  static std::optional<Rel> parse(std::string_view text);
  friend bool operator==(const Rel&, const Rel&) = default;
};

// None (Int and Bin), a finite number, or cells: one for every left cell, or one per left cell.
using Rhs = std::variant<std::monostate, double, std::vector<CellRef>>;

struct Constraint {
  std::vector<CellRef> lhs;
  std::string lhs_text;
  std::string rhs_text;
  Rhs rhs;
  Rel rel;
  friend bool operator==(const Constraint&, const Constraint&) = default;
};

struct EvoOptions {
  std::uint32_t population_size = 100;
  double mutation_rate = 0.075;
  std::uint64_t random_seed = 0;
  double convergence = 0.0001;
  std::uint32_t generations_without_improvement = 50;
  bool require_bounds = true;
  friend bool operator==(const EvoOptions&, const EvoOptions&) = default;
};

enum class Method : std::uint8_t { Simplex, Grg, Evolutionary };

struct Model {
  Goal goal;
  std::vector<CellRef> variables;
  std::string variables_text;
  std::vector<Constraint> constraints;
  EvoOptions evo;
  std::size_t sheet = 0;
  CellRef objective;
  bool non_negative = true;
  Method method = Method::Grg;
  friend bool operator==(const Model&, const Model&) = default;
};

inline constexpr std::size_t kMaxVariables = 200;
inline constexpr std::size_t kMaxConstraints = 1000;
inline constexpr std::size_t kMaxConstraintCells = 1000;

Or<Model> parse_model(const Session& session, const Json& params);
Or<Constraint> parse_constraint(const Workbook& wb, std::size_t sheet, const Json& value);
// The sheet and the cells (repeats kept) of a comma-separated reference text.
Or<std::pair<std::size_t, std::vector<CellRef>>> cells_of(const Workbook& wb, std::string_view text,
                                                          std::size_t default_sheet,
                                                          std::size_t limit);
EvoOptions evo_options(const Json& params);
Json model_params(const Workbook& wb, const Model& model);

// The finite number a text reads as, the way cell entry reads it.
std::optional<double> num_text(std::string_view text);
// The fewest digits that read back as the same number, never an exponent, whole numbers
// without a decimal point.
std::string plain_number(double x);
// A comma-separated reference text made absolute, every piece on `sheet_name`.
std::string ref_text(std::string_view sheet_name, std::string_view text);
std::string abs_ref(std::uint32_t row, std::uint32_t col);
// The row label and the column label of a cell, as the reports name it (Profit Jan).
std::string cell_name(const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col);

// Replaces the sheet's solver_* names with the model's.
void save_model(Workbook& wb, const Model& model);
// The sheet's saved model as data.solver parameters, or none.
std::optional<Json> saved_model(const Workbook& wb, std::size_t sheet);

}  // namespace cellwright_engine::cmd::solver
