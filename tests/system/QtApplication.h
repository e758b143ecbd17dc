#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

// Processes, sockets, serial ports and the window need an application object; one
// QApplication is created before the first test (offscreen under ctest).
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance() == nullptr)
            app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

private:
    int argc = 1;
    char name[8] = "kmmtest";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

inline ::testing::Environment* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);
