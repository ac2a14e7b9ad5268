// SPDX-License-Identifier: MIT
// The keyboard layout on Windows: while the main window has the keyboard the program types with
// the US English layout (one the user has installed: language and layout 0409), and when the
// focus leaves for another program the layout the user had is put back (ActivateKeyboardLayout).
// Windows keeps the layout per thread or, by default since Windows 8, one for all programs; in
// the second case it is shared like X11's group, and the Vestrel windows pass the user's layout
// on among themselves through a shared record (a named file mapping under a named mutex), as
// the X11 counterpart (KeyboardLayout.cpp) does through a root-window property. With one layout
// for all, Windows lets only the program that has the keyboard switch it: the layout goes back
// when the window closes, but at WM_ACTIVATEAPP the focus has gone already and the switch may
// have no effect; Windows offers no notice before the focus leaves. With one layout per
// thread, nothing needs putting back for other programs, and the record only tells a second
// Vestrel window what it would have read anyway.
#include "platform/KeyboardLayout.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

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

// The record the Vestrel windows share while one of them keeps the user's layout: that layout
// and the main window of the one that keeps it; Keeper 0 when no one keeps it.
struct TKeptLayout
{
    unsigned long long Layout;
    unsigned long long Keeper;
};

constexpr const wchar_t *SharedName = L"Local\\VestrelKeptKeyboardLayout";
constexpr const wchar_t *MutexName = L"Local\\VestrelKeptKeyboardLayoutLock";

// Runs work on the shared record with no other Vestrel window in between.
template <typename Work> void Atomically(void *shared, Work work)
{
    if (!shared)
        return;
    auto *record = static_cast<TKeptLayout *>(
        ::MapViewOfFile(shared, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(TKeptLayout)));
    if (!record)
        return;
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, MutexName);
    // A mutex abandoned by a killed Vestrel is still handed over (WAIT_ABANDONED).
    const DWORD waited = mutex ? ::WaitForSingleObject(mutex, 2000) : WAIT_FAILED;
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        work(*record);
        ::ReleaseMutex(mutex);
    }
    if (mutex)
        ::CloseHandle(mutex);
    ::UnmapViewOfFile(record);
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

TKeyboardGroupKeeper::TKeyboardGroupKeeper(QWidget *mainWindow)
    : QObject(mainWindow)
    , FMainWindow(mainWindow)
{
    FollowFocus();
    // Zero-filled when new: no one keeps a layout yet.
    FShared = ::CreateFileMappingW(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TKeptLayout), SharedName);
    qApp->installNativeEventFilter(this);
}

TKeyboardGroupKeeper::~TKeyboardGroupKeeper()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
    Release();
    if (FShared)
        ::CloseHandle(static_cast<HANDLE>(FShared));
}

void TKeyboardGroupKeeper::Hold()
{
    // The main window's handle names this program in the shared record.
    const auto self
        = FMainWindow ? static_cast<unsigned long long>(FMainWindow->internalWinId()) : 0;
    if (FOtherGroup >= 0 || !self)
        return;
    const HKL current = ::GetKeyboardLayout(0);
    FOtherGroup = IndexOf(current);
    Atomically(FShared, [&](TKeptLayout &kept) {
        // The US English layout in use while another Vestrel window keeps the user's layout is
        // that window's, not the user's choice (with one layout per user; with one per thread
        // this thread's own layout is never another window's).
        const int keptIndex = IndexOf(reinterpret_cast<HKL>(kept.Layout));
        if (kept.Keeper != 0 && kept.Keeper != self && keptIndex >= 0 && FKnownGroup >= 0
            && FOtherGroup == FKnownGroup)
            FOtherGroup = keptIndex;
        if (FOtherGroup >= 0)
            kept = { reinterpret_cast<UINT_PTR>(LayoutAt(FOtherGroup)), self };
    });
}

void TKeyboardGroupKeeper::Release()
{
    const int group = std::exchange(FOtherGroup, -1);
    const auto self
        = FMainWindow ? static_cast<unsigned long long>(FMainWindow->internalWinId()) : 0;
    if (group < 0 || !self)
        return;
    const HKL layout = LayoutAt(group);
    if (!FShared) { // without the record every window puts its own layout back
        if (layout)
            ::ActivateKeyboardLayout(layout, 0);
        return;
    }
    Atomically(FShared, [&](TKeptLayout &kept) {
        // Another Vestrel window that took the keyboard over keeps the layout now.
        if (kept.Keeper != self)
            return;
        if (layout)
            ::ActivateKeyboardLayout(layout, 0);
        // A switch Windows refused (the focus has gone already) leaves the record, so that a
        // Vestrel window taking the keyboard next still finds the user's layout there.
        if (!layout || ::GetKeyboardLayout(0) == layout)
            kept = {};
    });
}

bool TKeyboardGroupKeeper::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Qt reports that the program lost the focus only after the other program has it; the
    // layout goes back as soon as Windows says that the program is being deactivated.
    if (eventType != "windows_generic_MSG")
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    if (msg->message == WM_ACTIVATEAPP && msg->wParam == FALSE)
        Release();
    return false;
}
