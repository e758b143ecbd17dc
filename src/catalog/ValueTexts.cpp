/*
 * Holds the German texts behind the numeric codes of the register map and publishes each table as
 * a TextList. A code is the zero-based position of its text, so inserting, removing or reordering
 * an entry changes the meaning of every code after it. Each array is wrapped by ListOf, which
 * takes the length from the array itself, and the resulting constants are what catalog rows point
 * to. The RS485 tables are additionally checked against the link's own tables during compilation.
 * The German wording also goes into files, so editing a literal changes more than the display.
 */
#include "ValueTexts.h"

#include <cstddef>
#include <iterator>
#include <string_view>

#include "LineSettings.h"
#include "Text.h"

namespace {

// N is deduced from the array, so a text added to a table lengthens its list without a count to
// maintain. A catalog row's maximum is a separate number, however, and must follow when the row is
// a setting. The list refers to the array rather than copying it, which is why the arrays need
// static storage.
template <std::size_t N> constexpr TextList ListOf(const char* const (&texts)[N])
{
    return TextList{texts, static_cast<int32_t>(N)};
}

// These positions are not the kCatalogFirmware and kCatalogBootloader bits: the bootloader is code
// 0 here but bit value 2 there.
constexpr const char* kActiveSoftware[] = {
    KMM_TEXT("ValueTexts", "Bootloader"),
    KMM_TEXT("ValueTexts", "Firmware"),
};
constexpr const char* kProductType[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "EV Ampliva Ladesteuerung"),
    KMM_TEXT("ValueTexts", "EV Ampliva BASIC Ladesteuerung"),
};
// Codes 3 and 4 concern the switching unit and have no counterpart in the BASIC list, so the two
// lists agree only for codes 0 to 2.
constexpr const char* kErrorState[] = {
    KMM_TEXT("ValueTexts", "Kein Fehler"),
    KMM_TEXT("ValueTexts", "Fehler CP-Guard"),
    KMM_TEXT("ValueTexts", "Fehler CP-Control"),
    KMM_TEXT("ValueTexts", "Schaltunit hat abgeworfen (z.b. Diffsensor ausgelöst)"),
    KMM_TEXT("ValueTexts", "Schaltunit Kontakt-Klebung"),
    KMM_TEXT("ValueTexts", "Flash-Speicher-Fehler (CRC32)"),
    KMM_TEXT("ValueTexts", "Übertemperatur trotz Stromreduzierung"),
};
// From code 3 on the meanings differ from the standard list. A flash error is code 6 here but 5
// there, and overtemperature is 7 here but 6 there, so looking up a code in the wrong variant's
// list yields a plausible but wrong text.
constexpr const char* kErrorStateBasic[] = {
    KMM_TEXT("ValueTexts", "Kein Fehler"),
    KMM_TEXT("ValueTexts", "Fehler CP-Guard"),
    KMM_TEXT("ValueTexts", "Fehler CP-Control"),
    KMM_TEXT("ValueTexts", "Fehler PP-Widerstand nicht erkannt"),
    KMM_TEXT("ValueTexts", "Sensor-Kalibrierung"),
    KMM_TEXT("ValueTexts", "Sensor hat mehrfach ausgelöst"),
    KMM_TEXT("ValueTexts", "Flash-Speicher-Fehler (CRC32)"),
    KMM_TEXT("ValueTexts", "Übertemperatur trotz Stromreduzierung"),
};
// The undefined state comes last here, as code 2, whereas many of the other state lists have it at
// 0.
constexpr const char* kPlugState[] = {
    KMM_TEXT("ValueTexts", "Stecker vom Fahrzeug getrennt"),
    KMM_TEXT("ValueTexts", "Stecker steckt am Fahrzeug"),
    KMM_TEXT("ValueTexts", "Undefiniert"),
};
constexpr const char* kLastCharge[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Erfolgreich beendet"),
    KMM_TEXT("ValueTexts", "Fehlerhaft beendet"),
};
// Codes 8 and 9, for phase switching and reconnecting the plug, exist only in this list. A code of
// 8 has no text on a BASIC controller.
constexpr const char* kChargeState[] = {
    KMM_TEXT("ValueTexts", "Ladevorgang ist möglich"),
    KMM_TEXT("ValueTexts", "Ladevorgang gesperrt"),
    KMM_TEXT("ValueTexts", "Freigegeben, durch Fahrzeug unterbrochen"),
    KMM_TEXT("ValueTexts", "Schaltunit freigegeben"),
    KMM_TEXT("ValueTexts", "Ladevorgang wird beendet, warte auf Fahrzeug"),
    KMM_TEXT("ValueTexts", "Fehler in CP-Control"),
    KMM_TEXT("ValueTexts", "Fehler wird zurückgesetzt"),
    KMM_TEXT("ValueTexts", "WAKE-Sequenz ist aktiv"),
    KMM_TEXT("ValueTexts", "Warte auf Phasenumschaltung"),
    KMM_TEXT("ValueTexts", "Warte auf Stecker-Reconnect (Safe-Modus)"),
};
// Matches the first eight standard entries position by position, except that code 3 speaks of the
// relay instead of the switching unit. A change to a shared state's wording has to be made in both
// tables.
constexpr const char* kChargeStateBasic[] = {
    KMM_TEXT("ValueTexts", "Ladevorgang ist möglich"),
    KMM_TEXT("ValueTexts", "Ladevorgang gesperrt"),
    KMM_TEXT("ValueTexts", "Freigegeben, durch Fahrzeug unterbrochen"),
    KMM_TEXT("ValueTexts", "Relais freigegeben"),
    KMM_TEXT("ValueTexts", "Ladevorgang wird beendet, warte auf Fahrzeug"),
    KMM_TEXT("ValueTexts", "Fehler in CP-Control"),
    KMM_TEXT("ValueTexts", "Fehler wird zurückgesetzt"),
    KMM_TEXT("ValueTexts", "WAKE-Sequenz ist aktiv"),
};
constexpr const char* kChargeType[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Normaler Ladevorgang (6A - 16A/32A pro Phase möglich)"),
    KMM_TEXT("ValueTexts", "Vereinfachter-Pilot erkannt (min. 10A Phasenstrom)"),
};
// Codes 0 and 2 are the settled off and on states, 1 and 3 the waits between them; 4 reports stuck
// contacts.
constexpr const char* kSwitchUnit[] = {
    KMM_TEXT("ValueTexts", "Netzspannung getrennt"),
    KMM_TEXT("ValueTexts", "Warte auf Netzspannungs-Schaltung"),
    KMM_TEXT("ValueTexts", "Netzspannung geschaltet"),
    KMM_TEXT("ValueTexts", "Warte auf die Trennung"),
    KMM_TEXT("ValueTexts", "Klebung der Kontakte"),
};
// Not a boolean: 1 means yes, 2 means no, and 0 says that lock input is active.
constexpr const char* kButtonPressed[] = {
    KMM_TEXT("ValueTexts", "Lock-Eingabe aktiv"),
    KMM_TEXT("ValueTexts", "Ja"),
    KMM_TEXT("ValueTexts", "Nein"),
};
constexpr const char* kSmartInputState[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Analog aktiv -> Freigegeben / Gesperrt / Analog-Kennlinie"),
    KMM_TEXT("ValueTexts", "PWM aktiv -> PWM-Kennlinie"),
    KMM_TEXT("ValueTexts", "PWM unzulässiger Bereich -> Ladevorgang gesperrt"),
};
// Locked is 1 and released is 2, so testing this code for non-zero does not tell whether charging
// is released.
constexpr const char* kLockState[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Gesperrt"),
    KMM_TEXT("ValueTexts", "Freigegeben"),
    KMM_TEXT("ValueTexts", "Eingabe aktiv"),
};
// The code is a position, not a time: 4 stands for 30 seconds and 7 for 240 seconds. Code 0
// selects the safe mode instead of a wake sequence.
constexpr const char* kPhaseWake[] = {
    KMM_TEXT("ValueTexts", "Safe-Mode"),
    KMM_TEXT("ValueTexts", "5s Wake-Sequenz vor jedem Phasenwechsel"),
    KMM_TEXT("ValueTexts", "10s Wake-Sequenz vor jedem Phasenwechsel"),
    KMM_TEXT("ValueTexts", "20s Wake-Sequenz vor jedem Phasenwechsel"),
    KMM_TEXT("ValueTexts", "30s Wake-Sequenz vor jedem Phasenwechsel"),
    KMM_TEXT("ValueTexts", "60s Wake-Sequenz vor jedem Phasenwechsel"),
    KMM_TEXT("ValueTexts", "120s Wake-Sequenz vor jedem Phasenwechsel"),
    KMM_TEXT("ValueTexts", "240s Wake-Sequenz vor jedem Phasenwechsel"),
};
// Detected is 1 and not detected is 2, since 0 is taken by the undefined state; kPotentiometer is
// laid out the same way.
constexpr const char* kPhaseModule[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Modul erkannt"),
    KMM_TEXT("ValueTexts", "Kein Modul erkannt"),
};
// The settled states are 3 for open relays (one phase) and 6 for closed relays (three phases).
// Codes 4 and 5 lead to closing, and 7 waits for opening.
constexpr const char* kPhaseSwitchState[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Fehler"),
    KMM_TEXT("ValueTexts", "Modul-Erkennung aktiv"),
    KMM_TEXT("ValueTexts", "Relais sind geöffnet (1-Phasig aktiv)"),
    KMM_TEXT("ValueTexts", "Relais Schalt-Vorbereitung"),
    KMM_TEXT("ValueTexts", "Relais ziehen an"),
    KMM_TEXT("ValueTexts", "Relais sind geschlossen (3-Phasig aktiv)"),
    KMM_TEXT("ValueTexts", "Warte auf Relais-Öffnung"),
};
// Has the same texts as kCurrentLimit but is a table of its own, so an edit to one does not reach
// the other.
constexpr const char* kBrandCurrent[] = {
    KMM_TEXT("ValueTexts", "16A begrenzt"),
    KMM_TEXT("ValueTexts", "32A begrenzt"),
};
constexpr const char* kBrandName[] = {
    KMM_TEXT("ValueTexts", "KORVANTE"),
    KMM_TEXT("ValueTexts", "Vestrel"),
};
constexpr const char* kCalibration[] = {
    KMM_TEXT("ValueTexts", "Nicht kalibriert"),
    KMM_TEXT("ValueTexts", "Kalibriert"),
};
constexpr const char* kPotentiometer[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Potentiometer erkannt"),
    KMM_TEXT("ValueTexts", "Kein Potentiometer"),
};
// Among the resistor values, a higher code means more resistance and less current: 4 is 220 ohms
// for 32 A, 6 is 1500 ohms for 13 A. Codes 0 to 3 carry no current rating.
constexpr const char* kPpResistor[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Unzulässiger Wert"),
    KMM_TEXT("ValueTexts", "GND"),
    KMM_TEXT("ValueTexts", "Offen"),
    KMM_TEXT("ValueTexts", "32A (220 Ohm)"),
    KMM_TEXT("ValueTexts", "20A (680 Ohm)"),
    KMM_TEXT("ValueTexts", "13A (1500 Ohm)"),
};
// Code 0 is the bypassed case, in which no resistor is needed; kSensorBypass follows the same
// sense.
constexpr const char* kPpBypass[] = {
    KMM_TEXT("ValueTexts", "Kein PP-Widerstand benötigt"),
    KMM_TEXT("ValueTexts", "PP-Widerstand benötigt"),
};
constexpr const char* kSensorBypass[] = {
    KMM_TEXT("ValueTexts", "Kein Sensor benötigt"),
    KMM_TEXT("ValueTexts", "Sensor benötigt"),
};
constexpr const char* kRelayState[] = {
    KMM_TEXT("ValueTexts", "Relais offen"),
    KMM_TEXT("ValueTexts", "Warte auf Diffsensor"),
    KMM_TEXT("ValueTexts", "Relais geschlossen"),
};
constexpr const char* kBootloaderState[] = {
    KMM_TEXT("ValueTexts", "Warte auf Update-Start"),
    KMM_TEXT("ValueTexts", "Firmware-Update aktiv"),
};
constexpr const char* kFirmwareState[] = {
    KMM_TEXT("ValueTexts", "Undefiniert"),
    KMM_TEXT("ValueTexts", "Firmware valide"),
    KMM_TEXT("ValueTexts", "Keine oder fehlerhafte Firmware"),
};
// The shown number is one above the code: code 0 reads "1" and code 4 reads "5". Anyone entering a
// raw value must subtract one.
constexpr const char* kActiveProfile[] = {
    KMM_TEXT("ValueTexts", "1"),
    KMM_TEXT("ValueTexts", "2"),
    KMM_TEXT("ValueTexts", "3"),
    KMM_TEXT("ValueTexts", "4"),
    KMM_TEXT("ValueTexts", "5"),
};
constexpr const char* kErrorReset[] = {
    KMM_TEXT("ValueTexts", "Rücksetzung wenn Typ2-Stecker abgezogen wird oder Modbus"),
    KMM_TEXT("ValueTexts", "Rücksetzung nur durch Modbus"),
};
constexpr const char* kLightingMode[] = {
    KMM_TEXT("ValueTexts", "Beleuchtung aus (außer TintPad)"),
    KMM_TEXT("ValueTexts", "Beleuchtung bunt nach Lade-Zustand"),
    KMM_TEXT("ValueTexts", "Beleuchtung weiß, wenn lädt (wie externe LED)"),
    KMM_TEXT("ValueTexts", "Durch Anwender gesteuert (PWM-Werte)"),
};
// There is no 10 % step, so from code 1 on the percentage is (code + 1) * 10: code 1 is 20 %, code
// 4 is 50 %, code 9 is 100 %.
constexpr const char* kBrightness[] = {
    KMM_TEXT("ValueTexts", "Aus"),
    KMM_TEXT("ValueTexts", "20 %"),
    KMM_TEXT("ValueTexts", "30 %"),
    KMM_TEXT("ValueTexts", "40 %"),
    KMM_TEXT("ValueTexts", "50 %"),
    KMM_TEXT("ValueTexts", "60 %"),
    KMM_TEXT("ValueTexts", "70 %"),
    KMM_TEXT("ValueTexts", "80 %"),
    KMM_TEXT("ValueTexts", "90 %"),
    KMM_TEXT("ValueTexts", "100 %"),
};
// The codes combine like two bits, 1 for the drop-out and 2 for the profile system, with 3
// enabling both. They are still looked up as plain positions, so the order has to stay.
constexpr const char* kExternalButton[] = {
    KMM_TEXT("ValueTexts", "Deaktiviert (Externe Taste gedrückt (Modbus) weiterhin valide)"),
    KMM_TEXT("ValueTexts", "Abwurf aktiviert"),
    KMM_TEXT("ValueTexts", "Profil-System aktiviert"),
    KMM_TEXT("ValueTexts", "Abwurf und Profil-System aktiviert"),
};
constexpr const char* kSimplifiedPilot[] = {
    KMM_TEXT("ValueTexts", "Deaktiviert"),
    KMM_TEXT("ValueTexts", "Aktiviert (10 A Mindestphasenstrom benötigt, sonst Sperre)"),
};
constexpr const char* kStandby[] = {
    KMM_TEXT("ValueTexts", "Deaktiviert (Steuerung bleibt aktiv)"),
    KMM_TEXT("ValueTexts", "Aktiviert"),
};
constexpr const char* kSmartInput[] = {
    KMM_TEXT("ValueTexts", "Wird ignoriert (Analog und PWM)"),
    KMM_TEXT("ValueTexts", "SMART-Eingangs-Ladestrom wird verwendet"),
};
// From code 2 on the watchdog is added to the loading after a restart, and only the timeout
// varies: code 2 is 2 seconds, code 4 is 10 seconds, code 6 is 60 seconds.
constexpr const char* kBackupMode[] = {
    KMM_TEXT("ValueTexts", "Backup-Ladestrom wird nicht geladen"),
    KMM_TEXT("ValueTexts", "Backup-Ladestrom wird nach Neustart geladen"),
    KMM_TEXT("ValueTexts", "Neustart und Modbus-Watchdog (Timeout): 2s"),
    KMM_TEXT("ValueTexts", "Neustart und Modbus-Watchdog (Timeout): 5s"),
    KMM_TEXT("ValueTexts", "Neustart und Modbus-Watchdog (Timeout): 10s"),
    KMM_TEXT("ValueTexts", "Neustart und Modbus-Watchdog (Timeout): 30s"),
    KMM_TEXT("ValueTexts", "Neustart und Modbus-Watchdog (Timeout): 60s"),
};
constexpr const char* kCurrentLimit[] = {
    KMM_TEXT("ValueTexts", "16A begrenzt"),
    KMM_TEXT("ValueTexts", "32A begrenzt"),
};
constexpr const char* kExternalLed[] = {
    KMM_TEXT("ValueTexts", "Aus"),
    KMM_TEXT("ValueTexts", "An"),
    KMM_TEXT("ValueTexts", "Status Ausgabe"),
};
constexpr const char* kAutoUnlock[] = {
    KMM_TEXT("ValueTexts", "Deaktiviert"),
    KMM_TEXT("ValueTexts", "Aktiviert"),
};
// Code 1 triggers once per plug-in after 120 seconds, while code 4 repeats every 120 seconds.
// Codes 2 to 6 are all repeating intervals.
constexpr const char* kWakeTrigger[] = {
    KMM_TEXT("ValueTexts", "Deaktiviert"),
    KMM_TEXT("ValueTexts", "Einmalig pro Anstecken nach 120s"),
    KMM_TEXT("ValueTexts", "Alle 30s"),
    KMM_TEXT("ValueTexts", "Alle 60s"),
    KMM_TEXT("ValueTexts", "Alle 120s"),
    KMM_TEXT("ValueTexts", "Alle 300s"),
    KMM_TEXT("ValueTexts", "Alle 600s"),
};
// There is no off entry, so code 0 already means 5 seconds. In kPhaseWake the same duration is
// code 1, and the two code sets must not be mixed.
constexpr const char* kWakeDuration[] = {
    KMM_TEXT("ValueTexts", "5s"),
    KMM_TEXT("ValueTexts", "10s"),
    KMM_TEXT("ValueTexts", "20s"),
    KMM_TEXT("ValueTexts", "30s"),
    KMM_TEXT("ValueTexts", "60s"),
};
// The code is not the phase count: 0 is one phase and 1 is three phases.
constexpr const char* kPhaseMode[] = {
    KMM_TEXT("ValueTexts", "1-Phasig"),
    KMM_TEXT("ValueTexts", "3-Phasig"),
};
// Extends kPhaseMode by code 2 and keeps codes 0 and 1 identical, so a value valid there reads the
// same here.
constexpr const char* kPhaseModeDominant[] = {
    KMM_TEXT("ValueTexts", "1-Phasig"),
    KMM_TEXT("ValueTexts", "3-Phasig"),
    KMM_TEXT("ValueTexts", "3-Phasig (dominant)"),
};
// The RS485 codes count along the link's line tables: the same texts, marked here for translation
// and held equal to the link's at compile time.
constexpr const char* kBaud[] = {
    KMM_TEXT("ValueTexts", "2400 Baud"),
    KMM_TEXT("ValueTexts", "4800 Baud"),
    KMM_TEXT("ValueTexts", "9600 Baud"),
    KMM_TEXT("ValueTexts", "19200 Baud"),
    KMM_TEXT("ValueTexts", "38400 Baud"),
    KMM_TEXT("ValueTexts", "57600 Baud"),
    KMM_TEXT("ValueTexts", "75000 Baud"),
    KMM_TEXT("ValueTexts", "115200 Baud"),
};
// The order is none with one stop bit, none with two, even, then odd; code 2 therefore means even
// parity with one stop bit.
constexpr const char* kParityStop[] = {
    KMM_TEXT("ValueTexts", "Keine Parität / 1 Stop-Bit"),
    KMM_TEXT("ValueTexts", "Keine Parität / 2 Stop-Bits"),
    KMM_TEXT("ValueTexts", "Grade Parität / 1 Stop-Bit"),
    KMM_TEXT("ValueTexts", "Ungerade Parität / 1 Stop-Bit"),
};

// Equal lengths are demanded first because the loops below index the link's tables with the bounds
// of the local ones. A speed or format added on one side alone stops the build.
static_assert(std::size(kBaud) == std::size(kLineSpeeds) && std::size(kParityStop) == std::size(kLineFormats));
// Evaluated by the compiler, so it costs nothing at run time. The string_view makes the comparison
// go by characters; comparing the raw pointers would compare addresses. Order counts as well as
// wording: swapping two speeds in one table fails here, which keeps a code from being shown as a
// different speed than the link uses.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kBaud); ++i) {
        if (std::string_view(kBaud[i]) != kLineSpeeds[i].text)
            return false;
    }
    for (std::size_t i = 0; i < std::size(kParityStop); ++i) {
        if (std::string_view(kParityStop[i]) != kLineFormats[i].text)
            return false;
    }
    return true;
}());

} // namespace

// constinit: the lists are complete before any dynamic initialisation, so
// tables in other files may refer to them from static storage.
constinit const TextList ActiveSoftwareTexts = ListOf(kActiveSoftware);
// A const object at namespace scope is local to its file unless declared extern beforehand, so a
// new list also needs a declaration in ValueTexts.h before catalog rows can point to it.
constinit const TextList ProductTypeTexts = ListOf(kProductType);
constinit const TextList ErrorStateTexts = ListOf(kErrorState);
// Paired with ErrorStateTexts: a catalog row has one pointer for the standard list and one for the
// BASIC list, and the variant decides which is read.
constinit const TextList ErrorStateBasicTexts = ListOf(kErrorStateBasic);
constinit const TextList PlugStateTexts = ListOf(kPlugState);
constinit const TextList LastChargeTexts = ListOf(kLastCharge);
constinit const TextList ChargeStateTexts = ListOf(kChargeState);
constinit const TextList ChargeStateBasicTexts = ListOf(kChargeStateBasic);
constinit const TextList ChargeTypeTexts = ListOf(kChargeType);
constinit const TextList SwitchUnitTexts = ListOf(kSwitchUnit);
constinit const TextList ButtonPressedTexts = ListOf(kButtonPressed);
constinit const TextList SmartInputStateTexts = ListOf(kSmartInputState);
constinit const TextList LockStateTexts = ListOf(kLockState);
constinit const TextList PhaseWakeTexts = ListOf(kPhaseWake);
constinit const TextList PhaseModuleTexts = ListOf(kPhaseModule);
constinit const TextList PhaseSwitchStateTexts = ListOf(kPhaseSwitchState);
constinit const TextList BrandCurrentTexts = ListOf(kBrandCurrent);
constinit const TextList BrandNameTexts = ListOf(kBrandName);
constinit const TextList CalibrationTexts = ListOf(kCalibration);
constinit const TextList PotentiometerTexts = ListOf(kPotentiometer);
constinit const TextList PpResistorTexts = ListOf(kPpResistor);
constinit const TextList PpBypassTexts = ListOf(kPpBypass);
constinit const TextList SensorBypassTexts = ListOf(kSensorBypass);
constinit const TextList RelayStateTexts = ListOf(kRelayState);
constinit const TextList BootloaderStateTexts = ListOf(kBootloaderState);
constinit const TextList FirmwareStateTexts = ListOf(kFirmwareState);
constinit const TextList ActiveProfileTexts = ListOf(kActiveProfile);
constinit const TextList ErrorResetTexts = ListOf(kErrorReset);
constinit const TextList LightingModeTexts = ListOf(kLightingMode);
constinit const TextList BrightnessTexts = ListOf(kBrightness);
constinit const TextList ExternalButtonTexts = ListOf(kExternalButton);
constinit const TextList SimplifiedPilotTexts = ListOf(kSimplifiedPilot);
constinit const TextList StandbyTexts = ListOf(kStandby);
constinit const TextList SmartInputTexts = ListOf(kSmartInput);
constinit const TextList BackupModeTexts = ListOf(kBackupMode);
// Remains a separate object from BrandCurrentTexts despite equal contents, so the limits can gain
// entries independently.
constinit const TextList CurrentLimitTexts = ListOf(kCurrentLimit);
constinit const TextList ExternalLedTexts = ListOf(kExternalLed);
constinit const TextList AutoUnlockTexts = ListOf(kAutoUnlock);
constinit const TextList WakeTriggerTexts = ListOf(kWakeTrigger);
constinit const TextList WakeDurationTexts = ListOf(kWakeDuration);
constinit const TextList PhaseModeTexts = ListOf(kPhaseMode);
constinit const TextList PhaseModeDominantTexts = ListOf(kPhaseModeDominant);
// The compile-time checks above cover the arrays behind this list and ParityStopTexts, so a code
// has the same position here and in the link's tables.
constinit const TextList BaudTexts = ListOf(kBaud);
constinit const TextList ParityStopTexts = ListOf(kParityStop);
