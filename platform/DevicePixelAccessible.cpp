// SPDX-License-Identifier: MIT
#include "platform/DevicePixelAccessible.h"

#include "platform/DevicePixels.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {
// Within a window, widgets lie at their offsets times the factor from the window's corner.
class DevicePixels
{
public:
    explicit DevicePixels(const QWindow *window)
    {
        if (!window || !window->screen())
            return;
        FFactor = window->devicePixelRatio();
        FCorner = window->mapToGlobal(QPoint(0, 0));
        FDeviceCorner = ToDevicePixels(window, FCorner);
    }

    QRect ToDevice(const QRect &rect) const
    {
        if (FFactor == 1 || !rect.isValid())
            return rect;
        return QRect(FDeviceCorner + (rect.topLeft() - FCorner) * FFactor, rect.size() * FFactor);
    }

    QPoint FromDevice(QPoint point) const
    {
        if (FFactor == 1)
            return point;
        return FCorner + (point - FDeviceCorner) / FFactor;
    }

private:
    qreal FFactor = 1;
    QPoint FCorner;
    QPoint FDeviceCorner;
};

// A text box's text interface with its characters' places in the screen's own pixels.
class DevicePixelText : public QAccessibleTextInterface
{
public:
    explicit DevicePixelText(QAccessibleInterface *inner)
        : FInner(inner)
    { }
    DevicePixelText(const DevicePixelText &) = delete;
    DevicePixelText &operator=(const DevicePixelText &) = delete;

    void selection(int index, int *start, int *end) const override
    {
        Text()->selection(index, start, end);
    }
    int selectionCount() const override { return Text()->selectionCount(); }
    void addSelection(int start, int end) override { Text()->addSelection(start, end); }
    void removeSelection(int index) override { Text()->removeSelection(index); }
    void setSelection(int index, int start, int end) override
    {
        Text()->setSelection(index, start, end);
    }
    int cursorPosition() const override { return Text()->cursorPosition(); }
    void setCursorPosition(int position) override { Text()->setCursorPosition(position); }
    QString text(int start, int end) const override { return Text()->text(start, end); }
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return Text()->textBeforeOffset(offset, boundary, start, end);
    }
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return Text()->textAfterOffset(offset, boundary, start, end);
    }
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundary, int *start, int *end) const override
    {
        return Text()->textAtOffset(offset, boundary, start, end);
    }
    int characterCount() const override { return Text()->characterCount(); }
    QRect characterRect(int offset) const override
    {
        return DevicePixels(FInner->window()).ToDevice(Text()->characterRect(offset));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return Text()->offsetAtPoint(DevicePixels(FInner->window()).FromDevice(point));
    }
    void scrollToSubstring(int start, int end) override { Text()->scrollToSubstring(start, end); }
    QString attributes(int offset, int *start, int *end) const override
    {
        return Text()->attributes(offset, start, end);
    }

private:
    // Asked for only when the wrapped interface has one.
    QAccessibleTextInterface *Text() const { return FInner->textInterface(); }

    QAccessibleInterface *FInner;
};

// The interface Qt made for a widget, with its rectangle and its characters' places in the
// screen's own pixels; everything else (texts, states, actions, values, editing) is the wrapped
// interface's. Qt's cache owns both and deletes both when the widget goes, so neither deletes
// the other.
class DevicePixelAccessible : public QAccessibleInterface
{
public:
    explicit DevicePixelAccessible(QAccessibleInterface *inner)
        : FInner(inner)
        , FText(inner)
    { }
    DevicePixelAccessible(const DevicePixelAccessible &) = delete;
    DevicePixelAccessible &operator=(const DevicePixelAccessible &) = delete;

    bool isValid() const override { return FInner->isValid(); }
    QObject *object() const override { return FInner->object(); }
    QWindow *window() const override { return FInner->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        return FInner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return FInner->focusChild(); }
    // Qt's hit test compares the point with its children's rectangles, which are these
    // wrappers' and so in the screen's pixels too.
    QAccessibleInterface *childAt(int x, int y) const override { return FInner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return FInner->parent(); }
    QAccessibleInterface *child(int index) const override { return FInner->child(index); }
    int childCount() const override { return FInner->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return FInner->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return FInner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { FInner->setText(t, text); }
    QRect rect() const override { return DevicePixels(FInner->window()).ToDevice(FInner->rect()); }
    QAccessible::Role role() const override { return FInner->role(); }
    QAccessible::State state() const override { return FInner->state(); }
    QColor foregroundColor() const override { return FInner->foregroundColor(); }
    QColor backgroundColor() const override { return FInner->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && FInner->textInterface())
            return static_cast<QAccessibleTextInterface *>(&FText);
        return FInner->interface_cast(type);
    }
    void virtual_hook(int id, void *data) override { FInner->virtual_hook(id, data); }

private:
    QAccessibleInterface *FInner;
    DevicePixelText FText;
};

bool AnyScreenScaled()
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
        [](const QScreen *screen) { return screen->devicePixelRatio() != 1; });
}

// Qt's own interfaces for labels, buttons and line edits are private to Qt: the only way to the
// one Qt would make for a widget is to ask for it while this factory stands aside. Qt's cache
// then holds that interface and the wrapper for the same widget; a lookup finds the one stored
// last (Qt's multi-hash returns the newest first), the wrapper, and the widget's end deletes
// both. (A Qt built with assertions rejects a second entry for a widget; release builds, as
// Debian's, take it.)
//
// Qt asks its factories with a bare function pointer, so the widget whose own interface is being
// made must be known outside any object: while it is set, this factory stands aside for that
// widget and Qt's own makes the interface that is then wrapped. Nested requests put it back.
QObject *UnwrappedRequest = nullptr;

QAccessibleInterface *DevicePixelFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType() || object == UnwrappedRequest || !AnyScreenScaled())
        return nullptr;
    QObject *outer = UnwrappedRequest;
    UnwrappedRequest = object;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    UnwrappedRequest = outer;
    return inner ? new DevicePixelAccessible(inner) : nullptr;
}
} // namespace

void ReportDevicePixelGeometry()
{
    // On X a screen reader reads root window pixels; other platforms' bridges convert themselves
    // or have no global positions.
    if (QGuiApplication::platformName() != u"xcb")
        return;
    // Installing the same factory again changes nothing.
    QAccessible::installFactory(DevicePixelFactory);
}
