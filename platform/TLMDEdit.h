#pragma once

#include "PlatformTypes.h"

#include <QLineEdit>

// A key-press event: the typed character as a Windows-1251 code, passed by reference;
// setting it to 0 swallows the key.
using TKeyPressEvent = std::function<void(QObject *Sender, char &Key)>;

// The locator entry box: a single-line edit with a key-press event that sees every typed
// character (control characters included: Enter is 13, Backspace 8) before the edit does,
// and an upper-case style that turns typed letters into capitals. Keys that type no character
// (arrows, Delete, Home) go to the edit as usual. It inserts no character below code 32.
class TLMDEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLMDEdit(QWidget *parent = nullptr);

    TKeyPressEvent OnKeyPress() const { return FOnKeyPress; }
    void SetOnKeyPress(TKeyPressEvent handler) { FOnKeyPress = std::move(handler); }

    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value) { FCharCase = value; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Text composed by an input method is taken as typed characters, through the same filter.
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    TKeyPressEvent FOnKeyPress;
    TEditCharCase FCharCase = ecNormal;
};
