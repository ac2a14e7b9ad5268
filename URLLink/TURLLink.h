// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformTypes.h"

#include <QColor>
#include <QFont>
#include <QLabel>

// A label that works as a link. Hovered, it draws its caption in FocusFont and FocusFontColor.
// A left click opens Link with the desktop's handler for it, unless something is connected to
// Click: then that connection handles the click instead.
class TURLLink : public QLabel
{
    Q_OBJECT
public:
    explicit TURLLink(QWidget *parent = nullptr);

    // The font shown under the pointer; default the 8-point (11-pixel) "MS Sans Serif" list,
    // regular, whatever the label's own font. Writing copies every attribute.
    const QFont &FocusFont() const { return FFocusFont; }
    void SetFocusFont(const QFont &font);
    // The text colour under the pointer; default the window-text colour.
    QColor FocusFontColor() const { return FFocusFontColor; }
    void SetFocusFontColor(const QColor &color);

    // The label's own text colour (its palette's window text).
    QColor FontColor() const;
    void SetFontColor(const QColor &color);

    // The URL a click opens (a mailto: address, a web page); empty opens nothing.
    const QString &Link() const { return FLink; }
    void SetLink(const QString &link) { FLink = link; }

    // Sets the caption and sizes the label to it.
    void SetCaption(const QString &caption);

    // What a click does: emits Click when something is connected to it, else opens Link.
    // Enter and Space do the same while the label has the focus.
    void Activate();

signals:
    // The pointer moved onto the label (which already shows the focus font) or off it.
    void MouseEnter();
    void MouseLeave();
    // A left click. Connecting anything to it stops the label from opening Link itself.
    void Click();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont FFocusFont;
    QColor FFocusFontColor;
    QString FLink;
    bool FHovered = false;
    bool FPressed = false;
};
