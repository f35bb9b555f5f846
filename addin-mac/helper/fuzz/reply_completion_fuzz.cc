// The VBA's answers complete relayed operations: an answer text and a reply
// of any shape must give a hand-over or none, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_mac_helper/ops.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ops = plv_pptx_mac_helper::ops;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the VBA's reply, the rest the dispatcher's answer.
  const auto nl = input.find('\n');
  const std::string_view reply_text = input.substr(0, nl);
  const std::string_view answer = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
  plv_json::Limits limits;
  limits.max_depth = 64;
  const plv_json::Value reply = plv_json::parse_or(reply_text, plv_json::Value(), limits);
  for (bool creating : {false, true}) {
    if (auto h = ops::slide_write(answer, reply, creating); h && h->frame.rfind("Q\tApplyCopies\n", 0) != 0) {
      std::abort();
    }
  }
  if (auto h = ops::slide_writes(answer, reply); h && h->copies.find("J\t") == 0) std::abort();
  if (auto h = ops::copies_write(answer, reply)) (void)ops::with_shape_ids(h->result, reply);
  (void)ops::with_shape_ids(reply, reply);
  (void)ops::follow_up(reply);
  (void)ops::chart_writes(answer);
  (void)ops::box_arg(reply);
  (void)ops::check_frame("op\tSetChartDocument\t" + std::string(reply_text));
  (void)ops::with_vba("op\tCreateChart\t" + std::string(answer.substr(0, 4096)), reply);
  (void)ops::frame("InspectSlide", reply);
  return 0;
}
