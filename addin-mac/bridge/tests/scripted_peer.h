// A scripted helper on the real socket path: answers each request line as a
// test says and records the lines it got.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"

namespace scripted_peer {

// Answers each request line with what `reply` returns (raw bytes, framing
// included) and records the lines it got.
class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::function<std::string(const std::string&)> reply)
      : reply_(std::move(reply)) {
    bridge_env::home();
    bridge_env::put("no-start", "");
    path_ = plvmac::socket_path();
    ::unlink(path_.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path_.c_str());
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(fd_, 4);
    thread_ = std::thread([this] { run(); });
  }
  ~ScriptedPeer() {
    stop_ = true;
    plvmac::close_request_socket();
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
    ::unlink(path_.c_str());
    bridge_env::remove("no-start");
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> g(mu_);
    return lines_;
  }

 private:
  void run() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string line;
      char ch;
      while (::recv(c, &ch, 1, 0) == 1) {
        if (ch != '\n') {
          line += ch;
          continue;
        }
        {
          std::lock_guard<std::mutex> g(mu_);
          lines_.push_back(line);
        }
        // A push listener is let go at once: this peer pushes nothing and
        // must not wait on that connection while requests queue up.
        if (line == "listen") break;
        std::string out = reply_(line);
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        line.clear();
      }
      ::close(c);
    }
  }
  std::function<std::string(const std::string&)> reply_;
  std::string path_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::string> lines_;
};

inline std::string framed(const std::string& body) {
  return std::to_string(body.size()) + "\n" + body;
}

}  // namespace scripted_peer
