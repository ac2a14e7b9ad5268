// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformTypes.h"

#include <QColor>
#include <QLineEdit>
#include <QPoint>

#include <memory>

class PasswordCharStyle;
class CharCaseValidator;

// A single-line edit that paints its own background (Color while enabled, ColorDisabled while
// disabled) and places its text itself by Alignment: left at the text inset, right, or centred.
// While it holds the focus the text sits left at the inset and QLineEdit draws it there (on the
// control's background), so the caret, the selection and mouse clicks work as usual.
// QLineEdit's own alignment stays left and top; its frame is drawn inside the widget, so the
// widget's width is the client width and the area inside the frame is what gets filled.
class TumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TumEdit(QWidget *parent = nullptr);
    ~TumEdit() override;

    // Where the text sits when the edit is not focused; default taLeftJustify.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    // Background while enabled; default the system window colour.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &value);

    // Background while disabled; default the system window colour.
    QColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(const QColor &value);

    // Text colour while enabled (a disabled control shows grey text); default window text.
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor &value);

    // Whether the edit holds the keyboard focus, as its own focus events last told it.
    bool InFocus() const { return FInFocus; }

    // The character shown for every character of the text; QChar() (#0) shows the text itself.
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar value);

    // Upper- or lower-case style: typed, pasted and program-set text is converted, so text()
    // holds the converted text.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);

    // Distances in pixels of the text's top-left corner from the widget's left and top edges
    // while it is left-aligned: Qt's frame width plus the edit's own margins (QLineEdit's
    // 2-pixel left and 1-pixel top margin and its textMargins()), where QLineEdit draws too.
    QPoint TextInset() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // QLineEdit's own alignment stays left and top (see above); SetAlignment places the text.
    using QLineEdit::alignment;
    using QLineEdit::setAlignment;

    QRect ClientArea() const;
    QString ShownText() const;
    // The rectangle the unfocused edit draws its text in.
    QRect TextRect() const;
    void UpdateTextPalette();

    QColor FColorDisabled;
    bool FInFocus = false;
    TAlignment FAlignment = taLeftJustify;
    QColor FColor;
    QColor FFontColor;
    QChar FPasswordChar;
    TEditCharCase FCharCase = ecNormal;
    std::unique_ptr<PasswordCharStyle> FPasswordStyle;
    CharCaseValidator *FCaseValidator = nullptr;
    // How far right of its left-aligned place the text was shown when a click gave the focus;
    // the press that follows is read against that.
    int FPressShift = 0;
};
