// SPDX-License-Identifier: MIT
#include "platform/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/DevicePixels.h"
#include "platform/ServerPosition.h"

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

class PositionKeeper : public QObject
{
public:
    explicit PositionKeeper(QWidget *window)
        : QObject(window)
        , FWindow(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FWindow) {
            if (event->type() == QEvent::Show)
                WatchHandle();
            else if (event->type() == QEvent::WindowActivate)
                Resync();
        } else if (watched == FHandle && event->type() == QEvent::Expose) {
            Resync();
        }
        return false;
    }

private:
    void WatchHandle()
    {
        QWindow *handle = FWindow->windowHandle();
        if (!handle || handle == FHandle)
            return;
        FHandle = handle;
        handle->installEventFilter(this);
    }

    void Resync()
    {
        QWindow *handle = FWindow->windowHandle();
        if (!handle || !FWindow->isVisible())
            return;
        const QPoint believed = handle->position();
        const QPoint placed = FWindow->pos();
        if (believed == placed)
            return;
        // Only where the server agrees with the widget: while the window is being dragged the
        // server may still be a step behind both, and the window must not be pulled back. The
        // server counts the screen's own pixels, the widget Qt's device-independent ones.
        if (ServerPosition(FWindow) != ToDevicePixels(handle, placed))
            return;
        handle->setPosition(placed);
    }

    QWidget *FWindow;
    QWindow *FHandle = nullptr;
};
} // namespace

void CentreOnFirstShow(QWidget *window) { new FirstShow(window); }

void KeepPositionTrue(QWidget *window) { new PositionKeeper(window); }
