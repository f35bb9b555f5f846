// Answers of the control methods on a window state without a window.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "cellwright_ui/app.h"
#include "cellwright_ui/control.h"

namespace {

std::string answer(std::string_view method, std::string_view params) {
  static cellwright_ui::tk::Context ctx;
  cellwright_ui::SheetApp app(std::make_unique<cellwright_engine::Session>(),
                              cellwright_ui::Services{});
  app.session().new_workbook();
  const auto out = cellwright_ui::control::handle(app, ctx, method, params);
  const auto* a = std::get_if<cellwright_ui::control::Answer>(&out);
  return a ? a->json : std::string();
}

}  // namespace

// A name or text that is not UTF-8 is quoted with replacement characters; the answer is still
// written rather than the request failing inside the writer.
TEST(ControlAnswers, BytesThatAreNotUtf8AreReplaced) {
  for (const std::string_view method :
       {std::string_view("\xb5"), std::string_view("ui.\xff\xfe")}) {
    const auto j = nlohmann::json::parse(answer(method, "{}"), nullptr, false);
    ASSERT_TRUE(j.is_object()) << method;
    EXPECT_EQ(j.value("ok", true), false);
    EXPECT_NE(j.value("error", std::string()).find("\xEF\xBF\xBD"), std::string::npos);
  }
}

// What a client sends is quoted in an error only by its start: an unknown method, an unknown
// command run through engine.execute and a bad cell text of a megabyte each give a short answer
// that still names what was wrong.
TEST(ControlAnswers, EchoedValuesAreCut) {
  const std::string huge(1 << 20, 'q');
  const nlohmann::json params_cell = {{"cell", huge}};
  const nlohmann::json params_command = {{"command", huge}, {"params", nlohmann::json::object()}};
  const std::pair<std::string, std::string> cases[] = {
      {huge, "{}"},
      {"engine.execute", params_command.dump()},
      {"cell.get", params_cell.dump()},
  };
  for (const auto& [method, params] : cases) {
    const std::string a = answer(method, params);
    const auto j = nlohmann::json::parse(a, nullptr, false);
    ASSERT_TRUE(j.is_object()) << method.substr(0, 20);
    EXPECT_EQ(j.value("ok", true), false) << method.substr(0, 20);
    const std::string e = j.value("error", std::string());
    EXPECT_LE(e.size(), 4096u + std::string_view("…").size()) << method.substr(0, 20);
    EXPECT_NE(e.find("qqq"), std::string::npos) << e.substr(0, 200);
  }
}
