/*
 * Evaluates one formula on a thread whose stack size the environment sets and prints the shown
 * result; without PROBE_KB the test is skipped.
 */
#include <pthread.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include "test_host.h"
namespace cellwright_calc::testing {
namespace {
struct Job { Workbook* wb; std::string formula; std::string out; };
void* run_job(void* p) {
  auto* j = static_cast<Job*>(p);
  j->out = show(value_at(*j->wb, j->formula));
  return nullptr;
}
TEST(ZZProbe, Stack) {
  const char* s = std::getenv("PROBE_KB");
  if (!s) GTEST_SKIP();
  Workbook wb = make_book();
  wb.names.push_back({"Loop", std::nullopt, "LAMBDA(n,Loop(n))", "", false});
  wb.names.push_back({"Deep", std::nullopt, "IF(TRUE,IF(TRUE,IF(TRUE,IF(TRUE,Deep))))", "", false});
  wb.names.push_back({"L2", std::nullopt, "LAMBDA(n,LET(a,n,MAP({1},LAMBDA(x,L2(a)))))", "", false});
  Job j{&wb, std::getenv("PROBE_F") ? std::getenv("PROBE_F") : "Loop(1)", ""};
  pthread_attr_t attr; pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, std::atoi(s) * 1024);
  // The join must precede the read of j.out, and it keeps j and wb, both locals here, alive while
  // the thread uses them.
  pthread_t t; pthread_create(&t, &attr, run_job, &j); pthread_join(t, nullptr);
  std::printf("result %s\n", j.out.c_str());
}
}}
