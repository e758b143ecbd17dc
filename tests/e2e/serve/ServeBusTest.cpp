// kmm serve on a simulated RS485 bus that another master shares against the rules.
#include <gtest/gtest.h>

#include <QProcess>

#include "BusHarness.h"
#include "KmmProcess.h"
#include "QtApplication.h"
#include "ServeProcess.h"

namespace {

TEST(ServeBusTest, AnotherMasterHeardOnTheLineIsLoggedAsAFaultAndTheGatewayGoesOn)
{
    TBusHarness bus;
    QString error;
    ASSERT_TRUE(bus.Start({"gateway", "intruder"}, {"--slave", "2"}, error)) << error.toStdString();
    TServeProcess serve;
    ASSERT_TRUE(serve.Start({"--port", bus.Path("gateway"), "--baud", "9600"}, {}, error)) << error.toStdString();

    Kmm({"--port", bus.Path("intruder"), "--baud", "9600", "read", "--unit", "2"});
    ASSERT_TRUE(serve.WaitForErr("Fehler: ")) << serve.Err().toStdString();
    EXPECT_TRUE(serve.Err().contains("zweiter Master")) << serve.Err().toStdString();

    const KmmRun read = Kmm(serve.KmmTcp() + QStringList{"read", "--unit", "2"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
}

} // namespace
