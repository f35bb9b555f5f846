// The print state: what a finished discovery chooses, when discoveries and submissions may
// start, and the settings the control channel reads and changes.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "cellwright_ui/printing.h"

namespace cellwright_ui::printing {
namespace {

// A channel whose outcome the test sets: nothing yet, a list, or closed without one.
struct FakeList final : PrinterListReceiver {
  std::shared_ptr<std::optional<std::vector<Printer>>> list =
      std::make_shared<std::optional<std::vector<Printer>>>();
  std::shared_ptr<bool> closed = std::make_shared<bool>(false);
  std::optional<std::vector<Printer>> try_take(bool& c) override {
    c = *closed;
    return std::exchange(*list, std::nullopt);
  }
};

struct FakeJob final : PrintReceiver {
  std::optional<PrintResult> result;
  std::optional<PrintResult> try_take() override { return std::exchange(result, std::nullopt); }
};

// A discovery hook that counts its calls and keeps the handles of the channel it made.
struct Hook {
  int calls = 0;
  FakeList last;
  DiscoverPrinters fn() {
    return [this] {
      ++calls;
      auto r = std::make_unique<FakeList>();
      last.list = r->list;
      last.closed = r->closed;
      return std::unique_ptr<PrinterListReceiver>(std::move(r));
    };
  }
};

nlohmann::json answer(State& s, const char* params, const DiscoverPrinters& hook) {
  auto r = settings(s, params, hook);
  if (auto* e = std::get_if<std::string>(&r)) return {{"error", *e}};
  return nlohmann::json::parse(std::get<cellwright_engine::JsonText>(r).text);
}

TEST(PrintState, AFinishedDiscoveryChoosesAPrinter) {
  struct Case {
    std::optional<std::string> before;
    std::vector<Printer> found;
    std::optional<std::string> after;
    Status::Kind status;
  };
  const Case cases[] = {
      {"Lab", {{"Office", true}, {"Lab", false}}, "Lab", Status::Kind::None},
      {"Gone", {{"Office", false}, {"Lab", true}}, "Lab", Status::Kind::None},
      {std::nullopt, {{"Office", false}, {"Lab", false}}, "Office", Status::Kind::None},
      {"Lab", {}, std::nullopt, Status::Kind::NoPrinters},
  };
  for (const auto& c : cases) {
    State s;
    s.printer = c.before;
    Hook hook;
    ASSERT_TRUE(s.refresh(hook.fn()));
    EXPECT_EQ(s.status.kind, Status::Kind::FindingPrinters);
    EXPECT_TRUE(s.poll()) << "still discovering";
    EXPECT_FALSE(s.ready());
    *hook.last.list = c.found;
    EXPECT_FALSE(s.poll());
    EXPECT_EQ(s.printer, c.after);
    EXPECT_EQ(s.printers, c.found);
    EXPECT_EQ(s.status.kind, c.status);
    EXPECT_EQ(s.ready(), c.after.has_value());
  }
}

TEST(PrintState, ALostDiscoveryEmptiesTheListButKeepsTheChoice) {
  State s;
  Hook hook;
  s.refresh(hook.fn());
  *hook.last.list = std::vector<Printer>{{"Office", true}};
  s.poll();
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.refresh(hook.fn()));
  *hook.last.closed = true;
  s.poll();
  EXPECT_EQ(s.status.kind, Status::Kind::DiscoveryFailed);
  EXPECT_TRUE(s.printers.empty());
  EXPECT_EQ(s.printer, "Office");
  EXPECT_FALSE(s.ready());
  // A hook that cannot start a discovery leaves it failed at once.
  EXPECT_FALSE(s.refresh([] { return std::unique_ptr<PrinterListReceiver>(); }));
  EXPECT_EQ(s.status.kind, Status::Kind::DiscoveryFailed);
}

TEST(PrintState, DiscoveriesAndSubmissionsDoNotOverlap) {
  State s;
  Hook hook;
  s.refresh(hook.fn());
  EXPECT_FALSE(s.refresh(hook.fn())) << "one discovery at a time";
  *hook.last.list = std::vector<Printer>{{"Office", true}};
  s.poll();
  auto job = std::make_unique<FakeJob>();
  auto* j = job.get();
  ASSERT_TRUE(s.begin(std::move(job)));
  EXPECT_EQ(s.status.kind, Status::Kind::Submitting);
  EXPECT_FALSE(s.ready());
  EXPECT_FALSE(s.refresh(hook.fn())) << "no discovery while a job is submitted";
  EXPECT_EQ(hook.calls, 1);
  EXPECT_FALSE(s.begin(std::make_unique<FakeJob>()));
  EXPECT_TRUE(s.poll()) << "the job still runs";
  j->result = PrintResult(std::string("request id is Office-3"));
  EXPECT_FALSE(s.poll());
  EXPECT_EQ(s.status, (Status{Status::Kind::Submitted, "request id is Office-3"}));
  EXPECT_TRUE(s.ready());
  EXPECT_TRUE(s.refresh(hook.fn()));
}

TEST(PrintSettings, ReadChangeAndRefuse) {
  State s;
  Hook hook;
  // The first look starts the first discovery; later ones only when asked.
  auto first = answer(s, "{}", hook.fn());
  EXPECT_EQ(hook.calls, 1);
  EXPECT_EQ(first, nlohmann::json({{"busy", false},
                                   {"copies", 1},
                                   {"detail", ""},
                                   {"discovering", true},
                                   {"duplex", "printerDefault"},
                                   {"grayscale", false},
                                   {"printer", nullptr},
                                   {"printers", nlohmann::json::array()},
                                   {"ready", false},
                                   {"status", "discovering"}}));
  *hook.last.list = std::vector<Printer>{{"Office", false}, {"Lab", true}};
  s.poll();
  auto set =
      answer(s, R"({"printer": "Office", "copies": 3, "duplex": "longEdge", "grayscale": true})",
             hook.fn());
  EXPECT_EQ(hook.calls, 1);
  EXPECT_EQ(set["printer"], "Office");
  EXPECT_EQ(set["copies"], 3);
  EXPECT_EQ(set["duplex"], "longEdge");
  EXPECT_EQ(set["grayscale"], true);
  EXPECT_EQ(set["ready"], true);
  EXPECT_EQ(set["status"], "idle");
  EXPECT_EQ(set["printers"],
            nlohmann::json::parse(
                R"([{"default":false,"name":"Office"},{"default":true,"name":"Lab"}])"));
  struct Refusal {
    const char* params;
    const char* error;
  };
  for (const Refusal r :
       {Refusal{R"({"printer": "Nowhere", "copies": 5})", "`Nowhere` is not a discovered printer"},
        Refusal{R"({"copies": 0})", "`copies` must be a whole number from 1 to 999"},
        Refusal{R"({"copies": 1000})", "`copies` must be a whole number from 1 to 999"},
        Refusal{R"({"copies": 2.5})", "`copies` must be a whole number from 1 to 999"},
        Refusal{R"({"duplex": "both"})",
                "`duplex` must be printerDefault, off, longEdge, shortEdge or null"},
        Refusal{R"({"grayscale": 1})", "`grayscale` must be true or false"},
        Refusal{"[]", "print settings must be an object"}}) {
    EXPECT_EQ(answer(s, r.params, hook.fn()), nlohmann::json({{"error", r.error}})) << r.params;
  }
  EXPECT_EQ(s.copies, 3u) << "a refused request changes nothing";
  EXPECT_EQ(answer(s, R"({"duplex": null, "refresh": true})", hook.fn())["duplex"],
            "printerDefault");
  EXPECT_EQ(hook.calls, 2);
}

}  // namespace
}  // namespace cellwright_ui::printing
