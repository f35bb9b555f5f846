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
  // The slot is shared rather than owned, so the test can fill it after State has taken the
  // receiver. An unset optional means nothing has arrived yet, while a set but empty vector is a
  // finished discovery that found no printers.
  std::shared_ptr<std::optional<std::vector<Printer>>> list =
      std::make_shared<std::optional<std::vector<Printer>>>();
  std::shared_ptr<bool> closed = std::make_shared<bool>(false);
  // Taking a list empties the slot, so each list is delivered once. The flag is written on every
  // call, which lets the caller tell "nothing yet" (no list, false) from "ended without a list"
  // (no list, true).
  std::optional<std::vector<Printer>> try_take(bool& c) override {
    c = *closed;
    return std::exchange(*list, std::nullopt);
  }
};

struct FakeJob final : PrintReceiver {
  // A plain member, unlike the shared slot of FakeList: the test sets it through a raw pointer,
  // which is valid only while State keeps the job alive.
  std::optional<PrintResult> result;
  std::optional<PrintResult> try_take() override { return std::exchange(result, std::nullopt); }
};

// A discovery hook that counts its calls and keeps the handles of the channel it made.
struct Hook {
  int calls = 0;
  // Aliases the slot and flag of the newest channel only; another call of the hook points both at
  // the new channel.
  FakeList last;
  // The returned function captures this, so the Hook must outlive it and stay at the same address.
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

// Folds both outcomes of settings() into one JSON value: a refusal becomes an object with the
// single key "error", a success is the parsed text. Comparing parsed values makes key order and
// spacing irrelevant.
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
  // The rows fix the order of preference. A previous choice that is still listed beats the default
  // (Lab stays although Office is the default), a vanished one gives way to the default, and
  // without a default the first entry wins. An empty list clears the choice.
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
    // poll() returns true while work is pending, and false once it has consumed the outcome.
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

// Contrast with the empty list above, which clears the choice: a channel that closes without a
// list says nothing about which printers exist, so "Office" survives.
TEST(PrintState, ALostDiscoveryEmptiesTheListButKeepsTheChoice) {
  State s;
  Hook hook;
  s.refresh(hook.fn());
  *hook.last.list = std::vector<Printer>{{"Office", true}};
  s.poll();
  ASSERT_TRUE(s.ready());
  // This second discovery repoints hook.last, so the closed flag set next belongs to the new
  // channel, not to the one already consumed.
  ASSERT_TRUE(s.refresh(hook.fn()));
  *hook.last.closed = true;
  s.poll();
  EXPECT_EQ(s.status.kind, Status::Kind::DiscoveryFailed);
  EXPECT_TRUE(s.printers.empty());
  EXPECT_EQ(s.printer, "Office");
  // A remembered printer alone does not make the state ready.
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
  // The raw pointer has to be taken before the move, which leaves job null.
  auto* j = job.get();
  ASSERT_TRUE(s.begin(std::move(job)));
  EXPECT_EQ(s.status.kind, Status::Kind::Submitting);
  EXPECT_FALSE(s.ready());
  EXPECT_FALSE(s.refresh(hook.fn())) << "no discovery while a job is submitted";
  // Three refreshes have been asked for so far, but the two refused ones returned without calling
  // the hook.
  EXPECT_EQ(hook.calls, 1);
  EXPECT_FALSE(s.begin(std::make_unique<FakeJob>()));
  EXPECT_TRUE(s.poll()) << "the job still runs";
  // A PrintResult built from a string counts as success, and the string becomes the status detail.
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
  // "busy" stays false during a discovery, which has its own "discovering" key; a missing choice
  // is reported as an empty string.
  EXPECT_EQ(first, nlohmann::json({{"busy", false},
                                   {"copies", 1},
                                   {"detail", ""},
                                   {"discovering", true},
                                   {"duplex", "printerDefault"},
                                   {"grayscale", false},
                                   {"printer", ""},
                                   {"printers", nlohmann::json::array()},
                                   {"ready", false},
                                   {"status", "findingPrinters"}}));
  *hook.last.list = std::vector<Printer>{{"Office", false}, {"Lab", true}};
  s.poll();
  // The finished discovery chose Lab, the default, so asking for Office here is a real change.
  auto set =
      answer(s, R"({"printer": "Office", "copies": 3, "duplex": "longEdge", "grayscale": true})",
             hook.fn());
  EXPECT_EQ(hook.calls, 1);
  EXPECT_EQ(set["printer"], "Office");
  EXPECT_EQ(set["copies"], 3);
  EXPECT_EQ(set["duplex"], "longEdge");
  EXPECT_EQ(set["grayscale"], true);
  EXPECT_EQ(set["ready"], true);
  // "idle" is how Status::Kind::None is spelled on the control channel.
  EXPECT_EQ(set["status"], "idle");
  EXPECT_EQ(set["printers"],
            nlohmann::json::parse(
                R"([{"default":false,"name":"Office"},{"default":true,"name":"Lab"}])"));
  struct Refusal {
    const char* params;
    const char* error;
  };
  constexpr const char* kCopies = "copies must be an integer from 1 to 999";
  // One bad member refuses the whole request, even beside a valid one. For copies, 0 and 1000 lie
  // just outside the range, and 2.0 is refused because JSON parses it as a float although its
  // value is whole.
  for (const Refusal r :
       {Refusal{R"({"printer": "Nowhere", "copies": 5})",
                "printer must be a name from the discovered list"},
        Refusal{R"({"printer": "Office", "copies": 5000})", kCopies},
        Refusal{R"({"printer": 7})", "printer must be a name from the discovered list"},
        Refusal{R"({"copies": 0})", kCopies}, Refusal{R"({"copies": 1000})", kCopies},
        Refusal{R"({"copies": -1})", kCopies}, Refusal{R"({"copies": 2.0})", kCopies},
        Refusal{R"({"copies": 2.5})", kCopies}, Refusal{R"({"copies": "2"})", kCopies},
        Refusal{R"({"duplex": "both"})",
                "duplex must be printerDefault, off, longEdge or shortEdge"},
        Refusal{R"({"grayscale": 1})", "grayscale must be a boolean"},
        Refusal{R"({"refresh": "yes"})", "refresh must be a boolean"},
        Refusal{R"({"colour": true})",
                "unknown print setting; use printer, copies, duplex, grayscale or refresh"},
        Refusal{"[]", "print settings must be an object"}}) {
    EXPECT_EQ(answer(s, r.params, hook.fn()), nlohmann::json({{"error", r.error}})) << r.params;
  }
  EXPECT_EQ(s.printer, "Office") << "a refused request changes nothing, not even the printer";
  EXPECT_EQ(answer(s, R"({"copies": 999})", hook.fn())["copies"], 999);
  EXPECT_EQ(answer(s, R"({"copies": 3, "refresh": false})", hook.fn())["copies"], 3);
  EXPECT_EQ(hook.calls, 1) << "refresh false starts nothing";
  EXPECT_EQ(s.copies, 3u) << "a refused request changes nothing";
  // A null duplex resets the longEdge set earlier to the default, and the same request may also
  // start a discovery.
  EXPECT_EQ(answer(s, R"({"duplex": null, "refresh": true})", hook.fn())["duplex"],
            "printerDefault");
  EXPECT_EQ(hook.calls, 2);
}

TEST(PrintSettings, RefreshAndSubmissionRules) {
  State s;
  // A null hook stands for a host without discovery; an explicit refresh then gets an error.
  EXPECT_EQ(answer(s, R"({"refresh": true})", nullptr),
            nlohmann::json({{"error", "native printer discovery is unavailable here"}}));
  EXPECT_EQ(answer(s, R"({"printer": "Any"})", nullptr),
            nlohmann::json({{"error", "printer must be a name from the discovered list"}}))
      << "no printer was discovered";
  Hook hook;
  ASSERT_TRUE(s.refresh(hook.fn()));
  // Where State::refresh just returns false, the control channel explains the refusal in words.
  EXPECT_EQ(answer(s, R"({"refresh": true})", hook.fn()),
            nlohmann::json({{"error", "printer discovery or submission is already active"}}));
  *hook.last.list = std::vector<Printer>{{"Office", true}};
  s.poll();
  auto job = std::make_unique<FakeJob>();
  FakeJob* raw = job.get();
  ASSERT_TRUE(s.begin(std::move(job)));
  EXPECT_EQ(
      answer(s, R"({"copies": 2})", hook.fn()),
      nlohmann::json({{"error", "wait for the active print submission before changing settings"}}));
  // Only changes are blocked during a submission; an empty request still reads the state.
  const auto busy = answer(s, "{}", hook.fn());
  EXPECT_EQ(busy["busy"], true);
  EXPECT_EQ(busy["status"], "submitting");
  raw->result = PrintResult(std::string("Office-7"));
  s.poll();
  // Reading after the job does not start another discovery, or the status would be
  // "findingPrinters" instead of the job's outcome.
  const auto done = answer(s, "{}", hook.fn());
  EXPECT_EQ(done["status"], "submitted");
  EXPECT_EQ(done["detail"], "Office-7");
}

TEST(PrintFeedback, MessagesOfEveryStatus) {
  using K = Status::Kind;
  const i18n::Language en;
  // A detail of blanks only counts as none, so the sentence ends in a full stop. Any other detail
  // is appended untrimmed: " id 4 " gives two spaces after the colon, one from the message and one
  // from the detail.
  const std::pair<Status, const char*> cases[] = {
      {{K::FindingPrinters, {}}, "Finding printers…"},
      {{K::NoPrinters, {}}, "No printers found. Configure a system printer or export a PDF."},
      {{K::DiscoveryFailed, {}}, "Printer discovery failed."},
      {{K::Submitting, {}}, "Submitting print job…"},
      {{K::Submitted, "   "}, "Print job submitted."},
      {{K::Submitted, ""}, "Print job submitted."},
      {{K::Submitted, " id 4 "}, "Print job submitted:  id 4 "},
      {{K::Failed, "no paper"}, "Print failed: no paper"},
      {{K::WorkerStopped, {}}, "Print failed: the printing worker stopped."},
      {{K::None, {}}, ""}};
  for (const auto& [status, want] : cases) EXPECT_EQ(feedback(status, en), want);
}

}  // namespace
}  // namespace cellwright_ui::printing
