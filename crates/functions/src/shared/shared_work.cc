#include "cellwright_functions/shared_work.h"

#include <cstring>
#include <string>

#include "cellwright_core/compare.h"
#include "cellwright_core/date_system.h"
#include "cellwright_core/parse.h"
#include "cellwright_functions/criteria.h"

namespace cellwright_functions {

using cellwright_core::value::Array;
using cellwright_core::value::Value;
using criteria::CmpOp;
using criteria::Criterion;
using criteria::CriterionOperand;

namespace {

// A criteria index reads text cells that hold dates in one date system.
enum Kind : int { kCriteria = 0, kLookupRows = 1, kLookupCols = 2, kCriteria1904 = 3 };

int criteria_kind(const Criterion& c) {
  return c.date_system() == cellwright_core::date::DateSystem::D1904 ? kCriteria1904 : kCriteria;
}

std::string number_bucket(double x) {
  const double k = cellwright_core::value::number_key(x);
  std::string out(1 + sizeof k, 'N');
  std::memcpy(out.data() + 1, &k, sizeof k);
  return out;
}

std::string chars_bucket(const char32_t* chars, std::size_t n) {
  std::string out(1 + n * sizeof(char32_t), 'T');
  if (n) std::memcpy(out.data() + 1, chars, n * sizeof(char32_t));
  return out;
}

std::string criteria_text_bucket(std::string_view text) {
  auto chars = criteria::lower_chars(text);
  return chars_bucket(chars.data(), chars.size());
}

// The bucket of a value under exact lookup equality (same kind, numbers with
// the 15-digit tolerance, texts ignoring case).
std::optional<std::string> lookup_bucket(const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty:
      return std::string("Z");
    case cellwright_core::value::Kind::Number:
      if (v.as_number() != v.as_number()) return std::nullopt;
      return number_bucket(v.as_number());
    case cellwright_core::value::Kind::Text: {
      auto key = cellwright_core::value::text_key(v.as_text());
      return chars_bucket(key.data(), key.size());
    }
    case cellwright_core::value::Kind::Bool:
      return std::string(v.as_bool() ? "B1" : "B0");
    case cellwright_core::value::Kind::Error:
      return std::string("E") + static_cast<char>(v.as_error().order_number());
    case cellwright_core::value::Kind::Array:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

struct SharedWork::Index {
  std::shared_ptr<const Array> array;
  int kind = kCriteria;
  std::once_flag built;  // set once build() has run
  // kCriteria: positions of the values an equality criterion can match.
  std::unordered_map<std::string, std::vector<std::uint32_t>> buckets;
  // Lookups: the key line and the first position of each key.
  std::shared_ptr<const std::vector<Value>> keys;
  std::unordered_map<std::string, std::uint32_t> first;
  bool complete = true;  // false when some key could not be bucketed

  void build();
};

void SharedWork::Index::build() {
  const Array& a = *array;
  if (kind == kCriteria || kind == kCriteria1904) {
    const auto sys = kind == kCriteria1904 ? cellwright_core::date::DateSystem::D1904
                                           : cellwright_core::date::DateSystem::D1900;
    // A column of keys holds the same few texts many times over: every
    // distinct text is bucketed once, whether its cells share one string or
    // each hold a copy (a column typed or computed cell by cell). The array
    // keeps the texts the keys view alive while the index is built.
    struct TextBuckets {
      std::vector<std::uint32_t>* text;
      std::vector<std::uint32_t>* number;  // null when the text reads as no number
    };
    std::unordered_map<std::string_view, TextBuckets> seen;
    const std::size_t n = a.data.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Value& v = a.data[i];
      const auto pos = static_cast<std::uint32_t>(i);
      // A nested array is matched by its first element; leave such ranges to the scan.
      if (v.is_array()) complete = false;
      if (v.is_number()) {
        buckets[number_bucket(v.as_number())].push_back(pos);
      } else if (v.is_text()) {
        auto [it, fresh] = seen.try_emplace(v.as_text(), TextBuckets{nullptr, nullptr});
        if (fresh) {
          it->second.text = &buckets[criteria_text_bucket(v.as_text())];
          // A number criterion also matches text that reads as that number.
          if (auto num = cellwright_core::parse::parse_number_text_in(v.as_text(), sys))
            it->second.number = &buckets[number_bucket(*num)];
        }
        it->second.text->push_back(pos);
        if (auto* b = it->second.number; b != nullptr && (b->empty() || b->back() != pos))
          b->push_back(pos);
      }
    }
    return;
  }
  const bool by_rows = kind == kLookupRows;
  const std::size_t n = by_rows ? a.rows : a.cols;
  auto line = std::make_shared<std::vector<Value>>();
  line->reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Value* v = by_rows ? a.get(i, 0) : a.get(0, i);
    line->push_back(v ? *v : Value());
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto b = lookup_bucket((*line)[i]);
    if (!b) {
      complete = false;
      continue;
    }
    first.emplace(std::move(*b), static_cast<std::uint32_t>(i));
  }
  keys = std::move(line);
}

SharedWork::SharedWork() = default;
SharedWork::SharedWork(SharedWork* backing) : backing_(backing) {}
SharedWork::SharedWork(ForThreads)
    : parts_(std::make_unique<Part[]>(kParts)), shared_texts_(std::make_unique<SharedTexts>()) {}

SharedWork::Part& SharedWork::answer_part(std::string_view question) {
  return parts_[std::hash<std::string_view>{}(question) % kParts];
}

SharedWork::~SharedWork() = default;

std::shared_ptr<SharedWork::Index> SharedWork::index_for(const std::shared_ptr<const Array>& a,
                                                         int kind) {
  const void* id = static_cast<const char*>(static_cast<const void*>(a.get())) + kind;
  const auto found = [&]() -> std::shared_ptr<Index> {
    auto it = indexes_.find(id);
    if (it != indexes_.end() && it->second->array == a && it->second->kind == kind)
      return it->second;
    return nullptr;
  };
  if (backing_ != nullptr) {
    // One thread's own list: the shared one is asked only for an index this
    // thread has not used yet.
    if (auto idx = found()) return idx;
    auto idx = backing_->index_for(a, kind);
    if (indexes_.size() >= kMaxIndexes) indexes_.clear();
    indexes_[id] = idx;
    return idx;
  }
  std::shared_ptr<Index> idx;
  {
    std::lock_guard<std::mutex> g(indexes_lock_);
    idx = found();
    if (!idx) {
      if (indexes_.size() >= kMaxIndexes) indexes_.clear();
      idx = std::make_shared<Index>();
      idx->array = a;
      idx->kind = kind;
      indexes_[id] = idx;
    }
  }
  // Built outside the list's lock, so that other indexes are found meanwhile.
  std::call_once(idx->built, [&idx] { idx->build(); });
  return idx;
}

std::optional<std::string> SharedWork::criteria_bucket(const std::shared_ptr<const Array>& range,
                                                       const Criterion& c) {
  if (!range || range->data.size() < kMinElements || range->data.size() > 0xFFFFFFFFu)
    return std::nullopt;
  if (c.empty_text || c.op != CmpOp::Eq) return std::nullopt;
  std::string bucket;
  switch (c.operand.kind) {
    case CriterionOperand::Kind::Number:
      if (c.operand.number != c.operand.number) return std::nullopt;
      bucket = number_bucket(c.operand.number);
      break;
    case CriterionOperand::Kind::Text:
      if (criteria::has_wildcards(c.operand.text)) return std::nullopt;
      bucket = criteria_text_bucket(c.operand.text);
      break;
    default:
      return std::nullopt;
  }
  if (!index_for(range, criteria_kind(c))->complete) return std::nullopt;
  return bucket;
}

const Value* SharedWork::answer(std::string_view question) {
  if (backing_ != nullptr) {
    // Answers found in the shared work are kept here too, for the many
    // cells of this thread that ask the same question.
    if (auto it = answers_.find(question); it != answers_.end()) return &it->second;
    const Value* shared = backing_->answer(question);
    if (shared == nullptr || answers_.size() >= kMaxAnswers) return shared;
    return &answers_.emplace(std::string(question), *shared).first->second;
  }
  if (parts_) {
    // An answer once kept is never moved or changed: it is read after the
    // lock is let go.
    Part& part = answer_part(question);
    std::lock_guard<std::mutex> g(part.lock);
    auto it = part.answers.find(question);
    return it == part.answers.end() ? nullptr : &it->second;
  }
  auto it = answers_.find(question);
  return it == answers_.end() ? nullptr : &it->second;
}

void SharedWork::remember(std::string question, Value answer,
                          const std::vector<std::shared_ptr<const Array>>& arrays) {
  // A thread's answer is everyone's; this thread finds it in the shared
  // work the next time it asks.
  if (backing_ != nullptr) {
    backing_->remember(std::move(question), std::move(answer), arrays);
    return;
  }
  if (parts_) {
    Part& part = answer_part(question);
    std::lock_guard<std::mutex> g(part.lock);
    if (part.answers.size() >= kMaxAnswers / kParts) return;
    if (part.answers.emplace(std::move(question), std::move(answer)).second)
      part.answered_arrays.insert(part.answered_arrays.end(), arrays.begin(), arrays.end());
    return;
  }
  if (answers_.size() >= kMaxAnswers) return;
  for (const auto& a : arrays) answered_arrays_.emplace(a.get(), a);
  answers_.emplace(std::move(question), std::move(answer));
}

std::optional<std::vector<std::uint32_t>> SharedWork::criteria_matches(
    const std::shared_ptr<const Array>& range, const Criterion& c) {
  auto bucket = criteria_bucket(range, c);
  if (!bucket) return std::nullopt;
  const auto idx = index_for(range, criteria_kind(c));
  auto it = idx->buckets.find(*bucket);
  if (it == idx->buckets.end()) return std::vector<std::uint32_t>{};
  return it->second;
}

std::optional<std::optional<std::size_t>> SharedWork::exact_first(
    const std::shared_ptr<const Array>& table, bool by_rows, const Value& needle) {
  // Thousands of cells look up the same few keys: a key's answer is found
  // once per table and kept by the key's characters or number bits.
  const auto key = piece_key(table, needle, by_rows);
  if (key) {
    if (auto it = found_.find(*key); it != found_.end()) return it->second.position;
  }
  auto position = find_first(table, by_rows, needle);
  if (key && found_.size() < kMaxAnswers)
    found_.try_emplace(*key,
                       Found{table, needle.is_text() ? needle.text_ptr() : nullptr, position});
  return position;
}

std::optional<std::optional<std::size_t>> SharedWork::find_first(
    const std::shared_ptr<const Array>& table, bool by_rows, const Value& needle) {
  if (!table || table->data.size() < kMinElements ||
      (by_rows ? table->rows : table->cols) > 0xFFFFFFFFu) {
    return std::nullopt;
  }
  if (needle.is_text() && criteria::has_wildcards(needle.as_text())) return std::nullopt;
  auto bucket = lookup_bucket(needle);
  if (!bucket) return std::nullopt;
  const auto idx = index_for(table, by_rows ? kLookupRows : kLookupCols);
  if (!idx->complete) return std::nullopt;
  auto it = idx->first.find(*bucket);
  if (it == idx->first.end()) return std::optional<std::size_t>{};
  return std::optional<std::size_t>{it->second};
}

namespace {

std::uint64_t bits_of(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// A table position for a number's bits and a salt (its format code, its
// date system). Whole numbers (days) differ only in their high bits: they
// are mixed down.
std::size_t spread(std::uint64_t bits, std::uint64_t salt) {
  const std::uint64_t h = (bits ^ (bits >> 29) ^ salt) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

}  // namespace

std::uint32_t SharedWork::TextTable::code_of(std::string_view code) const {
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    if (codes_[i] == code) return static_cast<std::uint32_t>(i + 1);
  }
  return 0;
}

std::size_t SharedWork::TextTable::slot_of(std::uint64_t bits, std::uint32_t code) const {
  const std::size_t mask = entries_.size() - 1;
  std::size_t i = spread(bits, std::uint64_t{code} << 7) & mask;
  while (entries_[i].code != 0 && (entries_[i].bits != bits || entries_[i].code != code))
    i = (i + 1) & mask;
  return i;
}

void SharedWork::TextTable::grow() {
  std::vector<Entry> old = std::exchange(entries_, std::vector<Entry>(
                                                       entries_.empty() ? 1024 : entries_.size() * 2));
  for (Entry& e : old) {
    if (e.code != 0) entries_[slot_of(e.bits, e.code)] = std::move(e);
  }
}

const Value* SharedWork::TextTable::find(std::uint64_t bits, std::string_view code) const {
  if (count_ == 0) return nullptr;
  const std::uint32_t c = code_of(code);
  if (c == 0) return nullptr;
  const Entry& e = entries_[slot_of(bits, c)];
  return e.code == 0 ? nullptr : &e.value;
}

const Value* SharedWork::TextTable::keep(std::uint64_t bits, std::string_view code, Value result,
                                         bool& fresh) {
  fresh = false;
  std::uint32_t c = code_of(code);
  if (c == 0) {
    if (codes_.size() >= kMaxCodes) return nullptr;
    codes_.emplace_back(code);
    c = static_cast<std::uint32_t>(codes_.size());
  }
  if ((count_ + 1) * 2 > entries_.size()) grow();
  Entry& e = entries_[slot_of(bits, c)];
  if (e.code == 0) {
    e.bits = bits;
    e.code = c;
    e.value = std::move(result);
    ++count_;
    fresh = true;
  }
  return &e.value;
}

const Value* SharedWork::own_text(double x, std::string_view code, bool date1904) const {
  return texts_->tables_[date1904 ? 1 : 0].find(bits_of(x), code);
}

const Value* SharedWork::keep_own_text(double x, std::string_view code, bool date1904,
                                       Value result) {
  if (texts_->size() >= kMaxAnswers) return nullptr;
  bool fresh = false;
  return texts_->tables_[date1904 ? 1 : 0].keep(bits_of(x), code, std::move(result), fresh);
}

SharedWork::SharedTexts::SharedTexts() : slots_(new std::atomic<const Entry*>[kSlots]()) {}

SharedWork::SharedTexts::~SharedTexts() {
  for (std::size_t i = 0; i < kSlots; ++i) delete slots_[i].load(std::memory_order_relaxed);
}

std::size_t SharedWork::SharedTexts::start_of(std::uint64_t bits, bool date1904,
                                              std::string_view code) {
  std::uint64_t salt = 0xcbf29ce484222325ULL ^ (date1904 ? 1 : 0);
  for (char c : code) salt = (salt ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return spread(bits, salt) & (kSlots - 1);
}

const Value* SharedWork::SharedTexts::find(std::uint64_t bits, bool date1904,
                                           std::string_view code) const {
  for (std::size_t i = start_of(bits, date1904, code);; i = (i + 1) & (kSlots - 1)) {
    const Entry* e = slots_[i].load(std::memory_order_acquire);
    if (e == nullptr) return nullptr;
    if (e->bits == bits && e->date1904 == date1904 && e->code == code) return &e->value;
  }
}

bool SharedWork::SharedTexts::keep(std::uint64_t bits, bool date1904, std::string_view code,
                                   const Value& result) {
  // At most half full, so that every search meets a free slot soon.
  if (count_.load(std::memory_order_relaxed) >= kSlots / 2) return false;
  auto entry = std::make_unique<Entry>(Entry{bits, date1904, std::string(code), result});
  for (std::size_t i = start_of(bits, date1904, code);; i = (i + 1) & (kSlots - 1)) {
    const Entry* seen = slots_[i].load(std::memory_order_acquire);
    if (seen == nullptr) {
      if (slots_[i].compare_exchange_strong(seen, entry.get(), std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
        entry.release();
        count_.fetch_add(1, std::memory_order_relaxed);
        return true;
      }
      // Another thread took the slot first: `seen` is what it put there.
    }
    if (seen->bits == bits && seen->date1904 == date1904 && seen->code == code) return true;
  }
}

std::optional<Value> SharedWork::text_result(double x, std::string_view code, bool date1904) {
  if (const Value* own = own_text(x, code, date1904)) return *own;
  if (backing_ == nullptr || !backing_->shared_texts_) return std::nullopt;
  // Formatted by another thread of the pass: kept here too, for the many
  // cells of this thread that format the same number, in a copy of its own.
  const Value* found = backing_->shared_texts_->find(bits_of(x), date1904, code);
  if (found == nullptr) return std::nullopt;
  Value mine = found->is_text() ? Value::text(std::string(found->as_text())) : *found;
  keep_own_text(x, code, date1904, mine);
  return mine;
}

void SharedWork::keep_text_result(double x, std::string_view code, bool date1904, Value result) {
  if (backing_ != nullptr && backing_->shared_texts_)
    backing_->shared_texts_->keep(bits_of(x), date1904, code, result);
  keep_own_text(x, code, date1904, std::move(result));
}

std::size_t SharedWork::PieceHash::operator()(const PieceKey& k) const noexcept {
  std::size_t h = std::hash<const void*>{}(k.range);
  h = h * 31 + (k.is_text ? std::hash<std::string_view>{}(k.text) : 0);
  h = h * 31 + std::hash<std::uint64_t>{}(k.bits);
  return h * 2 + (k.cut ? 1 : 0);
}

std::optional<SharedWork::PieceKey> SharedWork::piece_key(const std::shared_ptr<const Array>& range,
                                                          const Value& criterion, bool cut) {
  if (!range) return std::nullopt;
  if (criterion.is_text()) return PieceKey{range.get(), criterion.as_text(), 0, true, cut};
  if (criterion.is_number()) {
    const double x = criterion.as_number();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return PieceKey{range.get(), {}, bits, false, cut};
  }
  return std::nullopt;
}

const std::optional<std::string>* SharedWork::find_piece(const std::shared_ptr<const Array>& range,
                                                         const Value& criterion, bool cut) {
  const auto key = piece_key(range, criterion, cut);
  if (!key) return nullptr;
  auto it = pieces_.find(*key);
  return it == pieces_.end() ? nullptr : &it->second.piece;
}

void SharedWork::keep_piece(const std::shared_ptr<const Array>& range, const Value& criterion,
                            bool cut, std::optional<std::string> piece) {
  const auto key = piece_key(range, criterion, cut);
  if (!key || pieces_.size() >= kMaxAnswers) return;
  pieces_.try_emplace(
      *key, Piece{range, criterion.is_text() ? criterion.text_ptr() : nullptr, std::move(piece)});
}

std::shared_ptr<const std::vector<Value>> SharedWork::keys(
    const std::shared_ptr<const Array>& table, bool by_rows) {
  if (!table || table->data.size() < kMinElements) return nullptr;
  return index_for(table, by_rows ? kLookupRows : kLookupCols)->keys;
}

}  // namespace cellwright_functions
