#pragma once
// The one QApplication of the platform tests, made on first use.
#include <QApplication>

inline void EnsureApp()
{
    if (!qApp) {
        static int argc = 1;
        static char arg0[] = "test_platform";
        static char* argv[] = {arg0, nullptr};
        new QApplication(argc, argv);
    }
}
