// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformTypes.h"

#include <QLineEdit>
#include <functional>

// The locator entry box: a single-line edit in which every insertion, whatever its source
// (typed, pasted by Ctrl+V, Shift+Insert, the context menu or the middle button, dropped,
// committed by an input method, or set by the program), passes one filter, the edit's
// validator: it keeps the characters the character filter accepts, never a control
// character, and applies the box's character case. Enter emits QLineEdit's returnPressed().
// Editing keys (Delete, arrows, Home/End, Ctrl+A, Ctrl+Z) edit as in any line edit.
//
// A letter typed while a non-Latin keyboard group is active is read by its key's place on
// a US keyboard (the key of "к" types "r"), so no keyboard layout can lose a locator; that
// one rewrite needs the key and happens before the filter.
class TLMDEdit : public QLineEdit
{
    Q_OBJECT
public:
    // Whether a character may be inserted; an empty filter accepts every printable one.
    using TCharFilter = std::function<bool(QChar)>;

    explicit TLMDEdit(QWidget *parent = nullptr);

    void SetCharFilter(TCharFilter accepts);
    bool Accepts(QChar c) const { return !FAccepts || FAccepts(c); }

    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Runs the filter over the text already held, after a change of the filter or the case.
    void Refilter();

    TCharFilter FAccepts;
    TEditCharCase FCharCase = ecNormal;
};
