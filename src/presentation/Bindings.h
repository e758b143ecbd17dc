#pragma once
#include <array>
#include <cstddef>

// Which control of the window shows which register, one row per row of the binder and in its
// order (TAusgabe takes its registers from here, the window and the binder benchmark the
// names). A colour row names the cell's swatch label and its white-level edit.
struct BindingName {
    int registerIndex;
    const char* control; // for a colour row: the swatch
    const char* whiteEdit; // colour rows only
};

inline constexpr std::array<BindingName, 70> kBindingNames{{
    {0, "Label52", nullptr},
    {1, "Label54", nullptr},
    {2, "Label56", nullptr},
    {3, "Label58", nullptr},
    {4, "Label59", nullptr},
    {5, "Label19", nullptr},
    {6, "Label21", nullptr},
    {7, "Label23", nullptr},
    {8, "Label25", nullptr},
    {9, "Label27", nullptr},
    {10, "Label29", nullptr},
    {11, "Label31", nullptr},
    {12, "Label46", nullptr},
    {13, "Label48", nullptr},
    {14, "Label50", nullptr},
    {15, "Label33", nullptr},
    {16, "Label77", nullptr},
    {17, "Label79", nullptr},
    {23, "ComboBox15", nullptr},
    {18, "Edit10", nullptr},
    {19, "Edit11", nullptr},
    {20, "Edit12", nullptr},
    {21, "Edit13", nullptr},
    {22, "Edit14", nullptr},
    {24, "ComboBox3", nullptr},
    {25, "ComboBox9", nullptr},
    {26, "ComboBox10", nullptr},
    {27, "Label34", "Edit2"},
    {28, "Label36", "Edit3"},
    {29, "Label37", "Edit4"},
    {30, "Label38", "Edit5"},
    {31, "ComboBox7", nullptr},
    {32, "ComboBox4", nullptr},
    {33, "ComboBox5", nullptr},
    {34, "ComboBox8", nullptr},
    {38, "ComboBox6", nullptr},
    {37, "ComboBox13", nullptr},
    {35, "Edit8", nullptr},
    {36, "Edit9", nullptr},
    {39, "ComboBox14", nullptr},
    {40, "ComboBox16", nullptr},
    {41, "ComboBox11", nullptr},
    {42, "ComboBox12", nullptr},
    {43, "Edit6", nullptr},
    {47, "Label87", nullptr},
    {48, "Label91", nullptr},
    {49, "Label89", nullptr},
    {50, "Label93", nullptr},
    {51, "ComboBox25", nullptr},
    {52, "ComboBox24", nullptr},
    {53, "ComboBox19", nullptr},
    {54, "ComboBox20", nullptr},
    {55, "ComboBox21", nullptr},
    {56, "ComboBox22", nullptr},
    {57, "ComboBox23", nullptr},
    {59, "ComboBox18", nullptr},
    {58, "ComboBox17", nullptr},
    {60, "Label95", nullptr},
    {61, "Label97", nullptr},
    {62, "Label46", nullptr},
    {63, "Label87", nullptr},
    {64, "Label89", nullptr},
    {65, "Label91", nullptr},
    {66, "Label108", nullptr},
    {67, "Label106", nullptr},
    {68, "Label104", nullptr},
    {69, "Label31", nullptr},
    {72, "Label62", nullptr},
    {73, "Label75", nullptr},
    {74, "Label73", nullptr},
}};

// The labels, edits and choice boxes among the rows, and the colour cells, each in row order.
struct ControlBindingName {
    int registerIndex;
    const char* control;
};
struct RgbwCellName {
    int registerIndex;
    const char* swatch;
    const char* whiteEdit;
};

namespace bindings_detail {
constexpr std::size_t CountCells()
{
    std::size_t n = 0;
    for (const BindingName& row : kBindingNames)
        n += row.whiteEdit != nullptr ? 1 : 0;
    return n;
}
} // namespace bindings_detail

inline constexpr auto kRgbwCells = [] {
    std::array<RgbwCellName, bindings_detail::CountCells()> cells{};
    std::size_t n = 0;
    for (const BindingName& row : kBindingNames) {
        if (row.whiteEdit != nullptr)
            cells[n++] = RgbwCellName{row.registerIndex, row.control, row.whiteEdit};
    }
    return cells;
}();

inline constexpr auto kBindings = [] {
    std::array<ControlBindingName, kBindingNames.size() - kRgbwCells.size()> controls{};
    std::size_t n = 0;
    for (const BindingName& row : kBindingNames) {
        if (row.whiteEdit == nullptr)
            controls[n++] = ControlBindingName{row.registerIndex, row.control};
    }
    return controls;
}();
