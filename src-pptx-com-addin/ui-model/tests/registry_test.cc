/*
 * Checks the settings registry from two sides: the embedded one, by its counts, order and a few
 * entries, and small JSON texts that each provoke one rule of the parser. Parsing returns either a
 * registry or an error text, and error_of turns both into one string to compare. text_with wraps a
 * single setting in an otherwise valid document, and join puts a binding's segments back into a
 * dotted path.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/settings.h"

namespace registry_test {

using namespace plv_pptx_ui_model::settings;

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "." : "") + parts[i];
  return out;
}

TEST(Registry, EmbeddedSettings) {
  const Registry& r = Registry::embedded();
  // Same address, not just equal content: both calls must hand out one shared instance.
  EXPECT_EQ(&r, &Registry::embedded());
  EXPECT_EQ(r.version, 2u);
  // An assertion that stops the test, because front() and back() below must not run on an empty
  // vector.
  ASSERT_EQ(r.settings.size(), 35u);
  EXPECT_EQ(r.bindings.size(), 34u);
  EXPECT_EQ(r.settings.front().id, "font.family");
  EXPECT_EQ(r.settings.back().id, "chart.background");
  ASSERT_EQ(r.surfaces.size(), 4u);
  const std::pair<std::string, OnViolation> expected[] = {{"load", OnViolation::Repair},
                                                          {"mcp", OnViolation::Adjust},
                                                          {"template", OnViolation::Adjust},
                                                          {"ui", OnViolation::Block}};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(r.surfaces[i], expected[i]);
  EXPECT_EQ(r.number_format_pattern_max_length(), 29u);
  EXPECT_EQ(r.find("number.format")->max_length, 29u);

  std::vector<std::string> prefix;
  std::vector<std::string> ticks;
  // A binding refers to its setting by index into settings. Several bindings may share one, so
  // seen counts each setting once: 34 bindings cover 20 of the 35 settings, which leaves 15
  // without any.
  std::size_t bound_settings = 0;
  std::vector<bool> seen(r.settings.size());
  for (const Binding& b : r.bindings) {
    if (!seen[b.setting]) ++bound_settings;
    seen[b.setting] = true;
    if (r.settings[b.setting].id == "number.prefix") prefix.push_back(join(b.segments));
    if (join(b.segments) == "axes.*.tickMarks.visible") ticks.push_back(r.settings[b.setting].id);
  }
  EXPECT_EQ(bound_settings, 20u);
  EXPECT_EQ(prefix, (std::vector<std::string>{
                        "axes.*.labels.numberFormat.customFormat.prefix",
                        "annotations.dataLabels.numberFormat.customFormat.prefix",
                        "annotations.dataLabels.numberFormatAbsolute.customFormat.prefix",
                        "annotations.dataLabels.numberFormatPercentage.customFormat.prefix",
                        "annotations.totals.numberFormat.customFormat.prefix"}));
  // One path may serve two settings; here the range axis and the domain axis both bind the same
  // wildcard path.
  EXPECT_EQ(ticks, (std::vector<std::string>{"axis.range.tickMarks", "axis.domain.tickMarks"}));
  const SettingDef* pos = r.find("legend.position");
  ASSERT_EQ(pos->aliases.size(), 4u);
  EXPECT_EQ(pos->aliases[0], (std::pair<std::string, std::string>{"top", "topCenter"}));
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(startup_line().rfind("settings: plv_pptx_ui_model::settings::SETTINGS_JSON ", 0), 0u);
  EXPECT_EQ(SETTINGS_JSON.back(), '\n');
}

std::string error_of(std::string_view text) {
  RegistryResult r = Registry::parse(text);
  // get_if gives null when the variant holds a registry, so the marker for success is returned
  // without touching the wrong alternative.
  const std::string* e = std::get_if<std::string>(&r);
  return e ? *e : "(parsed)";
}

const char* kSetting = R"("id":"a","label":"A","group":"G","type":"string")";

// setting is the inside of the object without its braces. extra lands between two members and so
// has to bring its own trailing comma.
std::string text_with(const std::string& setting, const std::string& extra = "") {
  return R"({"version":1,"surfaces":{"ui":{"onViolation":"block"}},)" + extra + R"("settings":[{)" +
         setting + "}]}";
}

TEST(Registry, ParseErrors) {
  EXPECT_EQ(error_of(text_with(kSetting)), "(parsed)");
  EXPECT_EQ(
      error_of(text_with(std::string(kSetting) + R"(,"mcp":["x"],"surfacePolicy":{"ui":"any"})")),
      "(parsed)");
  // null stands for an absent key only where the key has no default.
  EXPECT_EQ(
      error_of(text_with(std::string(kSetting) + R"(,"min":null,"format":null,"maxLength":null)")),
      "(parsed)");
  for (const char* key : {"templatable", "aliases", "bindings", "excludeChartTypes"})
    EXPECT_NE(error_of(text_with(std::string(kSetting) + ",\"" + key + "\":null")).find(key),
              std::string::npos)
        << key;
  std::string missing = error_of(text_with(R"("id":"a","group":"G","type":"string")"));
  EXPECT_EQ(missing.rfind("settings.json: ", 0), 0u) << missing;
  EXPECT_NE(missing.find("label"), std::string::npos);
  std::string twice = error_of("{\"version\":1,\n  \"version\":2}");
  // Line and column count from 1 and point at the opening quote of the second key, which follows
  // two spaces.
  EXPECT_EQ(twice, "settings.json: duplicate key \"version\" at line 2 column 3");
  EXPECT_EQ(error_of("{\"version\": }").rfind("settings.json: ", 0), 0u);
  EXPECT_NE(error_of(text_with(R"("id":"a","label":"A","group":"G","type":"float")")).find("float"),
            std::string::npos);
  // A broken rule inside a setting is reported under the setting's id, here a, without the
  // settings.json prefix.
  EXPECT_EQ(error_of(text_with(std::string(kSetting) + R"(,"bindings":[{"shape":"item"}])")),
            "a: a binding needs a path or a set");
  // Surface y comes first in the text and is wrong too, yet x is reported: surfaces are taken in
  // name order, not text order.
  EXPECT_EQ(
      error_of(
          R"({"version":1,"surfaces":{"y":{"onViolation":"nope"},"x":{"onViolation":"warn"}},"settings":[]})"),
      "surface x: unknown onViolation warn");
}

TEST(Registry, BindingSetsAndAliases) {
  std::string sets = R"("bindingSets":{"s":["p.q","r"]},)";
  RegistryResult r = Registry::parse(text_with(
      std::string(kSetting) +
          R"(,"bindings":[{"set":"s"},{"set":"s","path":"ignored"},{"set":"none"},{"path":"x.*"}],"aliases":{"top":"one","top":"two"})",
      sets));
  // A repeated alias name is a repeated key of the text and so an error;
  // aliases keep their order otherwise.
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  r = Registry::parse(text_with(
      std::string(kSetting) +
          R"(,"bindings":[{"set":"s"},{"set":"s","path":"ignored"},{"set":"none"},{"path":"x.*"}],"aliases":{"b":"one","a":"two"})",
      sets));
  // The streamed get runs only when the assertion fails, so it doesn't throw after a good parse.
  ASSERT_TRUE(std::holds_alternative<Registry>(r)) << std::get<std::string>(r);
  const Registry& reg = std::get<Registry>(r);
  std::vector<std::string> paths;
  for (const Binding& b : reg.bindings) paths.push_back(join(b.segments));
  // A set expands in place to its paths, and each ends in an empty segment, which join shows as a
  // trailing dot. When set and path are both given, the set wins; the unknown set adds nothing; a
  // plain path gets no extra segment.
  EXPECT_EQ(paths, (std::vector<std::string>{"p.q.", "r.", "p.q.", "r.", "x.*"}));
  EXPECT_EQ(reg.settings[0].aliases, (OrderedMap{{"b", "one"}, {"a", "two"}}));
  // No number.format setting exists in this text, so the length is a fallback and not read from a
  // maxLength.
  EXPECT_EQ(reg.number_format_pattern_max_length(), 3u);
}

}  // namespace registry_test
