// The test program's script runner: it records each handler call and
// answers what a test set, running nothing.
#pragma once

#include <string>
#include <vector>

namespace scripts_test {

struct HostCall {
  std::string path, handler, argument;
};
inline std::vector<HostCall>& host_calls() {
  static std::vector<HostCall> c;
  return c;
}
inline std::string& host_answer() {
  static std::string a;
  return a;
}
inline int& host_code() {
  static int c = 0;
  return c;
}

}  // namespace scripts_test
