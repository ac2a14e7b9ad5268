// SPDX-License-Identifier: MIT
#include "platform/Dispatch.h"

#include "core/Errors.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

QString ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void ReactivateWindow(QWidget *owner)
{
    if (!owner)
        return;
    QWidget *w = owner->window();
    if (w->isVisible() && !w->isActiveWindow())
        w->activateWindow();
}

void ShowErrorBox(QWidget *owner, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message),
        QMessageBox::Ok, owner ? owner->window() : nullptr);
    // The button's text is the program's own, whatever language Qt's texts are in.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
    ReactivateWindow(owner);
}

void Dispatch(QWidget *owner, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const EVestrelError &e) {
        ShowErrorBox(owner, QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        // Not one of ours (out of memory, say): still a box, never a crash in the event loop.
        ShowErrorBox(owner, QString::fromUtf8(e.what()));
    }
}
