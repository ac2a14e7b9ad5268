// SPDX-License-Identifier: MIT
// What the main window shows in its boxes: the helpers of TForm1 (TForm1.cpp).
#include "MainForm/MainForm.h"

#include "core/Evaluation.h"
#include "platform/Cp1251Text.h"
#include "platform/PlatformTypes.h"
#include "umEdit/TumEdit.h"
#include "umEdit/TumNumberEdit.h"

#include <QApplication>
#include <QLabel>
#include <array>

namespace {

QString Digits(const TNumberText &text)
{
    const std::string_view v = text.View();
    return QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
}

} // namespace

void ShowAngle(const std::array<TumNumberEdit *, 3> &boxes, QLabel *label, const TAngleTexts &texts)
{
    boxes[0]->setText(Digits(texts.Deg));
    boxes[1]->setText(Digits(texts.Min));
    boxes[2]->setText(Digits(texts.Sec));
    label->setText(QString::fromUtf8(texts.Label));
}

void ShowWarning(QWidget *box, const QString &why)
{
    const bool on = !why.isEmpty();
    const QColor color = on ? Colors::clYellow() : Colors::clLime();
    if (auto *edit = qobject_cast<TumEdit *>(box)) {
        edit->SetFontColor(color);
    } else {
        QPalette p = box->palette();
        p.setColor(QPalette::Text, color);
        box->setPalette(p);
    }
    // The box's own tooltip is kept for when the cue goes.
    const char *own = "vestrelOwnToolTip";
    if (!box->property(own).isValid())
        box->setProperty(own, box->toolTip());
    box->setToolTip(on ? why : box->property(own).toString());
    box->setAccessibleDescription(why);
    if (on)
        QApplication::beep();
}

QString NotALocator(const QString &shown)
{
    if (IsMaidenheadLocator(ToCp1251(shown)))
        return {};
    return QStringLiteral("Это не WW-Locator (AA00AA..RR99XX): вычислено как есть");
}
