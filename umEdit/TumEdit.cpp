// SPDX-License-Identifier: MIT
#include "umEdit/TumEdit.h"

#include "platform/Cp1251Text.h"
#include "umEdit/CharCaseValidator.h"
#include "umEdit/PasswordCharStyle.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include <memory>
#include <utility>

namespace {
// QLineEdit's own distances of its text line from its contents rectangle (its private
// horizontal and vertical margins); the control's own painting uses the same ones so that the
// text does not move when QLineEdit takes over the drawing at focus-in.
constexpr int EditHorizontalMargin = 2;
constexpr int EditVerticalMargin = 1;

// The writers repaint only for a new value: stores value and tells whether it differed.
template <typename T> bool Replace(T &field, const T &value)
{
    return std::exchange(field, value) != value;
}
} // namespace

TumEdit::TumEdit(QWidget *parent)
    : QLineEdit(parent)
    , FColorDisabled(Colors::clWindow())
    , FColor(Colors::clWindow())
    , FFontColor(Colors::clWindowText())
{
    // The alignment stays with the control. QLineEdit keeps its text left and at the top, which
    // is exactly where the control puts it while focused.
    QLineEdit::setAlignment(Qt::AlignLeft | Qt::AlignTop);
    UpdateTextPalette();
}

TumEdit::~TumEdit()
{
    // The edit stops using the mask style before the style is freed.
    if (FPasswordStyle)
        setStyle(nullptr);
}

void TumEdit::SetAlignment(TAlignment value)
{
    if (Replace(FAlignment, value))
        update();
}

void TumEdit::SetColor(const QColor &value)
{
    if (Replace(FColor, value))
        update();
}

void TumEdit::SetColorDisabled(const QColor &value)
{
    if (Replace(FColorDisabled, value))
        update();
}

void TumEdit::SetFontColor(const QColor &value)
{
    if (!Replace(FFontColor, value))
        return;
    UpdateTextPalette();
    update();
}

void TumEdit::SetPasswordChar(QChar value)
{
    if (!Replace(FPasswordChar, value))
        return;
    // A new style object makes QLineEdit ask for its mask character again. The old one is
    // freed at the end, once the edit has let go of it.
    const std::unique_ptr<PasswordCharStyle> old = std::move(FPasswordStyle);
    if (!value.isNull())
        FPasswordStyle = std::make_unique<PasswordCharStyle>(value);
    setStyle(FPasswordStyle.get());
    setEchoMode(value.isNull() ? Normal : Password);
    update();
}

void TumEdit::SetCharCase(TEditCharCase value)
{
    if (!Replace(FCharCase, value))
        return;
    // QLineEdit holds its validator through a guarded pointer, so the old one can go first.
    delete FCaseValidator;
    FCaseValidator = value == ecNormal ? nullptr : new CharCaseValidator(value, this);
    setValidator(FCaseValidator);
    // The text already held takes the new style too.
    if (value == ecUpperCase)
        setText(UpperCaseText(text()));
    else if (value == ecLowerCase)
        setText(text().toLower());
}

QRect TumEdit::ClientArea() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
}

QPoint TumEdit::TextInset() const
{
    const QRect area = ClientArea();
    const QMargins margins = textMargins();
    return { area.x() + margins.left() + EditHorizontalMargin,
        area.y() + margins.top() + EditVerticalMargin };
}

QRect TumEdit::TextRect() const
{
    const QPoint inset = TextInset();
    const QSize size(fontMetrics().horizontalAdvance(ShownText()), fontMetrics().height());
    // A right-to-left control mirrors left and right; centred stays centred.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(),
        FAlignment == taRightJustify ? Qt::AlignRight
            : FAlignment == taCenter ? Qt::AlignHCenter
                                     : Qt::AlignLeft);
    // Whole pixels, as QLineEdit places its own text. (QPainter aligning the text within a wider
    // rectangle would start it at a fraction of a pixel and draw the glyphs differently.)
    int x = inset.x();
    if (align & Qt::AlignRight) {
        // As far in from the right edge as left-aligned text is from the left, and one pixel
        // more: the column QLineEdit keeps for the caret after the text.
        x = width() - size.width() - inset.x() - 1;
    } else if (align & Qt::AlignHCenter) {
        // Over the whole width, insets aside; the division truncates, so text wider than the box
        // starts left of it and is cut at both sides.
        x = (width() - size.width()) / 2;
    }
    return { QPoint(x, inset.y()), size };
}

QString TumEdit::ShownText() const
{
    // With a password character, the mask is what gets measured and drawn.
    if (!FPasswordChar.isNull())
        return QString(text().size(), FPasswordChar);
    return text();
}

void TumEdit::UpdateTextPalette()
{
    // The control paints the background itself; QLineEdit draws its text (while focused) on a
    // transparent base, in the font colour.
    QPalette pal = palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        pal.setColor(group, QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Active, QPalette::Text, FFontColor);
    pal.setColor(QPalette::Inactive, QPalette::Text, FFontColor);
    setPalette(pal);
}

void TumEdit::paintEvent(QPaintEvent *event)
{
    const QRect area = ClientArea();
    {
        QPainter painter(this);
        painter.fillRect(area, isEnabled() ? FColor : FColorDisabled);
        if (!FInFocus) {
            QStyleOptionFrame panel;
            initStyleOption(&panel);
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
            painter.setClipRect(area);
            painter.setPen(isEnabled() ? FFontColor : Colors::clGrayText());
            painter.setLayoutDirection(layoutDirection());
            // TextRect is already aligned (and mirrored); the flags only keep the text whole.
            painter.drawText(TextRect(),
                Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextDontClip, ShownText());
            return;
        }
    }
    // Focused: QLineEdit draws the frame, the text left at the inset (the same place as above),
    // the selection and the caret over the background just painted.
    QLineEdit::paintEvent(event);
}

void TumEdit::focusInEvent(QFocusEvent *event)
{
    // A click that gives the focus arrives here just before its press, while the text is
    // still shown where the alignment put it.
    FPressShift = event->reason() == Qt::MouseFocusReason && !FInFocus
        ? TextRect().x() - TextInset().x()
        : 0;
    FInFocus = true;
    QLineEdit::focusInEvent(event);
}

void TumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    FInFocus = false;
    update();
}

void TumEdit::mousePressEvent(QMouseEvent *event)
{
    // QLineEdit finds the character under the pointer in its own left-aligned layout, but the
    // user pointed at the text where it was shown: without the focus (a press before the
    // window's activation gives it) or just before this press gave it.
    const int shown = FInFocus ? FPressShift : TextRect().x() - TextInset().x();
    FPressShift = 0;
    if (shown == 0) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    const QPointF shift(-shown, 0);
    QMouseEvent moved(event->type(), event->position() + shift, event->scenePosition() + shift,
        event->globalPosition() + shift, event->button(), event->buttons(), event->modifiers(),
        event->pointingDevice());
    QLineEdit::mousePressEvent(&moved);
    event->setAccepted(moved.isAccepted());
}
