#pragma once
// Typed readers of command parameters and the resolvers of the sheet, cell and ranges a
// command works on. An absent (or null) optional parameter keeps its default; a present one
// of the wrong JSON type is refused: a caller that sent `{"rows":5}` meant some rows, and
// acting on the selection instead would edit cells it never named.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cmd/table.h"
#include "plv_base/result.h"

namespace cellwright_engine::cmd {

using cellwright_core::addr::CellRef;

template <class T>
using Or = plv_base::Result<T, EngineError>;

template <class T>
bool failed(const Or<T>& r) {
  return std::holds_alternative<EngineError>(r);
}
template <class T>
EngineError err(const Or<T>& r) {
  return std::get<EngineError>(r);
}
// The error of a failed result, or null.
template <class T>
const EngineError* error_of(const Or<T>& r) {
  return std::get_if<EngineError>(&r);
}

// The readers answer none for a parameter of the wrong type and note the fault here; the
// dispatcher refuses the command with the first noted fault (BadParams naming the parameter
// and the type it needs) and puts the document back, and the transaction frame installs
// nothing once a fault is noted. A scope per run command, nested runs included.
class ParamFaults {
 public:
  ParamFaults();
  ~ParamFaults();
  ParamFaults(const ParamFaults&) = delete;
  ParamFaults& operator=(const ParamFaults&) = delete;
  // The first fault noted while this scope is the innermost one.
  const std::optional<std::string>& first() const { return first_; }

 private:
  friend void note_wrong_type(std::string_view key, std::string_view needs, const Json& got);
  friend std::optional<std::string> param_fault();
  std::optional<std::string> first_;
  ParamFaults* outer_;
};
// Notes that the parameter `key` holds `got` where it needs `needs` ("a string").
void note_wrong_type(std::string_view key, std::string_view needs, const Json& got);
// The first fault noted in the innermost scope, or none (also outside any scope).
std::optional<std::string> param_fault();

// The member `key` of an object, or none when absent or `params` is not an object.
const Json* member(const Json& params, std::string_view key);
std::optional<bool> bool_param(const Json& params, std::string_view key);
std::optional<std::string_view> str_param(const Json& params, std::string_view key);
std::optional<double> f64_param(const Json& params, std::string_view key);
std::optional<std::uint32_t> u32_param(const Json& params, std::string_view key);
// A non-negative integer without fraction or exponent, unclamped (indexes of sheets and
// documents).
std::optional<std::uint64_t> index_param(const Json& params, std::string_view key);

struct SheetSplit {
  std::optional<std::string> sheet;
  std::string_view rest;
};
SheetSplit split_sheet(std::string_view text);

Or<std::optional<CellRef>> cell_param(const Session& session, const Json& params,
                                      std::string_view key);
Or<std::optional<CellRef>> cell_param_on(const Session& session, const Json& params,
                                         std::string_view key, std::size_t sheet);
Or<std::size_t> target_sheet(const Session& session, const Json& params);
Or<std::vector<RangeRef>> target_ranges(const Session& session, const Json& params);
Or<RangeRef> target_range(const Session& session, const Json& params);

// `ranges` less the rows a filter hides on `sheet` (a null sheet keeps them whole), in order.
// A selection over a filtered list stands for the rows it shows, so the commands that write
// into a selection leave the filtered-out rows as they were; rows hidden by hand stay in.
std::vector<RangeRef> unfiltered(const cellwright_model::sheet::Sheet* sheet,
                                 const std::vector<RangeRef>& ranges);

using AnchorMode = cellwright_model::features::AnchorMode;
std::optional<AnchorMode> anchor_mode_param(const Json& params);

EngineError no_sheet(const cellwright_model::workbook::Workbook& workbook, std::string_view subject,
                     std::string_view name);
EngineError bad(std::string_view subject, std::string_view message);
EngineError bad(std::string_view subject, std::string message);

// The active document's current workbook, or NoWorkbook.
Or<const DocState*> active(const Session& session);

}  // namespace cellwright_engine::cmd
