/*
 * Declares the functions that carry out the file commands. They share one signature, taking the
 * session to act on and the JSON parameters of the call and answering with a Result, so the rows
 * of the command table can hold them interchangeably.
 */
#pragma once
// The handlers of the file rows of the command table.

#include "cmd/table.h"

namespace cellwright_engine::cmd::file {

Result new_workbook(Session& s, const Json& params);
Result open(Session& s, const Json& params);
Result save(Session& s, const Json& params);
Result save_as(Session& s, const Json& params);
Result save_bytes(Session& s, const Json& params);
Result close(Session& s, const Json& params);
Result export_csv(Session& s, const Json& params);
Result export_html(Session& s, const Json& params);
Result properties(Session& s, const Json& params);
Result options(Session& s, const Json& params);
Result activate(Session& s, const Json& params);

}  // namespace cellwright_engine::cmd::file
