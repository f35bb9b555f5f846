// Times the waits of the performance work on the files cellwright-perf-inputs
// writes, through the session as the program runs them: opening (with the
// first recalculation a document does as it opens), the first recalculation
// alone, a Fill Down, the fill handle, an undo, a save and a PDF export, and the read part
// of opening the two large files alone ("read ..."). Prints one line
// per wait, "name<TAB>median ms<TAB>each round's ms", for the comparison
// script to set beside another spreadsheet's figures. Names after the rounds
// keep only the waits whose names contain one of them, for profiling one.
// The waits run through the session also print, on the error stream, the
// CPU time of every thread of the process during each round
// ("cpu<TAB>name<TAB>median ms<TAB>each round's ms"): on a loaded machine
// it moves less than the wall clock, and it counts the work the threads share.
//
//   cellwright-perf-run FOLDER [ROUNDS [WAIT...]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_engine/session.h"
#include "cellwright_xlsx/read.h"

namespace {

namespace fs = std::filesystem;
using cellwright_engine::Session;
using Clock = std::chrono::steady_clock;

std::string quoted(const fs::path& p) {
  std::string out = "\"";
  for (char c : p.string()) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Runs a command, failing the whole run on an error: a figure of a command
// that did not do its work would be a lie.
void must(Session& s, const std::string& id, const std::string& params) {
  auto r = s.execute(id, params);
  if (!r) {
    std::cerr << id << " " << params << ": " << r.error().text() << "\n";
    std::exit(1);
  }
}

void open(Session& s, const fs::path& file) {
  must(s, "file.open", "{\"path\":" + quoted(file) + "}");
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The CPU time of the whole process so far, in milliseconds.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// `prepare` runs untimed on a fresh session, then `timed` is measured.
struct Wait {
  std::string name;
  std::function<void(Session&)> prepare;
  std::function<void(Session&)> timed;
};

std::vector<std::uint8_t> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A read on the threads a session reads with.
cellwright_xlsx::read::ReadResult read_bytes(const fs::path& file,
                                             const std::vector<std::uint8_t>& bytes) {
  cellwright_xlsx::read::Options options;
  options.threads =
      static_cast<unsigned>(cellwright_engine::read_threads(std::getenv("CELLWRIGHT_THREADS")));
  auto read = cellwright_xlsx::read::read_xlsx(bytes, options);
  if (!read) {
    std::cerr << file << ": " << read.error().message() << "\n";
    std::exit(1);
  }
  return std::move(read).value();
}

// The read alone of opening a file: from its bytes to the workbook, without
// the first recalculation (the workbook is dropped after the clock stops).
double read_only(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = slurp(file);
  const auto t0 = Clock::now();
  auto read = read_bytes(file, bytes);
  const double ms = ms_since(t0);
  return ms;
}

// The first recalculation of a freshly read workbook, dependency graph
// included, on the threads a document gets.
double first_recalc(const fs::path& file) {
  auto read = read_bytes(file, slurp(file));
  cellwright_calc::recalc::Calc calc;
  calc.threads = cellwright_engine::recalc_threads(std::getenv("CELLWRIGHT_THREADS"));
  const auto t0 = Clock::now();
  calc.recalc_all(read.workbook);
  return ms_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: cellwright-perf-run FOLDER [ROUNDS [WAIT...]]\n";
    return 2;
  }
  // The heap as the program sets it up.
  cellwright_engine::prepare_heap();
  const fs::path dir = fs::absolute(argv[1]);
  const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::vector<std::string> only(argv + std::min(argc, 3), argv + argc);
  const auto wanted = [&only](const std::string& name) {
    return only.empty() || std::any_of(only.begin(), only.end(), [&name](const std::string& w) {
             return name.find(w) != std::string::npos;
           });
  };
  const fs::path saved = dir / "saved-by-cellwright.xlsx";
  // Kept after the run: the comparison script sets its size beside LibreOffice's.
  const fs::path printed = dir / "printed-by-cellwright.pdf";
  const std::vector<Wait> waits = {
      {"open cells-1m", [](Session&) {}, [&](Session& s) { open(s, dir / "cells-1m.xlsx"); }},
      {"open mixed-100k", [](Session&) {}, [&](Session& s) { open(s, dir / "mixed-100k.xlsx"); }},
      {"fill down", [&](Session& s) { open(s, dir / "fill-down.xlsx"); },
       [](Session& s) { must(s, "edit.fillDown", R"({"range":"B1:B100000"})"); }},
      {"fill handle", [&](Session& s) { open(s, dir / "series.xlsx"); },
       [](Session& s) { must(s, "edit.autoFill", R"({"source":"A1:A2","target":"A1:A100000"})"); }},
      {"undo mixed",
       [&](Session& s) {
         open(s, dir / "mixed-100k.xlsx");
         must(s, "cell.set", R"({"cell":"Data!A501","input":"7"})");
       },
       [](Session& s) { must(s, "edit.undo", "{}"); }},
      {"save mixed-100k", [&](Session& s) { open(s, dir / "mixed-100k.xlsx"); },
       [&](Session& s) { must(s, "file.saveAs", "{\"path\":" + quoted(saved) + "}"); }},
      {"export pdf print-100", [&](Session& s) { open(s, dir / "print-100.xlsx"); },
       [&](Session& s) { must(s, "file.exportPdf", "{\"path\":" + quoted(printed) + "}"); }},
  };
  auto report_to = [](std::FILE* out, const char* prefix, const std::string& name,
                      const std::vector<double>& ms) {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::fprintf(out, "%s%s\t%.1f\t", prefix, name.c_str(), sorted[sorted.size() / 2]);
    for (std::size_t i = 0; i < ms.size(); ++i) std::fprintf(out, "%s%.1f", i ? "," : "", ms[i]);
    std::fprintf(out, "\n");
    std::fflush(out);
  };
  auto report = [&](const std::string& name, const std::vector<double>& ms) {
    report_to(stdout, "", name, ms);
  };
  for (const Wait& w : waits) {
    if (!wanted(w.name)) continue;
    std::vector<double> ms, cpu;
    for (int r = 0; r < rounds; ++r) {
      Session s;
      w.prepare(s);
      const double c0 = process_cpu_ms();
      const auto t0 = Clock::now();
      w.timed(s);
      ms.push_back(ms_since(t0));
      cpu.push_back(process_cpu_ms() - c0);
    }
    report(w.name, ms);
    report_to(stderr, "cpu\t", w.name, cpu);
  }
  for (const char* name : {"cells-1m", "mixed-100k"}) {
    if (!wanted(std::string("read ") + name)) continue;
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) ms.push_back(read_only(dir / (std::string(name) + ".xlsx")));
    report(std::string("read ") + name, ms);
  }
  for (const char* name : {"chain", "fan-in", "mixed-100k"}) {
    if (!wanted(std::string("first recalc ") + name)) continue;
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r)
      ms.push_back(first_recalc(dir / (std::string(name) + ".xlsx")));
    report(std::string("first recalc ") + name, ms);
  }
  std::error_code ec;
  fs::remove(saved, ec);
  return 0;
}
