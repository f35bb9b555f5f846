/*
 * Looks up one edge's requests, giving a pointer into the caller's table or null.
 */
#include "plv_pptx_engine/bar/request.h"

namespace plv_pptx_engine::requests {

const std::vector<Request>* requests_on(const RequestTable& table, std::string_view edge) {
  const auto it = table.find(edge);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace plv_pptx_engine::requests
