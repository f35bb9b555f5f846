// A signed update feed on the loopback interface for tests: a minisign key
// pair made by the real minisign tool, feed documents and files signed with
// it, served by cpp-httplib, every asked path recorded; and the recording
// stand-ins of the macOS tools an update runs.
#pragma once

#include <httplib.h>
#include <openssl/sha.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helper_run.h"
#include "plv_base/base64.h"
#include "plv_json/json.h"

namespace loopback_feed {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string sha256(const std::string& data) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), d);
  std::string out;
  char buf[3];
  for (unsigned char b : d) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// A shell script at `path` that logs its name and arguments to
// $PLV_TOOL_LOG, then runs `body`.
inline void tool(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"$PLV_TOOL_LOG\"\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

// The stand-ins an update runs, in `dir`. Switches: PLV_FAKE_AUTHORITY (the
// code signature's authority), PLV_FAKE_INSTALLER (the package's first
// certificate), PLV_FAKE_SOURCE (Gatekeeper's source), PLV_FAKE_INSTALL_FAILS
// (the installer's error).
inline void tools(const fs::path& dir) {
  fs::create_directories(dir);
  tool(dir / "codesign",
       "[ \"$1\" = -dvv ] && echo \"Authority=${PLV_FAKE_AUTHORITY:-Developer ID Application: "
       "Plotvane Labs Ltd (P7V4N3L4B5)}\" >&2\nexit 0\n");
  tool(dir / "plutil", "exit 1\n");
  tool(dir / "perl", "exit 0\n");
  tool(dir / "launchctl", "exit 0\n");
  tool(dir / "pkgutil",
       "echo \"Package \\\"$2\\\":\"\necho \"   Status: signed by a developer certificate\"\n"
       "echo \"   1. ${PLV_FAKE_INSTALLER:-Developer ID Installer: Plotvane Labs Ltd "
       "(P7V4N3L4B5)}\"\nexit 0\n");
  tool(dir / "spctl",
       "echo \"$4: accepted\" >&2\necho \"source=${PLV_FAKE_SOURCE:-Notarized Developer ID}\" >&2\n"
       "exit 0\n");
  tool(dir / "installer",
       "[ -n \"$PLV_FAKE_INSTALL_FAILS\" ] && { echo \"$PLV_FAKE_INSTALL_FAILS\" >&2; exit 3; }\n"
       "exit 0\n");
  tool(dir / "open", "exit 0\n");
  tool(dir / "pbcopy", "cat > \"$PLV_TOOL_LOG.clip\"\nexit 0\n");
}

class Feed {
 public:
  // Keys and scratch files in `dir` (which must exist).
  explicit Feed(fs::path dir) : dir_(std::move(dir)) {
    auto made = plv_helper_test::run_helper_program({"/usr/bin/minisign", "-G", "-W", "-f", "-p",
                                                     (dir_ / "key.pub").string(), "-s",
                                                     (dir_ / "key.sec").string()});
    ok_ = made.status == 0;
    key_ = plv_base::base64::encode(slurp(dir_ / "key.pub"));
    server_.Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(lock_);
      asked_.push_back(req.path);
      if (auto streamed = streamed_.find(req.path); streamed != streamed_.end()) {
        auto body = std::make_shared<std::string>(streamed->second);
        res.set_chunked_content_provider(
            "application/json", [this, body](std::size_t offset, httplib::DataSink& sink) {
              if (offset < body->size())
                return sink.write(body->data() + offset,
                                  std::min<std::size_t>(65536, body->size() - offset));
              // All sent, and the end never comes: a client waiting for it waits in vain.
              for (int i = 0; i < 600 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
              sink.done();
              return true;
            });
        return;
      }
      auto it = files_.find(req.path);
      if (it == files_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) {
      thread_ = std::thread([this] { server_.listen_after_bind(); });
      for (int i = 0; i < 2000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~Feed() {
    stopping_ = true;
    if (port_ > 0) {
      server_.stop();
      thread_.join();
    }
  }
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;

  bool ok() const { return ok_ && port_ > 0; }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url() const { return base() + "/feed.json"; }
  const std::string& key() const { return key_; }

  // The base64 of a minisign signature of `data` (legacy when asked).
  std::string sign(const std::string& data, bool legacy = false) const {
    std::ofstream(dir_ / "data", std::ios::binary) << data;
    std::vector<std::string> args{"/usr/bin/minisign",
                                  "-S",
                                  "-s",
                                  (dir_ / "key.sec").string(),
                                  "-m",
                                  (dir_ / "data").string(),
                                  "-x",
                                  (dir_ / "data.sig").string(),
                                  "-t",
                                  "release"};
    if (legacy) args.push_back("-l");
    (void)plv_helper_test::run_helper_program(args);
    return plv_base::base64::encode(slurp(dir_ / "data.sig"));
  }
  // Publishes `version` with `file` for both kinds of installation, expiring
  // in a day; `changes` is merged into the payload.
  void publish(const std::string& version, const std::string& file, const std::string& changes = "",
               const std::string& signature = "", const std::string& file_url = "",
               std::int64_t expires = 0) {
    plv_json::Value p = plv_json::Value::object();
    p["platform"] = "macos-aarch64";
    p["brand"] = "plotvane";
    p["channel"] = "production";
    if (expires == 0)
      expires = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count() +
                86400;
    p["expires"] = expires;
    p["version"] = version;
    plv_json::Value entry = plv_json::Value::object();
    entry["url"] = file_url.empty() ? base() + "/update.bin" : file_url;
    entry["sha256"] = sha256(file);
    entry["signature"] = signature.empty() ? sign(file) : signature;
    p["platforms"]["macos-aarch64"]["per_user"] = entry;
    p["platforms"]["macos-aarch64"]["per_machine"] = entry;
    if (!changes.empty()) p.merge_patch(plv_json::must_parse(changes));
    const std::string payload = plv_json::dump(p);
    plv_json::Value doc = plv_json::Value::object();
    doc["signed"]["payload"] = plv_base::base64::encode(payload);
    doc["signed"]["signature"] = sign(payload);
    std::lock_guard<std::mutex> l(lock_);
    streamed_.clear();
    files_["/feed.json"] = plv_json::dump(doc);
    files_["/update.bin"] = file;
  }
  void serve(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> l(lock_);
    streamed_.erase(path);
    files_[path] = body;
  }
  // Serves `body` at `path` in chunks, without saying its length beforehand, and then holds
  // the response open instead of ending it.
  void stream(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> l(lock_);
    files_.erase(path);
    streamed_[path] = body;
  }
  void clear() {
    std::lock_guard<std::mutex> l(lock_);
    files_.clear();
    streamed_.clear();
  }
  std::vector<std::string> asked() {
    std::lock_guard<std::mutex> l(lock_);
    return asked_;
  }

 private:
  fs::path dir_;
  bool ok_ = false;
  std::string key_;
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex lock_;
  std::map<std::string, std::string> files_, streamed_;
  std::vector<std::string> asked_;
  std::atomic<bool> stopping_{false};
};

}  // namespace loopback_feed
