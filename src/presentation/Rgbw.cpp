#include "Rgbw.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <string>

#include "Convert.h"

TRGBW::TRGBW(QLabel* swatch, QLineEdit* whiteEdit)
    : swatch(swatch)
    , whiteEdit(whiteEdit)
{ }

void TRGBW::SetColour(uint32_t value)
{
    SetSwatchColour(swatch,
        QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
            static_cast<int>((value >> 16) & 0xFFu)));
    whiteEdit->setText(QString::number(value >> 24));
}

uint32_t TRGBW::GetColour() const
{
    const std::string text = whiteEdit->text().toStdString();
    int32_t white = StrToInt(text);
    if (white < 0)
        white = 0;
    // Keeping only the low 8 bits would write another level than the one typed.
    if (white > 255)
        throw EConvertError(text);
    return SwatchColour(swatch) | (static_cast<uint32_t>(white) << 24);
}

void TRGBW::Show()
{
    whiteEdit->setEnabled(true);
    swatch->setEnabled(true);
}

void TRGBW::Blank()
{
    whiteEdit->clear();
    whiteEdit->setEnabled(false);
    SetSwatchColour(swatch, QColor(0, 0, 0));
    swatch->setEnabled(false);
}

void TRGBW::SetSwatchColour(QLabel* swatch, const QColor& colour)
{
    // The colour lives in the palette of every colour group, so a disabled swatch
    // paints and reports the same colour.
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, QColor(colour.red(), colour.green(), colour.blue()));
    swatch->setPalette(palette);
    swatch->setAutoFillBackground(true);
}

uint32_t TRGBW::SwatchColour(const QLabel* swatch)
{
    const QColor colour = swatch->palette().color(QPalette::Active, QPalette::Window);
    return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8)
        | (static_cast<uint32_t>(colour.blue()) << 16);
}
