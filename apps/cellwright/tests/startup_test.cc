/*
 * Pins down how startup text becomes settings: port numbers, the ordinary command line with its
 * fallback port text, and the arguments of the data sheet mode. The first two tests run tables of
 * input and expected result, while the last compares whole parsed records.
 */
#include <gtest/gtest.h>

#include "plotvane_data/pptx_host.h"
#include "plotvane_data/startup.h"

using namespace plotvane_data;

TEST(Startup, PortNumbers) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> port;
  };
  // One plus sign and leading zeros are allowed, spaces are not. 65535 is the last port, and a
  // number too long for 64 bits must fail instead of wrapping round.
  for (const Case c :
       {Case{"+8123", 8123}, Case{"8123", 8123}, Case{"0", 0}, Case{"65535", 65535},
        Case{"00080", 80}, Case{"8123 ", std::nullopt}, Case{" 8123", std::nullopt},
        Case{"-1", std::nullopt}, Case{"70000", std::nullopt}, Case{"65536", std::nullopt},
        Case{"", std::nullopt}, Case{"+", std::nullopt}, Case{"++1", std::nullopt},
        Case{"99999999999999999999", std::nullopt}, Case{"12a", std::nullopt}})
    EXPECT_EQ(parse_port(c.text), c.port) << '"' << c.text << '"';
}

TEST(Startup, CommandLine) {
  using V = std::vector<std::string>;
  struct Case {
    V args;
    const char* env;
    CommandLine expect;
  };
  // The fallback port counts only when "--control" is absent: "abc" or no value leaves no port,
  // even with "8123" at hand. "--control" also uses up the word after it, so "a.xlsx" never
  // becomes a path.
  const Case cases[] = {
      {{}, "+8123", {8123, std::nullopt, {}}},
      {{}, "8123 ", {std::nullopt, std::nullopt, {}}},
      {{"--sample"}, nullptr, {std::nullopt, "sales", {}}},
      {{"--sample", "budget"}, nullptr, {std::nullopt, "budget", {}}},
      {{"--sample", "grades", "--sample", "budget"}, nullptr, {std::nullopt, "budget", {}}},
      {{"--control", "9000"}, "8123", {9000, std::nullopt, {}}},
      {{"--control", "abc"}, "8123", {std::nullopt, std::nullopt, {}}},
      {{"--control"}, "8123", {std::nullopt, std::nullopt, {}}},
      {{"--control", "a.xlsx", "b.xlsx"}, nullptr, {std::nullopt, std::nullopt, {"b.xlsx"}}},
      {{"-psn_0_12345", "-psn_", "-psn", "-x", "--foo", "a.csv"},
       nullptr,
       {std::nullopt, std::nullopt, {"-psn", "-x", "--foo", "a.csv"}}},
  };
  for (const auto& c : cases) {
    const auto got = parse_command_line(c.args, c.env);
    EXPECT_EQ(got.control_port, c.expect.control_port);
    EXPECT_EQ(got.sample, c.expect.sample);
    EXPECT_EQ(got.paths, c.expect.paths);
  }
  EXPECT_TRUE(wants_version({"a.xlsx", "--pptx-host", "/tmp/x", "-V"}));
  EXPECT_TRUE(wants_version({"--version"}));
  // The match is exact and case-sensitive.
  EXPECT_FALSE(wants_version({"--versions", "-v"}));
}

TEST(Startup, DataSheetModeArguments) {
  using V = std::vector<std::string>;
  EXPECT_EQ(pptx_host::parse(V{"--pptx-host"}), std::nullopt);
  EXPECT_EQ(pptx_host::parse(V{"a.xlsx"}), std::nullopt);
  // The word after an option is its value even when it starts with a dash.
  EXPECT_EQ(pptx_host::parse(V{"--pptx-host", "-base", "--owner", "-42", "--renderer", "gles"}),
            (pptx_host::HostArgs{"-base", -42, true}));
  // The first "--pptx-host" wins, an unreadable owner becomes 0, and "GLES" does not count as
  // "gles".
  EXPECT_EQ(pptx_host::parse(V{"--owner", "9x", "--pptx-host", "/t/p", "--renderer", "GLES",
                               "--pptx-host", "/u"}),
            (pptx_host::HostArgs{"/t/p", 0, false}));
  EXPECT_EQ(pptx_host::parse(V{"--pptx-host", "/t/p", "--owner", "99999999999999999999"})->owner,
            0);
  EXPECT_EQ(pptx_host::parse(V{"--pptx-host", "/t/p", "--owner", "+7"})->owner, 7);
}
