// A pass's list of results, made and let go in pieces on the threads a share
// hands them to: every slot starts empty and holds what is put in it, every
// value is let go exactly once (a text held by every slot is released by all
// of them), and a share that fails part of the way leaves no piece unmade.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cellwright_calc/pass_host.h"
#include "cellwright_model/workbook.h"

namespace pass_results_test {

using cellwright_calc::SheetCell;
using cellwright_calc::recalc::PassFormula;
using cellwright_calc::recalc::PassHost;
using cellwright_calc::recalc::SlotIndex;
using cellwright_calc::recalc::SlotResults;
using cellwright_core::value::Value;
using cellwright_model::store::ShareOut;

constexpr std::size_t kPiece = SlotResults::kPiece;

// Hands each(i) out to four real threads, taking turns at the next i, and
// counts what it was asked for.
struct ThreadShare {
  std::vector<std::size_t> counts;  // each call's count, in order
  ShareOut share() {
    return [this](std::size_t count, const std::function<void(std::size_t)>& each) {
      counts.push_back(count);
      std::atomic<std::size_t> next{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
          for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) each(i);
        });
      }
      for (auto& t : threads) t.join();
    };
  }
};

std::size_t pieces_of(std::size_t n) { return (n + kPiece - 1) / kPiece; }

TEST(SlotResults, EverySlotIsMadeEmptyAndLetGoOnceThroughTheShare) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1,
                              2 * kPiece, 5 * kPiece + 3}) {
    SCOPED_TRACE(n);
    ThreadShare threads;
    const Value text = Value::text(std::string(40, 'x'));  // beyond any short-string room
    const auto held = text.text_ptr();
    {
      SlotResults results(n, threads.share());
      ASSERT_EQ(results.size(), n);
      for (std::size_t k = 0; k < n; ++k) {
        ASSERT_TRUE(results[k].is_empty()) << k;
        results[k] = k % 3 == 0 ? text : Value::number(static_cast<double>(k));
      }
      for (std::size_t k = 0; k < n; ++k) {
        if (k % 3 == 0) {
          ASSERT_TRUE(results[k].is_text()) << k;
        } else {
          ASSERT_EQ(results[k].as_number(), static_cast<double>(k)) << k;
        }
      }
      EXPECT_EQ(held.use_count(), static_cast<long>(2 + (n + 2) / 3));
    }
    // Every slot that held the text let it go.
    EXPECT_EQ(held.use_count(), 2);
    // A list of several pieces is made and let go on the threads, piece by
    // piece; a shorter one stays on the calling thread.
    if (pieces_of(n) >= 2) {
      EXPECT_EQ(threads.counts, (std::vector<std::size_t>{pieces_of(n), pieces_of(n)}));
    } else {
      EXPECT_TRUE(threads.counts.empty());
    }
  }
}

TEST(SlotResults, AShareThatFailsPartWayLeavesNoPieceUnmadeOrLetGoTwice) {
  // The share runs every other piece, then throws as if it could hand out no
  // more: the pieces it skipped are still made, and at the end let go.
  int calls = 0;
  const ShareOut failing = [&](std::size_t count, const std::function<void(std::size_t)>& each) {
    ++calls;
    for (std::size_t i = 0; i < count; i += 2) each(i);
    throw std::runtime_error("no thread to take it");
  };
  const Value text = Value::text(std::string(40, 'y'));
  const auto held = text.text_ptr();
  const std::size_t n = 4 * kPiece + 7;
  {
    SlotResults results(n, failing);
    for (std::size_t k = 0; k < n; ++k) {
      ASSERT_TRUE(results[k].is_empty()) << k;
      results[k] = text;
    }
    results.clear();
    for (std::size_t k = 0; k < n; ++k) ASSERT_TRUE(results[k].is_empty()) << k;
    EXPECT_EQ(held.use_count(), 2);
    for (std::size_t k = 0; k < n; ++k) results[k] = text;
  }
  EXPECT_EQ(calls, 3);  // made, emptied, let go
  EXPECT_EQ(held.use_count(), 2);
}

TEST(SlotResults, APassHostGivenAShareStartsEveryFormulaPendingAndKeepsWhatIsStaged) {
  const std::size_t n = 3 * kPiece + 11;
  std::vector<PassFormula> formulas(n);
  for (std::size_t k = 0; k < n; ++k) {
    formulas[k].cell =
        SheetCell{0, {static_cast<std::uint32_t>(k / 4), static_cast<std::uint32_t>(k % 4)}};
  }
  SlotIndex index;
  index.build(&formulas.front().cell, formulas.size(), sizeof(PassFormula));
  cellwright_model::workbook::Workbook wb;
  std::uint64_t random = 1;
  ThreadShare threads;
  const Value text = Value::text(std::string(40, 'z'));
  const auto held = text.text_ptr();
  {
    PassHost host(wb, formulas, index, random, 46000.0, threads.share());
    for (std::uint32_t k = 0; k < n; ++k) ASSERT_EQ(host.result(k), nullptr) << k;
    std::vector<std::uint32_t> slots;
    for (std::uint32_t k = 0; k < n; k += 2) {
      host.stage(k, text);
      slots.push_back(k);
    }
    host.finish_staged(slots.data(), slots.size());
    EXPECT_EQ(host.result_count(), slots.size());
    for (std::uint32_t k = 0; k < n; ++k) {
      const Value* v = host.result(k);
      if (k % 2 == 0) {
        ASSERT_NE(v, nullptr) << k;
        ASSERT_TRUE(*v == text) << k;
      } else {
        ASSERT_EQ(v, nullptr) << k;
      }
    }
    host.clear_results();
    EXPECT_EQ(host.result_count(), 0u);
    for (std::uint32_t k = 0; k < n; ++k) ASSERT_EQ(host.result(k), nullptr) << k;
    EXPECT_EQ(held.use_count(), 2);
  }
  EXPECT_EQ(held.use_count(), 2);
  // Made, emptied again and let go on the threads.
  EXPECT_EQ(threads.counts.size(), 3u);
}

}  // namespace pass_results_test
