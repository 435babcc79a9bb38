// "Создание таблиц ограничений": where the restriction-zone tables go (a table file whose folder
// counts), their projection and which of the ten kinds to make. "Сохранить" checks the file and
// asks before the line tables already in the folder are replaced.
#pragma once

#include "cadastre/CadastreToolDialogs.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFormCadNewOgranichenie : public QDialog {
    Q_OBJECT
public:
    explicit TFormCadNewOgranichenie(QWidget* Parent = nullptr);

    QLineEdit* EditFileTAB = nullptr;
    QPushButton* BBrowseDIR = nullptr;
    QLineEdit* EditProj = nullptr;
    QPushButton* BBrowseProj = nullptr;
    std::array<QCheckBox*, OgranichenieKindCount> CheckBoxTab{}; // CheckBoxTab1 .. CheckBoxTab10
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // Fills the controls and the form's projection; reads them back.
    void SetChoice(const TZoneTablesChoice& Choice);
    TZoneTablesChoice Choice() const;

    void BBrowseDIRClick();
    void BBrowseProjClick();
    void BOkClick();

private:
    void showProjection();

    mxProjection Projection_;
};
