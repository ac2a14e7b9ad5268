// SPDX-License-Identifier: MIT
#include "widgets/TRadioGroup.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>

namespace {
// Item rows as the platform's radio group spaces them: evenly over the inner height.
constexpr int ItemLeft = 8;
constexpr int FrameTop = 8;
} // namespace

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , FGroup(new QButtonGroup(this))
{
    FGroup->setExclusive(true);
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        UpdateTabStop();
        // Only a user's choice of a new item counts as a click; SetItemIndex blocks signals.
        if (checked)
            emit Click();
    });
}

void TRadioGroup::SetItems(const QStringList &items)
{
    qDeleteAll(FButtons);
    FButtons.clear();
    const int n = static_cast<int>(items.size());
    const int inner = height() - FrameTop - 4;
    for (int i = 0; i < n; ++i) {
        auto *button = new QRadioButton(items[i], this);
        FGroup->addButton(button, i);
        FButtons.append(button);
        const int rowHeight = n ? inner / n : inner;
        button->setGeometry(ItemLeft, FrameTop + i * rowHeight, width() - ItemLeft - 4, rowHeight);
        button->installEventFilter(this);
        button->show();
    }
    UpdateTabStop();
}

void TRadioGroup::UpdateTabStop()
{
    // As in every radio group, Tab enters at the chosen item (the first while none is chosen)
    // and leaves the group from there; the others are reached with the arrow keys or the
    // mouse.
    const int stop = std::max(ItemIndex(), 0);
    for (int i = 0; i < ItemCount(); ++i)
        FButtons[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    const QSignalBlocker blocker(FGroup);
    if (index < 0) {
        FGroup->setExclusive(false);
        for (QRadioButton *b : FButtons)
            b->setChecked(false);
        FGroup->setExclusive(true);
    } else if (QRadioButton *b = FButtons.value(index)) {
        b->setChecked(true);
    }
    UpdateTabStop();
}

bool TRadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    // Qt's own arrow-key handling chooses the next button and then moves the focus to it,
    // after every slot has run; here the choice is made and the focus left alone.
    if (event->type() == QEvent::KeyPress) {
        const int index = static_cast<int>(FButtons.indexOf(static_cast<QRadioButton *>(watched)));
        int step = 0;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        default:
            break;
        }
        if (index >= 0 && step != 0) {
            const int current = ItemIndex() >= 0 ? ItemIndex() : index;
            const int next = current + step;
            if (next >= 0 && next < ItemCount() && FButtons[next]->isEnabled())
                FButtons[next]->click();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
