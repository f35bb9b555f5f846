/*
 * Checks the embedded JSON schema against itself and against the engine's own tables. walk visits
 * the schema tree so that a test can look at the keywords in use, and other tests compare the
 * schema's metadata with the kind table and the aliases. The last test goes the other way and
 * writes template values back through put_path to see that they are accepted. All of them read the
 * one value that root() shares, so none may change it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/schema/schema.h"

namespace plv_pptx_engine::schema {
namespace schema_content_test {

using plv_json::Value;

// Walks every schema node below `node` (including it), calling `visit` with
// the node and its JSON-pointer-like location.
template <class F>
void walk(const Value& node, const std::string& where, F&& visit) {
  // Ends the descent at plain values, such as an additionalProperties of true.
  if (!node.is_object()) return;
  visit(node, where);
  if (auto it = node.find("properties"); it != node.end() && it->is_object()) {
    // A property adds only its own name to the location, so a member p of the root is "/p" and its
    // second alternative "/p/anyOf/1". visit is passed on as the same object, which lets a caller
    // gather results over the whole tree.
    for (auto p = it->begin(); p != it->end(); ++p) walk(p.value(), where + "/" + p.key(), visit);
  }
  for (const char* key : {"additionalProperties", "items"}) {
    if (auto it = node.find(key); it != node.end()) walk(*it, where + "/" + key, visit);
  }
  if (auto it = node.find("anyOf"); it != node.end() && it->is_array()) {
    for (std::size_t i = 0; i < it->size(); ++i) {
      walk((*it)[i], where + "/anyOf/" + std::to_string(i), visit);
    }
  }
}

TEST(EmbeddedSchema, TopLevelShape) {
  const Value& r = root();
  // value() falls back to the empty text, so a missing member shows up as a failed comparison.
  EXPECT_EQ(r.value("$schema", ""), "https://json-schema.org/draft/2020-12/schema");
  EXPECT_EQ(r.value("title", ""), "PlotVane chart data");
  EXPECT_EQ(r.value("type", ""), "object");
  EXPECT_TRUE(plv_json::equal(r["required"], plv_json::parse_or(R"(["chartType","seriesData"])")));
  EXPECT_TRUE(plv_json::equal(r["additionalProperties"], Value(true)));
  EXPECT_TRUE(r["description"].is_string());
  EXPECT_EQ(&root(), &r);  // parsed once and shared
}

// Concurrent callers all see the one parsed value.
TEST(EmbeddedSchema, ManyThreadsShareOneRoot) {
  // Sized up front and never grown, so each thread can write its own slot without a lock.
  std::vector<const Value*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // i is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&seen, i] { seen[i] = &root(); });
  }
  // Joining first makes the writes visible to the checks below.
  for (auto& t : threads) t.join();
  for (const Value* p : seen) EXPECT_EQ(p, &root());
}

// Only the keywords the property writer understands occur; objects that list
// members stay open to other keys, keyed maps give the schema of their
// entries, and nothing refers elsewhere.
TEST(EmbeddedSchema, UsesOnlyItsKeywordsAndOpenObjects) {
  const std::set<std::string> allowed = {
      "type",       "enum",       "minimum",              "maximum",
      "minItems",   "minLength",  "items",                "properties",
      "additionalProperties",     "anyOf",                "required",
      "description"};
  std::set<std::string> used;
  int keyed_maps = 0;
  walk(root(), "", [&](const Value& node, const std::string& where) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      // Only the root has an empty location, so these three extra keys are excused there and
      // nowhere else.
      if (where.empty() && (it.key() == "$schema" || it.key() == "title" ||
                            it.key() == "x-plotvane")) {
        continue;
      }
      EXPECT_TRUE(allowed.count(it.key())) << where << " uses " << it.key();
      used.insert(it.key());
    }
    if (node.contains("properties")) {
      EXPECT_TRUE(plv_json::equal(node["additionalProperties"], Value(true))) << where;
    }
    // An additionalProperties that is an object describes the entries of a keyed map. One that is
    // true merely leaves an ordinary object open.
    if (node.contains("additionalProperties") && node["additionalProperties"].is_object()) {
      ++keyed_maps;
      EXPECT_FALSE(node.contains("properties")) << where;
    }
  });
  // Equality works both ways: no other keyword occurs, and none in the list goes unused.
  EXPECT_EQ(used, allowed);
  // Guards against a walk that reaches too little of the tree to prove anything.
  EXPECT_GT(keyed_maps, 20);
}

// The schema metadata and the engine's kind table describe the same kinds.
TEST(EmbeddedSchema, KindMetadataMatchesKindTable) {
  const Value& meta = root()["x-plotvane"];
  const Value& kinds = meta["chartTypes"];
  std::size_t n = 0;
  for (const document::KindInfo* k = document::kinds_begin(); k != document::kinds_end(); ++k) {
    ++n;
    std::string name(k->name);
    // Must stop the test here, since the lookup below needs the key to exist.
    ASSERT_TRUE(kinds.contains(name)) << name;
    const Value& e = kinds[name];
    EXPECT_EQ(e.value("label", ""), k->label) << name;
    EXPECT_EQ(e.value("optionBag", ""), k->option_bag) << name;
    EXPECT_EQ(e.value("family", ""), k->family) << name;
    EXPECT_EQ(e.value("seriesLayout", ""), k->series_layout_name) << name;
    EXPECT_EQ(e.value("description", ""), k->description) << name;
    EXPECT_EQ(e.value("minRows", 0), k->min_rows) << name;
    EXPECT_EQ(e.value("minCols", 0), k->min_columns) << name;
    EXPECT_EQ(e.value("status", ""), "stable") << name;
    EXPECT_TRUE(e["seriesLayoutDescription"].is_string()) << name;
    // Each kind's option bag is a top-level member of the schema.
    EXPECT_TRUE(root()["properties"].contains(std::string(k->option_bag))) << name;
  }
  // Every kind in the table was found above, so an equal count means the schema lists no further
  // ones.
  EXPECT_EQ(kinds.size(), n);
  EXPECT_EQ(n, 12u);
  for (auto it = meta["aliases"].begin(); it != meta["aliases"].end(); ++it) {
    auto target = document::alias_target(it.key());
    ASSERT_TRUE(target.has_value()) << it.key();
    EXPECT_EQ(it.value().get<std::string>(), *target);
  }
  EXPECT_EQ(meta["aliases"].size(), 4u);
  EXPECT_TRUE(plv_json::equal(meta["deprecatedAliases"],
                              plv_json::parse_or(R"(["area","area100"])")));

  // The chartType enumeration: the twelve kinds and the two drawn aliases.
  const Value& types = root()["properties"]["chartType"]["enum"];
  // Twelve kinds plus "donut" and "bubble" make 14; the other aliases are not offered as chart
  // types.
  EXPECT_EQ(types.size(), 14u);
  for (const Value& t : types) {
    std::string s = t.get<std::string>();
    EXPECT_TRUE(document::kind_info(s) != nullptr || s == "donut" || s == "bubble") << s;
  }
}

// Every value a template seeds is one the schema accepts at its place: the
// templates and the schema describe one format.
void expect_leaves_accepted(const Value& doc, const Value& node, const std::string& path,
                            const std::string& name) {
  // Goes down to the leaves and builds a dotted path on the way, such as "a.b.0". An empty object
  // or array has nothing below it and is treated as a leaf itself.
  if (node.is_object() && !node.empty()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      expect_leaves_accepted(doc, it.value(), path.empty() ? it.key() : path + "." + it.key(),
                             name);
    }
    return;
  }
  // Data rows are not taken apart: seriesData is written back in one piece.
  if (node.is_array() && !node.empty() && path.find("seriesData") == std::string::npos) {
    for (std::size_t i = 0; i < node.size(); ++i) {
      expect_leaves_accepted(doc, node[i], path + "." + std::to_string(i), name);
    }
    return;
  }
  // Writes the leaf back to where it came from, in a fresh copy so that the document being walked
  // stays untouched.
  Value copy = doc;
  auto error = put_path(copy, path, node);
  // error() is read only on failure, and its text then says why the value was refused.
  EXPECT_TRUE(error.ok()) << name << ": " << (error.ok() ? "" : error.error().message);
}

TEST(EmbeddedSchema, AcceptsEveryTemplateValue) {
  for (std::string_view name : document::kTemplateNames) {
    auto doc = document::document_for(name);
    ASSERT_TRUE(doc.has_value()) << name;
    // The walk starts with an empty path, so top-level keys get no leading dot.
    expect_leaves_accepted(*doc, *doc, "", std::string(name));
  }
}

}  // namespace schema_content_test
}  // namespace plv_pptx_engine::schema
