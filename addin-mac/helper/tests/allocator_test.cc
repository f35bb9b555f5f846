// The process's allocator as the helper program sets it up: a large plan's
// block comes from the heap and stays there for the next request, and
// setting it up twice leaves allocation working as before.
#include "plv_pptx_mac_helper/platform/allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLV_TEST_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define PLV_TEST_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__GLIBC__) && !defined(PLV_TEST_OWN_ALLOCATOR)
#include <malloc.h>
#define PLV_TEST_GLIBC_HEAP 1
#endif

namespace allocator_test {

namespace pf = plv_pptx_mac_helper::platform;

// Blocks the compiler may not leave out.
void* volatile sink = nullptr;

char* filled(std::size_t size, char with) {
  char* block = static_cast<char*>(std::malloc(size));
  if (block) std::memset(block, with, size);
  sink = block;
  return block;
}

TEST(KeepFreedMemory, SetTwiceLeavesAllocationWorking) {
  const bool first = pf::keep_freed_memory();
  const bool second = pf::keep_freed_memory();
  EXPECT_EQ(first, second);

#ifdef PLV_TEST_GLIBC_HEAP
  EXPECT_TRUE(first);
  // As large as a 10,000-category stacked bar's scene: above the 32 MiB that
  // glibc's own threshold grows to, so only the settings keep it on the heap.
  constexpr std::size_t kScene = std::size_t{40} << 20;
  const struct mallinfo2 before = mallinfo2();
  char* scene = filled(kScene, 'a');
  ASSERT_NE(scene, nullptr);
  const struct mallinfo2 held = mallinfo2();
  EXPECT_EQ(held.hblks, before.hblks) << "the block was mapped on its own";
  EXPECT_GE(held.arena, kScene);
  std::free(scene);
  const struct mallinfo2 freed = mallinfo2();
  EXPECT_GE(freed.arena, kScene) << "the freed top went back to the system";
  // The next request's block takes the same memory instead of growing the heap.
  char* next = filled(kScene, 'b');
  ASSERT_NE(next, nullptr);
  EXPECT_LT(mallinfo2().arena, held.arena + kScene / 2);
  EXPECT_EQ(next[0], 'b');
  EXPECT_EQ(next[kScene - 1], 'b');
  std::free(next);

  // As large as a 20,000-category line's scene text: above the 64 MiB of a
  // helper thread's own heap, still from the main heap.
  // The heap's free top is taken up first, so the block has to grow the heap:
  // a block the top can hold is never mapped, whatever its size.
  {
    constexpr std::size_t kText = std::size_t{65} << 20;
    const std::size_t top = mallinfo2().keepcost;
    char* filler = top > 4096 ? filled(top - 4096, 'f') : nullptr;
    EXPECT_LT(mallinfo2().keepcost, kText);
    const std::size_t mapped = mallinfo2().hblks;
    char* text = filled(kText, 't');
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mapped) << "the block was mapped on its own";
    std::free(text);
    std::free(filler);
  }

  // A plan of tens of thousands of shapes frees more than one such block at
  // the end of a request. A free top below what is kept stays whole; one
  // beyond it is trimmed down to what is kept, not to nothing, so the next
  // request does not fault every page of it in again.
  constexpr std::size_t kPart = std::size_t{50} << 20;
  constexpr std::size_t kKept = std::size_t{128} << 20;
  for (const std::size_t parts : {std::size_t{2}, std::size_t{4}}) {
    std::vector<char*> blocks;
    for (std::size_t k = 0; k < parts; ++k) blocks.push_back(filled(kPart, 'p'));
    for (char* block : blocks) ASSERT_NE(block, nullptr);
    const std::size_t peak = mallinfo2().arena;
    EXPECT_GE(peak, parts * kPart);
    for (std::size_t k = parts; k-- > 0;) std::free(blocks[k]);
    const std::size_t after = mallinfo2().arena;
    EXPECT_GE(after, std::min(parts * kPart, kKept))
        << parts << " blocks freed: the heap was trimmed below what is kept";
    // What is kept is bounded: a trim leaves the pad and less than a page.
    EXPECT_LE(after + parts * kPart, peak + kKept + (std::size_t{1} << 20))
        << parts << " blocks freed: more than what is kept stayed";
  }
#endif

  // Small and very large blocks alike still allocate, hold what was written
  // and free.
  std::vector<std::string> words;
  for (int i = 0; i < 10000; ++i) words.push_back(std::to_string(i) + std::string(40, 'w'));
  EXPECT_EQ(words[9999], "9999" + std::string(40, 'w'));
  constexpr std::size_t kHuge = std::size_t{100} << 20;
  char* huge = filled(kHuge, 'h');
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge[kHuge / 2], 'h');
  EXPECT_EQ(huge[kHuge - 1], 'h');
  std::free(huge);
}

}  // namespace allocator_test
