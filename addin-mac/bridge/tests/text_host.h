// The test host's prompt panel: what the library showed, and the answer
// callback through which a test plays the user's OK, Cancel or close box.
#pragma once

#include <string>
#include <vector>

namespace text_host {

struct Shown {
  long id = 0;
  std::string title, prompt, text;
  std::vector<double> frame, label, field, ok, cancel;
};

struct Host {
  bool has_prompts = true;
  std::vector<Shown> shown;
  std::vector<long> closed;
  void (*answer)(long, int, const char*) = nullptr;
};

inline Host& host() {
  static Host h;
  return h;
}

}  // namespace text_host
