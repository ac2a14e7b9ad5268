// SPDX-License-Identifier: MIT
#pragma once

#include "SettingsFile.h"
#include "SettingsLocation.h"

#include <QWidget>
#include <utility>

class QCheckBox;
class QLabel;
class QPushButton;
class TBevel;
class TKeyboardGroupKeeper;
class TLMDEdit;
class TRadioGroup;
class TumEdit;
class TumNumberEdit;

// The main window: own position (left), point counting (left, below), the correspondent
// (middle) and the About, settings and close buttons (right). Controls are public fields
// named as the program names them, created in drawing order (later ones lie above earlier).
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // Where the settings are read from and saved to (Vestrel.ini in the current folder unless
    // set before the window is shown).
    void SetSettingsLocation(TSettingsLocation location) { FSettingsLocation = std::move(location); }

    // Own position.
    TBevel *Bevel1; // the sunken frame round the own position
    QLabel *Label1; // caption "Мой WW-Locator"
    TumEdit *umEdit1; // the own locator
    TumNumberEdit *umNumberEdit1; // own latitude, degrees
    QLabel *Label2; // degree mark of the own latitude
    TumNumberEdit *umNumberEdit2; // own latitude, minutes
    QLabel *Label3; // minute mark of the own latitude
    TumNumberEdit *umNumberEdit3; // own latitude, seconds
    QLabel *Label4; // second mark of the own latitude
    QLabel *Label5; // own latitude hemisphere, "с.ш." or "ю.ш."
    TumNumberEdit *umNumberEdit4; // own longitude, degrees
    QLabel *Label6; // degree mark of the own longitude
    TumNumberEdit *umNumberEdit5; // own longitude, minutes
    QLabel *Label7; // minute mark of the own longitude
    TumNumberEdit *umNumberEdit6; // own longitude, seconds
    QLabel *Label8; // second mark of the own longitude
    QLabel *Label9; // own longitude hemisphere, "в.д." or "з.д."
    // Points.
    TRadioGroup *RadioGroup1; // the band whose points figure counts
    QCheckBox *CheckBox1; // point counting on or off ("Считать очки")
    // Correspondent.
    TBevel *Bevel2; // the sunken frame round the correspondent
    QLabel *Label11; // caption "WW-Locator корреспондента"
    TLMDEdit *LMDEdit1; // the entry box for the correspondent's locator
    TumNumberEdit *umNumberEdit7; // correspondent's latitude, degrees
    QLabel *Label12; // degree mark of the correspondent's latitude
    TumNumberEdit *umNumberEdit8; // correspondent's latitude, minutes
    QLabel *Label13; // minute mark of the correspondent's latitude
    TumNumberEdit *umNumberEdit9; // correspondent's latitude, seconds
    QLabel *Label14; // second mark of the correspondent's latitude
    QLabel *Label18; // correspondent's latitude hemisphere
    TumNumberEdit *umNumberEdit10; // correspondent's longitude, degrees
    QLabel *Label15; // degree mark of the correspondent's longitude
    TumNumberEdit *umNumberEdit11; // correspondent's longitude, minutes
    QLabel *Label16; // minute mark of the correspondent's longitude
    TumNumberEdit *umNumberEdit12; // correspondent's longitude, seconds
    QLabel *Label17; // second mark of the correspondent's longitude
    QLabel *Label19; // correspondent's longitude hemisphere
    TumEdit *umEdit2; // the locator last evaluated (the last correspondent)
    QLabel *Label21; // caption "QRB"
    TumEdit *umEdit3; // the distance in kilometres, three decimals
    QLabel *Label20; // unit "км."
    QLabel *Label10; // caption "Очки" of the points box
    TumNumberEdit *umNumberEdit14; // the contest points of the last distance
    // Buttons.
    QPushButton *BitBtn2; // the About button (magnifying glass)
    QPushButton *BitBtn3; // the settings button (notebook)
    QPushButton *BitBtn1; // the close button (door)

    // Event handlers.
    void FormActivate();
    void CloseButton();
    void ChangeINIFile();
    // Enter in the entry box: evaluates the locator typed there.
    void Edit1InputLocator();
    void CheckBox1Click();
    void ChangeBand();
    void AboutClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void BindEvents();

    TSettingsLocation FSettingsLocation { SettingsFileName, false };
    // The program's own keyboard group: US English while the main window has the keyboard.
    TKeyboardGroupKeeper *FKeyboard;
};
