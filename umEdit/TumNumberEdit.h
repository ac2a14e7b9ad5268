// SPDX-License-Identifier: MIT
#pragma once

#include "umEdit/TumEdit.h"

#include <QString>
#include <cstdint>
#include <string>

enum TumNumberEditKind : std::uint8_t { neDec = 0, neHex = 1, neBin = 2 };

// An aligned edit for an integer written in base 10, 16 or 2. What the user types or pastes is
// read into Value. Keys outside the radix never arrive; text that does not read as a number, or
// reads above MaxValue (0: no bound), is not taken, and the edit quietly returns to its earlier
// text and caret. A text the program sets with setText is shown as it is and never read.
class TumNumberEdit : public TumEdit
{
    Q_OBJECT
public:
    explicit TumNumberEdit(QWidget *parent = nullptr);

    // Radix of the text. Changing it does not touch the text or Value: the new radix counts
    // from the user's next change or the next SetValue.
    TumNumberEditKind Kind() const { return FKind; }
    void SetKind(TumNumberEditKind value);

    // The number last read from the user's text or written by SetValue. The writer clamps to
    // 0..MaxValue and shows the number in the current Kind.
    std::int32_t Value() const { return FValue; }
    void SetValue(std::int32_t value);

    // Upper bound, 0 for none; a positive bound below Value lowers Value to it.
    std::int32_t MaxValue() const { return FMaxValue; }
    void SetMaxValue(std::int32_t value);

signals:
    // The user changed the text and Value has been read from it (an empty text reads as 0).
    // A refused change raises it twice: first for the text put back, then for the change.
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Text composed by an input method is taken as typed characters, through the same filter.
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // Runs after every change of the text by the user: reads Value or puts LastText back.
    void EditChanged();
    std::string TextOf(std::int32_t value) const;

    TumNumberEditKind FKind = neDec;
    std::int32_t FValue = 0;
    std::int32_t FMaxValue = 0;
    // The characters (Windows-1251 codes) the key filter lets through, backspace aside.
    std::string FAllowedChars;
    // What a refused change puts back: the text at the last keystroke, accepted change or
    // SetValue, and the caret at the last keystroke.
    QString FLastText;
    std::int32_t FLastSelStart = 0;
};
