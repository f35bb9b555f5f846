// A helper stand-in on the add-in folder's socket, for the simulator's
// tests that play the helper themselves.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim_peer {

// A helper stand-in: every connection is served on its own thread; each
// request line gets the framed text `reply` gives ("listen" gets nothing:
// it is the push channel).
class Helper {
 public:
  Helper(const std::string& path, std::function<std::string(const std::string&)> reply)
      : path_(path), reply_(std::move(reply)) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(fd_, 8);
    accept_ = std::thread([this] {
      while (true) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        std::lock_guard<std::mutex> g(mu_);
        conns_.push_back(c);
        serving_.emplace_back([this, c] { serve(c); });
      }
    });
  }
  ~Helper() {
    ::shutdown(fd_, SHUT_RDWR);
    accept_.join();
    {
      std::lock_guard<std::mutex> g(mu_);
      for (int c : conns_) ::shutdown(c, SHUT_RDWR);
    }
    for (auto& t : serving_) t.join();
    for (int c : conns_) ::close(c);
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> g(mu_);
    return lines_;
  }

 private:
  void serve(int c) {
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
      if (line != "listen") {
        const std::string body = reply_(line);
        const std::string out = std::to_string(body.size()) + "\n" + body;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
      }
      line.clear();
    }
  }
  std::string path_;
  std::function<std::string(const std::string&)> reply_;
  int fd_ = -1;
  std::thread accept_;
  std::mutex mu_;
  std::vector<int> conns_;
  std::vector<std::thread> serving_;
  std::vector<std::string> lines_;
};

}  // namespace sim_peer
