#pragma once
// Included first into every source of a test program (cmake/plv.cmake): absolute paths,
// defined in a small source the build generates, so a test finds its files and programs from
// any working folder.

// The program's fixtures folder (its library's tests/data) and the checkout's root.
extern "C" const char plv_test_data_dir[];
extern "C" const char plv_test_source_dir[];
#define PLV_TEST_DATA_DIR plv_test_data_dir
#define PLV_SOURCE_DIR plv_test_source_dir

// Our programs a test starts as children, each defined only for the test programs that name
// it with plv_test_programs() (a test naming one it was not given fails to link).
extern "C" const char plv_test_helper_exe[];
extern "C" const char plv_test_sim_exe[];
#define PLV_HELPER_EXE plv_test_helper_exe
#define PLV_SIM_EXE plv_test_sim_exe
