// The choice of the kind of a catalogue object ("Выбрать тип объекта") when a polygon is carried
// into the catalogue: 0 quarter, 1 plot, 2 land use, 3 restriction, 4 conditional plot.
//
// Decisions:
// - The index shown is remembered for the run on every close ("Сохранить", "Отменить", Esc, the
//   close box) and preselected the next time.
// - Result: mrYes on "Сохранить", mrCancel otherwise.
#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

class TFormCadEditGetType : public QDialog {
public:
    explicit TFormCadEditGetType(QWidget* Owner = nullptr);

    QGroupBox* RadioGroup1 = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The checked item, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int Index);
    int ShowModal();

    void FormShow();
    void BOkClick();
    void BCancelClick();
    void FormClose();
    void reject() override;
    void done(int Result) override;

    static int RememberedIndex;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QButtonGroup* Items_ = nullptr;
};
