#pragma once

#include "PlatformTypes.h"

#include <QColor>
#include <QFont>
#include <QLabel>

// A label that acts as a link: while the pointer is over it, it shows its caption in
// FocusFont (and FocusFontColor); a left click opens Link with the desktop's handler for it.
class TURLLink : public QLabel
{
    Q_OBJECT
public:
    // Installs the control's own click handling (open Link) as OnClick.
    explicit TURLLink(QWidget *parent = nullptr);

    // The font shown under the pointer; default the 8-point (11-pixel) "MS Sans Serif" list,
    // regular. Writing copies every attribute and shows from the next entry of the pointer.
    const QFont &FocusFont() const { return FFocusFont; }
    void SetFocusFont(const QFont &font);
    // The text colour under the pointer; default the window-text colour.
    QColor FocusFontColor() const { return FFocusFontColor; }
    void SetFocusFontColor(const QColor &color) { FFocusFontColor = color; }

    // The label's own text colour (its palette's window text).
    QColor FontColor() const;
    void SetFontColor(const QColor &color);

    // The URL a click opens (a mailto: address, a web page); empty opens nothing.
    const QString &Link() const { return FLink; }
    void SetLink(const QString &link) { FLink = link; }

    // With AutoSize on (the default) the label takes the size of its caption whenever its font
    // changes or SetCaption sets a text.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    void SetCaption(const QString &caption);

    // Raised with the control as sender after the font swap.
    TNotifyEvent OnMouseEnter() const { return FOnMouseEnter; }
    void SetOnMouseEnter(TNotifyEvent handler) { FOnMouseEnter = std::move(handler); }
    TNotifyEvent OnMouseLeave() const { return FOnMouseLeave; }
    void SetOnMouseLeave(TNotifyEvent handler) { FOnMouseLeave = std::move(handler); }

    // Raised on a left click. A handler assigned here replaces the control's own one, so Link
    // is then no longer opened; clearing it leaves clicks without effect.
    TNotifyEvent OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void OpenLink();

    QFont FFocusFont;
    QColor FFocusFontColor;
    QFont FSavedFont;
    QColor FSavedFontColor;
    QString FLink;
    TNotifyEvent FOnMouseEnter;
    TNotifyEvent FOnMouseLeave;
    TNotifyEvent FOnClick;
    bool FAutoSize = true;
    bool FPressed = false;
};
