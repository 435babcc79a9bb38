// "Автоматизированное занесение в базу": the options of the batch entry of plots (codes of every new
// plot and land use, finishing steps, adjoining owners, restriction texts per zone kind, the folder
// of the per-plot workspaces). One form lives for the whole run, so the choices stay until the
// program ends; the text fields are kept in section CADASTRE_AUTO of the settings file.
//
// Decisions:
// - The section is read when the form is made: a non-empty value replaces the text the form was
//   built with; an empty or missing key leaves it. It is written on every close, in the order of
//   CadAutoKeys(), in one replacement of the file, and only the edits that are not empty: clearing
//   an edit keeps the earlier value for the next start.
// - Check boxes, the naming choice and "№ кол-ки" are not stored.
// - Restriction row k (1..9) belongs to zone kind k - 1 (TOgranichenieKind); the tenth kind has no
//   row.
// - The result is mrYes only through "Начать"; "Отменить", Esc and the close box give mrCancel.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TFormCadAuto : public QDialog {
public:
    explicit TFormCadAuto(QWidget* Parent = nullptr);

    static constexpr int RestrictionRows = 9;

    QLineEdit* EditShifr = nullptr;
    QPushButton* BBrowseShifr = nullptr;
    QLineEdit* EditCI = nullptr;
    QPushButton* BBrowseCI = nullptr;
    QLineEdit* Edit6zem = nullptr;
    QPushButton* BBrowse6zem = nullptr;

    QCheckBox* CheckBoxLens = nullptr;
    QCheckBox* CheckBoxNodes = nullptr;
    QCheckBox* CheckBoxNums = nullptr;

    QLineEdit* EditPath = nullptr;
    QPushButton* BBrowse = nullptr;
    QCheckBox* CheckBoxAddSchema = nullptr;
    QCheckBox* CheckBoxAddCresl = nullptr;
    QCheckBox* CheckBoxAddPlan = nullptr;
    QRadioButton* RadioButtonSaveName = nullptr;
    QRadioButton* RadioButtonSaveNum = nullptr;
    QLineEdit* EditSaveColNum = nullptr;

    QCheckBox* CheckBoxAdjoiners = nullptr;
    QPushButton* BSettAdjoiner = nullptr;
    QLineEdit* EditAdjNearText = nullptr;
    QLineEdit* EditAdjArroundText = nullptr;

    QCheckBox* CheckBoxOgr = nullptr;
    // EditOgr[k][c]: row k + 1, column c + 1 (code, name, law).
    QLineEdit* EditOgr[RestrictionRows][3] = {};

    QPlainTextEdit* Memo = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Shows the form modally through the engine's dialog runner: mrYes on "Начать", else mrCancel.
    int ShowModal();

    // The column of the source table that names a neighbour: the edit as an integer, 1 for a text
    // that is not one, a negative number or one above 50 (0 is kept).
    int ColumnNumber() const;
    // The three texts (code, name, law) of restriction row Row (1..9).
    QStringList RestrictionTexts(int Row) const;

    void BBrowseShifrClick();
    void BBrowseCIClick();
    void BBrowse6zemClick();
    void BBrowseClick();
    void BSettAdjoinerClick();

    // Section CADASTRE_AUTO of the settings file: read on creation, written on every close.
    void ReadSettings();
    void WriteSettings();

    void done(int Result) override;

private:
    QLineEdit* EditOfKey(const QString& Key) const;
    void PickCode(QLineEdit* Edit, const QString& FileName, const QString& Caption);
};

// The keys of section CADASTRE_AUTO in the order they are read and written.
QStringList CadAutoKeys();
inline const QString CadAutoSection = QStringLiteral("CADASTRE_AUTO");

// The one form of the run (made by the cadastral tools' start-up registration, owned by the
// application); nullptr before.
extern QPointer<TFormCadAuto> FormCadAuto;
// Makes FormCadAuto once; later calls keep the form that exists.
void CreateFormCadAuto();
