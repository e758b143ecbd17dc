#pragma once
#include <QString>

// The line a controller is reached on before and after its RS485 settings were saved.
struct LineChange {
    bool serial = false; // the link is that RS485 line itself, not Modbus TCP
    QString port; // the serial port, for the advice
    int oldBaud = 0; // in baud
    int newBaud = 0;
    QString oldFormat; // "8N1", "8N2", "8E1" or "8O1"
    QString newFormat;
    int oldAddress = 0;
    int newAddress = 0;
};

// Empty when a read-back over the same link can still reach the controller (at its new address);
// otherwise one line (in the chosen language) saying that it cannot and what to use to reach the controller now.
QString LineChangeAdvice(const LineChange& change);
