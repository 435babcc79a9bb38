// What the exchange import dialogs (IN4, cadastral XML, the index map) share: the file list of
// their edit, the program's own file dialogs, and the base of the IN4 and cadastral XML import
// dialogs: the file options, the import table and its projection, the closing row, what the two
// edit in common, and the browsing and checks behind their buttons.
//
// Decisions:
// - choosing the files also proposes the table beside the first one (its name with ".tab");
// - "Сохранить" refuses a missing file with a balloon at its edit and asks before an existing
//   table is replaced (the file dialog of the table does not ask itself).
#pragma once

#include "core/coords/Projections.h"
#include "core/tables/ExchangeImportTable.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QCheckBox;
class QFileDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// What the import dialogs edit in common.
struct TExchangeImportChoice {
    QString Files; // ";"-separated
    bool AllFilesInFolder = false;
    bool IncludeSubfolders = false;
    bool NoErrorMessages = false;
    QString Table;
    bool CreateTable = true;
    mxProjection Projection;
    TExchangeImportKinds Kinds;
};

// The listed files of a ";"-separated list (blank entries left out).
QStringList In4FileList(const QString& Files);

// The warning balloon at Control, which takes the focus.
void RefuseImportInput(QWidget* Control, const QString& Text);

// A file dialog of the program's own kind (the same under every desktop) named Name, starting at
// Path.
void PrepareImportFileDialog(QFileDialog& Dialog, const char* Name, const QString& Filter,
                             const QString& Path);

// The files of Files listed and present; false after the refusal at Files.
bool CheckImportFiles(QLineEdit* Files);

class TExchangeImportDialog : public QDialog {
    Q_OBJECT
public:
    QCheckBox* CheckBoxDirSearch = nullptr;
    QCheckBox* CheckBoxDirReq = nullptr;
    QCheckBox* CheckBoxNoErr = nullptr;
    QLineEdit* EditFileTAB = nullptr;
    QRadioButton* RadioButtonSave = nullptr; // checked: the table is made anew
    QRadioButton* RadioButtonOpen = nullptr;
    QLineEdit* EditProj = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The choice shown, and as edited (a kind without a box in this dialog keeps its value).
    void SetChoice(const TExchangeImportChoice& Choice);
    TExchangeImportChoice Choice() const;

    // The checks of "Сохранить": the files listed and present, the table named, present when it is
    // added to, and replaced only when the user agrees; the first failure gets the focus and a
    // warning balloon, or the question is answered Cancel; false then.
    bool CheckInput();
    void BOkClick();

protected:
    explicit TExchangeImportDialog(QWidget* Parent);

    // The three file options in column 1 of Grid, rows 1 to 3.
    void addFileOptions(QGridLayout* Grid);
    // The table edit, its two modes (OpenCaption, UTF-8: adding to an existing table) and the
    // read-only projection edit.
    void makeTableControls(const char* OpenCaption);
    // Files is the files edit; the table, projection and from-file buttons and the closing row run
    // this dialog's browsing and checks (the files' own button is the dialog's to connect).
    void connectButtons(QLineEdit* Files, QPushButton* BrowseTable, QPushButton* Projection,
                        QPushButton* ProjectionFromFile);

    // The boxes of the object kinds this dialog offers, each with the kind it stands for.
    void setKindBoxes(QList<std::pair<QCheckBox*, bool TExchangeImportKinds::*>> Boxes)
    {
        KindBoxes_ = Boxes;
    }

    // The files chosen in the open dialog DialogName (with Filter) go into the files edit, the table
    // beside the first one into the table edit; nothing changes on cancel. DefaultSuffix: none when
    // empty.
    void browseFiles(const QString& Title, const char* DialogName, const QString& Filter,
                     const QString& DefaultSuffix = QString());
    // The table chosen in the save dialog (a new table) or the open dialog (an existing one).
    void browseTable();
    // The projection picked in the projection dialog; nothing changes on cancel.
    void pickProjection();
    // The plan projection of the first listed file; the warning "Файл не выбран." without one.
    void projectionFromFile();

private:
    // The projection's caption in its edit.
    void showProjection();

    QLineEdit* Files_ = nullptr;
    mxProjection Projection_;
    QList<std::pair<QCheckBox*, bool TExchangeImportKinds::*>> KindBoxes_;
    // The choice as shown: what the dialog does not edit comes back unchanged.
    TExchangeImportChoice Shown_;
};
