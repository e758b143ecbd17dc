#pragma once
#include <QApplication>
#include <gtest/gtest.h>

// The one QApplication the widget tests need; created on first use and kept
// until the test program ends.
inline void EnsureQtApplication()
{
    static int argc = 1;
    static char name[] = "presentation-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// Base of fixtures that hold widgets as members: the application exists before them.
class QtFixture : public ::testing::Test {
protected:
    QtFixture() { EnsureQtApplication(); }
};
