// SPDX-License-Identifier: MIT
#include "platform/FrameAccessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char FrameProperty[] = "vestrelAccessibleFrame";

QAccessibleInterface *FrameFactory(const QString &, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (w && w->isWindow() && w->property(FrameProperty).toBool())
        return new QAccessibleWidget(w, QAccessible::Window);
    return nullptr;
}
} // namespace

void ExposeAsFrame(QWidget *window)
{
    window->setProperty(FrameProperty, true);
    // Installing the same factory again changes nothing.
    QAccessible::installFactory(FrameFactory);
}
