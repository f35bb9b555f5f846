// The main thread's loop: one request at a time from the socket threads,
// answered by the dispatcher, with the settle tick between requests, and the
// relay of PowerPoint operations to the add-in's VBA over the push channel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plv_json/json.h"
#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/push.h"
#include "plv_pptx_mac_helper/socket_server.h"

namespace plv_pptx_mac_helper {

struct LoopConfig {
  // The push channel; none means nothing can be relayed.
  std::shared_ptr<Push> push;
  // The add-in's folder, where `copies.txt` is written.
  std::filesystem::path folder;
  // Milliseconds per second of the relay deadlines (20 s, 75 s); tests run
  // the deadlines fast with a smaller value.
  long second_ms = 1000;
  // Longest wait for a request while an operation is pending.
  long poll_ms = 50;
  // Set: a "load" that lays its chart out anew, and a "new", do so on a
  // worker thread with the measurer this makes (called once, on the worker;
  // null measures nothing, as --no-fonts), and the main loop answers the
  // other clients meanwhile. Unset: every chart is laid out on the main
  // thread.
  std::function<std::unique_ptr<plv_pptx_engine::text::MeasureText>()> load_measurer;
  // The shortest document laid out on the worker. A shorter one (every
  // sample chart is) is done on the main thread in a few milliseconds, less
  // than handing it over and back costs a busy machine; only long documents
  // hold the loop long enough to be worth it.
  std::size_t worker_bytes = 12u << 10;
  // Runs on the worker before each layout: tests hold a load or new here to
  // see what is answered while it runs.
  std::function<void()> before_load;
};

// The relay's state between requests: the pending operation, its saved
// line and the result kept while copies wait for the VBA.
class Relay {
 public:
  Relay(guard::Guard& guard, protocol::Helper& helper, LoopConfig config);

  // Step 1 of a pass: answers an operation whose deadline has passed.
  void expire();
  // Routes one request (steps a to f).
  void route(server::Request request);
  bool pending() const { return pending_.has_value(); }
  const LoopConfig& config() const { return config_; }
  // Where the operation's own line is answered once the add-in's part is
  // done: a deferral that takes the line (true) calls `then` with its
  // answer later, on the main thread; otherwise the line is answered at once.
  using Then = std::function<void(std::string)>;
  using Deferral = std::function<bool(const std::string& line, Then& then)>;
  void set_deferral(Deferral deferral) { deferral_ = std::move(deferral); }

 private:
  struct Pending {
    std::shared_ptr<server::Reply> reply;
    std::int64_t start_ms = 0;
    std::optional<std::string> saved;
    int deadline_s = 20;
    std::uint64_t seq = 0;
    std::string name;  // the relayed operation's
  };
  void complete(Pending p, std::string_view reply_text);
  void after_check(Pending p, std::string_view reply_text, const plv_json::Value& reply);
  void after_follow_up(Pending p, const std::string& name, const plv_json::Value& arguments);
  // Writes `copies.txt`, pushes the frame and keeps the operation waiting.
  bool hand_over(Pending& p, const std::string& copies, const std::string& frame,
                 plv_json::Value result, bool fill_ids);
  void push_writes_and_send(const std::shared_ptr<server::Reply>& reply, const std::string& answer);
  void answer_then(const std::string& line, Then then);
  bool push_frame(const std::string& frame, std::uint64_t seq);
  std::int64_t now_ms() const;

  guard::Guard& guard_;
  protocol::Helper& helper_;
  LoopConfig config_;
  std::optional<Pending> pending_;
  std::optional<plv_json::Value> pending_result_;
  bool fill_ids_ = false;
  Deferral deferral_;
  std::uint64_t next_seq_ = 1;
};

// Returns when the request queue is closed.
void main_loop(guard::Guard& guard, protocol::Helper& helper, server::RequestQueue& queue,
               LoopConfig config = {});

}  // namespace plv_pptx_mac_helper
