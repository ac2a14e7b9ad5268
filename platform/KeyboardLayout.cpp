// SPDX-License-Identifier: MIT
#include "platform/KeyboardLayout.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <string_view>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBrules.h>

namespace {

// Index of the US English group in the layout list of the server's rules ("ru,us" gives 1),
// or -1.
int GroupFromRules(Display *dpy)
{
    XkbRF_VarDefsRec vd {};
    char *rulesFile = nullptr;
    if (!XkbRF_GetNamesProp(dpy, &rulesFile, &vd))
        return -1;
    const QStringList layouts = QString::fromLatin1(vd.layout ? vd.layout : "").split(u',');
    const QStringList variants = QString::fromLatin1(vd.variant ? vd.variant : "").split(u',');
    int plainUs = -1, anyUs = -1;
    for (int i = 0; i < layouts.size() && i < XkbNumKbdGroups; ++i) {
        if (layouts[i].trimmed() != u"us")
            continue;
        if (anyUs < 0)
            anyUs = i;
        if (plainUs < 0 && (i >= variants.size() || variants[i].trimmed().isEmpty()))
            plainUs = i;
    }
    XFree(rulesFile);
    XFree(vd.model);
    XFree(vd.layout);
    XFree(vd.variant);
    XFree(vd.options);
    return plainUs >= 0 ? plainUs : anyUs;
}

// Index of the group whose name is "English (US)", or -1.
int GroupFromNames(Display *dpy)
{
    XkbDescPtr desc = XkbAllocKeyboard();
    if (!desc)
        return -1;
    int found = -1;
    desc->device_spec = XkbUseCoreKbd;
    if (XkbGetNames(dpy, XkbGroupNamesMask, desc) == Success && desc->names) {
        for (int i = 0; i < XkbNumKbdGroups && found < 0; ++i) {
            Atom atom = desc->names->groups[i];
            if (atom == None)
                continue;
            char *name = XGetAtomName(dpy, atom);
            if (name && QString::fromUtf8(name).startsWith(u"English (US)"))
                found = i;
            XFree(name);
        }
    }
    XkbFreeKeyboard(desc, 0, True);
    return found;
}

// Runs a look-up or a lock on Qt's own X connection when it has an Xlib display, else on a
// connection of its own. Opening a connection costs milliseconds, mostly in the set-up.
template <typename Work> void WithDisplay(Work work)
{
    if (QGuiApplication::platformName() != u"xcb")
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (Display *shared = x11 ? x11->display() : nullptr) {
        work(shared);
        return;
    }
    int major = XkbMajorVersion, minor = XkbMinorVersion, event = 0, error = 0, reason = 0;
    Display *own = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
    if (!own)
        return;
    work(own);
    XCloseDisplay(own);
}

int LookUp(Display *dpy)
{
    const int group = GroupFromRules(dpy);
    return group >= 0 ? group : GroupFromNames(dpy);
}

int LockedGroup(Display *dpy)
{
    XkbStateRec state {};
    if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success)
        return -1;
    return state.locked_group;
}

void Lock(Display *dpy, int group)
{
    XkbLockGroup(dpy, XkbUseCoreKbd, static_cast<unsigned>(group));
    XFlush(dpy);
}

} // namespace

void TKeyboardGroupKeeper::FindUSEnglishGroup()
{
    WithDisplay([this](Display *dpy) { FKnownGroup = LookUp(dpy); });
}

void TKeyboardGroupKeeper::SwitchKeyboardToUSEnglish()
{
    if (QGuiApplication::platformName() != u"xcb")
        return;
    if (FKnownGroup == Unknown) {
        WithDisplay([this](Display *dpy) {
            FKnownGroup = LookUp(dpy);
            if (FKnownGroup >= 0)
                Lock(dpy, FKnownGroup);
        });
        return;
    }
    // The lock request goes out at once and the server carries it out before any key that
    // follows. The layouts are looked up again once the events waiting now are handled: a
    // look-up here would wait for the server to finish everything queued before it, which at
    // start-up is the whole new window. If the layouts changed meanwhile, the new group is
    // locked then.
    if (FKnownGroup >= 0)
        WithDisplay([this](Display *dpy) { Lock(dpy, FKnownGroup); });
    if (FCheckPending)
        return;
    FCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        FCheckPending = false;
        WithDisplay([this](Display *dpy) {
            const int before = FKnownGroup;
            FKnownGroup = LookUp(dpy);
            if (FKnownGroup >= 0 && FKnownGroup != before)
                Lock(dpy, FKnownGroup);
        });
    });
}

QChar LatinLetterAtKey(quint32 keycode)
{
    // The three letter rows of a pc105 keyboard, by XKB keycode (evdev code + 8).
    static constexpr struct
    {
        quint32 first;
        const char *letters;
    } rows[] = { { 24, "qwertyuiop" }, { 38, "asdfghjkl" }, { 52, "zxcvbnm" } };
    for (const auto &row : rows) {
        const std::string_view letters(row.letters);
        if (keycode >= row.first && keycode < row.first + letters.size())
            return QLatin1Char(letters[keycode - row.first]);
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
    WithDisplay([this](Display *dpy) { FOtherGroup = LockedGroup(dpy); });
}

void TKeyboardGroupKeeper::Release()
{
    const int group = std::exchange(FOtherGroup, -1);
    if (group >= 0)
        WithDisplay([group](Display *dpy) { Lock(dpy, group); });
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
        Hold(); // another window of the program: its group stays as the user sets it
}
