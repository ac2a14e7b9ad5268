// SPDX-License-Identifier: MIT
// The keyboard layout on Windows, where each program's thread has its own: while the main
// window has the keyboard the program types with the US English layout (one the user has
// installed: language and layout 0409), and when the focus leaves for another program the layout
// the user had is put back (ActivateKeyboardLayout). The X11 counterpart is KeyboardLayout.cpp.
#include "platform/KeyboardLayout.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <string_view>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

// The installed US English layout, or none.
HKL FindUSEnglish()
{
    const int count = ::GetKeyboardLayoutList(0, nullptr);
    std::vector<HKL> layouts(static_cast<std::size_t>(count > 0 ? count : 0));
    if (layouts.empty() || ::GetKeyboardLayoutList(count, layouts.data()) <= 0)
        return nullptr;
    // The language is the low word, the physical layout the high word: "US" is 0409 in both.
    for (const HKL layout : layouts)
        if ((reinterpret_cast<UINT_PTR>(layout) & 0xFFFFFFFF) == 0x04090409)
            return layout;
    for (const HKL layout : layouts)
        if ((reinterpret_cast<UINT_PTR>(layout) & 0xFFFF) == 0x0409)
            return layout;
    return nullptr;
}

// The class keeps its groups as numbers, as X11 numbers them; here a number is a layout's place in
// the list of installed layouts, -1 none.
int IndexOf(HKL layout)
{
    const int count = ::GetKeyboardLayoutList(0, nullptr);
    std::vector<HKL> layouts(static_cast<std::size_t>(count > 0 ? count : 0));
    if (!layouts.empty())
        ::GetKeyboardLayoutList(count, layouts.data());
    for (std::size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i] == layout)
            return static_cast<int>(i);
    return -1;
}

HKL LayoutAt(int index)
{
    const int count = ::GetKeyboardLayoutList(0, nullptr);
    if (index < 0 || index >= count)
        return nullptr;
    std::vector<HKL> layouts(static_cast<std::size_t>(count));
    ::GetKeyboardLayoutList(count, layouts.data());
    return layouts[static_cast<std::size_t>(index)];
}

} // namespace

void TKeyboardGroupKeeper::FindUSEnglishGroup() { FKnownGroup = IndexOf(FindUSEnglish()); }

void TKeyboardGroupKeeper::SwitchKeyboardToUSEnglish()
{
    // The layouts are looked up on every switch: the user may have added or removed one.
    FindUSEnglishGroup();
    if (const HKL us = LayoutAt(FKnownGroup))
        ::ActivateKeyboardLayout(us, 0);
}

QChar LatinLetterAtKey(quint32 scanCode)
{
    // The three letter rows of a PC keyboard, by the scan code Windows reports (set 1).
    static constexpr struct
    {
        quint32 first;
        const char *letters;
    } rows[] = { { 0x10, "qwertyuiop" }, { 0x1E, "asdfghjkl" }, { 0x2C, "zxcvbnm" } };
    for (const auto &row : rows) {
        const std::string_view letters(row.letters);
        if (scanCode >= row.first && scanCode < row.first + letters.size())
            return QLatin1Char(letters[scanCode - row.first]);
    }
    return {};
}

TKeyboardGroupKeeper::TKeyboardGroupKeeper(QWidget *mainWindow)
    : QObject(mainWindow)
    , FMainWindow(mainWindow)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
        &TKeyboardGroupKeeper::FocusWindowChanged);
}

TKeyboardGroupKeeper::~TKeyboardGroupKeeper() { Release(); }

void TKeyboardGroupKeeper::Hold()
{
    if (FOtherGroup >= 0)
        return;
    FOtherGroup = IndexOf(::GetKeyboardLayout(0));
}

void TKeyboardGroupKeeper::Release()
{
    const int group = std::exchange(FOtherGroup, -1);
    if (const HKL layout = LayoutAt(group))
        ::ActivateKeyboardLayout(layout, 0);
}

void TKeyboardGroupKeeper::HoldUSEnglish()
{
    Hold();
    SwitchKeyboardToUSEnglish();
}

void TKeyboardGroupKeeper::FocusWindowChanged(QWindow *window)
{
    if (!window) {
        // The focus went to another program.
        Release();
        return;
    }
    // A popup or tooltip belongs to the window it opened over; a modal dialog stands for the
    // window it is modal to.
    if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    while (window->modality() != Qt::NonModal && window->transientParent())
        window = window->transientParent();
    if (FMainWindow && window == FMainWindow->windowHandle())
        HoldUSEnglish();
    else
        Hold(); // another window of the program: its layout stays as the user sets it
}
