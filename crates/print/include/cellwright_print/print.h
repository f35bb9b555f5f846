#pragma once
// Printers and print jobs through the printing system's command-line tools: `lpstat` lists
// the destinations, `lp` takes a document on its standard input. Every function blocks and
// keeps no state, so several may run on different threads at once.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace cellwright_print {

struct Printer {
  std::string name;
  bool is_default = false;
  friend bool operator==(const Printer&, const Printer&) = default;
};

enum class Sides : std::uint8_t { OneSided = 0, LongEdge = 1, ShortEdge = 2, PrinterDefault = 3 };

struct Job {
  std::string title = "Cellwright";
  std::vector<std::pair<std::string, std::string>> options;
  std::optional<std::string> printer;  // none: the system's default destination
  std::uint32_t copies = 1;
  bool collate = true;
  bool fit_to_page = false;
  bool grayscale = false;
  Sides sides = Sides::PrinterDefault;
};

// A program ready to run: found through the search path, with these arguments, and the
// application's environment with `env` set on top of it.
struct Command {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
};

// What a finished child printed and how it ended.
struct Finished {
  std::string out;
  std::string err;
  int status = -1;  // the exit status; -1 when it did not exit normally
};

// Runs a command without input and collects both outputs; the error text when it cannot
// be started.
std::variant<Finished, std::string> run(const Command& command);

Command lpstat_with(std::vector<std::string> args);

// The destinations the printing system offers; empty when it cannot be asked.
std::vector<Printer> printers();
std::vector<Printer> printers_parsed(std::string_view printer_text,
                                     std::optional<std::string_view> destination_text);
std::vector<Printer> parse_lpstat(std::string_view text);
std::optional<std::string> default_destination(std::string_view text);

std::vector<std::string> lp_args(const Job& job);

// The spooler's message on success.
struct Submitted {
  std::string message;
};
using SubmitResult = std::variant<Submitted, std::string>;  // the error message otherwise
SubmitResult submit(std::span<const std::uint8_t> document, const Job& job);
std::string job_message(std::string_view output);

}  // namespace cellwright_print
