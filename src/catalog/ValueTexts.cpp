#include "ValueTexts.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "LineSettings.h"

namespace {

template <std::size_t N> constexpr TextList ListOf(const char* const (&texts)[N])
{
    return TextList{texts, static_cast<int32_t>(N)};
}

template <std::size_t N> constexpr TextList ListOf(const std::array<const char*, N>& texts)
{
    return TextList{texts.data(), static_cast<int32_t>(N)};
}

constexpr const char* kActiveSoftware[] = {
    "Bootloader",
    "Firmware",
};
constexpr const char* kProductType[] = {
    "Undefiniert",
    "EV Ampliva Ladesteuerung",
    "EV Ampliva BASIC Ladesteuerung",
};
constexpr const char* kErrorState[] = {
    "Kein Fehler",
    "Fehler CP-Guard",
    "Fehler CP-Control",
    "Schaltunit hat abgeworfen (z.b. Diffsensor ausgelöst)",
    "Schaltunit Kontakt-Klebung",
    "Flash-Speicher-Fehler (CRC32)",
    "Übertemperatur trotz Stromreduzierung",
};
constexpr const char* kErrorStateBasic[] = {
    "Kein Fehler",
    "Fehler CP-Guard",
    "Fehler CP-Control",
    "Fehler PP-Widerstand nicht erkannt",
    "Sensor-Kalibrierung",
    "Sensor hat mehrfach ausgelöst",
    "Flash-Speicher-Fehler (CRC32)",
    "Übertemperatur trotz Stromreduzierung",
};
constexpr const char* kPlugState[] = {
    "Stecker vom Fahrzeug getrennt",
    "Stecker steckt am Fahrzeug",
    "Undefiniert",
};
constexpr const char* kLastCharge[] = {
    "Undefiniert",
    "Erfolgreich beendet",
    "Fehlerhaft beendet",
};
constexpr const char* kChargeState[] = {
    "Ladevorgang ist möglich",
    "Ladevorgang gesperrt",
    "Freigegeben, durch Fahrzeug unterbrochen",
    "Schaltunit freigegeben",
    "Ladevorgang wird beendet, warte auf Fahrzeug",
    "Fehler in CP-Control",
    "Fehler wird zurückgesetzt",
    "WAKE-Sequenz ist aktiv",
    "Warte auf Phasenumschaltung",
    "Warte auf Stecker-Reconnect (Safe-Modus)",
};
constexpr const char* kChargeStateBasic[] = {
    "Ladevorgang ist möglich",
    "Ladevorgang gesperrt",
    "Freigegeben, durch Fahrzeug unterbrochen",
    "Relais freigegeben",
    "Ladevorgang wird beendet, warte auf Fahrzeug",
    "Fehler in CP-Control",
    "Fehler wird zurückgesetzt",
    "WAKE-Sequenz ist aktiv",
};
constexpr const char* kChargeType[] = {
    "Undefiniert",
    "Normaler Ladevorgang (6A - 16A/32A pro Phase möglich)",
    "Vereinfachter-Pilot erkannt (min. 10A Phasenstrom)",
};
constexpr const char* kSwitchUnit[] = {
    "Netzspannung getrennt",
    "Warte auf Netzspannungs-Schaltung",
    "Netzspannung geschaltet",
    "Warte auf die Trennung",
    "Klebung der Kontakte",
};
constexpr const char* kButtonPressed[] = {
    "Lock-Eingabe aktiv",
    "Ja",
    "Nein",
};
constexpr const char* kSmartInputState[] = {
    "Undefiniert",
    "Analog aktiv -> Freigegeben / Gesperrt / Analog-Kennlinie",
    "PWM aktiv -> PWM-Kennlinie",
    "PWM unzulässiger Bereich -> Ladevorgang gesperrt",
};
constexpr const char* kLockState[] = {
    "Undefiniert",
    "Gesperrt",
    "Freigegeben",
    "Eingabe aktiv",
};
constexpr const char* kPhaseWake[] = {
    "Safe-Mode",
    "5s Wake-Sequenz vor jedem Phasenwechsel",
    "10s Wake-Sequenz vor jedem Phasenwechsel",
    "20s Wake-Sequenz vor jedem Phasenwechsel",
    "30s Wake-Sequenz vor jedem Phasenwechsel",
    "60s Wake-Sequenz vor jedem Phasenwechsel",
    "120s Wake-Sequenz vor jedem Phasenwechsel",
    "240s Wake-Sequenz vor jedem Phasenwechsel",
};
constexpr const char* kPhaseModule[] = {
    "Undefiniert",
    "Modul erkannt",
    "Kein Modul erkannt",
};
constexpr const char* kPhaseSwitchState[] = {
    "Undefiniert",
    "Fehler",
    "Modul-Erkennung aktiv",
    "Relais sind geöffnet (1-Phasig aktiv)",
    "Relais Schalt-Vorbereitung",
    "Relais ziehen an",
    "Relais sind geschlossen (3-Phasig aktiv)",
    "Warte auf Relais-Öffnung",
};
constexpr const char* kBrandCurrent[] = {
    "16A begrenzt",
    "32A begrenzt",
};
constexpr const char* kBrandName[] = {
    "KORVANTE",
    "Vestrel",
};
constexpr const char* kCalibration[] = {
    "Nicht kalibriert",
    "Kalibriert",
};
constexpr const char* kPotentiometer[] = {
    "Undefiniert",
    "Potentiometer erkannt",
    "Kein Potentiometer",
};
constexpr const char* kPpResistor[] = {
    "Undefiniert",
    "Unzulässiger Wert",
    "GND",
    "Offen",
    "32A (220 Ohm)",
    "20A (680 Ohm)",
    "13A (1500 Ohm)",
};
constexpr const char* kPpBypass[] = {
    "Kein PP-Widerstand benötigt",
    "PP-Widerstand benötigt",
};
constexpr const char* kSensorBypass[] = {
    "Kein Sensor benötigt",
    "Sensor benötigt",
};
constexpr const char* kRelayState[] = {
    "Relais offen",
    "Warte auf Diffsensor",
    "Relais geschlossen",
};
constexpr const char* kBootloaderState[] = {
    "Warte auf Update-Start",
    "Firmware-Update aktiv",
};
constexpr const char* kFirmwareState[] = {
    "Undefiniert",
    "Firmware valide",
    "Keine oder fehlerhafte Firmware",
};
constexpr const char* kActiveProfile[] = {
    "1",
    "2",
    "3",
    "4",
    "5",
};
constexpr const char* kErrorReset[] = {
    "Rücksetzung wenn Typ2-Stecker abgezogen wird oder Modbus",
    "Rücksetzung nur durch Modbus",
};
constexpr const char* kLightingMode[] = {
    "Beleuchtung aus (außer TintPad)",
    "Beleuchtung bunt nach Lade-Zustand",
    "Beleuchtung weiß, wenn lädt (wie externe LED)",
    "Durch Anwender gesteuert (PWM-Werte)",
};
constexpr const char* kBrightness[] = {
    "Aus",
    "20 %",
    "30 %",
    "40 %",
    "50 %",
    "60 %",
    "70 %",
    "80 %",
    "90 %",
    "100 %",
};
constexpr const char* kExternalButton[] = {
    "Deaktiviert (Externe Taste gedrückt (Modbus) weiterhin valide)",
    "Abwurf aktiviert",
    "Profil-System aktiviert",
    "Abwurf und Profil-System aktiviert",
};
constexpr const char* kSimplifiedPilot[] = {
    "Deaktiviert",
    "Aktiviert (10 A Mindestphasenstrom benötigt, sonst Sperre)",
};
constexpr const char* kStandby[] = {
    "Deaktiviert (Steuerung bleibt aktiv)",
    "Aktiviert",
};
constexpr const char* kSmartInput[] = {
    "Wird ignoriert (Analog und PWM)",
    "SMART-Eingangs-Ladestrom wird verwendet",
};
constexpr const char* kBackupMode[] = {
    "Backup-Ladestrom wird nicht geladen",
    "Backup-Ladestrom wird nach Neustart geladen",
    "Neustart und Modbus-Watchdog (Timeout): 2s",
    "Neustart und Modbus-Watchdog (Timeout): 5s",
    "Neustart und Modbus-Watchdog (Timeout): 10s",
    "Neustart und Modbus-Watchdog (Timeout): 30s",
    "Neustart und Modbus-Watchdog (Timeout): 60s",
};
constexpr const char* kCurrentLimit[] = {
    "16A begrenzt",
    "32A begrenzt",
};
constexpr const char* kExternalLed[] = {
    "Aus",
    "An",
    "Status Ausgabe",
};
constexpr const char* kAutoUnlock[] = {
    "Deaktiviert",
    "Aktiviert",
};
constexpr const char* kWakeTrigger[] = {
    "Deaktiviert",
    "Einmalig pro Anstecken nach 120s",
    "Alle 30s",
    "Alle 60s",
    "Alle 120s",
    "Alle 300s",
    "Alle 600s",
};
constexpr const char* kWakeDuration[] = {
    "5s",
    "10s",
    "20s",
    "30s",
    "60s",
};
constexpr const char* kPhaseMode[] = {
    "1-Phasig",
    "3-Phasig",
};
constexpr const char* kPhaseModeDominant[] = {
    "1-Phasig",
    "3-Phasig",
    "3-Phasig (dominant)",
};
// The RS485 codes count along the link's line tables; their texts live there.
constexpr auto kBaud = [] {
    std::array<const char*, std::size(kLineSpeeds)> texts{};
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = kLineSpeeds[i].text;
    return texts;
}();
constexpr auto kParityStop = [] {
    std::array<const char*, std::size(kLineFormats)> texts{};
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = kLineFormats[i].text;
    return texts;
}();

} // namespace

// constinit: the lists are complete before any dynamic initialisation, so
// tables in other files may refer to them from static storage.
constinit const TextList ActiveSoftwareTexts = ListOf(kActiveSoftware);
constinit const TextList ProductTypeTexts = ListOf(kProductType);
constinit const TextList ErrorStateTexts = ListOf(kErrorState);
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
constinit const TextList CurrentLimitTexts = ListOf(kCurrentLimit);
constinit const TextList ExternalLedTexts = ListOf(kExternalLed);
constinit const TextList AutoUnlockTexts = ListOf(kAutoUnlock);
constinit const TextList WakeTriggerTexts = ListOf(kWakeTrigger);
constinit const TextList WakeDurationTexts = ListOf(kWakeDuration);
constinit const TextList PhaseModeTexts = ListOf(kPhaseMode);
constinit const TextList PhaseModeDominantTexts = ListOf(kPhaseModeDominant);
constinit const TextList BaudTexts = ListOf(kBaud);
constinit const TextList ParityStopTexts = ListOf(kParityStop);
