#pragma once
// The absolute paths of the dump tools the peer tests compare (ours, and the openpyxl script),
// defined in a source the build generates.

extern "C" const char plv_test_xlsx_dump[];
extern "C" const char plv_test_xlsx_dump_py[];
#define XLSX_DUMP_EXE plv_test_xlsx_dump
#define XLSX_DUMP_PY plv_test_xlsx_dump_py
