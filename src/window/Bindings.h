#pragma once
// Which control of the window shows which register: the window binds these at
// construction, and the binder benchmark binds a second binder the same way.

// Register index -> control, one entry per bound label, edit or choice box.
// The RGBW cells (registers 27 to 30) are bound separately.
struct ControlBindingName {
    int registerIndex;
    const char* control;
};

inline constexpr ControlBindingName kBindings[] = {
    {0, "Label52"},
    {1, "Label54"},
    {2, "Label56"},
    {3, "Label58"},
    {4, "Label59"},
    {5, "Label19"},
    {6, "Label21"},
    {7, "Label23"},
    {8, "Label25"},
    {9, "Label27"},
    {10, "Label29"},
    {11, "Label31"},
    {12, "Label46"},
    {13, "Label48"},
    {14, "Label50"},
    {15, "Label33"},
    {16, "Label77"},
    {17, "Label79"},
    {18, "Edit10"},
    {19, "Edit11"},
    {20, "Edit12"},
    {21, "Edit13"},
    {22, "Edit14"},
    {23, "ComboBox15"},
    {24, "ComboBox3"},
    {25, "ComboBox9"},
    {26, "ComboBox10"},
    {31, "ComboBox7"},
    {32, "ComboBox4"},
    {33, "ComboBox5"},
    {34, "ComboBox8"},
    {35, "Edit8"},
    {36, "Edit9"},
    {37, "ComboBox13"},
    {38, "ComboBox6"},
    {39, "ComboBox14"},
    {40, "ComboBox16"},
    {41, "ComboBox11"},
    {42, "ComboBox12"},
    {43, "Edit6"},
    {47, "Label87"},
    {48, "Label91"},
    {49, "Label89"},
    {50, "Label93"},
    {51, "ComboBox25"},
    {52, "ComboBox24"},
    {53, "ComboBox19"},
    {54, "ComboBox20"},
    {55, "ComboBox21"},
    {56, "ComboBox22"},
    {57, "ComboBox23"},
    {58, "ComboBox17"},
    {59, "ComboBox18"},
    {60, "Label95"},
    {61, "Label97"},
    {62, "Label46"},
    {63, "Label87"},
    {64, "Label89"},
    {65, "Label91"},
    {66, "Label108"},
    {67, "Label106"},
    {68, "Label104"},
    {69, "Label31"},
    {72, "Label62"},
    {73, "Label75"},
    {74, "Label73"},
};

struct RgbwCellName {
    int registerIndex;
    const char* swatch;
    const char* whiteEdit;
};

inline constexpr RgbwCellName kRgbwCells[]
    = {{27, "Label34", "Edit2"}, {28, "Label36", "Edit3"}, {29, "Label37", "Edit4"}, {30, "Label38", "Edit5"}};
