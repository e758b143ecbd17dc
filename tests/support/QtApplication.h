#pragma once
#include <gtest/gtest.h>

#include <memory>

#if __has_include(<QApplication>)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// The one application object of a test program, created before the first test (offscreen under
// ctest): a QApplication where the test links Qt Widgets, else a QCoreApplication, which
// processes, sockets and serial ports need.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance() == nullptr)
            app = std::make_unique<TestApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

private:
    int argc = 1;
    char name[8] = "kmmtest";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<TestApplication> app;
};

inline ::testing::Environment* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);
