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

enum Kind : int { kCriteria = 0, kLookupRows = 1, kLookupCols = 2 };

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
    case cellwright_core::value::Kind::Empty: return std::string("Z");
    case cellwright_core::value::Kind::Number:
      if (v.as_number() != v.as_number()) return std::nullopt;
      return number_bucket(v.as_number());
    case cellwright_core::value::Kind::Text: {
      auto key = cellwright_core::value::text_key(v.as_text());
      return chars_bucket(key.data(), key.size());
    }
    case cellwright_core::value::Kind::Bool: return std::string(v.as_bool() ? "B1" : "B0");
    case cellwright_core::value::Kind::Error: return std::string("E") + static_cast<char>(v.as_error().order_number());
    case cellwright_core::value::Kind::Array: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

struct SharedWork::Index {
  std::shared_ptr<const Array> array;
  int kind = kCriteria;
  // kCriteria: positions of the values an equality criterion can match.
  std::unordered_map<std::string, std::vector<std::uint32_t>> buckets;
  // Lookups: the key line and the first position of each key.
  std::shared_ptr<const std::vector<Value>> keys;
  std::unordered_map<std::string, std::uint32_t> first;
  bool complete = true;  // false when some key could not be bucketed
};

SharedWork::SharedWork() = default;
SharedWork::~SharedWork() = default;

SharedWork::Index& SharedWork::index_for(const std::shared_ptr<const Array>& a, int kind) {
  const void* id = static_cast<const char*>(static_cast<const void*>(a.get())) + kind;
  if (auto it = indexes_.find(id); it != indexes_.end() && it->second->array == a && it->second->kind == kind) {
    return *it->second;
  }
  if (indexes_.size() >= kMaxIndexes) indexes_.clear();
  auto idx = std::make_unique<Index>();
  idx->array = a;
  idx->kind = kind;
  if (kind == kCriteria) {
    const std::size_t n = a->data.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Value& v = a->data[i];
      const auto pos = static_cast<std::uint32_t>(i);
      // A nested array is matched by its first element; leave such ranges to the scan.
      if (v.is_array()) idx->complete = false;
      if (v.is_number()) {
        idx->buckets[number_bucket(v.as_number())].push_back(pos);
      } else if (v.is_text()) {
        idx->buckets[criteria_text_bucket(v.as_text())].push_back(pos);
        // A number criterion also matches text that reads as that number.
        if (auto num = cellwright_core::parse::parse_number_text_in(v.as_text(),
                                                                   cellwright_core::date::DateSystem::D1900)) {
          auto& b = idx->buckets[number_bucket(*num)];
          if (b.empty() || b.back() != pos) b.push_back(pos);
        }
      }
    }
  } else {
    const bool by_rows = kind == kLookupRows;
    const std::size_t n = by_rows ? a->rows : a->cols;
    auto keys = std::make_shared<std::vector<Value>>();
    keys->reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Value* v = by_rows ? a->get(i, 0) : a->get(0, i);
      keys->push_back(v ? *v : Value());
    }
    for (std::size_t i = 0; i < n; ++i) {
      auto b = lookup_bucket((*keys)[i]);
      if (!b) {
        idx->complete = false;
        continue;
      }
      idx->first.emplace(std::move(*b), static_cast<std::uint32_t>(i));
    }
    idx->keys = std::move(keys);
  }
  auto& slot = indexes_[id];
  slot = std::move(idx);
  return *slot;
}

std::optional<std::string> SharedWork::criteria_bucket(const std::shared_ptr<const Array>& range, const Criterion& c) {
  if (!range || range->data.size() < kMinElements || range->data.size() > 0xFFFFFFFFu) return std::nullopt;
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
  if (!index_for(range, kCriteria).complete) return std::nullopt;
  return bucket;
}

const Value* SharedWork::answer(std::string_view question) const {
  auto it = answers_.find(question);
  return it == answers_.end() ? nullptr : &it->second;
}

void SharedWork::remember(std::string question, Value answer, const std::vector<std::shared_ptr<const Array>>& arrays) {
  if (answers_.size() >= kMaxAnswers) return;
  for (const auto& a : arrays) answered_arrays_.emplace(a.get(), a);
  answers_.emplace(std::move(question), std::move(answer));
}

std::optional<std::vector<std::uint32_t>> SharedWork::criteria_matches(const std::shared_ptr<const Array>& range,
                                                                          const Criterion& c) {
  auto bucket = criteria_bucket(range, c);
  if (!bucket) return std::nullopt;
  const Index& idx = index_for(range, kCriteria);
  auto it = idx.buckets.find(*bucket);
  if (it == idx.buckets.end()) return std::vector<std::uint32_t>{};
  return it->second;
}

std::optional<std::optional<std::size_t>> SharedWork::exact_first(const std::shared_ptr<const Array>& table,
                                                                  bool by_rows, const Value& needle) {
  if (!table || table->data.size() < kMinElements || (by_rows ? table->rows : table->cols) > 0xFFFFFFFFu) {
    return std::nullopt;
  }
  if (needle.is_text() && criteria::has_wildcards(needle.as_text())) return std::nullopt;
  auto bucket = lookup_bucket(needle);
  if (!bucket) return std::nullopt;
  const Index& idx = index_for(table, by_rows ? kLookupRows : kLookupCols);
  if (!idx.complete) return std::nullopt;
  auto it = idx.first.find(*bucket);
  if (it == idx.first.end()) return std::optional<std::size_t>{};
  return std::optional<std::size_t>{it->second};
}

std::shared_ptr<const std::vector<Value>> SharedWork::keys(const std::shared_ptr<const Array>& table, bool by_rows) {
  if (!table || table->data.size() < kMinElements) return nullptr;
  return index_for(table, by_rows ? kLookupRows : kLookupCols).keys;
}

}  // namespace cellwright_functions
