#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

// Sockets and serial ports need a QCoreApplication; one is created before the first test.
class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance() == nullptr)
            app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

private:
    int argc = 1;
    char name[8] = "kmmtest";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
};

inline ::testing::Environment* const kQtTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);
