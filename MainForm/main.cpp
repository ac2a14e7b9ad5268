// SPDX-License-Identifier: MIT
#include "MainForm.h"
#include "SettingsLocation.h"
#include "TForm1.h"
#include "TForm2.h"
#include "VestrelHelp.h"
#include "VestrelVersion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>

#include <csignal>
#include <cstdio>
#include <optional>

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

} // namespace

int main(int argc, char *argv[])
{
    // Past a file-size limit a write then fails with EFBIG, which the settings save reports as
    // an I/O error, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication::setApplicationVersion(QStringLiteral(VESTREL_VERSION));
    // --help and --version answer before the GUI starts, so they work in a terminal without a
    // display. Options meant for Qt's GUI (-platform, -display, ...) are left for the second pass.
    {
        QCoreApplication early(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Vestrel"));
        QCommandLineParser parser;
        SetUpParser(parser);
        parser.parse(QCoreApplication::arguments());
        if (parser.isSet(QStringLiteral("help"))) {
            std::fwrite(VestrelHelp.data(), 1, VestrelHelp.size(), stdout);
            return 0;
        }
        if (parser.isSet(QStringLiteral("version")))
            parser.showVersion();
    }
    QApplication app(argc, argv);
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

    Form1 = new TForm1;
    Form1->SetSettingsLocation(settings);
    Form2 = new TForm2(Form1); // created with the main window, never shown
    Form1->show();
    // Without a window manager nothing gives the new window the keyboard.
    Form1->activateWindow();
    const int code = app.exec();
    delete Form1;
    Form1 = nullptr;
    return code;
}
