#pragma once
// Shared helpers of the engine tests: a session with one new workbook, and commands run with
// parameters written as JSON text.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>
#include "cellwright_calc/recalc.h"
#include "cellwright_engine/session.h"
#include "cellwright_model/workbook.h"

#include "cmd/table.h"

namespace engine_fixture {

using cellwright_engine::Session;
using Json = cellwright_engine::cmd::Json;

// The JSON result of a command that must succeed.
// Runs a shell command and gives its output, with "(failed)" appended when it exits non-zero.
inline std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "cannot run " + command;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) out += "\n(failed)";
  return out;
}

inline Json ok(Session& s, std::string_view id, std::string_view params = "{}") {
  auto r = s.run(id, params);
  if (auto* e = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << id << " failed: " << *e;
    return Json();
  }
  return Json::parse(std::get<cellwright_engine::JsonText>(r).text);
}

// The error text of a command that must fail.
inline std::string fails(Session& s, std::string_view id, std::string_view params = "{}") {
  auto r = s.run(id, params);
  if (auto* e = std::get_if<std::string>(&r)) return *e;
  ADD_FAILURE() << id << " succeeded: " << std::get<cellwright_engine::JsonText>(r).text;
  return {};
}

// Values equal bit for bit where they are numbers, else as values.
inline bool same_bits(const cellwright_core::value::Value& a,
                      const cellwright_core::value::Value& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.as_number(), y = b.as_number();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

// The values of `now` against its workbook saved, read back and recalculated from nothing: a
// value the session left stale, or one a fresh load does not give, fails, naming the cell.
inline void expect_fresh_values(const cellwright_model::workbook::Workbook& now,
                                const std::string& when) {
  using cellwright_core::addr::CellRef;
  using cellwright_model::cell::Cell;
  using cellwright_model::workbook::Workbook;
  auto read = Workbook::deserialize(now.serialize());
  ASSERT_TRUE(std::holds_alternative<Workbook>(read)) << when;
  Workbook fresh = std::get<Workbook>(std::move(read));
  cellwright_calc::recalc::Calc calc;
  calc.recalc_all(fresh);
  ASSERT_EQ(now.sheets.size(), fresh.sheets.size()) << when;
  for (std::size_t s = 0; s < now.sheets.size(); ++s) {
    const auto* a = now.sheet(s);
    const auto* b = fresh.sheet(s);
    int differ = 0;
    a->cells.for_each([&](CellRef pos, const Cell& cell) {
      if (!same_bits(cell.value, b->value(pos.row, pos.col)) && ++differ <= 4)
        ADD_FAILURE() << when << ": " << a->name << "!" << pos.a1() << " shows "
                      << cell.value.display() << ", the formulas give "
                      << b->value(pos.row, pos.col).display();
    });
    b->cells.for_each([&](CellRef pos, const Cell& cell) {
      if (!same_bits(cell.value, a->value(pos.row, pos.col)) && ++differ <= 4)
        ADD_FAILURE() << when << ": " << b->name << "!" << pos.a1() << " shows "
                      << a->value(pos.row, pos.col).display() << ", the formulas give "
                      << cell.value.display();
    });
  }
}

struct Book : ::testing::Test {
  Session s;
  void SetUp() override { s.new_workbook(); }
  cellwright_engine::DocState& doc() { return *s.active_doc(); }
  const cellwright_model::sheet::Sheet& sheet(std::size_t i = 0) {
    return *doc().workbook->sheet(i);
  }
  Json value(std::string_view cell) {
    return ok(s, "cell.get", "{\"cell\":\"" + std::string(cell) + "\"}")["value"];
  }
  // The cell's text as the grid shows it.
  std::string shown(std::string_view cell) {
    return ok(s, "cell.get", "{\"cell\":\"" + std::string(cell) + "\"}")["text"].get<std::string>();
  }
  void set(std::string_view cell, std::string_view input) {
    Json p = Json::object();
    p["cell"] = std::string(cell);
    p["input"] = std::string(input);
    ok(s, "cell.set", p.dump());
  }
  // Region names down A2:A7, quarters across B1:D1, numbers inside: three series by columns.
  void quarters() {
    set("A1", "Region");
    const char* q[] = {"Q1", "Q2", "Q3"};
    for (int c = 0; c < 3; ++c) set(std::string(1, char('B' + c)) + "1", q[c]);
    for (int r = 2; r <= 7; ++r) {
      set("A" + std::to_string(r), "R" + std::to_string(r));
      for (int c = 0; c < 3; ++c)
        set(std::string(1, char('B' + c)) + std::to_string(r), std::to_string(r * 10 + c));
    }
  }
  // Changes the document's workbook by hand, outside the commands, and recalculates it: for
  // a book no command builds as quickly (a hundred thousand cells, a chart record).
  template <class F>
  void edit_book(F&& f) {
    cellwright_model::workbook::Workbook wb(*doc().workbook);
    f(wb);
    doc().calc.rebuild(wb);
    auto snap = std::make_shared<cellwright_model::workbook::Workbook>(std::move(wb));
    doc().calc.recalc_all(*snap);
    doc().workbook = snap;
  }
};

// Whether the programs the peer tests open our files in are here: LibreOffice and openpyxl.
inline bool have_office_peers() {
  return std::filesystem::exists("/usr/bin/soffice") &&
         run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty();
}

// A session with a temporary folder of its own for the files it hands to those programs;
// skipped where they are missing.
struct PeerBook : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    if (!have_office_peers()) GTEST_SKIP() << "LibreOffice or openpyxl is missing";
    char tmpl[] = "/tmp/cw_peer_book_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // What a peer script beside these tests (SCRIPT CASES.json OUT.json WORKDIR) wrote for
  // `cases`, one answer a case; a script that prints anything or answers another count fails.
  Json peer_answers(const std::string& script, const Json& cases) {
    std::ofstream(dir / "cases.json") << cases.dump();
    const std::string out = run("/usr/bin/python3 " + std::string(plv_test_data_dir) + "/../" +
                                script + " " + at("cases.json") + " " + at("out.json") + " " +
                                dir.string() + " 2>&1");
    EXPECT_EQ(out, "") << script;
    std::ifstream in(dir / "out.json");
    Json answers = Json::parse(in, nullptr, false);
    EXPECT_TRUE(answers.is_array() && answers.size() == cases.size()) << script;
    return answers.is_array() && answers.size() == cases.size() ? answers : Json();
  }
  // The output of a Python script run on the arguments, its errors included.
  std::string python(const std::string& script, const std::string& args) {
    std::ofstream(dir / "script.py") << script;
    return run("/usr/bin/python3 " + at("script.py") + " " + args + " 2>&1");
  }
};

}  // namespace engine_fixture
