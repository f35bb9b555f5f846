#pragma once
// The print state: printers, the chosen settings, the running discovery and submission and the
// last status, with the printer panel of the File view's Print page. The shell submits jobs
// and reports status changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cellwright_engine/session.h"
#include "cellwright_ui/i18n.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui {

// A print job's settings as the print service takes them.
struct PrintJob {
  std::string printer;
  std::uint32_t copies = 1;
  std::string duplex = "none";
  bool grayscale = false;
};

// The result of a print job, reported once by the job's worker.
using PrintResult = std::variant<std::string /*receipt*/, std::pair<int, std::string> /*error*/>;
// The receiving end of a job's result.
class PrintReceiver {
 public:
  virtual ~PrintReceiver() = default;
  // The result when it has arrived.
  virtual std::optional<PrintResult> try_take() = 0;
};

// A printer the printing system offers.
struct Printer {
  std::string name;
  bool is_default = false;
  friend bool operator==(const Printer&, const Printer&) = default;
};

// The receiving end of one printer discovery.
class PrinterListReceiver {
 public:
  virtual ~PrinterListReceiver() = default;
  // The list when it has arrived; `closed` becomes true when the discovery ended without one.
  virtual std::optional<std::vector<Printer>> try_take(bool& closed) = 0;
};

// The discovery hook: starts a discovery and hands back where its one list arrives.
using DiscoverPrinters = std::function<std::unique_ptr<PrinterListReceiver>()>;

}  // namespace cellwright_ui

namespace cellwright_ui::printing {

struct Status {
  enum class Kind {
    FindingPrinters,
    NoPrinters,
    DiscoveryFailed,
    Submitting,
    Submitted,
    Failed,
    WorkerStopped,
    None
  };
  Kind kind = Kind::None;
  std::string text;  // Submitted: the receipt (may be empty); Failed: the error
  // Same kind and, for submitted and failed, the same text.
  friend bool operator==(const Status& a, const Status& b) {
    if (a.kind != b.kind) return false;
    return (a.kind == Kind::Submitted || a.kind == Kind::Failed) ? a.text == b.text : true;
  }
};

// The printer panel's ten texts, already translated, by what each one names.
struct PanelLabels {
  std::string_view printer, select_printer, refresh, copies, printer_default, two_sided, one_sided,
      long_edge, short_edge, grayscale;
};

struct State {
  Status status;
  std::optional<std::string> printer;
  std::uint32_t copies = 1;
  std::string duplex = "printerDefault";
  bool grayscale = false;
  std::unique_ptr<PrintReceiver> job;
  std::vector<Printer> printers;                   // the last discovered list
  std::unique_ptr<PrinterListReceiver> discovery;  // while a discovery runs
  bool refreshed = false;                          // whether a discovery was ever started

  // Takes the workers' results when they have come; true while one still runs, so the frame
  // looks again shortly.
  bool poll();
  // True when nothing runs and the chosen printer is one of the discovered ones.
  bool ready() const;
  // Starts a discovery unless a discovery or a submission runs; true when it started one.
  bool refresh(const DiscoverPrinters& discover);
  // Takes a job's result channel; false while a submission runs.
  bool begin(std::unique_ptr<PrintReceiver> receiver);
  // The printer panel: the printer list with its refresh button, copies, two-sided printing
  // and grayscale. The first drawing starts the first discovery.
  void show(tk::Ui& ui, const DiscoverPrinters& discover, const PanelLabels& labels);
};

// "ui.printSettings": the print state's settings read or changed; a JSON result or an error.
std::variant<cellwright_engine::JsonText, std::string> settings(
    State& state, const std::string& params_json, const DiscoverPrinters& discover_printers);

// The user's message for a status, translated.
std::string feedback(const Status& status, i18n::Language language);

// The printer panel with its labels in the language, and the status message below it.
void show(State& state, tk::Ui& ui, const DiscoverPrinters& discover, i18n::Language language);

}  // namespace cellwright_ui::printing
