// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class TBevel;
class TCaptionBar;
class TURLLink;

// The author's e-mail address: the link's hint and the mail request both use it.
extern const QString AuthorEMail;
// The credit texts, lines separated by a single "\r": Label1's four lines (author and the
// start of the invitation to write) and Label3's eight (postal address and thanks).
extern const QString CreditText1;
extern const QString CreditText2;

// The About window: the credits, a link that asks the desktop to compose a mail to the
// author, and "Back", which closes this window and brings the main window back.
// A top-level window owned by (and transient for) the main window; it frees itself when
// closed. Its caption bar offers no buttons and no window menu, which window managers do not
// grant to a caption of their own, so the window is frameless and draws its own: a fixed
// border of FrameWidth pixels round the caption bar (CaptionHeight pixels high) and the
// client area of 226 x 215 pixels below it, which holds the controls.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    // mainWindow: the window that "Back" shows again; it owns this window.
    explicit TForm2(QWidget *mainWindow);

    static constexpr int FrameWidth = 3;
    static constexpr int CaptionHeight = 18;

    TCaptionBar *Caption; // the window's own caption bar: title, and dragging moves the window
    // The client area: the controls' parent, at (FrameWidth, FrameWidth + CaptionHeight).
    QWidget *Client;
    // Controls, in creation order (later ones lie above earlier ones).
    TBevel *Bevel1; // the raised panel filling the client area
    QLabel *Label1; // the author and the start of the invitation to write
    QLabel *Label3; // the postal address and the thanks
    TURLLink *URLLink1; // the link "сюда" that composes a mail to the author
    QPushButton *BitBtn1; // "Back"

    // Runs each time this window becomes the active window: sets both credit texts.
    void FormActivate();
    // The link was clicked: asks the desktop to open "mailto:" + AuthorEMail. Nothing is
    // reported when no mail program answers; the window stays open.
    void Label2Click();
    // "Back": closes this window (which frees it) and shows and activates the main window.
    void BitBtn1Click();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    // Refuses every close but the one "Back" asks for (a window manager may offer its own).
    void closeEvent(QCloseEvent *e) override;

private:
    bool FLeaving = false;
};
