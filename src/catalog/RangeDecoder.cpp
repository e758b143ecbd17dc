/*
 * Splits an address range of a read or write into pieces along the register table and turns each
 * piece into a line of text. DecodeRange walks the range from its start, emitting a row piece or a
 * gap piece per step, and fills in values only when the data matches the range's length. RowText
 * then renders one such piece, taking a code's wording in the chosen language and otherwise the
 * text DecodeRange stored.
 */
#include "RangeDecoder.h"

#include <algorithm>
#include <cstdio>

#include "Text.h"

namespace {

std::string HexBytes(std::span<const uint8_t> bytes)
{
    std::string text;
    char digits[4];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text;
}

// `to` is exclusive: 9 and 13 give "Adresse 9 bis 12", while 200 and 201 give the single form
// "Adresse 200".
std::string Span(uint16_t from, uint16_t to)
{
    return to - from <= 1
        ? FillText(TrText("RangeDecoder", "Adresse %1"), {std::to_string(from)})
        : FillText(TrText("RangeDecoder", "Adresse %1 bis %2"), {std::to_string(from), std::to_string(to - 1)});
}

} // namespace

std::vector<DecodedRow> DecodeRange(uint16_t start, uint16_t quantity, std::span<const uint8_t> data, bool basic)
{
    std::vector<DecodedRow> rows;
    const uint32_t begin = start;
    // Held in 32 bits because a range near the top of the 16-bit address space would wrap: start
    // 65534 with 2 registers ends at 65538.
    const uint32_t end = begin + 2u * quantity;
    const bool withData = data.size() == size_t{2} * quantity;
    const RegisterTableType& table = RegisterTable();
    uint32_t at = begin;
    while (at < end) {
        // The row holding `at`, else the first row after it.
        const RegisterEntry* holding = nullptr;
        const RegisterEntry* next = nullptr;
        for (const RegisterEntry& row : table) {
            const uint32_t rowEnd = uint32_t{row.address} + row.size;
            if (row.address <= at && at < rowEnd) {
                holding = &row;
                break;
            }
            if (row.address > at && (next == nullptr || row.address < next->address))
                next = &row;
        }
        DecodedRow piece;
        piece.from = static_cast<uint16_t>(at);
        if (holding == nullptr) {
            // A gap runs to the nearest later row or the range's end, so unknown addresses form
            // one piece and `at` always advances.
            const uint32_t gapEnd = next == nullptr ? end : std::min<uint32_t>(end, next->address);
            piece.to = static_cast<uint16_t>(gapEnd);
            rows.push_back(piece);
            at = gapEnd;
            continue;
        }
        const uint32_t rowEnd = uint32_t{holding->address} + holding->size;
        const uint32_t pieceEnd = std::min(rowEnd, end);
        piece.to = static_cast<uint16_t>(pieceEnd);
        piece.entry = CatalogRow(holding->index);
        piece.cover = holding->address >= begin && rowEnd <= end ? DecodedRow::Cover::Whole : DecodedRow::Cover::Part;
        if (piece.cover == DecodedRow::Cover::Whole && withData && piece.entry != nullptr) {
            const std::span<const uint8_t> wire = data.subspan(holding->address - begin, holding->size);
            piece.hasValue = true;
            if (holding->type == ValueType::Bytes) {
                piece.text = HexBytes(wire);
            } else {
                // The first byte on the wire is the highest: 0x3E, 0x80 becomes 0x3E80, which is
                // 16000.
                for (uint8_t b : wire)
                    piece.value = piece.value << 8 | b;
                piece.text = ValueText(*piece.entry, piece.value, basic);
                // A code beyond its list has no text, so its plain number is shown instead.
                if (piece.text.empty())
                    piece.text = std::to_string(piece.value);
            }
        }
        rows.push_back(piece);
        at = pieceEnd;
    }
    return rows;
}

std::string RowText(const DecodedRow& row, bool basic)
{
    if (row.cover == DecodedRow::Cover::Outside || row.entry == nullptr)
        return FillText(TrText("RangeDecoder", "%1: nicht in der Registertabelle"), {Span(row.from, row.to)});
    const std::string label = ShownLabel(*row.entry, basic);
    if (row.cover == DecodedRow::Cover::Part)
        return FillText(TrText("RangeDecoder", "%1 nur teilweise (%2)"), {label, Span(row.from, row.to)});
    // Labels may carry their own colon, which is dropped when no value follows.
    if (!row.hasValue)
        return label.substr(0, label.size() - (label.ends_with(':') ? 1 : 0));
    // The German text stays in the row for files; a code is shown in the chosen language.
    const std::string shown
        = row.entry->kind == ValueKind::Code ? ShownValueText(*row.entry, row.value, basic) : std::string();
    return label + " " + (shown.empty() ? row.text : shown);
}
