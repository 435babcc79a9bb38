// "СК63-WGS84": the seven datum-shift parameters and the SK-63 zone in force for every conversion of
// the run, their named profiles in "googleprofile.dat" of the program folder, and the coordinate
// check page that shows a plot's outline over Google Maps and the public cadastral map. One form
// per program (FormCK63): made at start, kept to the end; the loaders make their own copy.
//
// "googleprofile.dat": one section per profile, keys DX, DY, DZ, WX, WY, WZ, MS (the field texts as
// typed) and Interface_Zona ("5-я зона"). "сохраненный профиль" holds the values in force and is
// written on "Ок"; "по умолчанию" is written once, when the file lacks it.
//
// Decisions:
// - Every conversion reads the fields at the moment of the call; the texts are parsed once per
//   change of a field, not per call. A field that holds no number makes a conversion throw
//   std::runtime_error with its text (the dialog's filter and "0" on "Ок" prevent it in use).
// - The zone is the first character of the zone text as a digit (0 when it is none).
// - A profile's eight keys are written together, in one replacement of the file.
// - The check page takes the API address, the key and the public map's WMS address from the
//   settings; without a WMS address it has no public-map overlay. It is written in Windows-1251
//   with CR LF under a temporary name and renamed, and deleted with the form.
#pragma once

#include "webmaps/ck63/Ck63Transform.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFormCK63 : public QDialog {
    Q_OBJECT
public:
    // FormCreate: zone 5, the profiles loaded (the file made on first start), the page name drawn.
    explicit TFormCK63(QWidget* Parent = nullptr);
    // FormDestroy: the check page goes.
    ~TFormCK63() override;

    QWidget* PanelSett = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* BParamsAdd = nullptr;
    QComboBox* CBParams = nullptr;
    QLineEdit* EDY = nullptr;
    QLineEdit* EDX = nullptr;
    QLineEdit* EDZ = nullptr;
    QLineEdit* EWX = nullptr;
    QLineEdit* EWY = nullptr;
    QLineEdit* EWZ = nullptr;
    QLineEdit* EMS = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CBCKZona = nullptr;
    QWidget* PanelZona = nullptr;

    bool FUpdating = false;
    QString FCheckPageFile;
    int FZone = 5;

    // SK-63 (North = the map's Y, East with the zone prefix = the map's X) to WGS84 (latitude,
    // longitude) in degrees with the parameters and zone in force; and back to (North, East).
    TCk63Pair Sk63ToWgs84(double North, double East) const;
    TCk63Pair Wgs84ToSk63(double Lat, double Lon) const;
    // The parameters in force; throws when a field holds no number.
    TCk63Params Params() const;

    // The check page of Vertices (lines "x,y" separated by CR, x the easting) written and opened;
    // false with LastMessage when a vertex or a parameter is not a number or the file cannot be
    // written.
    bool WriteCheckPage(const QString& Vertices);
    // The page's lines (without line ends).
    QStringList CheckPageLines(const QString& Vertices) const;

    void LoadProfiles();
    void SaveCurrentProfile();
    void BOkClick();
    void BCancelClick();
    void BParamsAddClick();
    void CBParamsChange();
    void EDXChange(QLineEdit* Edit);
    void CBCKZonaChange();

    // "googleprofile.dat" of the program folder.
    static QString ProfileFile();
    // The seven fields in the order of the profile keys DX, DY, DZ, WX, WY, WZ, MS.
    QList<QLineEdit*> ParamFields() const;

private:
    void parseFields();
    int zoneOfText() const;
    void readProfile(const QString& Section);
    bool writeProfile(const QString& Section);

    TCk63Params FParams;
    QString FBadText; // the text of the first field that holds no number; empty when all do
    bool FBadField = false;
};

// The form of the run (nullptr until the start made it).
extern TFormCK63* FormCK63;
// FormCK63, made here (deleted with the application) when the run has none yet, as in tests that
// start no program.
TFormCK63& Ck63Form();

// Appends to Result, for each line "x,y" of Text (x the easting with the zone prefix, y the
// northing; lines separated by CR), "[lat,lon]" in WGS84 degrees, entries separated by ",".
// Throws std::runtime_error when a line holds no two numbers.
void ConvertVertexList(const TFormCK63& Form, const QString& Text, QString& Result);
