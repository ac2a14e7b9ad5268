// SPDX-License-Identifier: MIT
#pragma once

#include "core/QsoRules.h"
#include "core/SettingsFile.h"
#include "core/SettingsLocation.h"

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
    void SetSettingsLocation(TSettingsLocation location)
    {
        FSettingsLocation = std::move(location);
    }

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
    // Reads the settings file again (before the settings prompts) and counts with what it
    // holds at once: the own position, the ticked band's figure when it is an integer, the
    // correspondent on view. A file that cannot be opened changes nothing.
    void ReadSettingsAgain();
    // Puts the settings' own locator in its box, fills the own latitude and longitude boxes
    // and labels from its decoded centre, and keeps that position for every later distance. A
    // locator shorter than six characters has no position: the boxes show 0, the labels are empty,
    // MyLat/MyLon NaN.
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
    // Asks for the points per kilometre of a band (0 for 144, 1 for 432, 2 for 1296 MHz),
    // offering the current figure, and again, with the reason, until the answer is an integer;
    // returns it cut to its first four characters.
    QString AskFigure(int band);
    // Throws, naming the file, when the folder of the settings file does not exist.
    void RequireFolder() const;
    // Puts the ticked band's figure from the settings in force and shows its points. A figure
    // that is no integer leaves no band ticked and no points shown, and throws EConvertError.
    void TakeTickedBandFigure();

    TSettingsLocation FSettingsLocation { SettingsFileName, false };
    // The program's own keyboard group: US English while the main window has the keyboard.
    TKeyboardGroupKeeper *FKeyboard;
    std::optional<TQsoRules> FRules; // scores correspondents; none without an own position
    // The band whose figure PointsPerKm holds while it is ticked; -1 while no band is ticked.
    int FTickedBand = -1;
};
