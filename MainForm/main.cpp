// SPDX-License-Identifier: MIT
#include "MainForm.h"
#include "QtTexts.h"
#include "TForm1.h"
#include "TForm2.h"
#include "VestrelVersion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <csignal>

namespace {

// The command line: --help and --version only; the window takes no arguments.
void SetUpParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Maidenhead locators, great-circle distance (QRB) and contest points for VHF/UHF "
        "contests.\nThe settings are read from Vestrel.ini in the current folder."));
    parser.addHelpOption();
    parser.addVersionOption();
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
        if (parser.isSet(QStringLiteral("help")))
            parser.showHelp();
        if (parser.isSet(QStringLiteral("version")))
            parser.showVersion();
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
    {
        // Anything besides Qt's own options is refused here, with a message and status 1.
        QCommandLineParser parser;
        SetUpParser(parser);
        parser.process(app);
    }

    Form1 = new TForm1;
    Form2 = new TForm2(Form1); // created with the main window, never shown
    Form1->show();
    // Without a window manager nothing gives the new window the keyboard.
    Form1->activateWindow();
    const int code = app.exec();
    delete Form1;
    Form1 = nullptr;
    return code;
}
