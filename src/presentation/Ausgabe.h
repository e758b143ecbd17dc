#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "Catalog.h"
#include "Register.h"
#include "ValueTexts.h"

class QLabel;
class QObject;
class QString;
class QWidget;
class TRGBW;

enum class DisplayKind : int32_t {
    Text = 0, // label text from the row's value text list
    Decimal = 1, // unsigned decimal
    Hex16 = 2, // four upper-case hex digits
    HexBytes = 3, // two upper-case hex digits per byte, no separators
    Choice = 4, // selected item of a choice box filled from the row's list
    Colour = 5, // an RGBW cell
};

// One row of the binder's table. `control` is a QLabel, QLineEdit or QComboBox
// (any other widget is left alone); rows of kind Colour use `cell` instead. In which modes and
// variants the row applies, and whether it is writable, is the catalog entry's to say.
struct ControlBinding {
    const CatalogEntry* entry;
    int32_t registerIndex;
    DisplayKind kind;
    QWidget* control;
    TRGBW* cell;
    const char* const* texts;
    int32_t textCount;
};

// A status caption of the window that changes with the product variant.
struct VariantCaption {
    const char* labelName; // objectName of the caption label
    const char* basic;
    const char* standard;
};
// The ten captions in the order the relabel operations set them.
extern const std::array<VariantCaption, 10> VariantCaptions;
using VariantCaptionLabels = std::array<QLabel*, 10>;
// The ten caption labels below `window`, found by objectName (null where missing), so that a
// window looks them up once instead of at every refresh.
VariantCaptionLabels FindVariantCaptionLabels(const QObject* window);
// Sets the ten captions for one variant in the installed language; the window's RelabelStandard
// and RelabelBasic are this.
void SetVariantCaptions(const VariantCaptionLabels& labels, bool basic);

// Output binder between the register table and the window's controls: shows the
// table for the connected device's mode and product variant, and copies the
// user's entries back before a write. Owns neither the table nor the controls.
class TAusgabe {
public:
    static constexpr int kRowCount = 70;

    TAusgabe(TRegister& registers, std::function<void()> relabelStandard, std::function<void()> relabelBasic);

    // Binds the row of `registerIndex` to a label, edit or choice box. False when no
    // row has that register or the row is a Colour row.
    bool Bind(int registerIndex, QWidget* control);
    // Binds a Colour row to its RGBW cell. False when no row has that register or the
    // row is not a Colour row.
    bool Bind(int registerIndex, TRGBW* cell);
    // Replaces the value text list of a row; nothing happens when no row has the register.
    void SetTexts(int registerIndex, const char* const* texts, int count);
    void SetTexts(int registerIndex, const TextList& list);

    // Shows the register table in the bound controls, value texts and captions in the installed
    // language.
    void Refresh();
    // After a change of language: the filled choice boxes take their items in the new language
    // in place (the selection stays, nothing is collected or kept), then Refresh shows the table
    // again. Nothing happens before the first Refresh, while the controls still show the design.
    void Retranslate();
    // Copies the bound inputs of every applicable writable row into the table.
    // Throws EConvertError for a Decimal edit that holds no integer or a number
    // above 65535, and for an RGBW white level that holds no integer or one above
    // 255; rows before it are already stored, rows after it are not collected.
    void CollectEdits();
    // Rows first..last were written: a typed entry that the last CollectEdits took and that has not
    // changed since is released, so the next Refresh shows the table (a typed "007" as "7"); values
    // loaded from a file stay kept until Release().
    void Written(int first, int last);

    // Keeps what the user typed, chose or loaded: Refresh leaves a kept row's control alone
    // until Release() or the write of that entry (Written), so that a read already under way
    // cannot overwrite an entry before "Änderungen übernehmen" writes it. Keep takes the row whose
    // control, swatch or white edit is `control` (nothing when none); KeepAll every applicable
    // writable row.
    void Keep(const QWidget* control);
    void KeepAll();
    void Release();
    bool IsKept(int registerIndex) const;

private:
    void ApplyVariant();
    int FindRow(int registerIndex) const; // row number, -1 for none
    bool IsApplicable(const ControlBinding& row) const;
    bool ShownByEarlierRow(int rowNumber) const;
    void ShowRow(const ControlBinding& row);
    void BlankRow(const ControlBinding& row);
    void CollectRow(const ControlBinding& row);
    static void PutText(QWidget* control, const QString& text);
    static std::string TakeText(const QWidget* control);

    TRegister& registers;
    std::function<void()> relabelStandard;
    std::function<void()> relabelBasic;
    std::array<ControlBinding, kRowCount> rows;
    std::array<bool, kRowCount> kept{};
    std::array<bool, kRowCount> taken{}; // kept and copied into the table, unchanged since
    std::array<bool, kRowCount> loaded{}; // kept from a loaded file: stays kept after its write too
    bool refreshed = false;
};
