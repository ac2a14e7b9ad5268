// SPDX-License-Identifier: MIT
#include "platform/InputBox.h"

#include "platform/Dispatch.h"
#include "platform/InputMethodKeys.h"
#include "platform/Placement.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The answer field reads letters by their keys' places, as the locator entry box does.
class TAnswerEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!TypeLatinAtKeyPlace(
                event, [this](QKeyEvent *latin) { QLineEdit::keyPressEvent(latin); }))
            QLineEdit::keyPressEvent(event);
    }
};
} // namespace

QString InputBox(
    QWidget *owner, const QString &caption, const QString &prompt, const QString &defaultText)
{
    QDialog dialog(owner ? owner->window() : nullptr,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
            | Qt::CustomizeWindowHint);
    dialog.setWindowTitle(caption);
    dialog.setObjectName("InputBox");

    auto *label = new QLabel(prompt, &dialog);
    auto *edit = new TAnswerEdit(&dialog);
    edit->setMaxLength(255);
    edit->setText(defaultText);
    edit->selectAll();
    label->setBuddy(edit);

    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edit->setMinimumWidth(280);

    edit->setFocus();
    dialog.adjustSize();
    CentreOnScreen(&dialog);

    const bool accepted = dialog.exec() == QDialog::Accepted;
    QString answer = accepted ? edit->text() : defaultText;
    ReactivateWindow(owner);
    return answer;
}
