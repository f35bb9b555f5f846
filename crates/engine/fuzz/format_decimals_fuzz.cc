// Number-format codes from the input get a decimal place added and removed through the
// Number group's commands: any code must come back as a code, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "cellwright_engine/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  static cellwright_engine::Session* session = nullptr;
  if (session == nullptr) {
    session = new cellwright_engine::Session();
    session->new_workbook();
    session->run("cell.set", R"({"cell":"A1","input":"3.14159"})");
  }
  const std::string code(reinterpret_cast<const char*>(data), size);
  nlohmann::json p = {{"range", "A1"}, {"code", code}};
  if (session->run("home.numberFormat", p.dump(-1, ' ', false,
                                              nlohmann::json::error_handler_t::replace))
          .index() != 0)
    __builtin_trap();
  for (const char* id : {"home.increaseDecimal", "home.decreaseDecimal", "home.decreaseDecimal"}) {
    if (session->run(id, R"({"range":"A1:B2"})").index() != 0) __builtin_trap();
  }
  // Keep the history from growing across runs.
  session->documents.front().undo.clear();
  session->journal.clear();
  session->journal_bytes = 0;
  return 0;
}
