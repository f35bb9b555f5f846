#include <iostream>
#include <string>
#include <vector>

#include "plv_pptx_mac_helper/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return plv_pptx_mac_helper::run_main(std::move(args), std::cout, std::cerr);
}
