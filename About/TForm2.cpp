// SPDX-License-Identifier: MIT
#include "About/TForm2.h"

#include "platform/Placement.h"

#include "URLLink/TURLLink.h"
#include "platform/Fonts.h"
#include "platform/FrameAccessible.h"
#include "platform/PlatformTypes.h"
#include "platform/ShellOpen.h"
#include "widgets/TBevel.h"
#include "widgets/TCaptionBar.h"

#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <qdrawutil.h>

// The personal data below is invented: Q call-sign prefixes are never issued to amateur
// stations, the postal code and town do not exist, and example.org is a reserved domain.
const QString AuthorEMail = QStringLiteral("author@example.org");

const QString CreditText1 = QStringLiteral("Программировал\r"
                                           "Выдумкин Иван, (QX0ABC).\r"
                                           "Все благодарности, замечания,\r"
                                           "ругательства и проклятия можно");

const QString CreditText2 = QStringLiteral("или\r"
                                           "000000, г. Нетинск, а/я 00.\r"
                                           "MNI TNX\r"
                                           "Антону (QX1AAA),\r"
                                           "Борису (QX2BBB)\r"
                                           "за конструктивную критику,\r"
                                           "а также Виктору (QX3CCC)\r"
                                           "за ряд ценных советов.");

namespace {
// QLabel breaks lines only at "\n"; the texts keep their single "\r" separators.
QString LabelText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QLabel *MakeCreditLabel(QWidget *parent, const QString &placeholder, int pixelHeight)
{
    auto *label = new QLabel(placeholder, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(Fonts::MSSansSerif(pixelHeight, true));
    return label;
}
} // namespace

TForm2::TForm2(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::FramelessWindowHint)
{
    // Nothing can show a closed About window again, so it frees itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Автора!"));
    ExposeAsFrame(this);
    CentreOnFirstShow(this);
    KeepPositionTrue(this);
    const QSize clientSize(226, 215);
    setFixedSize(clientSize + QSize(2 * FrameWidth, 2 * FrameWidth + CaptionHeight));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Colors::clBtnFace());
    pal.setColor(QPalette::WindowText, Colors::clWindowText());
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(Fonts::MSSansSerif(11));

    Caption = new TCaptionBar(this);
    Caption->setGeometry(FrameWidth, FrameWidth, clientSize.width(), CaptionHeight);
    Caption->setFont(Fonts::MSSansSerif(11, true));

    Client = new QWidget(this);
    Client->setGeometry(QRect(QPoint(FrameWidth, FrameWidth + CaptionHeight), clientSize));

    Bevel1 = new TBevel(Client);
    Bevel1->setGeometry(Client->rect());

    Label1 = MakeCreditLabel(Client, QStringLiteral("Label1"), 12);
    Label1->setGeometry(8, 8, 209, 57);
    Label1->setToolTip(QStringLiteral("Это про меня"));

    Label3 = MakeCreditLabel(Client, QStringLiteral("Label3"), 11);
    Label3->setGeometry(8, 72, 209, 129);

    URLLink1 = new TURLLink(Client);
    URLLink1->setTextFormat(Qt::PlainText);
    URLLink1->setAlignment(Qt::AlignCenter);
    URLLink1->setFont(Fonts::MSSansSerif(12, true));
    URLLink1->SetFontColor(Colors::clBlue());
    QFont focusFont = URLLink1->font();
    focusFont.setUnderline(true);
    URLLink1->SetFocusFont(focusFont);
    URLLink1->SetFocusFontColor(Colors::clBlue());
    URLLink1->SetCaption(QStringLiteral("сюда"));
    URLLink1->setCursor(Qt::PointingHandCursor);
    URLLink1->setToolTip(QStringLiteral("Send mail to: ") + AuthorEMail);
    connect(URLLink1, &TURLLink::Click, this, [this] { Label2Click(); });
    // Out of the Tab order, but a screen reader's focus action can reach it; Enter or Space
    // then opens the mail as a click does. Ctrl+M does so from anywhere in the window.
    URLLink1->setFocusPolicy(Qt::ClickFocus);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this), &QShortcut::activated,
        URLLink1, &TURLLink::Activate);
    // Sized to its caption and kept centred on the place the layout gives it (left 98,
    // width 31), so the word stays in the middle of the sentence whatever the font's width.
    URLLink1->move(98 + (31 - URLLink1->width()) / 2, 61);

    BitBtn1 = new QPushButton(
        QIcon(QStringLiteral(":/icons/back.svg")), QStringLiteral("Back"), Client);
    BitBtn1->setIconSize(QSize(16, 16));
    BitBtn1->setGeometry(80, 180, 73, 25);
    BitBtn1->setCursor(Qt::PointingHandCursor);
    // Enter presses the focused button, as Space does.
    BitBtn1->setAutoDefault(true);
    // The only control that takes the focus: first in the tab order, focused on opening.
    BitBtn1->setFocus();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TForm2::FormActivate()
{
    Label1->setText(LabelText(CreditText1));
    Label3->setText(LabelText(CreditText2));
}

void TForm2::Label2Click()
{
    ShellOpen(QStringLiteral("mailto:") + AuthorEMail);
    // A click gave the link the focus; Enter is for "Back" again.
    BitBtn1->setFocus();
}

void TForm2::BitBtn1Click()
{
    // "Back" closes the window it belongs to, even when a newer About window is open, so
    // that an older window never stays stuck on screen.
    FLeaving = true;
    close();
    if (QWidget *mainWindow = parentWidget()) {
        mainWindow->show();
        // Without a window manager nothing hands the activation back by itself.
        mainWindow->raise();
        mainWindow->activateWindow();
    }
}

bool TForm2::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TForm2::paintEvent(QPaintEvent *)
{
    // The fixed border: a raised edge two pixels wide and a line of the face colour inside.
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
}

void TForm2::closeEvent(QCloseEvent *e)
{
    // A window manager may still offer to close it (a key, a task list); the window leaves
    // only by "Back", or with the main window (the program's end closes every window once
    // the main window is gone).
    const QWidget *mainWindow = parentWidget();
    if (!FLeaving && mainWindow && mainWindow->isVisible()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
