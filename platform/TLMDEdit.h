// SPDX-License-Identifier: MIT
#pragma once

#include "PlatformTypes.h"

#include <QClipboard>
#include <QLineEdit>
#include <functional>

// The entry box's key handler gets the typed character by reference and may replace it;
// a null QChar swallows the key. Enter arrives as 13 and Backspace as 8.
using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;

// The locator entry box: a single-line edit whose key-press event sees every typed character
// (and Enter and Backspace) before the edit does, and an upper-case style that turns typed
// letters into capitals. Editing keys (Delete, arrows, Home/End, shortcuts such as Ctrl+A or
// Ctrl+Z) edit as in any line edit. Text that arrives another way (pasted by Ctrl+V, the
// context menu or the middle button, dropped, or composed by an input method) passes the
// event and the style character by character, as if typed. No control character is inserted.
class TLMDEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLMDEdit(QWidget *parent = nullptr);

    void SetOnKeyPress(TKeyPressEvent handler) { FOnKeyPress = std::move(handler); }

    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value) { FCharCase = value; }

    // Inserts text at the caret (replacing the selection) as if it were typed: what the
    // key-press event lets through, in the box's character case.
    void InsertTyped(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The character as it will be inserted, after the event and the style; null when none.
    QChar Filter(QChar typed);
    void PasteFrom(QClipboard::Mode mode);

    TKeyPressEvent FOnKeyPress;
    TEditCharCase FCharCase = ecNormal;
};
