// chartops-conformance CASES.json: runs every case of the chart-operations
// case file through the C++ runner and checks its answer: the digest of the
// answer text (the same digests the node tests check, so both engines answer
// byte for byte alike), the refusal text or the listed values of the answered
// document and result, and that every answered document can be drawn.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <plv_pptx_engine/chart/chart.h>
#include <plv_pptx_engine/document/document.h>

#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_chartops/worker.h"
#include "plv_base/hash.h"

namespace {

// The digest covers the exact bytes, so a change in key order or number formatting alone already
// fails a case.
std::string fnv1a64(std::string_view text) { return plv_base::hash::hex64(plv_base::hash::fnv1a64(text)); }

// The case's chart document: inline, or "template:<type>" for a fresh
// template of that type.
plv_json::Value chart_of(const plv_json::Value& spec) {
  if (spec.is_string()) {
    const std::string& s = spec.get_ref<const std::string&>();
    if (s.starts_with("template:")) {
      // The 9 is the length of "template:", so "template:stackedBar" asks for "stackedBar". A type
      // without a template, like any other string, falls through to a null document.
      if (auto doc = plv_pptx_engine::document::document_for(s.substr(9))) return *doc;
    }
    return plv_json::Value();
  }
  return spec;
}

// The value at a dotted path ("a.b.0"); null when absent.
const plv_json::Value* at_path(const plv_json::Value& root, const std::string& path) {
  // The result points into root and is valid only as long as root is. A key that holds JSON null
  // gives a pointer to that null value, not nullptr, so it counts as present.
  const plv_json::Value* v = &root;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t dot = path.find('.', start);
    std::string key =
        path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (v->is_object()) {
      auto it = v->find(key);
      if (it == v->end()) return nullptr;
      v = &*it;
    } else if (v->is_array()) {
      std::size_t i = 0;
      try {
        // std::stoul throws on a key that is not a number or is too large; for an array that
        // simply means the path is absent.
        i = std::stoul(key);
      } catch (...) {
        return nullptr;
      }
      if (i >= v->size()) return nullptr;
      v = &(*v)[i];
    } else {
      return nullptr;
    }
    // Must come before the step below: npos + 1 wraps to 0 and would start the path over. For
    // "a.b.0" the keys are "a", "b" and "0", and the loop ends here after "0".
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return v;
}

// True for operations whose answered document must carry all the annotation families checked in
// main; the four named here are exempt.
bool general(const std::string& op) {
  return op != "starter_templates" && op != "apply_chart_defaults" &&
         op != "instantiate_template" && op != "recipe";
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means the cases could not be read at all, while 1 means that they ran and some
  // check failed.
  if (argc != 2) {
    std::cerr << "usage: chartops-conformance CASES.json\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  auto parsed = plv_json::parse(buf.str());
  if (auto* e = std::get_if<plv_json::ParseError>(&parsed)) {
    std::cerr << argv[1] << ": " << e->message << "\n";
    return 2;
  }
  const plv_json::Value& cases = std::get<plv_json::Value>(parsed);
  // All cases go through this one runner in file order, so state a script keeps would carry over
  // from one case to the next.
  auto& runner = plv_pptx_chartops::worker::process_runner();
  int failures = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const plv_json::Value& c = cases[i];
    std::string name = c["name"].get<std::string>();
    std::string op = c["op"].get<std::string>();
    // Counts failed checks, not failed cases, and does not end the case. Where later checks need
    // what is missing, the caller continues the loop itself.
    auto fail = [&](const std::string& why) {
      std::cout << "FAIL " << name << ": " << why << "\n";
      ++failures;
    };
    std::optional<std::string> seed;
    if (c.contains("seed")) seed = c["seed"].get<std::string>();
    // Asks for the raw text rather than an interpreted outcome, because the digest is taken over
    // the text as answered.
    auto raw =
        runner.call(op, plv_json::dump(chart_of(c["chart"])), plv_json::dump(c["args"]), seed);
    if (auto* e = std::get_if<plv_pptx_chartops::Error>(&raw)) {
      fail(e->message);
      continue;
    }
    const std::string& text = std::get<std::string>(raw);
    // A mismatch does not end the case, so the value checks below can still tell which part of the
    // answer differs.
    if (fnv1a64(text) != c["digest"].get<std::string>())
      fail("answer digest " + fnv1a64(text) + ": " + text.substr(0, 300));
    auto answer = plv_pptx_chartops::interpret(text);
    const plv_json::Value& expect = c["expect"];
    if (expect.contains("error")) {
      auto* e = std::get_if<plv_pptx_chartops::Error>(&answer);
      // The case file lists the bare refusal, and interpret adds the suffix, so it is added here
      // before comparing.
      std::string want = expect["error"].get<std::string>() + " (nothing changed)";
      if (!e || e->message != want) fail("expected the refusal " + want);
      continue;
    }
    if (auto* e = std::get_if<plv_pptx_chartops::Error>(&answer)) {
      fail(e->message);
      continue;
    }
    const auto& out = std::get<plv_pptx_chartops::Outcome>(answer);
    // Each expectation is optional and is checked only when the case lists it.
    if (expect.contains("result") && !plv_json::equal(out.result, expect["result"]))
      fail("result " + plv_json::dump(out.result));
    // An explicit null demands that no document was answered; leaving the key out demands nothing.
    if (expect.contains("chartData") && expect["chartData"].is_null() && out.chart_data)
      fail("a document was answered");
    if (expect.contains("chart")) {
      if (!out.chart_data) {
        fail("no document");
        continue;
      }
      // The keys are dotted paths, and only the listed ones are compared.
      for (const auto& item : expect["chart"].items()) {
        const std::string& path = item.key();
        const plv_json::Value& want = item.value();
        const plv_json::Value* got = at_path(*out.chart_data, path);
        if (!got || !plv_json::equal(*got, want))
          fail(path + " is " + (got ? plv_json::dump(*got) : std::string("absent")) + ", not " +
               plv_json::dump(want));
      }
    }
    if (expect.contains("absent")) {
      for (std::size_t k = 0; k < expect["absent"].size(); ++k) {
        const std::string& path = expect["absent"][k].get_ref<const std::string&>();
        // Without an answered document every path counts as absent. A path that holds null is
        // still there.
        if (out.chart_data && at_path(*out.chart_data, path)) fail(path + " is still there");
      }
    }
    if (out.chart_data) {
      if (!plv_pptx_engine::chart::drawable(*out.chart_data))
        fail("the answered document cannot be drawn");
      if (general(op)) {
        // A family without entries must still be an object; a missing one fails.
        for (const char* family :
             {"cagrs", "levelArrows", "differenceArrows", "levelLines", "horizontalLevelLines"}) {
          const plv_json::Value* f = at_path(*out.chart_data, std::string("annotations.") + family);
          if (!f || !f->is_object())
            fail(std::string("annotations.") + family + " is not an object");
        }
      }
    }
    // Starter templates are documents inside the result.
    if (op == "starter_templates" && out.result.is_array()) {
      for (std::size_t k = 0; k < out.result.size(); ++k)
        if (!plv_pptx_engine::chart::drawable(out.result[k]["template_data"]))
          fail("starter " + plv_json::dump(out.result[k]["id"]) + " cannot be drawn");
    }
  }
  std::cout << cases.size() << " cases, " << failures << " failures\n";
  // Any failed check makes the status nonzero, so a calling script need not read the output.
  return failures == 0 ? 0 : 1;
}
