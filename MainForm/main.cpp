#include "MainForm.h"
#include "TForm1.h"
#include "TForm2.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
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
