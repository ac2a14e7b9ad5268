// SPDX-License-Identifier: MIT
#include "platform/KeyboardLayout.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBrules.h>
#include <xcb/xcb.h>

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

// The record the Vestrel windows share on the root window while one of them keeps the user's
// group: that group and the X window of the one that keeps it.
struct TKeptGroup
{
    int Group;
    unsigned long Keeper;
};

Atom KeptGroupAtom(Display *dpy) { return XInternAtom(dpy, "_VESTREL_USER_GROUP", False); }

std::optional<TKeptGroup> ReadKeptGroup(Display *dpy)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<TKeptGroup> kept;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), KeptGroupAtom(dpy), 0, 2, False,
            XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && type == XA_CARDINAL && format == 32 && count == 2) {
        // Format 32 comes as longs.
        const auto *values = reinterpret_cast<const unsigned long *>(data);
        if (values[0] < XkbNumKbdGroups)
            kept = TKeptGroup { static_cast<int>(values[0]), values[1] };
    }
    if (data)
        XFree(data);
    return kept;
}

void WriteKeptGroup(Display *dpy, const TKeptGroup &kept)
{
    const unsigned long values[2] = { static_cast<unsigned long>(kept.Group), kept.Keeper };
    XChangeProperty(dpy, DefaultRootWindow(dpy), KeptGroupAtom(dpy), XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<const unsigned char *>(values), 2);
}

// Runs work with no other client's request in between, so that two Vestrel windows never
// both read the record before either writes it.
template <typename Work> void Atomically(Display *dpy, Work work)
{
    XGrabServer(dpy);
    work();
    XUngrabServer(dpy);
    // Done once this returns: a signal may end the program right after.
    XSync(dpy, False);
}

// Hands the signals that end a program from a terminal or a session (SIGTERM, SIGINT, SIGHUP)
// to the event loop, where the keepers put the user's group back; then the signal ends the
// program as it would have. One per process, since a signal handler is one per process.
class TEndingSignals : public QObject
{
    Q_OBJECT
public:
    static TEndingSignals *Instance()
    {
        // Owned by the application object, so made anew for a new one; the pipe stays.
        static QPointer<TEndingSignals> instance;
        if (!instance && (FPipe[0] >= 0 || ::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) == 0))
            instance = new TEndingSignals(qApp);
        return instance;
    }

signals:
    void Ending();

private:
    explicit TEndingSignals(QObject *parent)
        : QObject(parent)
    {
        auto *notifier = new QSocketNotifier(FPipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            unsigned char sig = 0;
            if (::read(FPipe[0], &sig, 1) != 1)
                return;
            emit Ending();
            ::signal(sig, SIG_DFL);
            ::raise(sig);
        });
        struct sigaction action = {};
        action.sa_handler = [](int sig) {
            const unsigned char byte = static_cast<unsigned char>(sig);
            [[maybe_unused]] const auto written = ::write(FPipe[1], &byte, 1);
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int sig : { SIGTERM, SIGINT, SIGHUP })
            sigaction(sig, &action, nullptr);
    }

    // The signal handler's way to the event loop.
    static inline int FPipe[2] = { -1, -1 };
};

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

TKeyboardGroupKeeper::TKeyboardGroupKeeper(QWidget *mainWindow)
    : QObject(mainWindow)
    , FMainWindow(mainWindow)
{
    FollowFocus();
    if (QGuiApplication::platformName() != u"xcb")
        return;
    qApp->installNativeEventFilter(this);
    if (TEndingSignals *ending = TEndingSignals::Instance())
        connect(ending, &TEndingSignals::Ending, this, &TKeyboardGroupKeeper::Release);
}

TKeyboardGroupKeeper::~TKeyboardGroupKeeper()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
    Release();
}

void TKeyboardGroupKeeper::Hold()
{
    // The main window's X window names this program in the shared record.
    const unsigned long self = FMainWindow ? FMainWindow->internalWinId() : 0;
    if (FOtherGroup >= 0 || !self)
        return;
    WithDisplay([this, self](Display *dpy) {
        Atomically(dpy, [&] {
            const int locked = LockedGroup(dpy);
            const std::optional<TKeptGroup> kept = ReadKeptGroup(dpy);
            // The US English group locked while another Vestrel window keeps the user's group
            // is that window's lock, not the user's choice. (A record left by a Vestrel that
            // was killed no longer matches once the user has switched.)
            const bool takeOver
                = kept && kept->Keeper != self && FKnownGroup >= 0 && locked == FKnownGroup;
            FOtherGroup = takeOver ? kept->Group : locked;
            if (FOtherGroup >= 0)
                WriteKeptGroup(dpy, { FOtherGroup, self });
        });
    });
}

void TKeyboardGroupKeeper::Release()
{
    const int group = std::exchange(FOtherGroup, -1);
    const unsigned long self = FMainWindow ? FMainWindow->internalWinId() : 0;
    if (group < 0 || !self)
        return;
    WithDisplay([group, self](Display *dpy) {
        Atomically(dpy, [&] {
            // Another Vestrel window that took the keyboard over keeps the group now, and
            // one that has put it back already removed the record.
            const std::optional<TKeptGroup> kept = ReadKeptGroup(dpy);
            if (!kept || kept->Keeper != self)
                return;
            Lock(dpy, group);
            XDeleteProperty(dpy, DefaultRootWindow(dpy), KeptGroupAtom(dpy));
        });
    });
}

bool TKeyboardGroupKeeper::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Qt reports that the program lost the focus only a while after the X server's focus-out
    // event (it waits for a focus-in to another of its windows); a key typed in the other
    // program meanwhile would still get the US English group. So the group goes back at the
    // focus-out event itself, unless the focus went to another window of this program; and
    // since Qt then reports no change when the focus comes back within that while, the group
    // is taken again at the focus-in event.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const int type = event->response_type & 0x7F;
    if (type != XCB_FOCUS_OUT && type != XCB_FOCUS_IN)
        return false;
    // Focus-in and focus-out events have the same layout.
    const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
    // A keyboard grab (a menu, a window manager's key binding) moves no focus; the focus moving
    // among a window's own subwindows or to the pointer's window does not leave the program.
    if (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB
        || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR
        || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
        return false;
    const auto ownWindow = [](unsigned long id) -> QWindow * {
        for (QWindow *window : QGuiApplication::allWindows())
            if (window->handle() && window->winId() == id)
                return window;
        return nullptr;
    };
    if (type == XCB_FOCUS_IN) {
        if (FOtherGroup < 0)
            if (QWindow *window = ownWindow(focus->event))
                FocusWindowChanged(window);
        return false;
    }
    if (FOtherGroup < 0 && !FHoldPending)
        return false;
    Window to = None;
    WithDisplay([&to](Display *dpy) {
        int revert = 0;
        XGetInputFocus(dpy, &to, &revert);
    });
    if (!ownWindow(to)) {
        FHoldPending = false;
        Release();
    }
    return false;
}

#include "KeyboardLayout.moc"
