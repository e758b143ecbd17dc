#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Catalog.h"

// One piece of a read or write range: a row it covers wholly (with its value when data came
// along), a row it covers only in part, or addresses the register map does not know.
struct DecodedRow {
    enum class Cover : uint8_t { Whole, Part, Outside };
    Cover cover = Cover::Outside;
    const CatalogEntry* entry = nullptr; // nullptr for Outside
    uint16_t from = 0; // the addresses of the range inside this piece: from .. to - 1
    uint16_t to = 0;
    bool hasValue = false;
    uint32_t value = 0; // numeric rows
    std::string text; // the value as the window shows it ("16000", a code's text, hex bytes)
};

// Splits the range of `quantity` registers from `start` into pieces in address order. The
// controller's map counts addresses in bytes, so the range covers start .. start + 2 * quantity - 1.
// `data` holds the range's bytes in wire order, or is empty (a read request): then no values.
std::vector<DecodedRow> DecodeRange(
    uint16_t start, uint16_t quantity, std::span<const uint8_t> data, bool basic = false);

// In the chosen language: "Modbus Ladestrom [mA]: 16000", "Seriennummer: nur teilweise (Adresse 9 bis 12)",
// "Adresse 200 bis 203: nicht in der Registertabelle".
std::string RowText(const DecodedRow& row, bool basic = false);
