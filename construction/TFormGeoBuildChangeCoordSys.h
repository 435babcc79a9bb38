// "Перерасчет системы координат": the shift, the turn with its centre and where the recalculated
// copies go (one table, a new table, each beside its source), with named parameter sets kept in
// ConstructionParams.CoordSysChangePresets and written to "changecoordsys.dat" when the dialog closes.
//
// Decisions:
// - A set is an item of ListBoxUser: its name and the five values, each behind a run of 256 blanks;
//   a set of the file that lacks its last values fills those edits with "0".
// - The sets are written back only when they changed, and also after "Отменить"; a file that
//   cannot be written is left as it was (the list in memory keeps the change).
#pragma once

#include "core/coords/Projections.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// What the dialog shows and, after "Ок", what was chosen (the copies with recalculated
// coordinates, code 68).
struct TCoordSysChangeRequest {
    double OffsetX = 0, OffsetY = 0, Angle = 0, CenterX = 0, CenterY = 0;
    int Mode = 2;       // 0 every copy into one table, 1 into a new table, 2 each into its source's table
    QString TableName;  // mode 0 (the list's text)
    QStringList Tables; // the tables offered for mode 0
    QStringList TableProjections; // the projection caption of each offered table
    QString NewFile;              // mode 1
    mxProjection NewProjection;   // mode 1
    QString StartFolder;          // where the file dialog of the new table starts
};

class TFormGeoBuildChangeCoordSys : public QDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildChangeCoordSys(QWidget* Parent = nullptr);

    QLineEdit* EditOffsetX = nullptr;
    QLineEdit* EditOffsetY = nullptr;
    QLineEdit* EditAngle = nullptr;
    QLineEdit* EditAnglePtX = nullptr;
    QLineEdit* EditAnglePtY = nullptr;
    QRadioButton* RadioButtonExists = nullptr;
    QRadioButton* RadioButtonNew = nullptr;
    QRadioButton* RadioButtonSame = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QLabel* LabelFileName = nullptr;
    QLineEdit* EditNewFileName = nullptr;
    QPushButton* BSaveFile = nullptr;
    QLineEdit* EditProj = nullptr;
    QListWidget* ListBoxUser = nullptr;
    QPushButton* BSave = nullptr;
    QPushButton* BClear = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QFileDialog* SaveDialogTAB = nullptr;

    QStringList FProjections;
    mxProjection FNewProjection;
    bool FUpdating = false;
    bool FPresetsChanged = false;

    // The destination code of the checked button (0, 1, 2) and the button of a code.
    int Destination() const;
    void SetDestination(int Code);
    // The request's values into the controls, and the controls' back after "Ок".
    void Fill(const TCoordSysChangeRequest& Request);
    void Read(TCoordSysChangeRequest& Request) const;

    void UpdateControls();
    bool ValidateInput();
    void BOkClick();
    void BSaveFileClick();
    void BSaveClick();
    void BClearClick();
    void ListBoxUserClick();
    // Rewrites "changecoordsys.dat" and the run's list when the sets changed.
    void SavePresets();

    // The item text of a set line of the file (fields at " ** ") and back.
    static QString ItemOfPreset(const QString& Line);
    static QString PresetOfItem(const QString& Item);

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
};

// Shows the dialog for Request (the entry of code 68); false when cancelled.
bool ShowCoordSysChangeDialog(QWidget* Parent, TCoordSysChangeRequest& Request);
