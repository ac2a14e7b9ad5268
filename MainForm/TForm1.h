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
    TBevel *Bevel1;
    QLabel *Label1;
    TumEdit *umEdit1;
    TumNumberEdit *umNumberEdit1;
    QLabel *Label2;
    TumNumberEdit *umNumberEdit2;
    QLabel *Label3;
    TumNumberEdit *umNumberEdit3;
    QLabel *Label4;
    QLabel *Label5;
    TumNumberEdit *umNumberEdit4;
    QLabel *Label6;
    TumNumberEdit *umNumberEdit5;
    QLabel *Label7;
    TumNumberEdit *umNumberEdit6;
    QLabel *Label8;
    QLabel *Label9;
    // Points.
    TRadioGroup *RadioGroup1;
    QCheckBox *CheckBox1;
    // Correspondent.
    TBevel *Bevel2;
    QLabel *Label11;
    TLMDEdit *LMDEdit1;
    TumNumberEdit *umNumberEdit7;
    QLabel *Label12;
    TumNumberEdit *umNumberEdit8;
    QLabel *Label13;
    TumNumberEdit *umNumberEdit9;
    QLabel *Label14;
    QLabel *Label18;
    TumNumberEdit *umNumberEdit10;
    QLabel *Label15;
    TumNumberEdit *umNumberEdit11;
    QLabel *Label16;
    TumNumberEdit *umNumberEdit12;
    QLabel *Label17;
    QLabel *Label19;
    TumEdit *umEdit2;
    QLabel *Label21;
    TumEdit *umEdit3;
    QLabel *Label20;
    QLabel *Label10;
    TumNumberEdit *umNumberEdit14;
    // Buttons.
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    QPushButton *BitBtn1;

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
