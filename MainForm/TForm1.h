// SPDX-License-Identifier: MIT
#pragma once

#include "QsoRules.h"
#include "SettingsFile.h"
#include "SettingsLocation.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QPushButton;
class TBevel;
class TForm2;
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

    // What the window remembers between events. All of it starts out zero or empty, except
    // the own position (NaN until a whole own locator has been shown).
    TSettingsFile SettingsFile; // handle of the settings file
    // The four settings values as the file holds them, written by the settings button's
    // prompts; converted to text only for display.
    TSettings Settings;
    double MyLat = std::numeric_limits<double>::quiet_NaN(); // own position, degrees north
    double MyLon = std::numeric_limits<double>::quiet_NaN(); // own position, degrees east
    double QRB = 0; // last distance in kilometres
    std::int32_t PointsPerKm = 0; // the picked band's figure, as a number
    // The newest About window (a press on the About button makes a new one each time); null
    // once it has been closed and freed.
    QPointer<TForm2> Form2;

    // Reads the four settings values from the settings file. False, with nothing changed, when
    // the file cannot be opened. Throws EInOutError when a read fails, keeping what was read up
    // to there.
    bool LoadSettings();
    // Shows the own locator of the settings in the own-locator box and its position in
    // degrees, minutes and seconds with hemisphere labels, and makes it the own position for
    // distances. A locator shorter than six characters has no position: the boxes show 0, the
    // labels are empty, MyLat/MyLon NaN.
    void ShowMyPosition();
    // Writes the contest points of QRB with PointsPerKm into the points box.
    void ShowPoints();
    // Shows the correspondent's position for locator (its first six characters), the distance
    // and points from the own position (an empty distance box, QRB 0 and 0 points without one)
    // and the text as the last correspondent. A text shorter than six characters shows nothing
    // and returns false.
    bool EvaluateCorrespondent(const QString &locator);
    // Evaluates the locator in the entry box (as EvaluateCorrespondent), then empties the box
    // and focuses it. A text shorter than six characters evaluates nothing and returns false.
    bool ProcessCorrespondent();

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
    // Builds the rules that score correspondents from the own position and the band's figure;
    // none without an own position. Called whenever either changes.
    void MakeRules();

    TSettingsLocation FSettingsLocation { SettingsFileName, false };
    // The program's own keyboard group: US English while the main window has the keyboard.
    TKeyboardGroupKeeper *FKeyboard;
    std::optional<TQsoRules> FRules; // scores correspondents; none without an own position
};
