#pragma once

#include "PlatformTypes.h"

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;

// A group of radio buttons in one column inside a frame without a title. ItemIndex is the
// chosen item (-1: none). OnClick is raised when the user picks an item that was not chosen.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    void SetItems(const QStringList &items);
    int ItemCount() const { return static_cast<int>(FButtons.size()); }
    QRadioButton *Button(int index) const { return FButtons.value(index); }

    int ItemIndex() const;
    // Chooses an item, or none with -1; raises no event.
    void SetItemIndex(int index);

    TNotifyEvent OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

private:
    QButtonGroup *FGroup;
    QList<QRadioButton *> FButtons;
    TNotifyEvent FOnClick;
};
