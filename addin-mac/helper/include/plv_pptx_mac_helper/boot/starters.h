// The built-in starter templates of the pickers: one entry per recipe the
// chart-operations script builds, computed once per process. The helper fills
// the list on its "starters" thread right after start-up, so it is ready
// before a picker opens; a picker that comes first computes it itself.
#pragma once

#include <functional>
#include <mutex>
#include <ostream>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_chartops/error.h"

namespace plv_pptx_mac_helper::boot::starters {

using Source =
    std::function<std::variant<std::vector<plv_json::Value>, plv_pptx_chartops::Error>()>;

// A list computed at most once: concurrent first reads run the source once
// and the others wait for it. A failure is printed as
// "starter templates: {message} ({code})" and leaves the list empty.
class Starters {
 public:
  Starters(Source source, std::ostream& err) : source_(std::move(source)), err_(err) {}
  const std::vector<plv_json::Value>& get();

 private:
  Source source_;
  std::ostream& err_;
  std::once_flag once_;
  std::vector<plv_json::Value> list_;
};

// The process-wide list, from the embedded script.
extern Starters STARTERS;

// Starts the "starters" thread that makes the first read of STARTERS; when
// the thread cannot start, prints "starter templates: no thread: {}".
void start_thread(std::ostream& err);

}  // namespace plv_pptx_mac_helper::boot::starters
