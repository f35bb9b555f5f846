/*
 * Checks the edits that change a document, the commands that group them and the manager that
 * guards them. Applying an edit returns the edit that reverses it, and executing an Edits command
 * collects these in reverse order. A command also lists writes, which the manager checks against
 * the settings before it touches the document. Edits and writes are separate: some commands change
 * the document without listing a write, and those pass unchecked.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/commands.h"

namespace commands_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::commands;

Value doc(const char* text) { return plv_json::must_parse(text); }

std::vector<std::string> write_paths(const Command& c) {
  std::vector<std::string> out;
  for (const auto& w : c.writes) out.push_back(w.path);
  return out;
}

// The write lists of nested composites are joined in order. create_object_property lists no write,
// so its path is missing from the result although the command is in the tree.
TEST(Commands, CompositesGatherLeafWrites) {
  std::vector<Command> inner;
  inner.push_back(Command::set_property("a", 1));
  inner.push_back(Command::create_object_property("annotations.shadedRegions.r1", Value::object()));
  std::vector<Command> outer;
  outer.push_back(Command::composite(std::move(inner)));
  outer.push_back(Command::change_property("b", 2));
  Command c = Command::composite(std::move(outer));
  EXPECT_EQ(write_paths(c), (std::vector<std::string>{"a", "b"}));
}

TEST(Commands, UndoRestoresTheDocument) {
  const Value before = doc(R"({"present":1,"s":"scalar","arr":[1]})");
  Value d = before;
  Command c;
  // Each edit meets a different starting state: a missing key, an existing one, a missing chain of
  // parents, a scalar where an object is needed, an index past the end of an array, and a removal.
  c.body = Edits{{Edit::set("absent", 2), Edit::set("present", 3), Edit::set("x.y.z", 4),
                  Edit::set("s.inner", 5), Edit::set("arr.3", 6), Edit::remove("present")},
                 {}};
  Host host;
  c.execute(d, host);
  const auto& undo = std::get<Edits>(c.body).undo;
  ASSERT_EQ(undo.size(), 6u);
  // The undo list runs backwards, so the last entry belongs to the first edit.
  EXPECT_EQ(undo[5], Edit::remove("absent"));
  EXPECT_EQ(undo[4], Edit::set("present", 1));
  // Setting x.y.z created the whole chain, so its undo removes the topmost new key and not only z.
  EXPECT_EQ(undo[3], Edit::remove("x"));
  // Setting s.inner replaced the scalar with a container. The undo must therefore put back the
  // whole of s, and in the same way the whole array for arr.3.
  EXPECT_EQ(undo[2], Edit::set("s", "scalar"));
  EXPECT_EQ(undo[1], Edit::set("arr", doc("[1]")));
  // Walking the list from the front undoes the newest edit first. "present" was changed twice, so
  // another order could leave the wrong value behind.
  for (const Edit& e : undo) apply(d, e);
  // Deleting "absent" and "x" leaves no trace; the rest is back as it was.
  EXPECT_TRUE(plv_json::equal(d, before)) << plv_json::dump(d);
}

TEST(Commands, AppendRemoveByIdReplaceAndFrame) {
  Value d = doc(R"({"multilines":[{"id":"a"},{"id":"b"},{"id":1},"a"],"n":{}})");
  apply(d, Edit::append("multilines", "z"));
  // The target is an object and not an array, so the append leaves it alone.
  apply(d, Edit::append("n", "z"));
  // Only objects whose id equals the key are removed. The bare string "a" and the entry with the
  // numeric id 1 stay.
  apply(d, Edit::remove_by_id("multilines", "a"));
  EXPECT_EQ(plv_json::dump(d), R"({"multilines":[{"id":"b"},{"id":1},"a","z"],"n":{}})");
  Edit undo = apply(d, Edit::replace(5));
  EXPECT_EQ(plv_json::dump(d), "5");
  apply(d, undo);
  EXPECT_EQ(d["n"].size(), 0u);

  struct Recorder : Host {
    std::string seen;
    void apply_frame(const Value& frame) override { seen = plv_json::dump(frame); }
  } host;
  // A frame goes to the host through apply_frame and leaves the document as it was.
  Command frame;
  frame.body = Frame{1, "second"};
  Value before = d;
  frame.execute(d, host);
  EXPECT_EQ(host.seen, "\"second\"");
  EXPECT_TRUE(plv_json::equal(d, before));
}

TEST(Commands, DeleteEditRules) {
  Value d = doc(R"({
    "title": {"id": "t"}, "footnote": {"id": "t"}, "axes": {"left": {"axisTitle": {"id": "lt"}}},
    "waterfall": {"columns": {"3": {"isTotal": true, "showSegments": true, "color": "x"}}},
    "annotations": {"cagrs": {"c1": {}}, "levelLines": {"L": {}}, "shadedRegions": {"r": {}}},
    "multilines": [{"id": "m1", "deletable": 1}, {"id": "m2"}, {"id": "m3", "deletable": ""}]})");
  struct Case {
    const char* key;
    std::optional<Edit> expected;
  };
  Value col = Value::object();
  col["isTotal"] = true;
  col["showSegments"] = true;
  col["startBar"] = true;
  Value col5 = Value::object();
  col5["isTotal"] = false;
  col5["showSegments"] = false;
  col5["startBar"] = true;
  // Title and footnote share the id "t", and the title wins. A total column keeps its two flags
  // and gains startBar, while its colour is dropped; a column that does not exist starts with both
  // flags false. "+5" is read as column 5, and "x" is no column. The longer prefix
  // "level-line-label-" must be tried before "level-line-", or the id would be taken as "label-L".
  // Multilines go only if deletable is truthy: 1 is, an empty string or a missing member is not.
  const Case cases[] = {
      {"t", Edit::set("title.visible", false)},
      {"lt", Edit::set("axes.left.axisTitle.visible", false)},
      {"waterfallConnector-3", Edit::set("waterfall.columns.3", col)},
      {"waterfallConnector-+5", Edit::set("waterfall.columns.5", col5)},
      {"waterfallConnector-x", std::nullopt},
      {"legend", Edit::set("legend.visible", false)},
      {"c1", Edit::remove("annotations.cagrs.c1")},
      {"level-line-label-L", Edit::remove("annotations.levelLines.L")},
      {"level-line-L", Edit::remove("annotations.levelLines.L")},
      {"level-line-Q", std::nullopt},
      {"shaded-region-r", Edit::remove("annotations.shadedRegions.r")},
      {"shaded-region-q", std::nullopt},
      {"m1", Edit::remove_by_id("multilines", "m1")},
      {"m2", std::nullopt},
      {"m3", std::nullopt},
      {"nothing", std::nullopt},
  };
  for (const Case& c : cases) {
    auto e = delete_edit(d, c.key);
    EXPECT_EQ(e.has_value(), c.expected.has_value()) << c.key;
    if (e && c.expected) {
      EXPECT_EQ(*e, *c.expected) << c.key << " " << e->path << " " << plv_json::dump(e->value);
    }
  }
  // No key leads to an edit, so there is no command at all. In a mixed list the unknown keys are
  // simply skipped.
  EXPECT_FALSE(Command::remove(d, {"nothing", "m2"}).has_value());
  auto del = Command::remove(d, {"legend", "nothing", "c1"});
  ASSERT_TRUE(del.has_value());
  EXPECT_TRUE(del->writes.empty());
  EXPECT_EQ(std::get<Edits>(del->body).edits,
            (std::vector<Edit>{Edit::set("legend.visible", false),
                               Edit::remove("annotations.cagrs.c1")}));
}

TEST(CommandManager, RefusesWholeCompositeWithEveryViolation) {
  Value d = doc(R"({"chartType":"bar","title":{"fontSize":20}})");
  const Value before = d;
  std::vector<Command> parts;
  parts.push_back(Command::set_property("title.fontSize", 12));
  parts.push_back(Command::set_property("title.fontSize", 60));
  parts.push_back(Command::set_property("legend.position", "middle"));
  parts.push_back(Command::create_object_property("title.fontSize", 99));
  CommandManager m;
  Host host;
  auto refused = m.execute(Command::composite(std::move(parts)), d, host);
  ASSERT_TRUE(refused.has_value());
  // 60 and "middle" are the two violations. The 99 is not counted because its command lists no
  // write, and the valid 12 is not applied either: one bad part refuses the whole composite and
  // leaves the undo stack empty.
  ASSERT_EQ(refused->size(), 2u);
  EXPECT_EQ((*refused)[0].setting_id, "title.size");
  EXPECT_EQ((*refused)[1].setting_id, "legend.position");
  EXPECT_TRUE(plv_json::equal(d, before));
  EXPECT_TRUE(m.undo_stack().empty());

  EXPECT_FALSE(m.execute(Command::set_property("title.fontSize", 30), d, host).has_value());
  EXPECT_EQ(d["title"]["fontSize"].get<int>(), 30);
  EXPECT_EQ(m.undo_stack().size(), 1u);
  EXPECT_TRUE(m.redo_stack().empty());

  // Without writes nothing is checked; a chart type that is no string is none.
  Value odd = doc(R"({"chartType":5})");
  EXPECT_FALSE(
      m.execute(Command::create_object_property("title.fontSize", 99), odd, host).has_value());
  EXPECT_TRUE(
      m.execute(Command::set_property("axes.left.gridlines.visible", "x"), odd, host).has_value());
  // Gridline settings do not apply to a pie chart, so the value refused just above is accepted
  // here.
  Value pie = doc(R"({"chartType":"pie"})");
  EXPECT_FALSE(
      m.execute(Command::set_property("axes.left.gridlines.visible", "x"), pie, host).has_value());
}

}  // namespace commands_test
