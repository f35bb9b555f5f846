// Test doubles shared by the library's tests: a recording add-in, a scripted
// helper on a real Unix socket and a scratch home folder.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plv_pptx_mac_mcp/bridge.h"
#include "plv_pptx_mac_mcp/wire.h"

namespace plv_test {

using plv_json::Value;

inline Value J(std::string_view text) { return plv_json::parse_or(text); }

// Records every call and answers from a queue (or with {"ok": true}).
class RecordingAddin : public plv_pptx_mac_mcp::bridge::Addin {
 public:
  struct Call {
    std::string op;
    Value args;
  };
  std::vector<Call> calls;
  std::deque<plv_pptx_mac_mcp::bridge::Result<Value>> answers;
  std::function<plv_pptx_mac_mcp::bridge::Result<Value>(std::string_view, const Value&)> by_op;

  plv_pptx_mac_mcp::bridge::Result<Value> call(std::string_view op, const Value& args) override {
    calls.push_back({std::string(op), args});
    if (by_op) return by_op(op, args);
    if (answers.empty()) return J(R"({"ok":true})");
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

// A folder under /tmp that is removed with the object; short, so the socket
// path under it fits a socket address.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/plvm-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// A helper stand-in listening on a Unix socket. For each connection it reads
// one request line and sends what the script returns, in pieces with pauses
// when asked (a trickle).
class FakeHelper {
 public:
  struct Reply {
    std::string bytes;
    std::size_t piece = 0;  // 0: all at once
    std::chrono::milliseconds pause{0};
  };
  using Script = std::function<Reply(const std::string& request_line)>;

  FakeHelper(const std::string& socket_path, Script script) : script_(std::move(script)) {
    std::filesystem::create_directories(std::filesystem::path(socket_path).parent_path());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
    ::unlink(socket_path.c_str());
    ok_ =
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 8) == 0;
    thread_ = std::thread([this] { loop(); });
  }
  ~FakeHelper() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  bool ok() const { return ok_; }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> l(lock_);
    return requests_;
  }

  // A frame: the length line and the body.
  static std::string frame(const std::string& body) {
    return std::to_string(body.size()) + "\n" + body;
  }

 private:
  void loop() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string line;
      char ch;
      while (::recv(c, &ch, 1, 0) == 1 && ch != '\n') line += ch;
      {
        std::lock_guard<std::mutex> l(lock_);
        requests_.push_back(line);
      }
      Reply r = script_(line);
      std::size_t piece = r.piece ? r.piece : r.bytes.size();
      for (std::size_t off = 0; off < r.bytes.size() && !stop_; off += piece) {
        if (::send(c, r.bytes.data() + off, std::min(piece, r.bytes.size() - off), MSG_NOSIGNAL) <
            0)
          break;
        if (r.pause.count()) std::this_thread::sleep_for(r.pause);
      }
      ::close(c);
    }
  }

  Script script_;
  int fd_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> requests_;
};

}  // namespace plv_test
