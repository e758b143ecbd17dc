#pragma once
#include <cstdint>

// German wording of every coded register value: code n is the text at position n,
// counting from 0. A code at or above the count has no text and no fallback.
// Texts are UTF-8; turn them into QString with QString::fromUtf8.
struct TextList {
    const char* const* texts;
    int32_t count;
};

// Registers 5 and 8 have one list per product variant; PhaseModeTexts serves
// registers 53 to 57 and 59; BrandCurrentTexts and CurrentLimitTexts share their
// wording but stay separate lists.

// Identity and status, shown as label text.
extern const TextList ActiveSoftwareTexts;
extern const TextList ProductTypeTexts;
extern const TextList ErrorStateTexts;
extern const TextList ErrorStateBasicTexts;
extern const TextList PlugStateTexts;
extern const TextList LastChargeTexts;
extern const TextList ChargeStateTexts;
extern const TextList ChargeStateBasicTexts;
extern const TextList ChargeTypeTexts;
extern const TextList SwitchUnitTexts;
extern const TextList ButtonPressedTexts;
extern const TextList SmartInputStateTexts;
extern const TextList LockStateTexts;
extern const TextList PhaseWakeTexts;
extern const TextList PhaseModuleTexts;
extern const TextList PhaseSwitchStateTexts;
extern const TextList BrandCurrentTexts;
extern const TextList BrandNameTexts;
extern const TextList CalibrationTexts;
extern const TextList PotentiometerTexts;
extern const TextList PpResistorTexts;
extern const TextList PpBypassTexts;
extern const TextList SensorBypassTexts;
extern const TextList RelayStateTexts;

// Bootloader state, shown as label text.
extern const TextList BootloaderStateTexts;
extern const TextList FirmwareStateTexts;

// Settings, offered as choice box items; the selected position is the value written.
extern const TextList ActiveProfileTexts;
extern const TextList ErrorResetTexts;
extern const TextList LightingModeTexts;
extern const TextList BrightnessTexts;
extern const TextList ExternalButtonTexts;
extern const TextList SimplifiedPilotTexts;
extern const TextList StandbyTexts;
extern const TextList SmartInputTexts;
extern const TextList BackupModeTexts;
extern const TextList CurrentLimitTexts;
extern const TextList ExternalLedTexts;
extern const TextList AutoUnlockTexts;
extern const TextList WakeTriggerTexts;
extern const TextList WakeDurationTexts;
extern const TextList PhaseModeTexts;
extern const TextList PhaseModeDominantTexts;

// RS485 parameters of the controller, offered as choice box items.
extern const TextList BaudTexts;
extern const TextList ParityStopTexts;
