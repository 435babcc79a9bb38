// "Анализ участков для икк": the table to make ("Сохранить в файл:"), zones or quarters, and the
// field of the plots' cadastral numbers. "Анализ" checks the file (named, with its folder, asked
// before an existing one is replaced), the field and the choice.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct TIndexAnalysisChoice {
    QString Table;
    bool Zones = false;
    bool Quarters = true;
    QString Field;
};

class TFormCadAnalyseIndex : public QDialog {
    Q_OBJECT
public:
    // Fields: the plot layer's field names.
    explicit TFormCadAnalyseIndex(const QStringList& Fields, QWidget* Parent = nullptr);

    QLineEdit* EditFileTAB = nullptr;
    QPushButton* BFileTAB = nullptr;
    QRadioButton* CheckBoxZ = nullptr;
    QRadioButton* CheckBoxKv = nullptr;
    QComboBox* ComboBoxField = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    void SetChoice(const TIndexAnalysisChoice& Choice);
    TIndexAnalysisChoice Choice() const;

    void BFileTABClick();
    void BOkClick();

private:
    QStringList Fields_;
};
