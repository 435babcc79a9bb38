// "Построение по координатам": the kind of the new object (point, line, polyline, polygon), its
// coordinates typed into the fields or the list (also imported from a KOR or "name, X, Y" file),
// and whether they are mathematical or geodetic (X and Y exchanged).
//
// Decisions:
// - The point and line fields are refused at "Ок" when empty ("Не введено значение.") and when they
//   are no number after all ("Значение должно быть вещественным числом."), as the list's cells are.
#pragma once

#include "construction/CoordinateTexts.h"
#include "engine/geometry/Point.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFormGeoBuildManual : public QDialog {
    Q_OBJECT
public:
    explicit TFormGeoBuildManual(QWidget* Parent = nullptr);

    QComboBox* ComboBoxAction = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* EditSymbolX = nullptr;
    QLineEdit* EditSymbolY = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* EditLineX1 = nullptr;
    QLineEdit* EditLineY1 = nullptr;
    QLineEdit* EditLineX2 = nullptr;
    QLineEdit* EditLineY2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QTableWidget* ListPolygonXY = nullptr;
    QPushButton* BAdd = nullptr;
    QPushButton* BDel = nullptr;
    QPushButton* BMoveUp = nullptr;
    QPushButton* BMoveDown = nullptr;
    QPushButton* BImport = nullptr;
    QComboBox* ComboBoxCoordType = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    bool FLoading = false;

    // The map points of the accepted values (geodetic ones exchanged): one for a point, two for a
    // line, one per list row otherwise.
    QList<engine::Point> MapPoints() const;
    // The list replaced by Points (one empty row when there is none).
    void SetListPoints(const QList<TCoordText>& Points);

    void ComboBoxActionChange();
    void BOkClick();
    void BAddClick();
    void BDelClick();
    void BMoveUpClick();
    void BMoveDownClick();
    void BImportClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QLineEdit* addEdit(QGroupBox* Box, const char* Name, const QString& Caption, int Left, int Top);
    void exchangeRows(int A, int B);
    QString cell(int Row, int Column) const;
};
