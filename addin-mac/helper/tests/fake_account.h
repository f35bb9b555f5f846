// A stand-in for the product's account web service on the loopback
// interface, for tests that sign in with the real curl tool. It serves the
// sign-in (checking the S256 proof and the client headers), token checks and
// revocation, boot settings and template spaces; records every request; and
// can be told to answer a path with a fixed status, or with a hostile body.
#pragma once

#include <httplib.h>
#include <openssl/sha.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/auth.h"

namespace fake_account {

// The stand-in service listens on the loopback interface, which only test
// builds take for an account service (a release build refuses it by
// design). A case that needs it skips elsewhere, and its suite's name ends
// in "OnLoopback" so that CTest shows the suite as skipped with this reason.
inline constexpr const char* kNeedsLoopback =
    "needs the loopback account service, which only test builds accept";

struct Seen {
  std::string method, path, body;
  std::multimap<std::string, std::string> headers;
  bool headers_ok = false;  // the four client headers were all present and right
};

class Service {
 public:
  // Extra behaviour of a path: a fixed status and body, or a stall.
  struct Script {
    int status = 200;
    std::string body;
    bool stall = false;    // answers after 30 s
    int delay_ms = 0;      // answers after this long
    bool endless = false;  // a body that never ends
  };

  Service() {
    install(server_);
    install(server6_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    threads_.emplace_back([this] { server_.listen_after_bind(); });
    const bool six = server6_.bind_to_port("::1", port_);
    if (six) threads_.emplace_back([this] { server6_.listen_after_bind(); });
    // A server stopped before its thread has begun listening ignores the stop
    // and listens for ever, so the destructor would wait on it: start only
    // once both listen.
    for (int i = 0; i < 2000 && !(server_.is_running() && (!six || server6_.is_running())); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Service() {
    stopping_ = true;
    server_.stop();
    server6_.stop();
    for (auto& t : threads_) t.join();
  }

  int port() const { return port_; }
  std::string base() const { return "http://localhost:" + std::to_string(port_); }

  // Sign-ins are approved only when the browser visits /authorize; with
  // `auto_approve` the first exchange already succeeds.
  void set_user(std::string token, std::string name, std::string email) {
    std::lock_guard<std::mutex> l(lock_);
    token_ = std::move(token);
    name_ = std::move(name);
    email_ = std::move(email);
  }
  void set_token_status(int status) { token_status_ = status; }  // validate-token
  void set_revoke_status(int status) { revoke_status_ = status; }
  void set_boot(plv_json::Value boot) {
    std::lock_guard<std::mutex> l(lock_);
    boot_ = std::move(boot);
  }
  void set_spaces(plv_json::Value spaces) {
    std::lock_guard<std::mutex> l(lock_);
    spaces_ = std::move(spaces);
  }
  void script(const std::string& method_path, Script s) {
    std::lock_guard<std::mutex> l(lock_);
    scripts_[method_path] = std::move(s);
  }
  void script_delay(const std::string& method_path, int ms) {
    Script s;
    s.delay_ms = ms;
    script(method_path, s);
  }
  void script_endless(const std::string& method_path) {
    Script s;
    s.endless = true;
    script(method_path, s);
  }
  void unscript(const std::string& method_path) {
    std::lock_guard<std::mutex> l(lock_);
    scripts_.erase(method_path);
  }
  void set_auto_approve(bool on) { auto_approve_ = on; }
  void set_expires_in(int s) { expires_in_ = s; }

  // The logger records a request just after its answer is written, so a client
  // can hold the answer before the record exists: wait, briefly, for every
  // request that has started to be recorded.
  std::vector<Seen> seen() const {
    for (int i = 0; i < 400; ++i) {
      {
        std::lock_guard<std::mutex> l(lock_);
        if (seen_.size() >= started_.load()) return seen_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> l(lock_);
    return seen_;
  }
  std::size_t count(const std::string& method, const std::string& path) const {
    std::size_t n = 0;
    for (const auto& s : seen()) n += s.method == method && s.path == path;
    return n;
  }
  bool cancelled() const { return cancelled_; }
  std::set<std::string> revoked() const {
    std::lock_guard<std::mutex> l(lock_);
    return revoked_;
  }
  bool proof_failed() const { return proof_failed_; }

 private:
  static std::string b64url_sha(const std::string& s) {
    std::vector<std::uint8_t> d(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d.data());
    return plv_pptx_ui::auth::base64url(d);
  }

  void record(const httplib::Request& req) {
    Seen s{req.method, req.path, req.body, {}, false};
    for (const auto& [k, v] : req.headers) s.headers.emplace(k, v);
    s.headers_ok = req.get_header_value("Accept") == "application/json" &&
                   req.get_header_value("Content-Type") == "application/json" &&
                   req.get_header_value("X-Plotvane-Brand") == "plotvane" &&
                   req.get_header_value("X-Plotvane-Client") == "pptx-native";
    std::lock_guard<std::mutex> l(lock_);
    seen_.push_back(std::move(s));
  }

  bool bearer_ok(const httplib::Request& req) {
    std::lock_guard<std::mutex> l(lock_);
    return req.get_header_value("Authorization") == "Bearer " + token_;
  }

  // A scripted answer, when the path has one.
  bool scripted(const httplib::Request& req, httplib::Response& res) {
    Script s;
    {
      std::lock_guard<std::mutex> l(lock_);
      auto it = scripts_.find(req.method + " " + req.path);
      if (it == scripts_.end()) return false;
      s = it->second;
    }
    if (s.stall) {
      for (int i = 0; i < 300 && !stopping_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (s.delay_ms > 0 && !s.stall) {
      std::this_thread::sleep_for(std::chrono::milliseconds(s.delay_ms));
      return false;  // then the route answers as usual
    }
    if (s.endless) {
      res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
        static const std::string chunk(65536, 'x');
        if (stopping_) return false;
        return sink.write(chunk.data(), chunk.size());
      });
      return true;
    }
    res.status = s.status;
    res.set_content(s.body, "application/json");
    return true;
  }

  void install(httplib::Server& srv) {
    // Recorded once answered: only then has the body been read.
    srv.set_logger([this](const httplib::Request& req, const httplib::Response&) { record(req); });
    srv.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      ++started_;
      return scripted(req, res) ? httplib::Server::HandlerResponse::Handled
                                : httplib::Server::HandlerResponse::Unhandled;
    });
    srv.Post("/api/pptx/auth/start", [this](const httplib::Request& req, httplib::Response& res) {
      const auto body = plv_json::parse_or(req.body);
      const auto* challenge = plv_json::find(body, "code_challenge");
      std::lock_guard<std::mutex> l(lock_);
      challenge_ = challenge && challenge->is_string() ? challenge->get<std::string>() : "";
      approved_ = auto_approve_;
      const std::string tx = "tx-" + std::to_string(++transactions_);
      tx_ = tx;
      res.status = 201;
      plv_json::Value answer = plv_json::Value::object(
          {{"auth_url", "https://localhost:" + std::to_string(port_) + "/authorize?tx=" + tx},
           {"expires_in", expires_in_.load()},
           {"transaction_id", tx},
           {"user_code", "WXYZ-2345"}});
      res.set_content(plv_json::dump(answer), "application/json");
    });
    srv.Get("/authorize", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(lock_);
      if (req.get_param_value("tx") == tx_) approved_ = true;
      res.set_content("approved", "text/plain");
    });
    srv.Post(
        "/api/pptx/auth/exchange", [this](const httplib::Request& req, httplib::Response& res) {
          const auto body = plv_json::parse_or(req.body);
          const auto* verifier = plv_json::find(body, "code_verifier");
          const auto* tx = plv_json::find(body, "transaction_id");
          std::lock_guard<std::mutex> l(lock_);
          if (!tx || !tx->is_string() || tx->get<std::string>() != tx_ || cancelled_tx_ == tx_) {
            res.status = 400;
            res.set_content(R"({"message":"invalid_transaction"})", "application/json");
            return;
          }
          if (!verifier || !verifier->is_string() ||
              b64url_sha(verifier->get<std::string>()) != challenge_) {
            proof_failed_ = true;
            res.status = 400;
            res.set_content(R"({"message":"bad_proof"})", "application/json");
            return;
          }
          if (!approved_) {
            res.status = 202;
            res.set_content("{}", "application/json");
            return;
          }
          res.status = 200;
          res.set_content(
              plv_json::dump(plv_json::Value::object(
                  {{"token", token_},
                   {"user", plv_json::Value::object({{"email", email_}, {"name", name_}})}})),
              "application/json");
        });
    srv.Post("/api/pptx/auth/cancel", [this](const httplib::Request& req, httplib::Response& res) {
      const auto body = plv_json::parse_or(req.body);
      const auto* tx = plv_json::find(body, "transaction_id");
      std::lock_guard<std::mutex> l(lock_);
      if (tx && tx->is_string()) cancelled_tx_ = tx->get<std::string>();
      cancelled_ = true;
      res.status = 204;
    });
    srv.Get("/api/validate-token", [this](const httplib::Request& req, httplib::Response& res) {
      res.status = bearer_ok(req) ? token_status_.load() : 401;
    });
    srv.Delete("/api/token", [this](const httplib::Request& req, httplib::Response& res) {
      res.status = revoke_status_.load();
      if (res.status >= 200 && res.status < 300) {
        std::lock_guard<std::mutex> l(lock_);
        revoked_.insert(req.get_header_value("Authorization"));
      }
    });
    srv.Get("/api/user/boot-settings", [this](const httplib::Request& req, httplib::Response& res) {
      if (!bearer_ok(req)) {
        res.status = 401;
        return;
      }
      std::lock_guard<std::mutex> l(lock_);
      res.set_content(plv_json::dump(boot_), "application/json");
    });
    srv.Get("/api/user", [this](const httplib::Request& req, httplib::Response& res) {
      if (!bearer_ok(req)) {
        res.status = 401;
        return;
      }
      std::lock_guard<std::mutex> l(lock_);
      res.set_content(plv_json::dump(plv_json::Value::object({{"email", email_}, {"name", name_}})),
                      "application/json");
    });
    srv.Get("/api/chart-templates/spaces", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> l(lock_);
      res.set_content(plv_json::dump(plv_json::Value::object({{"data", spaces_}})),
                      "application/json");
    });
    srv.Get("/api/plotvane-default-templates", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"data":[]})", "application/json");
    });
  }

  httplib::Server server_, server6_;
  std::vector<std::thread> threads_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> started_{0};
  mutable std::mutex lock_;
  std::vector<Seen> seen_;
  std::map<std::string, Script> scripts_;
  std::string token_ = "tok-1", name_ = "Ann Example", email_ = "ann@example.com";
  std::string challenge_, tx_, cancelled_tx_;
  int transactions_ = 0;
  bool approved_ = false;
  std::atomic<bool> auto_approve_{false}, cancelled_{false}, proof_failed_{false};
  std::atomic<int> token_status_{200}, revoke_status_{204}, expires_in_{300};
  std::set<std::string> revoked_;
  plv_json::Value boot_ = plv_json::Value::object();
  plv_json::Value spaces_ = plv_json::Value::array();
};

// The text of a stand-in browser: it records the page it was asked to open
// in `record` and, when `approve` is set, approves the sign-in at the fake
// over plain HTTP. No shell in the helper runs it; the helper starts it as a
// program with the URL as its only argument.
inline std::string browser_script(const std::string& record, bool approve) {
  std::string s = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n";
  if (approve) {
    s += "url=$(printf '%s' \"$1\" | sed 's|^https://|http://|')\n";
    s += "exec /usr/bin/curl -s -o /dev/null \"$url\"\n";
  }
  return s;
}

}  // namespace fake_account

// The first statement of a case that talks to the stand-in service.
#define PLV_SKIP_WITHOUT_LOOPBACK_SERVICE() \
  if (!plv_pptx_ui::auth::accepts_local_backend()) GTEST_SKIP() << fake_account::kNeedsLoopback
