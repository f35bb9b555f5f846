// Runs a tool as a child process without a shell: the program path and its
// arguments exactly as given, a text on its standard input, and its standard
// output and error collected up to a bound, within a time limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::child {

struct Limits {
  std::size_t max_output = 8u << 20;  // bytes kept of each stream; the rest is read and dropped
  std::chrono::milliseconds deadline{30000};
  // Ends the child as soon as a stream overflows, rather than reading on.
  bool stop_on_overflow = false;
  // The folder the child starts in; empty: the helper's own.
  std::string working_directory;
};

struct Ended {
  int status = 0;          // the exit status; 128 + signal when killed
  bool timed_out = false;  // the deadline passed and the child was killed
  bool truncated = false;  // a stream gave more than max_output
  std::string out, err;
};

// Writes to a pipe; a reader that left gives EPIPE rather than ending the process (the
// signal is held back for the calling thread and a pending one taken).
long write_quietly(int fd, const char* data, std::size_t size);

// The path to run one of the system's command-line tools by, given where
// macOS keeps it ("/usr/bin/osascript", "/bin/launchctl" …): that path, or,
// in builds that run against stand-ins, the tool's name in the folder
// PLV_TEST_TOOLS names (an absolute path) when it is set.
std::string tool(std::string_view system_path);

// "could not run {program}: {error}" style failures are the caller's: the
// error here is the platform's text.
plv_base::Result<Ended, std::string> run(const std::string& program,
                                         const std::vector<std::string>& args,
                                         const std::string& input, const Limits& limits = {});

}  // namespace plv_pptx_mac_helper::child
