// A space request, the record every request family makes: one ask for room
// beyond a plot edge, kept per edge in a request table. Lengths are canvas
// pixels.
// It stands on the bar floor, below the request families that make it,
// because the side stacks and the solver's records hold requests.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_engine::requests {

// One ask for room beyond a plot edge. Only finite amounts above 0 are stored.
struct Request {
  std::string name;
  double amount = 0;

  friend bool operator==(const Request&, const Request&) = default;
};

// Edge text ("top", "bottom", "left", "right") to the requests of that edge in
// registration order. The map keeps edges in byte order ("bottom", "left",
// "right", "top"); an edge without accepted requests has no entry. Names may
// repeat on one edge.
using RequestTable = std::map<std::string, std::vector<Request>, std::less<>>;

// The requests of `edge`, or nullptr when the edge has none.
const std::vector<Request>* requests_on(const RequestTable& table, std::string_view edge);

}  // namespace plv_pptx_engine::requests
