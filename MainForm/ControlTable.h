// SPDX-License-Identifier: MIT
// The main window's controls as one table: TForm1::CreateControls builds each control from its
// row, and the layout test reads the same rows. The rows are in creation order, and Qt paints
// siblings in that order: of two overlapping controls, the one made later covers the other.
#pragma once

enum class ControlKind {
    Bevel,
    Label,
    AlignedEdit,
    NumberEdit,
    RadioGroup,
    CheckBox,
    EntryBox,
    Button
};
enum class ControlFace { MSSansSerif, Arial };

struct ControlSpec
{
    const char *name; // the object name, also the TForm1 member's name
    ControlKind kind;
    int x, y, width, height;
    ControlFace face;
    int pixelSize;
    bool bold;
    const char16_t *text; // the text shown at creation (labels, the check box, the QRB box)
    const char16_t *hint; // the tool tip
    bool visible;
};

namespace ControlTable {
using enum ControlKind;
constexpr ControlFace Sans = ControlFace::MSSansSerif;
constexpr ControlFace Arial = ControlFace::Arial;

// The caption of Label1 breaks at its space only: a word joiner follows the hyphen.
inline constexpr ControlSpec MainForm[] = {
    // Own position.
    { "Bevel1", Bevel, 8, 8, 185, 113, Sans, 11, false, u"", u"Мои координаты", true },
    { "Label1", Label, 11, 16, 72, 26, Sans, 11, true, u"Мой WW-\u2060Locator", u"", true },
    { "umEdit1", AlignedEdit, 88, 16, 97, 27, Arial, 19, true, u"", u"Мой WW-Locator", true },
    { "umNumberEdit1", NumberEdit, 40, 56, 33, 20, Arial, 12, true, u"", u"", true },
    { "Label2", Label, 72, 48, 8, 13, Sans, 11, true, u"o", u"", true },
    { "umNumberEdit2", NumberEdit, 80, 56, 25, 20, Arial, 12, true, u"", u"", true },
    { "Label3", Label, 104, 48, 4, 24, Sans, 19, false, u"'", u"", true },
    { "umNumberEdit3", NumberEdit, 112, 56, 25, 20, Arial, 12, true, u"", u"", true },
    { "Label4", Label, 136, 48, 9, 13, Sans, 19, false, u"\"", u"", true },
    { "Label5", Label, 144, 56, 33, 20, Arial, 13, true, u"", u"", true },
    { "umNumberEdit4", NumberEdit, 40, 88, 33, 20, Arial, 12, true, u"", u"", true },
    { "Label6", Label, 72, 80, 8, 13, Sans, 12, true, u"o", u"", true },
    { "umNumberEdit5", NumberEdit, 80, 88, 25, 20, Arial, 12, true, u"", u"", true },
    { "Label7", Label, 104, 80, 4, 24, Sans, 19, false, u"'", u"", true },
    { "umNumberEdit6", NumberEdit, 112, 88, 25, 20, Arial, 12, true, u"", u"", true },
    { "Label8", Label, 136, 80, 7, 24, Sans, 19, false, u"\"", u"", true },
    { "Label9", Label, 144, 88, 33, 20, Arial, 13, true, u"", u"", true },
    // Points.
    { "RadioGroup1", RadioGroup, 8, 144, 185, 73, Sans, 11, true, u"",
        u"Выбор диапазона для подсчёта очков", true },
    { "CheckBox1", CheckBox, 16, 128, 97, 17, Sans, 12, true, u"Считать очки", u"", true },
    // Correspondent.
    { "Bevel2", Bevel, 200, 8, 217, 209, Sans, 11, false, u"", u"", true },
    { "Label11", Label, 208, 16, 98, 26, Sans, 11, true, u"WW-Locator корреспондента", u"", true },
    { "LMDEdit1", EntryBox, 312, 16, 98, 27, Arial, 19, true, u"", u"", true },
    { "umNumberEdit7", NumberEdit, 264, 56, 33, 20, Sans, 11, true, u"", u"", true },
    { "Label12", Label, 296, 48, 8, 13, Sans, 11, true, u"o", u"", true },
    { "umNumberEdit8", NumberEdit, 304, 56, 25, 20, Sans, 11, true, u"", u"", true },
    { "Label13", Label, 328, 48, 4, 24, Sans, 19, false, u"'", u"", true },
    { "umNumberEdit9", NumberEdit, 336, 56, 25, 20, Sans, 11, true, u"", u"", true },
    { "Label14", Label, 360, 48, 7, 24, Sans, 19, false, u"\"", u"", true },
    { "Label18", Label, 368, 56, 38, 20, Sans, 13, true, u"", u"", true },
    { "umNumberEdit10", NumberEdit, 264, 88, 33, 20, Sans, 11, true, u"", u"", true },
    { "Label15", Label, 296, 80, 8, 13, Sans, 11, true, u"o", u"", true },
    { "umNumberEdit11", NumberEdit, 304, 88, 25, 20, Sans, 11, true, u"", u"", true },
    { "Label16", Label, 328, 80, 4, 24, Sans, 19, false, u"'", u"", true },
    { "umNumberEdit12", NumberEdit, 336, 88, 25, 20, Sans, 11, true, u"", u"", true },
    { "Label17", Label, 360, 80, 7, 24, Sans, 19, false, u"\"", u"", true },
    { "Label19", Label, 368, 88, 38, 20, Sans, 13, true, u"", u"", true },
    { "umEdit2", AlignedEdit, 264, 112, 97, 25, Arial, 19, true, u"", u"", true },
    { "Label21", Label, 224, 150, 33, 16, Sans, 13, true, u"QRB", u"", true },
    { "umEdit3", AlignedEdit, 264, 144, 97, 28, Sans, 16, true, u"0", u"Куда ж тебя занесло",
        true },
    { "Label20", Label, 368, 150, 23, 16, Sans, 13, true, u"км.", u"", true },
    { "Label10", Label, 224, 190, 41, 17, Sans, 13, true, u"Очки", u"", false },
    { "umNumberEdit14", NumberEdit, 264, 184, 97, 28, Sans, 16, true, u"", u"Заработанные очки",
        false },
    // Buttons.
    { "BitBtn2", Button, 424, 8, 44, 42, Sans, 11, false, u"", u"Автора !!!", true },
    { "BitBtn3", Button, 424, 60, 44, 42, Sans, 11, false, u"", u"Изменить данные в ini файле",
        true },
    { "BitBtn1", Button, 424, 176, 44, 42, Sans, 11, false, u"", u"Good bye!", true },
};

// The row of the control named `name`; a name not in the table does not compile.
consteval const ControlSpec &Row(const char *name)
{
    for (const ControlSpec &row : MainForm) {
        int i = 0;
        while (row.name[i] != '\0' && row.name[i] == name[i])
            ++i;
        if (row.name[i] == name[i])
            return row;
    }
    throw "no such control";
}
} // namespace ControlTable
