// "Проектирование": how a figure is split into plots of a given area - the plot area, the number of
// plots, the target table and one of three modes ("Отрезать", "Проектировать", "Разрезать"). The
// dialog only derives the count and checks the input; the plot design fills it and reads it back.
//
// Decisions:
// - An area or count text that parses to 0, or does not parse, counts as empty.
// - While FLoading is set (the caller filling the fields) neither filter nor derived count runs.
// - The caller owns the dialog (it reads the results after the modal run).
// - Every refusal is a warning balloon at its field, which takes the focus; the dialog stays open.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormGeoBuildPlanning : public QDialog {
    Q_OBJECT
public:
    // The three modes, as FDesignMode holds them.
    enum TDesignMode : int { dmCut = 0, dmDesign = 1, dmSplit = 2 };

    explicit TFormGeoBuildPlanning(QWidget* Parent = nullptr);

    QLabel* LabelCaption = nullptr;
    QLineEdit* EditInputSquare = nullptr;
    QLabel* LabelSq1Unit = nullptr;
    QLineEdit* EditInputCount = nullptr;
    QLineEdit* EditFullSquare = nullptr;
    QLabel* LabelSq2Unit = nullptr;
    QLineEdit* EditFullCount = nullptr;
    QCheckBox* CheckBoxBad = nullptr;
    QComboBox* ComboBoxTables = nullptr;
    QPushButton* BOk1 = nullptr;
    QPushButton* BOk2 = nullptr;
    QPushButton* BOk3 = nullptr;
    QPushButton* BCancel = nullptr;

    bool FLoading = false;
    double FFullArea = 0;
    // The results, valid after the dialog was accepted.
    double FPlotArea = 0;
    double FPlotCount = 0;
    int FDesignMode = dmDesign;

    void EditInputSquareChange();
    void EditInputCountChange();
    // "Отрезать" and "Разрезать" (Mode dmCut or dmSplit); "Проектировать".
    void BOkCutClick(int Mode);
    void BOk2Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void showDerivedCount();
    bool tableChosen();
};
