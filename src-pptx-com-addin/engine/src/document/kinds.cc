// New charts made from a kind name. The templates of "donut" and "bubble"
// carry the resolved kinds unchanged ("pie" with no hole, "scatter" with
// small markers), so a chart made from one of these names gets the look the
// name promises here, once, when it is made.
#include <string_view>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::document {
namespace {

using plv_json::Value;

// Sets document.<group>.<key> to `value` unless `given` holds that path.
void seed(Value& document, const Value& given, std::string_view group, std::string_view key, double value) {
  if (document::path(&given, {group, key}) != nullptr) return;
  if (!document.is_object()) return;
  Value& holder = document[std::string(group)];
  if (!holder.is_object()) holder = Value::object();
  holder[std::string(key)] = value;
}

}  // namespace

void seed_alias(std::string_view kind, Value& document, const Value& given) {
  if (kind == "donut") {
    seed(document, given, "pie", "innerRadiusRatio", kDonutInnerRadiusRatio);
  } else if (kind == "bubble") {
    seed(document, given, "scatter", "diameter", kBubbleDiameter);
  }
}

std::optional<Value> new_document(std::string_view kind) {
  auto doc = document_for(kind);
  if (doc) seed_alias(kind, *doc, Value());
  return doc;
}

}  // namespace plv_pptx_engine::document
