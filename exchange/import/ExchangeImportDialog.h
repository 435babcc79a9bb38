// What the exchange import dialogs (IN4, cadastral XML, the index map) share: the file list of
// their edit, the program's own file dialogs, the browsing for the files, the import table and the
// projection, and the checks "Сохранить" makes.
//
// Decisions:
// - choosing the files also proposes the table beside the first one (its name with ".tab");
// - "Сохранить" refuses a missing file with a balloon at its edit and asks before an existing
//   table is replaced (the file dialog of the table does not ask itself).
#pragma once

#include "core/coords/Projections.h"

#include <QString>
#include <QStringList>

class QFileDialog;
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
};

// The listed files of a ";"-separated list (blank entries left out).
QStringList In4FileList(const QString& Files);

// A push button named Name with Caption ("..." by default).
QPushButton* ImportBrowseButton(const char* Name, const QString& Caption = QStringLiteral("..."));
// A radio button named Name with Caption (UTF-8).
QRadioButton* ImportRadioButton(const char* Name, const char* Caption);
// The warning balloon at Control, which takes the focus.
void RefuseImportInput(QWidget* Control, const QString& Text);

// A file dialog of the program's own kind (the same under every desktop) named Name, starting at
// Path.
void PrepareImportFileDialog(QFileDialog& Dialog, const char* Name, const QString& Filter, const QString& Path);

// The controls of the files, the table and the projection of one import dialog.
struct TExchangeImportControls {
    QWidget* Dialog = nullptr;
    QLineEdit* Files = nullptr;
    QLineEdit* Table = nullptr;
    QRadioButton* CreateTable = nullptr; // checked: the table is made anew
    QLineEdit* ProjectionText = nullptr;
};

// The files chosen in the open dialog DialogName (with Filter) go into the files edit, the table
// beside the first one into the table edit; nothing changes on cancel. DefaultSuffix: none when
// empty.
void BrowseImportFiles(const TExchangeImportControls& Controls, const QString& Title, const char* DialogName,
                       const QString& Filter, const QString& DefaultSuffix = QString());
// The table chosen in the save dialog (a new table) or the open dialog (an existing one).
void BrowseImportTable(const TExchangeImportControls& Controls);
// The projection's caption in its edit.
void ShowImportProjection(const TExchangeImportControls& Controls, const mxProjection& Projection);
// The projection picked in the projection dialog; false on cancel.
bool PickImportProjection(const TExchangeImportControls& Controls, mxProjection& Projection);
// The plan projection of the first listed file; the warning "Файл не выбран." without one.
void ImportProjectionFromFile(const TExchangeImportControls& Controls, mxProjection& Projection);
// The checks of "Сохранить": the files listed and present, the table named, present when it is
// added to, and replaced only when the user agrees. False after the refusal.
bool CheckImportInput(const TExchangeImportControls& Controls);
