// "Настройка": one division set of the navigator — its name, the table, the name, KOATUU and type
// fields and the layer style of each of the four levels, and up to twenty further tables.
//
// Decisions:
// - The field boxes list the fields the table's header declares (the lines its "Fields n" line
//   announces), never the lines after them, such as a metadata block.
// - A level whose table is left empty is not read when the dialog is filled (no "not found" box).
// - The layer styles are edited on the table opened in the hidden work map, which holds no layer
//   again once the dialog is gone.
#pragma once

#include "webmaps/division/DivisionSets.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

class TFormAdminDivisionEdit : public QDialog {
    Q_OBJECT
public:
    // Captions: the names of the navigator's region list (a new set may take none of them).
    explicit TFormAdminDivisionEdit(const QStringList& Captions, QWidget* Parent = nullptr);
    ~TFormAdminDivisionEdit() override;

    // The controls of one level.
    struct TLevelControls {
        QLineEdit* File = nullptr;
        QPushButton* Browse = nullptr;
        QPushButton* Style = nullptr;
        QComboBox* FieldCaption = nullptr;
        QComboBox* FieldCoatuu = nullptr;
        QComboBox* FieldTip = nullptr;
    };

    QLineEdit* ECaption = nullptr;
    QLineEdit* EOblFile = nullptr;
    QPushButton* BBrowseOblFile = nullptr;
    QPushButton* BStyleOblFile = nullptr;
    QComboBox* CBOblFieldCaption = nullptr;
    QComboBox* CBOblFieldCoatuu = nullptr;
    QComboBox* CBOblFieldTip = nullptr;
    QLineEdit* ERaionFile = nullptr;
    QPushButton* BBrowseRaionFile = nullptr;
    QPushButton* BStyleRaionFile = nullptr;
    QComboBox* CBRaionFieldCaption = nullptr;
    QComboBox* CBRaionFieldCoatuu = nullptr;
    QComboBox* CBRaionFieldTip = nullptr;
    QLineEdit* ERadaFile = nullptr;
    QPushButton* BBrowseRadaFile = nullptr;
    QPushButton* BStyleRadaFile = nullptr;
    QComboBox* CBRadaFieldCaption = nullptr;
    QComboBox* CBRadaFieldCoatuu = nullptr;
    QComboBox* CBRadaFieldTip = nullptr;
    QLineEdit* ENPFile = nullptr;
    QPushButton* BBrowseNPFile = nullptr;
    QPushButton* BStyleNPFile = nullptr;
    QComboBox* CBNPFieldCaption = nullptr;
    QComboBox* CBNPFieldCoatuu = nullptr;
    QComboBox* CBNPFieldTip = nullptr;
    QTableWidget* ListViewOthers = nullptr;
    QMenu* PopupMenuOthers = nullptr;
    QAction* POPUP_OPEN_OTHER = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    bool FIsNew = true;
    QString FOblLayerStyle;
    QString FRaionLayerStyle;
    QString FRadaLayerStyle;
    QString FNPLayerStyle;

    TLevelControls Level(TDivisionLevel L) const;
    QString& LayerStyle(TDivisionLevel L);

    // Fills the dialog from an existing set (FIsNew false).
    void LoadFrom(const TDivisionItem& Set);
    // The set as the dialog shows it.
    TDivisionItem Result() const;

    void BrowseTable(QLineEdit* Edit);
    void LoadFieldNames(QLineEdit* Edit, QComboBox* CaptionBox, QComboBox* CoatuuBox, QComboBox* TipBox);
    void EditLayerStyle(QLineEdit* Edit, QString& StyleText);
    bool ValidateInput();
    void POPUP_OPEN_OTHERClick();
    void BOkClick();

private:
    TLevelControls levels_[DivisionLevelCount];
    QStringList captions_;
};
