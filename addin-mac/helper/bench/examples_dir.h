// The checkout's examples/ folder for the benchmarks. The compiler cache is
// shared between checkouts, so a path compiled in (__FILE__) may name another
// checkout, one that no longer exists: the folder is found from the running
// program instead, which sits in a build folder inside the checkout.
#pragma once

#include <filesystem>
#include <system_error>

namespace plv_bench {

inline std::filesystem::path examples_dir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::path at : {fs::read_symlink("/proc/self/exe", ec).parent_path(), fs::current_path(ec)}) {
    for (; !at.empty() && at != at.root_path(); at = at.parent_path()) {
      if (fs::exists(at / "examples" / "clustered-bar-headcount.json", ec)) return at / "examples";
    }
  }
  return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "examples";
}

}  // namespace plv_bench
