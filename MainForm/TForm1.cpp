// SPDX-License-Identifier: MIT
#include "MainForm/TForm1.h"

#include "About/TForm2.h"
#include "MainForm/ControlTable.h"
#include "MainForm/MainForm.h"
#include "core/Errors.h"
#include "core/Evaluation.h"
#include "core/QsoRules.h"
#include "core/TextConv.h"
#include "generated/VestrelVersion.h"
#include "platform/Cp1251Text.h"
#include "platform/DevicePixelAccessible.h"
#include "platform/Dispatch.h"
#include "platform/FocusTracker.h"
#include "platform/Fonts.h"
#include "platform/FrameAccessible.h"
#include "platform/InputBox.h"
#include "platform/KeyboardLayout.h"
#include "platform/Placement.h"
#include "platform/PlatformTypes.h"
#include "umEdit/TumEdit.h"
#include "umEdit/TumNumberEdit.h"
#include "widgets/TBevel.h"
#include "widgets/TLMDEdit.h"
#include "widgets/TRadioGroup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The text colour of an enabled control; a disabled one keeps the style's disabled colour,
// so that it looks disabled.
void SetTextColor(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        p.setColor(group, QPalette::WindowText, color);
        p.setColor(group, QPalette::Text, color);
        p.setColor(group, QPalette::ButtonText, color);
    }
    w->setPalette(p);
}

QRect Geometry(const ControlSpec &row) { return { row.x, row.y, row.width, row.height }; }

QFont Font(const ControlSpec &row)
{
    return row.face == ControlFace::Arial ? Fonts::Arial(row.pixelSize, row.bold)
                                          : Fonts::MSSansSerif(row.pixelSize, row.bold);
}

QString Text(const char16_t *text) { return QString::fromUtf16(text); }

// The name, place, tool tip and visibility a control takes from its row.
void Place(QWidget *w, const ControlSpec &row)
{
    w->setObjectName(QLatin1String(row.name));
    w->setGeometry(Geometry(row));
    if (*row.hint != u'\0')
        w->setToolTip(Text(row.hint));
    if (!row.visible)
        w->hide();
}

QLabel *MakeLabel(QWidget *parent, const ControlSpec &row, const QColor &color,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, bool wordWrap = false)
{
    auto *label = new QLabel(Text(row.text), parent);
    Place(label, row);
    label->setFont(Font(row));
    SetTextColor(label, color);
    label->setAlignment(align);
    label->setWordWrap(wordWrap);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// The display boxes: centred lime text on green, white when disabled, out of the Tab order.
void StyleDisplayBox(TumEdit *box, QRect geometry, const QFont &font)
{
    box->setGeometry(geometry);
    box->setFont(font);
    box->SetAlignment(taCenter);
    box->SetColor(Colors::clGreen());
    box->SetFontColor(Colors::clLime());
    box->SetColorDisabled(Colors::clWindow());
    box->setFocusPolicy(Qt::ClickFocus);
}

TumEdit *MakeAlignedEdit(QWidget *parent, const ControlSpec &row)
{
    auto *box = new TumEdit(parent);
    Place(box, row);
    StyleDisplayBox(box, Geometry(row), Font(row));
    if (*row.text != u'\0')
        box->setText(Text(row.text));
    return box;
}

TumNumberEdit *MakeNumberEdit(
    QWidget *parent, const ControlSpec &row, const QString &accessibleName)
{
    auto *box = new TumNumberEdit(parent);
    Place(box, row);
    StyleDisplayBox(box, Geometry(row), Font(row));
    box->setReadOnly(true);
    box->setAccessibleName(accessibleName);
    return box;
}

// The caption of a fixed-size check box was measured in a narrower Windows face; where the
// Linux face runs wider, its letters are drawn a little closer so the caption is not cut.
void FitCaption(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box)
        + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
    const int available = box->width() - indicator - 1;
    QFont font = box->font();
    const auto letters = static_cast<qreal>(box->text().size());
    const int needed = QFontMetrics(font).horizontalAdvance(box->text());
    if (needed > available && letters > 1) {
        font.setLetterSpacing(
            QFont::AbsoluteSpacing, std::max<qreal>(-1.0, (available - needed) / (letters - 1)));
        box->setFont(font);
    }
}

QPushButton *MakePictureButton(
    QWidget *parent, const ControlSpec &row, const QString &icon, const QString &accessibleName)
{
    auto *button = new QPushButton(parent);
    Place(button, row);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(accessibleName);
    return button;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Vestrel from Dornap v" VESTREL_VERSION));
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
#ifdef Q_OS_WIN
    // A frame without a resize border or maximise box, as the fixed size asks: Windows would
    // otherwise offer both and leave the grown area unpainted. The client area stays as on X11.
    flags |= Qt::MSWindowsFixedSizeDialogHint;
#endif
    setWindowFlags(flags);
    setFixedSize(478, 226);
    // Centred now, before its X window is made, so that the window is made where it stays. One
    // moved after it is made (as when it is centred on its first show) costs, before its first
    // paint, the server's notice of the move and the round trips in which Qt asks for the frame.
    CentreOnScreen(this);
    setFont(Fonts::MSSansSerif(11));
    QPalette p = palette();
    p.setColor(QPalette::Window, Colors::clBtnFace());
    setPalette(p);
    setAutoFillBackground(true);
    // A screen reader sees the window as a frame named by its caption, and where it and its
    // controls lie in the screen's own pixels at any scale factor.
    ExposeAsFrame(this);
    ReportDevicePixelGeometry();
    setAccessibleName(windowTitle());

    // Before the focus tracker: the group in use is remembered before the activation locks.
    FKeyboard = new TKeyboardGroupKeeper(this);
    CreateControls();
    BindEvents();
}

void TForm1::CreateControls()
{
    const QColor black = Colors::clBlack();
    const QColor windowText = Colors::clWindowText();
    const auto centre = Qt::AlignHCenter | Qt::AlignTop;
    using ControlTable::Row;

    // Own position.
    Bevel1 = new TBevel(this);
    Place(Bevel1, Row("Bevel1"));
    // The caption breaks at its space only (the row's word joiner after the hyphen).
    Label1 = MakeLabel(this, Row("Label1"), black, Qt::AlignCenter, true);
    Label1->setAccessibleName(QStringLiteral("Мой WW-Locator"));
    umEdit1 = MakeAlignedEdit(this, Row("umEdit1"));
    umEdit1->setReadOnly(true);
    umEdit1->SetCharCase(ecUpperCase);
    umEdit1->setAccessibleName(QStringLiteral("Мой WW-Locator"));
    umNumberEdit1
        = MakeNumberEdit(this, Row("umNumberEdit1"), QStringLiteral("Моя широта, градусы"));
    Label2 = MakeLabel(this, Row("Label2"), black, centre);
    umNumberEdit2
        = MakeNumberEdit(this, Row("umNumberEdit2"), QStringLiteral("Моя широта, минуты"));
    Label3 = MakeLabel(this, Row("Label3"), black, centre);
    umNumberEdit3
        = MakeNumberEdit(this, Row("umNumberEdit3"), QStringLiteral("Моя широта, секунды"));
    Label4 = MakeLabel(this, Row("Label4"), black, centre);
    Label5 = MakeLabel(this, Row("Label5"), black, centre);
    umNumberEdit4
        = MakeNumberEdit(this, Row("umNumberEdit4"), QStringLiteral("Моя долгота, градусы"));
    Label6 = MakeLabel(this, Row("Label6"), black, centre);
    umNumberEdit5
        = MakeNumberEdit(this, Row("umNumberEdit5"), QStringLiteral("Моя долгота, минуты"));
    Label7 = MakeLabel(this, Row("Label7"), black, centre);
    umNumberEdit6
        = MakeNumberEdit(this, Row("umNumberEdit6"), QStringLiteral("Моя долгота, секунды"));
    Label8 = MakeLabel(this, Row("Label8"), black, centre);
    Label9 = MakeLabel(this, Row("Label9"), black, centre);

    // Points.
    RadioGroup1 = new TRadioGroup(this);
    Place(RadioGroup1, Row("RadioGroup1"));
    RadioGroup1->setFont(Font(Row("RadioGroup1")));
    SetTextColor(RadioGroup1, black);
    RadioGroup1->SetItems(
        { QStringLiteral("144 MHz"), QStringLiteral("432 MHz"), QStringLiteral("1296 MHz") });
    RadioGroup1->setEnabled(false);
    RadioGroup1->setAccessibleName(QStringLiteral("Диапазон"));
    CheckBox1 = new QCheckBox(Text(Row("CheckBox1").text), this);
    Place(CheckBox1, Row("CheckBox1"));
    CheckBox1->setFont(Font(Row("CheckBox1")));
    SetTextColor(CheckBox1, black);
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    CheckBox1->setAutoFillBackground(true);
    FitCaption(CheckBox1);

    // Correspondent.
    Bevel2 = new TBevel(this);
    Place(Bevel2, Row("Bevel2"));
    Label11 = MakeLabel(this, Row("Label11"), windowText, centre, true);
    LMDEdit1 = new TLMDEdit(this);
    Place(LMDEdit1, Row("LMDEdit1"));
    LMDEdit1->setFont(Font(Row("LMDEdit1")));
    {
        QPalette lp = LMDEdit1->palette();
        lp.setColor(QPalette::Base, Colors::clGreen());
        lp.setColor(QPalette::Text, Colors::clLime());
        LMDEdit1->setPalette(lp);
    }
    LMDEdit1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LMDEdit1->SetCharCase(ecUpperCase);
    // Only what a locator is made of: digits and Latin letters.
    LMDEdit1->SetCharFilter([](QChar c) {
        const char16_t k = c.unicode();
        return (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
    });
    LMDEdit1->setCursor(Qt::IBeamCursor);
    LMDEdit1->setFocusPolicy(Qt::StrongFocus);
    LMDEdit1->setAccessibleName(QStringLiteral("WW-Locator корреспондента"));

    umNumberEdit7 = MakeNumberEdit(
        this, Row("umNumberEdit7"), QStringLiteral("Широта корреспондента, градусы"));
    Label12 = MakeLabel(this, Row("Label12"), windowText);
    umNumberEdit8 = MakeNumberEdit(
        this, Row("umNumberEdit8"), QStringLiteral("Широта корреспондента, минуты"));
    Label13 = MakeLabel(this, Row("Label13"), windowText);
    umNumberEdit9 = MakeNumberEdit(
        this, Row("umNumberEdit9"), QStringLiteral("Широта корреспондента, секунды"));
    Label14 = MakeLabel(this, Row("Label14"), windowText);
    Label18 = MakeLabel(this, Row("Label18"), windowText, centre);
    umNumberEdit10 = MakeNumberEdit(
        this, Row("umNumberEdit10"), QStringLiteral("Долгота корреспондента, градусы"));
    Label15 = MakeLabel(this, Row("Label15"), windowText);
    umNumberEdit11 = MakeNumberEdit(
        this, Row("umNumberEdit11"), QStringLiteral("Долгота корреспондента, минуты"));
    Label16 = MakeLabel(this, Row("Label16"), windowText);
    umNumberEdit12 = MakeNumberEdit(
        this, Row("umNumberEdit12"), QStringLiteral("Долгота корреспондента, секунды"));
    Label17 = MakeLabel(this, Row("Label17"), windowText);
    Label19 = MakeLabel(this, Row("Label19"), windowText, centre);
    umEdit2 = MakeAlignedEdit(this, Row("umEdit2"));
    umEdit2->setAccessibleName(QStringLiteral("Последний корреспондент"));
    Label21 = MakeLabel(this, Row("Label21"), windowText);
    umEdit3 = MakeAlignedEdit(this, Row("umEdit3"));
    umEdit3->setAccessibleName(QStringLiteral("Расстояние, км"));
    Label20 = MakeLabel(this, Row("Label20"), windowText);
    Label10 = MakeLabel(this, Row("Label10"), windowText, centre);
    umNumberEdit14 = MakeNumberEdit(this, Row("umNumberEdit14"), QStringLiteral("Очки"));

    // Buttons.
    BitBtn2 = MakePictureButton(
        this, Row("BitBtn2"), QStringLiteral(":/icons/about.svg"), QStringLiteral("Об авторах"));
    BitBtn3 = MakePictureButton(this, Row("BitBtn3"), QStringLiteral(":/icons/settings.svg"),
        QStringLiteral("Изменить настройки"));
    BitBtn1 = MakePictureButton(
        this, Row("BitBtn1"), QStringLiteral(":/icons/close.svg"), QStringLiteral("Выход"));

    // A screen reader reads the marks as words, and each hemisphere label with the degrees
    // box of its row.
    for (QLabel *mark : { Label2, Label6, Label12, Label15 })
        mark->setAccessibleName(QStringLiteral("градусов"));
    for (QLabel *mark : { Label3, Label7, Label13, Label16 })
        mark->setAccessibleName(QStringLiteral("минут"));
    for (QLabel *mark : { Label4, Label8, Label14, Label17 })
        mark->setAccessibleName(QStringLiteral("секунд"));
    Label5->setBuddy(umNumberEdit1);
    Label9->setBuddy(umNumberEdit4);
    Label18->setBuddy(umNumberEdit7);
    Label19->setBuddy(umNumberEdit10);
    Label10->setBuddy(umNumberEdit14);
    Label5->setAccessibleDescription(QStringLiteral("Моя широта, полушарие"));
    Label9->setAccessibleDescription(QStringLiteral("Моя долгота, полушарие"));
    Label18->setAccessibleDescription(QStringLiteral("Широта корреспондента, полушарие"));
    Label19->setAccessibleDescription(QStringLiteral("Долгота корреспондента, полушарие"));

    LMDEdit1->setFocus();
    // Every activation switches the keyboard to US English; the group is found now, while
    // nothing waits for the display.
    FKeyboard->FindUSEnglishGroup();
}

void TForm1::BindEvents()
{
    connect(new TFocusTracker(this), &TFocusTracker::Entered, this,
        [this] { Dispatch(this, [this] { FormActivate(); }); });
    connect(BitBtn1, &QPushButton::clicked, this,
        [this] { Dispatch(this, [this] { CloseButton(); }); });
    connect(
        BitBtn2, &QPushButton::clicked, this, [this] { Dispatch(this, [this] { AboutClick(); }); });
    connect(BitBtn3, &QPushButton::clicked, this,
        [this] { Dispatch(this, [this] { ChangeINIFile(); }); });
    connect(CheckBox1, &QCheckBox::clicked, this,
        [this] { Dispatch(this, [this] { CheckBox1Click(); }); });
    connect(RadioGroup1, &TRadioGroup::Click, this,
        [this] { Dispatch(this, [this] { ChangeBand(); }); });
    // The cue of a short locator goes once the text changes.
    connect(LMDEdit1, &QLineEdit::textChanged, this, [this] {
        if (!LMDEdit1->accessibleDescription().isEmpty())
            ShowWarning(LMDEdit1, {});
    });
    connect(LMDEdit1, &QLineEdit::returnPressed, this,
        [this] { Dispatch(this, [this] { Edit1InputLocator(); }); });
    // Keyboard reach for the controls left out of the Tab order.
    const auto shortcut = [this](const QKeySequence &keys, QAbstractButton *button) {
        connect(new QShortcut(keys, this), &QShortcut::activated, button, &QAbstractButton::click);
    };
    shortcut(QKeySequence(Qt::Key_F1), BitBtn2);
    shortcut(QKeySequence(Qt::Key_F2), BitBtn3);
    shortcut(QKeySequence(Qt::Key_F3), CheckBox1);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), BitBtn1);
    // Keys typed while another control holds the focus are meant for the entry box.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != LMDEdit1 && w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
    installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The window itself sees only keys its controls let pass on (Enter from the entry box);
    // it takes those that reach it while no control holds the focus.
    const QWidget *focused = QApplication::focusWidget();
    if (event->type() != QEvent::KeyPress || !isEnabled()
        || (watched == this && focused && focused != this))
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool plain
        = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = key->text();
    const bool printable = plain && !text.isEmpty() && text.front().isPrint();
    // The editing keys go to the entry box as the letters do, but the arrows keep choosing a
    // band, and Space keeps choosing a band or switching the point counting.
    const bool button = qobject_cast<QAbstractButton *>(watched) != nullptr;
    const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right
        || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
    const bool editing = plain
        && (arrow || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
            || key->key() == Qt::Key_Home || key->key() == Qt::Key_End);
    const bool space = key->key() == Qt::Key_Space && button;
    if ((!enter && !printable && !editing) || space || (arrow && button))
        return QWidget::eventFilter(watched, event);
    LMDEdit1->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
        key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
        static_cast<quint16>(key->count()));
    QCoreApplication::sendEvent(LMDEdit1, &copy);
    return true;
}

void TForm1::FormActivate()
{
    FKeyboard->HoldUSEnglish();
    SettingsFile.Assign(FSettingsLocation.Path);
    if (!LoadSettings())
        ChangeINIFile();
    else
        ShowMyPosition();
    // The correspondent on view is evaluated again against the own position just shown: the
    // one in the entry box when it holds a whole locator (the About button puts it there),
    // else the one whose results are on view, so that the numbers always belong together.
    if (!umEdit2->text().isEmpty() && !ProcessCorrespondent())
        EvaluateCorrespondent(umEdit2->text());
    LMDEdit1->setFocus();
    // Last, since a figure that is no integer (the file was edited meanwhile) ends the handler
    // with the error box.
    TakeTickedBandFigure();
}

void TForm1::ChangeINIFile()
{
    // The prompts offer what the file holds now, which another editor may have changed since
    // it was read, so that Cancel keeps the file as it is; the window counts with it at once.
    ReadSettingsAgain();
    // Nothing on disk changes until all four answers are in; a file that cannot be written
    // is reported before the first prompt. The user's configuration folder is made here, for
    // the first save; a folder named by --ini must be there.
    if (FSettingsLocation.CreateFolder)
        CreateFolderOf(FSettingsLocation.Path);
    else
        RequireFolder();
    SettingsFile.CheckWritable();
    const QString locator = UpperCaseText(InputBox(this, QStringLiteral("WW-Locator"),
        QStringLiteral("Введите свой WW-Locator"), FromCp1251(Settings.MyLocator))
                                              .left(LocatorLength));
    const QString points144 = AskFigure(0);
    const QString points432 = AskFigure(1);
    const QString points1296 = AskFigure(2);
    // The answers become the window's values only once the file holds them: after a failed save
    // the window goes on showing and scoring with what the file holds, never with a figure it
    // refused.
    // Kept as the file will hold it: a character with no Windows-1251 form shows as "?" at
    // once, as it will after the next load.
    TSettings answers;
    answers.MyLocator = ToCp1251(locator);
    answers.Points144 = ToCp1251(points144);
    answers.Points432 = ToCp1251(points432);
    answers.Points1296 = ToCp1251(points1296);
    SettingsFile.Save(answers);
    Settings = answers;
    ShowMyPosition();
    // The new values count at once: the ticked band scores with its new figure (every figure
    // saved here is an integer), and the correspondent on view is evaluated again against the
    // new own position.
    TakeTickedBandFigure();
    if (!umEdit2->text().isEmpty())
        EvaluateCorrespondent(umEdit2->text());
    ShowPoints();
    LMDEdit1->setFocus();
}

void TForm1::ReadSettingsAgain()
{
    // A file gone meanwhile changes nothing: the prompts offer the values in force.
    if (!LoadSettings())
        return;
    ShowMyPosition();
    // A figure that is no integer is left to the prompts, which accept none other; its error
    // box would end the handler before them.
    const int band = RadioGroup1->ItemIndex();
    if (band >= 0 && band <= 2 && TryStrToInt(Settings.Points(band)))
        TakeTickedBandFigure();
    if (!umEdit2->text().isEmpty())
        EvaluateCorrespondent(umEdit2->text());
    ShowPoints();
}

QString TForm1::AskFigure(int band)
{
    static constexpr const char16_t *Bands[] = { u"144 MHz", u"432 MHz", u"1296 MHz" };
    static constexpr const char16_t *Usual[] = { u"2", u"8", u"20" };
    const QString caption = QString::fromUtf16(Bands[band]);
    const QString prompt = QStringLiteral("Количество очков за километр на ") + caption;
    // The current figure is offered, so that Cancel keeps it; the usual one where the file
    // holds none that counts.
    const ShortString<PointsLength> &current = Settings.Points(band);
    const QString offered
        = TryStrToInt(current) ? FromCp1251(current) : QString::fromUtf16(Usual[band]);
    for (;;) {
        const QString answer = InputBox(this, caption, prompt, offered);
        // Stored as its first four characters: both the answer and what is stored must read
        // as a whole number.
        const std::string whole = ToCp1251(answer);
        const std::string kept = ToCp1251(answer.left(PointsLength));
        if (!TryStrToInt(whole))
            ShowErrorBox(this, QString::fromStdString(NotAnIntegerText(whole)));
        else if (!TryStrToInt(kept))
            ShowErrorBox(this, QString::fromStdString(NotAnIntegerText(kept)));
        else
            return answer.left(PointsLength);
    }
}

void TForm1::RequireFolder() const
{
    const QString file = QFile::decodeName(FSettingsLocation.Path.c_str());
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw EVestrelError(QStringLiteral("Cannot save %1: there is no folder %2")
                                .arg(file, folder)
                                .toStdString());
}

void TForm1::TakeTickedBandFigure()
{
    const int band = RadioGroup1->ItemIndex();
    if (band < 0 || band > 2)
        return;
    const std::optional<std::int32_t> figure = TryStrToInt(Settings.Points(band));
    if (!figure) {
        // No tick beside points of another figure: no band is ticked, and no points are shown.
        RadioGroup1->SetItemIndex(-1);
        FTickedBand = -1;
        Label10->hide();
        umNumberEdit14->hide();
        throw EConvertError(NotAnIntegerText(Settings.Points(band)));
    }
    PointsPerKm = *figure;
    MakeRules();
    ShowPoints();
}

void TForm1::Edit1InputLocator()
{
    // The entry box holds capitals already (its filter upper-cases every insertion).
    if (ProcessCorrespondent()) {
        ShowWarning(LMDEdit1, {});
    } else {
        // The text stays for finishing; the results on view stay those of the last locator.
        ShowWarning(LMDEdit1, QStringLiteral("Меньше шести знаков: локатор не вычислен"));
    }
    LMDEdit1->setFocus();
}

void TForm1::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        RadioGroup1->setEnabled(true);
        RadioGroup1->SetItemIndex(-1);
        FTickedBand = -1;
    } else {
        RadioGroup1->SetItemIndex(-1);
        RadioGroup1->setEnabled(false);
        FTickedBand = -1;
        Label10->hide();
        umNumberEdit14->hide();
    }
    LMDEdit1->setFocus();
}

void TForm1::ChangeBand()
{
    // The band's points figure, by the index of the chosen item.
    const int band = RadioGroup1->ItemIndex();
    if (band >= 0 && band < 3) {
        const std::optional<std::int32_t> figure = TryStrToInt(Settings.Points(band));
        if (!figure) {
            // The tick goes back to the band whose figure is in use, and the error box says why.
            RadioGroup1->SetItemIndex(FTickedBand);
            throw EConvertError(NotAnIntegerText(Settings.Points(band)));
        }
        PointsPerKm = *figure;
        FTickedBand = band;
        MakeRules();
        ShowPoints();
    }
    Label10->show();
    umNumberEdit14->show();
    LMDEdit1->setFocus();
}

void TForm1::AboutClick()
{
    Form2 = new TForm2(this);
    LMDEdit1->setText(umEdit2->text());
    ShowWarning(LMDEdit1, {});
    Form2->show();
    // A new window becomes the active one; without a window manager nobody makes it so.
    Form2->activateWindow();
}

void TForm1::CloseButton() { close(); }

bool TForm1::LoadSettings()
{
    // Also when a read fails: what was read up to there is kept.
    return SettingsFile.Load(Settings);
}

void TForm1::ShowMyPosition()
{
    umEdit1->setText(FromCp1251(Settings.OwnLocator()));
    // The locator as the box shows it: in capitals, as vestrel-qrb scores from it.
    const auto own = Evaluate(ToCp1251(umEdit1->text()));
    ShowWarning(umEdit1,
        own ? NotALocator(umEdit1->text())
            : QStringLiteral("Меньше шести знаков: своя позиция не вычислена"));
    if (!own) {
        // Too short to name a place: no own position until a full locator is set.
        MyLat = MyLon = std::numeric_limits<double>::quiet_NaN();
        FRules.reset();
        for (TumNumberEdit *box : { umNumberEdit1, umNumberEdit2, umNumberEdit3, umNumberEdit4,
                 umNumberEdit5, umNumberEdit6 })
            box->setText(QStringLiteral("0"));
        Label5->clear();
        Label9->clear();
        return;
    }
    MyLat = own->Position.Lat;
    MyLon = own->Position.Lon;
    MakeRules();
    ShowAngle({ umNumberEdit1, umNumberEdit2, umNumberEdit3 }, Label5, own->Lat);
    ShowAngle({ umNumberEdit4, umNumberEdit5, umNumberEdit6 }, Label9, own->Lon);
}

void TForm1::MakeRules()
{
    if (std::isnan(MyLat) || std::isnan(MyLon))
        FRules.reset();
    else
        FRules.emplace(LocatorPosition { MyLon, MyLat }, TRule::Vestrel, PointsPerKm);
}

void TForm1::ShowPoints()
{
    umNumberEdit14->setText(QString::fromStdString(IntToStr(ContestPoints(QRB, PointsPerKm))));
}

bool TForm1::EvaluateCorrespondent(const QString &locator)
{
    const auto e = Evaluate(ToCp1251(locator), FRules ? &*FRules : nullptr);
    if (!e)
        return false;
    ShowAngle({ umNumberEdit7, umNumberEdit8, umNumberEdit9 }, Label18, e->Lat);
    ShowAngle({ umNumberEdit10, umNumberEdit11, umNumberEdit12 }, Label19, e->Lon);
    if (e->Score) {
        QRB = e->Score->Km;
        const std::string separator = QLocale().decimalPoint().toStdString();
        umEdit3->setText(QString::fromStdString(DistanceText(QRB, separator)));
        umNumberEdit14->setText(QString::fromStdString(IntToStr(e->Score->Points)));
    } else {
        // No own position: there is no distance to show, and no points.
        QRB = 0;
        umEdit3->clear();
        ShowPoints();
    }
    umEdit2->setText(locator);
    // The box may show a longer text cut off (a pasted "KO85UR 599 001"): the cue names the
    // six characters that were evaluated.
    QStringList cues { NotALocator(locator) };
    if (locator.size() > LocatorLength)
        cues.append(
            QStringLiteral("Вычислены только первые шесть знаков: ") + locator.left(LocatorLength));
    cues.removeAll(QString());
    ShowWarning(umEdit2, cues.join(u'\n'));
    return true;
}

bool TForm1::ProcessCorrespondent()
{
    if (!EvaluateCorrespondent(LMDEdit1->text()))
        return false;
    LMDEdit1->clear();
    LMDEdit1->setFocus();
    return true;
}
