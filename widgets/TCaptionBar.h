// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QWidget>

class QStyleOptionTitleBar;

// A caption bar drawn by the program itself, for a frameless top-level window that shows its
// title but offers no buttons and no window menu: window managers draw their own buttons on
// a caption whatever a window asks for, so such a window does without their caption.
//
// It shows its window's title in the style's title-bar look, active or inactive with the
// window, and it moves the window when dragged (on Wayland through the compositor). It takes
// no focus and offers nothing on a right click or a double click.
class TCaptionBar : public QWidget
{
    Q_OBJECT
public:
    // window: the top-level window whose title the bar shows and which it moves; the bar
    // becomes its child.
    explicit TCaptionBar(QWidget *window);

    // What paintEvent hands to the style: the title, the window's active state, and the
    // title label as the only part (no system menu, no buttons).
    void InitStyleOption(QStyleOptionTitleBar *option) const;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    // Where the pointer grabbed the window, from its top-left corner, during a drag.
    QPoint FGrab;
    bool FDragging = false;
};
