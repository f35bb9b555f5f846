// How the helper's process keeps the memory it frees. The helper lives as
// long as PowerPoint and plans chart after chart; a large chart's plan holds
// blocks of tens of megabytes, which the C library would otherwise map afresh
// for each request and unmap when freed, so that every request pays the
// kernel for mapping and zeroing the same pages again.
#pragma once

namespace plv_pptx_mac_helper::platform {

// Sets the process's allocator up to keep blocks of a large plan on its heap
// and its freed top for the next request. Call it once at start-up, before
// the threads start; calling it again changes nothing. True when the
// allocator took the settings; false where there is nothing to set (another
// C library than glibc, or a sanitizer's allocator in its place).
bool keep_freed_memory();

}  // namespace plv_pptx_mac_helper::platform
