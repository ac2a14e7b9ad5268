// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;

// A group of radio buttons in one column inside a frame without a title. ItemIndex is the
// chosen item (-1: none). Click() is emitted when the user picks an item that was not chosen,
// by the mouse, by Space or by the arrow keys; the arrow keys choose the next or previous
// item without moving the keyboard focus, so a slot may hand the focus on. Tab enters the
// group at the chosen item.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    void SetItems(const QStringList &items);
    int ItemCount() const { return static_cast<int>(FButtons.size()); }
    QRadioButton *Button(int index) const { return FButtons.value(index); }

    int ItemIndex() const;
    // Chooses an item, or none with -1; emits nothing.
    void SetItemIndex(int index);

signals:
    void Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateTabStop();

    QButtonGroup *FGroup;
    QList<QRadioButton *> FButtons;
};
