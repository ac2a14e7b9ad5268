// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

// A frame around a group of controls: a sunken box outline without fill, so the window's
// background shows through. It takes no focus; as a sibling of what it frames it must be
// created first, since later siblings are drawn above it.
class TBevel : public QFrame
{
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent = nullptr);
};
