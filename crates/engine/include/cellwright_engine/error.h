#pragma once
// The error of a command. Every expected failure of the session is one of these values;
// its text is what callers show.

#include <string>

#include "plv_base/result.h"

namespace cellwright_engine {

struct EngineError {
  enum class Kind { UnknownCommand, NotAvailable, BadParams, NoWorkbook, Failed, Internal };

  Kind kind = Kind::Failed;
  // UnknownCommand: the id; NotAvailable and Internal: the id; BadParams: the subject.
  std::string subject;
  // NotAvailable: the reason; BadParams, Failed and Internal: the message.
  std::string message;

  static EngineError unknown_command(std::string id) {
    return {Kind::UnknownCommand, std::move(id), {}};
  }
  static EngineError not_available(std::string id, std::string reason) {
    return {Kind::NotAvailable, std::move(id), std::move(reason)};
  }
  static EngineError bad_params(std::string subject, std::string message) {
    return {Kind::BadParams, std::move(subject), std::move(message)};
  }
  static EngineError no_workbook() { return {Kind::NoWorkbook, {}, {}}; }
  static EngineError failed(std::string message) { return {Kind::Failed, {}, std::move(message)}; }
  static EngineError internal(std::string id, std::string message) {
    return {Kind::Internal, std::move(id), std::move(message)};
  }

  // The display text shown to users and automation clients.
  std::string text() const;

  friend bool operator==(const EngineError&, const EngineError&) = default;
};

// Done, or the error that stopped it.
using Done = plv_base::Result<void, EngineError>;

}  // namespace cellwright_engine
