// The push channel: the one connection on which the add-in sent "listen".
// The helper pushes framed messages down it at any time (relayed operations
// for the VBA, chart writes, the data sheet's wake-up); a writer thread per
// connection generation does the writing, so the main thread never blocks on
// a slow add-in.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace plv_pptx_mac_helper {

namespace server {
class Connection;
}

class Push : public std::enable_shared_from_this<Push> {
 public:
  // Makes `conn` the push connection; an earlier one stops receiving pushes
  // but keeps serving its requests. `sequenced` connections receive every
  // relayed frame behind a "#{n}" line and echo n in their "vbadone".
  // PowerPoint operations go down this channel, so it is the add-in's alone:
  // once the add-in's process is known (`set_owner`), only its connections
  // may listen; before that, a live channel is taken over only by the same
  // process. False, and nothing changes, when `conn` may not listen.
  bool listen(std::shared_ptr<server::Connection> conn, bool sequenced = false);
  // The process whose connections may listen; 0: not known.
  void set_owner(std::int32_t pid);

  struct Peer {
    bool known = false;  // the system gave a process id above 0
    std::int32_t pid = 0;
    bool sequenced = false;
  };
  // None when there is no push connection.
  std::optional<Peer> peer();

  // Queues one framed message; false when there is no push connection.
  bool send(std::string_view text);

  // `conn` has ended: when it is the push connection, the channel empties at
  // once, so that a ping and the next push learn that PowerPoint is gone.
  void ended(const server::Connection* conn);

  // The generation counter of "listen": each push connection takes one.
  static std::atomic<std::uint64_t> NEXT;

 private:
  struct Channel;
  struct Slot {
    std::uint64_t generation = 0;
    std::shared_ptr<server::Connection> conn;
    std::shared_ptr<Channel> channel;
    bool sequenced = false;
  };
  void writer(std::shared_ptr<Channel> channel, std::shared_ptr<server::Connection> conn,
              std::uint64_t generation);

  std::mutex mu_;
  std::optional<Slot> slot_;
  std::int32_t owner_ = 0;
};

}  // namespace plv_pptx_mac_helper
