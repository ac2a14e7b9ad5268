#pragma once

#include "TumEdit.h"

#include <QString>
#include <cstdint>
#include <string>

enum TumNumberEditKind : std::uint8_t { neDec = 0, neHex = 1, neBin = 2 };

// An aligned edit holding a whole number in decimal, hexadecimal or binary. Only the keys of
// its radix get through; Value follows the text; a text above MaxValue (0: no bound) is
// refused silently by putting back the previous text and caret. OnChange is raised after
// every change of the text (twice for a refused one: once for the put-back text).
class TumNumberEdit : public TumEdit
{
    Q_OBJECT
public:
    explicit TumNumberEdit(QWidget *parent = nullptr);

    // Radix of the text; writing it leaves text and Value as they are.
    TumNumberEditKind Kind() const { return FKind; }
    virtual void SetKind(TumNumberEditKind value);

    // The number last taken from the text or written. The writer clamps to 0..MaxValue and
    // shows the number in the current Kind.
    std::int32_t Value() const { return FValue; }
    virtual void SetValue(std::int32_t value);

    // Upper bound, 0 for none; a positive bound below Value lowers Value to it.
    std::int32_t MaxValue() const { return FMaxValue; }
    virtual void SetMaxValue(std::int32_t value);

    TNotifyEvent OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }

    // The characters (Windows-1251 codes) the key filter lets through, backspace aside.
    const std::string &AllowedChars() const { return FAllowedChars; }
    // The text and caret position to put back when a change is refused.
    const QString &LastText() const { return FLastText; }
    std::int32_t LastSelStart() const { return FLastSelStart; }

    // Runs on every change of the text: takes Value from it, or puts back LastText.
    void EditChanged(QObject *Sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Text composed by an input method is taken as typed characters, through the same filter.
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    std::string TextOf(std::int32_t value) const;

    TNotifyEvent FOnChange;
    TumNumberEditKind FKind = neDec;
    std::int32_t FValue = 0;
    std::int32_t FMaxValue = 0;
    std::string FAllowedChars;
    QString FLastText;
    std::int32_t FLastSelStart = 0;
};
