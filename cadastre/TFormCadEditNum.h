// The dialog ":: Нумерация": the numbered points of one catalogue object (node, visibility flag,
// name, coordinate texts) listed in a grid where flags, names and coordinate texts are corrected.
//
// Decisions:
// - "Сохранить" checks the grid row by row and stops at the first fault with a balloon at the
//   faulty cell: the flag must be "0" or "1", the name not empty, X and Y real numbers (IsFloatText,
//   "." as separator).
// - Saving writes the texts only: a changed coordinate text does not move the object.
// - Read-only look (the numbering layer is read-only): the grid cannot be edited, "Сохранить" is
//   hidden and "Отменить" reads "Закрыть".
// - Escape in the grid closes the dialog as "Отменить" does.
#pragma once

#include "engine/Feature.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
namespace engine {
class Dataset;
class Features;
} // namespace engine

class TFormCadEditNum : public QDialog {
public:
    explicit TFormCadEditNum(QWidget* Owner = nullptr);

    QLineEdit* EditParentID = nullptr;
    QToolButton* BShowParentInfo = nullptr;
    QTableWidget* ListXY = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The grid's columns.
    enum TColumn { ColNode, ColVis, ColName, ColX, ColY, ColumnCount };

    // Fills the grid with Rows (rows of the numbering layer read through Dataset) of the object
    // Feature whose obj_id is ObjId.
    void LoadPoints(const engine::Feature& Feature, const QString& ObjId, const engine::Features& Rows,
                    const engine::Dataset& Dataset);
    // Writes grid row i into the i-th row of Rows; an empty cell becomes the blank value of its
    // field. False after the error box.
    bool SavePoints(const QString& ObjId, const engine::Dataset& Dataset, const engine::Features& Rows);
    // The checks of "Сохранить"; false after the balloon at the first faulty cell.
    bool ValidatePoints();
    void SetReadOnlyLook(bool ReadOnly);

    int ShowModal();
    void BOkClick();
    void BCancelClick();
    void BShowParentInfoClick();
    void reject() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    engine::Feature feature_;
};
