// SPDX-License-Identifier: MIT
#pragma once

#include <QTest>
#include <QWidget>

// Shows a top-level widget, makes it the active window and waits until the platform says so.
inline void Activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}
