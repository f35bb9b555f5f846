#pragma once
// The read-only commands through which automation clients and the user interface read a
// workbook, and the JSON form of a cell value that other commands reuse.

#include "cmd/frame.h"

namespace cellwright_engine::cmd::inspect {

Json value_json(const cellwright_core::value::Value& value);

Result inspect(Session& session, const Json& params);
Result read(Session& session, const Json& params);
Result cell_get(Session& session, const Json& params);
Result sel_stats(Session& session, const Json& params);
Result history(Session& session, const Json& params);
Result list_commands(Session& session, const Json& params);

// Hooks for the per-feature summaries of "document.inspect" (tables, charts): each adds its
// keys to one sheet's summary object.
void summarize_tables(const Workbook& workbook, const Sheet& sheet, Json& summary);
void summarize_charts(const Workbook& workbook, const Sheet& sheet, Json& summary);

}  // namespace cellwright_engine::cmd::inspect
