// An environment variable set (or unset, with a null value) for one scope,
// and put back as it was after it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace scoped_env {

struct Env {
  std::string name;
  std::optional<std::string> was;
  Env(std::string n, const char* value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) was = v;
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }
  Env(std::string n, const std::string& value) : Env(std::move(n), value.c_str()) {}
  ~Env() {
    if (was)
      ::setenv(name.c_str(), was->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;
};

}  // namespace scoped_env
