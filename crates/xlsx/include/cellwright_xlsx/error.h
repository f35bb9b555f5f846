#pragma once
// The error of every package, XML and file-format reader, the warnings one read gathers, and
// the read-wide budget that bounds what a read may build.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>
#include "plv_base/result.h"

namespace cellwright_xlsx {

class IoError {
 public:
  enum class Kind : std::uint8_t { Zip = 0, Xml = 1, Invalid = 2, TooLarge = 3 };

  IoError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  static IoError zip(std::string m) { return IoError(Kind::Zip, std::move(m)); }
  static IoError xml(std::string m) { return IoError(Kind::Xml, std::move(m)); }
  static IoError invalid(std::string m) { return IoError(Kind::Invalid, std::move(m)); }
  static IoError too_large(std::string m) { return IoError(Kind::TooLarge, std::move(m)); }

  Kind kind() const { return kind_; }
  int code() const { return static_cast<int>(kind_); }
  bool is_too_large() const { return kind_ == Kind::TooLarge; }
  const std::string& message() const { return message_; }
  // What the user reads: the variant's sentence with the message in it.
  std::string display() const;

  friend bool operator==(const IoError&, const IoError&) = default;

 private:
  Kind kind_;
  std::string message_;
};

// A value or the error that stopped it.
template <class T>
using Result = plv_base::Result<T, IoError>;

// Success or the error; for steps that give nothing else.
using Status = plv_base::Result<void, IoError>;
inline Status ok_status() { return {}; }

// The warnings of one read: at most 1,000 distinct texts in the order first added.
class ReadReport {
 public:
  static constexpr std::size_t kMaxWarnings = 1000;

  void warn(std::string text);
  void warn(std::string_view text) { warn(std::string(text)); }
  void warn(const char* text) { warn(std::string(text)); }
  // A warning placed at `position` among those given so far (at the end when past it), for a
  // finding settled later than the warnings around it were given.
  void warn_at(std::size_t position, std::string text);

  const std::vector<std::string>& warnings() const { return warnings_; }
  std::vector<std::string> take() { return std::move(warnings_); }

 private:
  std::vector<std::string> warnings_;
  std::unordered_set<std::string> seen_;
};

// What one read may build beyond the bytes it inflates: a small file can otherwise ask for
// far more memory or time than its size suggests (one part read as thousands of sheets,
// shared formulas copying a long master to every follower, a rule list copying its ranges to
// every rule). Each counter ends the read with IoError TooLarge once exhausted.
struct Budget {
  static constexpr std::uint64_t kMaxSheets = 10000;
  static constexpr std::uint64_t kMaxSharedStrings = 16000000;
  static constexpr std::uint64_t kMaxFormulaNodes = 16000000;
  static constexpr std::uint64_t kMaxFeatureItems = 16000000;
  static constexpr std::uint64_t kMaxFeatureBytes = 256ull << 20;
  // Cells the read stores, over all sheets; a styled empty cell that only repeats its row's
  // style is not stored and does not count.
  static constexpr std::uint64_t kMaxCells = 16000000;

  // The bounds themselves; a read keeps the defaults, tests lower them to cross a bound
  // without building gigabytes.
  struct Limits {
    std::uint64_t sheets = kMaxSheets;
    std::uint64_t shared_strings = kMaxSharedStrings;
    std::uint64_t formula_nodes = kMaxFormulaNodes;
    std::uint64_t feature_items = kMaxFeatureItems;
    std::uint64_t feature_bytes = kMaxFeatureBytes;
    std::uint64_t cells = kMaxCells;
  };
  Limits limits;

  std::uint64_t sheets = 0;
  std::uint64_t shared_strings = 0;
  std::uint64_t formula_nodes = 0;
  std::uint64_t feature_items = 0;  // ranges, cells and records copied into sheet features
  std::uint64_t feature_bytes = 0;  // text copied into sheet features
  std::uint64_t cells = 0;

  // Each adds to its counter and fails once the counter passes its bound.
  Status add_sheet();
  Status add_shared_string();
  Status add_formula_nodes(std::uint64_t n);
  Status add_feature_items(std::uint64_t n);
  Status add_feature_bytes(std::uint64_t n);
  Status add_cell();
};

}  // namespace cellwright_xlsx
