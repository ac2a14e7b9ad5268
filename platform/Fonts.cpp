// SPDX-License-Identifier: MIT
#include "platform/Fonts.h"

#include <QStringList>

namespace {
QFont MakeFont(const QStringList &families, int pixelHeight, bool bold)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}
} // namespace

namespace Fonts {
QFont MSSansSerif(int pixelHeight, bool bold)
{
    return MakeFont({ "MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo",
                        "DejaVu Sans", "sans-serif" },
        pixelHeight, bold);
}

QFont Arial(int pixelHeight, bool bold)
{
    return MakeFont(
        { "Arial", "Liberation Sans", "Arimo", "DejaVu Sans", "sans-serif" }, pixelHeight, bold);
}
} // namespace Fonts
