#pragma once
// Included first into every source of a test program (cmake/plv.cmake): the absolute path of
// the program's fixtures folder (its library's tests/data), defined in a small source the
// build generates, so a test finds its files from any working folder.

extern "C" const char plv_test_data_dir[];
#define PLV_TEST_DATA_DIR plv_test_data_dir
