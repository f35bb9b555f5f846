// Work that many formulas of one recalculation share: when thousands of cells
// ask the same large range a question (SUMIFS by a key, VLOOKUP of a key),
// the range is indexed once and each cell looks its answer up. The caller
// (a recalculation pass) owns one SharedWork and drops it when the pass ends;
// the arrays it indexes are immutable, and it keeps them alive so that an
// index can never describe another array that reuses the address.
//
// The threads of a pass share work through one SharedWork that each
// thread's own SharedWork stands in front of: an index is built once, by the
// first thread that asks for it while the others wait for it, and an answer
// one thread remembers is found by the others. Each thread keeps what it has
// found in its own, so that its later questions take no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cellwright_core/value.h"

namespace cellwright_functions {

namespace criteria {
class Criterion;
}

class SharedWork {
 public:
  // Arrays smaller than this are cheaper to scan than to index.
  static constexpr std::size_t kMinElements = 64;
  // Indexes kept at once; more are dropped and rebuilt on demand.
  static constexpr std::size_t kMaxIndexes = 64;

  SharedWork();
  // One thread's work in front of `backing`, which many threads may share
  // and which must outlive it.
  explicit SharedWork(SharedWork* backing);
  // The work that the threads of a pass stand in front of.
  struct ForThreads {};
  explicit SharedWork(ForThreads);
  ~SharedWork();
  SharedWork(const SharedWork&) = delete;
  SharedWork& operator=(const SharedWork&) = delete;

  // The stored positions of `range` (row-major indexes into its data) that
  // match `criterion`, ascending: exactly the positions whose value the
  // criterion matches. None when the criterion cannot be answered from an
  // index (not an equality with a number or a plain text) or the range is
  // small.
  std::optional<std::vector<std::uint32_t>> criteria_matches(
      const std::shared_ptr<const cellwright_core::value::Array>& range,
      const criteria::Criterion& criterion);

  // The first position among `keys` (the values of the first column, or the
  // first row when `by_rows` is false, of `table`) that equals `needle` as an
  // exact lookup compares; none when there is none. Not for wildcard needles.
  // nullopt-of-optional: the outer none means "not answerable here".
  std::optional<std::optional<std::size_t>> exact_first(
      const std::shared_ptr<const cellwright_core::value::Array>& table, bool by_rows,
      const cellwright_core::value::Value& needle);

  // The bucket that answers `criterion` over `range` from an index: the same
  // text for two criteria exactly when they match the same stored positions.
  // None whenever criteria_matches would not answer.
  std::optional<std::string> criteria_bucket(
      const std::shared_ptr<const cellwright_core::value::Array>& range,
      const criteria::Criterion& criterion);

  // Answers of whole questions already given in this pass (a SUMIFS over
  // given arrays with given criteria buckets, say), by the question's key.
  // Remembering keeps the arrays the key names alive, so that no other array
  // can take an address the key holds. At most kMaxAnswers are kept; an
  // answer once kept stays where it is until the SharedWork goes.
  static constexpr std::size_t kMaxAnswers = 1 << 20;
  const cellwright_core::value::Value* answer(std::string_view question);
  void remember(std::string question, cellwright_core::value::Value answer,
                const std::vector<std::shared_ptr<const cellwright_core::value::Array>>& arrays);

  // What one criterion adds to a criteria question over `range` (none when
  // it cannot be answered from an index), kept by the criterion's value: a
  // text by its characters, a number by its bits, each with how the criterion
  // was read (`cut`: a long text cut short rather than refused). Thousands
  // of cells asking by the same few keys read each key once. find_piece
  // gives null for a value it has not kept or cannot keep (anything but a
  // text or a number).
  const std::optional<std::string>* find_piece(
      const std::shared_ptr<const cellwright_core::value::Array>& range,
      const cellwright_core::value::Value& criterion, bool cut);
  void keep_piece(const std::shared_ptr<const cellwright_core::value::Array>& range,
                  const cellwright_core::value::Value& criterion, bool cut,
                  std::optional<std::string> piece);

  // The result of TEXT for a number and a format code, once computed in the
  // pass (a column of dates formatted alike holds the same few thousand
  // days), by this thread or another, or in an earlier pass that kept it in
  // the store this one is lent; none when not kept yet.
  std::optional<cellwright_core::value::Value> text_result(double x, std::string_view code,
                                                           bool date1904);
  void keep_text_result(double x, std::string_view code, bool date1904,
                        cellwright_core::value::Value result);

  class Texts;
  // Keeps this one's own TEXT results in `texts` from now on, a store the
  // caller keeps from pass to pass (a TEXT result depends on nothing but the
  // number, the code and the date system): a recalculation after the first
  // then finds the days of a column of dates already formatted. The store
  // must outlive this one and serve one thread at a time.
  void lend_texts(Texts* texts) { texts_ = texts != nullptr ? texts : &own_texts_; }

  // The first column (or row) of `table`, shared between the callers.
  std::shared_ptr<const std::vector<cellwright_core::value::Value>> keys(
      const std::shared_ptr<const cellwright_core::value::Array>& table, bool by_rows);

 private:
  struct Index;
  // The index of `a` of the given kind, built once: a thread asking while
  // another builds it waits. Held by the caller, since a full list of
  // indexes is emptied for new ones.
  std::shared_ptr<Index> index_for(const std::shared_ptr<const cellwright_core::value::Array>& a,
                                   int kind);

  SharedWork* backing_ = nullptr;
  std::mutex indexes_lock_;  // taken only where threads share this one
  std::unordered_map<const void*, std::shared_ptr<Index>> indexes_;
  struct QuestionHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::unordered_map<std::string, cellwright_core::value::Value, QuestionHash, std::equal_to<>>
      answers_;
  std::unordered_map<const void*, std::shared_ptr<const cellwright_core::value::Array>>
      answered_arrays_;

  // A text is known by its characters, not its storage: a column whose
  // cells each hold their own copy of a few keys asks by those few. An
  // entry's view is of the text it holds.
  struct PieceKey {
    const void* range;
    std::string_view text;  // a text's characters, else empty
    std::uint64_t bits;     // a number's bits, else 0
    bool is_text;
    bool cut;
    friend bool operator==(const PieceKey&, const PieceKey&) = default;
  };
  struct PieceHash {
    std::size_t operator()(const PieceKey& k) const noexcept;
  };
  struct Piece {
    // Held: the range, so that no other array takes its address; the text,
    // which the key views.
    std::shared_ptr<const cellwright_core::value::Array> range;
    std::shared_ptr<const std::string> text;
    std::optional<std::string> piece;
  };
  // exact_first without its memo.
  std::optional<std::optional<std::size_t>> find_first(
      const std::shared_ptr<const cellwright_core::value::Array>& table, bool by_rows,
      const cellwright_core::value::Value& needle);
  static std::optional<PieceKey> piece_key(
      const std::shared_ptr<const cellwright_core::value::Array>& range,
      const cellwright_core::value::Value& criterion, bool cut);
  std::unordered_map<PieceKey, Piece, PieceHash> pieces_;

  // exact_first's answers by table and needle, kept the way pieces are.
  struct Found {
    std::shared_ptr<const cellwright_core::value::Array> table;
    std::shared_ptr<const std::string> text;
    std::optional<std::optional<std::size_t>> position;
  };
  std::unordered_map<PieceKey, Found, PieceHash> found_;

  // TEXT results of one date system by format code and the number's bits,
  // in one flat table: a pass looks a result up for every TEXT cell, and a
  // table of nodes behind a table of codes cost two hashes and a chain of
  // scattered reads each time. Codes are few and compared in turn.
  class TextTable {
   public:
    std::size_t size() const { return count_; }
    const cellwright_core::value::Value* find(std::uint64_t bits, std::string_view code) const;
    // Keeps `result` (a result kept already stays); the kept value, valid
    // until the next keep, or null when the table takes no more codes.
    // `fresh` learns whether it was new.
    const cellwright_core::value::Value* keep(std::uint64_t bits, std::string_view code,
                                              cellwright_core::value::Value result, bool& fresh);

   private:
    static constexpr std::size_t kMaxCodes = 64;
    struct Entry {
      std::uint64_t bits = 0;
      std::uint32_t code = 0;  // 0: free, else the code's place in codes_ plus one
      cellwright_core::value::Value value;
    };
    std::uint32_t code_of(std::string_view code) const;  // 0 when not kept
    std::size_t slot_of(std::uint64_t bits, std::uint32_t code) const;
    void grow();
    std::vector<std::string> codes_;
    std::vector<Entry> entries_;  // a power of two long, at most half full
    std::size_t count_ = 0;
  };

 public:
  // TEXT results of both date systems.
  class Texts {
   public:
    std::size_t size() const { return tables_[0].size() + tables_[1].size(); }
    void clear() { *this = Texts(); }

   private:
    friend class SharedWork;
    TextTable tables_[2];
  };

 private:
  Texts own_texts_;
  Texts* texts_ = &own_texts_;
  // Where threads share this one, its answers are kept in parts, each under
  // a lock of its own: eight threads asking one table under one lock slept
  // on it thousands of times a pass, and a lock that readers share is
  // written by every reader. A part is picked by the question's hash.
  static constexpr std::size_t kParts = 64;
  struct Part {
    std::mutex lock;
    std::unordered_map<std::string, cellwright_core::value::Value, QuestionHash, std::equal_to<>>
        answers;
    std::vector<std::shared_ptr<const cellwright_core::value::Array>> answered_arrays;
  };
  std::unique_ptr<Part[]> parts_;  // only where threads share this one
  Part& answer_part(std::string_view question);
  // TEXT results the threads of a pass share, found without a lock: an entry
  // is never changed once in the table, and a reader makes its cell's text a
  // copy of its own (cells of every thread holding one string would all
  // count on it). A full table takes no more; each thread then keeps the
  // rest in its own.
  class SharedTexts {
   public:
    SharedTexts();
    ~SharedTexts();
    SharedTexts(const SharedTexts&) = delete;
    SharedTexts& operator=(const SharedTexts&) = delete;
    const cellwright_core::value::Value* find(std::uint64_t bits, bool date1904,
                                              std::string_view code) const;
    // False when the table is full.
    bool keep(std::uint64_t bits, bool date1904, std::string_view code,
              const cellwright_core::value::Value& result);

   private:
    static constexpr std::size_t kSlots = 1 << 16;
    struct Entry {
      std::uint64_t bits;
      bool date1904;
      std::string code;
      cellwright_core::value::Value value;
    };
    static std::size_t start_of(std::uint64_t bits, bool date1904, std::string_view code);
    std::unique_ptr<std::atomic<const Entry*>[]> slots_;
    std::atomic<std::size_t> count_{0};
  };
  std::unique_ptr<SharedTexts> shared_texts_;  // only where threads share this one
  // This one's own TEXT results, without the backing's; keep_own_text gives
  // the kept value (null when full).
  const cellwright_core::value::Value* own_text(double x, std::string_view code,
                                                bool date1904) const;
  const cellwright_core::value::Value* keep_own_text(double x, std::string_view code, bool date1904,
                                                     cellwright_core::value::Value result);
};

}  // namespace cellwright_functions
