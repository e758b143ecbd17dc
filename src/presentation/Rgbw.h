#pragma once
#include <cstdint>

class QColor;
class QLabel;
class QLineEdit;

// Shows and edits one 32-bit RGBW colour register with two controls of the window:
// a swatch label whose opaque background is bits 0..23 (red in the lowest byte) and
// an edit holding the white level, bits 24..31, in decimal. Owns neither control;
// its only state is theirs.
class TRGBW {
public:
    TRGBW(QLabel* swatch, QLineEdit* whiteEdit);

    // Swatch colour from the low 24 bits, edit text from the top byte ("0" for 0).
    // Enabled states are left alone.
    void SetColour(uint32_t value);
    // Low 24 bits from the swatch, top byte from the white-level edit.
    // Throws EConvertError when the edit holds no integer (an empty text too) or a
    // level above 255; a negative level counts as 0. The controls are not changed.
    uint32_t GetColour() const;
    void Show(); // enables the edit, then the swatch
    void Blank(); // empty, disabled edit; black, disabled swatch

    // Paints a swatch opaquely in the red, green and blue of `colour`; its alpha is
    // ignored. Used by SetColour and by the window when the colour dialog is confirmed.
    static void SetSwatchColour(QLabel* swatch, const QColor& colour);
    // The swatch's colour as 0x00BBGGRR.
    static uint32_t SwatchColour(const QLabel* swatch);

    bool Owns(const void* control) const { return control == swatch || control == whiteEdit; }

private:
    QLabel* swatch;
    QLineEdit* whiteEdit;
};
