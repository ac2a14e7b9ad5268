// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformTypes.h"

#include <QString>
#include <functional>

class QWidget;

// The one place where the program's errors are caught. Every event handler runs through
// Dispatch: an error it throws ends the handler where it was thrown (what it changed stays
// changed), the error box shows the message, and the program goes on. No exception ever
// reaches Qt's event loop.
void Dispatch(QWidget *owner, const std::function<void()> &handler);

// The application title: caption of every error box.
QString ApplicationTitle();

// The text the error box shows: message, plus a "." when it ends in a character whose code
// is greater than the period's ("File not found" gets one; "Done." and "x-" do not).
QString ErrorBoxText(const QString &message);

// Shows the error box (error icon, one OK button, caption ApplicationTitle()) modal to
// owner's window, then gives that window the keyboard back.
void ShowErrorBox(QWidget *owner, const QString &message);

// After a modal box closes: make owner's window the active one again. Window managers do
// this by themselves; a bare X server does not, and keystrokes would go nowhere.
void ReactivateWindow(QWidget *owner);
