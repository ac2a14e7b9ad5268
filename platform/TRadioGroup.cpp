#include "TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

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
        // Only a user's choice of a new item counts as a click; SetItemIndex blocks signals.
        if (checked && FOnClick)
            FOnClick(this);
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
        button->show();
    }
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
}
