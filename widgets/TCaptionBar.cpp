// SPDX-License-Identifier: MIT
#include "widgets/TCaptionBar.h"

#include "platform/PlatformTypes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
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
    // Scaled by the screen or by rendering into a larger image.
    if (painter.deviceTransform().m11() > 1 || painter.device()->devicePixelRatioF() > 1) {
        // Scaled up, the style fills past its own outline (a row below it, pixels beside its
        // rounded corners). The bar is drawn at one pixel per pixel and enlarged as it is; the
        // title is then drawn sharp by the style within the label, which lies inside the
        // outline.
        QStyleOptionTitleBar bar = option;
        bar.text.clear();
        QImage plain(size(), QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::transparent);
        {
            QPainter small(&plain);
            style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &small, this);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(rect(), plain);
        const QRect label
            = style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, this);
        const QFontMetrics metrics = fontMetrics();
        const QRect text = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
            QSize(metrics.horizontalAdvance(option.text) + 2, metrics.height() + 2), label)
                               .intersected(label);
        painter.setClipRect(text);
        if (option.state.testFlag(QStyle::State_Active)) {
            painter.drawComplexControl(QStyle::CC_TitleBar, option);
        } else {
            painter.drawImage(text, plain, text);
            painter.setPen(Colors::clGrayText());
            painter.drawText(label, Qt::AlignCenter,
                metrics.elidedText(option.text, Qt::ElideRight, label.width()));
        }
        return;
    }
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
