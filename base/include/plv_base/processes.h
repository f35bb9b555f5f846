// The system's process table as Linux shows it in /proc: files read with plain calls
// (a process may end while it is read, and a stream would throw on that read error), a
// process's start time, and the newest process of this user that a caller picks out.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace plv_base::processes {

// At most `limit` bytes of a file of /proc; empty when it cannot be read.
std::string read_text(const std::string& path, std::size_t limit = 65536);

// Field 22 of /proc/<pid>/stat: the start time in clock ticks since boot; 0 when the
// process is gone. The command name in field 2 may hold blanks and parentheses, so the
// fields are counted after its last ')'.
unsigned long long start_ticks(const std::string& pid);

// The process of this user started last among those `wanted` takes (given the process
// id as decimal text); 0 when there is none.
int newest_own(const std::function<bool(const std::string& pid)>& wanted);

}  // namespace plv_base::processes
