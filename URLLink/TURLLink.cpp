// SPDX-License-Identifier: MIT
#include "URLLink/TURLLink.h"

#include "platform/Fonts.h"
#include "platform/ShellOpen.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
// A copy of font with every attribute marked as set, so that nothing of it is taken from the
// label's own font when it is drawn: a font given as the focus font stands for all its
// attributes. (A QFont holds a value for every attribute; the mask only tells which were set.)
QFont Complete(const QFont &font)
{
    QFont full(font);
    full.setResolveMask(QFont::AllPropertiesResolved);
    return full;
}
} // namespace

TURLLink::TURLLink(QWidget *parent)
    : QLabel(parent)
    , FFocusFontColor(Colors::clWindowText())
{
    // The toolkit's default font, not a copy of the label's own.
    QFont focus = Fonts::MSSansSerif(11);
    focus.setItalic(false);
    focus.setUnderline(false);
    focus.setStrikeOut(false);
    FFocusFont = Complete(focus);
}

void TURLLink::SetFocusFont(const QFont &font)
{
    FFocusFont = Complete(font);
    if (FHovered)
        update();
}

void TURLLink::SetFocusFontColor(const QColor &color)
{
    FFocusFontColor = color;
    if (FHovered)
        update();
}

QColor TURLLink::FontColor() const { return palette().color(QPalette::WindowText); }

void TURLLink::SetFontColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void TURLLink::SetCaption(const QString &caption)
{
    setText(caption);
    adjustSize();
}

void TURLLink::enterEvent(QEnterEvent *event)
{
    FHovered = true;
    update();
    QLabel::enterEvent(event);
    emit MouseEnter();
}

void TURLLink::leaveEvent(QEvent *event)
{
    FHovered = false;
    update();
    QLabel::leaveEvent(event);
    emit MouseLeave();
}

void TURLLink::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FPressed = true;
    QLabel::mousePressEvent(event);
}

void TURLLink::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = FPressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        FPressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Activate();
}

void TURLLink::Activate()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TURLLink::Click)))
        emit Click();
    else if (!FLink.isEmpty())
        ShellOpen(FLink); // the outcome of the request is not examined
}

void TURLLink::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            Activate();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void TURLLink::paintEvent(QPaintEvent *event)
{
    if (!FHovered) {
        QLabel::paintEvent(event);
        return;
    }
    // Under the pointer: the caption laid out as QLabel lays out plain text (margin, alignment
    // and word wrap; the link sets no indent), in the focus font and colour. The label keeps its
    // size, so a larger focus font is cut at its edges.
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(FFocusFont);
    painter.setPen(FFocusFontColor);
    const int m = margin();
    const bool rightToLeft = text().isRightToLeft();
    // The flags are an int of bits, as drawItemText takes them.
    int flags = static_cast<int>(
        QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, alignment())
        | (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight));
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, contentsRect().adjusted(m, m, -m, -m), flags, palette(),
        isEnabled(), text(), QPalette::NoRole);
}
