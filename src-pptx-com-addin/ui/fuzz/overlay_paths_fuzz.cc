// Any path and any JSON value through the drag path writers on a chart
// document: a writer either refuses with a message and leaves the document
// unchanged, or writes; bounded growth whatever the indices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_pptx_ui/overlay/handles/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace oh = plv_pptx_ui::overlay_handles;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto nl = in.find('\n');
  const std::string_view path = in.substr(0, nl);
  const std::string_view value_text = nl == std::string_view::npos ? std::string_view("1") : in.substr(nl + 1);
  const plv_json::Value value = plv_json::parse_or(value_text, plv_json::Value(1));
  static const plv_json::Value base = plv_json::must_parse(
      R"({"seriesData":[["",1,2,3],["a",1,2,3],["b",4,5,6]],"legend":{"x":0},"sizeKey":{},)"
      R"("axes":{"left":{"labels":{}}},"annotations":{"cagrs":[{}],"levelArrows":[{"anchorPoints":[{},{}]}],)"
      R"("totals":{"overrides":{}}},"bar":{"series":[]},"scatter":{"dataLabels":{}},)"
      R"("line":{"dataLabels":{"overrides":[]}},"waterfall":{"overrides":{}},"directLabels":{}})");
  using Writer = oh::Written (*)(plv_json::Value&, std::string_view, plv_json::Value);
  for (Writer w : {Writer(oh::put_dock), Writer(oh::put_bound), Writer(oh::put_annotation),
                   Writer(oh::put_label_placement)}) {
    plv_json::Value doc = base;
    const auto err = w(doc, path, value);
    if (!err.ok() && !plv_json::equal(doc, base))
      std::abort();  // a refused write changed the document
    if (plv_json::dump(doc).size() > plv_json::dump(base).size() + value_text.size() * 2 + path.size() * 8 + 4096)
      std::abort();
  }
  (void)oh::is_dock_path(path);
  (void)oh::is_bound_path(path);
  (void)oh::is_annotation_path(path);
  (void)oh::is_label_placement(path);
  return 0;
}
