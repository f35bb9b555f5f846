#include <iostream>
#include <string>
#include <vector>

#include "plv_pptx_mac_helper/cli.h"
#include "plv_pptx_mac_helper/platform/allocator.h"

int main(int argc, char** argv) {
  // Before any thread starts: the helper plans chart after chart and keeps
  // what a request freed for the next.
  plv_pptx_mac_helper::platform::keep_freed_memory();
  std::vector<std::string> args(argv + 1, argv + argc);
  return plv_pptx_mac_helper::run_main(std::move(args), std::cout, std::cerr);
}
