#include <cstdio>
#include <cstdlib>
#include <variant>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/embedded.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::document {
namespace {

using plv_json::Value;

std::optional<std::string_view> template_text(std::string_view name) {
  struct Entry {
    std::string_view name;
    const std::string_view* text;
  };
  static const Entry kTemplates[] = {
      {"stackedBar", &template_stackedBar_json},
      {"clusteredBar", &template_clusteredBar_json},
      {"stackedBar100", &template_stackedBar100_json},
      {"waterfall", &template_waterfall_json},
      {"mekko", &template_mekko_json},
      {"barMekko", &template_barMekko_json},
      {"line", &template_line_json},
      {"stackedArea", &template_stackedArea_json},
      {"stackedArea100", &template_stackedArea100_json},
      {"combo", &template_combo_json},
      {"pie", &template_pie_json},
      {"donut", &template_donut_json},
      {"scatter", &template_scatter_json},
      {"bubble", &template_bubble_json},
  };
  for (const Entry& e : kTemplates) {
    if (e.name == name) return *e.text;
  }
  return std::nullopt;
}

// The fixture is part of the program; a parse failure is a build defect.
// It is parsed once: every layout and every measure of a text starts from
// its record, and a parse of it cost more than the layout itself.
const Value& parsed_fixture() {
  static const Value fixture = [] {
    auto parsed = plv_json::parse(default_fixture_json);
    if (auto* v = std::get_if<Value>(&parsed)) return std::move(*v);
    std::fputs("the default fixture is JSON\n", stderr);
    std::abort();
  }();
  return fixture;
}

Value member_of(const Value& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  return *it;
}

}  // namespace

std::optional<Value> document_for(std::string_view name) {
  auto text = template_text(name);
  if (!text) return std::nullopt;
  auto parsed = plv_json::parse(*text);
  auto* doc = std::get_if<Value>(&parsed);
  if (doc == nullptr || !doc->is_object()) return std::nullopt;
  doc->erase("id");
  return std::move(*doc);
}

Value default_record() { return member_of(parsed_fixture(), "oracle"); }

Value default_document() {
  Value doc = member_of(parsed_fixture(), "document");
  if (doc.is_object()) doc.erase("id");
  return doc;
}

Value at_default_size(Value document) {
  Value defaults = default_document();
  const Value* canvas = document::member(defaults, "canvas");
  Value width = nullptr;
  Value height = nullptr;
  if (canvas != nullptr) {
    if (const Value* w = document::member(*canvas, "width")) width = *w;
    if (const Value* h = document::member(*canvas, "height")) height = *h;
  }
  // Chart documents are objects; anything else is left as it came.
  if (!document.is_object()) return document;
  Value& target = document["canvas"];
  if (target.is_null()) target = Value::object();
  if (!target.is_object()) return document;
  target["width"] = std::move(width);
  target["height"] = std::move(height);
  return document;
}

Measurements default_measurements() {
  // Made once from the fixture's record, which never changes while the
  // program runs; each caller gets its own copy to adjust.
  static const Measurements made = [] {
    const Value record = default_record();
    Measurements m;
    m.samples = text::samples_from_record(record);
    m.metrics = text::TextMetrics::from_samples(m.samples);
    const Value* layout = document::path(&record, {"final", "layout"});
    m.layout = layout != nullptr ? *layout : Value(nullptr);
    return m;
  }();
  return made;
}

}  // namespace plv_pptx_engine::document
