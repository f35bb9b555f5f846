// How many cores this process may use, for sizing its helper threads.
#pragma once

#include <cstddef>

namespace plv_base {

// The cores the calling thread's affinity allows (taskset, a container's
// cpuset), which the machine's count ignores; the machine's count where the
// affinity cannot be read, and 1 at the least.
std::size_t usable_cores();

}  // namespace plv_base
