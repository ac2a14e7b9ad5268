// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

// A bevel: an etched (lowered) rectangular outline with no fill, drawn on the window's
// background. It takes no focus; controls created after it lie above it.
class TBevel : public QFrame
{
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent = nullptr);
};
