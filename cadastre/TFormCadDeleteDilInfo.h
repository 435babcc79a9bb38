// The choice of what to delete of a plot ("Удаление информации об участке"): the whole plot with
// everything that belongs to it (and its quarter when asked), or single kinds of its information.
//
// Decisions:
// - Only the boxes of the chosen mode are enabled; the other mode's check marks stay but the
//   caller reads only those of the chosen mode.
// - A custom deletion with nothing checked keeps the dialog open with a balloon at "Нумерация".
// - Result: mrYes on "Удалить", mrCancel otherwise.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TFormCadDeleteDilInfo : public QDialog {
public:
    explicit TFormCadDeleteDilInfo(QWidget* Owner = nullptr);

    QRadioButton* RBDeleteFull = nullptr;
    QCheckBox* CBDeleteFullKv = nullptr;
    QLabel* LabelFullNote = nullptr;
    QRadioButton* RBDeleteCustom = nullptr;
    QCheckBox* CBDeleteNum = nullptr;
    QCheckBox* CBDeleteAdj = nullptr;
    QCheckBox* CBDeleteNode = nullptr;
    QCheckBox* CBDeleteLen = nullptr;
    QCheckBox* CBDeleteOgr = nullptr;
    QCheckBox* CBDeleteUg = nullptr;
    QCheckBox* CBDeleteKv = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The seven boxes of the custom deletion in their order.
    QList<QCheckBox*> CustomBoxes() const;
    int ShowModal();

    void FormShow();
    void RBDeleteFullClick();
    void RBDeleteCustomClick();
    void BOkClick();
    void BCancelClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ApplyEnabling();
};
