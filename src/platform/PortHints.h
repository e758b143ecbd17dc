#pragma once
#include <QString>

#include "QtSerialDriver.h"

// Who reads a hint, so that the one step that differs names the right thing to do next.
enum class HintReader { Window, CommandLine };

// The system whose tools a hint names: a group and a udev rule, or the Device Manager.
enum class HintSystem { Linux, Windows };
#ifdef Q_OS_WIN
constexpr HintSystem kThisHintSystem = HintSystem::Windows;
#else
constexpr HintSystem kThisHintSystem = HintSystem::Linux;
#endif

// What keeps `port` closed and what helps, one sentence in the chosen language that the window logs and kmm prints;
// empty for a cause the driver could not tell.
QString PortOpenHint(
    TQtSerialDriver::OpenFailure failure, const QString& port, HintReader reader, HintSystem system = kThisHintSystem);
