// SPDX-License-Identifier: MIT
#include "Placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // move() places the frame's corner.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

namespace {
class FirstShow : public QObject
{
public:
    explicit FirstShow(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes before the window is mapped, so it appears in its place.
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            window->removeEventFilter(this);
            CentreOnScreen(window);
            deleteLater();
        }
        return false;
    }
};
} // namespace

void CentreOnFirstShow(QWidget *window) { new FirstShow(window); }
