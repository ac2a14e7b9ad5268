// SPDX-License-Identifier: MIT
#include "KeyboardLayout.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>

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

} // namespace

void SwitchKeyboardToUSEnglish()
{
    if (QGuiApplication::platformName() != u"xcb")
        return;
    int major = XkbMajorVersion, minor = XkbMinorVersion, event = 0, error = 0, reason = 0;
    Display *dpy = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
    if (!dpy)
        return;
    int group = GroupFromRules(dpy);
    if (group < 0)
        group = GroupFromNames(dpy);
    if (group >= 0) {
        XkbLockGroup(dpy, XkbUseCoreKbd, static_cast<unsigned>(group));
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);
}
