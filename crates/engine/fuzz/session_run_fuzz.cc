// Runs fuzzed commands through the session on a seeded workbook. The input is a command id,
// a line feed and the parameters as JSON text; an empty id picks a table row by the first
// byte. Every outcome must be a JSON result or an error text: nothing may crash or hang. The
// file commands are left out: they touch the file system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "cellwright_engine/session.h"

namespace {

using cellwright_engine::Session;

void seed_session(Session& s) {
  s.new_workbook();
  s.run(
      "range.setValues",
      R"~({"range":"A1","values":[[1,2,"x",true],[3,"=A1+B1",null,"=SUM(A1:B2)"],["=1/0",4.5,"a\nb","=A2*2"]]})~");
  s.run("selection.set", R"({"range":"A1:B3"})");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  static Session* session = nullptr;
  static int runs = 0;
  // A fresh session now and then keeps histories and journals from growing without end.
  if (session == nullptr || ++runs % 256 == 0) {
    delete session;
    session = new Session();
    seed_session(*session);
  }
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto nl = in.find('\n');
  std::string id(in.substr(0, nl));
  const std::string_view params =
      nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  static const std::vector<cellwright_engine::CommandInfo> table = session->commands();
  if (id.empty() && !params.empty())
    id = table[static_cast<unsigned char>(params[0]) % table.size()].id;
  // The file commands read and write the paths they are given: not from fuzzed input.
  if (id.starts_with("file.")) return 0;
  auto out = session->run(id, params);
  if (session->documents.empty()) seed_session(*session);
  (void)out;
  return 0;
}
