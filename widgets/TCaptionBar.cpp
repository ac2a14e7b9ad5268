// SPDX-License-Identifier: MIT
#include "TCaptionBar.h"

#include "PlatformTypes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleOptionTitleBar>
#include <QStylePainter>
#include <QWindow>

TCaptionBar::TCaptionBar(QWidget *window)
    : QWidget(window)
{
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAccessibleName(window->windowTitle());
    // A new title of the window is drawn at once.
    window->installEventFilter(this);
}

void TCaptionBar::InitStyleOption(QStyleOptionTitleBar *option) const
{
    option->initFrom(this);
    const QWidget *w = window();
    option->text = w->windowTitle();
    option->titleBarFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    option->subControls = QStyle::SC_TitleBarLabel;
    option->activeSubControls = QStyle::SC_None;
    // Styles read the active look from the state flag in either field.
    if (w->isActiveWindow()) {
        option->state |= QStyle::State_Active;
        option->titleBarState = Qt::WindowActive | QStyle::State_Active;
    } else {
        option->state &= ~QStyle::State_Active;
        option->titleBarState = Qt::WindowNoState;
    }
}

bool TCaptionBar::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(e);
}

bool TCaptionBar::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == window() && e->type() == QEvent::WindowTitleChange) {
        setAccessibleName(window()->windowTitle());
        update();
    }
    return QWidget::eventFilter(watched, e);
}

void TCaptionBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionTitleBar option;
    InitStyleOption(&option);
    if (option.state.testFlag(QStyle::State_Active)) {
        painter.drawComplexControl(QStyle::CC_TitleBar, option);
        return;
    }
    // Inactive, a window caption greys its title; the style would draw it black. The style
    // draws the bar, the title goes where the style puts its label, in the grey of
    // disabled text.
    const QString title = option.text;
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_TitleBar, option);
    const QRect label
        = style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, this);
    painter.setPen(Colors::clGrayText());
    painter.drawText(
        label, Qt::AlignCenter, fontMetrics().elidedText(title, Qt::ElideRight, label.width()));
}

void TCaptionBar::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    // On X11 the bar moves the window itself: handing the drag to the window manager
    // (QWindow::startSystemMove) places the window wrongly under some window managers, and
    // does nothing without one. Wayland lets only the compositor move a window.
    if (QGuiApplication::platformName().startsWith(u"wayland")) {
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
        return;
    }
    FDragging = true;
    FGrab = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TCaptionBar::mouseMoveEvent(QMouseEvent *e)
{
    if (!FDragging || !(e->buttons() & Qt::LeftButton)) {
        e->ignore();
        return;
    }
    e->accept();
    window()->move(e->globalPosition().toPoint() - FGrab);
}

void TCaptionBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    FDragging = false;
}
