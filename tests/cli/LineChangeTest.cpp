#include <gtest/gtest.h>

#include "LineChange.h"

namespace {

// After an RS485 save a read-back goes to the controller's new address where the link still
// reaches it; over its own serial line with a new baud rate or format it cannot, and the
// advice names what to use instead.
TEST(LineChangeTest, AdviceOnlyWhereTheSerialLineNoLongerFits)
{
    struct Case {
        const char* what;
        LineChange change;
        const char* advice; // empty: read back over this link
    };
    const Case cases[] = {
        {"address only, serial", {true, "/dev/ttyUSB0", 57600, 57600, "8N1", "8N1", 2, 5}, ""},
        {"nothing changed", {true, "/dev/ttyUSB0", 9600, 9600, "8E1", "8e1", 2, 2}, ""},
        {"baud over TCP", {false, "", 57600, 19200, "8N1", "8N1", 2, 2}, ""},
        {"baud and format over TCP", {false, "", 57600, 19200, "8N1", "8E1", 2, 7}, ""},
        {"baud, serial", {true, "/dev/ttyUSB0", 57600, 19200, "8N1", "8N1", 2, 2},
            "Baudrate der Ladesteuerung geändert: Sie antwortet jetzt mit 19200 Baud, 8N1 an Adresse 2, über diese "
            "Verbindung (57600 Baud, 8N1) nicht mehr; nicht zurückgelesen. Weiter mit: kmm --port /dev/ttyUSB0 "
            "--baud 19200 --parity 8N1 --unit 2 read"},
        {"format and address, serial", {true, "FT7A1B2C", 9600, 9600, "8n1", "8O1", 3, 12},
            "Format der Ladesteuerung geändert: Sie antwortet jetzt mit 9600 Baud, 8O1 an Adresse 12, über diese "
            "Verbindung (9600 Baud, 8N1) nicht mehr; nicht zurückgelesen. Weiter mit: kmm --port FT7A1B2C "
            "--baud 9600 --parity 8O1 --unit 12 read"},
        {"both, serial", {true, "/dev/ttyUSB1", 115200, 2400, "8N2", "8E1", 5, 5},
            "Baudrate und Format der Ladesteuerung geändert: Sie antwortet jetzt mit 2400 Baud, 8E1 an Adresse 5, "
            "über diese Verbindung (115200 Baud, 8N2) nicht mehr; nicht zurückgelesen. Weiter mit: kmm --port "
            "/dev/ttyUSB1 --baud 2400 --parity 8E1 --unit 5 read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LineChangeAdvice(c.change).toStdString(), std::string(c.advice));
    }
}

} // namespace
