// glibc maps every block at or above its mmap threshold on its own and
// unmaps it when freed; the threshold grows with the blocks freed, but no
// further than 32 MiB, and a 10,000-category stacked bar's scene alone is a
// 39 MB block. Freed memory at the top of the heap beyond the trim threshold
// is given back, and not only the part beyond it: a trim keeps no more than
// the top pad (128 KiB unless set), so a request whose free top passes the
// threshold leaves the next one to fault and zero all of it afresh. A
// 10,000-category chart's plan peaks at 110-160 MB and freed some 85 MB of
// top each time, which the next plan faulted back in, 21,000 pages a plan.
// So blocks below 128 MiB come from the heap (a 20,000-category line's scene
// text is a 65 MB block; a helper thread's own heap is 64 MiB, and larger
// blocks there are mapped in any case), and up to 128 MiB of free top is
// kept for the next request, in the main thread's heap and in each helper
// thread's: the threshold says when to trim, the pad how much a trim keeps.
// What the process holds then stays near the largest request's peak, which
// the document bounds keep small, and does not grow with the count of
// requests.
#include "plv_pptx_mac_helper/platform/allocator.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLV_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(hwaddress_sanitizer)
#define PLV_OWN_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && !defined(PLV_OWN_ALLOCATOR)
#include <malloc.h>
#endif

namespace plv_pptx_mac_helper::platform {

bool keep_freed_memory() {
#if defined(__GLIBC__) && !defined(PLV_OWN_ALLOCATOR)
  constexpr int kMapAbove = 128 << 20;
  constexpr int kKeepTop = 128 << 20;
  const bool mapped = mallopt(M_MMAP_THRESHOLD, kMapAbove) == 1;
  const bool trimmed = mallopt(M_TRIM_THRESHOLD, kKeepTop) == 1;
  const bool padded = mallopt(M_TOP_PAD, kKeepTop) == 1;
  return mapped && trimmed && padded;
#else
  // The sanitizers' allocators keep freed memory in quarantine their own way,
  // and other C libraries have no such settings.
  return false;
#endif
}

}  // namespace plv_pptx_mac_helper::platform
