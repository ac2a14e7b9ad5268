#include "MainForm.h"
#include "TForm1.h"
#include "TForm2.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char *argv[])
{
    // Past a file-size limit a write then fails with EFBIG, which the settings save reports as
    // an I/O error, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // The application title: the caption of every error box.
    QApplication::setApplicationName(QStringLiteral("Vestrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/globe.svg")));
    // The caret blinks every 500 ms.
    QApplication::setCursorFlashTime(1000);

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
