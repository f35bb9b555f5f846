// The test host's web view: what the library asked of it, and the two
// callbacks through which a test plays the page (its file requests and its
// messages).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace web_host {

struct Answer {
  long task = 0;
  int status = 0;
  std::string content_type, body;
};

struct Host {
  bool has_view = true;
  int creates = 0;
  std::vector<std::string> loads, scripts, opened;
  std::vector<Answer> answers;
  std::vector<std::vector<double>> shown;
  int hides = 0, drags = 0;
  bool visible = false;
  // What a script run with a completion gives back.
  std::optional<std::string> result, error;
  void (*serve)(long, const char*) = nullptr;
  void (*message)(const char*, const char*) = nullptr;
  // The frames the picker is placed by; none when empty.
  std::vector<double> window{100, 100, 1200, 800}, visible_frame{0, 0, 1440, 877};
};

inline Host& host() {
  static Host h;
  return h;
}

}  // namespace web_host
