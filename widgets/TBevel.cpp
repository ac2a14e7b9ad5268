// SPDX-License-Identifier: MIT
#include "widgets/TBevel.h"

TBevel::TBevel(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    setLineWidth(1);
    setMidLineWidth(0);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}
