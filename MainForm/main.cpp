// SPDX-License-Identifier: MIT
#include "About/TForm2.h"
#include "MainForm/TForm1.h"
#include "core/CommandLine.h"
#include "core/File.h"
#include "core/SafeText.h"
#include "core/SettingsLocation.h"
#include "core/WriteAll.h"
#include "generated/VestrelHelp.h"
#include "generated/VestrelVersion.h"
#include "platform/QtTexts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// The command line: --help, --version and where the settings are (--ini FILE, --xdg). The
// help text is the manual page's (doc/vestrel.1.in).
void SetUpParser(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({ QStringLiteral("ini"), QString(), QStringLiteral("FILE") });
    parser.addOption(QCommandLineOption(QStringLiteral("xdg")));
}

// The options QGuiApplication and QApplication take for themselves, with a value and without.
// The first pass, before there is a display, accepts them unseen and leaves them to Qt.
const char *const QtOptionsWithValue[] = { "platform", "platformpluginpath", "platformtheme",
    "plugin", "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon", "icon",
    "display", "name", "session", "style", "stylesheet", "qmljsdebugger" };
const char *const QtFlags[] = { "reverse", "testability", "nograb", "dograb", "widgetcount" };

// Writes text to standard output and ends the program: status 0, or, when it cannot be
// written (a full disk, a closed standard output), the reason on standard error and status 1,
// as the coreutils do.
[[noreturn]] void PrintAndExit(std::string_view text, bool stdoutOpen)
{
    constexpr TCommandLine cli("vestrel", EXIT_FAILURE);
    if (!stdoutOpen)
        cli.Refuse(cli.WriteError(EBADF));
    cli.PrintAndExit(text);
}

} // namespace

int main(int argc, char *argv[])
{
    // Past a file-size limit a write then fails with EFBIG, which the settings save reports as
    // an I/O error, instead of the signal ending the program; so does a write into a closed pipe.
    TCommandLine::WriteErrorsNotSignals();
    QCoreApplication::setApplicationVersion(QStringLiteral(VESTREL_VERSION));
    // Whether there is a standard output at all (Qt may open a file onto a closed descriptor 1).
    const bool stdoutOpen = StandardOutputOpen();
    PrepareStandardStreams();
    // The options are read before the GUI starts, so --help, --version and an unknown option
    // answer the same in a terminal without a display as with one. Options meant for Qt's GUI
    // (-platform, -display, ...) are accepted here and left for the second pass.
    {
        QCoreApplication early(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Vestrel"));
        QCommandLineParser parser;
        SetUpParser(parser);
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const char *name : QtOptionsWithValue) {
            QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("v"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        for (const char *name : QtFlags) {
            QCommandLineOption option(QString::fromLatin1(name));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
        if (!parser.parse(QCoreApplication::arguments())) {
            // The option is quoted as typed: escaped, so that it cannot reach the terminal raw.
            const std::string message = QCoreApplication::applicationName().toStdString() + ": "
                + SafeField(parser.errorText().toStdString()) + "\n";
            WriteAll(STDERR_FILENO, message);
            return EXIT_FAILURE;
        }
        // --help-all, which lists Qt's options when a display is there, gives the same help.
        if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
            PrintAndExit(VestrelHelp, stdoutOpen);
        if (parser.isSet(QStringLiteral("version")))
            PrintAndExit(QStringLiteral("%1 %2\n")
                             .arg(QCoreApplication::applicationName(),
                                 QCoreApplication::applicationVersion())
                             .toStdString(),
                stdoutOpen);
    }
    QApplication app(argc, argv);
    InstallQtTranslations();
    // The application title: the caption of every error box.
    QApplication::setApplicationName(QStringLiteral("Vestrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/globe.svg")));
    // Lets docks and task bars match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VESTREL_APP_ID));
    // The caret blinks every 500 ms.
    QApplication::setCursorFlashTime(1000);
    TSettingsLocation settings;
    {
        // Anything besides Qt's own options is refused here, with a message and status 1.
        QCommandLineParser parser;
        SetUpParser(parser);
        parser.process(app);
        std::optional<std::string> ini;
        if (parser.isSet(QStringLiteral("ini")))
            ini = QFile::encodeName(parser.value(QStringLiteral("ini"))).toStdString();
        settings = WindowSettingsLocation(ini, parser.isSet(QStringLiteral("xdg")));
    }

    TForm1 window;
    window.SetSettingsLocation(settings);
    // Form2 refers to an About window from the start, as it always has: this first one stays
    // hidden. Each press of the About button makes and shows a new one (TForm1::AboutClick).
    window.Form2 = new TForm2(&window);
    window.show();
    // Without a window manager nothing gives the new window the keyboard.
    window.activateWindow();
    return app.exec();
}
