/*
 * Compares display texts, looked up by numeric code, with a table of expected counts and sample
 * wordings. Cases() supplies that table to two tests: one walks through the entries of each list,
 * the other compares the lists in the table with those Catalog() refers to, so that neither side
 * can grow alone. Lists are told apart there by the address of their TextList, not by wording. The
 * other two tests pin codes whose text is easily mistaken, and two lists that read the same but
 * must stay separate.
 */
#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <utility>
#include <vector>

#include "Catalog.h"
#include "ValueTexts.h"

namespace {

// Expected texts as UTF-16 literals with escaped umlauts, so the check does not
// depend on how either source file is encoded.
struct ListCase {
    const char* name;
    const TextList* list;
    int32_t count;
    // Pairs of code and expected text. The code is used as an index without a further check, so it
    // must stay below count. Entries not sampled here are only checked for being present and not
    // empty.
    std::vector<std::pair<int, const char16_t*>> samples;
};

// The table is built at the first call and returned by reference, so the tests share one copy. A
// new list needs a row here, a higher total in the first test, and a catalog entry that uses it,
// or the second test fails.
const std::vector<ListCase>& Cases()
{
    static const std::vector<ListCase> cases{
        {"ActiveSoftwareTexts", &ActiveSoftwareTexts, 2, {{0, u"Bootloader"}, {1, u"Firmware"}}},
        {"ProductTypeTexts", &ProductTypeTexts, 3, {{0, u"Undefiniert"}, {2, u"EV Ampliva BASIC Ladesteuerung"}}},
        {"ErrorStateTexts", &ErrorStateTexts, 7,
            {{0, u"Kein Fehler"}, {3, u"Schaltunit hat abgeworfen (z.b. Diffsensor ausgel\u00F6st)"},
                {6, u"\u00DCbertemperatur trotz Stromreduzierung"}}},
        {"ErrorStateBasicTexts", &ErrorStateBasicTexts, 8,
            {{0, u"Kein Fehler"}, {5, u"Sensor hat mehrfach ausgel\u00F6st"},
                {7, u"\u00DCbertemperatur trotz Stromreduzierung"}}},
        {"PlugStateTexts", &PlugStateTexts, 3, {{0, u"Stecker vom Fahrzeug getrennt"}, {2, u"Undefiniert"}}},
        {"LastChargeTexts", &LastChargeTexts, 3, {{0, u"Undefiniert"}, {2, u"Fehlerhaft beendet"}}},
        {"ChargeStateTexts", &ChargeStateTexts, 10,
            {{0, u"Ladevorgang ist m\u00F6glich"}, {6, u"Fehler wird zur\u00FCckgesetzt"},
                {9, u"Warte auf Stecker-Reconnect (Safe-Modus)"}}},
        {"ChargeStateBasicTexts", &ChargeStateBasicTexts, 8,
            {{0, u"Ladevorgang ist m\u00F6glich"}, {6, u"Fehler wird zur\u00FCckgesetzt"},
                {7, u"WAKE-Sequenz ist aktiv"}}},
        {"ChargeTypeTexts", &ChargeTypeTexts, 3,
            {{0, u"Undefiniert"}, {1, u"Normaler Ladevorgang (6A - 16A/32A pro Phase m\u00F6glich)"},
                {2, u"Vereinfachter-Pilot erkannt (min. 10A Phasenstrom)"}}},
        {"SwitchUnitTexts", &SwitchUnitTexts, 5, {{0, u"Netzspannung getrennt"}, {4, u"Klebung der Kontakte"}}},
        {"ButtonPressedTexts", &ButtonPressedTexts, 3, {{0, u"Lock-Eingabe aktiv"}, {2, u"Nein"}}},
        {"SmartInputStateTexts", &SmartInputStateTexts, 4,
            {{0, u"Undefiniert"}, {1, u"Analog aktiv -> Freigegeben / Gesperrt / Analog-Kennlinie"},
                {2, u"PWM aktiv -> PWM-Kennlinie"}, {3, u"PWM unzul\u00E4ssiger Bereich -> Ladevorgang gesperrt"}}},
        {"LockStateTexts", &LockStateTexts, 4, {{0, u"Undefiniert"}, {3, u"Eingabe aktiv"}}},
        {"PhaseWakeTexts", &PhaseWakeTexts, 8, {{0, u"Safe-Mode"}, {7, u"240s Wake-Sequenz vor jedem Phasenwechsel"}}},
        {"PhaseModuleTexts", &PhaseModuleTexts, 3, {{0, u"Undefiniert"}, {2, u"Kein Modul erkannt"}}},
        {"PhaseSwitchStateTexts", &PhaseSwitchStateTexts, 8,
            {{0, u"Undefiniert"}, {3, u"Relais sind ge\u00F6ffnet (1-Phasig aktiv)"},
                {7, u"Warte auf Relais-\u00D6ffnung"}}},
        {"BrandCurrentTexts", &BrandCurrentTexts, 2, {{0, u"16A begrenzt"}, {1, u"32A begrenzt"}}},
        {"BrandNameTexts", &BrandNameTexts, 2, {{0, u"KORVANTE"}, {1, u"Vestrel"}}},
        {"CalibrationTexts", &CalibrationTexts, 2, {{0, u"Nicht kalibriert"}, {1, u"Kalibriert"}}},
        {"PotentiometerTexts", &PotentiometerTexts, 3, {{0, u"Undefiniert"}, {2, u"Kein Potentiometer"}}},
        {"PpResistorTexts", &PpResistorTexts, 7,
            {{0, u"Undefiniert"}, {1, u"Unzul\u00E4ssiger Wert"}, {6, u"13A (1500 Ohm)"}}},
        {"PpBypassTexts", &PpBypassTexts, 2,
            {{0, u"Kein PP-Widerstand ben\u00F6tigt"}, {1, u"PP-Widerstand ben\u00F6tigt"}}},
        {"SensorBypassTexts", &SensorBypassTexts, 2, {{0, u"Kein Sensor ben\u00F6tigt"}, {1, u"Sensor ben\u00F6tigt"}}},
        {"RelayStateTexts", &RelayStateTexts, 3, {{0, u"Relais offen"}, {2, u"Relais geschlossen"}}},
        {"BootloaderStateTexts", &BootloaderStateTexts, 2,
            {{0, u"Warte auf Update-Start"}, {1, u"Firmware-Update aktiv"}}},
        {"FirmwareStateTexts", &FirmwareStateTexts, 3, {{0, u"Undefiniert"}, {2, u"Keine oder fehlerhafte Firmware"}}},
        {"ActiveProfileTexts", &ActiveProfileTexts, 5, {{0, u"1"}, {4, u"5"}}},
        {"ErrorResetTexts", &ErrorResetTexts, 2,
            {{0, u"R\u00FCcksetzung wenn Typ2-Stecker abgezogen wird oder Modbus"},
                {1, u"R\u00FCcksetzung nur durch Modbus"}}},
        {"LightingModeTexts", &LightingModeTexts, 4,
            {{0, u"Beleuchtung aus (au\u00DFer TintPad)"},
                {2, u"Beleuchtung wei\u00DF, wenn l\u00E4dt (wie externe LED)"},
                {3, u"Durch Anwender gesteuert (PWM-Werte)"}}},
        {"BrightnessTexts", &BrightnessTexts, 10,
            {{0, u"Aus"}, {1, u"20 %"}, {2, u"30 %"}, {3, u"40 %"}, {4, u"50 %"}, {5, u"60 %"}, {6, u"70 %"},
                {7, u"80 %"}, {8, u"90 %"}, {9, u"100 %"}}},
        {"ExternalButtonTexts", &ExternalButtonTexts, 4,
            {{0, u"Deaktiviert (Externe Taste gedr\u00FCckt (Modbus) weiterhin valide)"},
                {3, u"Abwurf und Profil-System aktiviert"}}},
        {"SimplifiedPilotTexts", &SimplifiedPilotTexts, 2,
            {{0, u"Deaktiviert"}, {1, u"Aktiviert (10 A Mindestphasenstrom ben\u00F6tigt, sonst Sperre)"}}},
        {"StandbyTexts", &StandbyTexts, 2, {{0, u"Deaktiviert (Steuerung bleibt aktiv)"}, {1, u"Aktiviert"}}},
        {"SmartInputTexts", &SmartInputTexts, 2,
            {{0, u"Wird ignoriert (Analog und PWM)"}, {1, u"SMART-Eingangs-Ladestrom wird verwendet"}}},
        {"BackupModeTexts", &BackupModeTexts, 7,
            {{0, u"Backup-Ladestrom wird nicht geladen"}, {6, u"Neustart und Modbus-Watchdog (Timeout): 60s"}}},
        {"CurrentLimitTexts", &CurrentLimitTexts, 2, {{0, u"16A begrenzt"}, {1, u"32A begrenzt"}}},
        {"ExternalLedTexts", &ExternalLedTexts, 3, {{0, u"Aus"}, {2, u"Status Ausgabe"}}},
        {"AutoUnlockTexts", &AutoUnlockTexts, 2, {{0, u"Deaktiviert"}, {1, u"Aktiviert"}}},
        {"WakeTriggerTexts", &WakeTriggerTexts, 7, {{0, u"Deaktiviert"}, {6, u"Alle 600s"}}},
        {"WakeDurationTexts", &WakeDurationTexts, 5, {{0, u"5s"}, {4, u"60s"}}},
        {"PhaseModeTexts", &PhaseModeTexts, 2, {{0, u"1-Phasig"}, {1, u"3-Phasig"}}},
        {"PhaseModeDominantTexts", &PhaseModeDominantTexts, 3, {{0, u"1-Phasig"}, {2, u"3-Phasig (dominant)"}}},
        {"BaudTexts", &BaudTexts, 8, {{0, u"2400 Baud"}, {6, u"75000 Baud"}, {7, u"115200 Baud"}}},
        {"ParityStopTexts", &ParityStopTexts, 4,
            {{0, u"Keine Parit\u00E4t / 1 Stop-Bit"}, {1, u"Keine Parit\u00E4t / 2 Stop-Bits"},
                {2, u"Grade Parit\u00E4t / 1 Stop-Bit"}, {3, u"Ungerade Parit\u00E4t / 1 Stop-Bit"}}},
    };
    return cases;
}

TEST(ValueTextsTest, EveryListHasItsCountAndTexts)
{
    int32_t total = 0;
    for (const ListCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // ASSERT leaves the test at the first wrong count, because the indexes used below are only
        // known to be in range once the count holds. The lists after it then go unchecked in that
        // run.
        ASSERT_EQ(c.list->count, c.count);
        total += c.list->count;
        for (int32_t i = 0; i < c.list->count; ++i) {
            ASSERT_NE(c.list->texts[i], nullptr) << i;
            EXPECT_FALSE(QString::fromUtf8(c.list->texts[i]).isEmpty()) << i;
        }
        // The list's bytes are decoded as UTF-8 and the expected text as UTF-16 up to its
        // terminator, so both meet as QString. A list stored in another encoding would fail on
        // samples with umlauts, such as code 6 of ErrorStateTexts, which begins with U+00DC.
        for (const auto& [code, text] : c.samples)
            EXPECT_EQ(QString::fromUtf8(c.list->texts[code]), QString::fromUtf16(text)) << "code " << code;
    }
    // Sum of the counts in the table. Since each list already matched its row, this fails when a
    // row is added or removed, or when a list and its row change length together. One more list of
    // 3 texts would make it 187.
    EXPECT_EQ(total, 184);
}

// Every list the catalog shows a row with is checked above, and every list checked is one a row uses.
TEST(ValueTextsTest, TheCasesAreTheListsOfTheCatalog)
{
    // Held as a set, so a list that several rows share counts once.
    std::set<const TextList*> used;
    for (const CatalogEntry& entry : Catalog()) {
        // An entry can name up to two lists. Null pointers are left out, because the last loop
        // reads texts[0] through each collected pointer for its message.
        for (const TextList* list : {entry.texts, entry.basicTexts}) {
            if (list != nullptr)
                used.insert(list);
        }
    }
    std::set<const TextList*> checked;
    // insert reports false for an address already present, so a row copied without changing its
    // list is caught here even if its name differs.
    for (const ListCase& c : Cases())
        EXPECT_TRUE(checked.insert(c.list).second) << c.name << " twice";
    for (const ListCase& c : Cases())
        EXPECT_EQ(used.count(c.list), 1u) << c.name << " is no row's list";
    // The opposite direction, from catalog to table. Only the address is known here, so the first
    // text has to identify the list in the message.
    for (const TextList* list : used)
        EXPECT_EQ(checked.count(list), 1u) << "a list of the catalog is not checked: " << list->texts[0];
}

TEST(ValueTextsTest, CodesThatReadDifferentlyThanExpected)
{
    struct Case {
        const TextList* list;
        int code;
        const char* text;
    };
    // The code is an index, not the value shown: from brightness code 1 on, the percentage is
    // (code + 1) * 10, so code 1 reads 20 % and code 9 reads 100 %.
    const Case cases[] = {
        {&BrightnessTexts, 1, "20 %"}, // no 10 % step
        {&BrightnessTexts, 9, "100 %"}, {&BaudTexts, 6, "75000 Baud"}, // not 76800
        {&PlugStateTexts, 2, "Undefiniert"}, {&ActiveProfileTexts, 0, "1"}, // profile number minus one
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.list->texts[c.code], c.text);
}

TEST(ValueTextsTest, EqualWordingStaysTwoLists)
{
    // Compares the addresses of the two arrays, not their words, so merging them into one array
    // would fail here although the texts match.
    EXPECT_NE(BrandCurrentTexts.texts, CurrentLimitTexts.texts);
    // Equal lengths come first, so the loop bounded by one list cannot run past the end of the
    // other.
    ASSERT_EQ(BrandCurrentTexts.count, CurrentLimitTexts.count);
    for (int32_t i = 0; i < BrandCurrentTexts.count; ++i)
        EXPECT_STREQ(BrandCurrentTexts.texts[i], CurrentLimitTexts.texts[i]);
}

} // namespace
