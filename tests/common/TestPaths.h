#pragma once

// Where the test programs find the source tree, its test data and the built
// program. Every test program sees this header before its own code. The paths
// are compiled into one small file made for each build folder, so that the
// compiler command lines of the tests stay the same in every checkout (and a
// compiler cache shared between checkouts keeps hitting).
namespace pm_test {
const char* SourceDir();
const char* TestDataDir();
const char* PixmarqueExe();
// SANE's cancellation hook as a library to preload (tests/CMakeLists.txt).
const char* SaneCancelPreload();
} // namespace pm_test

#define PM_SOURCE_DIR (::pm_test::SourceDir())
#define PM_TEST_DATA (::pm_test::TestDataDir())
#define PM_PIXMARQUE_EXE (::pm_test::PixmarqueExe())
