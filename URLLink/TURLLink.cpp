#include "TURLLink.h"

#include "Fonts.h"
#include "ShellOpen.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace {
// A copy of font with every attribute marked as set, so that nothing of it is taken from the
// parent's font when it is given to the label: a font object stands for all its attributes.
// (A QFont holds a value for every attribute; the mask only tells which were set explicitly.)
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
    FSavedFont = font();
    FSavedFontColor = FontColor();
    FOnClick = [this](QObject *) { OpenLink(); };
}

void TURLLink::SetFocusFont(const QFont &font) { FFocusFont = Complete(font); }

QColor TURLLink::FontColor() const { return palette().color(QPalette::WindowText); }

void TURLLink::SetFontColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void TURLLink::SetAutoSize(bool value)
{
    FAutoSize = value;
    if (value)
        adjustSize();
}

void TURLLink::SetCaption(const QString &caption)
{
    setText(caption);
    if (FAutoSize)
        adjustSize();
}

void TURLLink::enterEvent(QEnterEvent *event)
{
    FSavedFont = Complete(font());
    FSavedFontColor = FontColor();
    setFont(FFocusFont);
    SetFontColor(FFocusFontColor);
    QLabel::enterEvent(event);
    if (FOnMouseEnter)
        FOnMouseEnter(this);
}

void TURLLink::leaveEvent(QEvent *event)
{
    // Whatever font was given meanwhile, the one from the pointer's arrival comes back.
    setFont(FSavedFont);
    SetFontColor(FSavedFontColor);
    QLabel::leaveEvent(event);
    if (FOnMouseLeave)
        FOnMouseLeave(this);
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
    if (click && FOnClick)
        FOnClick(this);
}

void TURLLink::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange && FAutoSize)
        adjustSize();
}

void TURLLink::OpenLink()
{
    // The outcome of the request is not examined.
    if (!FLink.isEmpty())
        ShellOpen(FLink);
}
