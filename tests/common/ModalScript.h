// SPDX-License-Identifier: MIT
#pragma once

// Answers the modal dialogs a test expects, one step per dialog, from a timer that runs
// inside the dialogs' own event loops. A dialog nobody expected is recorded and rejected,
// so no test can hang on a stray box.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalScript : public QObject
{
public:
    using Step = std::function<void(QWidget *modal)>;

    ModalScript()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
        FTimer.start();
    }

    void Add(Step step) { FSteps.append(std::move(step)); }
    int Answered() const { return FAnswered; }
    int Pending() const { return static_cast<int>(FSteps.size()); }
    // Dialogs that came when no step was left (their captions).
    const QStringList &Unexpected() const { return FUnexpected; }
    // Caption and text of every dialog seen, in order ("caption|text").
    const QStringList &Seen() const { return FSeen; }

    static QString Caption(QWidget *modal) { return modal->windowTitle(); }
    static QString Text(QWidget *modal)
    {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            return box->text();
        if (auto *label = modal->findChild<QLabel *>())
            return label->text();
        return QString();
    }

    // Steps for the usual answers.
    static Step TypeAndOk(const QString &text)
    {
        return [text](QWidget *modal) {
            QWidget *field = modal->focusWidget();
            if (auto *edit = qobject_cast<QLineEdit *>(field)) {
                // The default is selected: typing replaces it; nothing typed empties it.
                if (text.isEmpty())
                    edit->del();
                for (const QChar c : text) {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(edit, &press);
                }
            }
            static_cast<QDialog *>(modal)->accept();
        };
    }
    static Step Cancel()
    {
        return [](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); };
    }
    static Step Ok()
    {
        return [](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->button(QMessageBox::Ok)->click();
            else
                static_cast<QDialog *>(modal)->accept();
        };
    }

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->property("modalScriptSeen").toBool() || !modal->isVisible())
            return;
        modal->setProperty("modalScriptSeen", true);
        FSeen.append(Caption(modal) + u'|' + Text(modal));
        if (FSteps.isEmpty()) {
            FUnexpected.append(Caption(modal));
            QPointer<QWidget> guard(modal);
            QTimer::singleShot(0, modal, [guard] {
                if (guard)
                    static_cast<QDialog *>(guard.data())->reject();
            });
            return;
        }
        Step step = FSteps.takeFirst();
        ++FAnswered;
        // Answer from a fresh event so that the dialog has finished showing.
        QPointer<QWidget> guard(modal);
        QTimer::singleShot(0, modal, [guard, step] {
            if (guard)
                step(guard.data());
        });
    }

    QTimer FTimer;
    QList<Step> FSteps;
    QStringList FUnexpected;
    QStringList FSeen;
    int FAnswered = 0;
};
